#!/usr/bin/python3
"""Generates the built-in tables of the 14 standard PDF fonts.

  engine/content/fontfile/tables/BuiltinFontWidths.cpp   the glyph widths of the 14 fonts
  engine/content/fontfile/tables/BuiltinEncodings.cpp    the six built-in 256-entry encodings

Widths come from the URW base 35 AFM files (Debian's fonts-urw-base35), which are
metric-compatible with the standard fonts. The Latin fonts are cut down to the core
Latin glyph set that PDF producers rely on (see latin_core_set); the Symbol and
ZapfDingbats fonts keep every glyph but .notdef.

Encodings: StandardEncoding, ZapfDingbats and Symbol come from the character codes of
the AFM files; WinAnsi, MacRoman and MacExpert are read from Ghostscript's encoding
resources (run as a peer at generation time), and StandardEncoding is cross-checked
against Ghostscript's.

  tools/gen/std14.py            rewrite the two files
  tools/gen/std14.py --check    exit 1 when the committed files differ from a fresh run
                                (exit 77 when the AFM files or Ghostscript are missing)
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
AFM_DIRS = ['/usr/share/fonts/type1/urw-base35', '/usr/share/fonts/afm/urw-base35']
OUT_WIDTHS = os.path.join(ROOT, 'engine/content/fontfile/tables/BuiltinFontWidths.cpp')
OUT_ENCODINGS = os.path.join(ROOT, 'engine/content/fontfile/tables/BuiltinEncodings.cpp')

# Standard font -> URW file, in the order of the standard font records.
FONTS = [
    ('Courier', 'NimbusMonoPS-Regular'),
    ('Courier-Bold', 'NimbusMonoPS-Bold'),
    ('Courier-BoldOblique', 'NimbusMonoPS-BoldItalic'),
    ('Courier-Oblique', 'NimbusMonoPS-Italic'),
    ('Helvetica', 'NimbusSans-Regular'),
    ('Helvetica-Bold', 'NimbusSans-Bold'),
    ('Helvetica-BoldOblique', 'NimbusSans-BoldItalic'),
    ('Helvetica-Oblique', 'NimbusSans-Italic'),
    ('Symbol', 'StandardSymbolsPS'),
    ('Times-Bold', 'NimbusRoman-Bold'),
    ('Times-BoldItalic', 'NimbusRoman-BoldItalic'),
    ('Times-Italic', 'NimbusRoman-Italic'),
    ('Times-Roman', 'NimbusRoman-Regular'),
    ('ZapfDingbats', 'D050000L'),
]

# Glyph counts of the published metrics. The URW Latin fonts lack one glyph of the
# published core set ("commaaccent") and carry the Euro sign, which WinAnsiEncoding
# names at 0x80 and which therefore needs a width; Helvetica-Bold's published metrics
# list one entry more than the other Latin fonts that no URW glyph corresponds to.
PUBLISHED_COUNTS = {'Symbol': 190, 'ZapfDingbats': 202, 'Helvetica-Bold': 316}
LATIN_PUBLISHED = 315


class Skip(Exception):
    pass


def find_afm_dir():
    for d in AFM_DIRS:
        if os.path.exists(os.path.join(d, 'NimbusSans-Regular.afm')):
            return d
    raise Skip('URW base 35 AFM files not found (install fonts-urw-base35)')


def read_afm(path):
    """[(code, name, width)] in file order."""
    out = []
    with open(path, encoding='latin-1') as f:
        for line in f:
            if not line.startswith('C '):
                continue
            fields = {}
            for part in line.split(';'):
                words = part.split()
                if len(words) >= 2:
                    fields[words[0]] = words[1]
            out.append((int(fields['C']), fields['N'], int(round(float(fields['WX'])))))
    return out


def latin_core_set():
    """The core Latin glyph set of the standard Latin fonts: the ISOAdobe character set,
    the letters that the Central European, Turkish and Baltic code pages add to it,
    the comma-accented S, and the eight mathematical signs of the Macintosh character
    set that the core fonts carry."""
    from fontTools.cffLib import cffISOAdobeStrings
    from fontTools.agl import toUnicode
    names = set(cffISOAdobeStrings[1:])
    extra_code_points = set()
    for cp in ('cp1250', 'cp1252', 'cp1254', 'cp1257'):
        for b in range(0x80, 0x100):
            try:
                extra_code_points.add(ord(bytes([b]).decode(cp)))
            except UnicodeDecodeError:
                pass
    names |= {'Scommaaccent', 'scommaaccent', 'Delta', 'greaterequal', 'lessequal',
              'notequal', 'partialdiff', 'summation', 'radical', 'lozenge'}
    return names, extra_code_points, toUnicode


def widths_for(afm_dir, std_name, urw_name, latin):
    glyphs = read_afm(os.path.join(afm_dir, urw_name + '.afm'))
    names, code_points, to_unicode = latin
    out = []
    seen = set()
    for code, name, width in glyphs:
        if name == '.notdef' or name in seen:
            continue
        if std_name not in ('Symbol', 'ZapfDingbats'):
            # uniXXXX names are the URW duplicates of space and hyphen
            if name.startswith('uni'):
                continue
            u = to_unicode(name)
            if name not in names and not (len(u) == 1 and ord(u) in code_points):
                continue
        seen.add(name)
        out.append((name, width))
    return out, glyphs


def ghostscript_encoding(name):
    try:
        r = subprocess.run(
            ['gs', '-q', '-dNODISPLAY', '-dNOSAFER', '-dBATCH',
             '-c', '/%s findencoding { == } forall quit' % name],
            capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        raise Skip('Ghostscript (gs) is not available')
    names = [w.lstrip('/') for w in r.stdout.split()]
    if len(names) != 256:
        raise Skip('Ghostscript gave no %s (%d names)' % (name, len(names)))
    return [None if n == '.notdef' else n for n in names]


def afm_encoding(glyphs):
    enc = [None] * 256
    for code, name, _ in glyphs:
        if 0 <= code < 256:
            enc[code] = name
    return enc


def c_string(s):
    return 'nullptr' if s is None else '"%s"' % s


def render_widths(tables):
    lines = [
        '// Generated by tools/gen/std14.py from the URW base 35 AFM files; do not edit.',
        '// Glyph widths of the 14 standard fonts in units of 1/1000 em.',
        '#include "engine/content/fontfile/tables/BuiltinFontTables.h"',
        '',
    ]
    for index, (std_name, entries) in enumerate(tables):
        ident = 'widths%02d' % index
        lines.append('// %s: %d glyphs' % (std_name, len(entries)))
        lines.append('static StandardFontWidthEntry %s[] = {' % ident)
        for name, width in entries:
            lines.append('    {"%s", %d, nullptr},' % (name, width))
        lines.append('};')
        lines.append('')
    lines.append('const StandardFontWidthList standardFontWidthLists[standardFontCount] = {')
    for index, (std_name, entries) in enumerate(tables):
        lines.append('    {widths%02d, %d},  // %s' % (index, len(entries), std_name))
    lines.append('};')
    return '\n'.join(lines) + '\n'


def render_encodings(encodings):
    lines = [
        '// Generated by tools/gen/std14.py; do not edit.',
        '// The built-in encodings: 256 glyph names each, null where a code names no glyph.',
        '#include "engine/content/fontfile/tables/BuiltinEncodings.h"',
        '',
    ]
    for ident, enc in encodings:
        lines.append('const char* const %s[256] = {' % ident)
        for row in range(0, 256, 8):
            cells = ', '.join(c_string(n) for n in enc[row:row + 8])
            lines.append('    %s,  // 0x%02X' % (cells, row))
        lines.append('};')
        lines.append('')
    return '\n'.join(lines)


def generate():
    afm_dir = find_afm_dir()
    latin = latin_core_set()
    tables = []
    afm_glyphs = {}
    for std_name, urw_name in FONTS:
        entries, glyphs = widths_for(afm_dir, std_name, urw_name, latin)
        tables.append((std_name, entries))
        afm_glyphs[std_name] = glyphs

    standard = afm_encoding(afm_glyphs['Helvetica'])
    gs_standard = ghostscript_encoding('StandardEncoding')
    if standard != gs_standard:
        diff = [i for i in range(256) if standard[i] != gs_standard[i]]
        raise SystemExit('StandardEncoding of the AFM differs from Ghostscript at %s' % diff)

    win_ansi = ghostscript_encoding('WinAnsiEncoding')
    # The unused codes of WinAnsiEncoding draw a bullet; 0xA0 is a space and 0xAD a hyphen.
    for code in (0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D):
        win_ansi[code] = 'bullet'
    win_ansi[0xA0] = 'space'
    win_ansi[0xAD] = 'hyphen'
    mac_roman = ghostscript_encoding('MacRomanEncoding')
    mac_roman[0xCA] = 'space'
    mac_expert = ghostscript_encoding('MacExpertEncoding')
    symbol = afm_encoding(afm_glyphs['Symbol'])
    dingbats = afm_encoding(afm_glyphs['ZapfDingbats'])

    encodings = [
        ('standardEncoding', standard),
        ('macRomanEncoding', mac_roman),
        ('winAnsiEncoding', win_ansi),
        ('macExpertEncoding', mac_expert),
        ('symbolEncoding', symbol),
        ('zapfDingbatsEncoding', dingbats),
    ]
    report = []
    for std_name, entries in tables:
        published = PUBLISHED_COUNTS.get(std_name, LATIN_PUBLISHED)
        report.append('%-22s %3d glyphs (published metrics: %d)' % (std_name, len(entries), published))
    return render_widths(tables), render_encodings(encodings), report


def main():
    check = '--check' in sys.argv[1:]
    try:
        widths, encodings, report = generate()
    except Skip as e:
        print('std14: skipped: %s' % e)
        sys.exit(77)
    if check:
        stale = []
        for path, text in ((OUT_WIDTHS, widths), (OUT_ENCODINGS, encodings)):
            try:
                with open(path, encoding='utf-8') as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
        if stale:
            print('std14: out of date: %s (run tools/gen/std14.py)' % ', '.join(stale))
            sys.exit(1)
        print('std14: generated tables are current')
        return
    for path, text in ((OUT_WIDTHS, widths), (OUT_ENCODINGS, encodings)):
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
    print('\n'.join(report))


if __name__ == '__main__':
    main()
