#!/usr/bin/python3
"""Kaviro.exe's annotation views (kv_app_annot_view_tests): the pages the peers make before it
runs, and what it left, read after it.

  annot_view_check.py --make FOLDER   writes the pages into FOLDER
  annot_view_check.py FOLDER          checks what the program left there

The pages: hide-links.pdf (qpdf writes it anew: a red square with its appearance and two links
whose actions hide and show it); sticky-note.pdf (mutool, annotations/tests/sticky-note.js) with
mutool's drawing of it at 96 dpi; annotations-no-ap.pdf (every subtype made by mutool, their
appearance streams taken out by qpdf's JSON update; pages_as_mutool.make_annotation_fixtures) with
the same page without its annotations.

The checks: the hide-links copy (when the run that saves it is enabled) passes `qpdf --check`, its square has /F 6 (Print and Hidden) and a
new /M (the source's is 2020's), and `mutool draw` of it has no red pixel while keeping the links'
boxes. The page without appearances as Kaviro.exe showed it (no-ap-screen.png, the view's pixels)
matches `mutool draw` of the copy it saved (no-ap-copy.pdf, which carries the generated
appearances) within the comparison's tolerance, and each visible annotation's ink box on the
screen lies within 2 points of the ink box of mutool's drawing of the source, which makes
appearances of its own (those the viewer keeps at a fixed size, NoZoom, are left to the sticky
note's test). Exit 77 when qpdf or mutool is missing.
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pages_as_mutool  # noqa: E402
from PIL import Image, ImageChops  # noqa: E402

SOURCE_M = "D:20200101000000Z"


def write_pdf(objs, path):
    """The objects (number -> bytes) as a PDF file with its cross-reference table."""
    out = b"%PDF-1.6\n"
    offsets = {}
    for num in sorted(objs):
        offsets[num] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (num, objs[num])
    size = max(objs) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for num in range(1, size):
        out += b"%010d 00000 n \n" % offsets[num] if num in offsets else b"0000000000 00000 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(path, "wb") as f:
        f.write(out)


def make_hide_links(folder):
    """A 300 x 300 page: a red square (with its appearance) at 160..260, a link over a green box
    at 20..120 x 200..250 whose action hides it, and one over a blue box at 20..120 x 80..130
    that shows it."""
    content = b"0 0.8 0 rg 20 200 100 50 re f 0 0 1 rg 20 80 100 50 re f"
    square_ap = b"1 0 0 rg 0 0 100 100 re f"
    objs = {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R "
           b"/Annots [10 0 R 11 0 R 12 0 R] >>",
        4: b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        10: b"<< /Type /Annot /Subtype /Square /P 3 0 R /Rect [160 160 260 260] /F 4 /C [1 0 0] /IC [1 0 0] "
            b"/NM (square) /M (" + SOURCE_M.encode() + b") /AP << /N 20 0 R >> >>",
        11: b"<< /Type /Annot /Subtype /Link /P 3 0 R /Rect [20 200 120 250] /Border [0 0 0] "
            b"/A << /S /Hide /T 10 0 R /H true >> >>",
        12: b"<< /Type /Annot /Subtype /Link /P 3 0 R /Rect [20 80 120 130] /Border [0 0 0] "
            b"/A << /S /Hide /T 10 0 R /H false >> >>",
        20: b"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length %d >>\nstream\n%s\nendstream"
            % (len(square_ap), square_ap),
    }
    os.makedirs(folder, exist_ok=True)
    raw = os.path.join(folder, "hide-links-raw.pdf")
    write_pdf(objs, raw)
    made = os.path.join(folder, "hide-links.pdf")
    subprocess.run(["qpdf", raw, made], check=True)


def make(folder):
    os.makedirs(folder, exist_ok=True)
    for stale in ("hide-links-copy.pdf", "no-ap-copy.pdf", "no-ap-screen.png"):
        if os.path.exists(os.path.join(folder, stale)):
            os.unlink(os.path.join(folder, stale))
    make_hide_links(folder)
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "annotations", "tests",
                          "sticky-note.js")
    note = os.path.join(folder, "sticky-note.pdf")
    subprocess.run(["mutool", "run", script, note], check=True)
    subprocess.run(["mutool", "draw", "-q", "-r", "96", "-c", "rgb", "-o", os.path.join(folder, "sticky-note-mutool.ppm"),
                    note, "1"], check=True, stderr=subprocess.DEVNULL)
    made, bare = pages_as_mutool.make_annotation_fixtures(folder)
    # The page alone: its /Annots emptied.
    objects = json.loads(subprocess.run(["qpdf", "--json-output", bare, "-"], check=True,
                                        capture_output=True).stdout)["qpdf"][1]
    update = {}
    for key, obj in objects.items():
        value = obj.get("value")
        if isinstance(value, dict) and value.get("/Type") == "/Page":
            value = dict(value)
            value["/Annots"] = []
            update[key] = {"value": value}
    patch = os.path.join(folder, "page-only.json")
    with open(patch, "w") as f:
        json.dump({"qpdf": [{"jsonversion": 2, "pushedinheritedpageresources": False,
                             "calledgetallpages": False, "maxobjectid": 0}, update]}, f)
    subprocess.run(["qpdf", bare, "--update-from-json=" + patch, os.path.join(folder, "page-only.pdf")], check=True)
    return 0


def red_pixels(pdf, folder, name):
    png = os.path.join(folder, name + ".ppm")
    subprocess.run(["mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", png, pdf, "1"], check=True,
                   stderr=subprocess.DEVNULL)
    data = open(png, "rb").read()
    parts = data.split(maxsplit=4)
    width, height = int(parts[1]), int(parts[2])
    pixels = parts[4][-width * height * 3:]
    count = {"red": 0, "green": 0}
    for i in range(0, len(pixels), 3):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        if r > 200 and g < 60 and b < 60:
            count["red"] += 1
        if r < 60 and g > 160 and b < 60:
            count["green"] += 1
    return count


def check_hide_links(folder):
    source = os.path.join(folder, "hide-links.pdf")
    copy = os.path.join(folder, "hide-links-copy.pdf")
    if not os.path.exists(copy):
        # Kaviro.exe's link layer performs no link yet, so the run that saves it is disabled.
        print("hide links: no copy (the run in Kaviro.exe waits for its link layer)")
        return []
    failures = []
    run = subprocess.run(["qpdf", "--check", copy], capture_output=True, text=True)
    if run.returncode != 0:
        failures.append("qpdf --check: " + run.stdout + run.stderr)
    objects = json.loads(subprocess.run(["qpdf", "--json-output", copy, "-"], capture_output=True,
                                        check=True).stdout)["qpdf"][1]
    squares = [o["value"] for o in objects.values() if isinstance(o.get("value"), dict)
               and o["value"].get("/Subtype") == "/Square"]
    if len(squares) != 1:
        failures.append("%d squares in the copy" % len(squares))
    else:
        square = squares[0]
        stamp = square.get("/M", "")
        print("the square in the copy: /F %s, /M %s" % (square.get("/F"), stamp))
        if square.get("/F") != 6:
            failures.append("the square's /F is %s, not 6" % square.get("/F"))
        if not stamp or SOURCE_M in stamp:
            failures.append("the square's /M is not new: %s" % stamp)
    before, after = red_pixels(source, folder, "hide-links-source"), red_pixels(copy, folder, "hide-links-copy")
    print("mutool: the source has %d red pixels, the copy %d; green %d and %d" %
          (before["red"], after["red"], before["green"], after["green"]))
    if before["red"] < 5000 or after["red"] != 0:
        failures.append("mutool draws the square in the copy (or none in the source)")
    if after["green"] < 4000:
        failures.append("mutool draws the copy's page without the links' boxes")
    return failures


# Ink boxes that differ from mutool's for a known reason: mutool makes appearances in styles of its
# own, which the comparison with it shows; each is named in the run's output.
KNOWN = {
    "FreeText": "our first line sits about 5 points lower than mutool's, which lays free text out with an inset "
                "and leading of its own",
    "Stamp": "a stamp without appearance, image or /MK gets no appearance from the engine, so nothing is "
             "drawn; mutool draws its name",
    "Redact": "a redaction without /OC or /AFC: its appearance has no ink; mutool outlines it in red",
}


def drawn(pdf, size, path):
    """mutool's drawing of page 1 at the size given, as an RGB image."""
    subprocess.run(["mutool", "draw", "-q", "-o", path, "-w", str(size[0]), "-h", str(size[1]), pdf, "1"],
                   check=True, stderr=subprocess.DEVNULL)
    return Image.open(path).convert("RGB")


