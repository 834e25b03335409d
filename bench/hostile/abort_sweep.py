#!/usr/bin/env python3
"""How soon an aborted page returns, whatever the moment of the abort and the machine's load:
each fixture of make_fixtures.py is drawn at 150 dpi by kvtool render with deadlines spread
over its drawing (the viewer aborts a page the moment it is scrolled away), optionally while
other processes keep every processor busy. For each abort kvtool tells how long the page went
on after its deadline, in wall time and in the drawing thread's processor time from its last
poll before the deadline (which waiting for a processor does not inflate). Part of that is what
any page of the size costs however it ends (its bitmap cleared and flattened): a blank page of
the size, drawn beforehand, tells it, and the target is that every page returns within 100 ms
of processor time beyond it.

  bench/hostile/abort_sweep.py KVTOOL [--load N] [--deadlines MS,MS,...] [OUT_DIR]
"""
import argparse
import multiprocessing
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET_MS = 100
PAGE_CPU = re.compile(r"page \d+: \d+ x \d+, [\d.]+ ms \(([\d.]+) ms of processor time")
LATE = re.compile(r"timed out after (\d+) ms, returned ([\d.]+) ms later \(([\d.]+) ms of processor time")


def spin(stop):
    """Keeps one processor busy until told to stop."""
    x = 0
    while not stop.is_set():
        x = (x * 1103515245 + 12345) & 0xffffffff


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kvtool")
    parser.add_argument("out", nargs="?")
    parser.add_argument("--load", type=int, default=0, help="busy processes beside the drawing")
    parser.add_argument("--deadlines", default="5,20,50,120,200,350,600,1000")
    args = parser.parse_args()
    out = args.out or tempfile.mkdtemp(prefix="hostile-")
    subprocess.run([sys.executable, os.path.join(HERE, "make_fixtures.py"), out], check=True)
    names = sorted(f for f in os.listdir(out) if f.endswith(".pdf"))
    deadlines = [int(d) for d in args.deadlines.split(",")]

    blank = os.path.join(out, "blank.page")
    with open(blank, "wb") as f:
        sys.path.insert(0, HERE)
        import make_fixtures
        f.write(make_fixtures.one_page(""))
    fixed = []
    for _ in range(5):
        done = subprocess.run([args.kvtool, "render", blank, "--dpi", "150"], stdout=subprocess.PIPE, text=True)
        fixed += [float(m.group(1)) for m in PAGE_CPU.finditer(done.stdout)]
    fixed_ms = min(fixed)

    stop = multiprocessing.Event()
    spinners = [multiprocessing.Process(target=spin, args=(stop,)) for _ in range(args.load)]
    for p in spinners:
        p.start()
    try:
        print("a blank page of the size: %.1f ms of processor time (the least of five)" % fixed_ms)
        print("%-26s %8s %12s %12s %14s  %s" % ("fixture", "aborts", "max wall ms", "max cpu ms", "cpu - blank", "verdict"))
        failed = 0
        worst_wall = worst_cpu = 0.0
        for name in names:
            path = os.path.join(out, name)
            walls, cpus = [], []
            for deadline in deadlines:
                done = subprocess.run([args.kvtool, "render", path, "--dpi", "150", "--timeout-ms", str(deadline)],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=300)
                for m in LATE.finditer(done.stdout):
                    walls.append(float(m.group(2)))
                    cpus.append(float(m.group(3)))
            # A page that ends before a deadline was not aborted at that moment: only those that
            # were count.
            if not cpus:
                print("%-26s %8d %12s %12s %14s  %s" % (name[:-4], 0, "-", "-", "-", "never aborted"))
                continue
            beyond = max(cpus) - fixed_ms
            good = beyond <= TARGET_MS
            failed += not good
            worst_wall, worst_cpu = max(worst_wall, max(walls)), max(worst_cpu, beyond)
            print("%-26s %8d %12.1f %12.1f %14.1f  %s" % (name[:-4], len(cpus), max(walls), max(cpus), beyond,
                                                         "ok" if good else "MISSED"))
        print("load %d busy processes on %d processors (load average %.1f); worst: %.1f ms wall, %.1f ms processor beyond the blank page"
              % (args.load, os.cpu_count(), os.getloadavg()[0], worst_wall, worst_cpu))
        print("%d fixtures over %d ms of processor time beyond the blank page after an abort" % (failed, TARGET_MS))
    finally:
        stop.set()
        for p in spinners:
            p.join()


if __name__ == "__main__":
    main()
