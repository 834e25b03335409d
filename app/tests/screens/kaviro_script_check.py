#!/usr/bin/python3
"""tools/kaviro opens a file or a URL and prints a screenshot of page 1 as mutool draws it.

Three runs of the script on the test display (the program already built): the three-page fixture
of pages_as_mutool.py by its path; the same file from a loopback server that answers byte
ranges, given as a URL with "/keys1:", "/keys2:" and "/cookie:" after it; and from one that
answers every request whole. Each screenshot must show page 1 in the maximised window titled
"Kaviro" (at most 2% of its pixels differ from `mutool draw` at the shown size by more than 48 in
a channel); the servers' logs must show the keys in the query, the cookie a=b, and, from the
ranged server, ranged GETs begun before any whole answer was sent to its end.

Usage: kaviro_script_check.py TOOLS_KAVIRO KAVIRO_EXE TEST_SERVER SCREENSHOT_DIR   (DISPLAY must be set)
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import pages_as_mutool as pages
    from PIL import Image
except ImportError:
    print("kaviro_script_check: skipped, no PIL for /usr/bin/python3")
    sys.exit(0)

LIMIT = 0.02
EXE = None


def run_script(kaviro, screens, name, args):
    """Runs tools/kaviro; the screenshot's image and the window line it printed."""
    env = dict(os.environ, KAVIRO_SKIP_BUILD="1", KAVIRO_CLOSE="1", KAVIRO_EXE=EXE,
               KAVIRO_SHOT=os.path.join(screens, name + ".png"))
    out = subprocess.run([kaviro] + args, env=env, capture_output=True, text=True, timeout=300)
    shot = window = None
    for line in out.stdout.splitlines():
        if line.startswith("screenshot: "):
            shot = line[len("screenshot: "):]
        if line.startswith("kaviro: window "):
            window = line[len("kaviro: window "):]
    if out.returncode != 0 or not shot:
        return None, window, "tools/kaviro failed (%d): %s" % (out.returncode, out.stderr[-400:])
    return Image.open(shot).convert("RGB"), window, ""


def check_page(kaviro, screens, name, args, pdf):
    """The problems of one run: empty when page 1 is shown as mutool draws it."""
    im, window, failure = run_script(kaviro, screens, name, args)
    if im is None:
        return [failure]
    problems = []
    # The caption and the maximised frame: the window reaches past the screen by its frame.
    if not window or not window.startswith('"Kaviro" ') or int(window.rsplit(" ", 1)[1].split("x")[0]) < im.size[0]:
        problems.append("not the maximised window titled Kaviro: %s" % window)
    box = pages.page_box(im)
    if not box:
        return problems + ["no page on the screen"]
    share = pages.mutool_share(im.crop(box), pdf, 1, 0, os.path.join(screens, name + "-mutool.png"))
    print("%s: page %dx%d at %d,%d, %.2f%% differ" % (name, box[2] - box[0], box[3] - box[1], box[0], box[1],
                                                     100 * share))
    if share > LIMIT:
        problems.append("page 1 differs from mutool's in %.2f%% of its pixels" % (100 * share))
    return problems


def serve(server_script, options, folder):
    """A loopback server with options; its process, port and log path."""
    log = os.path.join(folder, "log-%d.jsonl" % len(os.listdir(folder)))
    proc = subprocess.Popen([sys.executable, server_script, "serve", json.dumps(options), log],
                            stdout=subprocess.PIPE, text=True)
    port = int(proc.stdout.readline())
    return proc, port, log


def requests(log):
    with open(log) as f:
        return [json.loads(line) for line in f if line.strip()]


def main():
    global EXE
    # tools/kaviro works from the checkout's root: every path it is given is absolute.
    kaviro, EXE, server_script, screens = [os.path.abspath(a) for a in sys.argv[1:5]]
    os.makedirs(screens, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="kaviro-script-")
    fixture = pages.make_fixture(folder)
    logs = tempfile.mkdtemp(prefix="kaviro-script-logs-")
    failures = []

    failures += ["file: " + p for p in check_page(kaviro, screens, "kaviro-file", [fixture], fixture)]

    ranged, port, log = serve(server_script, {"file": fixture}, logs)
    try:
        url = "http://127.0.0.1:%d/file.pdf" % port
        failures += ["ranged url: " + p for p in check_page(
            kaviro, screens, "kaviro-url-ranged", [url, "/keys1:K1", "/keys2:K2", "/cookie:613D62"], fixture)]
        got = [r for r in requests(log) if r["method"] == "GET"]
        if not got or any(r["path"] != "/file.pdf?keys1=K1&keys2=K2" for r in got):
            failures.append("ranged url: the keys are not the query of every GET: %s" % [r["path"] for r in got])
        if any("a=b" not in r["headers"].get("cookie", "") for r in got):
            failures.append("ranged url: a GET without the cookie a=b: %s" % [r["headers"].get("cookie") for r in got])
        # The open asks for the head by range first; a whole GET is only the background download,
        # which starts after the ranged reads of the first page.
        ranges = [r for r in got if r.get("range")]
        downloads = [r for r in got if not r.get("range")]
        if not ranges or any(w["end_ms"] <= min(r["start_ms"] for r in ranges) for w in downloads):
            failures.append("ranged url: no ranged GET before the whole file was sent: %s" %
                            [(r.get("range"), r["start_ms"], r["end_ms"], r["complete"]) for r in got])
        print("ranged url: %d GETs, %d ranged" % (len(got), len(ranges)))
    finally:
        ranged.kill()

    whole, port, log = serve(server_script, {"file": fixture, "ranges": "0"}, logs)
    try:
        url = "http://127.0.0.1:%d/file.pdf" % port
        failures += ["whole url: " + p for p in check_page(kaviro, screens, "kaviro-url-whole", [url], fixture)]
        got = [r for r in requests(log) if r["method"] == "GET"]
        if len([r for r in got if r["status"] == 200 and r["complete"]]) != 1:
            failures.append("whole url: not one whole answer: %s" % [(r["status"], r["complete"]) for r in got])
    finally:
        whole.kill()

    for failure in failures:
        print("FAILED " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
