#!/usr/bin/env python3
"""Draws the media player's icon, Qiro.ico: a white play triangle on a rounded blue square, at
32 x 32 and 16 x 16 pixels in 32-bit colour. Usage: make_icon.py OUT.ico"""
import struct
import sys


def pixels(size):
    rows = []
    radius = size // 5
    for y in range(size):
        row = []
        for x in range(size):
            # Rounded square: outside its corners is transparent.
            cx = min(max(x, radius), size - 1 - radius)
            cy = min(max(y, radius), size - 1 - radius)
            inside = (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
            if not inside:
                row.append((0, 0, 0, 0))
                continue
            # The play triangle: from a third across, its tip at four fifths, the middle third high.
            left, tip = size * 0.34, size * 0.78
            half = (tip - x) / (tip - left) * size * 0.28 if left <= x <= tip else -1
            if half >= 0 and abs(y + 0.5 - size / 2) <= half:
                row.append((255, 255, 255, 255))
            else:
                row.append((168, 82, 24, 255))  # blue, written as B, G, R
        rows.append(row)
    return rows


def image(size):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = bytearray()
    for row in reversed(pixels(size)):  # bottom-up
        for b, g, r, a in row:
            body += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # the alpha channel decides; the AND mask lets all through
    return header + bytes(body) + mask


def main():
    sizes = [32, 16]
    images = [image(s) for s in sizes]
    out = bytearray(struct.pack('<HHH', 0, 1, len(sizes)))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
