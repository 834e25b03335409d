#!/usr/bin/env python3
"""Prints the cmap subtables (formats 0, 4 and 6) and the post-table glyph names of a font
as `ttx -t cmap -t post` gives them, for the font parser tests.

  ttx_dump.py FONT [FACE]

Lines: "glyphs N", "postformat F", "post GID NAME", "cmap PLATFORM ENCODING FORMAT CODE GID".
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def main():
    font = sys.argv[1]
    face = sys.argv[2] if len(sys.argv) > 2 else None
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'font.ttx')
        cmd = [sys.executable, '-m', 'fontTools.ttx', '-q', '-t', 'GlyphOrder', '-t', 'cmap', '-t', 'post', '-o', out]
        if face is not None:
            cmd += ['-y', face]
        subprocess.run(cmd + [font], check=True, capture_output=True)
        root = ET.parse(out).getroot()
    order = [g.get('name') for g in root.find('GlyphOrder')]
    gid = {name: i for i, name in enumerate(order)}
    lines = ['glyphs %d' % len(order)]
    post = root.find('post')
    if post is not None:
        lines.append('postformat %s' % post.find('formatType').get('value'))
        for i, name in enumerate(order):
            lines.append('post %d %s' % (i, name))
    cmap = root.find('cmap')
    if cmap is not None:
        for sub in cmap:
            if not sub.tag.startswith('cmap_format_'):
                continue
            fmt = int(sub.tag[len('cmap_format_'):])
            if fmt not in (0, 4, 6):
                continue
            p, e = sub.get('platformID'), sub.get('platEncID')
            for m in sub.findall('map'):
                lines.append('cmap %s %s %d %d %d' % (p, e, fmt, int(m.get('code'), 16), gid[m.get('name')]))
    print('\n'.join(lines))


if __name__ == '__main__':
    main()
