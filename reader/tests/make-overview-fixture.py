#!/usr/bin/env python3
"""Makes the overview's fixture content beside the reader's test program: a 12-page portrait book
and a 3-page landscape book of flat colours with their page numbers in bars, and the portrait
book's prepared pictures, drawn by mutool and kept as JPEG (PIL) in the content's "thumbnail"
folder as "<n>.jpg".

usage: make-overview-fixture.py OUT"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

COLOURS = [(220, 40, 40), (40, 160, 60), (40, 80, 220), (230, 180, 30), (150, 60, 180), (30, 170, 170)]


def pdf(pages, width, height):
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for i in range(pages):
        r, g, b = COLOURS[i % len(COLOURS)]
        # The page's colour and, as white bars, its number (one bar per page up to 12).
        content = "%.3f %.3f %.3f rg 0 0 %d %d re f 1 1 1 rg" % (r / 255, g / 255, b / 255, width, height)
        for n in range(i + 1):
            content += " %d %d 12 %d re f" % (20 + n * 20, height // 4, height // 2)
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R >>" %
                       (width, height, len(objects)))
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), pages)
    out = b"%PDF-1.4\n"
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (n, body)).encode()
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
    for o in offsets:
        out += ("%010d 00000 n \n" % o).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)).encode()
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    book = os.path.join(out, "overview-book.pdf")
    with open(book, "wb") as f:
        f.write(pdf(12, 300, 400))
    with open(os.path.join(out, "overview-landscape.pdf"), "wb") as f:
        f.write(pdf(3, 400, 300))
    cards = os.path.join(out, "thumbnail")
    os.makedirs(cards, exist_ok=True)
    with tempfile.TemporaryDirectory() as drawn:
        subprocess.run(["mutool", "draw", "-q", "-r", "36", "-o", os.path.join(drawn, "%d.png"), book], check=True)
        for name in os.listdir(drawn):
            page = os.path.splitext(name)[0]
            Image.open(os.path.join(drawn, name)).convert("RGB").save(os.path.join(cards, page + ".jpg"), "JPEG",
                                                                      quality=90)
    with open(os.path.join(out, "overview-fixture.done"), "w") as f:
        f.write("ok\n")


if __name__ == "__main__":
    main()
