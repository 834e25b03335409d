#!/usr/bin/env python3
"""Makes damaged copies of a PDF file with a classic cross-reference table.

usage: make-damaged.py SOURCE OUTDIR [VARIANT...]

Variants (all by default):
  broken-startxref   the number after the last "startxref" points nowhere
  garbage-at-10      37 bytes of garbage inserted near byte 10: before the first object header
                     (every offset shifts; no object is cut in two)
  truncated-tail     the file ends after the trailer dictionary (startxref and %%EOF cut)
  wrong-length       every direct stream /Length halved, written with the same width
  wrong-xref-offsets every in-use entry of the classic tables points 7 bytes too far

Each variant is written as OUTDIR/<source stem>--<variant>.pdf; the names of the files
written are printed one per line. A variant that does not apply to the source (no classic
table, no direct Length) is skipped.
"""
import os
import re
import sys

VARIANTS = ["broken-startxref", "garbage-at-10", "truncated-tail", "wrong-length", "wrong-xref-offsets"]


def broken_startxref(data):
    at = data.rfind(b"startxref")
    if at < 0:
        return None
    m = re.compile(rb"startxref\s+(\d+)").match(data, at)
    if not m:
        return None
    digits = m.group(1)
    wrong = str(int(digits) // 3 + 1).encode().rjust(len(digits), b"0")
    return data[: m.start(1)] + wrong + data[m.end(1):]


def garbage_at_10(data):
    garbage = b"garbage\x00\x01\x02 not PDF at all )>> [ ".ljust(36, b"x") + b"\n"
    m = re.compile(rb"(?<=[\r\n])\d+\s+\d+\s+obj").search(data)
    at = m.start() if m else 10
    return data[:at] + garbage + data[at:]


def truncated_tail(data):
    at = data.rfind(b"startxref")
    trailer = data.rfind(b"trailer", 0, at if at >= 0 else len(data))
    if at < 0 or trailer < 0:
        return None
    return data[:at]


def wrong_length(data):
    count = 0

    def halve(m):
        nonlocal count
        digits = m.group(2)
        if len(digits) < 2:
            return m.group(0)
        count += 1
        return m.group(1) + str(int(digits) // 2).encode().rjust(len(digits), b"0") + m.group(3)

    out = re.sub(rb"(/Length\s+)(\d+)(\s*[/>])", halve, data)
    return out if count else None


def wrong_xref_offsets(data):
    count = 0

    def shift(m):
        nonlocal count
        count += 1
        return b"%010d" % (int(m.group(1)) + 7) + m.group(2)

    out = re.sub(rb"(?<=[\r\n])(\d{10})( \d{5} n[\r\n ])", shift, data)
    return out if count else None


MAKERS = {
    "broken-startxref": broken_startxref,
    "garbage-at-10": garbage_at_10,
    "truncated-tail": truncated_tail,
    "wrong-length": wrong_length,
    "wrong-xref-offsets": wrong_xref_offsets,
}


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    source, outdir = argv[1], argv[2]
    variants = argv[3:] or VARIANTS
    with open(source, "rb") as f:
        data = f.read()
    if not re.search(rb"(?<=[\r\n])xref\s", data):
        return 0  # no classic table: the variants do not apply
    stem = os.path.splitext(os.path.basename(source))[0]
    os.makedirs(outdir, exist_ok=True)
    for name in variants:
        if name not in MAKERS:
            sys.stderr.write("unknown variant %s\n" % name)
            return 2
        damaged = MAKERS[name](data)
        if damaged is None or damaged == data:
            continue
        path = os.path.join(outdir, "%s--%s.pdf" % (stem, name))
        with open(path, "wb") as f:
            f.write(damaged)
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
