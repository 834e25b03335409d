"""The full-screen reader's tool-bar pictures, named by path in the content's "resources" folder:
the top bar's main menu for both width classes and every course kind, layout and lock, the bottom
bar's page, search and zoom row with its sliders, the clip reader's handle, the slider's value tip
and the page icons' link tip. Each button's face is drawn inside its rectangle of the bars' tables
(reader/rules/ReaderBarRules.cpp); the hover pictures are the same bars with every face lit."""
import os

from PIL import Image, ImageDraw

BAR = (44, 62, 84)
BAR_EDGE = (70, 96, 126)
FACE = (66, 92, 122)
FACE_LIT = (72, 146, 214)
INK = (236, 240, 244)
FIELD = (255, 255, 255)
FIELD_EDGE = (160, 176, 196)
TIP = (38, 50, 66)
GREEN = (0, 255, 0)

# The top bar: (E, S, W, H, G, Q) by class and course kind 11 or the others.
TOP_MEASURES = {
    ("wide", False): (21, 98, 84, 58, 2, 26),
    ("wide", True): (22, 90, 84, 58, 0, 26),
    ("small", False): (44, 63, 62, 52, 18, 20),
    ("small", True): (6, 61, 60, 52, 0, 20),
}
TOP_SIZE = {"wide": (1216, 74), "small": (860, 66)}
TOP_ROWS = {
    "plain": [900, 901, 902, 903, 39910, 905, 906, 907, 908, 32840, 910, 911],
    11: [900, 914, 903, 39910, 905, 906, 907, 908, 32840, 910, 912, 913, 911],
    12: [900, 914, 903, 39910, 905, 906, 907, 908, 32840, 910, 913, 911],
}
LABELS = {
    900: "MENU", 901: "ALL", 902: "1|2", 903: "CAPT", 39910: "COLOR", 905: "LINKS", 906: "BOARD",
    907: "MARK", 908: "PRINT", 32840: "TEXT", 910: "LESSON", 911: "HELP", 912: "", 913: "", 914: "NOTE",
}

# The bottom bar's buttons: (id, wide left, top, width, height, small left, top, width, height).
BOTTOM_BUTTONS = [
    (1201, 16, 11, 32, 32, 12, 9, 25, 25), (1202, 152, 11, 32, 32, 122, 9, 25, 25),
    (1099, 636, 11, 48, 26, 346, 7, 36, 20), (32801, 692, 11, 32, 32, 390, 9, 25, 25),
    (591, 752, 11, 116, 26, 438, 7, 74, 20), (23341, 875, 11, 32, 32, 521, 9, 25, 25),
    (1203, 919, 16, 24, 24, 554, 10, 22, 22), (1204, 1024, 16, 24, 24, 640, 10, 22, 22),
    (6237, 1054, 11, 60, 26, 664, 7, 36, 20), (32851, 1106, 11, 32, 32, 705, 9, 25, 25),
    (1207, 1143, 16, 24, 24, 736, 10, 22, 22),
]
BOTTOM_SIZE = {"wide": (1184, 54), "small": (776, 42)}
FIELDS = (1099, 591, 6237)

CLIP_ROWS = {"cc_": [921, 39910, 39910, 917, 919, 915], "en_": [39910, 39910, 917, 912, 913, 915],
             "en2_": [39910, 39910, 917, 913, 915], "": [39910, 39910, 917]}
CLIP_SIZE = (490, 102)


def text_centred(draw, box, text, fill):
    if not text:
        return
    left, top, right, bottom = draw.textbbox((0, 0), text)
    x = (box[0] + box[2] - (right - left)) // 2 - left
    y = (box[1] + box[3] - (bottom - top)) // 2 - top
    draw.text((x, y), text, fill=fill)


