#!/usr/bin/env python3
"""The pointer's lookups and the long copy: bench_book_lookup.exe under Wine.

1. A page with 1,000 links and 1,000 other annotations: FindLinkAtViewPoint plus
   FindAnnotAtViewPoint at a point against one pass over the rectangles (limit 3).
2. A 500-page file of corpus pages (`qpdf --pages`), all selected as a deferred range and copied,
   against `mutool draw -F txt` of those pages natively (limit 1.5). Fastest of five each.

  bench/book/run_lookup.py BUILD_DIR [CORPUS_DIR]
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import time


def write_pdf(path, objects):
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for i, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def links_page(path, count=1000):
    """A letter page with `count` links in a 25-column grid and as many squares over them."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"", b"", b""]
    annots = []
    cols, w, h = 25, 612.0 / 25, 792.0 / (count // 25)
    for i in range(count):
        x, y = (i % cols) * w, (i // cols) * h
        objects.append(b"<< /Type /Annot /Subtype /Link /Rect [%.2f %.2f %.2f %.2f] /Border [0 0 0] "
                       b"/A << /S /URI /URI (http://example.org/%d) >> >>" % (x, y, x + w * 0.8, y + h * 0.8, i))
        annots.append(len(objects))
        objects.append(b"<< /Type /Annot /Subtype /Square /Rect [%.2f %.2f %.2f %.2f] /C [1 0 0] >>"
                       % (x + w * 0.5, y + h * 0.5, x + w * 0.9, y + h * 0.9))
        annots.append(len(objects))
    objects[1] = b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
    objects[2] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [%s] >>"
                  % b" ".join(b"%d 0 R" % n for n in annots))
    content = b"0.9 g 0 0 612 792 re f"
    objects[3] = b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"
    write_pdf(path, objects)


def corpus_pages(corpus, out, want):
    files = sorted(glob.glob(os.path.join(corpus, "**", "*.pdf"), recursive=True))
    args, pages = [], 0
    for f in files:
        try:
            n = int(subprocess.run(["qpdf", "--show-npages", f], capture_output=True, text=True,
                                   timeout=20).stdout.strip() or 0)
        except (ValueError, subprocess.TimeoutExpired):
            continue
        if n <= 0:
            continue
        take = min(n, want - pages)
        args += [f, "1-%d" % take]
        pages += take
        if pages >= want:
            break
    subprocess.run(["qpdf", "--empty", "--pages"] + args + ["--", out], check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return pages


def fastest_figure(cmd, pattern, runs=5):
    """The smallest value the pattern's group takes over the runs, and that run's output."""
    best, line = None, ""
    for _ in range(runs):
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                           env=dict(os.environ, WINEDEBUG="-all"))
        m = re.search(pattern, p.stdout)
        if not m:
            sys.exit("no figure in: " + p.stdout + " (exit %d)" % p.returncode)
        value = float(m.group(1))
        if best is None or value < best:
            best, line = value, p.stdout.strip()
    return best, line


def fastest_process(cmd, runs=5):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        took = (time.perf_counter() - start) * 1000
        best = took if best is None else min(best, took)
    return best


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/windows"
    corpus = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("KAVIRO_CORPUS", "/var/cache/kaviro/corpus-dev")
    exe = os.path.join(build, "bench", "book", "bench_book_lookup.exe")
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        links = os.path.join(tmp, "links.pdf")
        links_page(links)
        ratio, line = fastest_figure(["wine", exe, "--lookup", "Z:" + links], r"ratio ([0-9.]+)")
        print(line)
        print("lookup ratio %.2f (limit 3)" % ratio)
        failed += ratio > 3

        text = os.path.join(tmp, "text.pdf")
        pages = corpus_pages(corpus, text, 500)
        ours, line = fastest_figure(["wine", exe, "--copy", "Z:" + text], r"in ([0-9.]+) ms")
        print(line)
        peer = fastest_process(["mutool", "draw", "-q", "-F", "txt", "-o", os.devnull, text, "1-%d" % pages])
        print("copy of %d pages: ours %.0f ms, mutool draw -F txt %.0f ms, ratio %.2f (limit 1.5)"
              % (pages, ours, peer, ours / peer))
        failed += ours / peer > 1.5
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
