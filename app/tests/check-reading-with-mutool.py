#!/usr/bin/env python3
"""The beads kv_app_reading_tests showed in Kaviro.exe against mutool.

  check-reading-with-mutool.py FOLDER SCREENSHOT_DIR
      FOLDER holds what the test kept: the fixture (reading-threads.pdf), STEP.ppm (the view's
      client area) and reading.txt, one line per step: "STEP PAGE ZOOM X1 Y1 X2 Y2 PAGE_W PAGE_H",
      the bead (PDF units) the view should show filling the window at ZOOM percent of 96 dpi.
      The bead's part of mutool's page drawn at that zoom is looked for around the centre of the
      picture (a zoom a percent either way, a few pixels off the centre): at most 2 % of its
      pixels may differ by more than 48 in a channel, after aligning within one pixel
      (pages_as_mutool's measure), and the bead must fill the window's width or height. The
      pictures are kept as SCREENSHOT_DIR/STEP.png.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BOOK = "reading-threads.pdf"
LIMIT = 0.02
GAP = 4  # the page margin the view keeps around what it fits


def drawn(pdf, page, dpi, folder, cache):
    key = (page, dpi)
    if key not in cache:
        out = os.path.join(folder, "p%d-%d.png" % (page, dpi * 100))
        subprocess.run(["mutool", "draw", "-q", "-o", out, "-r", "%.4f" % dpi, pdf, str(page)], check=True,
                       stderr=subprocess.DEVNULL)
        with pages.Image.open(out) as im:
            cache[key] = im.convert("RGB")
        os.remove(out)
    return cache[key]


def best_match(shot, pdf, page, zoom, bead, page_h, folder, cache):
    """The smallest differing share over the zooms and placements tried, with the bead's size."""
    x1, y1, x2, y2 = bead
    best = (1.0, None, None)
    for z in (zoom, zoom - 1, zoom + 1):
        dpi = 96.0 * z / 100.0
        s = dpi / 72.0
        ref = drawn(pdf, page, dpi, folder, cache)
        left, top = int(round(x1 * s)), int(round((page_h - y2) * s))
        w, h = int(round((x2 - x1) * s)), int(round((y2 - y1) * s))
        # The inside of the bead: its edges may fall on either side of a pixel.
        part = ref.crop((left + 2, top + 2, left + w - 2, top + h - 2))
        cx, cy = (shot.size[0] - w) // 2, (shot.size[1] - h) // 2
        for dy in range(-8, 9, 2):
            for dx in range(-8, 9, 2):
                box = (cx + dx + 2, cy + dy + 2, cx + dx + w - 2, cy + dy + h - 2)
                if box[0] < 0 or box[1] < 0 or box[2] > shot.size[0] or box[3] > shot.size[1]:
                    continue
                got = pages.differing_share(shot.crop(box), part)
                if got < best[0]:
                    best = (got, z, (w, h))
                if got == 0:
                    return best
    return best


def check(folder, screens):
    listing = os.path.join(folder, "reading.txt")
    pdf = os.path.join(folder, BOOK)
    if not os.path.exists(listing) or not os.path.exists(pdf):
        print("FAILED: kv_app_reading_tests kept no beads")
        return 1
    os.makedirs(screens, exist_ok=True)
    failures, steps, cache = 0, 0, {}
    with tempfile.TemporaryDirectory() as work:
        for line in open(listing):
            fields = line.split()
            if len(fields) != 9:
                continue
            steps += 1
            step = fields[0]
            page, zoom = int(fields[1]), int(fields[2])
            bead = [float(v) for v in fields[3:7]]
            page_h = float(fields[8])
            shot = pages.Image.open(os.path.join(folder, step + ".ppm")).convert("RGB")
            shot.save(os.path.join(screens, step + ".png"))
            share, z, size = best_match(shot, pdf, page, zoom, bead, page_h, work, cache)
            fills = size is not None and max(size[0] / float(shot.size[0] - 2 * GAP),
                                             size[1] / float(shot.size[1] - 2 * GAP)) >= 0.97
            ok = share <= LIMIT and fills
            print("%s%s: page %d bead %s at %s%%: %.2f%% differ, %s of a %dx%d window" %
                  ("" if ok else "FAILED ", step, page, bead, z, 100 * share, size, shot.size[0], shot.size[1]))
            failures += not ok
    print("%d beads, %d failed" % (steps, failures))
    return 1 if failures or not steps else 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.join(HERE, "screens"))
    try:
        import pages_as_mutool as pages
    except ImportError:
        print("check-reading-with-mutool: skipped, no PIL for /usr/bin/python3")
        sys.exit(0)
    if subprocess.run(["sh", "-c", "command -v mutool"], stdout=subprocess.DEVNULL).returncode != 0:
        print("check-reading-with-mutool: skipped, mutool is not installed")
        sys.exit(77)
    sys.exit(check(sys.argv[1], sys.argv[2]))
