#!/usr/bin/env python3
"""Writes the seeds of fuzz_shading: small text PDFs with shadings of every type, patterns,
XObjects, extended graphics states, inline images and marked content (mesh data hex-encoded)."""
import os
import sys
import zlib

import seed_pdf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "fuzz_shading")


def pdf(objects):
    return seed_pdf.pdf([o.encode("utf-8") for o in objects], b"1.5")


def stream(d, data):
    return "<< %s /Length %d >>\nstream\n%s\nendstream" % (d, len(data), data)


def page(content, resources, extra):
    return [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources %s >>" % resources,
        stream("", content),
    ] + extra


def hexdata(*rows):
    return " ".join(rows) + ">"


fn = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"
seeds = {
    "axial_radial_function": page(
        "/A sh /R sh /F sh", "<< /Shading << /A 5 0 R /R 6 0 R /F 7 0 R >> >>",
        ["<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Function %s /Extend [true false] >>" % fn,
         "<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [50 50 0 50 50 40] /Function %s >>" % fn,
         "<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1 0 1] /Function << /FunctionType 4 /Domain [0 1 0 1] /Range [0 1] /Length 9 >> >>"]),
    "free_triangles": page(
        "/T sh", "<< /Shading << /T 5 0 R >> >>",
        [stream("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                "/BitsPerFlag 8 /Decode [0 200 0 200 0 1 0 1 0 1] /Filter /ASCIIHexDecode",
                hexdata("00 00 00 ff0000", "00 ff 00 00ff00", "00 00 ff 0000ff", "02 80 80 808080"))]),
    "lattice": page(
        "/L sh", "<< /Shading << /L 5 0 R >> >>",
        [stream("/ShadingType 5 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                "/VerticesPerRow 2 /Decode [0 200 0 200 0 1] /Filter /ASCIIHexDecode",
                hexdata("00 00 00", "ff 00 40", "00 ff 80", "ff ff ff"))]),
    "coons_patch": page(
        "/P sh", "<< /Shading << /P 5 0 R >> >>",
        [stream("/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                "/BitsPerFlag 8 /Decode [0 200 0 200 0 1] /Filter /ASCIIHexDecode",
                hexdata("00", "00 00 00 40 00 80 00 c0 40 c0 80 c0 c0 c0 c0 80 c0 40 c0 00 80 00 40 00",
                        "00 40 80 ff"))]),
    "patterns_extgstate": page(
        "/Pattern cs /P1 scn 0 0 100 100 re f /G gs /Pattern CS /P2 SCN 0 0 m 10 10 l S",
        "<< /Pattern << /P1 5 0 R /P2 6 0 R >> /ExtGState << /G 7 0 R >> >>",
        [stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
                "0 0 5 5 re f"),
         "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function %s >> /Matrix [1 0 0 1 0 0] >>" % fn,
         "<< /Type /ExtGState /LW 2 /CA 0.5 /ca 0.5 /BM /Multiply /SMask << /S /Luminosity /G 8 0 R >> >>",
         stream("/Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency >>", "0 0 5 5 re f")]),
    "xobjects_marked": page(
        "/OC /L BDC /Im Do EMC /Span << /ActualText <FEFF0041> >> BDC /Fm Do EMC EMC "
        "BI /W 2 /H 1 /BPC 8 /CS /G /F /AHx ID 00ff> EI /PS Do",
        "<< /XObject << /Im 5 0 R /Fm 6 0 R /PS 8 0 R >> /Properties << /L 7 0 R >> >>",
        [stream("/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                "/Filter /ASCIIHexDecode /SMask 9 0 R /Decode [1 0]", "00 40 80 ff>"),
         stream("/Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Again 6 0 R >> >>", "/Again Do"),
         "<< /Type /OCG /Name (L) >>",
         stream("/Subtype /PS", "0 0 moveto"),
         stream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Matte [0]", "x")]),
    # A megabyte of zeros is 262144 Coons patches of 30 bits: far more than one shading keeps.
    "mesh_memory": page(
        "/P sh /Q sh", "<< /Shading << /P 5 0 R /Q 6 0 R >> >>",
        [stream("/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 1 /BitsPerComponent 1 "
                "/BitsPerFlag 2 /Decode [0 200 0 200 0 1] /Filter [/AHx /Fl]", zlib.compress(bytes(1 << 20), 9).hex() + ">")] * 2),
}

os.makedirs(out, exist_ok=True)
for name, objects in seeds.items():
    with open(os.path.join(out, name + ".pdf"), "wb") as f:
        f.write(pdf(objects))
