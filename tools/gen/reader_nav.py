"""The reader's ways around a book, drawn: the scroll bar's picture (the program's PNG resource 349:
the thumb's end cap, body, grip and middle rows at the top, the channel's body and end cap at the
bottom, reader/rules/ReaderNavRules.cpp cuts it) and the quick bar's pictures in the content's
"resources\\Quick" folder: the folded plus button, the unfolded backgrounds of every family in both
directions (pure green is see-through and shapes the window) and the twenty buttons' strips of
three 174-pixel cells (normal, hover, pressed)."""
import os

from PIL import Image, ImageDraw

GREEN = (0, 255, 0)
BAR = (44, 62, 84)
BAR_EDGE = (70, 96, 126)
FACE = (66, 92, 122)
FACE_LIT = (72, 146, 214)
FACE_PRESSED = (40, 56, 78)
INK = (236, 240, 244)
PLUS = (232, 88, 60)

# The scroll bar's picture: width W, height H.
SCROLL_W, SCROLL_H = 12, 48
THUMB = (96, 112, 132, 255)
THUMB_BODY = (120, 136, 156, 255)
GRIP = (60, 72, 90, 255)
MIDDLE = (150, 166, 186, 255)
CHANNEL = (214, 220, 228, 255)
CHANNEL_CAP = (188, 196, 208, 255)


def scroll_picture():
    w, h = SCROLL_W, SCROLL_H
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    half = w // 2
    # Thumb end cap: a half disc.
    draw.ellipse([0, 0, w - 1, w - 1], fill=THUMB)
    draw.rectangle([0, half, w - 1, w - 1], fill=(0, 0, 0, 0))
    # Body row.
    draw.line([0, half, w - 1, half], fill=THUMB_BODY)
    for y in range(half + 1, w):
        draw.line([0, y, w - 1, y], fill=THUMB_BODY)
    # Grip decoration: three dark lines across the body.
    draw.rectangle([0, w, w - 1, 2 * w - 1], fill=THUMB_BODY)
    for y in (w + 3, w + 6, w + 9):
        if y < 2 * w:
            draw.line([2, y, w - 3, y], fill=GRIP)
    # Middle row.
    draw.line([0, 2 * w, w - 1, 2 * w], fill=MIDDLE)
    # Channel body row and end cap.
    body = h - half - 1
    draw.line([0, body, w - 1, body], fill=CHANNEL)
    cap = Image.new("RGBA", (w, w), (0, 0, 0, 0))
    ImageDraw.Draw(cap).ellipse([0, 0, w - 1, w - 1], fill=CHANNEL_CAP)
    image.paste(cap.crop((0, half, w, w)), (0, h - half))
    return image


def button_strip(label, height):
    strip = Image.new("RGB", (174 * 3, height), GREEN)
    draw = ImageDraw.Draw(strip)
    for cell, colour in enumerate((FACE, FACE_LIT, FACE_PRESSED)):
        x = cell * 174
        draw.rectangle([x + 4, 1, x + 169, height - 2], fill=colour, outline=BAR_EDGE)
        draw.text((x + 14, (height - 11) // 2), label, fill=INK)
    return strip


def plus_button(draw, x, y):
    draw.ellipse([x, y, x + 63, y + 63], fill=PLUS, outline=BAR_EDGE)
    draw.rectangle([x + 29, y + 14, x + 34, y + 49], fill=INK)
    draw.rectangle([x + 14, y + 29, x + 49, y + 34], fill=INK)


def folded():
    image = Image.new("RGB", (64, 64), GREEN)
    plus_button(ImageDraw.Draw(image), 0, 0)
    return image


def unfolded(height, downward):
    """174 x height: the column's panel and the plus button at its top-right (downward) or its
    bottom-right (upward); the rest pure green."""
    image = Image.new("RGB", (174, height), GREEN)
    draw = ImageDraw.Draw(image)
    if downward:
        draw.rectangle([0, 76, 173, height - 1], fill=BAR, outline=BAR_EDGE)
        plus_button(draw, 110, 4)
    else:
        draw.rectangle([0, 0, 173, height - 79], fill=BAR, outline=BAR_EDGE)
        plus_button(draw, 110, height - 68)
    return image


BUTTONS = [
    ("QuickBtn_01.bmp", "CONTENTS", 40), ("QuickBtn_02.bmp", "REFERENCE", 40),
    ("QuickBtn_03.bmp", "MY LISTS +", 40), ("QuickBtn_03_1.bmp", "  links", 28),
    ("QuickBtn_03_2.bmp", "  boards", 28), ("QuickBtn_03_3.bmp", "  bookmarks", 28),
    ("QuickBtn_04.bmp", "CLASSROOM +", 40), ("QuickBtn_04_1.bmp", "  timer", 28),
    ("QuickBtn_04_2.bmp", "  dice", 28), ("QuickBtn_04_3.bmp", "  groups", 28),
    ("QuickBtn_04_4.bmp", "  picker", 28), ("QuickBtn_04_5.bmp", "  board", 28),
    ("QuickBtn_05.bmp", "PORTAL", 40), ("QuickBtn_06.bmp", "LISTENING", 40),
    ("QuickBtn_07.bmp", "WORDS", 40), ("QuickBtn_08.bmp", "COURSE", 40),
    ("QuickBtn_09.bmp", "EXTRA 1", 40), ("QuickBtn_10.bmp", "EXTRA 2", 40),
    ("quick_btn_7_sl.bmp", "LECTURE", 40), ("quick_btn_8_ppt.bmp", "SLIDES", 40),
]


def write_pictures(resources, write, bmp_bytes, png_bytes):
    quick = os.path.join(resources, "Quick")
    os.makedirs(quick, exist_ok=True)
    write(os.path.join(quick, "btn_plusmenu_off.bmp"), bmp_bytes(folded()))
    for family, height in (("505", 505), ("582", 585), ("544", 544), ("624", 624)):
        write(os.path.join(quick, "btn_plusmenu_on%s.bmp" % family), bmp_bytes(unfolded(height, False)))
        write(os.path.join(quick, "btn_plusmenu_on%s_1.bmp" % family), bmp_bytes(unfolded(height, True)))
    for name, label, height in BUTTONS:
        write(os.path.join(quick, name), bmp_bytes(button_strip(label, height)))


def write_builtin(folder, write, png_bytes):
    write(os.path.join(folder, "scroll349.png"), png_bytes(scroll_picture()))
