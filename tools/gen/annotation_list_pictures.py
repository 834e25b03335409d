#!/usr/bin/env python3
"""Draws the annotation list's own pictures: flat, the same bytes on every run.

  annotation_list_pictures.py DIR   write into DIR the icons annot_NNN.ico (the image list's 538
                                    to 554, 474, 477 and 491, the window's 216, the Option
                                    button's 138, the tool strip toggle's 470 and 471) and the
                                    tool buttons' strips annot_tool_NNN.bmp (478 to 489: three
                                    30 x 30 cells, normal, under the mouse and pressed, black the
                                    transparent colour), and a stamp file done.txt
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from skin_pictures import bmp_bytes, ico_bytes, write  # noqa: E402

# Icon id: (colour, letter). The image list's order: reply, the three modes, the thirteen types,
# the default.
ICONS = {
    538: ((120, 120, 120), "R"), 543: ((60, 110, 200), "P"), 544: ((60, 160, 90), "D"),
    545: ((170, 90, 170), "A"), 540: ((235, 205, 0), "H"), 539: ((250, 190, 40), "N"),
    541: ((200, 40, 40), "L"), 542: ((200, 90, 40), "P"), 546: ((30, 120, 220), "U"),
    547: ((40, 90, 200), "R"), 548: ((40, 160, 160), "E"), 551: ((60, 60, 60), "I"),
    552: ((220, 40, 120), "S"), 554: ((20, 20, 160), "T"), 474: ((140, 70, 20), "M"),
    477: ((90, 90, 160), "F"), 491: ((30, 30, 30), "X"), 553: ((150, 150, 150), "O"),
    216: ((60, 110, 200), "A"), 138: ((110, 110, 110), "="), 470: ((110, 110, 110), "+"),
    471: ((110, 110, 110), "-"),
}

# Tool strips by bitmap id: the tool's initials.
TOOLS = {482: "T", 483: "Tb", 488: "St", 489: "Fa", 478: "H", 479: "U", 480: "S", 481: "N", 484: "R",
         485: "E", 486: "L", 487: "P"}


def icon(size, colour, letter):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((1, 1, size - 1, size - 1), radius=max(2, size // 5), fill=colour + (255,))
    font = ImageFont.load_default()
    box = draw.textbbox((0, 0), letter, font=font)
    w, h = box[2] - box[0], box[3] - box[1]
    ink = (30, 30, 30, 255) if sum(colour) > 500 else (255, 255, 255, 255)
    draw.text(((size - w) / 2 - box[0], (size - h) / 2 - box[1]), letter, font=font, fill=ink)
    return image


def tool_strip(glyph):
    image = Image.new("RGB", (90, 30), (0, 0, 0))
    draw = ImageDraw.Draw(image)
    font = ImageFont.load_default()
    faces = [(245, 245, 245), (230, 240, 255), (255, 214, 120)]
    for cell, face in enumerate(faces):
        x = cell * 30
        draw.rounded_rectangle((x + 1, 1, x + 28, 28), radius=4, fill=face,
                               outline=None if cell == 0 else (120, 120, 120))
        box = draw.textbbox((0, 0), glyph, font=font)
        w, h = box[2] - box[0], box[3] - box[1]
        draw.text((x + (30 - w) / 2 - box[0], (30 - h) / 2 - box[1]), glyph, font=font, fill=(30, 30, 30))
    return image


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for number, (colour, letter) in ICONS.items():
        sizes = [32, 16] if number == 216 else [16]
        write(os.path.join(folder, "annot_%d.ico" % number), ico_bytes([icon(s, colour, letter) for s in sizes]))
    for number, glyph in TOOLS.items():
        write(os.path.join(folder, "annot_tool_%d.bmp" % number), bmp_bytes(tool_strip(glyph)))
    write(os.path.join(folder, "done.txt"), b"annotation list pictures\n")


if __name__ == "__main__":
    main()
