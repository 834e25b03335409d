#!/usr/bin/python3
"""Kaviro.exe started with a document shows its page as mutool draws it.

Each program starts under Wine with a file (and a start page); once the window's page stops
changing, a screenshot is kept in build/windows/screenshots/ and the page's pixels are compared
with `mutool draw -w W -h H` at the shown size: at most 2% of the pixels may differ by more than
48 in a channel, after aligning within one pixel. Frames, shadows and the background are the
book's and stay out. Suppressions (name<TAB>reason) excuse a case with its reason; the corpus
cases are skipped with a message when the corpus is absent.

With SEND_COMMAND the same program then goes through steps: each sends its commands to the
window (as the menu would) and checks the screen once it has settled. Three programs over the
fixture: the first turns page 1 both ways and goes through the four layouts, each followed by a
quarter turn either way (90 and 270 degrees), and the zooms (fit width in every layout; fit
height, 100, 150 and 400 percent in the single page and one column layouts); the second turns
page 2 twice; the third goes through the history's Back and Forward. Every page shown whole is
compared with the page of the document whose shape it has (a two-page spread, its pages side by
side at one scale and each centred on the taller one, with the two pages it holds); each step
names the page that must be among them. A page larger than the view is compared by what the view
shows of it, cut to the view's client rectangle that SEND_COMMAND reads from the window (the
scroll bars and the grey around a narrower page stay out). --corpus-steps takes the textbooks
through the layouts and zooms too (tools/pages-as-mutool). --only=REGEX checks only the cases
whose names it finds (the other steps' commands are still sent, so that each checked step starts
from the same state; programs without such a case are not started).

Usage: pages_as_mutool.py [--corpus-steps] [--only=REGEX] KAVIRO_EXE SCREENSHOT_DIR [SUPPRESSIONS [SEND_COMMAND]]
(DISPLAY must be set)
"""
import io
import os
import re
import subprocess
import sys
import tempfile
import time

try:
    from PIL import Image, ImageChops
except ImportError:
    print("pages_as_mutool: skipped, no PIL for /usr/bin/python3")
    sys.exit(0)
try:
    from PIL import ImageGrab
except ImportError:
    ImageGrab = None

BACKGROUND = (119, 119, 119)  # the viewer's forced background in the test prefix
LIMIT = 0.02
# A whole page's width over height is its page's within a pixel in either direction; a page cut
# by the window's edge has lost more.
SHAPE_TOLERANCE = 0.006
# How long the page must hold still to count as painted (the render workers have finished).
SETTLED = 1.5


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


