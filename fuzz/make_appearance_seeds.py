#!/usr/bin/env python3
"""Writes the seed files of fuzz_appearance: pages whose annotations cover every appearance
recipe (markup shapes, text markups, icons, free text, redactions, stamps and screens with MK,
form fields of each type), some with malformed entries, and a file with DA and DS strings
after a NUL.

usage: make_appearance_seeds.py [OUTDIR]   (default: fuzz/corpus/fuzz_appearance beside it)
"""
from seed_pdf import pdf, stream, write_seeds


def page_with(annots, catalog_extra=b"", extra_objects=()):
    """Objects: 1 catalog, 2 pages, 3 page, then the annotations, then the extras."""
    first = 4
    refs = b" ".join(b"%d 0 R" % (first + i) for i in range(len(annots)))
    bodies = [b"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + b" >>",
              b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Annots [" + refs + b"] >>"]
    bodies += annots
    bodies += list(extra_objects)
    return pdf(bodies, b"1.7")


MARKUP = [
    b"<< /Subtype /Square /Rect [10 10 100 60] /C [1 0 0] /IC [0 0 1] /BS << /W 2 /S /D /D [3 1] >> /RD [1 2 3 4] /CA 0.5 >>",
    b"<< /Subtype /Circle /Rect [10 10 100 60] /C [0] /IC [0.1 0.2 0.3 0.4] >>",
    b"<< /Subtype /Line /Rect [0 0 1 1] /C [0 0 1] /IC [1 0 0] /L [10 10 200 90] /LE [/ClosedArrow /Slash] >>",
    b"<< /Subtype /PolyLine /Rect [0 0 1 1] /C [0] /Vertices [0 0 50 10 90 80 (x) 4] /LE [/Butt /RClosedArrow] >>",
    b"<< /Subtype /Polygon /Rect [0 0 1 1] /IC [0.5] /Vertices [0 0 50 10 90 80] >>",
    b"<< /Subtype /Ink /Rect [0 0 1 1] /C [0 1 0] /InkList [[0 0 10 10 30 5 40 40] [5] 7 [1 1]] >>",
    b"<< /Subtype /Highlight /Rect [0 0 1 1] /C [1 1 0] /QuadPoints [10 30 110 30 10 10 110 10 0 0 0 0 0 0 0 0] >>",
    b"<< /Subtype /Squiggly /Rect [0 0 1 1] /C [1 0 1] /QuadPoints [10 30 110 30 10 10 110 10] >>",
    b"<< /Subtype /Underline /Rect [0 0 1 1] /QuadPoints [10 30 110 31 10 10 110 11] >>",
    b"<< /Subtype /StrikeOut /Rect [0 0 1 1] /QuadPoints [10 30 110 30 10 10] >>",
    b"<< /Subtype /Text /Rect [10 10 30 30] /Name /Help /C [0 1 1] >>",
    b"<< /Subtype /FileAttachment /Rect [10 10 30 30] /Name /Speaker /MK << /BG [1] /CA (a) /TP 3 >> >>",
    b"<< /Subtype /Caret /Rect [10 10 30 30] /QuadPoints [0 0 10 0 0 10 10 10] >>",
    b"<< /Subtype /Link /Rect [10 10 100 30] /BS << /W 1 /S /U >> /QuadPoints [10 30 100 30 10 10 100 10] >>",
    b"<< /Subtype /RectScrap /Rect [10 10 100 30] /C [0] >>",
]

TEXT = [
    b"<< /Subtype /FreeText /Rect [10 10 200 100] /C [1 1 0] /DA (0 0 1 rg /Helv 12 Tf) /DS (font: bold 14pt Arial; color:#ff0000) "
    b"/Contents (Some text\\nin lines) /Rotate 90 /IT /FreeTextTypewriter /RD [1 1 1 1] >>",
    b"<< /Subtype /Redact /Rect [10 10 200 100] /OC [1 0 0] /AFC [0.5] /IC [0] /OverlayText (X) /Repeat true "
    b"/DA (1 1 1 RG /Helv 0 Tf) /QuadPoints [10 30 110 30 10 10 110 10] /Rotate 270 >>",
    b"<< /Subtype /Stamp /Rect [10 10 200 100] /TAVRO_IMAGE 20 0 R >>",
    b"<< /Subtype /Stamp /Rect [10 10 200 100] /Rotate 90 /MK << /I 21 0 R /TP 4 /CA (Go) /BC [0] /IF << /S /A >> >> /DA (/Helv 0 Tf) >>",
    b"<< /Subtype /Screen /Rect [10 10 200 100] /MK << /I 21 0 R /R 180 /BG [0.9] >> >>",
]

FIELDS = [
    b"<< /Subtype /Widget /FT /Tx /Ff 16777216 /MaxLen 8 /V (12345) /Rect [10 10 200 40] /MK << /BC [0] /BG [1 1 0] /R 90 >> /BS << /W 1 >> >>",
    b"<< /Subtype /Widget /FT /Tx /Ff 4096 /V (one\\ntwo) /Q 1 /Rect [10 50 200 120] /MK << /BC [0] >> /BS << /W 2 /S /B >> >>",
    b"<< /Subtype /Widget /FT /Tx /Ff 8192 /V (secret) /Rect [10 130 200 150] /MK << >> /BS << /W 1 /S /I >> >>",
    b"<< /Subtype /Widget /FT /Ch /Ff 131072 /V (b) /Opt [[(a) (A)] [(b) (B)]] /Rect [10 160 200 180] >>",
    b"<< /Subtype /Widget /FT /Ch /Opt [(a) (b) (c)] /I [1 7 -1] /TI 1 /Rect [10 190 200 260] /MK << /BC [0 0 1] /R 270 >> >>",
    b"<< /Subtype /Widget /FT /Btn /Ff 32768 /V /On /AS /On /Rect [10 270 30 290] /MK << /BC [0] /CA (u) >> /BS << /W 1 /S /D >> >>",
    b"<< /Subtype /Widget /FT /Btn /V /Yes /AS /Yes /Rect [40 270 60 290] /MK << /BC [0] /CA (H) /R 180 >> /DA (/ZaDb 0 Tf 0 g) >>",
    b"<< /Subtype /Widget /FT /Btn /Ff 65536 /Rect [70 270 150 300] /MK << /TP 5 /I 21 0 R /CA (Play) >> /DA (/Helv 8 Tf) >>",
    b"<< /Subtype /Widget /FT /Foo /Rect [10 310 50 330] >>",
    b"<< /Subtype /Widget /Parent 22 0 R /Rect [10 340 50 360] >>",
]

EXTRAS = [
    stream(b"\x80" * 200, b"/Type /XObject /Subtype /Image /Width 20 /Height 10 /ColorSpace /DeviceGray /BitsPerComponent 8"),
    stream(b"0 g 0 0 10 10 re f", b"/Subtype /Form /BBox [0 0 10 10] /Matrix [0 1 -1 0 0 0]"),
    b"<< /FT /Tx /V (inherited) /DA (/Helv 9 Tf 0 0 1 rg) /Parent 22 0 R >>",
]


def with_extras(annots, catalog_extra=b""):
    """Places the extras at objects 20 onwards, padding with nulls."""
    bodies_count = 3 + len(annots)
    pad = [b"null"] * (19 - bodies_count)
    return page_with(annots, catalog_extra, pad + EXTRAS)


def main():
    acro = b"/AcroForm << /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>"
    seeds = {
        "markup.pdf": page_with(MARKUP),
        "text-and-pictures.pdf": with_extras(TEXT),
        "fields.pdf": with_extras(FIELDS, acro),
    }
    strings = (b"0 0 1 rg /Helv 9.6 Tf\n/Helv 12 Tf 1 0 0 RG\n1 g /F1(x) 8 Tf\nfont: bold 12pt Arial,sans-serif; color:#ff0000\n"
               b"color:rgb(255, 128, 0); text-align:right; font-size:9pt\ncolor : red;;:;")
    seeds["strings.pdf"] = page_with(MARKUP[:2]) + b"\0" + strings
    write_seeds("fuzz_appearance", seeds.items())


if __name__ == "__main__":
    main()
