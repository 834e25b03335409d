#!/usr/bin/env python3
"""Prints what fontTools' cffLib reads from a CFF program, for the font parser tests.

  cff_dump.py cff FILE            a bare CFF program
  cff_dump.py sfnt FONT [FACE]    the CFF table of an OpenType font or collection face

Lines: "name N", "cid 0|1", "glyphs N", "charset GID NAME" (name-keyed) or
"charset GID CID" (CID-keyed), "encoding CODE NAME" (name-keyed, codes with a glyph).
"""
import io
import sys

from fontTools.cffLib import CFFFontSet
from fontTools.encodings.StandardEncoding import StandardEncoding


def main():
    if sys.argv[1] == 'cff':
        data = open(sys.argv[2], 'rb').read()
    else:
        from fontTools.ttLib import TTFont
        face = int(sys.argv[3]) if len(sys.argv) > 3 else 0
        font = TTFont(sys.argv[2], fontNumber=face, lazy=True)
        data = font.reader['CFF ']
    cff = CFFFontSet()
    cff.decompile(io.BytesIO(data), None)
    name = cff.fontNames[0]
    top = cff[name]
    cid = hasattr(top, 'ROS')
    out = ['name %s' % name, 'cid %d' % (1 if cid else 0)]
    charset = top.charset
    out.append('glyphs %d' % len(charset))
    for gid, glyph in enumerate(charset):
        out.append('charset %d %s' % (gid, (0 if glyph == '.notdef' else int(glyph[3:])) if cid else glyph))
    if not cid:
        enc = top.Encoding
        if enc == 'StandardEncoding':
            enc = StandardEncoding
        elif enc == 'ExpertEncoding':
            enc = None  # compared through the built-in table, not here
        if enc is not None:
            for code, glyph in enumerate(enc):
                if glyph and glyph != '.notdef':
                    out.append('encoding %d %s' % (code, glyph))
    print('\n'.join(out))


if __name__ == '__main__':
    main()
