#!/usr/bin/env python3
"""The book's render benchmark: bench_book_render.exe under Wine (the book's render call and the
bare raster device, in one process) and mutool draw natively, on the first page of every corpus
file at 96 dpi. Prints each page's times and ratios, then the median and the 90th percentile of
ours/mutool and device/mutool, and the cache hits against two memcpy of the page's bytes.

  bench/book/run.py BUILD_DIR [CORPUS_DIR] [MAX_FILES]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * (len(values) - 1) + 0.5))] if values else 0


def mutool_ms(path):
    # One draw after a warm one, repeated until 50 ms have passed.
    cmd = ["mutool", "draw", "-q", "-r", "96", "-o", os.devnull, "-F", "pnm", path, "1"]
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    runs, start = 0, time.perf_counter()
    while True:
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        runs += 1
        elapsed = (time.perf_counter() - start) * 1000
        if elapsed >= 50 and runs >= 2:
            return elapsed / runs


def main():
    build = sys.argv[1]
    corpus = sys.argv[2] if len(sys.argv) > 2 else "/var/cache/kaviro/corpus-dev"
    most = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    files = []
    with open(os.path.join(corpus, "manifest.tsv")) as manifest:
        next(manifest)
        for line in manifest:
            cols = line.rstrip("\n").split("\t")
            if len(cols) >= 10 and not cols[6] and "encrypted" not in cols[9].split(","):
                files.append(os.path.join(corpus, cols[0]))
    files = files[:most]
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as listing:
        listing.write("".join("Z:" + f + "\n" for f in files))
    exe = os.path.join(build, "bench", "book", "bench_book_render.exe")
    here = os.path.dirname(os.path.abspath(__file__))
    out = subprocess.run([os.path.join(here, "..", "..", "tools", "wine-run"), exe, listing.name],
                         capture_output=True, text=True).stdout
    os.unlink(listing.name)
    ours_r, device_r, wrapper, hits, lookups, copies_r = [], [], [], [], [], []
    print("file\tours_ms\tdevice_ms\tmutool_ms\tours/mutool\tdevice/mutool\thit_ms\thit/2memcpy\thit/render"
          "\tlookup_ms\traster_hit_ms")
    for line in out.splitlines()[1:]:
        cols = line.split("\t")
        if len(cols) < 9:
            continue
        name = cols[0][2:]
        ours, device, hit, copies = (float(c) for c in cols[1:5])
        theirs = mutool_ms(name)
        # Clocks that saw nothing measurable (pages of a pixel) give no ratios.
        if min(ours, device, theirs, copies) <= 0:
            continue
        ours_r.append(ours / theirs)
        device_r.append(device / theirs)
        wrapper.append(ours / device)
        hits.append(hit / copies)
        raster_hit, lookup = float(cols[7]), float(cols[8])
        lookups.append(lookup)
        copies_r.append(copies)
        print("%s\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.3f\t%.2f\t%.3f\t%.3f\t%.3f" % (
            os.path.basename(name), ours, device, theirs, ours / theirs, device / theirs, hit, hit / copies,
            hit / ours, lookup, raster_hit))
    if not ours_r:
        print("no pages")
        return 1
    print("pages %d" % len(ours_r))
    print("ours/mutool   median %.2f  p90 %.2f" % (statistics.median(ours_r), percentile(ours_r, 0.9)))
    print("device/mutool median %.2f  p90 %.2f" % (statistics.median(device_r), percentile(device_r, 0.9)))
    print("ours/device   median %.2f  p90 %.2f  (target: median ours/mutool at most 1.1 x device/mutool)" % (
        statistics.median(wrapper), percentile(wrapper, 0.9)))
    print("hit/2memcpy   median %.2f  p90 %.2f  (target: at most 3)" % (
        statistics.median(hits), percentile(hits, 0.9)))
    print("lookup_ms     median %.2f; 2memcpy_ms median %.3f" % (statistics.median(lookups), statistics.median(copies_r)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
