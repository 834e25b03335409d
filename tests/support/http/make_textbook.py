#!/usr/bin/env python3
"""A page-ordered textbook for the remote-document tests: PAGES pages, each with a heading, a
line of text and a photograph-like image of about 120 KB, laid out so that a reader can fetch
page n's objects with one ranged request.

  make_textbook.py PAGES OUT.pdf [LARGE]

With LARGE, that page is 842 x 1000 points where the others are A4; the head's page boxes still
give A4 for every page, so a reader learns the larger size only when the page itself arrives.

Layout: the head carries "/Sorted 2 /N <pages> /L0 <first part> /LN <file length>", the
cross-reference table follows it, then object 1 (P: the page index, P2: the page boxes), the
catalog, the page tree, the font, and for every page its group: image, content, page object.
The first part ends after page 1's group.

The pictures are made with byte-string operations, not a loop per pixel, and the file is joined
once at the end: the 1,000-page book (about 120 MB) takes seconds, not many minutes.
"""
import random
import sys
import zlib
from array import array
from itertools import compress

IMAGE_W, IMAGE_H = 200, 200

# Byte maps for bytes.translate.
_HALF = bytes(v >> 1 for v in range(256))
_DOUBLE = bytes((v << 1) & 255 for v in range(256))
_TOP_BIT = bytes(v >> 7 for v in range(256))
_TOP_BIT_CLEAR = bytes(int(v < 128) for v in range(256))
_PLUS = [bytes((o + v) & 255 for v in range(256)) for o in range(256)]


def noise_words(rnd, count):
    """The first COUNT 32-bit words of RND's stream whose top bit is clear, in order, as
    little-endian bytes."""
    kept = array('I')
    assert kept.itemsize == 4
    while len(kept) < count:
        want = count - len(kept)
        # About half the words are kept: this many covers the shortfall almost always at once.
        n = 2 * want + 8 * int(want ** 0.5) + 64
        raw = rnd.getrandbits(32 * n).to_bytes(4 * n, 'little')  # the first word drawn comes first
        words = array('I', raw)
        if sys.byteorder != 'little':
            words.byteswap()
        kept.extend(compress(words, raw[3::4].translate(_TOP_BIT_CLEAR)))
    del kept[count:]
    if sys.byteorder != 'little':
        kept.byteswap()
    return kept.tobytes()


def image_bytes(page):
    """Page PAGE's picture, IMAGE_W x IMAGE_H RGB. Red rises along each row and green down the
    page, red with noise; blue is noise. The noise comes from random.Random(page): of its 32-bit
    words, those whose top bit is clear, two for each pixel in row order; the first gives red's
    noise (its next 6 bits, 0..63), the second blue (its next 8 bits). These are the values that
    randrange(64) and randrange(256) of that generator answer in turn."""
    count = IMAGE_W * IMAGE_H
    words = noise_words(random.Random(page), 2 * count)
    noise = words[3::8].translate(_HALF)
    red = bytearray(count)
    for x in range(IMAGE_W):
        red[x::IMAGE_W] = noise[x::IMAGE_W].translate(_PLUS[(x * page) & 255])
    # Bits 30..23 of the odd words: the byte above shifted left once, with the top bit of the one below.
    blue = (int.from_bytes(words[7::8].translate(_DOUBLE), 'little') |
            int.from_bytes(words[6::8].translate(_TOP_BIT), 'little')).to_bytes(count, 'little')
    green = b''.join(bytes([(y * 3 + page * 40) & 255]) * IMAGE_W for y in range(IMAGE_H))
    out = bytearray(3 * count)
    out[0::3] = red
    out[1::3] = green
    out[2::3] = blue
    return bytes(out)


def make(pages, large=0):
    font = 5
    page_obj = lambda p: 6 + 3 * (p - 1) + 2
    bodies = {}
    index = b''.join(page_obj(p).to_bytes(4, 'little') for p in range(1, pages + 1))
    bodies[1] = b'<< /P 2 0 R /P2 << /MediaBox [1 %d [0 0 595 842]] /Rotate [] /CropBox [] >> >>' % pages
    bodies[2] = b'<< /N %d /Length %d >>\nstream\n' % (pages, len(index)) + index + b'\nendstream'
    bodies[3] = b'<< /Type /Catalog /Pages 4 0 R >>'
    kids = b' '.join(b'%d 0 R' % page_obj(p) for p in range(1, pages + 1))
    bodies[4] = b'<< /Type /Pages /Kids [%s] /Count %d >>' % (kids, pages)
    bodies[font] = b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'
    for p in range(1, pages + 1):
        img, content, page = 6 + 3 * (p - 1), 7 + 3 * (p - 1), page_obj(p)
        data = zlib.compress(image_bytes(p), 1)
        bodies[img] = (b'<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB '
                       b'/BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n' %
                       (IMAGE_W, IMAGE_H, len(data)) + data + b'\nendstream')
        text = (b'BT /F1 28 Tf 72 770 Td (Chapter %d) Tj ET\n'
                b'BT /F1 12 Tf 72 740 Td (Page %d of the remote textbook.) Tj ET\n'
                b'q 400 0 0 400 97 250 cm /Im Do Q\n' % (p, p))
        bodies[content] = b'<< /Length %d >>\nstream\n' % len(text) + text + b'\nendstream'
        box = b'0 0 842 1000' if p == large else b'0 0 595 842'
        bodies[page] = (b'<< /Type /Page /Parent 4 0 R /MediaBox [%s] /Contents %d 0 R '
                        b'/Resources << /Font << /F1 %d 0 R >> /XObject << /Im %d 0 R >> >> >>' %
                        (box, content, font, img))
    count = max(bodies) + 1
    head_format = b'%%PDF-1.4\n%%\xe2\xe3\xcf\xd3\n%%/Sorted 2 /N %d /L0 %10d /LN %10d\n'
    head_len = len(head_format % (pages, 0, 0))
    table_len = len(b'xref\n0 %d\n' % count) + 20 * count
    trailer = b'trailer\n<< /Size %d /Root 3 0 R >>\n' % count
    # The objects as pieces joined once: appending to one growing string copied it again for
    # every object.
    pieces = []
    offsets = [0] * count
    at = head_len + table_len + len(trailer)
    first_part = 0
    for num in range(1, count):
        offsets[num] = at
        piece = (b'%d 0 obj\n' % num, bodies.pop(num), b'\nendobj\n')
        pieces.extend(piece)
        at += sum(len(b) for b in piece)
        if num == page_obj(1):
            first_part = at
    table = b''.join([b'xref\n0 %d\n0000000000 65535 f \n' % count] +
                     [b'%010d 00000 n \n' % offsets[num] for num in range(1, count)])
    tail = b'startxref\n%d\n%%%%EOF\n' % head_len
    total = at + len(tail)
    head = head_format % (pages, first_part, total)
    assert len(head) == head_len and len(table) == table_len
    out = b''.join([head, table, trailer] + pieces + [tail])
    assert len(out) == total
    return out


if __name__ == '__main__':
    with open(sys.argv[2], 'wb') as f:
        f.write(make(int(sys.argv[1]), int(sys.argv[3]) if len(sys.argv) > 3 else 0))
