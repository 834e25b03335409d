#!/usr/bin/env python3
"""Checks the PostScript files that kv_book_print_tests left in DIR (listed in printed.tsv).
Ghostscript renders each at the printer's resolution; the place on the paper where the book put
the page, inside the printable area, must look like mutool's drawing of the page at the book's
resolution and rotation: at most 2 % of its pixels may differ by more than 48 in a component
(the render-compare tolerance), and its share of ink may differ from mutool's by at most a
quarter. A page printed blank, or somewhere else, fails, unless print-suppressions.tsv beside
this script names it with its reason.

A row may name the sheet of a PostScript file of several pages as a 15th column (its key in the
suppressions is then "file#sheet"); "--dpi N" renders every sheet at N dpi instead of the
printer's, with the page's place and mutool's resolution scaled alike."""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

THRESHOLD = 48
LIMIT = 0.02
SLACK = 2
# A printed page is an A4 sheet at up to 1200 dpi.
Image.MAX_IMAGE_PIXELS = None


def host_path(path):
    return path[2:] if path[:2].upper() == "Z:" else path


def suppressions():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "print-suppressions.tsv")
    out = {}
    for line in open(path):
        if line.strip() and not line.startswith("#"):
            name, reason = line.rstrip("\n").split("\t", 1)
            out[name] = reason
    return out


def scaled(value, scale):
    return int(round(value * scale))


def main(folder, render_dpi=None):
    known = suppressions()
    listing = os.path.join(folder, "printed.tsv")
    rows = [line.rstrip("\n").split("\t") for line in open(listing) if line.strip()]
    if not rows:
        sys.exit("nothing printed in " + listing)
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for row in rows:
            name, pdf, page, dpi, resolution, rotation, x, y, w, h, offx, offy, pw, ph = row[:14]
            sheet = int(row[14]) if len(row) > 14 else 0
            key = "%s#%d" % (name, sheet) if sheet else name
            scale = render_dpi / float(dpi) if render_dpi else 1.0
            dpi, rotation = render_dpi or int(dpi), int(rotation)
            x, y, w, h, offx, offy, pw, ph = (scaled(int(v), scale) for v in (x, y, w, h, offx, offy, pw, ph))
            if render_dpi:
                resolution = "%g" % (float(resolution) * scale)
            paper_png = os.path.join(tmp, "paper.png")
            page_png = os.path.join(tmp, "page.png")
            # At a lower resolution than the printer's, Ghostscript smooths as mutool does.
            smooth = ["-dTextAlphaBits=4", "-dGraphicsAlphaBits=4"] if render_dpi else []
            only = ["-dFirstPage=%d" % sheet, "-dLastPage=%d" % sheet] if sheet else []
            subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r%d" % dpi] +
                           smooth + only + ["-sOutputFile=" + paper_png, os.path.join(folder, name)], check=True)
            subprocess.run(["mutool", "draw", "-q", "-r", resolution, "-R", str(rotation), "-o",
                            page_png, host_path(pdf), page], check=True, stderr=subprocess.DEVNULL)
            paper = np.asarray(Image.open(paper_png).convert("RGB"), dtype=np.int16)
            ours = np.asarray(Image.open(page_png).convert("RGB"), dtype=np.int16)
            # The page's place, inside the printable area and the paper, in paper pixels.
            left, top = max(x, offx, 0), max(y, offy, 0)
            right = min(x + min(w, ours.shape[1]), offx + pw, paper.shape[1])
            bottom = min(y + min(h, ours.shape[0]), offy + ph, paper.shape[0])
            if right <= left or bottom <= top:
                print("%s: the page lies outside the printable area" % key)
                failures += 1
                continue
            # With --dpi the page may lie up to SLACK pixels from its place (rounding at two
            # resolutions): the best of those places counts, and the margin it needs is left out.
            slack = SLACK if render_dpi else 0
            share, moved = 2.0, (0, 0)
            for dy in range(-slack, slack + 1):
                for dx in range(-slack, slack + 1):
                    there = paper[top + slack + dy:bottom - slack + dy, left + slack + dx:right - slack + dx]
                    here = ours[top - y + slack:bottom - y - slack, left - x + slack:right - x - slack]
                    differs = float((np.abs(there - here).max(axis=2) > THRESHOLD).mean())
                    if differs < share:
                        share, moved, printed, drawn = differs, (dx, dy), there, here
            ink = float((drawn.min(axis=2) < 128).mean())
            printed_ink = float((printed.min(axis=2) < 128).mean())
            # On a page of little ink a blank print would stay under the limit: the ink must be
            # there too.
            ok = share <= LIMIT and abs(printed_ink - ink) <= 0.25 * ink + 0.001
            verdict = "ok" if ok else "suppressed: " + known[key] if key in known else "DIFFERS"
            print("%-28s %4d dpi page %4d x %-4d at %5d,%-5d%s differs %6.3f %% (ink %5.1f %%, printed %5.1f %%) %s"
                  % (key, dpi, w, h, x, y, " moved %+d,%+d" % moved if slack else "", share * 100, ink * 100,
                     printed_ink * 100, verdict))
            failures += verdict == "DIFFERS"
    if failures:
        sys.exit("%d printed page(s) differ from mutool's" % failures)


if len(sys.argv) == 4 and sys.argv[1] == "--dpi":
    main(sys.argv[3], int(sys.argv[2]))
else:
    main(sys.argv[1])
