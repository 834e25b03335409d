#!/usr/bin/env python3
"""Writes the seed corpora of the stream fuzz targets (fuzz/corpus/fuzz_<name>/).

Seeds are small: a few header bytes that pick the filter parameters (see each target), then
encoded data made here with zlib, a small LZW encoder, and cjpeg/Ghostscript for JPEG data.
Run from anywhere: python3 fuzz/gen_stream_seeds.py
"""
import os
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TEXT = b"BT /F1 12 Tf 72 712 Td (Hello, stream) Tj ET\nq 1 0 0 1 0 0 cm 0 0 m 10 10 l S Q\n" * 3


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def lzw_encode(data, early=1):
    """Plain LZW with an initial clear code and the end code; widths follow the decoder."""
    out, buf, nbits = bytearray(), 0, 0

    def put(code, width):
        nonlocal buf, nbits
        buf = (buf << width) | code
        nbits += width
        while nbits >= 8:
            out.append((buf >> (nbits - 8)) & 0xFF)
            nbits -= 8

    def width_for(next_code):
        return 9 if next_code < 512 else 10 if next_code < 1024 else 11 if next_code < 2048 else 12

    table, entries = {}, 0
    put(256, 9)
    pos = 0
    while pos < len(data):
        width = width_for(258 + max(entries - 1, 0) + early)
        code = data[pos]
        pos += 1
        while pos < len(data) and (code, data[pos]) in table:
            code = table[(code, data[pos])]
            pos += 1
        put(code, width)
        if pos < len(data):
            table[(code, data[pos])] = 258 + entries
            entries += 1
    put(257, width_for(258 + max(entries - 1, 0) + early))
    if nbits:
        put(0, 8 - nbits)
    return bytes(out)


def png_up_rows(columns, rows):
    out = bytearray()
    for r in range(rows):
        out.append(2 if r else 0)
        out.extend(((r + c) * 9) & 0xFF for c in range(columns))
    return bytes(out)


def jpegs():
    """Small JPEG files: gray and RGB by cjpeg (baseline and progressive), CMYK by gs."""
    result = {}
    with tempfile.TemporaryDirectory() as tmp:
        gray = b"P5\n16 8\n255\n" + bytes((x * 16 + y * 8) & 0xFF for y in range(8) for x in range(16))
        rgb = b"P6\n8 8\n255\n" + bytes((x * 32 + c * 50 + y * 4) & 0xFF for y in range(8) for x in range(8) for c in range(3))
        for name, pnm, opts in (("gray", gray, []), ("rgb", rgb, []), ("rgb-progressive", rgb, ["-progressive"])):
            src = os.path.join(tmp, name + ".pnm")
            dst = os.path.join(tmp, name + ".jpg")
            with open(src, "wb") as f:
                f.write(pnm)
            try:
                subprocess.run(["cjpeg", "-quality", "50"] + opts + ["-outfile", dst, src], check=True)
                result[name] = open(dst, "rb").read()
            except (OSError, subprocess.CalledProcessError):
                pass
        raw = os.path.join(tmp, "cmyk.raw")
        dst = os.path.join(tmp, "cmyk.jpg")
        with open(raw, "wb") as f:
            f.write(bytes((i * 13) & 0xFF for i in range(8 * 8 * 4)))
        program = (f"/in ({raw}) (r) file def /out ({dst}) (w) file def "
                   "/enc out << /Columns 8 /Rows 8 /Colors 4 >> /DCTEncode filter def "
                   "/buf 256 string def { in buf readstring exch enc exch writestring not { exit } if } loop "
                   "enc closefile out closefile")
        try:
            subprocess.run(["gs", "-q", "-dNOSAFER", "-dBATCH", "-dNODISPLAY", "-c", program], check=True)
            result["cmyk-adobe"] = open(dst, "rb").read()
        except (OSError, subprocess.CalledProcessError):
            pass
    return result


def main():
    # fuzz_ascii: first byte picks the filter (odd: ASCII85) and the read mode.
    write("fuzz_ascii", "hex.txt", b"0" + b"48656c6C6f 2c20\n7374726561 6d>")
    write("fuzz_ascii", "hex-odd.txt", b"2" + b"414243 4>")
    write("fuzz_ascii", "a85.txt", b"1" + b"87cURD]i,\"Ebo80~>")
    write("fuzz_ascii", "a85-z-short.txt", b"3" + b"z9jqo^z9j~>")
    # fuzz_runlength: first byte is the read mode.
    write("fuzz_runlength", "runs", b"\x02" + bytes([4]) + b"hello" + bytes([0xFE]) + b"!" + bytes([128]))
    write("fuzz_runlength", "no-end", b"\x05" + bytes([0x81]) + b"x" + bytes([10]) + b"abc")
    # fuzz_flate: predictor selector, columns, colors/bits, read mode; then zlib data.
    write("fuzz_flate", "text", bytes([0, 1, 0, 3]) + zlib.compress(TEXT))
    write("fuzz_flate", "png-up", bytes([5, 7, 3 << 3, 2]) + zlib.compress(png_up_rows(7, 6)))
    write("fuzz_flate", "png-15", bytes([8, 7, 3 << 3, 0x81]) + zlib.compress(png_up_rows(7, 6)))
    write("fuzz_flate", "tiff", bytes([2, 5, 1 | (3 << 3), 1]) + zlib.compress(bytes(range(60))))
    write("fuzz_flate", "inline", bytes([0, 0, 0x80, 3]) + zlib.compress(TEXT) + b"\nEI Q")
    write("fuzz_flate", "truncated", bytes([0, 1, 0, 2]) + zlib.compress(TEXT * 4)[:60])
    # fuzz_lzw: predictor and early change, columns, colors/bits, read mode; then LZW codes.
    write("fuzz_lzw", "early1", bytes([0x08, 1, 3 << 2, 3]) + lzw_encode(TEXT * 2, 1))
    write("fuzz_lzw", "early0", bytes([0x00, 1, 3 << 2, 0]) + lzw_encode(TEXT * 2, 0))
    write("fuzz_lzw", "png-up", bytes([0x0D, 7, 3 << 2, 2]) + lzw_encode(png_up_rows(7, 6), 1))
    # fuzz_dct: colour transform and source kind, read mode; then a JPEG file.
    for name, data in jpegs().items():
        write("fuzz_dct", name, bytes([0, 3]) + data)
    # fuzz_filter_chain: a line of filter names and DecodeParms integers, then the raw data.
    write("fuzz_filter_chain", "ahx-flate", b"AHx Fl 12 4\n" + zlib.compress(png_up_rows(4, 3)).hex().encode() + b">")
    write("fuzz_filter_chain", "unknown", b"FlateDecode Bogus\n" + zlib.compress(b"hidden"))
    write("fuzz_filter_chain", "a85-rl", b"A85 RL\n" + b"!<<*\"!!~>")
    write("fuzz_filter_chain", "lzw", b"LZWDecode 1 1 1 8 0\n" + lzw_encode(TEXT, 0))
    # Longer than a chain may be: the stream reads as empty.
    write("fuzz_filter_chain", "long-chain", b" ".join([b"RL"] * 40) + b"\n" + b"\x03deep\x80")


if __name__ == "__main__":
    main()
