#!/usr/bin/env python3
"""The print dialog's preview against mutool: the page rectangle of the preview as the screen
showed it (kv_main_window_tests writes preview.ppm and preview.txt) is compared with mutool's
drawing of the page at that size and turn. Inside the rectangle's one-pixel frame at most 2 % of
the pixels may differ by more than 48 in a channel."""
import os
import subprocess
import sys
import tempfile


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    # P6, width, height, maxval, each ended by one blank, then the samples.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError(f"{path}: not an 8-bit P6 image")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at:at + width * height * 3]


def main():
    folder = sys.argv[1]
    geometry = os.path.join(folder, "preview.txt")
    if not os.path.exists(geometry):
        print("no preview was kept (the Wine test skipped): nothing to compare")
        return 0
    name, page, left, top, right, bottom, turn = open(geometry).read().split()
    left, top, right, bottom, turn = int(left), int(top), int(right), int(bottom), int(turn)
    width, height, shot = read_ppm(os.path.join(folder, "preview.ppm"))
    w, h = right - left, bottom - top
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "page.ppm")
        subprocess.run(["mutool", "draw", "-q", "-o", out, "-w", str(w), "-h", str(h), "-R", str(turn),
                        os.path.join(folder, name), page], check=True)
        mw, mh, drawn = read_ppm(out)
    if abs(mw - w) > 1 or abs(mh - h) > 1:
        print(f"mutool drew {mw}x{mh}, the preview's page is {w}x{h}")
        return 1
    compared = differing = 0
    for y in range(1, min(h, mh) - 1):
        for x in range(1, min(w, mw) - 1):
            a = ((top + y) * width + left + x) * 3
            b = (y * mw + x) * 3
            compared += 1
            if max(abs(shot[a + i] - drawn[b + i]) for i in range(3)) > 48:
                differing += 1
    share = differing / compared if compared else 1
    print(f"preview page {w}x{h} at ({left},{top}), turn {turn}: {differing} of {compared} pixels "
          f"differ by more than 48 ({share:.2%})")
    return 0 if compared and share <= 0.02 else 1


if __name__ == "__main__":
    sys.exit(main())
