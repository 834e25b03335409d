#!/usr/bin/python3
"""Seeds of fuzz_toolkit_profile: command-profile archives written from the byte layout."""
import os
import struct
import sys

HEADER = "Sol-vane (v. 2.3.3.0) command profile"


def archive(total, pairs, short=0x0203, header=HEADER, wide=True):
    if wide:
        out = b"\xff\xfe\xff" + bytes([len(header)]) + header.encode("utf-16-le")
    else:
        out = bytes([len(header)]) + header.encode("ascii")
    out += struct.pack("<6I", 0x02030300, short, 0, 0, 0, total)
    for i, n in pairs:
        out += struct.pack("<2I", i, n)
    return out + struct.pack("<I", 0)


SEEDS = {
    "empty.bin": archive(0, []),
    "counts.bin": archive(30, [(100, 10), (0xFFFE, 20)]),
    "narrow-header.bin": archive(1, [(5, 1)], wide=False),
    "short-0204.bin": archive(1, [(5, 1)], short=0x0204),
    "truncated.bin": archive(30, [(100, 10), (0xFFFE, 20)])[:-6],
    "huge-length.bin": b"\xff\xfe\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff",
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "fuzz_toolkit_profile")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
