#!/usr/bin/env python3
"""Makes the thumbnails panel's books: twelve pages each as wide as 200 + 10 x its number and
filled with its own colour (so that a page listing and a drawing both tell the pages apart), a
three-page book to import, a damaged one, and the twelve pages encrypted by qpdf without the
right to change them (--modify=none) and without the right to copy (--extract=n).

usage: make-page-fixture.py OUT"""
import os
import subprocess
import sys

COLOURS = [(220, 40, 40), (40, 160, 60), (40, 80, 220), (230, 180, 30), (150, 60, 180), (30, 170, 170),
           (240, 120, 20), (120, 120, 40), (200, 60, 140), (60, 60, 60), (140, 200, 240), (250, 200, 200),
           (20, 100, 20), (100, 20, 20), (20, 20, 100)]


def pdf(widths, colours):
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for w, (r, g, b) in zip(widths, colours):
        content = "%.3f %.3f %.3f rg 0 0 %d 300 re f 1 1 1 rg 10 10 30 30 re f" % (r / 255, g / 255, b / 255, w)
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d 300] /Contents %d 0 R >>" % (w, len(objects)))
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), len(kids))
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
    twelve = os.path.join(out, "twelve.pdf")
    with open(twelve, "wb") as f:
        f.write(pdf([200 + 10 * n for n in range(1, 13)], COLOURS[:12]))
    with open(os.path.join(out, "three.pdf"), "wb") as f:
        f.write(pdf([500, 510, 520], COLOURS[12:15]))
    with open(os.path.join(out, "damaged.pdf"), "wb") as f:
        f.write(b"%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Kids [3 0 R")
    for name, right in (("nomodify.pdf", "--modify=none"), ("nocopy.pdf", "--extract=n")):
        subprocess.run(["qpdf", "--encrypt", "", "owner", "256", right, "--", twelve, os.path.join(out, name)],
                       check=True)
    with open(os.path.join(out, "done"), "w") as f:
        f.write("ok\n")


if __name__ == "__main__":
    main()
