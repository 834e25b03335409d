#!/usr/bin/python3
"""Writes the gallery tool-bar page's button strip (a 24-bit BMP) to the path given: nine 16 x 16
cells on light grey, the transparent colour, each with a framed shape of its own colour."""
import struct
import sys

CELL, COUNT = 16, 9
W, H = CELL * COUNT, CELL
GREY = (192, 192, 192)
COLOURS = [(250, 250, 250), (240, 200, 60), (60, 90, 200), (40, 40, 40), (120, 120, 120), (200, 60, 60),
           (60, 160, 60), (60, 60, 200), (90, 90, 90)]


def pixel(x, y):
    cell, cx = divmod(x, CELL)
    colour = COLOURS[cell]
    inset = 2 + cell % 3
    if inset <= cx < CELL - inset and inset <= y < CELL - inset:
        edge = cx in (inset, CELL - inset - 1) or y in (inset, CELL - inset - 1)
        return (0, 0, 0) if edge else colour
    return GREY


def main():
    stride = (W * 3 + 3) & ~3
    rows = b""
    for y in reversed(range(H)):
        row = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(W)))
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    with open(sys.argv[1], "wb") as f:
        f.write(head + info + rows)


if __name__ == "__main__":
    main()
