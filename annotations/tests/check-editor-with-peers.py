#!/usr/bin/env python3
"""Checks what kv_annot_manager_tests' EditorThroughBook tests left in FOLDER.

The XFDF exchange through the book: annots.xfdf passes `xmllint --noout`; the copies saved by the
book that made the edits (xfdf-edited.pdf) and by the book that imported them into a fresh copy
(xfdf-restored.pdf) pass `qpdf --check`, and in `qpdf --json` the annotations' entries the
records carry back (the square's /IC, /T and /Contents, the circle's /Rect and /Contents, the
ink's /InkList) are equal, numbers within a point.

The kinds drawn by the book's engine (drawn.txt names them): each saved page passes
`qpdf --check`, Ghostscript draws it without a word, and its drawing by CMyPDF (NAME.ppm, 72 dpi)
matches `mutool draw` of it at 72 dpi: at most 2 % of the page's pixels, and at most 5 % of the
annotation's area (what is not white in either drawing), differ by more than 48 in a channel
after aligning within one pixel (mutool draws no link annotation: links count by the page alone).

The copy a book saved after link actions hid its square (hide-copy.pdf): `qpdf --check` clean, the
square's /F is 6 (Print and Hidden) with a new /M (the source's is 2020's), and `mutool draw` of
the page shows no red where the source's drawing shows the square.

Exit 77 when qpdf, mutool, gs or xmllint is missing.
  check-editor-with-peers.py FOLDER
"""
import json
import os
import shutil
import subprocess
import sys

LIMIT = 0.02
AREA_LIMIT = 0.05
THRESHOLD = 48


def objects_of(path):
    out = subprocess.run(["qpdf", "--json-output", path, "-"], capture_output=True, check=True).stdout
    return {key[4:] if key.startswith("obj:") else key: value.get("value", value.get("stream", {}).get("dict"))
            for key, value in json.loads(out)["qpdf"][1].items()}


def numbers(value):
    if isinstance(value, (int, float)):
        return [float(value)]
    if isinstance(value, list):
        return [n for item in value for n in numbers(item)]
    return []


def text(value):
    if isinstance(value, str) and value[:2] in ("u:", "b:"):
        return value[2:]
    return value


def by_name(objects):
    """The annotations by their /NM."""
    return {text(v["/NM"]): v for v in objects.values() if isinstance(v, dict) and "/NM" in v}


def check_xfdf(folder):
    failures = []
    xfdf = os.path.join(folder, "annots.xfdf")
    if subprocess.run(["xmllint", "--noout", xfdf]).returncode != 0:
        failures.append("xmllint refuses annots.xfdf")
    edited, restored = os.path.join(folder, "xfdf-edited.pdf"), os.path.join(folder, "xfdf-restored.pdf")
    for pdf in (edited, restored):
        if subprocess.run(["qpdf", "--check", pdf], capture_output=True).returncode != 0:
            failures.append("qpdf --check fails on " + os.path.basename(pdf))
    a, b = by_name(objects_of(edited)), by_name(objects_of(restored))
    for name, key in (("sq", "/IC"), ("sq", "/T"), ("sq", "/Contents"), ("ci", "/Rect"), ("ci", "/Contents"),
                      ("ink", "/InkList")):
        x, y = a.get(name, {}).get(key), b.get(name, {}).get(key)
        if x is None or y is None:
            failures.append("%s %s: %s in the edited copy, %s in the restored one" % (name, key, x, y))
            continue
        nx, ny = numbers(x), numbers(y)
        same = (len(nx) == len(ny) and all(abs(p - q) <= 1.0 for p, q in zip(nx, ny))) if nx else text(x) == text(y)
        print("%s %s: %s / %s%s" % (name, key, json.dumps(x, ensure_ascii=False), json.dumps(y, ensure_ascii=False),
                                    "" if same else "  DIFFERENT"))
        if not same:
            failures.append("%s %s differs" % (name, key))
    return failures


def read_ppm(path):
    data = open(path, "rb").read()
    parts = data.split(maxsplit=4)
    width, height = int(parts[1]), int(parts[2])
    return width, height, parts[4][-width * height * 3:]


def differing_share(ours, theirs):
    """The share of our pixels that no pixel of theirs within one pixel matches."""
    w, h, a = ours
    w2, h2, b = theirs
    if (w, h) != (w2, h2):
        return 1.0
    differing = 0
    for y in range(h):
        for x in range(w):
            i = (y * w + x) * 3
            if max(abs(a[i + c] - b[i + c]) for c in range(3)) <= THRESHOLD:
                continue
            close = False
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < w and 0 <= yy < h:
                        j = (yy * w + xx) * 3
                        if max(abs(a[i + c] - b[j + c]) for c in range(3)) <= THRESHOLD:
                            close = True
                            break
                if close:
                    break
            differing += not close
    return differing / float(w * h)


