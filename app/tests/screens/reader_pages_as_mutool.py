#!/usr/bin/python3
"""F11 in Kaviro.exe shows the pages in the full-screen reader as mutool draws them.

The fixture of pages_as_mutool.py and the corpus textbooks are opened, the reader is opened with
Full Screen (32800, the command of F11), and its page window goes through the checks: single
pages and two-page spreads at fit page ("100%" in the reader) and fit width, and one column after
scrolling down. Each screen is compared with mutool as pages_as_mutool.py compares the main view
(the same limit, suppressions by name). Then the reader's own input on a ten-page book: the
corner of the right page dragged leftward with the real pointer turns the spread with the curl
(a screenshot is taken mid-drag), the next-page button turns again, the hand drags a page at 200
percent, the right-click menu's Fit Width fits, and the shipped popup button zooms in. And a
skin-mode start ("ApplySkin" 1) on a labelled corpus textbook from "/page:7", in two-page view: its
LOGO button opens the skin's home page in a recording browser registered for ".htm" (kv_send_command
itself), its spreads at the start, after Space three times (with a screen in the middle of each
turn) and after End and Home are compared with mutool, and Alt+F4 and Cancel in the question end
the program with exit code 0.

Usage: reader_pages_as_mutool.py [--input-only | --skin-only] KAVIRO_EXE SCREENSHOT_DIR SUPPRESSIONS SEND_COMMAND
(DISPLAY must be set)
"""
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pages_as_mutool as pm  # noqa: E402

FULL_SCREEN, FIRST_PAGE, ZOOM_100, FIT_WIDTH = 32800, 32796, 32775, 32823
SINGLE, TWO_PAGES, ONE_COLUMN = 32803, 32804, 32859
ZOOM_200, NEXT_PAGE, FIT_PAGE = 32778, 32772, 32779


def page_steps(prefix, want):
    """The reader's layouts and fits at page want (an even page starts a spread). The buttons
    over the pages are hidden for each screenshot: the pages alone are compared."""
    r = ("--reader",)
    hide = ("--hide-overlays",)
    return [
        ("%s-single-fit-page" % prefix, r + (SINGLE, ZOOM_100) + hide, 0, want),
        ("%s-single-fit-width" % prefix, r + (FIT_WIDTH,) + hide, 0, want, "width"),
        ("%s-two-pages-fit-page" % prefix, r + (TWO_PAGES, ZOOM_100) + hide, 0, want),
        ("%s-two-pages-fit-width" % prefix, r + (FIT_WIDTH,) + hide, 0, want, "width"),
        # The column scrolled on to the next page's top (the next-page command scrolls it).
        ("%s-one-column-scrolled" % prefix, r + (ONE_COLUMN, ZOOM_100, NEXT_PAGE) + hide, 0, want + 1),
    ]


def run_reader(exe, pdf, page, screens, sender, prefix, steps, pages=None):
    """One program over pdf at page: F11, then each step checked on the screen; pages: the range
    of pages that may be shown (all when None)."""
    viewer = pm.Viewer(exe, pdf, page, sender)
    results = []
    try:
        pm.settled_shot(os.path.join(screens, prefix + "-start.png"), viewer.proc)
        if viewer.proc.poll() is not None:
            return [(prefix, None, "Kaviro.exe ended at start (marks: %s)" % viewer.last_marks())]
        viewer.send((FULL_SCREEN,))
        for name, commands, rotate, want, *zoom in steps:
            view = viewer.send(commands)
            pm.settled_shot(os.path.join(screens, name + ".png"))
            # The buttons over the pages, hidden once more (a relayout shows them) for the shot.
            viewer.send(("--reader", "--hide-overlays"))
            im = pm.shot(os.path.join(screens, name + ".png"))
            share, _, where = pm.check_shown_pages(im, pdf, rotate, want, name, screens, *(zoom or [None]),
                                                   view=view, pages=pages)
            results.append((name, share, where))
    finally:
        viewer.close()
    return results


