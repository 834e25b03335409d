#!/usr/bin/env python3
"""Copies a PDF file and puts named data blocks and their reader-data directory just before
its last "startxref", as the viewer's book files carry them. Everything before that point
keeps its offset, so the file's cross-reference data stays valid.

  append_data_directory.py IN OUT NAME=SIZE...

Prints one line per block: NAME<TAB>OFFSET<TAB>LENGTH (absolute offsets in OUT).
"""
import sys

BEGIN = b"%%--BeginOfTavroReaderDataDirectory--%%"
END = b"%%--EndOfTavroReaderDataDirectory--%%"


def main():
    source, target, specs = sys.argv[1], sys.argv[2], sys.argv[3:]
    data = open(source, "rb").read()
    at = data.rfind(b"startxref")
    if at < 0:
        sys.exit("no startxref in " + source)
    head, tail = data[:at], data[at:]
    if not head.endswith((b"\n", b"\r")):
        head += b"\n"
    blocks = b""
    lines = []
    for spec in specs:
        name, size = spec.split("=")
        size = int(size)
        # Bytes of every value, with line breaks and the markers' percent signs among them.
        body = bytes((i * 37 + len(name)) % 256 for i in range(size))
        lines.append((name, len(head) + len(blocks), size))
        blocks += body
    directory = b"\r\n" + BEGIN + b"\r\n"
    for name, offset, size in lines:
        directory += b"%%%%%s:%d,%d\r\n" % (name.encode(), offset, size)
    directory += END + b"\n"
    with open(target, "wb") as out:
        out.write(head + blocks + directory + tail)
    for name, offset, size in lines:
        print("%s\t%d\t%d" % (name, offset, size))


if __name__ == "__main__":
    main()
