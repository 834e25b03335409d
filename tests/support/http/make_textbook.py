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
"""
import random
import struct
import sys
import zlib

IMAGE_W, IMAGE_H = 200, 200


def image_bytes(page):
    rnd = random.Random(page)
    rows = []
    for y in range(IMAGE_H):
        row = bytearray()
        for x in range(IMAGE_W):
            row += bytes(((x * page + rnd.randrange(64)) & 255, (y * 3 + page * 40) & 255, rnd.randrange(256)))
        rows.append(bytes(row))
    return b''.join(rows)


def make(pages, large=0):
    font = 5
    page_obj = lambda p: 6 + 3 * (p - 1) + 2
    bodies = {}
    index = b''.join(struct.pack('<I', page_obj(p)) for p in range(1, pages + 1))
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
    offsets = {}
    body = b''
    pos = head_len + table_len + len(trailer)
    first_part = 0
    for num in range(1, count):
        offsets[num] = pos + len(body)
        body += b'%d 0 obj\n' % num + bodies[num] + b'\nendobj\n'
        if num == page_obj(1):
            first_part = pos + len(body)
    table = b'xref\n0 %d\n0000000000 65535 f \n' % count
    for num in range(1, count):
        table += b'%010d 00000 n \n' % offsets[num]
    tail = b'startxref\n%d\n%%%%EOF\n' % head_len
    total = pos + len(body) + len(tail)
    out = head_format % (pages, first_part, total) + table + trailer + body + tail
    assert len(out) == total
    return out


if __name__ == '__main__':
    with open(sys.argv[2], 'wb') as f:
        f.write(make(int(sys.argv[1]), int(sys.argv[3]) if len(sys.argv) > 3 else 0))
