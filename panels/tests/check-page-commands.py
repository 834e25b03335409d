#!/usr/bin/env python3
"""Checks the copies that the thumbnails panel's test saved after each page command: qpdf --check
passes, mutool's page listing gives the expected pages (each fixture page is known by its width)
and rotations, and mutool's drawing of each page shows that page's colour (white for a blank
page). An export is drawn beside the pages of the source it took.

usage: check-page-commands.py FOLDER FIXTURE (FOLDER/expected.txt: "file tokens rotations" lines,
a token a page: its width, "B" + width for a blank page; "export file source p,p,p" lines)"""
import os
import re
import subprocess
import sys
import tempfile

COLOURS = [(220, 40, 40), (40, 160, 60), (40, 80, 220), (230, 180, 30), (150, 60, 180), (30, 170, 170),
           (240, 120, 20), (120, 120, 40), (200, 60, 140), (60, 60, 60), (140, 200, 240), (250, 200, 200),
           (20, 100, 20), (100, 20, 20), (20, 20, 100)]


def colour_of_width(width):
    if 210 <= width <= 320:
        return COLOURS[(width - 200) // 10 - 1]
    return COLOURS[12 + (width - 500) // 10]


def listing(path):
    text = subprocess.run(["mutool", "pages", path], capture_output=True, text=True, check=True).stdout
    pages = []
    for block in re.findall(r"<page pagenum=\"\d+\">(.*?)</page>", text, re.S):
        width = round(float(re.search(r"<MediaBox l=\"[^\"]*\" b=\"[^\"]*\" r=\"([^\"]*)\"", block).group(1)))
        rotate = re.search(r"<Rotate v=\"(-?\d+)\"", block)
        pages.append((width, int(rotate.group(1)) if rotate else 0))
    return pages


def draw(path, folder, dpi=18):
    subprocess.run(["mutool", "draw", "-q", "-r", str(dpi), "-o", os.path.join(folder, "p%d.ppm"), path], check=True)
    images = []
    n = 1
    while os.path.exists(os.path.join(folder, "p%d.ppm" % n)):
        with open(os.path.join(folder, "p%d.ppm" % n), "rb") as f:
            data = f.read()
        os.remove(os.path.join(folder, "p%d.ppm" % n))
        head = data.split(b"\n", 3)
        w, h = map(int, head[1].split())
        images.append((w, h, head[3]))
        n += 1
    return images


def centre(image):
    w, h, pixels = image
    at = ((h // 2) * w + w // 2) * 3
    return tuple(pixels[at:at + 3])


def near(a, b, tolerance=12):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def main():
    folder, fixture = sys.argv[1], sys.argv[2]
    expected = os.path.join(folder, "expected.txt")
    if not os.path.exists(expected):
        print("no expected.txt: the panel's test did not run")
        return 77
    failures = checked = 0
    work = tempfile.mkdtemp()
    for line in open(expected, encoding="utf-8").read().splitlines():
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "export":
            path, source = os.path.join(folder, parts[1]), os.path.join(fixture, parts[2])
            pages = [int(p) for p in parts[3].split(",")]
            got, src = draw(path, work), draw(source, work)
            ok = len(got) == len(pages) and all(got[i] == src[p - 1] for i, p in enumerate(pages))
            print("%s %s: pages %s of %s drawn alike" % ("ok  " if ok else "FAIL", parts[1], parts[3], parts[2]))
            failures += not ok
            checked += 1
            continue
        name, tokens, rotations = parts[0], parts[1].split(","), [int(r) for r in parts[2].split(",")]
        path = os.path.join(folder, name)
        check = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True)
        listed = listing(path)
        want = [(int(t.lstrip("B")), r) for t, r in zip(tokens, rotations)]
        images = draw(path, work)
        colours_ok = len(images) == len(tokens) and all(
            near(centre(img), (255, 255, 255) if t.startswith("B") else colour_of_width(int(t)))
            for img, t in zip(images, tokens))
        ok = check.returncode == 0 and listed == want and colours_ok
        print("%s %s: qpdf %d, pages %s, colours %s" % ("ok  " if ok else "FAIL", name, check.returncode,
                                                       "as expected" if listed == want else "%s != %s" % (listed, want),
                                                       "as expected" if colours_ok else "differ"))
        failures += not ok
        checked += 1
    print("%d passed, %d failed" % (checked - failures, failures))
    return 1 if failures or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