def send_all(viewer, commands):
    """Sends the commands; the view's client rectangle on the screen, its scroll position and its
    zoom once they are handled (None when the sender cannot tell them)."""
    viewer.send_line(" ".join(str(c) for c in commands) + " --view")
    out = viewer.sender.stdout.readline().split()
    return tuple(int(v) for v in out) if len(out) >= 7 else None


def pixels_differ(a, b, box):
    """Whether two screens differ inside box."""
    from PIL import ImageChops
    return ImageChops.difference(a.crop(box), b.crop(box)).getbbox() is not None


class Grabber:
    """Screens grabbed one after another on a thread of their own while the block runs (a turn
    or a drag), so that a screen in the middle of it is kept however slowly a loaded machine
    runs the turn: at most 60 of them, every 50 ms."""

    def __enter__(self):
        self.screens = []
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._run)
        self.thread.start()
        return self

    def _run(self):
        while not self.done.is_set() and len(self.screens) < 60:
            self.screens.append(pm.grab())
            self.done.wait(0.05)

    def __exit__(self, *exc):
        self.done.set()
        self.thread.join()

    def between(self, before, after, box, path):
        """The first grabbed screen that differs inside box from both before and after (saved
        to path), or None."""
        for im in self.screens:
            if pixels_differ(im, before, box) and pixels_differ(im, after, box):
                im.save(path)
                return im
        return None


