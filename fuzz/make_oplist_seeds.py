#!/usr/bin/env python3
"""Writes the seed documents of fuzz_oplist: small pages whose content exercises every
recorded operator family (state, paths and clips, colours, text, forms, inline images, marked
content). Usage: fuzz/make_oplist_seeds.py [DIR] (default fuzz/corpus/fuzz_oplist)."""
from seed_pdf import pdf, write_seeds


def stream(d, data):
    return b"<< " + d + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


FONT = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"


def page_doc(content, form=b"0 0 1 RG 0 0 m 9 9 l S BT /F1 5 Tf (f) Tj ET"):
    res = b"<< /Font << /F1 " + FONT + b" >> /XObject << /Fm 5 0 R >> >>"
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>",
        b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + res + b" >>",
        stream(b"", content),
        stream(b"/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /Font << /F1 "
               + FONT + b" >> >>", form),
    ], b"1.5")


SEEDS = {
    "state-paths.pdf": page_doc(
        b"q 1 0 0 1 5 5 cm 2 w 1 J 1 j 4 M [3 2] 0 d 40 i 0 0 m 10 10 l 20 0 30 5 40 0 c "
        b"50 5 60 0 v 70 5 80 0 y h S 0 0 20 20 re W n 1 1 5 5 re W* f* 5 5 m W f Q"),
    "colours.pdf": page_doc(
        b"0.5 g 1 0 0 rg 0 0 0 1 k 0.2 G 0 1 0 RG 1 0 0 0 K /DeviceRGB cs 0.1 0.2 0.3 sc "
        b"/DeviceGray CS 0.4 SC /Pattern cs /P0 scn 0.5 sc 0 0 9 9 re B"),
    "text-forms.pdf": page_doc(
        b"BT /F1 12 Tf 1 Tc 2 Tw 90 Tz 14 TL 1 Tr 2 Ts 10 20 Td (a) Tj 0 -14 TD (b) ' "
        b"1 2 (c) \" [(d) -250 (e) /x] TJ T* 1 0 0 1 3 4 Tm (f) Tj ET /Fm Do /Fm Do "
        b"/Span << /ActualText (z) >> BDC /Fm Do EMC /OC /Missing BDC EMC EMC"),
    "inline-image.pdf": page_doc(
        b"q 20 0 0 20 0 0 cm BI /W 3 /H 2 /BPC 8 /CS /G ID \x10\x20\x30\x40\x50\x60 EI Q "
        b"BI /W 4 /H 4 /IM true ID \xf0\x0f\xf0\x0f EI"),
}


def main():
    write_seeds("fuzz_oplist", SEEDS.items())


if __name__ == "__main__":
    main()
