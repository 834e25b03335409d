#!/usr/bin/env python3
"""Draws the project's own skin and the content pictures of the reader's windows: simple flat
pictures, the same bytes on every run (so that the names made from them stay).

  skin_pictures.py OUT            write OUT/Resource/Image (the skin that Kaviro.exe copies into
                                  the user's skin folder) and OUT/resources (content pictures
                                  the windows name by path)
  skin_pictures.py --builtin-progress DIR
                                  write the progress window's built-in pictures, the program's
                                  bitmap resources 229 (plain) to 232 (pushed), and the scroll
                                  bar's PNG resource 349 (scroll349.png), into DIR
  skin_pictures.py --panel-icons DIR
                                  write the side panels' icons, the program's icon resources
                                  161 (the bookmark list's rows) and 184 (the bookmark panel's
                                  window), as DIR/bookmark_list.ico and DIR/bookmark_window.ico
  skin_pictures.py --check DIR    recompute the name of every skin picture in DIR: each must be
                                  the digest of its bytes (MD5, then five more rounds over the
                                  digest, upper-case hexadecimal); exit 1 when one is not

Every skin picture is stored under that digest, which is the only name the program accepts.
The skin's files name them; each window's pictures are added to PICTURES at the sizes it uses.
"""
import hashlib
import io
import os
import struct
import sys

from PIL import Image, ImageDraw

import reader_bars
import reader_nav

GREEN = (0, 255, 0)  # the colour key of skinned windows: drawn transparent
INK = (52, 72, 96)
PAPER = (236, 240, 244)
ACCENT = (64, 132, 196)


def digest_text(data):
    digest = hashlib.md5(data).digest()
    for _ in range(5):
        digest = hashlib.md5(digest).digest()
    return digest.hex().upper()


def bmp_bytes(image):
    out = io.BytesIO()
    image.convert("RGB").save(out, "BMP")
    return out.getvalue()