def ink_area(ours, theirs):
    """The box of the pixels that are not white in either drawing, grown by two pixels; None
    when both are blank."""
    w, h, a = ours
    _, _, b = theirs
    xs, ys = [], []
    for y in range(h):
        for x in range(w):
            i = (y * w + x) * 3
            if min(a[i:i + 3]) < 240 or min(b[i:i + 3]) < 240:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return max(0, min(xs) - 2), max(0, min(ys) - 2), min(w, max(xs) + 3), min(h, max(ys) + 3)


def crop(image, box):
    w, h, pixels = image
    x0, y0, x1, y1 = box
    rows = [pixels[(y * w + x0) * 3:(y * w + x1) * 3] for y in range(y0, y1)]
    return x1 - x0, y1 - y0, b"".join(rows)


def check_drawn(folder):
    failures = []
    names = open(os.path.join(folder, "drawn.txt")).read().split()
    if not names:
        failures.append("no kinds drawn")
    for name in names:
        pdf = os.path.join(folder, name + ".pdf")
        if subprocess.run(["qpdf", "--check", pdf], capture_output=True).returncode != 0:
            failures.append(name + ": qpdf --check fails")
        gs = subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=nullpage", pdf],
                            capture_output=True, text=True)
        if gs.returncode != 0 or gs.stdout.strip() or gs.stderr.strip():
            failures.append(name + ": Ghostscript says " + (gs.stdout + gs.stderr).strip())
        theirs_path = os.path.join(folder, name + "-mutool.ppm")
        subprocess.run(["mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", theirs_path, pdf, "1"], check=True,
                       stderr=subprocess.DEVNULL)
        ours, theirs = read_ppm(os.path.join(folder, name + ".ppm")), read_ppm(theirs_path)
        share = differing_share(ours, theirs)
        # Over the annotation's own area as well, where a missing caption or line counts for
        # what it is. mutool draws no link annotation, whatever its appearance.
        area = ink_area(ours, theirs)
        local = differing_share(crop(ours, area), crop(theirs, area)) if area and "link" not in name else 0.0
        print("%s: %.2f%% of the page's pixels differ from mutool, %.2f%% of the annotation's area" %
              (name, 100 * share, 100 * local))
        if share > LIMIT or local > AREA_LIMIT:
            failures.append("%s differs from mutool (%.2f%%, %.2f%% of its area)" % (name, 100 * share, 100 * local))
    return failures


def red_pixels(pdf, path):
    subprocess.run(["mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", path, pdf, "1"], check=True,
                   stderr=subprocess.DEVNULL)
    w, h, pixels = read_ppm(path)
    return sum(1 for i in range(0, len(pixels), 3) if pixels[i] > 200 and pixels[i + 1] < 60 and pixels[i + 2] < 60)


def check_hidden_copy(folder):
    failures = []
    source, copy = os.path.join(folder, "hide-source.pdf"), os.path.join(folder, "hide-copy.pdf")
    if subprocess.run(["qpdf", "--check", copy], capture_output=True).returncode != 0:
        failures.append("qpdf --check fails on hide-copy.pdf")
    square = by_name(objects_of(copy)).get("square", {})
    stamp = text(square.get("/M", ""))
    print("the hidden square in the copy: /F %s, /M %s" % (square.get("/F"), stamp))
    if square.get("/F") != 6:
        failures.append("the hidden square's /F is %s, not 6" % square.get("/F"))
    if not stamp or stamp == "D:20200101000000Z":
        failures.append("the hidden square's /M is not new")
    before, after = red_pixels(source, os.path.join(folder, "hide-source.ppm")), red_pixels(
        copy, os.path.join(folder, "hide-copy.ppm"))
    print("mutool: %d red pixels on the source's page, %d on the copy's" % (before, after))
    if before < 5000 or after != 0:
        failures.append("mutool draws the hidden square in the copy (or none in the source)")
    return failures


def main():
    folder = sys.argv[1]
    if not all(shutil.which(tool) for tool in ("qpdf", "mutool", "gs", "xmllint")):
        print("check-editor-with-peers: skipped, a peer is missing")
        return 77
    failures = check_xfdf(folder) + check_drawn(folder) + check_hidden_copy(folder)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
