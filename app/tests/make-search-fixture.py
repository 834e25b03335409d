#!/usr/bin/env python3
"""The search panel's GUI test fixtures, made on the host at build time.

usage: make-search-fixture.py OUTDIR CORPUS

- OUTDIR/textbook-1000.pdf: a corpus textbook's pages repeated by qpdf to 1,000 pages and more,
  for stopping a long search;
- OUTDIR/<book>.boxes: for each word the test searches, where mutool's structured text places
  each occurrence, one line "WORD PAGE PAGEWIDTH PAGEHEIGHT X0 Y0 X1 Y1" (points, top-down).
"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

WORDS = {
    "r--R-intro.pdf": ["regression"],
    "tl-lang-korean--lshort-ko.pdf": ["\uc218\uc2dd"],
}


def valid_reference(match):
    """A character reference XML allows stays; others (control characters) become "?"."""
    value = match.group(1)
    code = int(value[1:], 16) if value[0] in "xX" else int(value)
    allowed = code in (9, 10, 13) or 0x20 <= code <= 0xD7FF or 0xE000 <= code <= 0xFFFD or 0x10000 <= code <= 0x10FFFF
    return match.group(0) if allowed else "?"


def occurrences(stext, words):
    out = []
    with open(stext, encoding="utf-8", errors="replace") as f:
        data = re.sub(r"&#([xX][0-9a-fA-F]+|[0-9]+);", valid_reference, f.read())
    root = ET.fromstring(data)
    for number, page in enumerate(root.iter("page"), start=1):
        width, height = page.get("width"), page.get("height")
        for line in page.iter("line"):
            chars = []
            for char in line.iter("char"):
                quad = [float(v) for v in char.get("quad").split()]
                xs, ys = quad[0::2], quad[1::2]
                chars.append((char.get("c", ""), min(xs), min(ys), max(xs), max(ys)))
            text = "".join(c[0] for c in chars).lower()
            for word in words:
                at = text.find(word.lower())
                while at >= 0:
                    span = chars[at:at + len(word)]
                    box = (min(c[1] for c in span), min(c[2] for c in span), max(c[3] for c in span),
                           max(c[4] for c in span))
                    out.append("%s %d %s %s %.2f %.2f %.2f %.2f" % ((word, number, width, height) + box))
                    at = text.find(word.lower(), at + 1)
    return out


def main():
    out, corpus = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name, words in WORDS.items():
        source = os.path.join(corpus, name)
        if not os.path.exists(source):
            continue
        stext = os.path.join(out, name + ".stext")
        subprocess.run(["mutool", "draw", "-q", "-F", "stext", "-o", stext, source], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        lines = occurrences(stext, words)
        os.remove(stext)
        with open(os.path.join(out, name + ".boxes"), "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in lines))
    intro = os.path.join(corpus, "r--R-intro.pdf")
    big = os.path.join(out, "textbook-1000.pdf")
    if os.path.exists(intro) and not os.path.exists(big):
        pages = int(subprocess.run(["qpdf", "--show-npages", intro], check=True, capture_output=True,
                                   text=True).stdout.strip())
        copies = (1000 + pages - 1) // pages
        args = ["qpdf", "--empty", "--pages"]
        for _ in range(copies):
            args += [intro, "1-z"]
        args += ["--", big + ".part"]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.replace(big + ".part", big)
    # The stamp the build waits for, written last.
    with open(os.path.join(out, "done"), "w") as f:
        f.write("ok\n")


if __name__ == "__main__":
    main()
