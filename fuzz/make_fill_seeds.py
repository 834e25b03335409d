#!/usr/bin/env python3
"""Writes seed files of fuzz_document whose pages paint with tiling and shading patterns,
the "sh" operator and ExtGStates with soft-mask groups (including resources that name the
pattern or ExtGState that holds them, and tiny or negative tiling steps).

usage: make_fill_seeds.py [OUTDIR]   (default: fuzz/corpus/fuzz_document beside it)
"""
from seed_pdf import pdf, stream, write_seeds


def page(content, resources, more):
    return pdf([b"<< /Type /Catalog /Pages 2 0 R >>",
                b"<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>",
                b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + resources + b" >>",
                stream(content)] + more)


AXIAL = (b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Background [1 0 0] "
         b"/BBox [0 0 150 150] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 1] "
         b"/C1 [1 1 0] /N 1 >> >>")


def tiling():
    # 5: coloured pattern naming itself; 6: uncoloured pattern with a negative step;
    # 7: a step far too small for the area.
    content = (b"/Pattern cs /P1 scn 10 10 80 80 re f\n"
               b"/Cs cs 0 1 0 /P2 scn /Cs CS 0 0 1 /P2 SCN 4 w 10 120 m 150 190 l S\n"
               b"/Pattern cs /P3 scn 0 0 200 200 re f\n"
               b"BT /F1 24 Tf /Pattern cs /P1 scn 20 150 Td (Fill) Tj ET\n")
    resources = (b"<< /Pattern << /P1 5 0 R /P2 6 0 R /P3 7 0 R >> "
                 b"/ColorSpace << /Cs [/Pattern /DeviceRGB] >> "
                 b"/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>")
    return page(content, resources, [
        stream(b"1 0 0 rg 0 0 5 5 re f /Pattern cs /P1 scn 5 5 5 5 re f",
               b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
               b"/YStep 10 /Resources << /Pattern << /P1 5 0 R >> >>"),
        stream(b"0 0 m 4 4 l S 1 1 2 2 re f",
               b"/PatternType 1 /PaintType 2 /TilingType 2 /BBox [8 8 0 0] /XStep -8 "
               b"/YStep 8 /Matrix [0.5 0.5 -0.5 0.5 20 0] /Resources << >>"),
        stream(b"0 0 1 1 re f",
               b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] "
               b"/XStep 0.000001 /YStep 0.000001 /Resources << >>"),
    ])


def shading():
    # 6: an ExtGState whose soft-mask group uses it again.
    content = (b"/Sh sh q 0 0 0 0 0 0 cm /Pattern cs /SP scn 0 0 50 50 re f Q\n"
               b"/GS gs /Pattern CS /SP SCN 3 w 20 20 m 180 100 l S\n"
               b"/Pattern cs /SP scn 60 60 80 80 re f /None gs\n")
    resources = (b"<< /Shading << /Sh 5 0 R >> /Pattern << /SP 7 0 R >> "
                 b"/ExtGState << /GS 6 0 R /None << /SMask /None /LW 2 /D [[3 1] 0] "
                 b"/TR /Identity >> >> >>")
    return page(content, resources, [
        AXIAL,
        b"<< /SMask << /S /Luminosity /G 8 0 R /BC [0.5 0.5 0.5] >> /ca 0.5 /BM /Multiply >>",
        b"<< /PatternType 2 /Shading 5 0 R /Matrix [1 0 0 1 20 10] >>",
        stream(b"/GS gs 0 g 0 0 100 100 re f /Sh sh",
               b"/Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /CS /DeviceRGB >> "
               b"/Resources << /ExtGState << /GS 6 0 R >> /Shading << /Sh 5 0 R >> >>"),
    ])


def main():
    write_seeds("fuzz_document", (("fills_tiling.pdf", tiling()), ("fills_shading.pdf", shading())))


if __name__ == "__main__":
    main()
