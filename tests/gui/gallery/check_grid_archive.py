#!/usr/bin/python3
"""The grid archive end to end: ToolkitGallery writes a sorted provider's sort orders and cells
into a file and prints them, a second ToolkitGallery process reads the file and prints the same,
and this script reads the file with its own reader of the byte forms and agrees with both. A
cut file and one with an inflated count are refused by the reader process without a crash.

  check_grid_archive.py GALLERY_EXE OUT_DIR
"""
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "..", "..", "..", "tools", "wine-run")


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.at + size > len(self.data):
            raise ValueError("the file ends inside a value")
        values = struct.unpack_from(fmt, self.data, self.at)
        self.at += size
        return values

    def order(self, name):
        (count,) = self.take("<I")
        if count * 5 > len(self.data) - self.at:
            raise ValueError("a key count the file cannot hold")
        line = name
        for _ in range(count):
            index, direction = self.take("<iB")
            line += " %d:%s" % (index, "asc" if direction & 1 else "desc")
        return line


def describe(data):
    r = Reader(data)
    lines = [r.order("rows-order"), r.order("columns-order")]
    columns, rows = r.take("<II")
    lines.append("size %d %d" % (columns, rows))
    for c in range(columns):
        for row in range(rows):
            (kind,) = r.take("<B")
            if kind == 0:
                lines.append("cell %d %d none" % (c, row))
                continue
            style, style_ex, icon, user = r.take("<IIiI")
            line = "cell %d %d style %08x ex %08x icon %d data %d" % (c, row, style, style_ex, icon, user)
            if kind == 2:
                line += " extents %d %d %d %d %d" % r.take("<5i")
            lines.append(line)
    if r.at != len(data):
        raise ValueError("%d bytes left over" % (len(data) - r.at))
    return "\n".join(lines) + "\n"


def gallery(exe, *args):
    return subprocess.run([WINE_RUN, exe, "--grid-archive", *args], stdin=subprocess.DEVNULL,
                          timeout=60).returncode


def main():
    exe, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    archive, written, read = (os.path.join(out, n) for n in ("grid.arc", "write.txt", "read.txt"))
    for path in (archive, written, read):
        if os.path.exists(path):
            os.remove(path)
    failures = []
    if gallery(exe, "write", "Z:" + archive, "--report", "Z:" + written) != 0:
        failures.append("the writing process failed")
    elif gallery(exe, "read", "Z:" + archive, "--report", "Z:" + read) != 0:
        failures.append("the reading process failed")
    else:
        wrote_text = open(written).read()
        read_text = open(read).read()
        own_text = describe(open(archive, "rb").read())
        if "style" not in wrote_text or "extents" not in wrote_text or ":desc" not in wrote_text:
            failures.append("the written provider lacks cells, extents or orders:\n" + wrote_text)
        if read_text != wrote_text:
            failures.append("the reading process printed other values:\n%s---\n%s" % (wrote_text, read_text))
        if own_text != wrote_text:
            failures.append("this reader disagrees:\n%s---\n%s" % (wrote_text, own_text))
        data = open(archive, "rb").read()
        bad = {"cut.arc": data[: len(data) - 7],
               "inflated.arc": struct.pack("<I", 0x7FFFFFFF) + data[4:]}
        for name, content in bad.items():
            path = os.path.join(out, name)
            with open(path, "wb") as f:
                f.write(content)
            report = os.path.join(out, name + ".txt")
            code = gallery(exe, "read", "Z:" + path, "--report", "Z:" + report)
            if code != 1 or not open(report).read().startswith("error:"):
                failures.append("%s: exit code %d, no refusal reported" % (name, code))
    for failure in failures:
        print(failure)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
