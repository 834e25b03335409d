#!/usr/bin/env python3
"""The scroll steps of kv_main_window_tests against mutool.

  check-scroll-with-mutool.py --make FOLDER
      makes the start-up benchmark's 1,000-page textbook (bench/app/run.py's) in FOLDER as
      textbook-1000.pdf and removes the pictures of an earlier run;
  check-scroll-with-mutool.py FOLDER SCREENSHOT_DIR
      compares what the test kept: for each step, STEP.ppm (the view's client area as the window
      showed it) and its lines in scroll.txt ("STEP PAGE LEFT TOP RIGHT BOTTOM WIDTH HEIGHT X Y":
      the part of the picture the page fills, the size the whole page is shown at, and where in
      the page that part begins). Each part is compared with the same part of mutool's page drawn
      at that size: at most 2 % of its pixels may differ by more than 48 in a channel, after
      aligning within one pixel (pages_as_mutool's measure). The pictures are kept as
      SCREENSHOT_DIR/STEP.png.
"""
import glob
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
BOOK = "textbook-1000.pdf"
LIMIT = 0.02
# A sliver of a page (the last rows of one above the view's top) tells nothing once the
# comparison's one-pixel border is taken off.
SMALLEST = 16
# Dark pixels a step's pages must show between them for the step to tell anything.
INKED = 200


def make(folder):
    for old in glob.glob(os.path.join(folder, "*.ppm")) + [os.path.join(folder, "scroll.txt")]:
        if os.path.exists(old):
            os.remove(old)
    sys.path.insert(0, os.path.join(ROOT, "bench", "app"))
    import run  # the start-up benchmark
    with tempfile.TemporaryDirectory(dir=folder) as work:
        made, origin = run.make_book(work)
        os.replace(made, os.path.join(folder, BOOK))
    print("%s: %s" % (BOOK, origin))
    return 0


def drawn(pdf, page, size, folder, cache):
    """mutool's page at size (width, height), drawn once."""
    key = (page, size)
    if key not in cache:
        out = os.path.join(folder, "p%d-%dx%d.png" % (page, size[0], size[1]))
        subprocess.run(["mutool", "draw", "-q", "-o", out, "-w", str(size[0]), "-h", str(size[1]), pdf, str(page)],
                       check=True, stderr=subprocess.DEVNULL)
        with pages.Image.open(out) as im:
            cache[key] = im.convert("RGB")
        os.remove(out)
    return cache[key]


def share(part, pdf, page, width, height, x, y, folder, cache):
    """The share of part's pixels that differ from mutool's page at (width, height), cut at (x, y).
    The laid-out size may be a pixel larger than the picture drawn into it, or mutool's fit a
    pixel smaller: the sizes a pixel larger are tried too, and the closest counts."""
    best = None
    for size in ((width, height), (width + 1, height), (width, height + 1), (width + 1, height + 1)):
        ref = drawn(pdf, page, size, folder, cache).crop((x, y, x + part.size[0], y + part.size[1]))
        got = pages.differing_share(part, ref)
        best = got if best is None else min(best, got)
        if best <= LIMIT:
            break
    return best


def check(folder, screens):
    listing = os.path.join(folder, "scroll.txt")
    pdf = os.path.join(folder, BOOK)
    if not os.path.exists(pdf):
        print("no textbook was made (kv_scroll_book did not run): nothing to compare")
        return 0
    if not os.path.exists(listing):
        print("FAILED: kv_main_window_tests kept no scroll steps")
        return 1
    os.makedirs(screens, exist_ok=True)
    steps = {}
    for line in open(listing):
        fields = line.split()
        if len(fields) == 10:
            steps.setdefault(fields[0], []).append([int(v) for v in fields[1:]])
    failures = 0
    cache = {}
    with tempfile.TemporaryDirectory() as work:
        for step in sorted(steps):
            shot = pages.Image.open(os.path.join(folder, step + ".ppm")).convert("RGB")
            shot.save(os.path.join(screens, step + ".png"))
            notes, worst, compared = [], 0.0, 0
            for page, left, top, right, bottom, width, height, x, y in steps[step]:
                if right - left < SMALLEST or bottom - top < SMALLEST:
                    notes.append("p%d %dx%d (too little to compare)" % (page, right - left, bottom - top))
                    continue
                got = share(shot.crop((left, top, right, bottom)), pdf, page, width, height, x, y, work, cache)
                worst = max(worst, got)
                # Only a part with ink on it shows that the right rows are on the screen.
                ref = drawn(pdf, page, (width, height), work, cache).crop((x, y, x + right - left, y + bottom - top))
                compared += sum(ref.convert("L").histogram()[:128]) >= INKED
                notes.append("p%d rows %d-%d of %dx%d at %d,%d: %.2f%%" % (page, y, y + bottom - top, width, height,
                                                                          left, top, 100 * got))
            ok = compared > 0 and worst <= LIMIT
            print("%s%s: %s" % ("" if ok else "FAILED ", step, "; ".join(notes) or "no page in sight") +
                  ("" if compared else " (no ink in sight to compare)"))
            failures += not ok
    print("%d steps, %d failed" % (len(steps), failures))
    return 1 if failures or not steps else 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.join(HERE, "screens"))
    try:
        import pages_as_mutool as pages
    except ImportError:
        print("check-scroll-with-mutool: skipped, no PIL for /usr/bin/python3")
        sys.exit(0)
    if sys.argv[1] == "--make":
        sys.exit(make(sys.argv[2]))
    sys.exit(check(sys.argv[1], sys.argv[2]))
