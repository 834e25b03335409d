#!/usr/bin/env python3
"""Makes CFF programs the way Ghostscript's pdfwrite embeds them (FontFile3 streams), for
the font parser tests: a PDF is written by pdfwrite (from PostScript text set in URW Type 1
fonts, and from a hand-made PDF that embeds the CID-keyed CFF of a Noto CJK face), and the
FontFile3 streams are taken out with qpdf.

  make_fontfile3.py OUTDIR    writes OUTDIR/fontfile3-N.cff and prints their paths
"""
import os
import re
import subprocess
import sys

NOTO = '/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc'


def cid_pdf(path):
    from fontTools.ttLib import TTFont
    cff = TTFont(NOTO, fontNumber=0, lazy=True).reader['CFF ']
    content = b'BT /F1 24 Tf 20 100 Td <0001 0002 0003 03E8 2710 1F40> Tj ET'
    objs = [
        b'<< /Type /Catalog /Pages 2 0 R >>',
        b'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
        b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>',
        b'<< /Length %d >>\nstream\n' % len(content) + content + b'\nendstream',
        b'<< /Type /Font /Subtype /Type0 /BaseFont /Noto /Encoding /Identity-H /DescendantFonts [6 0 R] >>',
        b'<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Noto /CIDSystemInfo << /Registry (Adobe) '
        b'/Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R >>',
        b'<< /Type /FontDescriptor /FontName /Noto /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 '
        b'/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile3 8 0 R >>',
        b'<< /Subtype /CIDFontType0C /Length %d >>\nstream\n' % len(cff) + cff + b'\nendstream',
    ]
    out = b'%PDF-1.4\n'
    offsets = []
    for i, o in enumerate(objs):
        offsets.append(len(out))
        out += b'%d 0 obj\n' % (i + 1) + o + b'\nendobj\n'
    xref = len(out)
    out += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objs) + 1)
    for o in offsets:
        out += b'%010d 00000 n \n' % o
    out += b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objs) + 1, xref)
    with open(path, 'wb') as f:
        f.write(out)


def extract(pdf, outdir, first):
    # qdf form numbers the objects afresh: look them up and read them in that same file
    normal = pdf + '.qdf'
    subprocess.run(['qpdf', '--qdf', '--object-streams=disable', pdf, normal], capture_output=True, check=True)
    with open(normal, 'rb') as f:
        qdf = f.read()
    pdf = normal
    paths = []
    for i, num in enumerate(sorted(set(re.findall(rb'/FontFile3 (\d+) 0 R', qdf)), key=int)):
        data = subprocess.run(['qpdf', '--show-object=%s' % num.decode(), '--filtered-stream-data', pdf],
                              capture_output=True, check=True).stdout
        path = os.path.join(outdir, 'fontfile3-%d.cff' % (first + i))
        with open(path, 'wb') as f:
            f.write(data)
        paths.append(path)
    return paths


def main():
    outdir = sys.argv[1]
    ps = ('/NimbusRoman-Regular findfont 24 scalefont setfont 72 700 moveto (Hello World) show '
          '/D050000L findfont 20 scalefont setfont 72 600 moveto (abc) show '
          '/NimbusSans-Bold findfont 20 scalefont setfont 72 500 moveto (\\344\\351 \\200) show showpage')
    t1 = os.path.join(outdir, 'type1.pdf')
    subprocess.run(['gs', '-q', '-dNOPAUSE', '-dBATCH', '-sDEVICE=pdfwrite', '-o', t1, '-c', ps],
                   capture_output=True, check=True)
    paths = extract(t1, outdir, 0)
    if os.path.exists(NOTO):
        src = os.path.join(outdir, 'cid-in.pdf')
        cid_pdf(src)
        out = os.path.join(outdir, 'cid.pdf')
        subprocess.run(['gs', '-q', '-dNOPAUSE', '-dBATCH', '-sDEVICE=pdfwrite', '-o', out, src],
                       capture_output=True, check=True)
        paths += extract(out, outdir, len(paths))
    print('\n'.join(paths))


if __name__ == '__main__':
    main()
