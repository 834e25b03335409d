#!/usr/bin/env python3
"""Writes the seed corpora of the skin fuzz targets.

fuzz_skin_picture seeds: small flat pictures in the four formats a skin may hold, as the skin's
picture generator draws them, and hand-made headers that ask for too much or lie.
fuzz_skin_values seeds: the value texts of skin INI files, good and bad.
Run from anywhere: python3 fuzz/make_skin_seeds.py
"""
import io
import struct

from PIL import Image

from seed_pdf import corpus_folder, write_seed


def picture(fmt, mode="RGB", size=(12, 8)):
    image = Image.new(mode, size, (0, 128, 255) if mode == "RGB" else 3)
    out = io.BytesIO()
    image.save(out, fmt)
    return out.getvalue()


def bmp_header(width, height, bits=24, header=40, offset=54, planes=1, compression=0):
    info = struct.pack("<IiiHHI", header, width, height, planes, bits, compression) + bytes(header - 20)
    return b"BM" + struct.pack("<IHHI", offset + 64, 0, 0, offset) + info + bytes(64)


def png_header(width, height, chunk=b"IHDR"):
    return b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + chunk + struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0) + bytes(4)


def main():
    target = corpus_folder("fuzz_skin_picture")
    seeds = {
        "flat.bmp": picture("BMP"),
        "pal8.bmp": picture("BMP", "P"),
        "flat.png": picture("PNG"),
        "flat.gif": picture("GIF", "P"),
        "flat.jpg": picture("JPEG"),
        "huge-bmp.bmp": bmp_header(100000, 100000),
        "side-bmp.bmp": bmp_header(16385, 1),
        "topdown-min.bmp": bmp_header(5, -2147483648),
        "core.bmp": b"BM" + struct.pack("<IHHI", 90, 0, 0, 26) + struct.pack("<IHHHH", 12, 5, 6, 1, 8) + bytes(64),
        "offset-past-end.bmp": bmp_header(5, 5, offset=100000),
        "embedded-jpeg.bmp": bmp_header(5, 5, compression=4),
        "huge.png": png_header(0xFFFFFFFF, 0xFFFFFFFF),
        "not-ihdr.png": png_header(5, 5, b"IDAT"),
        "png-renamed.bmp": picture("PNG"),
        "huge.gif": b"GIF89a" + struct.pack("<HH", 65535, 65535) + bytes(3),
        "cut.jpg": picture("JPEG")[:40],
        "sos-first.jpg": b"\xff\xd8\xff\xda\x00\x08" + bytes(6),
        "html.bmp": b"<html><body>404 Not Found</body></html>",
    }
    for name, data in seeds.items():
        write_seed(target, name, data)

    target = corpus_folder("fuzz_skin_values")
    texts = {
        "position": "LB,10,-3",
        "position-default": "RT,4,4",
        "position-cut": "LB,x",
        "button": "CANCEL, 10, 20, 30, 40",
        "button-commas": "CANCEL,10,20,30,40",
        "button-overflow": "TITLE, 2147483647, 0, 1, 99999999999",
        "colour": "255,0,128",
        "colour-short": "1,2",
        "name-climbs": "sub/../../Windows/win.ini",
        "name-drive": "C:\\boot.ini",
        "name-dotted-parts": "sub/..di/W./n.ows/win.ini",
        "address": "HTTP://127.0.0.1:8080/skin/TavroReader.skn",
        "address-folder": "https://h/skin/",
        "subskins": "Quick, Side Bar ,,Extra",
        "digest-name": "C:/Skin/0123456789ABCDEF0123456789ABCDEF.bmp",
    }
    for name, text in texts.items():
        write_seed(target, name, text.encode())


if __name__ == "__main__":
    main()
