#!/usr/bin/python3
"""Seeds of fuzz_grid_archive: sort orders and cell forms written from the byte layout, with
truncated and inflated counts."""
import os
import struct
import sys


def order(keys, count=None):
    out = struct.pack("<I", len(keys) if count is None else count)
    for index, ascending in keys:
        out += struct.pack("<iB", index, 1 if ascending else 0)
    return out


def cell(style=0x40000000, style_ex=0, icon=-1, user=0):
    return struct.pack("<IIiI", style, style_ex, icon, user)


def extents(current, minimum, maximum, after, before):
    return struct.pack("<5i", current, minimum, maximum, after, before)


NUMBERS = struct.pack("<4i", 2, 3, 1, 4)
TWO = order([(2, True), (0, False)])

SEEDS = {
    "empty.bin": order([]),
    "two-keys.bin": TWO,
    "two-keys-cells.bin": TWO + NUMBERS + cell() + extents(20, 5, 300, 2, 1) + cell(0x8, 1, 3, 7),
    "truncated-keys.bin": TWO[:-3],
    "inflated-count.bin": order([(1, True)], count=0xFFFFFFFF),
    "count-one-more.bin": order([(1, True), (5, False)], count=3),
    "short-cell.bin": order([]) + NUMBERS + cell()[:10],
    "extremes.bin": order([(-2**31, True), (2**31 - 1, False)]) + struct.pack("<4i", 2**31 - 1, 1, -2**31, 2**31 - 1),
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "fuzz_grid_archive")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