def input_session(exe, screens, sender, folder):
    """The reader's own input on a ten-page book; (name, passed, text) for each check."""
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [%s] /Count 10 >>" % b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(10))]
    for i in range(10):
        content = b"%.2f 0.3 %.2f rg 60 60 180 280 re f 0 0 0 rg 100 380 100 20 re f" % (0.1 * i, 1 - 0.1 * i)
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 420] /Contents %d 0 R >>" % (len(objs) + 2))
        objs.append(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
    pdf = pm.write_pdf(objs, os.path.join(folder, "ten.pdf"))
    viewer = pm.Viewer(exe, pdf, 2, sender)
    checks = []
    try:
        pm.settled_shot(os.path.join(screens, "reader-input-start.png"), viewer.proc)
        send_all(viewer, (FULL_SCREEN,))
        view = send_all(viewer, ("--reader", TWO_PAGES, ZOOM_100))
        before = pm.settled_shot(os.path.join(screens, "reader-input-spread.png"))
        if not view:
            return [("reader-input", False, "no reader window")]
        # The right page's lower corner dragged leftward: a screenshot while the pointer is held.
        boxes, _ = pm.components(before, False, view[:4])
        if not boxes:
            return [("reader-input", False, "no spread on the screen")]
        x0, y0, x1, y1 = max(boxes, key=lambda b: (b[2] - b[0]) * (b[3] - b[1]))
        width, height = view[2] - view[0], view[3] - view[1]

        def thousandths(x, y):
            return (x - view[0]) * 1000 // width, (y - view[1]) * 1000 // height
        corner = thousandths(x1 - 22, y1 - 22)
        far = thousandths(x0 + (x1 - x0) // 8, y0 + (y1 - y0) * 2 // 3)
        with Grabber() as grabber:
            send_all(viewer, ("--reader", "--drag-view") + corner + far)
        after = pm.settled_shot(os.path.join(screens, "reader-input-turned.png"))
        box = view[:4]
        mid = grabber.between(before, after, box, os.path.join(screens, "reader-input-mid-drag.png"))
        checks.append(("reader-input-curl", mid is not None,
                       "of %d screens during the drag, one differs from both spreads" % len(grabber.screens)))
        checks.append(("reader-input-corner-turn", pixels_differ(before, after, box), "the spread changed"))
        # The next-page button at the right middle turns again.
        send_all(viewer, ("--reader", "--click-view", 98, 50))
        again = pm.settled_shot(os.path.join(screens, "reader-input-button.png"))
        checks.append(("reader-input-next-button", pixels_differ(after, again, box), "the spread changed"))
        # The hand drags a page at 200 %.
        view = send_all(viewer, ("--reader", SINGLE, ZOOM_200))
        moved = send_all(viewer, ("--reader", "--drag-view", 600, 600, 400, 400))
        checks.append(("reader-input-hand", bool(view and moved and (moved[4], moved[5]) != (view[4], view[5])),
                       "scroll %s -> %s" % (view and view[4:6], moved and moved[4:6])))
        # The right-click menu's Fit Width (its sixth line, chosen by keys) gives the zoom of the
        # command itself.
        send_all(viewer, ("--reader", ZOOM_100))
        width = send_all(viewer, ("--reader", FIT_WIDTH))
        send_all(viewer, ("--reader", ZOOM_100, "--right-click-view", 500, 500))
        pm.shot(os.path.join(screens, "reader-input-menu.png"))
        send_all(viewer, ("--reader",) + ("--key", 0x28) * 5 + ("--key", 0x0D))
        fitted = send_all(viewer, ("--reader",))
        pm.settled_shot(os.path.join(screens, "reader-input-menu-fit-width.png"))
        checks.append(("reader-input-menu-fit-width", bool(fitted and width and fitted[6] == width[6]),
                       "zoom %s, fit width %s" % (fitted and fitted[6], width and width[6])))
        # The shipped popup button (zoom in) at the top-right corner.
        before_zoom = send_all(viewer, ("--reader", ZOOM_100))
        send_all(viewer, ("--reader", "--click-view", 99, 2))
        zoomed = send_all(viewer, ("--reader",))
        pm.settled_shot(os.path.join(screens, "reader-input-popup-zoom.png"))
        checks.append(("reader-input-popup-zoom", bool(zoomed and before_zoom and zoomed[6] > before_zoom[6]),
                       "zoom %s -> %s" % (before_zoom and before_zoom[6], zoomed and zoomed[6])))
    finally:
        viewer.close()
    return checks


SETTINGS = r"HKCU\SOFTWARE\BRENNIX\TavroPlayer3.0.Dorvan\Settings"
SPACE, END, HOME, F4 = 0x20, 0x23, 0x24, 0x73
# The labelled corpus textbook of the skin-mode start and the printed page it starts at.
LABELLED = ("r--R-intro.pdf", 7)


def start_page(pdf, printed, pages):
    """The page "/page:" opens at: the printed number less page 1's printed number (the leading
    decimal digits of its label, 0 without any) plus one; page 1 when page 1 has no label or that
    is not positive, the last page past the end."""
    out = subprocess.run(["qpdf", "--json", "--json-key=pagelabels", pdf], capture_output=True, text=True).stdout
    labels = json.loads(out).get("pagelabels", []) if out else []
    first = next((entry["label"] for entry in labels if entry["index"] == 0), None)
    if first is None:
        return 1
    text = first.get("/P", "")
    if text.startswith("u:"):
        text = text[2:]
    if first.get("/S") == "/D":
        text += str(first.get("/St", 1))
    digits = ""
    for c in text:
        if not c.isdigit():
            break
        digits += c
    page = printed - int(digits or 0) + 1
    return 1 if page < 1 else min(page, pages)


def reg(*args):
    return subprocess.run(["wine", "reg"] + list(args), capture_output=True, text=True,
                          errors="replace").stdout


def reg_default(key):
    """The default value of a key (None when the key or the value is missing)."""
    for line in reg("query", key, "/ve").splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[1] == "REG_SZ":
            return parts[2]
    return None


def reg_dword(key, name):
    for line in reg("query", key, "/v", name).splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == name and parts[1] == "REG_DWORD":
            return int(parts[2], 16)
    return None


def restore_dword(key, name, value):
    if value is None:
        reg("delete", key, "/v", name, "/f")
    else:
        reg("add", key, "/v", name, "/t", "REG_DWORD", "/d", str(value), "/f")


def skin_session(exe, screens, sender, folder):
    """A skin-mode start ("ApplySkin" 1) on a labelled corpus textbook with "/page:7", put in
    two-page view: the reader's spreads against mutool at the start, after Space three times (a
    screen in the middle of each turn kept), after End and after Home; the shipped skin's LOGO
    button opens the skin's home page in a recording browser registered for ".htm"; Alt+F4 asks,
    Cancel in the question ends the program with exit code 0. (name, share or passed, text) for
    each check; share checks carry a float."""
    corpus = os.environ.get("KAVIRO_CORPUS", "/var/cache/kaviro/corpus-dev")
    file, printed = LABELLED
    pdf = os.path.join(corpus, file)
    if not os.path.exists(pdf):
        print("reader-skin: skipped, %s is not in the corpus" % file)
        return []
    pages = int(subprocess.run(["qpdf", "--show-npages", pdf], capture_output=True, text=True).stdout)
    page = start_page(pdf, printed, pages)
    saved = {name: reg_dword(SETTINGS, name) for name in ("ApplySkin",)}
    saved_htm = reg_default(r"HKCR\.htm")
    record = os.path.join(folder, "browser-arguments.txt")
    reg("add", r"HKCR\.htm", "/ve", "/d", "KaviroTest.Html", "/f")
    reg("add", r"HKCR\KaviroTest.Html\shell\open\command", "/ve", "/d",
        '"%s" --record-arguments "%s" "%%1"' % (pm.windows_path(sender), pm.windows_path(record)), "/f")
    reg("add", SETTINGS, "/v", "ApplySkin", "/t", "REG_DWORD", "/d", "1", "/f")
    checks = []
    viewer = pm.Viewer(exe, pdf, 1, sender, [pm.windows_path(pdf), "/page:%d" % printed])
    ended = None
    try:
        def spread(name, want, alone=False):
            view = viewer.send(("--reader", "--hide-overlays"))
            im = pm.settled_shot(os.path.join(screens, name + ".png"))
            if not view:
                checks.append((name, None, "no reader window"))
                return im, None
            share, seen, where = pm.check_shown_pages(im, pdf, 0, want, name, screens, view=view,
                                                      pages=(max(1, want - 2), min(pages, want + 2)))
            # A spread of two pages; the first or the last page may stand alone.
            if share is not None and not (len(seen) == 2 or (alone and len(seen) == 1)):
                share, where = None, "not a spread: " + where
            checks.append((name, share, where))
            return im, view
        # The reader comes up; the LOGO button at the top-left corner of its pages (40 pixels
        # from 4, 4) opens the skin's home page.
        if not viewer.send(("--reader",)):
            checks.append(("reader-skin-start", None, "no reader window"))
            return checks
        pm.settled_shot(os.path.join(screens, "reader-skin-first.png"), viewer.proc)
        viewer.send(("--reader", "--click-view", 1, 2))
        deadline = time.time() + 15
        while not os.path.exists(record) and time.time() < deadline:
            time.sleep(0.2)
        time.sleep(0.5)
        opened = open(record, encoding="utf-8", errors="replace").read().strip() if os.path.exists(record) else ""
        checks.append(("reader-skin-logo", opened == "http://localhost/kaviro/home.html",
                       "the browser was given %r" % opened))
        # Two pages side by side, as the reader's menu sets them.
        viewer.send(("--reader", TWO_PAGES))
        before, view = spread("reader-skin-start", page)
        for step in range(3):
            if not view:
                break
            # The next spread holds the page two on.
            with Grabber() as grabber:
                viewer.send(("--reader", "--front", "--key", SPACE))
                time.sleep(1.0)
            after, view = spread("reader-skin-space-%d" % (step + 1), page + 2 * (step + 1))
            if view:
                mid = grabber.between(before, after, view[:4],
                                      os.path.join(screens, "reader-skin-mid-turn-%d.png" % (step + 1)))
                checks.append(("reader-skin-curl-%d" % (step + 1), mid is not None,
                               "of %d screens during the turn, one differs from both spreads"
                               % len(grabber.screens)))
            before = after
        viewer.send(("--reader", "--front", "--key", END))
        spread("reader-skin-end", pages, alone=True)
        viewer.send(("--reader", "--front", "--key", HOME))
        spread("reader-skin-home", 1, alone=True)
        # Alt+F4 asks "Close?"; its Cancel closes without the lesson progress, and the program ends.
        viewer.send(("--reader", "--alt-key", F4))
        time.sleep(1.0)
        pm.shot(os.path.join(screens, "reader-skin-close-question.png"))
        viewer.send(("--click-button", "Close", 2))
        try:
            ended = viewer.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            ended = None
        checks.append(("reader-skin-ends", ended == 0, "exit code %s" % ended))
    finally:
        viewer.close()
        for name, value in saved.items():
            restore_dword(SETTINGS, name, value)
        if saved_htm is None:
            reg("delete", r"HKCR\.htm", "/ve", "/f")
        else:
            reg("add", r"HKCR\.htm", "/ve", "/d", saved_htm, "/f")
        reg("delete", r"HKCR\KaviroTest.Html", "/f")
    return checks


def main():
    exe, screens, suppressions, sender = [a for a in sys.argv[1:] if not a.startswith("--")][:4]
    suppressed = {}
    if os.path.exists(suppressions):
        for line in open(suppressions, encoding="utf-8"):
            if line.strip() and not line.startswith("#"):
                key, _, reason = line.rstrip("\n").partition("\t")
                suppressed[key] = reason
    os.makedirs(screens, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="kaviro-reader-")
    fixture = pm.make_fixture(folder)
    started = time.time()
    if "--input-only" in sys.argv or "--skin-only" in sys.argv:
        results = []
    else:
        results = run_reader(exe, fixture, 1, screens, sender, "reader-fixture",
                             page_steps("reader-fixture", 1))
    corpus = os.environ.get("KAVIRO_CORPUS", "/var/cache/kaviro/corpus-dev")
    books = [("reader-r-intro", "r--R-intro.pdf", 4), ("reader-gnuplot", "gnuplot--gnuplot.pdf", 40)]
    for name, file, page in [] if "--input-only" in sys.argv or "--skin-only" in sys.argv else books:
        path = os.path.join(corpus, file)
        if not os.path.exists(path):
            print("%s: skipped, %s is not in the corpus" % (name, file))
            continue
        results += run_reader(exe, path, page, screens, sender, name, page_steps(name, page)[:3],
                              pages=(max(1, page - 3), page + 6))
    failures = 0
    sys.stdout.flush()
    for name, share, where in results:
        ok = share is not None and share <= pm.LIMIT
        if not ok and name in suppressed:
            print("%s: suppressed (%s): %s %s" % (name, suppressed[name], where, share))
            continue
        print("%s: %s, %s differ" % (name, where, "-" if share is None else "%.2f%%" % (100 * share)))
        failures += 0 if ok else 1
    for name, result, where in [] if "--input-only" in sys.argv else skin_session(exe, screens, sender, folder):
        if isinstance(result, bool):
            passed = result
        else:
            passed = result is not None and result <= pm.LIMIT
            where = "%s, %s differ" % (where, "-" if result is None else "%.2f%%" % (100 * result))
        if not passed and name in suppressed:
            print("%s: suppressed (%s): %s" % (name, suppressed[name], where))
            continue
        print("%s: %s (%s)" % (name, "ok" if passed else "FAILED", where))
        failures += 0 if passed else 1
    for name, passed, where in [] if "--skin-only" in sys.argv else input_session(exe, screens, sender, folder):
        if not passed and name in suppressed:
            print("%s: suppressed (%s): %s" % (name, suppressed[name], where))
            continue
        print("%s: %s (%s)" % (name, "ok" if passed else "FAILED", where))
        failures += 0 if passed else 1
    print("reader_pages_as_mutool: %d checks in %.0f s" % (len(results), time.time() - started))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    if not os.environ.get("DISPLAY"):
        print("reader_pages_as_mutool: skipped, no DISPLAY")
        sys.exit(0)
    main()