def logo(width, height):
    """A flat badge: a rounded band with an open book drawn in lines."""
    image = Image.new("RGB", (width, height), PAPER)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((1, 1, width - 2, height - 2), radius=min(width, height) // 6, fill=ACCENT)
    cx, cy, s = height // 2 + 4, height // 2, height // 3
    draw.polygon([(cx - s, cy - s // 2), (cx, cy - s // 3), (cx, cy + s), (cx - s, cy + s // 2)], fill=PAPER)
    draw.polygon([(cx + s, cy - s // 2), (cx, cy - s // 3), (cx, cy + s), (cx + s, cy + s // 2)], fill=PAPER)
    for i in range(3):
        y = cy - height // 8 + i * height // 8
        draw.rectangle((height + 6, y, width - height // 2 - 6 * i, y + max(1, height // 16)), fill=PAPER)
    return image


def arrow(size, direction):
    """A dark triangle on the colour key, pointing right, left, up or down."""
    image = Image.new("RGB", (size, size), GREEN)
    draw = ImageDraw.Draw(image)
    a, b, m = size // 4, size * 3 // 4, size // 2
    points = {
        "right": [(a, a), (b, m), (a, b)],
        "left": [(b, a), (a, m), (b, b)],
        "down": [(a, a), (b, a), (m, b)],
        "up": [(a, b), (b, b), (m, a)],
    }[direction]
    draw.polygon(points, fill=INK)
    return image


def progress_box(kind):
    """The progress window's pictures, 340 x 50: a rounded panel on the colour key with the bar's
    track (its first column in the filled colour) and a Cancel square; kind "plain", "over" and
    "pushed" light or darken the square, "cleared" shows the panel without bar or square."""
    image = Image.new("RGB", (340, 50), GREEN)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, 339, 49), radius=9, fill=INK, outline=ACCENT)
    if kind != "cleared":
        draw.rectangle((12, 23, 307, 27), fill=(30, 42, 58))
        draw.rectangle((12, 23, 12, 27), fill=ACCENT)
        face = {"plain": (80, 102, 128), "over": ACCENT, "pushed": (30, 42, 58)}[kind]
        draw.rectangle((318, 14, 333, 29), fill=face)
        draw.line((322, 18, 329, 25), fill=PAPER, width=2)
        draw.line((329, 18, 322, 25), fill=PAPER, width=2)
    return image


def builtin_progress(kind):
    """The built-in look's pictures at its table's places: the bar at (10, 21) 300 x 6 with its
    filled colour in the first column, Cancel at (321, 15) 16 x 17, on a 340 x 50 panel."""
    image = Image.new("RGB", (340, 50), GREEN)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, 339, 49), radius=6, fill=INK, outline=(96, 120, 148))
    if kind != "cleared":
        draw.rectangle((10, 21, 309, 26), fill=(28, 40, 56))
        draw.rectangle((10, 21, 10, 26), fill=ACCENT)
        face = {"plain": (72, 96, 124), "over": (96, 140, 188), "pushed": (24, 36, 52)}[kind]
        draw.rectangle((321, 15, 336, 31), fill=face)
        draw.line((325, 19, 332, 27), fill=PAPER, width=2)
        draw.line((332, 19, 325, 27), fill=PAPER, width=2)
    return image


def loading_picture(step, start_up):
    """A frame of the loading animation: an arc of a ring turned by one seventh a step, on a
    transparent field (the start-up pictures in the paper colour, the others in the accent)."""
    image = Image.new("RGBA", (96, 96), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    colour = PAPER if start_up else ACCENT
    draw.ellipse((8, 8, 87, 87), outline=colour + (70,), width=10)
    start = step * 360 // 7 - 90
    draw.arc((8, 8, 87, 87), start, start + 100, fill=colour + (255,), width=10)
    return image


def page_button(direction, pressed):
    """The reader's page button: a translucent dark tab with a light chevron (left or right)."""
    image = Image.new("RGBA", (48, 96), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((2, 2, 45, 93), radius=12, fill=INK + ((200 if pressed else 120),))
    cx, cy = 24, 48
    points = [(cx + 8, cy - 16), (cx - 8, cy), (cx + 8, cy + 16)]
    if direction == "right":
        points = [(2 * cx - x, y) for x, y in points]
    draw.line(points, fill=PAPER + (255,), width=5, joint="curve")
    return image


def notice_picture():
    """The notice of a chapter whose content is missing: a band with a warning sign and lines."""
    image = Image.new("RGBA", (320, 64), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((1, 1, 318, 62), radius=14, fill=(196, 64, 52, 230))
    draw.polygon([(32, 14), (50, 48), (14, 48)], fill=PAPER + (255,))
    draw.rectangle((31, 24, 33, 38), fill=(196, 64, 52, 255))
    draw.rectangle((31, 41, 33, 44), fill=(196, 64, 52, 255))
    for i, width in enumerate((220, 180)):
        draw.rounded_rectangle((70, 20 + i * 16, 70 + width, 27 + i * 16), radius=3, fill=PAPER + (255,))
    return image


def sign_button(sign):
    """A round popup button of the full-screen sub-skin on the colour key with a plus or minus sign or
    a house."""
    image = Image.new("RGB", (40, 40), GREEN)
    draw = ImageDraw.Draw(image)
    draw.ellipse((2, 2, 37, 37), fill=ACCENT)
    if sign == "home":
        # A house: the home page's button.
        draw.polygon(((20, 9), (30, 19), (10, 19)), fill=PAPER)
        draw.rectangle((13, 19, 27, 29), fill=PAPER)
        draw.rectangle((18, 23, 22, 29), fill=ACCENT)
        return image
    draw.rectangle((11, 18, 28, 21), fill=PAPER)
    if sign == "+":
        draw.rectangle((18, 11, 21, 28), fill=PAPER)
    return image


def png_bytes(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=False)
    return out.getvalue()


TITLE_BLUE = (0, 125, 197)


def title_button(kind):
    """A title-bar button strip of two 30 x 30 cells on the colour key (the title colour shows
    through): normal, then hot with a light disc behind the sign."""
    image = Image.new("RGB", (60, 30), GREEN)
    draw = ImageDraw.Draw(image)
    for cell in range(2):
        x = cell * 30
        if cell == 1:
            draw.ellipse((x + 2, 2, x + 27, 27), fill=(64, 160, 220))
        if kind == "close":
            draw.line((x + 9, 9, x + 20, 20), fill=(255, 255, 255), width=3)
            draw.line((x + 20, 9, x + 9, 20), fill=(255, 255, 255), width=3)
        else:
            draw.arc((x + 10, 6, x + 20, 16), 180, 90, fill=(255, 255, 255), width=3)
            draw.line((x + 15, 16, x + 15, 19), fill=(255, 255, 255), width=3)
            draw.rectangle((x + 14, 22, x + 16, 24), fill=(255, 255, 255))
    return image


def title_icons(count=8):
    """The strip of 30 x 30 title icons on the colour key: a white page with a number of lines."""
    image = Image.new("RGB", (30 * count, 30), GREEN)
    draw = ImageDraw.Draw(image)
    for i in range(count):
        x = i * 30
        draw.rectangle((x + 6, 4, x + 23, 25), fill=(255, 255, 255))
        for line in range(i % 4 + 1):
            draw.line((x + 9, 9 + line * 4, x + 20, 9 + line * 4), fill=TITLE_BLUE, width=2)
    return image


def popup_button(width, label, pressed):
    """A popup's picture button: a rounded band with its label, white with a blue edge, or blue
    when pressed."""
    image = Image.new("RGBA", (width, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    fill = TITLE_BLUE if pressed else (255, 255, 255)
    ink = (255, 255, 255) if pressed else TITLE_BLUE
    draw.rounded_rectangle((0, 0, width - 1, 31), radius=8, fill=fill + (255,), outline=TITLE_BLUE + (255,), width=2)
    left, top, right, bottom = draw.textbbox((0, 0), label)
    draw.text(((width - (right - left)) // 2 - left, (32 - (bottom - top)) // 2 - top), label, fill=ink + (255,))
    return image


def colour_selected():
    """The current colour's ring: the face colour shows through the colour key inside it."""
    image = Image.new("RGB", (82, 82), (244, 249, 252))
    draw = ImageDraw.Draw(image)
    draw.ellipse((1, 1, 80, 80), fill=(215, 215, 215))
    draw.ellipse((5, 5, 76, 76), fill=GREEN)
    return image


# The popups' buttons: (name, width, label).
POPUP_BUTTONS = [
    ("ok", 82, "OK"),
    ("cancel", 82, "Cancel"),
    ("yes", 82, "Yes"),
    ("no", 82, "No"),
    ("open", 82, "Open"),
    ("save", 82, "Save"),
    ("completion", 82, "Done"),
    ("savequit", 94, "Save, quit"),
    ("justquit", 94, "Quit"),
    ("selectall", 106, "All"),
    ("delete", 72, "Delete"),
    ("add", 72, "Add"),
]


def sized_button(width, height, label, pressed):
    """A picture button of any size: a rounded band like popup_button's; "search" draws a
    magnifier, "pause" two bars, anything else its label."""
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    fill = TITLE_BLUE if pressed else (255, 255, 255)
    ink = (255, 255, 255) if pressed else TITLE_BLUE
    draw.rounded_rectangle((0, 0, width - 1, height - 1), radius=min(8, height // 3), fill=fill + (255,),
                           outline=TITLE_BLUE + (255,), width=2)
    if label == "search":
        r = width // 4
        cx, cy = width // 2 - 2, height // 2 - 2
        draw.ellipse((cx - r, cy - r, cx + r, cy + r), outline=ink + (255,), width=2)
        draw.line((cx + r - 1, cy + r - 1, width - 6, height - 6), fill=ink + (255,), width=3)
    elif label == "pause":
        draw.rectangle((width // 2 - 5, 6, width // 2 - 2, height - 7), fill=ink + (255,))
        draw.rectangle((width // 2 + 2, 6, width // 2 + 5, height - 7), fill=ink + (255,))
    else:
        left, top, right, bottom = draw.textbbox((0, 0), label)
        draw.text(((width - (right - left)) // 2 - left, (height - (bottom - top)) // 2 - top), label,
                  fill=ink + (255,))
    return image


# The search panel's and the text tool's popups' picture buttons: (name, width, height, label).
SIZED_POPUP_BUTTONS = [
    ("search", 26, 26, "search"),
    ("searchpause", 26, 26, "pause"),
    ("srchcopy_search", 104, 104, "Search"),
    ("srchcopy_copy", 104, 104, "Copy"),
    ("srchcopy_highlight", 104, 104, "Highlight"),
    ("external_1naver", 282, 52, "Naver"),
    ("external_2daum", 282, 52, "Daum"),
    ("external_3google", 282, 52, "Google"),
    ("external_5naverdic", 282, 52, "Naver Dictionary"),
]


def select_boxes():
    """The progress list's check boxes: two 28 x 28 cells (unchecked, checked) on the colour key."""
    image = Image.new("RGB", (56, 28), GREEN)
    draw = ImageDraw.Draw(image)
    for cell in range(2):
        x = cell * 28
        draw.rectangle((x + 5, 5, x + 22, 22), fill=(255, 255, 255), outline=TITLE_BLUE, width=2)
        if cell:
            draw.line((x + 9, 14, x + 13, 18), fill=TITLE_BLUE, width=3)
            draw.line((x + 13, 18, x + 19, 9), fill=TITLE_BLUE, width=3)
    return image


def page_link_icon(blackboard):
    """A page icon's picture (drawn at four times its size at 100 %): a green board with chalk lines,
    or a blue chain link."""
    image = Image.new("RGBA", (96, 96), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    if blackboard:
        draw.rounded_rectangle((4, 12, 91, 83), radius=8, fill=(120, 80, 40, 255))
        draw.rectangle((12, 20, 83, 75), fill=(30, 110, 60, 255))
        for y in (32, 46, 60):
            draw.line((20, y, 74, y), fill=(235, 235, 235, 255), width=4)
    else:
        draw.ellipse((2, 2, 93, 93), fill=TITLE_BLUE + (255,))
        draw.rounded_rectangle((18, 36, 54, 60), radius=12, outline=(255, 255, 255, 255), width=7)
        draw.rounded_rectangle((42, 36, 78, 60), radius=12, outline=(255, 255, 255, 255), width=7)
    return image


def popup_pictures(resources):
    """The popup dialogs' pictures, named by path in the resources folder."""
    write(os.path.join(resources, "btn_popup_close.bmp"), bmp_bytes(title_button("close")))
    write(os.path.join(resources, "btn_popup_help.bmp"), bmp_bytes(title_button("help")))
    write(os.path.join(resources, "icon_popup_title.bmp"), bmp_bytes(title_icons()))
    for name, width, label in POPUP_BUTTONS:
        write(os.path.join(resources, "btn_popup_%s_nor.png" % name), png_bytes(popup_button(width, label, False)))
        write(os.path.join(resources, "btn_popup_%s_pre.png" % name), png_bytes(popup_button(width, label, True)))
    for name, width, height, label in SIZED_POPUP_BUTTONS:
        for state, pressed in (("nor", False), ("pre", True)):
            write(os.path.join(resources, "btn_popup_%s_%s.png" % (name, state)),
                  png_bytes(sized_button(width, height, label, pressed)))
    write(os.path.join(resources, "btn_selectbox.bmp"), bmp_bytes(select_boxes()))
    os.makedirs(os.path.join(resources, "icon"), exist_ok=True)
    write(os.path.join(resources, "icon", "icon_link_blackboard.png"), png_bytes(page_link_icon(True)))
    write(os.path.join(resources, "icon", "icon_link_mylink.png"), png_bytes(page_link_icon(False)))
    os.makedirs(os.path.join(resources, "Draw"), exist_ok=True)
    write(os.path.join(resources, "Draw", "btn_popup_tool_color_selected.bmp"), bmp_bytes(colour_selected()))


def ico_bytes(images):
    """An icon file of 32-bit pictures (RGBA images), each with an all-clear AND mask: the alpha
    channel decides."""
    entries = []
    for image in images:
        w, h = image.size
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        body = bytearray()
        for y in reversed(range(h)):  # bottom-up
            for x in range(w):
                r, g, b, a = image.getpixel((x, y))
                body += bytes((b, g, r, a))
        mask = bytes(((w + 31) // 32) * 4 * h)
        entries.append((w, h, header + bytes(body) + mask))
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for w, h, data in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, _, data in entries:
        out += data
    return bytes(out)


def bookmark_icon(size, ribbon):
    """A page with a coloured ribbon hanging from its top edge: the bookmark panel's icons."""
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    s = size / 16.0
    draw.rectangle((round(2 * s), round(1 * s), round(13 * s) - 1, round(15 * s) - 1), fill=(255, 255, 255, 255),
                   outline=TITLE_BLUE + (255,))
    left, right = round(8 * s), round(12 * s) - 1
    bottom = round(11 * s)
    draw.polygon([(left, round(1 * s)), (right, round(1 * s)), (right, bottom), ((left + right) / 2, bottom - round(2 * s)),
                  (left, bottom)], fill=ribbon + (255,))
    return image


def panel_icons(folder):
    """The bookmark panel's icons: 161 for the list's rows, 184 for its window."""
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "bookmark_list.ico"), ico_bytes([bookmark_icon(16, (255, 0, 0))]))
    write(os.path.join(folder, "bookmark_window.ico"),
          ico_bytes([bookmark_icon(32, (255, 0, 0)), bookmark_icon(16, (255, 0, 0))]))


BUILTIN_PROGRESS = [(229, "plain"), (230, "cleared"), (231, "over"), (232, "pushed")]



PROGRESS_BOX = [("Plain", "plain"), ("Over", "over"), ("Pushed", "pushed"), ("Cleared", "cleared")]
PROGRESS_BUTTONS = [
    "TITLE, 12, 3, 296, 19",
    "MESSAGE, 12, 29, 296, 18",
    "PROGRESS, 12, 23, 296, 5",
    "CANCEL, 318, 14, 16, 16",
]


# (section, key) -> the picture. The skin file names each by its digest.
PICTURES = [
    (("Logo", "Normal"), lambda: logo(200, 48)),
    (("Logo", "FullScreen"), lambda: logo(160, 40)),
    (("Logo", "Newspaper"), lambda: logo(180, 44)),
    (("Logo", "Splash"), lambda: logo(400, 240)),
    (("PageTurnHandle", "Next"), lambda: arrow(32, "right")),
    (("PageTurnHandle", "Prev"), lambda: arrow(32, "left")),
    (("PageTurnHandle", "NextV"), lambda: arrow(32, "down")),
    (("PageTurnHandle", "PrevV"), lambda: arrow(32, "up")),
]

STRINGS = [
    ("IDS_TITLE_DOWNLOADING", "Fetching the book"),
    ("IDS_TITLE_DOC_OPENING", "Opening the book"),
]

# The full-screen sub-skin's popup buttons over the reader's pages: (command name, picture, place).
FULL_SCREEN_POPUP_BUTTONS = [
    ("ZOOM_IN", lambda: sign_button("+"), "RT,4,4"),
    ("ZOOM_OUT", lambda: sign_button("-"), "RB,4,4"),
    ("LOGO", lambda: sign_button("home"), "LT,4,4"),
]

HOME_PAGE = "http://localhost/kaviro/home.html"


def write(path, data):
    """Writes only when the bytes differ, so that file times (and the copy at start-up) stay."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def generate(out):
    image_dir = os.path.join(out, "Resource", "Image")
    os.makedirs(image_dir, exist_ok=True)
    os.makedirs(os.path.join(out, "resources"), exist_ok=True)
    # The loading window's frames, named by path in the resources folder.
    loading = os.path.join(out, "resources", "loading")
    os.makedirs(loading, exist_ok=True)
    popup_pictures(os.path.join(out, "resources"))
    for step in range(7):
        write(os.path.join(loading, "loading%d.png" % (step + 1)), png_bytes(loading_picture(step, False)))
        write(os.path.join(loading, "initloading%d.png" % (step + 1)), png_bytes(loading_picture(step, True)))
    # The reader's page buttons and chapter notice, named by path in the resources folder.
    main = os.path.join(out, "resources", "Main")
    os.makedirs(main, exist_ok=True)
    for direction in ("left", "right"):
        for state in ("normal", "pressed"):
            write(os.path.join(main, "btn_page_%s_%s.png" % (direction, state)),
                  png_bytes(page_button(direction, state == "pressed")))
    write(os.path.join(out, "resources", "notice_notcopied.png"), png_bytes(notice_picture()))
    # The full-screen reader's tool bars, their slider tip and the page icons' link tip.
    reader_bars.write_pictures(os.path.join(out, "resources"), write, bmp_bytes, png_bytes)
    # The quick bar's folded and unfolded backgrounds and its buttons.
    reader_nav.write_pictures(os.path.join(out, "resources"), write, bmp_bytes, png_bytes)
    # The full-screen sub-skin: the popup buttons of the reader's page window.
    full_screen = ""
    for number, (command, draw, place) in enumerate(FULL_SCREEN_POPUP_BUTTONS, 1):
        data = bmp_bytes(draw())
        name = digest_text(data) + ".bmp"
        write(os.path.join(image_dir, name), data)
        full_screen += "[PopupButton-%02d]\r\nCmd=%s\r\nImg=%s\r\nPos=%s\r\n" % (number, command, name, place)
    write(os.path.join(image_dir, "FullScreen.skn"), full_screen.encode("ascii"))
    sections = {}
    for (section, key), draw in PICTURES:
        data = bmp_bytes(draw())
        name = digest_text(data) + ".bmp"
        write(os.path.join(image_dir, name), data)
        sections.setdefault(section, []).append((key, name))
    # The progress window's button map, which the skin names as its progress box.
    box = "[Images]\r\n"
    for key, kind in PROGRESS_BOX:
        data = bmp_bytes(progress_box(kind))
        name = digest_text(data) + ".bmp"
        write(os.path.join(image_dir, name), data)
        box += "%s=%s\r\n" % (key, name)
    box += "[Buttons]\r\nNumOfButtons=%d\r\n" % len(PROGRESS_BUTTONS)
    for number, spec in enumerate(PROGRESS_BUTTONS, 1):
        box += "%02d=%s\r\n" % (number, spec)
    box += "[Button-01]\r\nType=TEXT\r\nBold=1\r\n"
    box += "[View]\r\nTransparency=96\r\nTransparentColor=0,255,0\r\n"
    write(os.path.join(image_dir, "ProgressBox.ini"), box.encode("ascii"))
    sections["Skin"] = [("ProgressBox", "ProgressBox.ini"), ("FullScreen", "FullScreen.skn")]
    sections["String"] = list(STRINGS)
    sections["URL"] = [("HomePage", HOME_PAGE)]
    sections["URLX"] = [("HomePage", digest_text(HOME_PAGE.encode("ascii")))]
    # The user's own settings rule: the shipped skin overrides none of them.
    sections["Preferences"] = []
    sections["Panel"] = []
    text = ""
    for section, entries in sections.items():
        text += "[%s]\r\n" % section
        for key, value in entries:
            text += "%s=%s\r\n" % (key, value)
    write(os.path.join(image_dir, "TavroReader.skn"), text.encode("ascii"))


def check(folder):
    bad = []
    count = 0
    for name in sorted(os.listdir(folder)):
        base, ext = os.path.splitext(name)
        if ext.lower() not in (".bmp", ".png", ".gif", ".jpg"):
            continue
        count += 1
        with open(os.path.join(folder, name), "rb") as f:
            if digest_text(f.read()) != base:
                bad.append(name)
    for name in bad:
        print("not the digest of its bytes: %s" % name)
    print("%d pictures, %d named by their digest" % (count, count - len(bad)))
    return 1 if bad or count == 0 else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        sys.exit(check(sys.argv[2]))
    if len(sys.argv) == 3 and sys.argv[1] == "--panel-icons":
        panel_icons(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == "--builtin-progress":
        os.makedirs(sys.argv[2], exist_ok=True)
        for number, kind in BUILTIN_PROGRESS:
            write(os.path.join(sys.argv[2], "progress%d.bmp" % number), bmp_bytes(builtin_progress(kind)))
        reader_nav.write_builtin(sys.argv[2], write, png_bytes)
        return
    if len(sys.argv) == 2:
        generate(sys.argv[1])
        return
    print(__doc__, file=sys.stderr)
    sys.exit(2)


if __name__ == "__main__":
    main()
