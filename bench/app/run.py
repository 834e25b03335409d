#!/usr/bin/python3
"""Kaviro.exe's start-up beside mutool, in one run (under Xvfb; run.sh starts it there).

A 1,000-page textbook: a corpus textbook's pages repeated with `qpdf --pages`, or, where the
corpus is absent, tests/support/http/make_textbook.py 1000. bench_app.exe (under Wine) starts the
viewer RUNS times without a file and RUNS times with the book, one of each in turn, keeping every
screen that changed (polled every 10 ms). The first kept screen that shows page 1 as mutool draws
it (the page check of the page-screen tests: at most 2% of the page's pixels differ by more than
48) gives the time to the page; the empty window's time is the first screen with the window
painted grey. mutool draws page 1 at the resolution the viewer showed it at (from the shown page's
width), natively, RUNS times; its peak resident memory comes from /usr/bin/time.

Reported: start to page / mutool; (start to page - start to the empty window) / mutool (target
at most 2), and beside it the paired figure: within each start with the book, the time from the
first screen with the window in grey to the page (Wine's start of a process, which varies by up
to 100 ms from start to start, falls on both sides of that difference alike); the working set 5 s
after the page against the one without a file, their difference over mutool's peak (target at
most 2); CPU time over the 10 s after that, with and without the book (target at most 0.1 s each).

With --read-through STEPS, then reading through the book: bench_app.exe starts the viewer once
more, switches it to one column (fit width) and scrolls down by one client height (SB_PAGEDOWN)
STEPS times, each step waiting until the view's pixels have held still for 0.6 s and counting
the time to their last change. The pages those steps showed, from page 1 to the one at the
bottom of the last position (from the shown page's size and the gap between pages, measured on
the last screen), are drawn by `mutool draw -r R -o /dev/null FILE 1-N` in one process at the
shown resolution R. Reported: the total of the steps / mutool's time (target at most 2), the
steps' median and 90th percentile, the working set during the read-through against the idle
figure with the book plus the page-image caches' budgets (50 MiB and 20 MiB) plus 20 MB, and the
GDI objects (Wine answers 0 for them).

make_textbook.py's book (--textbook, and the book made where the corpus is absent) is checked
as the streaming check does: its text and its noise picture, blurred, apart.

With --paint, only the paint benchmark: bench_view_paint.exe hosts Kaviro.exe's document
template in process, opens the book maximised and times the view's OnDraw from cached page
images in each view mode (median and 90th percentile against one frame at 60 Hz, 16.7 ms).

With --bare, the bare window programs (bench_bare_window.exe: a maximised window painting a
grey bitmap, importing user32 and gdi32 only; bench_bare_window_imports.exe: the same importing
every system library the viewer imports) are timed too, before the viewer's runs: what Wine
itself costs to start a process and show a window, which no change of the viewer can cut.
With --trace, the viewer writes its start-up marks (app/StartupTrace.h) and each mark's median
time from process start is printed, without and with the book.
With --exe PROGRAM, bench_app starts PROGRAM (a path relative to bench_app.exe's folder, with
backslashes) in Kaviro.exe's place: another build of the viewer beside this one.

Usage: run.py [--runs N] [--keep DIR] [--textbook] [--read-through STEPS] [--paint] [--bare] [--trace]
              [--exe PROGRAM] [FILE]
"""
import argparse
import glob
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "app", "tests", "screens"))
import pages_as_mutool as pages  # noqa: E402
import streaming_check as streaming  # noqa: E402
from PIL import Image  # noqa: E402

BENCH = os.path.join(ROOT, "build", "windows", "bench", "app", "bench_app.exe")
PAINT_BENCH = os.path.join(ROOT, "build", "windows", "bench", "app", "bench_view_paint.exe")


