#!/usr/bin/env python3
"""Writes the seeds of fuzz_font_dict: font dictionaries of every kind with their programs,
ToUnicode and CMap streams, CIDToGIDMap data and a shown string, as parts separated by lines
holding only "%%" (binary parts as "hex:")."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "fuzz_font_dict")
SEP = "\n%%\n"


def hexpart(data):
    return "hex:" + data.hex()


def truetype():
    """A small TrueType program: head, hhea, maxp, hmtx, loca, glyf and a cmap with a
    format 4 Unicode subtable (A, B and F041) and a format 0 MacRoman subtable."""
    glyphs = 4
    head = bytearray(54)
    struct.pack_into(">IHH", head, 0, 0x00010000, 0, 0)
    struct.pack_into(">H", head, 18, 1000)
    struct.pack_into(">hhhh", head, 36, -50, -200, 900, 800)
    hhea = bytearray(36)
    struct.pack_into(">I", hhea, 0, 0x00010000)
    struct.pack_into(">H", hhea, 34, glyphs)
    maxp = struct.pack(">IH", 0x00005000, glyphs)
    hmtx = b"".join(struct.pack(">Hh", 500 + 100 * g, 0) for g in range(glyphs))
    loca = b"\0\0" * (glyphs + 1)
    glyf = b"\0" * 4
    # format 4: segments A-B (gids 1, 2), F041 (gid 3), FFFF
    segs = [(0x41, 0x42, (1 - 0x41) & 0xFFFF), (0xF041, 0xF041, (3 - 0xF041) & 0xFFFF), (0xFFFF, 0xFFFF, 1)]
    n = len(segs)
    f4 = struct.pack(">HHHHHHH", 4, 16 + 8 * n, 0, 2 * n, 4, 1, 2 * n - 4)
    f4 += b"".join(struct.pack(">H", s[1]) for s in segs) + b"\0\0"
    f4 += b"".join(struct.pack(">H", s[0]) for s in segs)
    f4 += b"".join(struct.pack(">H", s[2]) for s in segs)
    f4 += b"\0\0" * n
    f0 = struct.pack(">HHH", 0, 262, 0) + bytes([0] * 65 + [1, 2] + [0] * 189)
    cmap = struct.pack(">HH", 0, 2) + struct.pack(">HHI", 3, 1, 20) + struct.pack(">HHI", 1, 0, 20 + len(f4)) + f4 + f0
    tables = [(b"cmap", cmap), (b"glyf", glyf), (b"head", bytes(head)), (b"hhea", bytes(hhea)),
              (b"hmtx", hmtx), (b"loca", loca), (b"maxp", maxp)]
    data = struct.pack(">IHHHH", 0x00010000, len(tables), 0, 0, 0)
    offset = 12 + 16 * len(tables)
    body = b""
    for tag, t in tables:
        data += tag + struct.pack(">III", 0, offset + len(body), len(t))
        body += t + b"\0" * (-len(t) % 4)
    return data + body


TOUNICODE = ("/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
             "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
             "2 beginbfchar <0001> <D55C> <0002> <AE00> endbfchar\n"
             "1 beginbfrange <0010> <0020> <0041> endbfrange\n"
             "1 beginbfrange <0030> <0031> [<0066 0069> <D83D DE00>] endbfrange\n"
             "endcmap CMapName currentdict /CMap defineresource pop end end\n")

CMAP = ("/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /KvMixed def\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def /WMode 1 def\n"
        "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
        "2 begincidrange <00> <7F> 0 <8000> <FFFF> 128 endcidrange\n"
        "1 begincidchar <8141> 7 endcidchar\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end\n")

DESC = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"

seeds = {
    "type1_standard.txt": ["<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>", "", "", "", "", "Hello, World"],
    "type1_differences.txt": [
        "<< /Type /Font /Subtype /Type1 /BaseFont /Custom /FirstChar 32 /LastChar 70 /Widths [250 300 400 500 600] "
        "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /g42 /uni0041 /Aa0 300 /x -1 /y 32 /space] >> "
        "/FontDescriptor << /Flags 262178 /MissingWidth 333 /Ascent 65000 /Descent 0 /FontBBox [0 -200 1000 900] >> "
        "/ToUnicode 6 0 R >>", "", TOUNICODE, "", "", hexpart(b"ABC DEF \x00\x01\xff")],
    "truetype_symbolic.txt": [
        "<< /Type /Font /Subtype /TrueType /BaseFont /Sym /Encoding /MacRomanEncoding "
        "/FontDescriptor << /Flags 4 /FontFile2 5 0 R >> /FirstChar 65 /LastChar 66 /Widths [500 600] >>",
        hexpart(truetype()), "", "", "", "ABAB"],
    "type3_self.txt": [
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/CharProcs << /a 5 0 R /HFTx 5 0 R >> /Encoding << /Differences [0 /HFTx 65 /a] >> /FirstChar 65 /LastChar 65 "
        "/Widths [1000] /Resources << /Font << /F1 9 0 R >> >> >>",
        "1000 0 0 0 1000 1000 d1 0 0 500 500 re f BT /F1 1 Tf (AA) Tj ET", "", "", "", hexpart(b"AA\x00")],
    "type0_identity.txt": [
        "<< /Type /Font /Subtype /Type0 /BaseFont /NanumGothic /Encoding /Identity-H /ToUnicode 6 0 R "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /NanumGothic " + DESC +
        " /DW 1000 /W [1 [500 bad 600] 10 20 300 -5 [1] 30 40] /CIDToGIDMap 8 0 R "
        "/FontDescriptor << /Flags 4 /FontFile2 5 0 R >> >>] >>",
        hexpart(truetype()), TOUNICODE, "", hexpart(bytes([0, 1, 0, 2, 0, 3, 7])), hexpart(bytes([0, 1, 0, 2, 0, 0x20, 0, 0x30]))],
    "type0_vertical_cmap.txt": [
        "<< /Type /Font /Subtype /Type0 /BaseFont /K /Encoding 7 0 R "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /K " + DESC +
        " /DW 900 /DW2 [880 -1000] /W2 [1 [-900 500 880 -800 400] 10 20 -1000 500 880 5 6 7] >>] >>",
        "", "", CMAP, "", hexpart(bytes([0x20, 0x41, 0x81, 0x41, 0x80, 0x20, 0x7f]))],
    "type0_korea_ucs2.txt": [
        "<< /Type /Font /Subtype /Type0 /BaseFont /Batang /Encoding /UniKS-UCS2-H "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Batang "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) /Supplement 2 >> /FontDescriptor << /Flags 6 >> >>] >>",
        "", "", "", "", hexpart("한글 교과서".encode("utf-16-be"))],
    "type0_mismatch_otf.txt": [
        "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-V "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 " + DESC +
        " /FontDescriptor << /FontFile3 5 0 R >> >>] >>",
        hexpart(b"OTTO\x00\x01\x00\x00\x00\x00\x00\x00CFF \x00\x00\x00\x00\x00\x00\x00\x1c\x00\x00\x00\x04\x01\x00\x04\x02"),
        "", "", "", hexpart(bytes([0, 1, 0, 2]))],
}

os.makedirs(out, exist_ok=True)
for name, parts in seeds.items():
    with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(SEP.join(parts))
