#!/usr/bin/env python3
"""Documents whose object streams inflate to far more than their files (one array of 67
million numbers from 125 KB, one dictionary of 4 million entries, an array of 4 million small
dictionaries, 2 million nested levels, one stream of a million small objects) through
`kvtool objects` and `kvtool save`, one process each: wall time, peak resident memory and exit
status, against at most 10 s and 512 MB. Beside them `qpdf --check` on the same files for
scale (qpdf has no such budget, so it is stopped at the time limit).

  bench/hostile/object_bombs.py KVTOOL [OUT_DIR] [--no-peer]
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from run import measure  # noqa: E402

LIMIT_S, LIMIT_MB = 10.0, 512.0


def deflate_pieces(pieces):
    """Compresses a generator of byte pieces without holding the whole."""
    z = zlib.compressobj(9)
    out = [z.compress(p) for p in pieces]
    out.append(z.flush())
    return b"".join(out)


def bomb_pieces(kind, n):
    chunk = 1 << 16
    if kind == "array":
        yield b"["
        for i in range(0, n, chunk):
            yield b"0 " * min(chunk, n - i)
        yield b"]"
    elif kind == "dict":
        yield b"<<"
        for i in range(0, n, chunk):
            yield b"".join(b"/k%d 1 " % j for j in range(i, min(n, i + chunk)))
        yield b">>"
    elif kind == "small":
        yield b"["
        for i in range(0, n, chunk):
            yield b"<</A 1>>" * min(chunk, n - i)
        yield b"]"
    elif kind == "nested":
        for i in range(0, n, chunk):
            yield b"[<</K " * (min(chunk, n - i) // 2)
        for i in range(0, n, chunk):
            yield b">>]" * (min(chunk, n - i) // 2)


def hostile_file(kind, n):
    """A one-page document whose page, outline, named destinations and form reach object 20
    (the bomb, in object stream 21); for "many", stream 21 holds n small objects instead."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}

    def obj(num, body):
        offsets[num] = len(out)
        out.extend(b"%d 0 obj\n" % num + body + b"\nendobj\n")

    def stream(num, entries, data):
        obj(num, b"<< %s /Length %d >>\nstream\n" % (entries, len(data)) + data + b"\nendstream")

    obj(1, b"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Names << /Dests 6 0 R >> "
           b"/AcroForm << /Fields [7 0 R] >> >>")
    obj(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Contents 4 0 R "
           b"/PieceInfo 20 0 R >>")
    stream(4, b"", b"0 0 1 rg 50 50 100 100 re f")
    obj(5, b"<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>")
    obj(6, b"<< /Kids [9 0 R 20 0 R] >>")
    obj(7, b"<< /FT /Tx /T (f) /V (v) /Kids 20 0 R >>")
    obj(8, b"<< /Title (ok) /Parent 5 0 R /Dest [3 0 R /Fit] /Next 20 0 R >>")
    obj(9, b"<< /Names [(a) [3 0 R /Fit]] /Limits [(a) (a)] >>")
    if kind == "many":
        members = list(range(100, 100 + n))
        header = b"".join(b"%d %d " % (num, 9 * i) for i, num in enumerate(members))
        data = deflate_pieces([header, b"<</A 1>>\n" * n])
    else:
        members = [20]
        header = b"20 0 "
        data = deflate_pieces(__import__("itertools").chain([header], bomb_pieces(kind, n)))
    stream(21, b"/Type /ObjStm /Filter /FlateDecode /N %d /First %d" % (len(members), len(header)), data)
    xref_num = max(members[-1], 21) + 1
    rows = [b"\x00" + struct.pack(">II", 0, 0)] * (xref_num + 1)
    for num, at in offsets.items():
        rows[num] = b"\x01" + struct.pack(">II", at, 0)
    for i, num in enumerate(members):
        rows[num] = b"\x02" + struct.pack(">II", 21, i)
    at = len(out)
    rows[xref_num] = b"\x01" + struct.pack(">II", at, 0)
    stream(xref_num, b"/Type /XRef /W [1 4 4] /Filter /FlateDecode /Root 1 0 R /Size %d" % (xref_num + 1),
           zlib.compress(b"".join(rows), 9))
    out.extend(b"startxref\n%d\n%%%%EOF\n" % at)
    return bytes(out)


CASES = [("huge-array", "array", 67_000_000), ("huge-dict", "dict", 4_000_000),
         ("many-small", "small", 4_000_000), ("deep-nesting", "nested", 2_000_000),
         ("million-objects", "many", 1_000_000)]


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    peer = "--no-peer" not in sys.argv
    kvtool = args[0]
    out = args[1] if len(args) > 1 else tempfile.mkdtemp(prefix="object-bombs-")
    os.makedirs(out, exist_ok=True)
    print("%-16s %6s %-8s %8s %8s %6s %8s %8s %6s  %s" % (
        "file", "KB", "command", "ours s", "ours MB", "status", "qpdf s", "qpdf MB", "status", "verdict"))
    failed = 0
    for name, kind, n in CASES:
        path = os.path.join(out, name + ".pdf")
        with open(path, "wb") as f:
            f.write(hostile_file(kind, n))
        kb = os.path.getsize(path) / 1024
        peer_row = ("", "", "")
        if peer:
            s, mb, status = measure(["timeout", str(int(LIMIT_S * 3)), "qpdf", "--check", path])
            peer_row = ("%.2f" % s, "%.0f" % mb, status)
        for command in (["objects", path], ["save", path, os.path.join(out, name + "-saved.pdf")]):
            s, mb, status = measure([kvtool] + command)
            ok = s <= LIMIT_S and mb <= LIMIT_MB and status != "killed"
            failed += 0 if ok else 1
            print("%-16s %6.0f %-8s %8.2f %8.0f %6s %8s %8s %6s  %s" % (
                name, kb, command[0], s, mb, status, peer_row[0], peer_row[1], peer_row[2], "ok" if ok else "OVER"))
    print("targets: each command within %.0f s and %.0f MB; %d over" % (LIMIT_S, LIMIT_MB, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
