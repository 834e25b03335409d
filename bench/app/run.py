#!/usr/bin/python3
"""Kaviro.exe's start-up beside mutool, in one run (under Xvfb; run.sh starts it there).

A 1,000-page textbook: a corpus textbook's pages repeated with `qpdf --pages`, or, where the
corpus is absent, tests/support/http/make_textbook.py 1000. bench_app.exe (under Wine) starts the
viewer RUNS times without a file and RUNS times with the book, keeping every screen that changed
(polled every 10 ms). The first kept screen that shows page 1 as mutool draws it (the page check
of the page-screen tests: at most 2% of the page's pixels differ by more than 48) gives the time
to the page; the empty window's time is the first screen with the window painted grey. mutool
draws page 1 at the resolution the viewer showed it at (from the shown page's width), natively,
RUNS times; its peak resident memory comes from /usr/bin/time.

Reported: start to page / mutool; (start to page - start to the empty window) / mutool (target
at most 2); the working set 5 s after the page against the one without a file, their difference
over mutool's peak (target at most 2); CPU time over the 10 s after that, with and without the
book (target at most 0.1 s each).

Usage: run.py [--runs N] [--keep DIR] [FILE]
"""
import argparse
import glob
import os
import re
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
from PIL import Image  # noqa: E402

BENCH = os.path.join(ROOT, "build", "windows", "bench", "app", "bench_app.exe")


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


def wine(args, **kw):
    return subprocess.run(["wine"] + args, capture_output=True, text=True, **kw)


def winpath(path):
    return subprocess.run(["winepath", "-w", path], capture_output=True, text=True).stdout.strip()


def memory_line(out):
    m = re.search(r"working set 5 s after the last change: ([\d.]+) MB; CPU over the next 10 s: ([\d.]+) s", out)
    return (float(m.group(1)), float(m.group(2))) if m else (None, None)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--keep", help="keep the screens that showed the page here")
    ap.add_argument("file", nargs="?")
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="bench-app-")
    try:
        if a.file:
            book, origin = os.path.abspath(a.file), a.file
        else:
            book, origin = make_book(work)
        subprocess.run([os.path.join(ROOT, "tools", "wine-prefix"), "start"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        empty = wine([BENCH, "", str(a.runs)])
        print(empty.stdout.strip())
        m = re.search(r"median start to painted window \(no file\): ([\d.]+) s", empty.stdout)
        t_empty = float(m.group(1)) if m else None
        ws_empty, cpu_empty = memory_line(empty.stdout)

        frames = os.path.join(work, "frames")
        os.mkdir(frames)
        full = wine([BENCH, winpath(book), str(a.runs), winpath(frames)])
        print(full.stdout.strip())
        ws_book, cpu_book = memory_line(full.stdout)
        sizes = pages.page_sizes(book, 0, work, (1, 3))
        times, shown_width, shown_shot = [], None, None
        for run in range(1, a.runs + 1):
            found = None
            for path in sorted(glob.glob(os.path.join(frames, "run%d-*.bmp" % run))):
                with Image.open(path) as im:
                    im = im.convert("RGB")
                share, seen, notes = pages.check_shown_pages(im, book, 0, 1, "run%d" % run, work, pages=(1, 3))
                if share is not None and share <= pages.LIMIT and 1 in seen:
                    found = int(re.search(r"-(\d+)\.bmp$", path).group(1)) / 1e6
                    w = re.search(r"p1 (\d+)x(\d+)", notes)
                    if w and shown_width is None:
                        shown_width = int(w.group(1))
                        shown_shot = path
                    break
            times.append(found)
            print("run %d: start to page 1 as mutool draws it: %s" % (run, "%.3f s" % found if found else "never"))
        ok = [t for t in times if t is not None]
        if not ok or t_empty is None:
            print("no run showed page 1 as mutool draws it" if not ok else "the empty window never showed")
            return 1
        t_page = statistics.median(ok)
        dpi = 72.0 * shown_width / sizes[1][0]
        walls, peaks = [], []
        for _ in range(a.runs):
            r = subprocess.run(["/usr/bin/time", "-f", "%e %M", "mutool", "draw", "-q", "-r", "%.2f" % dpi, "-o",
                                "/dev/null", book, "1"], capture_output=True, text=True)
            wall, peak = r.stderr.strip().splitlines()[-1].split()
            walls.append(float(wall))
            peaks.append(int(peak) / 1024.0)
        t_mutool = max(statistics.median(walls), 0.01)  # /usr/bin/time counts in hundredths
        peak = statistics.median(peaks)
        load = open("/proc/loadavg").read().split()[:3]
        print()
        print("book: %s (%s), page 1 shown %d px wide: %.1f dpi" % (os.path.basename(book), origin, shown_width, dpi))
        print("load average: %s" % " ".join(load))
        print("start to empty window %.3f s, start to page %.3f s, mutool draw page 1 %.3f s (medians of %d)"
              % (t_empty, t_page, t_mutool, a.runs))
        print("start to page / mutool: %.1f" % (t_page / t_mutool))
        print("(start to page - start to empty window) / mutool: %.1f (target at most 2)" % ((t_page - t_empty) / t_mutool))
        if ws_book is not None and ws_empty is not None:
            print("working set 5 s after: %.1f MB with the book, %.1f MB without; difference %.1f MB = %.2f x mutool's "
                  "peak %.1f MB (target at most 2)" % (ws_book, ws_empty, ws_book - ws_empty, (ws_book - ws_empty) / peak, peak))
            print("CPU over the next 10 s: %.3f s with the book, %.3f s without (target at most 0.1 s)" % (cpu_book, cpu_empty))
        if a.keep and shown_shot:
            os.makedirs(a.keep, exist_ok=True)
            Image.open(shown_shot).convert("RGB").save(os.path.join(a.keep, "bench-app-page1.png"))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
