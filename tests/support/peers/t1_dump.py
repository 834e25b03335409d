#!/usr/bin/env python3
"""Prints the FontName and Encoding of a Type 1 font as t1disasm shows them, for the font
parser tests.

  t1_dump.py FONT

Lines: "name N", then "encoding standard" or "encoding CODE NAME" per entry.
"""
import re
import subprocess
import sys


def main():
    text = subprocess.run(['t1disasm', sys.argv[1]], capture_output=True, check=True).stdout
    text = text.decode('latin-1')
    name = re.search(r'^/FontName\s*/(\S+)', text, re.M).group(1)
    lines = ['name %s' % name]
    if re.search(r'^/Encoding StandardEncoding def', text, re.M):
        lines.append('encoding standard')
    else:
        for code, glyph in re.findall(r'dup\s+(\d+|8#[0-7]+)\s+/(\S+)\s+put', text):
            value = int(code[2:], 8) if code.startswith('8#') else int(code)
            lines.append('encoding %d %s' % (value, glyph))
    print('\n'.join(lines))


if __name__ == '__main__':
    main()
