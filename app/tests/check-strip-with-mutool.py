#!/usr/bin/env python3
"""The pictures of Kaviro.exe's page strip against mutool.

  check-strip-with-mutool.py FOLDER
      FOLDER holds what kv_app_thumbs_tests kept: strip.txt, one line per picture
      "SHOT.png PDF PAGE LEFT TOP SIZE" (the strip's client area, the book, the page, the cell's
      corner in the shot and the thumbnail size). mutool draws the page fitted into SIZE x SIZE;
      the strip shows it in the cell's picture area (5 in from the left, top and right, centred,
      its bottom on the area's bottom). At most 2 % of its pixels may differ by more than 48 in a
      channel (the render tolerance), the best of the places within two pixels of that.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

LIMIT = 0.02
THRESHOLD = 48


def host_path(path):
    return path[2:].replace("\\", "/") if path[:2].upper() == "Z:" else path


def main():
    folder = sys.argv[1]
    listing = os.path.join(folder, "strip.txt")
    if not os.path.exists(listing):
        print("no strip.txt: the strip's test did not run")
        return 77
    work = tempfile.mkdtemp()
    failures = checked = 0
    for line in open(listing, encoding="utf-8").read().splitlines():
        if not line.strip():
            continue
        shot, pdf, page, left, top, size = line.split("\t")
        page, left, top, size = int(page), int(left), int(top), int(size)
        out = os.path.join(work, "p.png")
        subprocess.run(["mutool", "draw", "-q", "-w", str(size), "-h", str(size), "-o", out, host_path(pdf), str(page)],
                       check=True, stderr=subprocess.DEVNULL)
        theirs = np.asarray(Image.open(out).convert("RGB")).astype(int)
        ours = np.asarray(Image.open(os.path.join(folder, shot)).convert("RGB")).astype(int)
        h, w = theirs.shape[:2]
        x0 = left + 5 + (size - w) // 2
        y0 = top + 5 + size - h
        best = 1.0
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                x, y = x0 + dx, y0 + dy
                if x < 0 or y < 0 or y + h > ours.shape[0] or x + w > ours.shape[1]:
                    continue
                part = ours[y:y + h, x:x + w]
                share = float((np.abs(part - theirs).max(axis=2) > THRESHOLD).mean())
                best = min(best, share)
        ok = best <= LIMIT
        print("%s %s page %d (%d x %d): %.2f %% of the pixels differ" % ("ok  " if ok else "FAIL", shot, page, w, h,
                                                                         best * 100))
        failures += not ok
        checked += 1
    print("%d passed, %d failed" % (checked - failures, failures))
    return 1 if failures or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
