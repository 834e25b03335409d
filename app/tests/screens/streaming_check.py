#!/usr/bin/python3
"""Kaviro.exe reads a page-ordered textbook from a slow server and shows its pages as they come.

The textbook (tests/support/http/make_textbook.py: five pages, page 3 larger than the others
while the file's head gives every page the common size) is served from a loopback server that
answers ranges at once and sends the whole file slowly. Kaviro.exe opens it with "/url:...
/fast_open" under Xvfb:
- page 1 is painted, as mutool draws it, while the whole-file download is still running (the
  server's log holds no whole answer sent to its end yet);
- in one-column mode page 3 is shown at its own shape and as mutool draws it: its arrival
  relaid the column out before it was painted (at the common size its shape would not match);
- once the server has sent the whole file, the status bar's text is empty.
Screenshots stay in SCREENSHOT_DIR (streaming-*.png). Pages may differ from mutool's by at most
2% of their pixels by more than 48 in a channel, after aligning within one pixel; the page's
noise picture is compared blurred (compare_page says why). The progress window that the
download shows at the view's lower left stays out of the comparison.

Usage: streaming_check.py KAVIRO_EXE SEND_COMMAND TEST_SERVER SCREENSHOT_DIR   (DISPLAY must be set)
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
try:
    import pages_as_mutool as pages
except ImportError:
    print("streaming_check: skipped, no PIL for /usr/bin/python3")
    sys.exit(0)

LIMIT = 0.02
PAGES, LARGE = 5, 3
# The whole file takes about this long to arrive: long enough for page 1 and the column to be
# shown and compared on a loaded machine before it ends (page 1 held still after 10 to 12 s at a
# load of 20).
DOWNLOAD_SECONDS = 20


def requests(log):
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return [json.loads(line) for line in f if line.strip()]


def whole_answers(log, size):
    """The whole-file answers (no range) the server has sent to their end."""
    return [r for r in requests(log) if r["method"] == "GET" and not r.get("range") and r["status"] == 200
            and r["complete"] and r["sent"] == size]


def page_beside_progress(im):
    """The page shown alone in the view ((left, top, right, bottom) on the screen) and the row
    where the download's progress window, at the view's lower left, begins to cover it (the
    page's bottom when it covers nothing); None when no page is found."""
    px = im.load()
    w, h = im.size

    def bg(p):
        return all(abs(p[i] - pages.BACKGROUND[i]) < 4 for i in range(3))

    # The widest run of non-background across a row through the page's upper part.
    y = 300
    runs, x = [], 0
    while x < w:
        if bg(px[x, y]):
            x += 1
            continue
        x0 = x
        while x < w and not bg(px[x, y]):
            x += 1
        runs.append((x - x0, x0, x))
    if not runs:
        return None
    _, x0, x1 = max(runs)
    top = y
    while top > 0 and not bg(px[(x0 + x1) // 2, top - 1]):
        top -= 1
    bottom = y
    while bottom < h - 1 and not bg(px[x1 - 3, bottom + 1]):
        bottom += 1
    # Down the paper's left margin until something else stands there.
    cover = top
    while cover <= bottom and px[x0 + 2, cover] == (255, 255, 255):
        cover += 1
    return (x0, top, x1, bottom + 1), cover


# The textbook's picture, in points from the page's top-left corner (make_textbook.py).
PICTURE = (97, 842 - 650, 497, 842 - 250)


def compare_page(part, book, page, size, ref_path, page_width=595.0):
    """part: the top of a page shown at size (width, height). Answers the shares of differing
    pixels (more than 48 in a channel, within one pixel's shift) of the page without its picture
    and of the picture, both against mutool's page at that size. The picture is a noise of 200 x
    200 samples enlarged about twice: where a sample's edge falls on a pixel, the engines round
    differently and whole rows of samples change colour; it is compared blurred (by two pixels,
    in both), which keeps what it shows and leaves out where its edges fall."""
    subprocess.run(["mutool", "draw", "-q", "-o", ref_path, "-w", str(size[0]), "-h", str(size[1]), book, str(page)],
                   check=True, stderr=subprocess.DEVNULL)
    ref = pages.Image.open(ref_path).convert("RGB").crop((0, 0) + part.size)
    k = size[0] / page_width
    pic = tuple(int(round(v * k)) for v in PICTURE)
    from PIL import ImageDraw, ImageFilter
    text_part, text_ref = part.copy(), ref.copy()
    # The picture's box and a pixel round it out of the text's comparison.
    for im in (text_part, text_ref):
        ImageDraw.Draw(im).rectangle((pic[0] - 2, pic[1] - 2, pic[2] + 2, pic[3] + 2), fill=(255, 255, 255))
    text = pages.differing_share(text_part, text_ref)
    inner = (pic[0] + 3, pic[1] + 3, pic[2] - 3, min(pic[3], part.size[1]) - 3)
    picture = pages.differing_share(part.crop(inner).filter(ImageFilter.GaussianBlur(2)),
                                    ref.crop(inner).filter(ImageFilter.GaussianBlur(2)))
    return text, picture


def frame_size():
    """The width and height of the viewer's largest window on the X screen (its frame)."""
    sizes = []
    for line in pages.viewer_windows():
        match = re.search(r"\)\s+(\d+)x(\d+)[+-]", line)
        if match:
            sizes.append((int(match.group(1)), int(match.group(2))))
    return max(sizes) if sizes else None


def painted_shot(path, proc, wait=60):
    """A settled screen whose page shows more than its paper: a page still waiting for its image
    (or for its bytes) holds still in the frame's colour for a while (up to wait seconds)."""
    deadline = time.time() + wait
    while True:
        im = pages.settled_shot(path, proc)
        if showing_page(im, pages.page_box(im) if im else None):
            return im
        if time.time() > deadline or proc.poll() is not None:
            return im


def showing_page(im, box):
    # The heading's black letters (the background and the frames are lighter), on something as
    # tall as a page: the open's progress window, shown before, has dark parts too.
    return box is not None and box[3] - box[1] > 400 and sum(im.crop(box).convert("L").histogram()[:60]) > 200


def page_shot_beside_progress(path, proc, wait=60):
    """The screen once the part of the page that the download's progress window leaves uncovered
    shows more than its paper and has held still for pages.SETTLED seconds (up to wait seconds).
    The progress window itself changes with every piece of the file that arrives, more often
    than that on a quick download: a screen judged whole would settle only once the download
    had ended."""
    deadline = time.time() + wait
    previous, since, im = None, None, None
    while time.time() < deadline and proc.poll() is None:
        time.sleep(0.25)
        im = pages.grab()
        found = page_beside_progress(im)
        part = (found[0][0], found[0][1], found[0][2], found[1]) if found and found[1] > found[0][1] else None
        now = time.time()
        if showing_page(im, part) and previous is not None and part == previous[0] and \
                pages.ImageChops.difference(im.crop(part), previous[1]).getbbox() is None:
            if now - since >= pages.SETTLED:
                break
        else:
            since = now
            previous = (part, im.crop(part)) if part else None
    if im is not None:
        im.save(path)
    return im


def main():
    exe, sender, server_script, screens = [os.path.abspath(a) for a in sys.argv[1:5]]
    os.makedirs(screens, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="kaviro-streaming-")
    sys.path.insert(0, os.path.dirname(server_script))
    import make_textbook
    book = os.path.join(folder, "book.pdf")
    data = make_textbook.make(PAGES, LARGE)
    with open(book, "wb") as f:
        f.write(data)
    log = os.path.join(folder, "server.jsonl")
    server = subprocess.Popen([sys.executable, server_script, "serve",
                               json.dumps({"file": book, "wholerate": str(len(data) // DOWNLOAD_SECONDS)}), log],
                              stdout=subprocess.PIPE, text=True)
    failures = []
    viewer = None
    try:
        port = int(server.stdout.readline())
        url = "http://127.0.0.1:%d/file.pdf" % port
        started = time.time()
        viewer = pages.Viewer(exe, None, 1, sender, arguments=["/url:" + url, "/fast_open"])

        # Page 1 while the whole file is still on its way.
        im = page_shot_beside_progress(os.path.join(screens, "streaming-page1.png"), viewer.proc)
        shown_at = time.time() - started
        whole_by_then = whole_answers(log, len(data))
        found = page_beside_progress(im) if im else None
        # The frame opens maximised, to the size of the desktop that Wine's server took from the
        # X screen it started on: a server left running from another screen (or from none) shows
        # the frame smaller than this screen, and nothing here could be compared.
        frame = frame_size()
        if viewer.proc.poll() is not None:
            failures.append("Kaviro.exe ended at start (exit code %s)" % viewer.proc.returncode)
        elif im and (not frame or frame[0] < im.size[0] or frame[1] < im.size[1]):
            failures.append("the maximised frame is %s on a %dx%d screen: Wine's desktop is not this screen's "
                            "size (start the Wine server inside this X session: tools/wine-prefix start)" % (
                                "%dx%d" % frame if frame else "not found", im.size[0], im.size[1]))
        elif not found:
            failures.append("page 1: no page on the screen")
        else:
            # What the progress window leaves of the page: its top part, compared with the same
            # part of mutool's page at the page's size.
            box, cover = found
            size = (box[2] - box[0], box[3] - box[1])
            text, picture = compare_page(im.crop((box[0], box[1], box[2], cover)), book, 1, size,
                                         os.path.join(screens, "streaming-page1-mutool.png"))
            print("page 1: %dx%d at %d,%d (the top %d rows compared) after %.1f s: %.2f%% of the page "
                  "without its picture differ, %.2f%% of the picture blurred" % (
                      size + box[:2] + (cover - box[1], shown_at, 100 * text, 100 * picture)))
            if text > LIMIT or picture > LIMIT:
                failures.append("page 1 differs from mutool's (%.2f%%, picture %.2f%%)" % (100 * text, 100 * picture))
        if whole_by_then:
            failures.append("page 1 was shown only after the whole file had been sent (%.1f s)" % shown_at)

        if not failures:
            # One column at 50 percent (the larger page fits the view whole), page 3 brought to the top.
            view = viewer.send([pages.LAYOUTS[2][1], pages.FIRST_PAGE, 32774, 32772, 32772])
            # Its bytes come with the whole file, in page order.
            im = painted_shot(os.path.join(screens, "streaming-column-page3.png"), viewer.proc, DOWNLOAD_SECONDS + 30)
            # Page 3 whole at its own shape (842 x 1000 points), among the parts of its neighbours.
            boxes, _ = pages.components(im, False, view)
            large = [b for b in boxes if b[2] - b[0] >= 40 and b[3] - b[1] >= 40 and
                     abs((b[2] - b[0]) / float(b[3] - b[1]) - 0.842) < 0.842 * pages.SHAPE_TOLERANCE]
            if not large:
                failures.append("one column: page %d is not shown whole at its own shape: %s" % (LARGE, boxes))
            else:
                x0, y0, x1, y1 = large[0]
                text, picture = compare_page(im.crop(large[0]), book, LARGE, (x1 - x0, y1 - y0),
                                             os.path.join(screens, "streaming-column-page3-mutool.png"), 842.0)
                print("one column: page %d %dx%d at %d,%d (%.1f s): %.2f%% of the page without its picture "
                      "differ, %.2f%% of the picture blurred" % (LARGE, x1 - x0, y1 - y0, x0, y0,
                                                                 time.time() - started, 100 * text, 100 * picture))
                if text > LIMIT or picture > LIMIT:
                    failures.append("one column: page %d differs from mutool's (%.2f%%, picture %.2f%%)" % (
                        LARGE, 100 * text, 100 * picture))
            if whole_answers(log, len(data)) and not whole_by_then:
                print("(the whole file had arrived before the column was compared)")

        # The end of the download empties the status bar.
        deadline = time.time() + DOWNLOAD_SECONDS + 120
        while not whole_answers(log, len(data)) and time.time() < deadline and viewer.proc.poll() is None:
            time.sleep(0.5)
        if not whole_answers(log, len(data)):
            failures.append("the whole file was not sent to its end: %s" % [
                (r.get("range"), r["status"], r["sent"], r["complete"]) for r in requests(log)])
        elif viewer.proc.poll() is None:
            length = None
            for _ in range(20):  # the last pieces are read and handed to the window
                time.sleep(0.5)
                length = viewer.status_length()
                if length == 0:
                    break
            print("after the download (%.1f s): the status bar holds %s characters" % (time.time() - started, length))
            if length != 0:
                failures.append("the status bar still holds %s characters after the download" % length)
            pages.settled_shot(os.path.join(screens, "streaming-done.png"), viewer.proc)
        ranged = [r for r in requests(log) if r.get("range")]
        print("server: %d ranged GETs; the whole file, %d bytes, sent at %d bytes a second" % (
            len(ranged), len(data), len(data) // DOWNLOAD_SECONDS))
    finally:
        if viewer is not None:
            viewer.close()
        server.kill()
    for failure in failures:
        print("FAILED " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