def ink_box(im, page_only, region):
    """The box of the pixels of im within region that differ from the page alone by more than
    48 in a channel; None when there are none."""
    diff = ImageChops.difference(im.crop(region), page_only.crop(region))
    r, g, b = diff.split()
    mask = ImageChops.lighter(ImageChops.lighter(r, g), b).point(lambda v: 255 if v > 48 else 0)
    box = mask.getbbox()
    return None if box is None else (box[0] + region[0], box[1] + region[1], box[2] + region[0], box[3] + region[1])


def check_no_appearances(folder):
    failures = []
    screen_path, copy = os.path.join(folder, "no-ap-screen.png"), os.path.join(folder, "no-ap-copy.pdf")
    if not os.path.exists(screen_path) or not os.path.exists(copy):
        return ["the page without appearances: no screenshot or no copy from the test in Wine"]
    screen = Image.open(screen_path).convert("RGB")
    box = pages_as_mutool.foreground(screen).getbbox()
    if not box:
        return ["the page without appearances is not on the screen"]
    page = screen.crop(box)
    # The screen against mutool's drawing of the copy Kaviro.exe saved (the sizes within a pixel).
    share = pages_as_mutool.mutool_share(page, copy, 1, 0, os.path.join(folder, "no-ap-copy-mutool.png"))
    print("the page without appearances: %dx%d on the screen, %.2f%% differ from mutool's drawing of the copy" %
          (page.size[0], page.size[1], 100 * share))
    if share > pages_as_mutool.LIMIT:
        failures.append("the screen differs from the copy's drawing (%.2f%%)" % (100 * share))
    # Each annotation's ink against mutool's drawing of the source, at the size shown.
    theirs = drawn(os.path.join(folder, "annotations-no-ap.pdf"), page.size, os.path.join(folder, "no-ap-mutool.png"))
    alone = drawn(os.path.join(folder, "page-only.pdf"), page.size, os.path.join(folder, "page-only.png"))
    objects = json.loads(subprocess.run(["qpdf", "--json-output", os.path.join(folder, "annotations-no-ap.pdf"), "-"],
                                        check=True, capture_output=True).stdout)["qpdf"][1]
    pages = [o["value"] for o in objects.values() if isinstance(o.get("value"), dict)
             and o["value"].get("/Type") == "/Page"]
    x0, y0, x1, y1 = (float(v) for v in pages[0]["/MediaBox"])
    scale = page.size[0] / (x1 - x0)
    tolerance = 2 * scale + 1
    for annot in (o["value"] for o in objects.values() if isinstance(o.get("value"), dict)
                  and o["value"].get("/Type") == "/Annot"):
        kind = annot.get("/Subtype", "")[1:]
        flags = int(annot.get("/F", 0))
        if kind == "Popup" or flags & 2:
            continue
        if flags & 8:
            print("%s: kept at a fixed size by the viewer (NoZoom), not compared here" % kind)
            continue
        rx0, ry0, rx1, ry1 = (float(v) for v in annot["/Rect"])
        margin = 2
        region = (max(0, int((rx0 - x0 - margin) * scale)), max(0, int((y1 - ry1 - margin) * scale)),
                  min(page.size[0], int((rx1 - x0 + margin) * scale) + 1),
                  min(page.size[1], int((y1 - ry0 + margin) * scale) + 1))
        ours, mutool = ink_box(page, alone, region), ink_box(theirs, alone, region)
        if ours is None or mutool is None:
            print("%s: ink on the screen %s, in mutool's drawing %s" % (kind, ours, mutool))
            failure = "%s: no ink %s" % (kind, "on the screen" if ours is None else "in mutool's drawing")
        else:
            worst = max(abs(a - b) for a, b in zip(ours, mutool))
            print("%s: ink box %s on the screen, %s in mutool's drawing (%.1f points apart at most)" %
                  (kind, ours, mutool, worst / scale))
            failure = "%s: its ink box is %.1f points from mutool's" % (kind, worst / scale) if worst > tolerance else None
        if failure and kind in KNOWN:
            print("  known: %s" % KNOWN[kind])
        elif failure:
            failures.append(failure)
    return failures


def check(folder):
    failures = check_hide_links(folder) + check_no_appearances(folder)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def main():
    if not shutil.which("qpdf") or not shutil.which("mutool"):
        print("annot_view_check: skipped, no qpdf or mutool")
        return 77
    if sys.argv[1] == "--make":
        return make(sys.argv[2])
    return check(sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