def glyph(draw, command, box, lit, state):
    """A button's face inside box (left, top, right, bottom), lit for the hover picture."""
    l, t, r, b = box
    cx, cy = (l + r) // 2, (t + b) // 2
    s = max(4, min(r - l, b - t) // 4)
    if command in FIELDS:
        draw.rectangle(box, fill=FIELD, outline=FACE_LIT if lit else FIELD_EDGE)
        return
    draw.rounded_rectangle(box, radius=max(3, (b - t) // 6), fill=FACE_LIT if lit else FACE)
    if command in (1201, 1202):
        d = -1 if command == 1201 else 1
        draw.polygon([(cx - d * s, cy - s), (cx + d * s, cy), (cx - d * s, cy + s)], fill=INK)
    elif command == 32801:
        draw.rectangle((cx - s, cy - 1, cx + s // 2, cy + 1), fill=INK)
        draw.polygon([(cx + s // 2, cy - s // 2 - 1), (cx + s + 1, cy), (cx + s // 2, cy + s // 2 + 1)], fill=INK)
    elif command == 23341:
        draw.ellipse((cx - s, cy - s, cx + s // 2, cy + s // 2), outline=INK, width=2)
        draw.line((cx + s // 2, cy + s // 2, cx + s, cy + s), fill=INK, width=3)
    elif command in (1203, 1204):
        draw.rectangle((cx - s, cy - 1, cx + s, cy + 1), fill=INK)
        if command == 1204:
            draw.rectangle((cx - 1, cy - s, cx + 1, cy + s), fill=INK)
    elif command == 32851:
        draw.line((cx, cy - s, cx, cy + s), fill=INK, width=2)
        draw.polygon([(cx - s // 2, cy - s + 2), (cx, cy - s - 2), (cx + s // 2, cy - s + 2)], fill=INK)
        draw.polygon([(cx - s // 2, cy + s - 2), (cx, cy + s + 2), (cx + s // 2, cy + s - 2)], fill=INK)
    elif command == 1207:
        # The padlock: its shackle closed when locked, open when unlocked.
        draw.rectangle((cx - s, cy - 1, cx + s, cy + s), fill=INK)
        shift = 0 if state == "lock" else s
        draw.arc((cx - s + 2 + shift, cy - s - 2, cx + s - 2 + shift, cy + 3), 180, 360, fill=INK, width=2)
    elif command == 920:
        draw.polygon([(cx - s, cy + s // 2), (cx, cy - s // 2), (cx + s, cy + s // 2)], fill=INK)
    elif command == 916:
        for i in range(3):
            draw.line((cx - 14, t + 9 + i * 5, cx + 14, t + 9 + i * 5), fill=INK, width=2)
    else:
        text_centred(draw, (l, t + (b - t) // 2, r, b - 4), LABELS.get(command, str(command)), INK)
        draw.rounded_rectangle((cx - 9, t + 7, cx + 9, t + (b - t) // 2 - 1), radius=3, outline=INK, width=2)


def top_bar(cls, kind, two_pages, lock, lit):
    w, h = TOP_SIZE[cls]
    image = Image.new("RGB", (w, h), BAR)
    draw = ImageDraw.Draw(image)
    draw.line((0, h - 1, w, h - 1), fill=BAR_EDGE)
    e, s, bw, bh, g, q = TOP_MEASURES[(cls, kind == 11)]
    row = TOP_ROWS.get(kind, TOP_ROWS["plain"])
    for k, command in enumerate(row):
        box = (e + k * s, 9, e + k * s + bw - 1, 8 + bh - 2)
        glyph(draw, command, box, lit, lock)
        if command == 902 and two_pages:
            draw.rectangle((box[0] + 4, box[1] + 4, box[0] + 10, box[1] + 10), fill=INK)
        if command == 902 and lock == "lock":
            draw.rectangle((box[2] - 10, box[1] + 4, box[2] - 4, box[1] + 10), outline=INK)
    left = e + (len(row) - 1) * s + bw + g
    glyph(draw, 920, (left, 16, left + q - 1, 15 + q - 2), lit, lock)
    return image


def bottom_bar(cls, lock, lit):
    w, h = BOTTOM_SIZE[cls]
    image = Image.new("RGB", (w, h), BAR)
    draw = ImageDraw.Draw(image)
    draw.line((0, 0, w, 0), fill=BAR_EDGE)
    wide = cls == "wide"
    for button in BOTTOM_BUTTONS:
        command = button[0]
        l, t, bw, bh = button[1:5] if wide else button[5:9]
        glyph(draw, command, (l, t + 1, l + bw - 1, t + bh - 2), lit, lock)
    return image


def track(width, height, on):
    image = Image.new("RGB", (width, height), BAR)
    draw = ImageDraw.Draw(image)
    mid = height // 2
    draw.rounded_rectangle((2, mid - 3, width - 3, mid + 3), radius=3, fill=FACE_LIT if on else (24, 34, 46))
    return image


def thumb(width, height):
    image = Image.new("RGB", (width, height), BAR)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 2, width - 1, height - 3), radius=width // 3, fill=INK, outline=FACE_LIT)
    return image


def clip_handle(kind, left_aligned, lit):
    image = Image.new("RGBA" if not lit else "RGB", CLIP_SIZE, (119, 119, 119, 255) if not lit else (119, 119, 119))
    draw = ImageDraw.Draw(image)
    x = 0 if left_aligned else (CLIP_SIZE[0] - 111) // 2
    draw.rounded_rectangle((0, 30, CLIP_SIZE[0] - 1, CLIP_SIZE[1] - 1), radius=8, fill=BAR)
    glyph(draw, 916, (x, 0, x + 110, 28), lit, "")
    for k, command in enumerate(CLIP_ROWS[kind]):
        glyph(draw, command, (16 + k * 78, 41, 16 + k * 78 + 67, 90), lit, "")
    return image


def slider_tip():
    image = Image.new("RGB", (110, 40), GREEN)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, 109, 32), radius=6, fill=TIP)
    draw.polygon([(49, 32), (55, 39), (61, 32)], fill=TIP)
    return image


def link_tip():
    image = Image.new("RGB", (170, 40), GREEN)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, 169, 32), radius=6, fill=(255, 252, 230), outline=(180, 160, 90))
    draw.polygon([(79, 32), (85, 39), (91, 32)], fill=(255, 252, 230))
    return image


def close_button(pressed):
    image = Image.new("RGBA", (18, 18), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse((0, 0, 17, 17), fill=((200, 70, 60) if pressed else (150, 150, 150)) + (255,))
    draw.line((5, 5, 12, 12), fill=(255, 255, 255, 255), width=2)
    draw.line((12, 5, 5, 12), fill=(255, 255, 255, 255), width=2)
    return image


def pictures():
    """Every bar picture as (path below "resources", image)."""
    out = []
    for cls in ("wide", "small"):
        small = "small_" if cls == "small" else ""
        for lock in ("unlock", "lock"):
            for two in (False, True):
                layout = "2page_" if two else ""
                for state, lit in (("normal", False), ("over", True)):
                    out.append(("Main/btn_mainmenu_%s%s%s_%s.bmp" % (layout, small, state, lock),
                                top_bar(cls, 0, two, lock, lit)))
            for kind, suffix in ((11, "2"), (12, "3")):
                for state, lit in (("normal", False), ("over", True)):
                    out.append(("Main/btn_mainmenu_%s%s_%s_%s.bmp" % (small, state, suffix, lock),
                                top_bar(cls, kind, False, lock, lit)))
            s = "_small" if cls == "small" else ""
            for state, lit in (("normal", False), ("over", True)):
                out.append(("Main/btn_progress%s_%s_%s.bmp" % (s, state, lock), bottom_bar(cls, lock, lit)))
    out.append(("Main/bar_progress_off.bmp", track(400, 25, False)))
    out.append(("Main/bar_progress_on.bmp", track(400, 25, True)))
    out.append(("Main/bar_progress_small_off.bmp", track(160, 21, False)))
    out.append(("Main/bar_progress_small_on.bmp", track(160, 21, True)))
    out.append(("Main/btn_progress.bmp", thumb(14, 25)))
    out.append(("Main/btn_progress_small.bmp", thumb(12, 21)))
    out.append(("Main/bar_viewer_zoom.bmp", track(76, 25, False)))
    out.append(("Main/bar_viewer_zoom_small.bmp", track(60, 21, False)))
    out.append(("Main/btn_viewer_zoom.bmp", thumb(12, 25)))
    out.append(("Main/btn_viewer_zoom_small.bmp", thumb(10, 21)))
    for kind in CLIP_ROWS:
        out.append(("Main/btn_tool_popup_%shandle.png" % kind, clip_handle(kind, False, False)))
        out.append(("Main/btn_tool_popup_%shandle_l.png" % kind, clip_handle(kind, True, False)))
        out.append(("Main/btn_tool_popup_%spre.bmp" % kind, clip_handle(kind, False, True)))
    up = Image.new("RGB", TOP_SIZE["wide"], BAR)
    ImageDraw.Draw(up).line((0, 73, 1216, 73), fill=BAR_EDGE)
    out.append(("Main/btn_tool_popup_up.bmp", up))
    out.append(("Main/tooltip_pageinfo.bmp", slider_tip()))
    out.append(("icon/tooltip_link.bmp", link_tip()))
    out.append(("icon/btn_tooltip_close_nor.png", close_button(False)))
    out.append(("icon/btn_tooltip_close_pre.png", close_button(True)))
    return out


def write_pictures(resources, write, bmp_bytes, png_bytes):
    for path, image in pictures():
        target = os.path.join(resources, *path.split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        write(target, png_bytes(image) if path.endswith(".png") else bmp_bytes(image))
