#!/usr/bin/python3
"""Reads the command-icon archive records the test program writes, with a reader written from
the record layout alone: kind byte; a bitmap record is a BMP file image ("BM", total size,
two reserved words, offset of the bits) and a 4-byte transparent colour; an icon record is a
flags byte, two 4-byte hotspots and the BMP file images its flags name.

usage: check_icon_records.py WINE_RUN TEST_PROGRAM"""
import os
import struct
import subprocess
import sys
import tempfile


def read_bmp(data, pos):
    magic, total, r1, r2, bits = struct.unpack_from("<2sIHHI", data, pos)
    assert magic == b"BM" and r1 == 0 and r2 == 0, (magic, r1, r2)
    info_size, width, height, planes, bpp = struct.unpack_from("<IiiHH", data, pos + 14)
    assert info_size >= 40 and planes == 1, (info_size, planes)
    palette = 1 << bpp if bpp <= 8 else 0
    assert bits == 14 + info_size + 4 * palette, (bits, info_size, palette)
    assert pos + total <= len(data), (total, len(data))
    return pos + total, (width, abs(height), bpp)


def main():
    wine_run, program = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, KAVIRO_ICON_RECORDS="Z:" + folder.replace("/", "\\"))
        subprocess.run([wine_run, program, "--gtest_filter=CmdIconExport.WriteRecordsForReader"],
                       capture_output=True, env=env, check=True)
        read = lambda name: open(os.path.join(folder, name), "rb").read()
        assert read("empty.bin") == b"\0"

        data = read("bitmap.bin")
        assert data[0] == 1
        end, (w, h, bpp) = read_bmp(data, 1)
        (transparent,) = struct.unpack_from("<I", data, end)
        assert end + 4 == len(data) and transparent == 0xFF00FF and (w, h) == (16, 16), (end, transparent, w, h)

        data = read("icon.bin")
        kind, flags, x, y = struct.unpack_from("<BBII", data, 0)
        assert kind == 2 and (x, y) == (8, 8), (kind, x, y)
        pos = 10
        sizes = []
        for bit in (2, 4):
            if flags & bit:
                pos, size = read_bmp(data, pos)
                sizes.append(size)
        assert pos == len(data) and len(sizes) == 2, (pos, len(data), sizes)
        print("icon records: bitmap %dx%d at %d bits; icon flags %d, hotspot %d,%d" % (w, h, bpp, flags, x, y))


if __name__ == "__main__":
    main()