def make_annotation_fixtures(folder):
    """Page 1 with every annotation subtype, made by mutool (every-annotation.js); and the same
    annotations without their appearance streams, taken out by qpdf's JSON update, as a program
    that writes no appearances leaves them. Answers the two paths, or None without the tools."""
    made = os.path.join(folder, "annotations.pdf")
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "annotations", "tests",
                          "every-annotation.js")
    try:
        subprocess.run(["mutool", "run", script, made], check=True, capture_output=True)
        listing = subprocess.run(["qpdf", "--json-output", made, "-"], check=True,
                                 capture_output=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    import json
    objects = json.loads(listing)["qpdf"][1]
    update = {}
    for key, obj in objects.items():
        value = obj.get("value")
        if isinstance(value, dict) and value.get("/Type") == "/Annot" and "/AP" in value:
            value = dict(value)
            del value["/AP"]
            update[key] = {"value": value}
    bare = os.path.join(folder, "annotations-no-ap.pdf")
    patch = os.path.join(folder, "no-ap.json")
    with open(patch, "w") as f:
        json.dump({"qpdf": [{"jsonversion": 2, "pushedinheritedpageresources": False,
                             "calledgetallpages": False, "maxobjectid": 0}, update]}, f)
    subprocess.run(["qpdf", made, "--update-from-json=" + patch, bare], check=True)
    return made, bare


def grab():
    """The screen, read straight from the X server (an external screenshot program took a good
    part of a second a shot under load)."""
    if ImageGrab is not None:
        try:
            return ImageGrab.grab(xdisplay=os.environ.get("DISPLAY")).convert("RGB")
        except OSError:
            pass
    out = subprocess.run(["import", "-window", "root", "ppm:-"], check=True, capture_output=True).stdout
    return Image.open(io.BytesIO(out)).convert("RGB")


def shot(path):
    """The screen now, also saved to path."""
    im = grab()
    im.save(path)
    return im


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
    """The smallest share of b's pixels (less a one-pixel border) that differ from a's by more
    than 48 in a channel, over the shifts of up to one pixel either way; the unshifted pair first,
    and no further shift once one matches exactly."""
    best = 1.0
    w = min(a.size[0], b.size[0]) - 2
    h = min(a.size[1], b.size[1]) - 2
    core = b.crop((1, 1, 1 + w, 1 + h))
    for dx, dy in sorted(((dx, dy) for dx in (0, 1, 2) for dy in (0, 1, 2)), key=lambda d: d != (1, 1)):
        part = a.crop((dx, dy, dx + w, dy + h))
        bad = over(ImageChops.difference(part, core), 48)
        best = min(best, bad / float(w * h))
        if bad == 0:
            break
    return best


def foreground(im):
    """A mask (mode L, 255 where set) of the pixels that are not the background."""
    diff = ImageChops.difference(im, Image.new("RGB", im.size, BACKGROUND))
    r, g, b = diff.split()
    return ImageChops.lighter(ImageChops.lighter(r, g), b).point(lambda v: 255 if v >= 4 else 0)


def settled_shot(path, proc=None):
    """The screen once the page's box and pixels have not changed for a second and a half (up to
    two minutes, or until proc ends), read every quarter of a second, so that a quick page is not
    waited for long; saved to path, as the screenshot the comparison is made on."""
    previous = None
    since = None
    im = None
    deadline = time.time() + 120
    while time.time() < deadline and (proc is None or proc.poll() is None):
        time.sleep(0.25)
        im = grab()
        box = page_box(im)
        now = time.time()
        if box and previous is not None and box == previous[0] and \
                ImageChops.difference(im.crop(box), previous[1]).getbbox() is None:
            if now - since >= SETTLED:
                break
        else:
            since = now
            previous = (box, im.crop(box)) if box else None
    if im is not None:
        im.save(path)
    return im


def components(im, zoomed=False, view=None):
    """The boxes of what is not background in the view, split first into bands of rows and then,
    within each band, into runs of columns. The view is its client rectangle on the screen (left,
    top, right, bottom) when the program told it; otherwise what lies between the menu bar and
    the status bar, less the window's border and the scroll bars as far as they can be told from
    the pixels."""
    w, h = im.size
    px = im.load()

    def bg(p):
        return all(abs(p[i] - BACKGROUND[i]) < 4 for i in range(3))

    if view:
        return boxes_in(im, px, bg, view, zoomed, 0), view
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
    # (one row beyond the band, as page_box reaches the status bar's first row)
    return boxes_in(im, px, bg, (left, top, right, bottom), zoomed, 1), (left, top, right, bottom)


def boxes_in(im, px, bg, area, zoomed, beyond):
    """The boxes of components() within area; a box may reach beyond rows below its band."""
    w, h = im.size
    left, top, right, bottom = area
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
            probes = [x0 + (x - x0) * q // 4 for q in (1, 2, 3)]
            ys = [yy for yy in range(band[0], min(band[1] + beyond, h)) if any(not bg(px[c, yy]) for c in probes)]
            # Cut by the left side of the view: not a whole page (a page cut at the top or the
            # bottom has lost its shape, which check_shown_pages compares). One that runs past the
            # right side is kept for the zoomed steps, which compare its visible part.
            if ys and (x0 >= left if zoomed else x0 > left):
                boxes.append((x0, min(ys), x, max(ys) + 1))
    return boxes


SIZES = {}


def page_sizes(pdf, rotate, folder, pages=None):
    """Each page's width and height in points as mutool draws it turned by rotate (at 72 dpi, a
    pixel a point): of every page, or of the pages in range pages (first, last) for a long
    book. Drawn once for each document, turn and range."""
    key = (pdf, rotate, pages)
    if key in SIZES:
        return SIZES[key]
    pattern = os.path.join(folder, "shape-%d.png")
    subprocess.run(["mutool", "draw", "-q", "-r", "72", "-R", str(rotate), "-o", pattern, pdf] +
                   (["%d-%d" % pages] if pages else []), check=True, stderr=subprocess.DEVNULL)
    sizes = {}
    for name in os.listdir(folder):
        match = re.fullmatch(r"shape-(\d+)\.png", name)
        if match:
            with Image.open(os.path.join(folder, name)) as drawn:
                sizes[int(match.group(1))] = drawn.size
            os.remove(os.path.join(folder, name))
    SIZES[key] = sizes
    return sizes


def mutool_share(part, pdf, page, rotate, ref_path, size=None):
    """How much of part differs from mutool's page at part's size. The page's shown rectangle
    may be a pixel narrower or shorter than the image drawn into it (the layout's frame takes the
    last column or row), so mutool also draws the page one pixel larger, and the closer of the
    pictures counts. With size (width, height), part is the top-left corner of the page shown at
    that size, and is compared with the same corner of mutool's page."""
    w, h = size or part.size
    share = None
    # The sizes in turn until one passes: the verdict is the same as the best one's. A page of a
    # spread is cut from the spread by a split rounded from the page sizes, and may take a column
    # of its neighbour: one pixel narrower is tried too (mutool keeps the page's shape within the
    # size it is given, so a width one too large with the height a row short draws it too small).
    for rw, rh in ((w, h), (w + 1, h), (w, h + 1), (w + 1, h + 1), (w - 1, h + 1), (w - 1, h)):
        if share is not None and share <= LIMIT:
            break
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


def check_shown_pages(im, pdf, rotate, want_page, name, screens, zoom=None, view=None, pages=None):
    """Compares every whole page on the screen; (worst share, pages compared, text). With a zoom
    (a percent, or "width" for fit width) a page larger than the view, shown from its top-left
    corner, is compared by its visible part: the wanted page at that zoom (96 pixels an inch at
    100%), or at the width it is shown at. view: the view's client rectangle on the screen, when
    known; pages: the range of pages that may be shown (all when None)."""
    sizes = page_sizes(pdf, rotate, screens, pages)
    worst, seen, notes = 0.0, [], []
    boxes, (left, top, right, bottom) = components(im, zoom is not None, view)
    # Without the view's rectangle the scroll bars may be taken for part of a cut page.
    clear = 0 if view else 24
    for i, (x0, y0, x1, y1) in enumerate(boxes):
        w, h = x1 - x0, y1 - y0
        if w < 40 or h < 40:
            continue
        shape = w / float(h)
        # One page, or a spread of two neighbours side by side at one scale, each at its own
        # height and centred on the taller one. Parts: (page, left, top, width, height) within
        # the box.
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
                    split = int(round(aw * k))
                    ha, hb = int(round(ah * k)), int(round(bh * k))
                    fits.append([(p, 0, (h - ha) // 2, split, ha), (p + 1, split, (h - hb) // 2, w - split, hb)])
        # A zoomed step's page that reaches the view's bottom or right side is the wanted page cut
        # there, whatever its cut shape happens to look like.
        if zoom is not None and want_page not in seen and y0 >= top and \
                (y1 >= bottom - 2 or x1 >= right - 2) and want_page in sizes:
            pw, ph = sizes[want_page]
            scale = w / float(pw) if zoom == "width" else zoom / 100.0 * 96 / 72
            part = im.crop((x0, y0, min(x1, right - clear), min(y1, bottom - clear)))
            share = mutool_share(part, pdf, want_page, rotate,
                                 os.path.join(screens, "%s-%d-p%d-mutool.png" % (name, i, want_page)),
                                 (int(round(pw * scale)), int(round(ph * scale))))
            worst = max(worst, share)
            seen.append(want_page)
            notes.append("p%d top-left %dx%d of %dx%d at %d,%d %.2f%%" % (
                want_page, part.size[0], part.size[1], int(round(pw * scale)), int(round(ph * scale)), x0, y0, 100 * share))
            continue
        if len(fits) > 1 and want_page not in seen:
            # Pages of one size (a book's) are told apart by their pixels: the shapes that hold
            # the wanted page first, the first that matches is what is shown, else the closest.
            fits.sort(key=lambda fit: all(part[0] != want_page for part in fit))
            tried = []
            for fit in fits:
                tried.append((max(mutool_share(im.crop((x0 + dx, y0 + dy, x0 + dx + pw, y0 + dy + ph)), pdf, page,
                                               rotate, os.path.join(screens, "%s-%d-p%d-mutool.png" % (name, i, page)))
                                  for page, dx, dy, pw, ph in fit), fit))
                if tried[-1][0] <= LIMIT:
                    break
            fits = [min(tried, key=lambda t: t[0])[1]]
        if len(fits) != 1 or (zoom is not None and x0 == left):
            continue  # cut by the window's edge (or not a page)

        def shares_of(fit):
            return [mutool_share(im.crop((x0 + dx, y0 + dy, x0 + dx + pw, y0 + dy + ph)), pdf, page, rotate,
                                 os.path.join(screens, "%s-%d-p%d-mutool.png" % (name, i, page)))
                    for page, dx, dy, pw, ph in fit]
        fit = fits[0]
        shares = shares_of(fit)
        if len(fit) == 2 and max(shares) > LIMIT:
            # Where a spread's two pages meet is worked out from their shapes, rounded: a page
            # drawn a pixel narrower or wider moves it. The meeting within two pixels that
            # matches best is the one shown.
            (pa, ax, ay, aw, ah), (pb, bx, by, bw, bh) = fit
            for move in (-1, 1, -2, 2):
                moved = [(pa, ax, ay, aw + move, ah), (pb, bx + move, by, bw - move, bh)]
                tried = shares_of(moved)
                if max(tried) < max(shares):
                    fit, shares = moved, tried
        for (page, dx, dy, pw, ph), share in zip(fit, shares):
            worst = max(worst, share)
            seen.append(page)
            notes.append("p%d %dx%d at %d,%d %.2f%%" % (page, pw, ph, x0 + dx, y0 + dy, 100 * share))
    if want_page not in seen:
        worst = None
    return worst, seen, "; ".join(notes) or "no whole page on the screen"


def windows_path(path):
    return subprocess.run(["winepath", "-w", path], capture_output=True, text=True).stdout.strip()


def viewer_windows():
    """The X windows of kaviro.exe on the screen, as xwininfo lists them."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    return [line for line in out.splitlines() if '("kaviro.exe"' in line.lower()]


class Viewer:
    """One Kaviro.exe over a document, driven from outside through one SEND_COMMAND program that
    reads the commands of each step from its input (a program start under Wine takes seconds)."""

    def __init__(self, exe, pdf, page, sender, arguments=None):
        """arguments: the command line in place of the document's path and start page."""
        args = ["wine", exe] + (arguments if arguments is not None else [windows_path(pdf)])
        if page > 1:
            args.append("/page:%d" % page)
        self.sender_path = sender
        self.sender = None
        # The program's start-up marks, so that a start that ends without a window says how far
        # it came.
        handle, self.trace = tempfile.mkstemp(prefix="kaviro-start-", suffix=".txt")
        os.close(handle)
        env = dict(os.environ, KAVIRO_STARTUP_TRACE=windows_path(self.trace))
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)

    def last_marks(self, count=3):
        """The last start-up marks the program wrote (their names)."""
        try:
            lines = open(self.trace, encoding="utf-8", errors="replace").read().splitlines()
        except OSError:
            return "none"
        return " / ".join(" ".join(line.split()[3:]) for line in lines[-count:]) or "none"

    def send_line(self, line):
        if self.sender is None:
            self.sender = subprocess.Popen(["wine", self.sender_path, "--lines"], stdin=subprocess.PIPE,
                                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                           encoding="utf-8", errors="replace")
        self.sender.stdin.write(line + "\n")
        self.sender.stdin.flush()

    def send(self, commands):
        """Sends the commands as the menu would; answers the view's client rectangle on the
        screen once they are handled (None when the sender cannot tell it)."""
        self.send_line(" ".join(str(c) for c in commands) + " --view")
        out = self.sender.stdout.readline().split()
        if not out and self.sender.poll() is not None:
            raise RuntimeError("the sender ended (%s): no viewer window" % self.sender.returncode)
        return tuple(int(v) for v in out[:4]) if len(out) >= 4 else None

    def status_length(self):
        """The length of the text in the frame's status bar (None when the sender cannot tell it)."""
        self.send_line("--status")
        out = self.sender.stdout.readline().strip()
        return int(out[len("status:"):]) if out.startswith("status:") else None

    def close(self):
        if self.sender is not None:
            self.sender.stdin.close()
            try:
                self.sender.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.sender.kill()
                self.sender.wait()
        # Killed, not closed: an exit would store the view mode and the zoom for the next start.
        self.proc.kill()
        self.proc.wait()
        try:
            os.unlink(self.trace)
        except OSError:
            pass
        # The window goes before the next program starts (its sender would find the old one).
        deadline = time.time() + 10
        while viewer_windows() and time.time() < deadline:
            time.sleep(0.1)
        # A viewer started at once after another was killed sometimes ended at start, with exit
        # code 0 and no window (twice in about twenty starts under load); two seconds between
        # them never showed it.
        time.sleep(2)


# Where the time goes (seconds): the run prints it, so that a slow run shows what to trim.
TIMES = {"start": 0.0, "send": 0.0, "settle": 0.0, "compare": 0.0, "close": 0.0}


class Clock:
    def __init__(self, phase):
        self.phase = phase

    def __enter__(self):
        self.t = time.time()

    def __exit__(self, *exc):
        TIMES[self.phase] += time.time() - self.t


ONLY = None


def run_session(exe, pdf, start_page, screens, sender, first, steps=(), pages=None):
    """One program over pdf started at start_page: the page shown at start is compared as a whole
    page under the name first; then each of steps (name, commands, rotation, page that must be
    shown[, zoom for check_shown_pages]) is checked on the screen after its commands."""
    if ONLY and not any(ONLY.search(name) for name in [first] + [step[0] for step in steps]):
        return []
    with Clock("start"):
        viewer = Viewer(exe, pdf, start_page, sender)
        im = settled_shot(os.path.join(screens, first + ".png"), viewer.proc)
        if viewer.proc.poll() == 0 and not viewer_windows():
            # A start that ended at once without a window, as a start right after a killed one
            # has done now and then under load on two cores: said with its last start-up marks,
            # and started once more (a second such end fails the check).
            print("%s: Kaviro.exe ended at start with exit code 0 (marks: %s); started again" %
                  (first, viewer.last_marks()))
            viewer.close()
            viewer = Viewer(exe, pdf, start_page, sender)
            im = settled_shot(os.path.join(screens, first + ".png"), viewer.proc)
    results = []
    try:
        if viewer.proc.poll() is not None:
            # Its steps would be sent to no window, or to another program's.
            return [(first, None, "Kaviro.exe ended at start with exit code %s (marks: %s)" %
                     (viewer.proc.returncode, viewer.last_marks()))]
        with Clock("compare"):
            box = page_box(im) if im else None
            if not box:
                results.append((first, None, "no page on the screen"))
            elif not ONLY or ONLY.search(first):
                page_im = im.crop(box)
                share = mutool_share(page_im, pdf, start_page, 0, os.path.join(screens, first + "-mutool.png"))
                results.append((first, share, "%dx%d at %d,%d" % (page_im.size + box[:2])))
        for name, commands, rotate, want, *zoom in steps:
            with Clock("send"):
                view = viewer.send(commands)
            if ONLY and not ONLY.search(name):
                continue
            with Clock("settle"):
                im = settled_shot(os.path.join(screens, name + ".png"))
            with Clock("compare"):
                share, _, where = check_shown_pages(im, pdf, rotate, want, name, screens, *(zoom or [None]),
                                                    view=view, pages=pages)
            results.append((name, share, where))
    finally:
        with Clock("close"):
            viewer.close()
    return results


LAYOUTS = ((1, 32803), (2, 32804), (3, 32859), (4, 32860))
CLOCKWISE, COUNTERCLOCKWISE = 32814, 32815
FIRST_PAGE, ZOOM_100, FIT_PAGE, FIT_WIDTH, FIT_HEIGHT = 32796, 32775, 32779, 32823, 32851


def layout_and_zoom_steps(prefix, goto, want, turned):
    """Each layout at fit page (100% first, so that fit page is set anew for the spread), then
    Clockwise, then Counterclockwise twice; the zooms: fit width in every layout, and in the
    single page and one column layouts fit height and 100, 150 and 400 percent (a page larger
    than the view compared by its visible top-left part). goto: the commands that bring want
    back to the top of the view; turned: the page stands at 270 degrees before the first step
    (else upright). Ends upright: a group that follows a turned one first turns the page back
    clockwise."""
    steps = []
    for mode, command in LAYOUTS:
        back = (CLOCKWISE,) if turned else ()
        steps += [("%s-mode%d-upright" % (prefix, mode), back + (command,) + goto + (ZOOM_100, FIT_PAGE), 0, want),
                  ("%s-mode%d-clockwise" % (prefix, mode), (CLOCKWISE,), 90, want),
                  ("%s-mode%d-counterclockwise" % (prefix, mode), (COUNTERCLOCKWISE, COUNTERCLOCKWISE), 270, want)]
        turned = True
    zooms = [("fit-width", (FIT_WIDTH,) + goto, 0, want, "width"), ("fit-height", (FIT_HEIGHT,) + goto, 0, want),
             ("zoom100", (ZOOM_100,) + goto, 0, want, 100), ("zoom150", (32777,) + goto, 0, want, 150),
             ("zoom400", (32785,) + goto, 0, want, 400)]
    for mode, command in ((1, 32803), (3, 32859)):
        back = (CLOCKWISE,) if turned else ()
        turned = False
        steps.append(("%s-zoom-mode%d-fit-page" % (prefix, mode), back + (command,) + goto + (ZOOM_100, FIT_PAGE), 0,
                      want))
        steps += [("%s-zoom-mode%d-%s" % (prefix, mode, label),) + tuple(rest) for label, *rest in zooms]
    for mode, command in ((2, 32804), (4, 32860)):
        steps.append(("%s-zoom-mode%d-fit-width" % (prefix, mode), (command,) + goto + (ZOOM_100, FIT_WIDTH), 0,
                      want, "width"))
    return steps


ZOOM_IN_TOOL, ZOOM_OUT_TOOL, ESCAPE = 32826, 32827, 32912


def zoom_tool_steps(prefix, want):
    """The zoom tools clicked in the view's middle at 100% in the single page layout, on page
    want (page 1 or 2): in by a fifth three times (120, 144, 172), out three times (80, 64, 51); after each
    click the view is scrolled to its top-left corner, where the page is compared with mutool at
    the zoom reached (the place a click zooms around is kv_view_layers_tests'). Ends with the
    hand."""
    click = ("--click-view", 50, 50)
    goto = ("--scroll-home",)
    steps = []
    for tool, zooms in ((ZOOM_IN_TOOL, (120, 144, 172)), (ZOOM_OUT_TOOL, (80, 64, 51))):
        for i, zoom in enumerate(zooms):
            first = (32803, FIRST_PAGE, ZOOM_100, tool) if i == 0 else ()
            steps.append(("%s-zoom-tool-%d" % (prefix, zoom), first + click + goto, 0, want, zoom))
    steps[-1] = steps[-1][:1] + (steps[-1][1] + (ESCAPE,),) + steps[-1][2:]
    return steps


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    corpus_steps = "--corpus-steps" in sys.argv[1:]
    global ONLY
    for a in sys.argv[1:]:
        if a.startswith("--only="):
            ONLY = re.compile(a[len("--only="):])
    exe, screens = args[0], args[1]
    suppressed = {}
    if len(args) > 2 and os.path.exists(args[2]):
        for line in open(args[2], encoding="utf-8"):
            if line.strip() and not line.startswith("#"):
                key, _, reason = line.rstrip("\n").partition("\t")
                suppressed[key] = reason
    os.makedirs(screens, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="kaviro-pages-")
    fixture = make_fixture(folder)
    annotated = make_annotation_fixtures(folder)
    if not annotated:
        print("annotations: skipped, no mutool or qpdf")
    sender = args[3] if len(args) > 3 else None
    corpus = os.environ.get("KAVIRO_CORPUS", "/var/cache/kaviro/corpus-dev")
    books = []
    # The steps keep the current page, and in the two-page layouts that is the spread's first
    # page: an even one (page 1 stands alone), so the steps start at such a page.
    intro = ("r-intro-p4", "r--R-intro.pdf", 4) if corpus_steps else ("r-intro-p3", "r--R-intro.pdf", 3)
    for name, file, page in [intro, ("gnuplot-p40", "gnuplot--gnuplot.pdf", 40),
                             ("cjk-ko-doc-p1", "tl-lang-korean--cjk-ko-doc.pdf", 1)]:
        path = os.path.join(corpus, file)
        if os.path.exists(path):
            books.append((name, path, page))
        else:
            print("%s: skipped, %s is not in the corpus" % (name, file))
    started = time.time()
    results = []
    # Every annotation where mutool draws it (the note painted by the viewer itself), and the
    # same annotations without appearance streams, for which both make appearances of their own.
    if annotated:
        for name, pdf in [("annotations-p1", annotated[0]), ("annotations-no-ap-p1", annotated[1])]:
            results += run_session(exe, pdf, 1, screens, None, first=name)
    if not sender:
        # Only what the program shows at start.
        for name, pdf, page in [("fixture-p1", fixture, 1), ("fixture-p2-landscape", fixture, 2),
                                ("fixture-p3-rotate90", fixture, 3)] + books:
            results += run_session(exe, pdf, page, screens, None, first=name)
    else:
        # Three programs over the fixture, one started at each page. The first is turned by the
        # rotation commands (Clockwise, Counterclockwise; the tool-bar's twin 324 in the second)
        # and then goes through every layout and zoom; the third visits the pages one at a time
        # (each view settles and is recorded) and goes Back twice and Forward once.
        results += run_session(exe, fixture, 1, screens, sender, first="fixture-p1", steps=[
            ("fixture-p1-clockwise", (CLOCKWISE,), 90, 1),
            ("fixture-p1-counterclockwise", (COUNTERCLOCKWISE, COUNTERCLOCKWISE), 270, 1)] +
            layout_and_zoom_steps("fixture", (FIRST_PAGE,), 1, True))
        results += run_session(exe, fixture, 2, screens, sender, first="fixture-p2-landscape", steps=[
            ("fixture-p2-twice-clockwise", (324, 324), 180, 2)])
        results += run_session(exe, fixture, 3, screens, sender, first="fixture-p3-rotate90", steps=[
            ("fixture-history-page1", (32803, FIRST_PAGE, ZOOM_100, FIT_PAGE), 0, 1),
            ("fixture-history-page2", (32772,), 0, 2), ("fixture-history-page3", (32772,), 0, 3),
            ("fixture-history-back", (32831,), 0, 2), ("fixture-history-back-again", (32831,), 0, 1),
            ("fixture-history-forward", (32829,), 0, 2)] + zoom_tool_steps("fixture", 1))
        # The textbooks at their page; with --corpus-steps (tools/pages-as-mutool, too long for
        # the default run) also through every layout and zoom, the page kept by each command.
        for name, pdf, page in books:
            steps = layout_and_zoom_steps(name, (), page, False) if corpus_steps else []
            results += run_session(exe, pdf, page, screens, sender, first=name, steps=steps,
                                   pages=(max(1, page - 3), page + 6))
    failures = 0
    for name, share, where in results:
        ok = share is not None and share <= LIMIT
        if not ok and name in suppressed:
            print("%s: suppressed (%s): %s %s" % (name, suppressed[name], where, share))
            continue
        print("%s: %s, %s differ" % (name, where, "-" if share is None else "%.2f%%" % (100 * share)))
        if not ok:
            failures += 1
    print("pages_as_mutool: %d checks in %.0f s (%s)" % (len(results), time.time() - started, ", ".join(
        "%s %.0f s" % item for item in TIMES.items())))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
