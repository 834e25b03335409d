#!/usr/bin/env python3
"""Time to the first painted page: bench_book_first_page.exe under Wine against
`mutool draw -r 96 -o /dev/null FILE 1` natively, whole processes on both sides, the fastest of
five each, on a 1,000-page file made of corpus pages with `qpdf --pages`. Prints the ratio
ours/mutool and our breakdown (open, post-open setup, render, paint).

In the same run it times bench_book_empty.exe, a program of none of our code, twice: starting and
ending a bare Wine process, and one that only starts GDI+ and shows the host window. The ratio is
printed whole (the definition) and with that bare process's cost taken out of our side, so that
what is ours and what any program pays under Wine stand apart. The prefix's server and services
are started first and every command runs once untimed, as on a machine in use.

  bench/book/run_first_page.py BUILD_DIR [CORPUS_DIR]
  bench/book/run_first_page.py BUILD_DIR --url   (the textbook over the loopback server;
                                                  KAVIRO_TEXTBOOK=FILE reuses one made before;
                                                  also prints the requests, connections and
                                                  bytes the server's log shows per open)
Both make a window: run them under xvfb-run -a.
"""
import glob
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request


def wine_env():
    return dict(os.environ, WINEDEBUG="-all")


def start_wine():
    """The prefix's server and services up and kept, as the tests have them."""
    here = os.path.dirname(os.path.abspath(__file__))
    subprocess.run([os.path.join(here, "..", "..", "tools", "wine-prefix"), "start"],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def load():
    return "load average %s" % " ".join(open("/proc/loadavg").read().split()[:3])


def fastest(cmd, env=None, runs=5):
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    best, out = None, ""
    for _ in range(runs):
        start = time.perf_counter()
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        took = (time.perf_counter() - start) * 1000
        if best is None or took < best:
            best, out = took, p.stdout
    return best, out


def thousand_pages(corpus, out):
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
        take = min(n, 1000 - pages)
        args += [f, "1-%d" % take]
        pages += take
        if pages >= 1000:
            break
    subprocess.run(["qpdf", "--empty", "--pages"] + args + ["--", out], check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return pages


def wine_bare(exe):
    """Wine's own cost: an empty process, and one that only shows the host window."""
    empty = os.path.join(os.path.dirname(exe), "bench_book_empty.exe")
    bare, _ = fastest(["wine", empty], env=wine_env())
    window, _ = fastest(["wine", empty, "--window"], env=wine_env())
    return bare, window


def report(what, ours, out, peer, bare, window, limit):
    print("%s: ours %.0f ms, mutool %.0f ms, ratio %.2f whole processes (limit %g) [%s]"
          % (what, ours, peer, ours / peer, limit, load()))
    print("  Wine's bare process (empty program) %.0f ms, with GDI+ and the host window %.0f ms; "
          "ours less the bare process %.0f ms, ratio %.2f; less the window too %.0f ms, ratio %.2f"
          % (bare, window, ours - bare, (ours - bare) / peer, ours - window, (ours - window) / peer))
    print("  ours: " + out.strip())


def over_loopback(exe):
    """The 1,000-page page-ordered textbook from the loopback test server (not throttled), opened
    fast; mutool draws the same file from disk."""
    here = os.path.dirname(os.path.abspath(__file__))
    http = os.path.join(here, "..", "..", "tests", "support", "http")
    controller = os.environ.get("KAVIRO_TEST_SERVER")
    if not controller:
        # Run again under the test servers' controller, which stops every server at the end.
        return subprocess.run([sys.executable, os.path.join(http, "test_server.py"), "run", "--",
                               sys.executable] + sys.argv).returncode
    with tempfile.TemporaryDirectory() as tmp:
        # Made once (about 10 s) and served as it is: the server and mutool read one file.
        doc = os.environ.get("KAVIRO_TEXTBOOK") or os.path.join(tmp, "textbook.pdf")
        if not os.path.exists(doc):
            subprocess.run([sys.executable, os.path.join(http, "make_textbook.py"), "1000", doc], check=True)
        port = urllib.request.urlopen("http://%s/start?file=%s" % (controller, urllib.parse.quote(doc)),
                                      timeout=900).read().decode().strip()
        url = "http://127.0.0.1:%s/file.pdf" % port
        start_wine()
        bare, window = wine_bare(exe)
        ours, out = fastest(["wine", exe, url], env=wine_env())
        peer, _ = fastest(["mutool", "draw", "-q", "-r", "96", "-o", os.devnull, doc, "1"])
        report("1,000-page textbook over the loopback server, mutool from disk", ours, out, peer, bare, window, 3)
        print("  " + requests_per_open(controller, port, 6))
    return 0


def requests_per_open(controller, port, opens):
    """What the server's log shows of the opens: requests, connections and bytes sent, per open,
    and the requests of one (their ranges, the bytes sent of each, whether sent to the end)."""
    log = [json.loads(line) for line in urllib.request.urlopen(
        "http://%s/log?port=%s" % (controller, port), timeout=60).read().decode().splitlines() if line.strip()]
    connections = {r["connection"] for r in log}
    one = sorted({(r.get("range") or "whole", r["sent"], r["complete"]) for r in log})
    return ("server: %.1f requests, %.1f connections and %d bytes sent per open; the requests: %s"
            % (len(log) / opens, len(connections) / opens, sum(r["sent"] for r in log) // opens,
               ", ".join("%s (%d bytes%s)" % (rng, sent, "" if done else ", cut") for rng, sent, done in one)))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/windows"
    exe = os.path.join(build, "bench", "book", "bench_book_first_page.exe")
    if "--url" in sys.argv:
        return over_loopback(exe)
    corpus = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("KAVIRO_CORPUS", "/var/cache/kaviro/corpus-dev")
    with tempfile.TemporaryDirectory() as tmp:
        doc = os.path.join(tmp, "thousand.pdf")
        pages = thousand_pages(corpus, doc)
        if not os.path.exists(doc):
            sys.exit("no corpus pages to join")
        start_wine()
        winpath = subprocess.run(["winepath", "-w", doc], capture_output=True, text=True).stdout.strip()
        bare, window = wine_bare(exe)
        ours, out = fastest(["wine", exe, winpath], env=wine_env())
        peer, _ = fastest(["mutool", "draw", "-q", "-r", "96", "-o", os.devnull, doc, "1"])
        report("%d pages from disk" % pages, ours, out, peer, bare, window, 2)


if __name__ == "__main__":
    sys.exit(main())
