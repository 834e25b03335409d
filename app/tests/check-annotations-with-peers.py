#!/usr/bin/env python3
"""What kv_app_annotation_tests left in its session folder, read by the peers.

  check-annotations-with-peers.py --make FOLDER
      makes the test's page, FOLDER/seven.pdf, with mutool (annotation-fixture.js beside this).
  check-annotations-with-peers.py FOLDER SCREENSHOT_DIR
      reads FOLDER/expected.txt, which the test wrote:
        "shot NAME FILE": NAME.ppm (the view's client area) shows the page as mutool draws FILE:
            the page is cut from the picture where it is not the view's background, and at most
            2 % of its pixels may differ by more than 48 in a channel (pages_as_mutool's measure);
            both pictures are kept in SCREENSHOT_DIR.
        "square X1 WIDTH HEIGHT": the square the test made, then moved and resized, has that left
            edge and size (points).
        "line X1 Y1 X2 Y2": the line the test made, its second end pulled, has those ends.
        "source ORIGINAL FILE": the automatic saves appended to the original (a byte prefix).
        "words FILE TEXT...": `mutool draw -F txt` of FILE holds the text (UTF-8).
        "contents FILE TEXT...": an annotation's /Contents in FILE holds the text.
        "gone FILE TEXT": no annotation's /Contents is TEXT, and no pop-up's /Parent is missing
            from the page.
        "popups FILE": every annotation but the pop-ups has a /Popup whose /Open is true.
        "fdf FILE": the exported FDF begins "%FDF-" and holds annotations.
        "xfdf FILE": the exported XFDF is well-formed for `xmllint --noout`.
        "same FILE OTHER": mutool draws both the same, within the pictures' 2 %.
      Every PDF named is clean for `qpdf --check`; the made file (made-created.pdf) holds the new
      annotations: a highlight whose /QuadPoints are a quad for each line of text, each in the
      order upper left, upper right, lower left, lower right, an ink of one stroke and a stamp
      of a picture; in the edited file (made-edited.pdf) the highlight by "KXhighlight" is gone.
Exit 77 when qpdf or mutool is missing, or the test kept nothing (it skipped).
"""
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LIMIT = 0.02
PAGE_H = 792.0
# The fixture's text lines: baselines at 716 and 690, 18-point Helvetica.
LINES = (716.0, 690.0)


def make(folder):
    os.makedirs(folder, exist_ok=True)
    out = os.path.join(folder, "seven.pdf")
    if os.path.exists(out):
        os.remove(out)
    if not shutil.which("mutool"):
        print("no mutool: the test skips")
        return 0
    subprocess.run(["mutool", "run", os.path.join(HERE, "annotation-fixture.js"), out], check=True)
    return 0


def objects_of(path):
    data = json.loads(subprocess.run(["qpdf", "--json", path], capture_output=True, text=True,
                                     check=True).stdout)
    objects = {}
    for key, entry in data["qpdf"][1].items():
        value = entry.get("value")
        if value is None and "stream" in entry:
            value = entry["stream"].get("dict")
        objects[key[4:] if key.startswith("obj:") else key] = value
    return objects


def annotations(objects):
    """The annotations of the first page, as (reference, dictionary)."""
    def deref(v):
        return objects.get(v) if isinstance(v, str) and v.endswith(" R") else v

    pages = [v for v in objects.values() if isinstance(v, dict) and v.get("/Type") == "/Page"]
    found = []
    for ref in deref(pages[0].get("/Annots", [])) or []:
        found.append((ref, deref(ref)))
    return found


def numbers(value):
    return [float(x) for x in value]


