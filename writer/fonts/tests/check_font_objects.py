"""Checks the generated Identity-H font of a saved PDF independently of the C++ code: the
FontFile2 subset loads in fontTools with checked checksums, the subset tag and the CIDSet bits
follow from the glyphs used, and W holds fontTools' advances (x 1000 / unitsPerEm, integer
division) with the widths 1000 left out.

usage: check_font_objects.py PDF TYPE0_OBJ SOURCE_FONT FACE_INDEX GLYPH...
"""
import io
import re
import subprocess
import sys
import zlib

from fontTools.ttLib import TTFont


def show(pdf, num, stream=False):
    args = ["qpdf", "--show-object=%d" % num, pdf]
    if stream:
        args.insert(2, "--filtered-stream-data")
    return subprocess.run(args, check=True, capture_output=True).stdout


def ref(text, key):
    m = re.search(rb"/" + key + rb" (\d+) 0 R", text)
    return int(m.group(1)) if m else None


def subset_tag(cidset):
    h = 0
    padded = cidset + b"\0" * (-len(cidset) % 4)
    for i in range(0, len(padded), 4):
        w = int.from_bytes(padded[i:i + 4], "little")
        h = (w - h * 1153374643) % 2**32
    letters = ""
    for _ in range(6):
        letters += chr(ord("A") + h % 26)
        h //= 26
    return letters


def main():
    pdf, type0, source, face, *glyphs = sys.argv[1:]
    glyphs = sorted({int(g) for g in glyphs})
    problems = []
    t0 = show(pdf, int(type0))
    cid = show(pdf, int(re.search(rb"/DescendantFonts \[ ?(\d+) 0 R", t0).group(1)))
    fd = show(pdf, ref(cid, b"FontDescriptor"))
    font_bytes = show(pdf, ref(fd, b"FontFile2"), True)
    sub = TTFont(io.BytesIO(font_bytes), checkChecksums=2)
    sub.ensureDecompiled() if hasattr(sub, "ensureDecompiled") else None
    cidset = show(pdf, ref(fd, b"CIDSet"), True)
    expected = bytearray(max(glyphs) // 8 + 1)
    for g in glyphs:
        expected[g // 8] |= 128 >> (g % 8)
    if cidset != bytes(expected):
        problems.append("CIDSet %s, expected %s" % (cidset.hex(), bytes(expected).hex()))
    tag = subset_tag(bytes(expected))
    base = re.search(rb"/BaseFont /(\S+)", t0).group(1).decode()
    if not base.startswith(tag + "+"):
        problems.append("BaseFont %s, expected the tag %s" % (base, tag))
    src = TTFont(source, fontNumber=int(face))
    upem = src["head"].unitsPerEm or 1000
    order = src.getGlyphOrder()
    widths = {}
    for g in glyphs:
        w = src["hmtx"][order[g]][0] * 1000 // upem
        if w not in (0, 1000):
            widths[g] = w
    m = re.search(rb"/W \[(.*?)\]\s*(/|>>)", cid, re.S)
    got = {}
    if m:
        for start, run in re.findall(rb"(\d+) \[([\d ]*)\]", m.group(1) + b"]"):
            for k, w in enumerate(run.split()):
                got[int(start) + k] = int(w)
    if got != widths:
        problems.append("W %s, expected %s" % (sorted(got.items()), sorted(widths.items())))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
