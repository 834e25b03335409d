"""Writes a copy of a PDF whose FontFile2 objects hold whole font files instead of subsets.

usage: replace_font_file.py IN OUT (OBJ FONT_FILE)...
The objects are replaced by an incremental update appended to a copy of the file (the file
must end with a classic cross-reference table, as the incremental writer leaves it here).
"""
import re
import sys


def main():
    src, out, *pairs = sys.argv[1:]
    pdf = open(src, "rb").read()
    trailer = pdf[pdf.rindex(b"trailer"):]
    size = int(re.search(rb"/Size (\d+)", trailer).group(1))
    root = re.search(rb"/Root (\d+ \d+ R)", trailer).group(1)
    prev = int(re.search(rb"startxref\s+(\d+)", trailer).group(1))
    if not pdf.endswith(b"\n"):
        pdf += b"\n"
    offsets = []
    for i in range(0, len(pairs), 2):
        num, path = int(pairs[i]), pairs[i + 1]
        data = open(path, "rb").read()
        offsets.append((num, len(pdf)))
        pdf += b"%d 0 obj\n<< /Length %d /Length1 %d >>\nstream\n" % (num, len(data), len(data))
        pdf += data + b"\nendstream\nendobj\n"
    start = len(pdf)
    pdf += b"xref\n0 1\n0000000000 65535 f\r\n"
    for num, at in offsets:
        pdf += b"%d 1\n%010d 00000 n\r\n" % (num, at)
    pdf += b"trailer\n<< /Size %d /Root %s /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (size, root, prev, start)
    open(out, "wb").write(pdf)
    return 0


if __name__ == "__main__":
    sys.exit(main())
