#!/usr/bin/env python3
"""Makes the card strip's picture folders: pages of flat colours drawn to JPEG by Ghostscript
(one "<n>.jpg" a page, as a textbook's prepared pictures are named), a landscape set, and a
hostile set (a truncated picture, one whose header claims 30,000 x 30,000 pixels, a missing one,
one that is no JPEG at all).

usage: make-card-fixture.py OUT"""
import os
import subprocess
import sys

# The colour of page n (1-based), the test's copy of the same table.
COLOURS = [(220, 40, 40), (40, 160, 60), (40, 80, 220), (230, 180, 30), (150, 60, 180), (30, 170, 170),
           (240, 120, 20)]


def pdf(pages, width, height):
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for i in range(pages):
        r, g, b = COLOURS[i % len(COLOURS)]
        content = "%.3f %.3f %.3f rg 0 0 %d %d re f" % (r / 255, g / 255, b / 255, width, height)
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


def render(folder, pages, width, height):
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(folder, "source.pdf")
    with open(source, "wb") as f:
        f.write(pdf(pages, width, height))
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=jpeg", "-r36", "-dJPEGQ=90",
                    "-o", os.path.join(folder, "%d.jpg"), source], check=True)
    os.remove(source)


def main():
    out = sys.argv[1]
    render(os.path.join(out, "portrait"), 7, 300, 400)
    render(os.path.join(out, "landscape"), 3, 400, 300)
    hostile = os.path.join(out, "hostile")
    render(hostile, 5, 300, 400)
    with open(os.path.join(hostile, "1.jpg"), "rb") as f:
        data = f.read()
    with open(os.path.join(hostile, "1.jpg"), "wb") as f:
        f.write(data[:len(data) * 2 // 5])
    with open(os.path.join(hostile, "2.jpg"), "rb") as f:
        data = bytearray(f.read())
    for marker in (b"\xff\xc0", b"\xff\xc2"):
        at = data.find(marker)
        if at > 0:
            data[at + 5:at + 9] = (30000).to_bytes(2, "big") * 2
            break
    with open(os.path.join(hostile, "2.jpg"), "wb") as f:
        f.write(data)
    os.remove(os.path.join(hostile, "3.jpg"))
    with open(os.path.join(hostile, "4.jpg"), "wb") as f:
        f.write(b"not a picture\n" * 20)
    with open(os.path.join(out, "done"), "w") as f:
        f.write("ok\n")


if __name__ == "__main__":
    main()
