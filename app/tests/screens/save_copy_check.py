#!/usr/bin/python3
"""Save a copy (57611) writes a document that qpdf checks clean and that draws like the open file.

Runs the ViewSaveCopy tests of kv_app_tests under Wine with KAVIRO_SAVE_COPY_FOLDER set to a
folder of its own (the test saves the copy there and also tries every other spelling of the open
file, which must not be written), then checks the copy with `qpdf --check` and compares each of
its pages with the same page of the open file, both drawn by mutool at 50 dpi: at most 2% of the
pixels may differ by more than 48 in a channel. The same for a page whose annotations have no
appearance streams (pages_as_mutool.py's fixture): its copy must carry the appearances made when
the page loaded.

Usage: save_copy_check.py KV_APP_TESTS_EXE   (DISPLAY and the Wine prefix set up)
"""
import os
import shutil
import subprocess
import sys
import tempfile

try:
    from PIL import Image, ImageChops
except ImportError:
    print("save_copy_check: skipped, no PIL for /usr/bin/python3")
    sys.exit(0)

LIMIT = 0.02


def differing_share(a, b):
    if a.size != b.size:
        return 1.0
    diff = ImageChops.difference(a, b).getdata()
    return sum(1 for p in diff if max(p) > 48) / float(a.size[0] * a.size[1])


def check_annotated_copy(folder):
    """The copy of the page whose annotations had no appearance: qpdf checks it clean, each
    annotation that is drawn has an /AP now, and mutool draws it as it draws the source (which it
    gives appearances of its own). Answers the number of failures."""
    source = os.path.join(folder, "annotations-no-ap.pdf")
    copy = os.path.join(folder, "annotated-copy.pdf")
    if not os.path.exists(copy):
        print("annotated copy: not written")
        return 1
    check = subprocess.run(["qpdf", "--check", copy], capture_output=True, text=True)
    if check.returncode != 0:
        print("annotated copy: qpdf --check exit %d" % check.returncode)
        return 1
    import json
    objects = json.loads(subprocess.run(["qpdf", "--json-output", copy, "-"], capture_output=True,
                                        check=True).stdout)["qpdf"][1]
    drawn = [v["value"] for v in objects.values() if isinstance(v.get("value"), dict)
             and v["value"].get("/Type") == "/Annot"
             and v["value"].get("/Subtype") not in ("/Popup", "/Stamp", "/Redact")
             and not int(v["value"].get("/F", 0)) & 2]
    missing = [a.get("/Subtype") for a in drawn if "/AP" not in a]
    failures = 0
    if not drawn or missing:
        print("annotated copy: %d annotations drawn, without /AP: %s" % (len(drawn), missing))
        failures += 1
    for name, pdf in (("annotated-source", source), ("annotated-copy", copy)):
        subprocess.run(["mutool", "draw", "-q", "-r", "50", "-o", os.path.join(folder, name + ".png"), pdf, "1"],
                       check=True, stderr=subprocess.DEVNULL)
    share = differing_share(Image.open(os.path.join(folder, "annotated-source.png")).convert("RGB"),
                            Image.open(os.path.join(folder, "annotated-copy.png")).convert("RGB"))
    print("annotated copy: %d annotations with their appearance, %.2f%% of the page differs" %
          (len(drawn), 100 * share))
    return failures + (1 if share > LIMIT else 0)


def main():
    tests = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="kaviro-save-copy-")
    try:
        wine_folder = subprocess.run(["winepath", "-w", folder], capture_output=True, text=True).stdout.strip()
        env = dict(os.environ, KAVIRO_SAVE_COPY_FOLDER=wine_folder)
        # The annotated page without appearance streams, as pages_as_mutool.py makes it.
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import pages_as_mutool
        annotated = pages_as_mutool.make_annotation_fixtures(folder)
        run = subprocess.run(["wine", tests, "--gtest_filter=ViewSaveCopy.*"], env=env, capture_output=True, text=True)
        print(run.stdout[-2000:])
        if annotated and check_annotated_copy(folder):
            return 1
        if "no corpus textbook" in run.stdout and not os.path.exists(os.path.join(folder, "copy.pdf")):
            print("save_copy_check: skipped, no corpus textbook")
            return 0
        if run.returncode != 0:
            print("save_copy_check: the test in Wine failed")
            return 1
        source = os.path.join(folder, "Textbook Copy Source.pdf")
        copy = os.path.join(folder, "copy.pdf")
        check = subprocess.run(["qpdf", "--check", copy], capture_output=True, text=True)
        print("qpdf --check: exit %d, %s" % (check.returncode, check.stdout.strip().splitlines()[-1:]))
        if check.returncode != 0:
            print(check.stdout + check.stderr)
            return 1
        pages = int(subprocess.run(["qpdf", "--show-npages", source], capture_output=True, text=True).stdout)
        copied = int(subprocess.run(["qpdf", "--show-npages", copy], capture_output=True, text=True).stdout)
        if pages != copied:
            print("the copy has %d pages, the original %d" % (copied, pages))
            return 1
        worst = 0.0
        for name, pdf in (("source", source), ("copy", copy)):
            subprocess.run(["mutool", "draw", "-q", "-r", "50", "-o", os.path.join(folder, name + "-%d.png"), pdf],
                           check=True, stderr=subprocess.DEVNULL)
        for page in range(1, pages + 1):
            a = Image.open(os.path.join(folder, "source-%d.png" % page)).convert("RGB")
            b = Image.open(os.path.join(folder, "copy-%d.png" % page)).convert("RGB")
            share = differing_share(a, b)
            worst = max(worst, share)
            if share > LIMIT:
                print("page %d: %.2f%% of the pixels differ" % (page, 100 * share))
        print("%d pages drawn alike, the worst with %.2f%% differing" % (pages, 100 * worst))
        return 0 if worst <= LIMIT else 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
