#!/usr/bin/env python3
"""Writes the seed corpora of the font parser fuzzers (small font programs made with
python3-fonttools, plus subsets of installed fonts when they are there):

  corpus/fuzz_truetype/   TrueType and OpenType files, a collection
  corpus/fuzz_cff/        bare CFF programs (name-keyed, CID-keyed, with a stray byte)
  corpus/fuzz_type1/      Type 1 programs in text form and in binary segments

  fuzz/gen_font_seeds.py
"""
import io
import os
import struct
import subprocess
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, TTCollection, newTable
from fontTools.ttLib.tables._c_m_a_p import cmap_classes

HERE = os.path.dirname(os.path.abspath(__file__))
NOTO = '/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc'
URW_T1 = '/usr/share/fonts/type1/urw-base35/D050000L.t1'


def box(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x1, y0))
    pen.qCurveTo((x1, y1), (x0, y1)) if isinstance(pen, TTGlyphPen) else pen.curveTo((x1, y0 + 50), (x1, y1), (x0, y1))
    pen.closePath()


def truetype(post_names=True):
    order = ['.notdef', 'A', 'B', 'custom.one', 'custom.two']
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: 'A', 0x42: 'B', 0x100: 'custom.one', 0x4E00: 'custom.two'})
    glyphs = {}
    for i, name in enumerate(order):
        pen = TTGlyphPen(None)
        if i:
            box(pen, 50, 0, 500 + 10 * i, 700)
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (600, 50) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({'familyName': 'Seed', 'styleName': 'Bold Italic', 'psName': 'Seed-BoldItalic'})
    fb.setupOS2()
    fb.setupPost(keepGlyphNames=post_names)
    font = fb.font
    # extra subtables: format 0 (Macintosh) and format 6
    f0 = cmap_classes[0](0)
    f0.platformID, f0.platEncID, f0.language = 1, 0, 0
    f0.cmap = {0x41: 'A', 0x42: 'B'}
    f6 = cmap_classes[6](6)
    f6.platformID, f6.platEncID, f6.language = 3, 10, 0
    f6.cmap = {0x41: 'A', 0x42: 'B', 0x43: 'custom.one'}
    font['cmap'].tables += [f0, f6]
    return font


def opentype_cff():
    order = ['.notdef', 'A', 'B', 'cedilla']
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: 'A', 0x42: 'B', 0xB8: 'cedilla'})
    charstrings = {}
    for i, name in enumerate(order):
        pen = T2CharStringPen(600, None)
        if i:
            box(pen, 50, 0, 500, 700)
        charstrings[name] = pen.getCharString()
    fb.setupCFF('SeedCFF-Regular', {'FullName': 'Seed CFF'}, charstrings, {})
    fb.setupHorizontalMetrics({n: (600, 50) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({'familyName': 'SeedCFF', 'styleName': 'Regular'})
    fb.setupOS2()
    fb.setupPost()
    return fb.font


def save(font):
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def write(folder, name, data):
    path = os.path.join(HERE, 'corpus', folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), 'wb') as f:
        f.write(data)


def noto_subset():
    """A CID-keyed OpenType CFF font of three glyphs, subset from Noto CJK."""
    if not os.path.exists(NOTO):
        return None
    from fontTools import subset
    font = TTFont(NOTO, fontNumber=1)
    opts = subset.Options()
    opts.desubroutinize = True
    opts.notdef_outline = True
    opts.name_IDs = []
    opts.layout_features = []
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=[0xAC01, 0xB09C])
    sub.subset(font)
    return save(font)


def main():
    tt = save(truetype())
    write('fuzz_truetype', 'truetype.ttf', tt)
    write('fuzz_truetype', 'truetype-post3.ttf', save(truetype(post_names=False)))
    otf = save(opentype_cff())
    write('fuzz_truetype', 'opentype.otf', otf)
    ttc = TTCollection()
    ttc.fonts = [TTFont(io.BytesIO(tt)), TTFont(io.BytesIO(otf))]
    out = io.BytesIO()
    ttc.save(out)
    write('fuzz_truetype', 'collection.ttc', out.getvalue())

    cff = TTFont(io.BytesIO(otf)).reader['CFF ']
    write('fuzz_cff', 'named.cff', cff)
    write('fuzz_cff', 'stray-byte.cff', b'\n' + cff)
    cid = noto_subset()
    if cid:
        write('fuzz_truetype', 'cid-keyed.otf', cid)
        write('fuzz_cff', 'cid-keyed.cff', TTFont(io.BytesIO(cid)).reader['CFF '])

    pfa = (b'%!PS-AdobeFont-1.0: Seed 001\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n'
           b'/FontName /Seed def\n/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n'
           b'dup 8#101 /A put dup 66 /B put\ndup 32 /space put\nreadonly def\ncurrentfile eexec\n')
    write('fuzz_type1', 'seed.pfa', pfa)
    std = b'%!FontType1-1.0: Std\n/FontName /Std def\n/Encoding StandardEncoding def\n'
    pfb = b''
    for kind, data in ((1, std), (2, b'\x01\x02\x03\x04'), (1, b'cleartomark\n')):
        pfb += bytes([0x80, kind]) + struct.pack('<I', len(data)) + data
    write('fuzz_type1', 'seed.pfb', pfb + b'\x80\x03')
    if os.path.exists(URW_T1):
        with open(URW_T1, 'rb') as f:
            head = f.read().split(b'currentfile eexec')[0]
        write('fuzz_type1', 'urw-header.pfa', head)
    write('fuzz_type1', 'glyphs.pfb', type1_with_glyphs())


def eexec(plain, key):
    """Type 1 encryption: c = p ^ (r >> 8), the key running on over the cipher bytes."""
    out, r = bytearray(), key
    for p in plain:
        c = p ^ (r >> 8)
        out.append(c)
        r = ((c + r) * 52845 + 22719) & 0xFFFF
    return bytes(out)


def type1_with_glyphs():
    """A whole Type 1 program in segments: Subrs and CharStrings in the encrypted part, for the
    copy that keeps some of its glyphs."""
    clear = (b'%!PS-AdobeFont-1.0: Glyphs 001\n12 dict begin\n/FontName /Glyphs def\n'
             b'/Encoding StandardEncoding def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n'
             b'/FontBBox {0 0 900 900} readonly def\ncurrentdict end\ncurrentfile eexec\n')
    # 0 W hsbw 100 0 rmoveto 0 W rlineto 100 0 rlineto closepath endchar
    body = lambda w: bytes([139, 247 + (w - 108) // 256, (w - 108) % 256, 13, 239, 139, 21,
                            139, 247 + (w - 108) // 256, (w - 108) % 256, 5, 239, 139, 5, 9, 14])
    secret = (b'abcddup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n'
              b'/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/BlueValues [] def\n'
              b'/Subrs 1 array\ndup 0 5 RD ' + eexec(b'\0\0\0\0\x0b', 4330) + b' NP\n'
              b'2 index /CharStrings 4 dict dup begin\n')
    for i, name in enumerate((b'.notdef', b'A', b'B', b'Aacute')):
        cs = eexec(b'\0\0\0\0' + body(200 + 10 * i), 4330)
        secret += b'/' + name + b' ' + str(len(cs)).encode() + b' RD ' + cs + b' ND\n'
    secret += b'end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n'
    out = b''
    for kind, data in ((1, clear), (2, eexec(secret, 55665))):
        out += bytes([0x80, kind]) + struct.pack('<I', len(data)) + data
    return out + b'\x80\x03'


if __name__ == '__main__':
    main()
