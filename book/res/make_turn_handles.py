#!/usr/bin/env python3
"""Writes the page-turn handle bitmaps of Book.rc: a dark arrow on pure green (the colour key
that is drawn transparent), 24-bit BMP, 32 x 32 pixels.

  make_turn_handles.py [FOLDER]     write the four files (default: beside this script)
  make_turn_handles.py --check      fail when the files differ from what this script writes
"""
import os
import struct
import sys

SIZE = 32
GREEN = (0, 255, 0)
INK = (64, 64, 64)


def inside(x, y, direction):
    """Whether the pixel centre lies in a triangle pointing right, left, up or down."""
    cx, cy = x + 0.5, y + 0.5
    a, b = 8.0, 24.0  # the arrow spans the middle half
    if direction in ("up", "down"):
        cx, cy = cy, cx
    t = (cx - a) / (b - a) if direction in ("right", "down") else (b - cx) / (b - a)
    if t < 0 or t > 1:
        return False
    half = (1 - t) * (b - a) / 2
    return abs(cy - SIZE / 2) <= half


def bmp(direction):
    row_bytes = SIZE * 3
    pixels = bytearray()
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        for x in range(SIZE):
            r, g, b = INK if inside(x, y, direction) else GREEN
            pixels += bytes((b, g, r))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    assert row_bytes % 4 == 0
    return header + info + bytes(pixels)


FILES = {"turn_next.bmp": "right", "turn_prev.bmp": "left", "turn_prev_v.bmp": "up", "turn_next_v.bmp": "down"}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if sys.argv[1:] == ["--check"]:
        bad = [n for n, d in FILES.items() if open(os.path.join(here, n), "rb").read() != bmp(d)]
        if bad:
            sys.exit("out of date: " + ", ".join(bad))
        return
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    for name, direction in FILES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bmp(direction))


if __name__ == "__main__":
    main()