def make_book(work):
    corpus = os.environ.get("KAVIRO_CORPUS", "/var/cache/kaviro/corpus-dev")
    manual = os.path.join(corpus, "r--R-intro.pdf")
    out = os.path.join(work, "textbook-1000.pdf")
    if os.path.exists(manual):
        n = int(subprocess.run(["qpdf", "--show-npages", manual], capture_output=True, text=True).stdout)
        ranges = []
        for _ in range((1000 + n - 1) // n):
            ranges += [manual, "1-z"]
        subprocess.run(["qpdf", "--empty", "--pages"] + ranges + ["--", out + ".all"], check=True)
        subprocess.run(["qpdf", out + ".all", "--pages", ".", "1-1000", "--", out], check=True)
        os.remove(out + ".all")
        return out, "corpus r--R-intro.pdf repeated"
    subprocess.run([sys.executable, os.path.join(ROOT, "tests", "support", "http", "make_textbook.py"), "1000", out],
                   check=True)
    return out, "make_textbook.py 1000"


def textbook_page_one(im, book, work):
    """make_textbook.py's page 1 on the screen: (worst share, shown width), or (None, None) when
    no whole page of its shape is there. Its noise picture is compared blurred and apart from the
    text, as the streaming check compares it: where an enlarged sample's edge falls on a pixel the
    engines round differently, and the whole page would differ by about 4% however well drawn."""
    boxes, _ = pages.components(im)
    for x0, y0, x1, y1 in sorted(boxes, key=lambda b: (b[2] - b[0]) * (b[3] - b[1]), reverse=True):
        w, h = x1 - x0, y1 - y0
        if w < 100 or abs(w / float(h) - 595 / 842.0) > 0.01:
            continue
        text, picture = streaming.compare_page(im.crop((x0, y0, x1, y1)), book, 1, (w, h),
                                               os.path.join(work, "page1-mutool.png"))
        return max(text, picture), w
    return None, None


def wine(args, **kw):
    return subprocess.run(["wine"] + args, capture_output=True, text=True, **kw)


def print_marks(title, out, warmup=0):
    """The median time of each start-up mark over the runs after the warm-up starts, and the
    median processor time the viewer had used by then, in the order the marks came."""
    marks, cpu, order = {}, {}, []
    for m in re.finditer(r"^run (\d+) mark (-?[\d.]+) ([\d.]+) (.*)$", out, re.M):
        if int(m.group(1)) <= warmup:
            continue
        text = m.group(4).strip()
        if text not in marks:
            marks[text], cpu[text] = [], []
            order.append(text)
        marks[text].append(float(m.group(2)))
        cpu[text].append(float(m.group(3)))
    if not order:
        return
    print("start-up marks %s (medians: ms from process start, processor ms used by then; runs seen):" % title)
    order.sort(key=lambda t: statistics.median(marks[t]))
    for text in order:
        print("  %8.1f %8.1f  %-32s (%d)" % (statistics.median(marks[text]), statistics.median(cpu[text]), text,
                                            len(marks[text])))


def winpath(path):
    return subprocess.run(["winepath", "-w", path], capture_output=True, text=True).stdout.strip()


def memory_line(out):
    m = re.search(r"working set 5 s after the last change: ([\d.]+) MB; CPU over the next 10 s: ([\d.]+) s", out)
    return (float(m.group(1)), float(m.group(2))) if m else (None, None)


def column_and_gap(im):
    """The width of the page column in a screen of the view (the longest run of non-background
    pixels in a row, the most common over the rows) and the height of the background bands
    between pages inside that column (0 when none lies wholly inside the screen)."""
    w, h = im.size
    px = im.load()
    widths, rows_clear = {}, []
    for y in range(h):
        best = run = 0
        for x in range(w):
            run = 0 if px[x, y] == pages.BACKGROUND else run + 1
            best = max(best, run)
        widths[best] = widths.get(best, 0) + 1
        rows_clear.append(best == 0)
    column = max((n, width) for width, n in widths.items() if width > 0)[1] if any(widths) else 0
    bands, start = [], None
    for y, clear in enumerate(rows_clear + [False]):
        if clear and start is None:
            start = y
        elif not clear and start is not None:
            if start > 0 and y < h:
                bands.append(y - start)
            start = None
    gap = max(set(bands), key=bands.count) if bands else 0
    return column, gap


def read_through(book, steps, ws_idle):
    """Reads through the book in one column (see the module's text); answers an exit status."""
    work = tempfile.mkdtemp(prefix="bench-app-read-")
    try:
        run = wine([BENCH, "--read-through", winpath(book), str(steps), winpath(work)])
        print(run.stdout.strip())
        view = re.search(r"view (\d+)x(\d+) at (-?\d+),(-?\d+)", run.stdout)
        line = re.search(r"read-through: (\d+) steps moved of \d+, total ([\d.]+) s, step median ([\d.]+) ms, "
                         r"p90 ([\d.]+) ms", run.stdout)
        memory = re.search(r"highest during ([\d.]+) MB", run.stdout)
        shots = sorted(glob.glob(os.path.join(work, "read-*.bmp")),
                       key=lambda path: int(re.search(r"read-(\d+)\.bmp$", path).group(1)))
        if not view or not line or not shots:
            print("the read-through did not run to its end: %s" % run.stderr.strip())
            return 1
        vw, vh, vx, vy = (int(g) for g in view.groups())
        moved, total = int(line.group(1)), float(line.group(2))
        with Image.open(shots[-1]) as im:
            last = im.convert("RGB").crop((vx, vy, vx + vw, vy + vh))
        column, gap = column_and_gap(last)
        sizes = pages.page_sizes(book, 0, work, (1, 1))
        pw, ph = sizes[1]
        dpi = 72.0 * column / pw
        pitch = column * ph / float(pw) + gap
        count = int(subprocess.run(["qpdf", "--show-npages", book], capture_output=True, text=True).stdout)
        shown = min(count, int((moved + 1) * vh / pitch) + 1)
        walls, cpus = [], []
        for _ in range(2):
            started = time.perf_counter()
            used = resource.getrusage(resource.RUSAGE_CHILDREN)
            subprocess.run(["mutool", "draw", "-q", "-r", "%.2f" % dpi, "-o", "/dev/null", book, "1-%d" % shown],
                           check=True, stderr=subprocess.DEVNULL)
            walls.append(time.perf_counter() - started)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpus.append(after.ru_utime + after.ru_stime - used.ru_utime - used.ru_stime)
        peer = min(walls)
        cpu = re.search(r"processor time of the viewer during the steps ([\d.]+) s", run.stdout)
        load = open("/proc/loadavg").read().split()[:3]
        print()
        print("read-through: %d steps of %d px in one column at fit width, pages 1-%d shown %d px wide (%.1f dpi, "
              "gap %d px)" % (moved, vh, shown, column, dpi, gap))
        print("load average: %s" % " ".join(load))
        print("steps total %.3f s (median %s ms, p90 %s ms), mutool draw of pages 1-%d in one process %.3f s "
              "(fastest of 2): ratio %.2f (target at most 2)"
              % (total, line.group(3), line.group(4), shown, peer, total / peer))
        if cpu:
            # Renders made ahead of a step, while the screen held still, count here and not in
            # the steps' time.
            print("processor time: the viewer %.3f s during the steps, mutool %.3f s: ratio %.2f"
                  % (float(cpu.group(1)), min(cpus), float(cpu.group(1)) / max(min(cpus), 1e-3)))
        if memory and ws_idle is not None:
            bound = ws_idle + 50 + 20 + 20 / 1.048576
            print("working set during the read-through at most %s MB against %.1f MB (idle with the book %.1f MB "
                  "+ 50 MiB + 20 MiB + 20 MB)" % (memory.group(1), bound, ws_idle))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--keep", help="keep the screens that showed the page here")
    ap.add_argument("--textbook", action="store_true",
                    help="FILE is make_textbook.py's book (its noise picture is compared blurred)")
    ap.add_argument("--read-through", type=int, default=0, metavar="STEPS",
                    help="then read through the book in one column, STEPS steps of one client height")
    ap.add_argument("--paint", action="store_true",
                    help="only the paint benchmark: the view's OnDraw from cached images in each view mode")
    ap.add_argument("--bare", action="store_true", help="time the bare window programs too")
    ap.add_argument("--trace", action="store_true", help="print the viewer's start-up marks")
    ap.add_argument("--exe", help="the viewer to start, relative to bench_app.exe's folder")
    ap.add_argument("--warmup", type=int, default=3,
                    help="starts before the timed ones in each series, not counted: the first starts of a "
                         "series run while Wine's server and the system's caches settle, and took up to 1.9 "
                         "times a later start")
    ap.add_argument("file", nargs="?")
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="bench-app-")
    try:
        if a.file:
            book, origin = os.path.abspath(a.file), a.file
        else:
            book, origin = make_book(work)
            a.textbook = a.textbook or origin.startswith("make_textbook")
        subprocess.run([os.path.join(ROOT, "tools", "wine-prefix"), "start"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if a.paint:
            paint = wine([PAINT_BENCH, winpath(book)])
            print("book: %s (%s)" % (os.path.basename(book), origin))
            print("load average: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
            print(paint.stdout.strip())
            if paint.returncode:
                print(paint.stderr.strip())
            return paint.returncode
        env = dict(os.environ)
        if a.trace:
            env["KAVIRO_STARTUP_TRACE"] = winpath(os.path.join(work, "trace.txt"))
        exe = ["--exe", a.exe] if a.exe else []
        bare = {}
        if a.bare:
            for program in ("bench_bare_window.exe", "bench_bare_window_imports.exe"):
                run = wine([BENCH, "--exe", program, "", str(a.runs)], env=env)
                m = re.search(r"median start to painted window \(no file\): ([\d.]+) s", run.stdout)
                bare[program] = float(m.group(1)) if m else None
                print("%s: %s" % (program, run.stdout.strip().splitlines()[-1] if run.stdout.strip() else "no output"))
        series = a.warmup + a.runs
        frames = os.path.join(work, "frames")
        os.mkdir(frames)
        # One start without the file and one with it in turn (see bench_app.cpp).
        both = wine([BENCH] + exe + ["--alternate", winpath(book), str(series), winpath(frames)], env=env)
        lines = both.stdout.strip().splitlines()
        empty_out = "\n".join(l[len("empty "):] for l in lines if l.startswith("empty "))
        full_out = "\n".join(l for l in lines if not l.startswith("empty "))
        print(empty_out)
        print_marks("without a file", empty_out, a.warmup)
        empties = [float(m.group(2)) for m in re.finditer(r"^run (\d+): start to painted window ([\d.]+) s",
                                                          empty_out, re.M) if int(m.group(1)) > a.warmup]
        t_empty = statistics.median(empties) if empties else None
        ws_empty, cpu_empty = memory_line(empty_out)
        print(full_out)
        print_marks("with the book", full_out, a.warmup)
        ws_book, cpu_book = memory_line(full_out)
        sizes = pages.page_sizes(book, 0, work, (1, 3))
        times, after_grey, shown_width, shown_shot = [], [], None, None
        for run in range(a.warmup + 1, series + 1):
            found = grey_at = None
            for path in sorted(glob.glob(os.path.join(frames, "run%d-*.bmp" % run))):
                with Image.open(path) as im:
                    im = im.convert("RGB")
                if a.textbook:
                    share, width = textbook_page_one(im, book, work)
                    seen = [1] if share is not None else []
                else:
                    share, seen, notes = pages.check_shown_pages(im, book, 0, 1, "run%d" % run, work, pages=(1, 3))
                    w = re.search(r"p1 (\d+)x(\d+)", notes)
                    width = int(w.group(1)) if w else None
                at = int(re.search(r"-(\d+)\.bmp$", path).group(1)) / 1e6
                if grey_at is None and im.getpixel((im.size[0] // 2, im.size[1] // 2)) == pages.BACKGROUND:
                    grey_at = at
                if share is not None and share <= pages.LIMIT and 1 in seen:
                    found = at
                    if width and shown_width is None:
                        shown_width = width
                        shown_shot = path
                    break
            times.append(found)
            if found is not None and grey_at is not None:
                after_grey.append(found - grey_at)
            print("run %d: start to page 1 as mutool draws it: %s%s" % (
                run, "%.3f s" % found if found else "never",
                "; the empty window in grey %.3f s before" % (found - grey_at) if found and grey_at is not None else ""))
        ok = [t for t in times if t is not None]
        if not ok or t_empty is None:
            print("no run showed page 1 as mutool draws it" if not ok else "the empty window never showed")
            return 1
        t_page = statistics.median(ok)
        dpi = 72.0 * shown_width / sizes[1][0]
        walls, peaks = [], []
        for run in range(series):
            # Timed here to the microsecond (/usr/bin/time counts wall time in hundredths), its
            # peak memory from /usr/bin/time; the warm-up draws are not counted either.
            t0 = time.perf_counter()
            r = subprocess.run(["/usr/bin/time", "-f", "%M", "mutool", "draw", "-q", "-r", "%.2f" % dpi, "-o",
                                "/dev/null", book, "1"], capture_output=True, text=True)
            if run < a.warmup:
                continue
            walls.append(time.perf_counter() - t0)
            peaks.append(int(r.stderr.strip().splitlines()[-1]) / 1024.0)
        t_mutool = statistics.median(walls)
        peak = statistics.median(peaks)
        load = open("/proc/loadavg").read().split()[:3]
        print()
        print("book: %s (%s), page 1 shown %d px wide: %.1f dpi" % (os.path.basename(book), origin, shown_width, dpi))
        print("load average: %s" % " ".join(load))
        print("start to empty window %.3f s, start to page %.3f s, mutool draw page 1 %.4f s (medians of %d, "
              "after %d warm-up starts each)" % (t_empty, t_page, t_mutool, a.runs, a.warmup))
        print("start to page / mutool: %.1f" % (t_page / t_mutool))
        print("(start to page - start to empty window) / mutool: %.1f (target at most 2)" % ((t_page - t_empty) / t_mutool))
        if after_grey:
            # Wine's start of a process before any of the viewer's code runs varies by up to
            # 100 ms from start to start; within one start with the book that part is common to
            # the empty window and the page.
            print("within each start with the book, page 1 after the grey empty window: median %.1f ms = %.2f x mutool "
                  "(%d starts)" % (1000 * statistics.median(after_grey), statistics.median(after_grey) / t_mutool,
                                   len(after_grey)))
        for program, t in bare.items():
            if t is not None:
                print("%s: start to painted window %.3f s = %.1f x mutool; the viewer's empty window takes %.3f s "
                      "more" % (program, t, t / t_mutool, t_empty - t))
        if ws_book is not None and ws_empty is not None:
            print("working set 5 s after: %.1f MB with the book, %.1f MB without; difference %.1f MB = %.2f x mutool's "
                  "peak %.1f MB (target at most 2)" % (ws_book, ws_empty, ws_book - ws_empty, (ws_book - ws_empty) / peak, peak))
            print("CPU over the next 10 s: %.3f s with the book, %.3f s without (target at most 0.1 s)" % (cpu_book, cpu_empty))
        if a.keep and shown_shot:
            os.makedirs(a.keep, exist_ok=True)
            Image.open(shown_shot).convert("RGB").save(os.path.join(a.keep, "bench-app-page1.png"))
        if a.read_through > 0:
            return read_through(book, a.read_through, ws_book)
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
