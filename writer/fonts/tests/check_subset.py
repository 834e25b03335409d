"""Checks a TrueType subset against its source with fontTools, independently of the C++ code.

usage: check_subset.py SUBSET SOURCE FACE_INDEX GLYPH...
Prints one line per problem and exits 1 when there is any.
"""
import sys

from fontTools.ttLib import TTFont

ORDER = ["cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "OS/2", "name", "post", "prep", "kern"]


def main():
    subset_path, source_path, face, *glyphs = sys.argv[1:]
    problems = []
    # checkChecksums=2 raises on any table whose checksum does not match its bytes.
    sub = TTFont(subset_path, checkChecksums=2, lazy=False)
    src = TTFont(source_path, fontNumber=int(face))
    src_tags = [t for t in ORDER if t in src.reader.tables and src.reader.tables[t].length > 0]
    if sorted(sub.reader.tables.keys()) != sorted(src_tags):
        problems.append("tables %s, expected %s" % (sorted(sub.reader.tables.keys()), sorted(src_tags)))
    if sub["head"].indexToLocFormat != src["head"].indexToLocFormat:
        problems.append("loca format changed")
    order = src.getGlyphOrder()
    src_glyf = src["glyf"]
    wanted = set()

    def close(gid):
        if gid in wanted:
            return
        wanted.add(gid)
        g = src_glyf[order[gid]]
        if g.isComposite():
            for c in g.components:
                close(src.getGlyphID(c.glyphName))

    close(0)
    for g in glyphs:
        close(int(g))
    wanted = {g for g in wanted if src_glyf[order[g]].numberOfContours != 0}
    # Compare raw glyph bytes through loca offsets of both files.
    sub_loca = sub["loca"]
    src_loca = src["loca"]
    sub_raw = sub.reader["glyf"]
    src_raw = src.reader["glyf"]
    with_outlines = set()
    for gid in range(len(src_loca) - 1):
        a, b = sub_loca[gid], sub_loca[gid + 1]
        if b > a:
            with_outlines.add(gid)
            if sub_raw[a:b] != src_raw[src_loca[gid]:src_loca[gid + 1]]:
                problems.append("glyph %d bytes differ" % gid)
    if with_outlines != wanted:
        problems.append("glyphs %s, expected %s" % (sorted(with_outlines), sorted(wanted)))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
