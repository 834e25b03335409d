#!/usr/bin/env python3
"""Writes the seed files of fuzz_pdf_open: small PDF files covering classic tables, a
cross-reference stream, an object stream, a hybrid file, an update with Prev, and a file
that needs rebuilding.

usage: make_pdf_open_seeds.py [OUTDIR]   (default: fuzz/corpus/fuzz_pdf_open beside it)
"""
import os
import sys
import zlib


class Pdf:
    def __init__(self, header=b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"):
        self.data = bytearray(header)
        self.offsets = {}

    def obj(self, num, body, gen=0):
        self.offsets[num] = len(self.data)
        self.data += b"%d %d obj\n%s\nendobj\n" % (num, gen, body)

    def stream(self, num, dict_entries, data):
        self.offsets[num] = len(self.data)
        self.data += b"%d 0 obj\n<< /Length %d %s >>\nstream\n%s\nendstream\nendobj\n" % (
            num, len(data), dict_entries, data)

    def classic(self, trailer, first=0, count=None):
        count = count if count is not None else max(self.offsets) + 1
        at = len(self.data)
        self.data += b"xref\n%d %d\n" % (first, count)
        for n in range(first, first + count):
            if n in self.offsets:
                self.data += b"%010d 00000 n \n" % self.offsets[n]
            else:
                self.data += b"0000000000 65535 f \n"
        self.data += b"trailer\n<< %s >>\nstartxref\n%d\n%%%%EOF\n" % (trailer, at)
        return at


def base_objects(pdf, content=b"BT /F1 12 Tf 72 720 Td (Hello) Tj ET"):
    pdf.obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    pdf.obj(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    pdf.obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
               b"/Resources << /Font << /F1 5 0 R >> >> >>")
    pdf.stream(4, b"/Filter /FlateDecode", zlib.compress(content))
    pdf.obj(5, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")


def classic():
    pdf = Pdf()
    base_objects(pdf)
    pdf.obj(6, b"[1 -2.5 (str\\)ing) <414243> /N#20ame true null 7 0 R]")
    pdf.stream(7, b"/Filter [/ASCIIHexDecode /RunLengthDecode]", b"02414243FF44 80>")
    pdf.classic(b"/Size 8 /Root 1 0 R /Info 6 0 R")
    return pdf.data


def xref_stream_with_objstm():
    pdf = Pdf()
    pdf.obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    members = [(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
               (3, b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>")]
    header, body = b"", b""
    for num, text in members:
        header += b"%d %d " % (num, len(body))
        body += text + b" "
    pdf.stream(10, b"/Type /ObjStm /N 2 /First %d /Filter /FlateDecode" % len(header),
               zlib.compress(header + body))
    pdf.stream(4, b"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >>",
               zlib.compress(b"\x02\x01\x02\x03\x04\x02\x01\x01\x01\x01"))
    at = len(pdf.data)
    entries = [(0, 0, 255), (1, pdf.offsets[1], 0), (2, 10, 0), (2, 10, 1), (1, pdf.offsets[4], 0)]
    entries += [(0, 0, 0)] * 5 + [(1, pdf.offsets[10], 0), (1, at, 0)]
    data = b"".join(bytes([t]) + f2.to_bytes(2, "big") + bytes([f3]) for t, f2, f3 in entries)
    pdf.stream(11, b"/Type /XRef /Size 12 /W [1 2 1] /Root 1 0 R", data)
    pdf.data += b"startxref\n%d\n%%%%EOF\n" % at
    return pdf.data


def update_with_prev():
    pdf = Pdf()
    base_objects(pdf)
    first = pdf.classic(b"/Size 6 /Root 1 0 R")
    pdf.obj(4, b"<< /Length 0 >>\nstream\n\nendstream")
    at = len(pdf.data)
    pdf.data += b"xref\n0 1\n0000000000 65535 f \n4 1\n%010d 00000 n \n" % pdf.offsets[4]
    pdf.data += b"trailer\n<< /Size 6 /Root 1 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (first, at)
    return pdf.data


def needs_rebuild():
    pdf = Pdf()
    base_objects(pdf)
    pdf.stream(6, b"", b"wrong length follows")
    pdf.data = pdf.data.replace(b"/Length 20", b"/Length 99")
    pdf.data += b"trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n9999\n%%EOF\n"
    return pdf.data


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     "corpus", "fuzz_pdf_open")
    os.makedirs(out, exist_ok=True)
    for name, make in [("classic.pdf", classic), ("xref-stream-objstm.pdf", xref_stream_with_objstm),
                       ("update-prev.pdf", update_with_prev), ("needs-rebuild.pdf", needs_rebuild)]:
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
