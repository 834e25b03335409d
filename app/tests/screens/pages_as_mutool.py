#!/usr/bin/python3
"""Kaviro.exe started with a document shows its page as mutool draws it.

Each case starts the program under Wine with a file (and a start page), waits until the
window's page stops changing, keeps a screenshot in build/windows/screenshots/ and compares
the page's pixels with `mutool draw -w W -h H` at the shown size: at most 2% of the pixels
may differ by more than 48 in a channel, after aligning within one pixel. Frames, shadows and
the background are the book's and stay out. Suppressions (name<TAB>reason) excuse a case with
its reason; the corpus cases are skipped with a message when the corpus is absent.

Cases with commands send them to the window once its page has settled (through SEND_COMMAND,
as the menu would: the rotations) and compare the page turned as mutool turns it (-R).

Step cases run one program through several commands and check the screen after each: the four
layout commands, each followed by a quarter turn either way (90 and 270 degrees), the zooms (fit
width in every layout; fit height, 100, 150 and 400 percent in the single page and one column
layouts) and the history's Back and Forward. Every page shown whole is compared with the page of the document
whose shape it has (a two-page spread, its pages side by side at one scale and each centred on
the taller one, with the two pages it holds); each step names the page that must be among them.

Usage: pages_as_mutool.py KAVIRO_EXE SCREENSHOT_DIR [SUPPRESSIONS [SEND_COMMAND]]
(DISPLAY must be set)
"""
import os
import subprocess
import sys
import tempfile
import time

try:
    from PIL import Image, ImageChops
except ImportError:
    print("pages_as_mutool: skipped, no PIL for /usr/bin/python3")
    sys.exit(0)

BACKGROUND = (119, 119, 119)  # the viewer's forced background in the test prefix
LIMIT = 0.02
# A whole page's width over height is its page's within a pixel in either direction; a page cut
# by the window's edge has lost more.
SHAPE_TOLERANCE = 0.006


def write_pdf(objs, path):
    """Writes the objects (numbered from 1 in order, object 1 the catalog) as a PDF file with its
    cross-reference table; answers the path."""
    out = b"%PDF-1.4\n"
    offsets = []
    for i, o in enumerate(objs):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, o)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)
    return path


