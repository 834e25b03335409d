#!/usr/bin/env python3
"""Writes "ColoredBookmark" archives of tag records into a folder, one file per case.

An archive is little-endian: the record count (int32), then per record the page (int32);
a record with a negative page ends there, any other goes on with rotation, view mode, zoom,
zoom mode (int32), the centre (two float32), the scroll position, the window size (int32
each), the title as the class library archives a string, and the tag colour (uint32).
"""
import struct
import sys
from pathlib import Path


def narrow(text, prefix=None):
    data = text.encode("ascii")
    return string_prefix(len(data), prefix) + data


def wide(text, prefix=None):
    data = text.encode("utf-16-le")
    return b"\xff" + struct.pack("<H", 0xFFFE) + string_prefix(len(data) // 2, prefix) + data


def string_prefix(length, prefix=None):
    """byte; 0xFF + WORD; 0xFFFF + DWORD, as the length asks or as forced."""
    if prefix is None:
        prefix = "byte" if length < 0xFF else "word" if length < 0xFFFE else "dword"
    if prefix == "byte":
        return struct.pack("<B", length)
    if prefix == "word":
        return b"\xff" + struct.pack("<H", length)
    return b"\xff" + struct.pack("<H", 0xFFFF) + struct.pack("<I", length)


def record(page, title=b"\x00", rotation=0, view_mode=1, zoom=100, zoom_mode=0, centre=(0.0, 0.0),
           scroll=(0, 0), window=(0, 0), colour=0x0000FF):
    if page < 0:
        return struct.pack("<i", page)
    return (struct.pack("<iiiii", page, rotation, view_mode, zoom, zoom_mode) + struct.pack("<ff", *centre) +
            struct.pack("<iiii", scroll[0], scroll[1], window[0], window[1]) + title + struct.pack("<I", colour))


def archive(records, count=None):
    return struct.pack("<i", len(records) if count is None else count) + b"".join(records)


def cases():
    full = record(3, narrow("Third"), rotation=90, view_mode=2, zoom=150, zoom_mode=1, centre=(12.5, -3.25),
                  scroll=(10, 20), window=(800, 600), colour=0x00FF00)
    yield "pages-3-minus1-3", archive([full, record(-1), record(3, narrow("again"))])
    yield "prefixes", archive([record(1, narrow("b" * 10)), record(2, narrow("w" * 300, "word")),
                               record(3, narrow("d" * 70000, "dword")), record(4, wide("\ud55c\uad6d\uc5b4")),
                               record(5, narrow("short", "word"))])
    yield "page-zero", archive([record(0, narrow("zero")), record(2, narrow("two"))])
    cut = archive([record(1, narrow("one")), record(2, narrow("two"))])
    yield "cut-in-second", cut[:-6]
    yield "count-huge", archive([record(1, narrow("one"))], count=0x7FFFFFFF)
    yield "string-4gib", archive([record(1, narrow("one")),
                                  record(2, b"\xff" + struct.pack("<H", 0xFFFF) + struct.pack("<I", 0xFFFFFFFE))])
    yield "string-quad", archive([record(1, b"\xff\xff\xff\xff\xff\xff\xff" + struct.pack("<Q", 1 << 62))])
    yield "empty", b""


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, data in cases():
        (out / (name + ".arc")).write_bytes(data)


if __name__ == "__main__":
    main()
