#!/usr/bin/env python3
"""The hostile pages beside mutool in the same run: each fixture of make_fixtures.py drawn at
150 dpi by kvtool render (with a timeout, as the viewer aborts a page scrolled away) and by
mutool draw, one process each, with its wall time and peak resident memory. The targets: at
most 256 MB a page, and at most 3 x mutool's time or the timeout.

  bench/hostile/run.py KVTOOL [TIMEOUT_MS] [OUT_DIR]
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LIMIT_S = 120  # a process still running then is stopped and reported as such


def measure(cmd):
    """(seconds, peak MiB, exit status) of one process, through GNU time."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        try:
            done = subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", t.name] + cmd, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=LIMIT_S)
            status = done.returncode
        except subprocess.TimeoutExpired:
            return LIMIT_S, float("nan"), "killed"
        fields = open(t.name).read().split()
        # GNU time writes "Command exited with non-zero status N" first when it failed.
        seconds, kib = float(fields[-2]), float(fields[-1])
        return seconds, kib / 1024, status


def main():
    kvtool = sys.argv[1]
    timeout_ms = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    out = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="hostile-")
    subprocess.run([sys.executable, os.path.join(HERE, "make_fixtures.py"), out], check=True)
    names = sorted(f for f in os.listdir(out) if f.endswith(".pdf"))
    print("%-26s %9s %8s %6s %9s %8s %7s  %s" % ("fixture", "ours s", "ours MB", "status", "mutool s", "mutool MB",
                                                 "ratio", "verdict"))
    failed = 0
    for name in names:
        path = os.path.join(out, name)
        ours_s, ours_mb, status = measure([kvtool, "render", path, "--dpi", "150", "--timeout-ms", str(timeout_ms)])
        peer_s, peer_mb, _ = measure(["mutool", "draw", "-q", "-r", "150", "-o", os.devnull, "-F", "pnm", path, "1"])
        ratio = ours_s / peer_s if peer_s > 0 else float("inf")
        # A page stopped by its timeout counts when the process ended soon after it (the
        # start-up and the first page's bitmap take a few tenths of a second on their own).
        stopped = status == 3 and ours_s <= timeout_ms / 1000 + 0.5
        in_time = ours_s <= 3 * peer_s or stopped
        good = in_time and ours_mb <= 256 and status in (0, 3)
        failed += not good
        print("%-26s %9.2f %8.1f %6s %9.2f %8.1f %7.2f  %s" % (name[:-4], ours_s, ours_mb, status, peer_s, peer_mb,
                                                              ratio, "ok" if good else "MISSED"))
    print("%d of %d fixtures within the targets" % (len(names) - failed, len(names)))


if __name__ == "__main__":
    main()
