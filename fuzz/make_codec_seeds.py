#!/usr/bin/env python3
"""Writes the seed corpora of the CCITT fax and JPEG 2000 fuzz targets.

fuzz_ccitt seeds: four header bytes (see fuzz_ccitt.cpp) and fax data that Ghostscript's
CCITTFaxEncode wrote for a small picture. fuzz_jpx seeds: two header bytes (see fuzz_jpx.cpp)
and JP2 files and codestreams that opj_compress wrote.
Run from anywhere: python3 fuzz/make_codec_seeds.py
"""
import os
import subprocess
import tempfile

from seed_pdf import corpus_folder, write_seed


def write(target, name, data):
    write_seed(corpus_folder(target), name, data)


def picture(w, h):
    stride = (w + 7) // 8
    out = bytearray(stride * h)
    for y in range(h):
        for x in range(w):
            black = ((x * x + y * 7) % 41 < 9 and y % 11 > 2) or y == 5 or (x + y) % 23 == 0
            if not black:
                out[y * stride + x // 8] |= 0x80 >> (x % 8)
    return bytes(out)


def fax(tmp, w, h, params):
    src, dst = os.path.join(tmp, "in.raw"), os.path.join(tmp, "out.fax")
    with open(src, "wb") as f:
        f.write(picture(w, h))
    program = (f"/in ({src}) (r) file def /raw ({dst}) (w) file def "
               f"/enc raw << /Columns {w} /Rows {h} {params} >> /CCITTFaxEncode filter def "
               "/buf 4096 string def { in buf readstring exch enc exch writestring not { exit } if } loop "
               "enc closefile raw closefile")
    subprocess.run(["gs", "-q", "-dNOSAFER", "-dBATCH", "-dNODISPLAY", "-c", program], check=True)
    return open(dst, "rb").read()


def ccitt_header(k_index, eol, align, eob, black, columns, rows, mode):
    b0 = k_index | (4 if eol else 0) | (8 if align else 0) | (0 if eob else 16) | (32 if black else 0)
    c = columns + 16
    return bytes([b0, (c >> 4) & 0xFF, ((c & 15) << 4) | (rows & 15), mode])


def main():
    w, h = 61, 13
    with tempfile.TemporaryDirectory() as tmp:
        cases = [
            ("g4", 0, "/K -1", False, False, True, False),
            ("g4-aligned", 0, "/K -1 /EncodedByteAlign true", False, True, True, False),
            ("g3-1d", 1, "/K 0", False, False, True, False),
            ("g3-1d-eol-aligned", 1, "/K 0 /EndOfLine true /EncodedByteAlign true", True, True, True, False),
            ("g3-2d-eol", 3, "/K 4 /EndOfLine true", True, False, True, False),
            ("g3-1d-rows", 1, "/K 0 /EndOfBlock false", False, False, False, False),
            ("g4-black", 0, "/K -1 /BlackIs1 true", False, False, True, True),
        ]
        for i, (name, k_index, params, eol, align, eob, black) in enumerate(cases):
            data = fax(tmp, w, h, params)
            write("fuzz_ccitt", name, ccitt_header(k_index, eol, align, eob, black, w, h, i * 37) + data)

        pgm = os.path.join(tmp, "g.pgm")
        ppm = os.path.join(tmp, "c.ppm")
        with open(pgm, "wb") as f:
            f.write(b"P5\n40 33\n255\n" + bytes((x * 7 + y * 5 + (x ^ y)) & 0xFF for y in range(33) for x in range(40)))
        with open(ppm, "wb") as f:
            f.write(b"P6\n36 34\n255\n" + bytes((x * (3 + c) + y * 5) & 0xFF for y in range(34) for x in range(36) for c in range(3)))
        jobs = [("grey.j2k", pgm, ["-n", "3"]), ("grey.jp2", pgm, ["-n", "2", "-r", "20"]),
                ("rgb.jp2", ppm, ["-n", "3"]), ("rgb-tiled.j2k", ppm, ["-t", "16,16", "-n", "2", "-p", "RPCL"]),
                ("rgb-sub.jp2", ppm, ["-s", "2,2", "-n", "2"])]
        for i, (name, src, opts) in enumerate(jobs):
            dst = os.path.join(tmp, name)
            subprocess.run(["opj_compress", "-i", src, "-o", dst] + opts, check=True, stdout=subprocess.DEVNULL)
            write("fuzz_jpx", name, bytes([0, i * 41]) + open(dst, "rb").read())
        write("fuzz_jpx", "grey-query-only", bytes([0x20, 0]) + open(os.path.join(tmp, "grey.jp2"), "rb").read())


if __name__ == "__main__":
    main()
