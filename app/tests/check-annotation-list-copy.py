#!/usr/bin/env python3
"""The annotation list's test in Kaviro.exe (kv_app_annotation_list_tests), on the host.

  check-annotation-list-copy.py --make FOLDER CORPUS   counts the annotations of the corpus's
      annotated book that are neither pop-ups, links nor widgets (mutool), into
      FOLDER/corpus-count.txt for the test to compare with its list
  check-annotation-list-copy.py FOLDER                 the copy the test saved after Add Reply:
      qpdf finds it clean, and mutool shows a Text annotation with /IRT to the note (/NM note-10),
      its own /NM and both dates; and the copy saved after Delete: page 3 keeps only its square
      (the note, its pop-up and its reply gone)

Exit 77 when qpdf or mutool is missing (without mutool, --make writes 0: no comparison).
"""
import os
import re
import shutil
import subprocess
import sys


def mutool_show(path, what):
    return subprocess.run(["mutool", "show", path, what], capture_output=True, text=True).stdout


def make(folder, corpus):
    book = os.path.join(corpus, "ghostscript--annots.pdf")
    count = 0
    if os.path.exists(book):
        for line in mutool_show(book, "pages").splitlines():
            page = re.search(r"= (\d+) 0 R", line)
            if not page:
                continue
            annots = re.search(r"/Annots\s*(\d+) 0 R|/Annots\s*\[([^\]]*)\]", mutool_show(book, page.group(1)))
            if not annots:
                continue
            refs = annots.group(2) if annots.group(2) is not None else mutool_show(book, annots.group(1))
            for number in re.findall(r"(\d+) 0 R", refs):
                subtype = re.search(r"/Subtype\s*/(\w+)", mutool_show(book, number))
                if subtype and subtype.group(1) not in ("Popup", "Link", "Widget"):
                    count += 1
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "corpus-count.txt"), "w") as f:
        f.write(f"{count}\n")
    return 0


def check(folder):
    copy = os.path.join(folder, "reply-copy.pdf")
    result = subprocess.run(["qpdf", "--check", copy], capture_output=True, text=True)
    if result.returncode != 0:
        print("qpdf --check:", result.stdout, result.stderr)
        return 1
    trailer = mutool_show(copy, "trailer")
    size = int(re.search(r"/Size (\d+)", trailer).group(1))
    note = None
    replies = []
    for number in range(1, size):
        text = mutool_show(copy, str(number))
        if "/Type /Annot" not in text:
            continue
        if "/NM (note-10)" in text:
            note = number
        if "/IRT" in text:
            replies.append((number, text))
    if note is None:
        print("the note is not in the copy")
        return 1
    for number, text in replies:
        if re.search(rf"/IRT {note} 0 R", text) and "/Subtype /Text" in text and "/NM (" in text \
                and "/CreationDate (D:" in text and "/M (D:" in text:
            print(f"reply {number} refers to the note {note}")
            return 0
    print("no reply to the note:", replies)
    return 1


def check_deleted(folder):
    """The copy saved after Delete: neither the note, nor a pop-up, nor a reply is on its page."""
    copy = os.path.join(folder, "deleted-copy.pdf")
    result = subprocess.run(["qpdf", "--check", copy], capture_output=True, text=True)
    if result.returncode != 0:
        print("qpdf --check:", result.stdout, result.stderr)
        return 1
    page = re.search(r"page 3 = (\d+) 0 R", mutool_show(copy, "pages"))
    text = mutool_show(copy, page.group(1))
    annots = re.search(r"/Annots\s*(\d+) 0 R|/Annots\s*\[([^\]]*)\]", text)
    refs = "" if not annots else (annots.group(2) if annots.group(2) is not None else mutool_show(copy, annots.group(1)))
    kinds = []
    for number in re.findall(r"(\d+) 0 R", refs):
        shown = mutool_show(copy, number)
        kinds.append(re.search(r"/Subtype\s*/(\w+)", shown).group(1))
        if "/NM (note-10)" in shown or "/Subtype /Popup" in shown or "/IRT" in shown:
            print("still on page 3:", shown)
            return 1
    print("page 3 holds", kinds)
    return 0 if kinds == ["Square"] else 1


def main():
    if sys.argv[1] == "--make":
        if not shutil.which("mutool"):
            # No count: the test lists the book without comparing.
            os.makedirs(sys.argv[2], exist_ok=True)
            with open(os.path.join(sys.argv[2], "corpus-count.txt"), "w") as f:
                f.write("0\n")
            return 0
        return make(sys.argv[2], sys.argv[3])
    if not shutil.which("qpdf") or not shutil.which("mutool"):
        return 77
    return check(sys.argv[1]) or check_deleted(sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
