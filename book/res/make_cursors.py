#!/usr/bin/env python3
"""Writes the cursor files of Book.rc, each a 32 x 32 monochrome cursor: the annotation cursor (an
arrow with a small note beside it, its hot spot at the arrow's tip), and the page tools' hand (140),
grabbing hand (139) and capture cross (217). (All the program's cursors lie in this one script:
the linker fails on cursor images from two resource files, which number their images alike.)

  make_cursors.py [FOLDER]     write the files (default: beside this script)
  make_cursors.py --check      fail when the files differ from what this script writes
"""
import os
import struct
import sys

SIZE = 32

# '#' black, '.' white, ' ' transparent; rows from the top.
ARROW = [
    "#",
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#........#",
    "#.....#####",
    "#..#..#",
    "#.# #..#",
    "##  #..#",
    "#    #..#",
    "     #..#",
    "      ##",
]

# A note: a white sheet with a folded corner and three lines of text.
NOTE = [
    "###########",
    "#.........##",
    "#.#####...#.#",
    "#.........####",
    "#.#######....#",
    "#............#",
    "#.#######....#",
    "#............#",
    "#.#####......#",
    "#............#",
    "##############",
]
NOTE_AT = (16, 17)  # its top-left corner


def pixels():
    grid = [[" "] * SIZE for _ in range(SIZE)]
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row):
            grid[y][x] = c
    nx, ny = NOTE_AT
    for y, row in enumerate(NOTE):
        for x, c in enumerate(row):
            if c != " ":
                grid[ny + y][nx + x] = c
    return grid


def cursor(grid=None, hot_x=0, hot_y=0):
    grid = grid or pixels()
    row_bytes = SIZE // 8  # 1 bit a pixel; 32 pixels make a whole 4-byte row

    def plane(bit_of):
        out = bytearray()
        for y in range(SIZE - 1, -1, -1):  # bottom-up
            for bx in range(row_bytes):
                byte = 0
                for i in range(8):
                    if bit_of(grid[y][bx * 8 + i]):
                        byte |= 0x80 >> i
                out.append(byte)
        return bytes(out)

    # XOR plane: white where the cursor is white; AND plane: set where the screen shows through.
    xor = plane(lambda c: c == ".")
    mask = plane(lambda c: c == " ")
    palette = struct.pack("<4B4B", 0, 0, 0, 0, 255, 255, 255, 0)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    image = info + palette + xor + mask
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, hot_x, hot_y, len(image), 6 + 16)
    return header + entry + image


# The page tools' cursors in the same characters.
OPEN_HAND = [
    "       ##",
    "   ## #..###",
    "  #..##..#..#",
    "  #..##..#..# #",
    "   #..#..#..##.#",
    "   #..#..#..#..#",
    " ## #.......#..#",
    "#..##..........#",
    "#...#.........#",
    " #............#",
    "  #...........#",
    "  #..........#",
    "   #.........#",
    "    #.......#",
    "     #......#",
    "     #......#",
]
GRABBING_HAND = [
    "",
    "",
    "",
    "    ## ## ##",
    "   #..#..#..##",
    "   #.........#.#",
    "    #..........#",
    "   ##..........#",
    "  #............#",
    "  #...........#",
    "   #..........#",
    "    #........#",
    "     #.......#",
    "     #.......#",
]
CROSS = ["               #"] * 12 + [
    "               #",
    "               #",
    "               #",
    "############### ################",
    "               #",
    "               #",
] + ["               #"] * 10




def grid_of(rows):
    grid = [[" "] * SIZE for _ in range(SIZE)]
    for y, row in enumerate(rows[:SIZE]):
        for x, c in enumerate(row[:SIZE]):
            grid[y][x] = c
    return grid


FILES = {
    "annotation.cur": cursor,
    "hand.cur": lambda: cursor(grid_of(OPEN_HAND), 8, 8),
    "grab.cur": lambda: cursor(grid_of(GRABBING_HAND), 8, 8),
    "capture.cur": lambda: cursor(grid_of(CROSS), 15, 15),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if sys.argv[1:] == ["--check"]:
        bad = [n for n, make in FILES.items() if open(os.path.join(here, n), "rb").read() != make()]
        if bad:
            sys.exit("out of date: " + ", ".join(bad))
        return
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    for name, make in FILES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
