#!/usr/bin/python3
"""Writes the property grid's resource images into the folder given: PropertyGridBar.bmp, the
tool bar's two 16 x 16 view glyphs (categorised, alphabetic) as a 24-bit BMP on RGB(242, 242,
242), the transparent colour; and PropertyGridSplit.cur, the 32 x 32 splitter cursor (a bar with
arrows up and down, black with a white rim, hot spot in the middle)."""
import os
import struct
import sys

CELL = 16
BACK = (242, 242, 242)
INK = (40, 40, 40)
BLUE = (40, 80, 180)


def bar_pixel(x, y):
    cell, cx = divmod(x, CELL)
    if cell == 0:
        # Categorised: two minus boxes with indented lines below each.
        for top in (2, 9):
            if 1 <= cx <= 5 and top <= y <= top + 4:
                if cx in (1, 5) or y in (top, top + 4):
                    return INK
                return INK if y == top + 2 and 2 <= cx <= 4 else (255, 255, 255)
            if 8 <= cx <= 14 and y in (top + 1, top + 3):
                return BLUE
        return BACK
    # Alphabetic: an "A" over a "Z" beside a down arrow.
    a = {(2, 2), (3, 1), (4, 2), (2, 3), (4, 3), (2, 4), (3, 4), (4, 4), (2, 5), (4, 5), (2, 6), (4, 6)}
    z = {(1, 9), (2, 9), (3, 9), (4, 9), (4, 10), (3, 11), (2, 12), (1, 13), (2, 13), (3, 13), (4, 13)}
    if (cx, y) in a or (cx, y) in z:
        return INK
    if cx == 10 and 2 <= y <= 12:
        return BLUE
    if y >= 10 and abs(cx - 10) <= 13 - y and y <= 13:
        return BLUE
    return BACK


def write_bmp(path, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    rows = b""
    for y in reversed(range(height)):
        row = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(width)))
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + rows)


def cursor_shape():
    """The black pixels of the cursor: a vertical shaft with arrow heads and a double bar."""
    black = set()
    for y in range(5, 27):
        black.add((15, y))
        black.add((16, y))
    for k in range(5):
        for x in range(15 - k, 17 + k):
            black.add((x, 5 + k))
            black.add((x, 26 - k))
    for x in range(7, 25):
        black.add((x, 14))
        black.add((x, 17))
    return black


def write_cursor(path):
    size = 32
    black = cursor_shape()
    white = set()
    for (x, y) in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if p not in black and 0 <= p[0] < size and 0 <= p[1] < size:
                    white.add(p)
    xor_rows, and_rows = b"", b""
    for y in reversed(range(size)):
        xbits, abits = 0, 0
        for x in range(size):
            opaque = (x, y) in black or (x, y) in white
            xbits = (xbits << 1) | (1 if (x, y) in white else 0)
            abits = (abits << 1) | (0 if opaque else 1)
        xor_rows += xbits.to_bytes(4, "big")
        and_rows += abits.to_bytes(4, "big")
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, len(xor_rows) + len(and_rows), 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + palette + xor_rows + and_rows
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 16, 16, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_bmp(os.path.join(folder, "PropertyGridBar.bmp"), CELL * 2, CELL, bar_pixel)
    write_cursor(os.path.join(folder, "PropertyGridSplit.cur"))


if __name__ == "__main__":
    main()
