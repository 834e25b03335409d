#!/usr/bin/env python3
"""Writes the hostile pages: small files that cost a reader much time or memory when it
draws them (or opens them). Usage: make_fixtures.py OUTDIR"""
import os
import struct
import sys
import zlib


def pdf(objects, root=1, extra_trailer=""):
    """A classic file of the objects (object i+1 = objects[i]; bytes or text)."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects):
        if isinstance(body, str):
            body = body.encode("latin-1")
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root %d 0 R %s >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, root, extra_trailer.encode(), xref)
    return bytes(out)


def stream(entries, data):
    if isinstance(data, str):
        data = data.encode("latin-1")
    return b"<< %s /Length %d >>\nstream\n" % (entries.encode(), len(data)) + data + b"\nendstream"


def one_page(content, resources="<< >>", extra=(), w=612, h=792, compress=True):
    data = content.encode("latin-1") if isinstance(content, str) else content
    entries = ""
    if compress:
        data = zlib.compress(data, 9)
        entries = "/Filter /FlateDecode"
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources %s /Contents 4 0 R >>" % (w, h, resources),
        stream(entries, data),
    ]
    return pdf(objects + list(extra))


def zigzag(x0, y0, x1, y1, n):
    parts = ["%g %g m" % (x0, y0)]
    for i in range(1, n + 1):
        parts.append("%.3f %g l" % (x0 + (x1 - x0) * i / n, y1 if i % 2 else y0))
    return "\n".join(parts) + "\n"


def fill_edges():
    return one_page(zigzag(0, 0, 612, 792, 20000) + "f\n")


def nested_clips():
    return one_page("q " + zigzag(0, 0, 612, 792, 2000) + "W n\n" + "q 1 1 610 790 re W n\n" * 10 +
                    "0 0 612 792 re f\n" + "Q\n" * 11)


def soft_masks():
    group = stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency /CS /DeviceGray >>",
                   "1 g 0 0 612 792 re f")
    return one_page("q /M gs\n" * 300 + "0 0 1 rg 0 0 612 792 re f\n" + "Q\n" * 300,
                    "<< /ExtGState << /M 6 0 R >> >>",
                    [group, "<< /Type /ExtGState /SMask << /S /Luminosity /G 5 0 R >> >>"])


def many_operators():
    return one_page("1 0 0 rg 10 10 500 700 re f\n" * 20000)


def image_page(image_dict, data):
    return one_page("q 612 0 0 792 0 0 cm /I Do Q\n", "<< /XObject << /I 5 0 R >> >>",
                    [stream("/Type /XObject /Subtype /Image " + image_dict, data)])


def white_rows_g4(rows):
    # Against a white reference row, a white row is one vertical-mode code V0: the bit 1.
    return bytes([0xFF]) * (rows // 8) + (bytes([(0xFF << (8 - rows % 8)) & 0xFF]) if rows % 8 else b"")


# 65535 pixels wide, the widest image that mutool draws, and just below the 2^31 samples that
# ours takes.
def ccitt_huge():
    w, h = 65535, 32767
    return image_page("/Width %d /Height %d /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
                      "/DecodeParms << /K -1 /Columns %d /Rows %d >>" % (w, h, w, h), white_rows_g4(h))


# A page and region of 268 MB each: beyond the bitmaps' budget.
def jbig2_huge():
    w, h = 65535, 32767
    def segment(number, kind, data):
        return struct.pack(">IBBBI", number, kind, 0, 1, len(data)) + data
    page_info = struct.pack(">IIIIBH", w, h, 0, 0, 0, 0)
    region = struct.pack(">IIIIB", w, h, 0, 0, 0) + bytes([1])  # MMR coding
    data = segment(0, 48, page_info) + segment(1, 38, region + white_rows_g4(h))
    return image_page("/Width %d /Height %d /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode" % (w, h),
                      data)


def tiling_cells():
    pattern = stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.5 0.5] "
                     "/XStep 0.5 /YStep 0.5 /Resources << >>", "0 0 1 rg 0 0 0.25 0.25 re f")
    return one_page("/Pattern cs /P scn 0 0 612 792 re f\n", "<< /Pattern << /P 5 0 R >> >>", [pattern])


def mesh_shading():
    # A free-form triangle mesh of 400 x 500 cells, two triangles each, over the page.
    nx, ny = 400, 500
    data = bytearray()
    for j in range(ny):
        for i in range(nx):
            x0, x1 = i * 612 // nx, (i + 1) * 612 // nx
            y0, y1 = j * 792 // ny, (j + 1) * 792 // ny
            c = (i * 7 + j * 13) & 0xFF
            for (x, y) in ((x0, y0), (x1, y0), (x0, y1)):
                data += struct.pack(">BHHBBB", 0, x, y, c, 255 - c, 128)
            for (x, y) in ((x1, y0), (x1, y1), (x0, y1)):
                data += struct.pack(">BHHBBB", 0, x, y, 255 - c, c, 64)
    shading = stream("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
                     "/BitsPerFlag 8 /Decode [0 65535 0 65535 0 1 0 1 0 1] /Filter /FlateDecode",
                     zlib.compress(bytes(data), 9))
    return one_page("/S sh\n", "<< /Shading << /S 5 0 R >> >>", [shading])


def object_stream_arrays():
    # An object stream whose 10,000 objects all start at the same array of 30,000 numbers:
    # 124 KB of text that parse to 300 million items when every object is read.
    count, items = 10000, 30000
    body = ("[" + " ".join(["1"] * items) + "]").encode()
    header = " ".join("%d 0" % (10 + k) for k in range(count)).encode() + b"\n"
    objstm = zlib.compress(header + body, 9)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /ExtGState << /G 10 0 R >> >> "
        b"/Contents 4 0 R >>",
        stream("", "/G gs 0 0 1 rg 10 10 100 100 re f\n"),
        stream("/Type /ObjStm /N %d /First %d /Filter /FlateDecode" % (count, len(header)), objstm),
    ]
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for i, body_ in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body_ + b"\nendobj\n"
    xref_num = 10 + count
    entries = [(0, 0, 65535)] + [(1, o, 0) for o in offsets] + [(0, 0, 0)] * (10 - 1 - len(objects))
    entries += [(2, 5, k) for k in range(count)]
    xref_pos = len(out)
    entries.append((1, xref_pos, 0))
    rows = b"".join(struct.pack(">BIH", t, a, b) for (t, a, b) in entries)
    out += b"%d 0 obj\n" % xref_num + stream("/Type /XRef /Size %d /W [1 4 2] /Root 1 0 R" % (xref_num + 1), rows) + \
        b"\nendobj\nstartxref\n%d\n%%%%EOF\n" % xref_pos
    return bytes(out)


FIXTURES = {
    "fill-20000-edges": fill_edges,
    "clip-under-nested-clips": nested_clips,
    "soft-masks-300": soft_masks,
    "operators-20000": many_operators,
    "ccitt-65535x32767": ccitt_huge,
    "jbig2-65535x32767": jbig2_huge,
    "tiling-cells": tiling_cells,
    "mesh-200000-triangles": mesh_shading,
    "objstm-arrays": object_stream_arrays,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for name, make in FIXTURES.items():
        with open(os.path.join(out, name + ".pdf"), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