def make_fixture(folder):
    """Three pages: portrait letter, landscape, and a 400 x 600 page turned by /Rotate 90."""
    pages = [(612, 792, b"0 0 1 rg 72 72 200 300 re f 1 0 0 rg 300 500 200 200 re f"),
             (792, 612, b"0 0.6 0 rg 50 50 692 80 re f 0 0 0 RG 8 w 100 300 m 700 500 l S"),
             (400, 600, b"1 0.5 0 rg 40 40 120 400 re f 0 0 1 rg 200 450 150 100 re f")]
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"]
    for i, (w, h, content) in enumerate(pages):
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R >>"
                    % (w, h, len(objs) + 2))
        objs.append(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
    plain = write_pdf(objs, os.path.join(folder, "plain.pdf"))
    fixture = os.path.join(folder, "mixed.pdf")
    subprocess.run(["qpdf", plain, "--rotate=+90:3", fixture], check=True)
    return fixture


def shot(path):
    subprocess.run(["import", "-window", "root", path], check=True)
    return Image.open(path).convert("RGB")


def page_box(im):
    """The bounding box of what is not background between the menu bar and the status bar
    (the book's page with its frame; one page is shown)."""
    w, h = im.size
    px = im.load()

    def bg(p):
        return all(abs(p[i] - BACKGROUND[i]) < 4 for i in range(3))

    top, bottom = 42, h - 32
    if sum(1 for y in range(top, bottom, 8) for x in range(0, w, 8) if bg(px[x, y])) < 50:
        return None  # no viewer window with its background on the screen
    # Every second pixel of every second row, as bytes of the mask (set: 255).
    mask = foreground(im).tobytes()
    xs, ys = [], []
    for y in range(top, bottom, 2):
        row = mask[y * w + 4:y * w + w - 4:2]
        first = row.find(b"\xff")
        if first >= 0:
            xs += [4 + 2 * first, 4 + 2 * row.rfind(b"\xff")]
            ys.append(y)
    if not xs:
        return None
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    # Exact edges: the scan above steps by two pixels.
    while x0 > 0 and not bg(px[x0 - 1, (y0 + y1) // 2]):
        x0 -= 1
    while x1 < w - 1 and not bg(px[x1 + 1, (y0 + y1) // 2]):
        x1 += 1
    while y0 > top and not bg(px[(x0 + x1) // 2, y0 - 1]):
        y0 -= 1
    while y1 < bottom and not bg(px[(x0 + x1) // 2, y1 + 1]):
        y1 += 1
    return x0, y0, x1 + 1, y1 + 1


def over(diff, threshold):
    """How many pixels of an RGB difference image differ by more than threshold in a channel
    (counted by PIL: the pages are large and a Python loop over them took most of the run)."""
    r, g, b = diff.split()
    return sum(ImageChops.lighter(ImageChops.lighter(r, g), b).histogram()[threshold + 1:])


def differing_share(a, b):
    best = 1.0
    w = min(a.size[0], b.size[0]) - 2
    h = min(a.size[1], b.size[1]) - 2
    core = b.crop((1, 1, 1 + w, 1 + h))
    for dx in (0, 1, 2):
        for dy in (0, 1, 2):
            part = a.crop((dx, dy, dx + w, dy + h))
            bad = over(ImageChops.difference(part, core), 48)
            best = min(best, bad / float(w * h))
    return best


def foreground(im):
    """A mask (mode L, 255 where set) of the pixels that are not the background."""
    diff = ImageChops.difference(im, Image.new("RGB", im.size, BACKGROUND))
    r, g, b = diff.split()
    return ImageChops.lighter(ImageChops.lighter(r, g), b).point(lambda v: 255 if v >= 4 else 0)


def settled_shot(path):
    """The screen once the page's box and pixels have not changed for a second and a half (up to
    two minutes): a shot every half second, so that a quick page is not waited for long."""
    previous = None
    same = 0
    im = None
    deadline = time.time() + 120
    while time.time() < deadline:
        time.sleep(0.5)
        im = shot(path)
        box = page_box(im)
        if box and previous is not None and box == previous[0] and \
                ImageChops.difference(im.crop(box), previous[1]).getbbox() is None:
            same += 1
            if same >= 3:
                break
        else:
            same = 0
        previous = (box, im.crop(box)) if box else None
    return im


def run_case(exe, name, pdf, page, screens, suppressed, commands=(), rotate=0, sender=None):
    args = ["wine", exe, subprocess.run(["winepath", "-w", pdf], capture_output=True, text=True).stdout.strip()]
    if page > 1:
        args.append("/page:%d" % page)
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    path = os.path.join(screens, name + ".png")
    try:
        im = settled_shot(path)
        if commands:
            subprocess.run(["wine", sender] + [str(c) for c in commands], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            im = settled_shot(path)
    finally:
        proc.kill()
        proc.wait()
        time.sleep(2)  # the window goes before the next program starts
    box = page_box(im) if im else None
    if not box:
        return name, None, "no page on the screen"
    page_im = im.crop(box)
    w, h = page_im.size
    share = mutool_share(page_im, pdf, page, rotate, os.path.join(screens, name + "-mutool.png"))
    return name, share, "%dx%d at %d,%d" % (w, h, box[0], box[1])


def components(im, zoomed=False):
    """The boxes of what is not background between the menu bar and the status bar, split first
    into bands of rows and then, within each band, into runs of columns."""
    w, h = im.size
    px = im.load()

    def bg(p):
        return all(abs(p[i] - BACKGROUND[i]) < 4 for i in range(3))

    top, bottom = 42, h - 32
    # The window's border and a scroll bar stay out: columns near the sides that are not
    # background in (nearly) every row.
    # (A zoomed page larger than the view fills those columns too, with paper: white is never
    # chrome there.)
    def chrome(x):
        rows = range(top, bottom, 4)
        if zoomed and sum(1 for y in rows if px[x, y] == (255, 255, 255)) > 0.5 * len(rows):
            return False
        return sum(1 for y in rows if not bg(px[x, y])) > 0.95 * len(rows)

    left, right = 0, w
    while left < 32 and chrome(left):
        left += 1
    while right > w - 32 and chrome(right - 1):
        right -= 1
    # The mask as bytes (set: 255), by rows and by columns.
    fg = foreground(im)
    mask = fg.tobytes()
    by_columns = fg.transpose(Image.TRANSPOSE).tobytes()
    rows = [b"\xff" in mask[y * w + left:y * w + right:3] for y in range(top, bottom)]
    boxes = []
    y = 0
    while y < len(rows):
        if not rows[y]:
            y += 1
            continue
        y0 = y
        while y < len(rows) and rows[y]:
            y += 1
        band = (top + y0, top + y)
        cols = [b"\xff" in by_columns[x * h + band[0]:x * h + band[1]:3] for x in range(0, right)]
        x = left
        while x < right:
            if not cols[x]:
                x += 1
                continue
            x0 = x
            while x < right and cols[x]:
                x += 1
            # The exact rows of this run of columns, read at a quarter, a half and three quarters
            # of its width: the two pages of a spread may differ in height.
            # (one row beyond the band, as page_box reaches the status bar's first row)
            probes = [x0 + (x - x0) * q // 4 for q in (1, 2, 3)]
            ys = [yy for yy in range(band[0], min(band[1] + 1, h)) if any(not bg(px[c, yy]) for c in probes)]
            # Cut by the left side of the view: not a whole page (a page cut at the top or the
            # bottom has lost its shape, which check_shown_pages compares). One that runs past the
            # right side is kept for the zoomed steps, which compare its visible part.
            if ys and (x0 >= left if zoomed else x0 > left):
                boxes.append((x0, min(ys), x, max(ys) + 1))
    return boxes, (left, top, right, bottom)


def page_sizes(pdf, rotate, folder):
    """Each page's width and height in points as mutool draws it turned by rotate (at 72 dpi, a
    pixel a point)."""
    pattern = os.path.join(folder, "shape-%d.png")
    subprocess.run(["mutool", "draw", "-q", "-r", "72", "-R", str(rotate), "-o", pattern, pdf], check=True,
                   stderr=subprocess.DEVNULL)
    sizes = {}
    page = 1
    while os.path.exists(pattern % page):
        with Image.open(pattern % page) as drawn:
            sizes[page] = drawn.size
        os.remove(pattern % page)
        page += 1
    return sizes


def mutool_share(part, pdf, page, rotate, ref_path, size=None):
    """How much of part differs from mutool's page at part's size. The page's shown rectangle
    may be a pixel narrower or shorter than the image drawn into it (the layout's frame takes the
    last column or row), so mutool also draws the page one pixel larger, and the closer of the
    pictures counts. With size (width, height), part is the top-left corner of the page shown at
    that size, and is compared with the same corner of mutool's page."""
    w, h = size or part.size
    share = None
    for rw, rh in ((w, h), (w + 1, h), (w, h + 1), (w + 1, h + 1)):
        candidate = ref_path + ".try.png"
        subprocess.run(["mutool", "draw", "-q", "-o", candidate, "-w", str(rw), "-h", str(rh), "-R", str(rotate),
                        pdf, str(page)], check=True, stderr=subprocess.DEVNULL)
        with Image.open(candidate) as drawn:
            drawn = drawn.convert("RGB")
            if size:
                drawn = drawn.crop((0, 0) + part.size)
            got = differing_share(part, drawn)
        if share is None or got < share:
            share = got
            os.replace(candidate, ref_path)
    if os.path.exists(ref_path + ".try.png"):
        os.remove(ref_path + ".try.png")
    return share


def check_shown_pages(im, pdf, rotate, want_page, name, screens, zoom=None):
    """Compares every whole page on the screen; (worst share, pages compared, text). With a zoom
    (a percent, or "width" for fit width) a page larger than the view, shown from its top-left
    corner, is compared by its visible part: the wanted page at that zoom (96 pixels an inch at
    100%), or at the width it is shown at."""
    sizes = page_sizes(pdf, rotate, screens)
    worst, seen, notes = 0.0, [], []
    boxes, (left, top, right, bottom) = components(im, zoom is not None)
    for i, (x0, y0, x1, y1) in enumerate(boxes):
        w, h = x1 - x0, y1 - y0
        if w < 40 or h < 40:
            continue
        shape = w / float(h)
        # One page, or a spread of two neighbours side by side at one scale, each at its own
        # height and centred on the taller one. Parts: (page, left, top, width, height).
        fits = []
        for p, (pw, ph) in sizes.items():
            if abs(pw / float(ph) - shape) / (pw / float(ph)) < SHAPE_TOLERANCE:
                fits.append([(p, 0, 0, w, h)])
        for p in sizes:
            if p + 1 in sizes:
                (aw, ah), (bw, bh) = sizes[p], sizes[p + 1]
                tall = float(max(ah, bh))
                spread = (aw + bw) / tall
                if abs(spread - shape) / spread < SHAPE_TOLERANCE:
                    k = h / tall
                    left = int(round(aw * k))
                    ha, hb = int(round(ah * k)), int(round(bh * k))
                    fits.append([(p, 0, (h - ha) // 2, left, ha), (p + 1, left, (h - hb) // 2, w - left, hb)])
        # A zoomed step's page that reaches the view's bottom or right side is the wanted page cut
        # there, whatever its cut shape happens to look like.
        if zoom is not None and want_page not in seen and y0 >= top and \
                (y1 >= bottom - 2 or x1 >= right - 2) and want_page in sizes:
            # The visible part, kept clear of the scroll bars along the view's right and bottom.
            pw, ph = sizes[want_page]
            scale = w / float(pw) if zoom == "width" else zoom / 100.0 * 96 / 72
            part = im.crop((x0, y0, min(x1, right - 24), min(y1, bottom - 24)))
            share = mutool_share(part, pdf, want_page, rotate,
                                 os.path.join(screens, "%s-%d-p%d-mutool.png" % (name, i, want_page)),
                                 (int(round(pw * scale)), int(round(ph * scale))))
            worst = max(worst, share)
            seen.append(want_page)
            notes.append("p%d top-left %dx%d of %dx%d at %d,%d %.2f%%" % (
                want_page, part.size[0], part.size[1], int(round(pw * scale)), int(round(ph * scale)), x0, y0, 100 * share))
            continue
        if len(fits) != 1 or (zoom is not None and x0 == left):
            continue  # cut by the window's edge (or not a page)
        for page, left, top, pw, ph in fits[0]:
            part = im.crop((x0 + left, y0 + top, x0 + left + pw, y0 + top + ph))
            share = mutool_share(part, pdf, page, rotate, os.path.join(screens, "%s-%d-p%d-mutool.png" % (name, i, page)))
            worst = max(worst, share)
            seen.append(page)
            notes.append("p%d %dx%d at %d,%d %.2f%%" % (page, pw, ph, x0 + left, y0 + top, 100 * share))
    if want_page not in seen:
        worst = None
    return worst, seen, "; ".join(notes) or "no whole page on the screen"


def run_steps(exe, name, pdf, steps, screens, sender):
    """One program over pdf; each step sends its commands and checks the pages on the screen.
    Steps: (label, commands, rotation, page that must be shown[, zoom for check_shown_pages])."""
    args = ["wine", exe, subprocess.run(["winepath", "-w", pdf], capture_output=True, text=True).stdout.strip()]
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    results = []
    try:
        settled_shot(os.path.join(screens, name + ".png"))
        for label, commands, rotate, want, *zoom in steps:
            subprocess.run(["wine", sender] + [str(c) for c in commands], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            step = "%s-%s" % (name, label)
            im = settled_shot(os.path.join(screens, step + ".png"))
            share, _, where = check_shown_pages(im, pdf, rotate, want, step, screens, *zoom)
            results.append((step, share, where))
    finally:
        proc.kill()
        proc.wait()
        time.sleep(2)
    return results


def main():
    exe, screens = sys.argv[1], sys.argv[2]
    suppressed = {}
    if len(sys.argv) > 3 and os.path.exists(sys.argv[3]):
        for line in open(sys.argv[3], encoding="utf-8"):
            if line.strip() and not line.startswith("#"):
                key, _, reason = line.rstrip("\n").partition("\t")
                suppressed[key] = reason
    os.makedirs(screens, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="kaviro-pages-")
    fixture = make_fixture(folder)
    sender = sys.argv[4] if len(sys.argv) > 4 else None
    cases = [("fixture-p1", fixture, 1), ("fixture-p2-landscape", fixture, 2),
             ("fixture-p3-rotate90", fixture, 3)]
    # The rotation commands: Clockwise (32814), its tool-bar twin (324) twice, Counterclockwise (32815).
    commanded = []
    if sender:
        commanded = [("fixture-p1-clockwise", fixture, 1, (32814,), 90),
                     ("fixture-p2-twice-clockwise", fixture, 2, (324, 324), 180),
                     ("fixture-p1-counterclockwise", fixture, 1, (32815,), 270)]
    corpus = os.environ.get("KAVIRO_CORPUS", "/var/cache/kaviro/corpus-dev")
    for name, file, page in [("r-intro-p3", "r--R-intro.pdf", 3), ("gnuplot-p40", "gnuplot--gnuplot.pdf", 40),
                             ("cjk-ko-doc-p1", "tl-lang-korean--cjk-ko-doc.pdf", 1)]:
        path = os.path.join(corpus, file)
        if os.path.exists(path):
            cases.append((name, path, page))
        else:
            print("%s: skipped, %s is not in the corpus" % (name, file))
    failures = 0
    runs = [(name, pdf, page, (), 0) for name, pdf, page in cases] + commanded
    results = [run_case(exe, name, pdf, page, screens, suppressed, commands, rotate, sender)
               for name, pdf, page, commands, rotate in runs]
    if sender:
        # Each layout at the first page and fit page (100% first, so that fit page is set anew
        # for the spread), then Clockwise, then Counterclockwise twice.
        for mode, command in ((1, 32803), (2, 32804), (3, 32859), (4, 32860)):
            results += run_steps(exe, "fixture-mode%d" % mode, fixture,
                                 [("upright", (command, 32796, 32775, 32779), 0, 1),
                                  ("clockwise", (32814,), 90, 1),
                                  ("counterclockwise", (32815, 32815), 270, 1)], screens, sender)
        # The zooms from the first page: fit width in every layout, and in the single page and
        # one column layouts fit height and 100, 150 and 400 percent (each page larger than the
        # view compared by its visible top-left part).
        zooms = [("fit-width", (32823, 32796), 0, 1, "width"), ("fit-height", (32851, 32796), 0, 1),
                 ("zoom100", (32775, 32796), 0, 1, 100), ("zoom150", (32777, 32796), 0, 1, 150),
                 ("zoom400", (32785, 32796), 0, 1, 400)]
        for mode, command in ((1, 32803), (3, 32859)):
            results += run_steps(exe, "fixture-zoom-mode%d" % mode, fixture,
                                 [("fit-page", (command, 32796, 32775, 32779), 0, 1)] + zooms, screens, sender)
        for mode, command in ((2, 32804), (4, 32860)):
            results += run_steps(exe, "fixture-zoom-mode%d" % mode, fixture,
                                 [("fit-width", (command, 32796, 32775, 32823), 0, 1)], screens, sender)
        # The history: pages visited one at a time (each view settles and is recorded), then
        # Back twice and Forward once.
        results += run_steps(exe, "fixture-history", fixture,
                             [("page1", (32803, 32796, 32775, 32779), 0, 1), ("page2", (32772,), 0, 2),
                              ("page3", (32772,), 0, 3), ("back", (32831,), 0, 2), ("back-again", (32831,), 0, 1),
                              ("forward", (32829,), 0, 2)], screens, sender)
    for name, share, where in results:
        ok = share is not None and share <= LIMIT
        if not ok and name in suppressed:
            print("%s: suppressed (%s): %s %s" % (name, suppressed[name], where, share))
            continue
        print("%s: %s, %s differ" % (name, where, "-" if share is None else "%.2f%%" % (100 * share)))
        if not ok:
            failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
