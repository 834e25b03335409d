#!/usr/bin/env python3
"""Draws the classroom tests' two mark pictures, 841 x 743 with transparency: a red ring brushed by
hand (right) and a red stroke from the lower left to the upper right (wrong). The same bytes every
run; the pictures are kept in resources/ and compiled into the program.

    tools/gen/test_marks.py FOLDER
"""
import math
import sys

from PIL import Image, ImageDraw

W, H = 841, 743
RED = (222, 30, 30)


def brush(draw, points, widths):
    """Round dabs along the points, each of its own width: a stroke that swells and thins."""
    for (x, y), w in zip(points, widths):
        r = w / 2
        draw.ellipse((x - r, y - r, x + r, y + r), fill=RED + (255,))


def ring():
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    cx, cy, rx, ry = W / 2, H / 2, W * 0.40, H * 0.40
    points, widths = [], []
    steps = 900
    # A little more than a turn, starting at the top and overlapping its start, as a hand draws.
    for i in range(steps):
        t = -math.pi / 2 + 2.15 * math.pi * i / steps
        wobble = 1 + 0.03 * math.sin(3 * t) + 0.02 * math.sin(7 * t)
        points.append((cx + rx * wobble * math.cos(t), cy + ry * wobble * math.sin(t)))
        widths.append(30 + 26 * math.sin(math.pi * i / steps))
    brush(draw, points, widths)
    return image


def stroke():
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    x0, y0, x1, y1 = W * 0.12, H * 0.86, W * 0.88, H * 0.12
    steps = 600
    points = [(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps + 18 * math.sin(math.pi * i / steps))
              for i in range(steps)]
    widths = [24 + 40 * math.sin(math.pi * i / steps) for i in range(steps)]
    brush(draw, points, widths)
    return image


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    ring().save(folder + "/test_mark_right.png", optimize=True)
    stroke().save(folder + "/test_mark_wrong.png", optimize=True)


if __name__ == "__main__":
    main()
