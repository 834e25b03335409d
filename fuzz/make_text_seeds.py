#!/usr/bin/env python3
"""Writes the seeds of fuzz_text: small pages of text that exercise the text device's repairs
(fake bold, accents, ligatures, small capitals, right-to-left runs, ActualText, turned text) and
the layout, find and address rules (columns, hyphens, numbers at line ends, addresses)."""
from seed_pdf import pdf as pdf_file, write_seeds

FONT = ("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
        "/WinAnsiEncoding /Differences [1 /ffi 2 /afii57664] >> >>")
SEEDS = {
    "words.pdf": "BT /F1 12 Tf 72 700 Td (Hello world) Tj 0 -14 Td (o\\001ce \\002\\00212) Tj ET "
                 "BT /F1 12 Tf 72.3 700 Td (Hello) Tj ET",
    "accents.pdf": "BT /F1 12 Tf 72 700 Td (a) Tj ET BT /F1 12 Tf 73.5 700 Td (\\264) Tj ET "
                   "BT /F1 9 Tf 1 0.05 -0.05 1 100 600 Tm (A) Tj (bc) Tj ET",
    "actualtext.pdf": "BT /F1 12 Tf 72 700 Td /Span << /ActualText (XYZ) >> BDC (abc) Tj EMC "
                      "0 -700 Td (off) Tj ET",
    "vertical.pdf": "BT /F1 12 Tf 0 1 -1 0 300 300 Tm (turned) Tj 0 -1 1 0 400 300 Tm (down) Tj ET",
    "columns.pdf": "".join("BT /F1 10 Tf %d %d Td (column text line number %d of the) Tj ET " % (x, 700 - 12 * i, i)
                           for x in (72, 240) for i in range(6)),
    "joins.pdf": "BT /F1 12 Tf 72 700 Td (We co-) Tj 0 -14 Td (operate, Mr.) Tj 0 -14 Td (Smith at 1.20) Tj "
                 "0 -14 Td (\002\002 www.example.org, me@example.org http://a.example/b.) Tj ET",
}


def pdf(content):
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 %s >> >> >>" % FONT,
        "<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
    ]
    return pdf_file([body.encode("latin-1") for body in objects])


def main():
    write_seeds("fuzz_text", [(name, pdf(content)) for name, content in SEEDS.items()])


if __name__ == "__main__":
    main()