def compare_shot(folder, screens, name, pdf, failures):
    from PIL import Image
    shot = Image.open(os.path.join(folder, name + ".ppm")).convert("RGB")
    shot.save(os.path.join(screens, "annotations-peer-" + name + ".png"))
    w, h = shot.size
    px = shot.load()
    background = px[1, h // 2]

    def bg(p):
        return all(abs(p[i] - background[i]) <= 3 for i in range(3))

    xs = [x for x in range(w) if not bg(px[x, h // 2])]
    ys = [y for y in range(h) if not bg(px[w // 2, y])]
    if not xs or not ys:
        failures.append("%s: no page in the picture" % name)
        return
    box = (xs[0], ys[0], xs[-1] + 1, ys[-1] + 1)
    part = shot.crop(box)
    ref = os.path.join(screens, "annotations-peer-" + name + "-mutool.png")
    share = pages.mutool_share(part, os.path.join(folder, pdf), 1, 0, ref)
    ok = share <= LIMIT
    print("%s%s: page %s of the picture against mutool's drawing of %s: %.2f%% differ" %
          ("" if ok else "FAILED ", name, box, pdf, 100 * share))
    if not ok:
        failures.append("%s differs from mutool by %.2f%%" % (name, 100 * share))


def check_made(path, failures):
    """The new annotations of made-created.pdf."""
    annots = annotations(objects_of(path))
    subtypes = [a.get("/Subtype") for _, a in annots]
    for subtype, count in (("/Square", 2), ("/Circle", 2), ("/Line", 1), ("/Ink", 1), ("/Highlight", 2),
                           ("/Text", 3), ("/Stamp", 2)):
        if subtypes.count(subtype) != count:
            failures.append("%s: %d %s, expected %d" % (path, subtypes.count(subtype), subtype, count))
    for ref, a in annots:
        if a.get("/Subtype") == "/Stamp" and a.get("/Name") != "/Approved":
            print("stamp %s: /Name %s" % (ref, a.get("/Name")))
            if a.get("/Name") != "/Tavro_Image_Stamp":
                failures.append("the picture's stamp: /Name %s" % a.get("/Name"))
        if a.get("/Subtype") == "/Highlight" and "KXhighlight" not in str(a.get("/T")):
            q = numbers(a.get("/QuadPoints", []))
            print("highlight %s /QuadPoints %s" % (ref, q))
            if len(q) < 16 or len(q) % 8:
                failures.append("highlight: %d numbers in /QuadPoints, expected a quad for each line" % len(q))
                continue
            covered = set()
            for i in range(len(q) // 8):
                x1, y1, x2, y2, x3, y3, x4, y4 = q[8 * i:8 * i + 8]
                # upper left, upper right, lower left, lower right
                if not (abs(y1 - y2) < 0.5 and abs(y3 - y4) < 0.5 and y1 > y3 and x1 < x2 and x3 < x4 and
                        abs(x1 - x3) < 0.5 and abs(x2 - x4) < 0.5):
                    failures.append("highlight quad %d not in the order UL, UR, LL, LR: %s" % (i, q[8 * i:8 * i + 8]))
                covered |= {b for b in LINES if y3 - 8 <= b <= y3 + 8 and y1 > b + 8}
            if covered != set(LINES):
                failures.append("highlight covers the lines at %s, expected %s" % (sorted(covered), LINES))
        if a.get("/Subtype") == "/Ink":
            strokes = a.get("/InkList", [])
            print("ink %s: %d stroke(s), %s points" % (ref, len(strokes), [len(s) // 2 for s in strokes]))
            if len(strokes) != 1 or len(strokes[0]) < 8:
                failures.append("ink: /InkList %s, expected one stroke through the tracked points" % strokes)


def pair_share(folder, first, second, screens):
    """The share of pixels that differ between mutool's drawings of page 1 of two files at 96 dpi;
    both drawings are kept in the screenshot folder."""
    from PIL import Image
    drawn = []
    for name in (first, second):
        out = os.path.join(screens, "annotations-peer-mutool-" + name + ".png")
        subprocess.run(["mutool", "draw", "-q", "-r", "96", "-o", out, os.path.join(folder, name), "1"], check=True,
                       stderr=subprocess.DEVNULL)
        with Image.open(out) as image:
            drawn.append(image.convert("RGB"))
    return pages.differing_share(drawn[0], drawn[1])


def check(folder, screens):
    listing = os.path.join(folder, "expected.txt")
    if not os.path.exists(listing):
        print("kv_app_annotation_tests kept nothing (skipped)")
        return 77
    os.makedirs(screens, exist_ok=True)
    failures = []
    lines = [line.split() for line in open(listing, encoding="utf-8") if line.strip()]
    pdfs = sorted({os.path.join(folder, f[2]) for f in lines if f[0] == "shot"})
    for pdf in pdfs:
        run = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
        print("qpdf --check %s: %s" % (os.path.basename(pdf), "clean" if run.returncode == 0 else "FAILED"))
        if run.returncode != 0:
            failures.append("qpdf --check %s: %s %s" % (pdf, run.stdout, run.stderr))
    made = os.path.join(folder, "made-created.pdf")
    if os.path.exists(made):
        check_made(made, failures)
    edited = os.path.join(folder, "made-edited.pdf")
    if os.path.exists(edited):
        left = [ref for ref, a in annotations(objects_of(edited)) if "KXhighlight" in str(a.get("/T"))]
        print("highlights by KXhighlight after Delete: %s" % left)
        if left:
            failures.append("the highlight deleted from menu 470 is still on the page: %s" % left)
    for fields in lines:
        kind = fields[0]
        if kind == "shot":
            compare_shot(folder, screens, fields[1], fields[2], failures)
        elif kind == "source":
            original = open(os.path.join(folder, fields[1]), "rb").read()
            saved = open(os.path.join(folder, fields[2]), "rb").read()
            ok = len(saved) > len(original) and saved.startswith(original)
            print("%s%s is a byte prefix of %s (%d of %d bytes)" %
                  ("" if ok else "FAILED: ", fields[1], fields[2], len(original), len(saved)))
            if not ok:
                failures.append("%s is not a prefix of %s" % (fields[1], fields[2]))
        elif kind == "words":
            want = " ".join(fields[2:])
            run = subprocess.run(["mutool", "draw", "-F", "txt", "-o", "-", os.path.join(folder, fields[1])],
                                 capture_output=True)
            text = run.stdout.decode("utf-8", "replace")
            ok = want in text
            print("%smutool draw -F txt %s holds %r" % ("" if ok else "FAILED: ", fields[1], want))
            if not ok:
                failures.append("%s: text %r not in %r" % (fields[1], want, text[:400]))
        elif kind == "contents":
            want = " ".join(fields[2:])
            held = [str(a.get("/Contents")) for _, a in annotations(objects_of(os.path.join(folder, fields[1])))]
            ok = any(want in text for text in held)
            print("%s%s: an annotation's /Contents holds %r" % ("" if ok else "FAILED: ", fields[1], want))
            if not ok:
                failures.append("%s: no /Contents holds %r (%s)" % (fields[1], want, held))
        elif kind == "gone":
            want = " ".join(fields[2:])
            found = annotations(objects_of(os.path.join(folder, fields[1])))
            refs = {ref for ref, _ in found}
            left = [ref for ref, a in found if str(a.get("/Contents")).endswith(want)]
            orphans = [ref for ref, a in found if a.get("/Subtype") == "/Popup" and a.get("/Parent") not in refs]
            ok = not left and not orphans
            print("%s%s: no annotation %r (%s), no pop-up without its parent (%s)" %
                  ("" if ok else "FAILED: ", fields[1], want, left, orphans))
            if not ok:
                failures.append("%s: %r left %s, orphaned pop-ups %s" % (fields[1], want, left, orphans))
        elif kind == "popups":
            objects = objects_of(os.path.join(folder, fields[1]))
            found = annotations(objects)
            closed = []
            for ref, a in found:
                if a.get("/Subtype") == "/Popup":
                    continue
                popup = objects.get(a.get("/Popup")) if a.get("/Popup") else None
                if not isinstance(popup, dict) or popup.get("/Open") is not True:
                    closed.append((ref, a.get("/Subtype"), a.get("/Popup")))
            print("%s%s: %d annotations, their pop-ups open; not: %s" %
                  ("" if not closed else "FAILED: ", fields[1], len(found), closed))
            if closed:
                failures.append("%s: pop-ups not open: %s" % (fields[1], closed))
        elif kind == "fdf":
            data = open(os.path.join(folder, fields[1]), "rb").read()
            ok = data.startswith(b"%FDF-") and b"/Annots" in data
            print("%s%s: %d bytes of FDF with annotations" % ("" if ok else "FAILED: ", fields[1], len(data)))
            if not ok:
                failures.append("%s is no FDF with annotations: %r" % (fields[1], data[:80]))
        elif kind == "xfdf":
            if not shutil.which("xmllint"):
                print("xmllint is missing: %s not checked" % fields[1])
                continue
            run = subprocess.run(["xmllint", "--noout", "--nonet", os.path.join(folder, fields[1])],
                                 capture_output=True, text=True)
            print("xmllint --noout %s: %s" % (fields[1], "clean" if run.returncode == 0 else "FAILED"))
            if run.returncode != 0:
                failures.append("xmllint %s: %s" % (fields[1], run.stderr))
        elif kind == "same":
            for name in fields[1:3]:
                run = subprocess.run(["qpdf", "--check", os.path.join(folder, name)], capture_output=True, text=True)
                if run.returncode != 0:
                    failures.append("qpdf --check %s: %s %s" % (name, run.stdout, run.stderr))
            share = pair_share(folder, fields[1], fields[2], screens)
            ok = share <= LIMIT
            print("%smutool draws %s and %s alike: %.2f%% differ" %
                  ("" if ok else "FAILED: ", fields[1], fields[2], 100 * share))
            if not ok:
                failures.append("%s and %s differ by %.2f%%" % (fields[1], fields[2], 100 * share))
        elif kind == "square":
            x1, width, height = (float(v) for v in fields[1:4])
            # The square the test made lies above y 400 (the fixture's below).
            squares = [a for _, a in annotations(objects_of(edited)) if a.get("/Subtype") == "/Square"]
            made_ones = [numbers(a["/Rect"]) for a in squares if numbers(a["/Rect"])[3] > 400]
            if len(made_ones) != 1:
                failures.append("made square: %s" % made_ones)
                continue
            r = made_ones[0]
            print("made square /Rect %s: left %.1f (expected %.1f), %.1f x %.1f (%.1f x %.1f)" %
                  (r, r[0], x1, r[2] - r[0], r[3] - r[1], width, height))
            # The rectangle holds the border: a point or so beyond the dragged box on each side.
            if abs(r[0] - x1) > 3 or abs(r[2] - r[0] - width) > 4 or abs(r[3] - r[1] - height) > 4:
                failures.append("made square /Rect %s, expected left %.1f, %.1f x %.1f" % (r, x1, width, height))
        elif kind == "line":
            want = [float(v) for v in fields[1:5]]
            ls = [numbers(a["/L"]) for _, a in annotations(objects_of(edited)) if a.get("/Subtype") == "/Line"]
            if len(ls) != 1:
                failures.append("line: %s" % ls)
                continue
            print("line /L %s: expected %s" % (ls[0], want))
            if any(abs(a - b) > 2.5 for a, b in zip(ls[0], want)):
                failures.append("line /L %s, expected %s" % (ls[0], want))
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--make":
        sys.exit(make(sys.argv[2]))
    if not shutil.which("qpdf") or not shutil.which("mutool"):
        print("check-annotations-with-peers: skipped, qpdf or mutool is missing")
        sys.exit(77)
    sys.path.insert(0, os.path.join(HERE, "screens"))
    import pages_as_mutool as pages
    sys.exit(check(sys.argv[1], sys.argv[2]))
