#!/usr/bin/python3
"""Kaviro.exe turns the page with a curl: frames taken from the screen during the Next Page
command show the current and the next page with the back of the turning page between them,
and the screen after the turn shows the next spread as mutool draws it.

The fixture's pages are filled with colours of their own. The turn runs in two-page view (and,
with --single-page, again in single-page view), with Animation on and the registry's "PageTurnStep" and
"PageTurnStepDelay" raised so that a turn lasts about a second; screenshots are taken while
kv_send_command waits for the command to return. A frame shows the curl when the right-hand
half of the view holds the current page's, the next page's and the back's colours at once.
Screenshots stay in SCREENSHOT_DIR (turn-*.png).

Usage: turn_frames.py KAVIRO_EXE SCREENSHOT_DIR SEND_COMMAND [--single-page]   (DISPLAY must be set)

It takes 40 s and more under Wine (a program start, the settling screens and a turn slow enough
to be caught between screenshots), too long for the default run: run it by hand inside the
windows build's Xvfb session, e.g.
  xvfb-run -a -s '-screen 0 1280x1024x24' bash -c 'tools/wine-prefix start && python3 \
    app/tests/screens/turn_frames.py build/windows/app/Kaviro.exe build/windows/screenshots \
    build/windows/app/kv_send_command.exe --single-page'
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pages_as_mutool as screens  # noqa: E402

try:
    from PIL import Image
except ImportError:
    print("turn_frames: skipped, no PIL for /usr/bin/python3")
    sys.exit(0)

SETTINGS = r"HKCU\SOFTWARE\BRENNIX\TavroReader3.0\Settings"
# Page fills, page 1 first; each page also carries a black bar, so that mutool's comparison has
# an edge to align on.
COLOURS = [(1, 0, 0), (0, 0.6, 0), (0, 0, 1), (1, 1, 0), (1, 0, 1), (0, 1, 1)]
# The back of a turning page without a page behind it: blank paper (index 0 in the checks).
PAPER = (250 / 255.0, 250 / 255.0, 250 / 255.0)


def make_fixture(folder):
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
                b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(len(COLOURS))), len(COLOURS))]
    for r, g, b in COLOURS:
        content = b"%g %g %g rg 0 0 300 500 re f 0 g 40 40 60 420 re f" % (r, g, b)
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 500] /Contents %d 0 R >>" % (len(objs) + 2))
        objs.append(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
    return screens.write_pdf(objs, os.path.join(folder, "colours.pdf"))


def grab(path):
    """The screen now: PIL's own grab where it has one (faster than import), else import."""
    try:
        from PIL import ImageGrab
        im = ImageGrab.grab(xdisplay=os.environ.get("DISPLAY")).convert("RGB")
        im.save(path)
        return im
    except Exception:
        return screens.shot(path)


def registry(values):
    for name, value in values.items():
        if value is None:
            args = ["wine", "reg", "delete", SETTINGS, "/v", name, "/f"]
        else:
            args = ["wine", "reg", "add", SETTINGS, "/v", name, "/t", "REG_DWORD", "/d", str(value), "/f"]
        subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def colour_shares(im, box):
    """The share of the box's pixels near each page colour (page 1 first), blank paper last."""
    part = im.crop(box).convert("RGB").resize(((box[2] - box[0]) // 2, (box[3] - box[1]) // 2), Image.NEAREST)
    counts = [0] * (len(COLOURS) + 1)
    data = list(part.getdata())
    for p in data:
        for i, c in enumerate(COLOURS + [PAPER]):
            if all(abs(p[k] - int(round(c[k] * 255))) <= 24 for k in range(3)):
                counts[i] += 1
                break
    return [n / float(len(data)) for n in counts]


def run_turn(exe, sender, pdf, shots, name, layout, current, back, uncovered, shown_after):
    """Turns once from the page current with the curl; (ok, text)."""
    args = ["wine", exe, subprocess.run(["winepath", "-w", pdf], capture_output=True, text=True).stdout.strip()]
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        screens.settled_shot(os.path.join(shots, "turn-%s-start.png" % name))
        # The layout at its first page and fit page; on to the page the turn starts from without
        # animation, Animation on (off first: the command toggles it) and Next Page, all from one
        # sender, so that its start under Wine does not eat into the turn.
        commands = [layout, 32796, 32775, 32779] + [32772] * (current - 1 if layout == 32803 else current // 2)
        commands += [32836, 32813, 32772]
        turn = subprocess.Popen(["wine", sender] + [str(c) for c in commands], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        frames = []
        deadline = time.time() + 60
        while turn.poll() is None and time.time() < deadline:
            path = os.path.join(shots, "turn-%s-frame%d.png" % (name, len(frames)))
            frames.append((path, grab(path)))
        turn.wait()
        after = screens.settled_shot(os.path.join(shots, "turn-%s-after.png" % name))
    finally:
        proc.kill()
        proc.wait()
        time.sleep(2)
    box = screens.page_box(after) if after else None
    if not box:
        return False, "no page on the screen after the turn"
    # The right-hand half of what is shown (the same before and after): the turning page's side.
    right = ((box[0] + box[2]) // 2, box[1], box[2], box[3]) if layout == 32804 else box
    curled = []
    for path, im in frames:
        shares = colour_shares(im, right)
        if all(shares[p - 1] > 0.02 for p in (current, back, uncovered)):  # back 0: paper, the last
            curled.append(os.path.basename(path))
    # The pages after the turn, as mutool draws them: the fixture's pages share one size, so the
    # spread is split in its middle rather than matched by shape.
    boxes, _ = screens.components(after)
    share, where = None, "no whole page on the screen"
    if len(boxes) == 1:
        x0, y0, x1, y1 = boxes[0]
        parts = [(shown_after, (x0, y0, x1, y1))] if layout == 32803 else \
            [(shown_after, (x0, y0, (x0 + x1) // 2, y1)), (shown_after + 1, ((x0 + x1) // 2, y0, x1, y1))]
        shares = [screens.mutool_share(after.crop(box), pdf, page, 0,
                                       os.path.join(shots, "turn-%s-after-p%d-mutool.png" % (name, page)))
                  for page, box in parts]
        share = max(shares)
        where = "; ".join("p%d %.2f%%" % (page, 100 * v) for (page, _), v in zip(parts, shares))
    ok = bool(curled) and share is not None and share <= screens.LIMIT
    return ok, "%d frames, curl in %s; after: %s" % (len(frames), ", ".join(curled) or "none", where)


def main():
    exe, shots, sender = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(shots, exist_ok=True)
    pdf = make_fixture(tempfile.mkdtemp(prefix="kaviro-turn-"))
    registry({"PageTurnStep": 60, "PageTurnStepDelay": 60, "PageTurnStepTimeout": 30000, "StartAtLeft": 0})
    failures = 0
    try:
        # Two pages: spread (2, 3) turns to (4, 5), page 4 on the back. One page: page 2 turns
        # to page 3, whose back is blank paper; page 3 is uncovered.
        cases = [("two-pages", 32804, 3, 4, 5, 4)]
        if "--single-page" in sys.argv:  # by hand: another half a minute under Wine
            cases.append(("single-page", 32803, 2, 0, 3, 3))
        for name, layout, current, back, uncovered, after in cases:
            ok, text = run_turn(exe, sender, pdf, shots, name, layout, current, back, uncovered, after)
            print("turn-%s: %s%s" % (name, text, "" if ok else " FAILED"))
            failures += 0 if ok else 1
    finally:
        registry({"PageTurnStep": None, "PageTurnStepDelay": None, "PageTurnStepTimeout": None,
                  "StartAtLeft": None})
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
