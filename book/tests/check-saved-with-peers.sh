#!/bin/sh
# Checks what the book's save tests left in DIR: the edited document saved in place keeps the
# original bytes as its prefix, passes qpdf --check, and draws in mutool like the original
# except inside the square the edit added (10..40 points from the bottom left of page 1).
set -e
dir=$1
before=$dir/edited-before.pdf
after=$dir/edited.pdf
cmp -n "$(stat -c %s "$before")" "$before" "$after"
qpdf --check "$after" >/dev/null
mutool draw -q -r 72 -o "$dir/before.pgm" -c gray "$before" 1
mutool draw -q -r 72 -o "$dir/after.pgm" -c gray "$after" 1
python3 - "$dir/before.pgm" "$dir/after.pgm" <<'PY'
import sys

def read(path):
    data = open(path, 'rb').read()
    parts = data.split(maxsplit=4)
    width, height = int(parts[1]), int(parts[2])
    return width, height, parts[4][-width * height:]

w, h, a = read(sys.argv[1])
_, _, b = read(sys.argv[2])
inside = outside = 0
for y in range(h):
    for x in range(w):
        if a[y * w + x] != b[y * w + x]:
            # the square 10..40 from the bottom left, with a pixel of anti-aliasing
            if 9 <= x <= 41 and 9 <= h - 1 - y <= 41:
                inside += 1
            else:
                outside += 1
if inside == 0 or outside != 0:
    sys.exit("changed inside the edit: %d, outside: %d" % (inside, outside))
PY

# The information strings the book read (Title, Author, Subject in UTF-16BE, UTF-8 with its mark
# and plain ASCII) are the ones mutool's metadata reader gives.
cat > "$dir/info.js" <<'JS'
var doc = new PDFDocument(scriptArgs[0]);
["Title", "Author", "Subject"].forEach(function (key) { print(doc.getMetaData("info:" + key)); });
JS
mutool run "$dir/info.js" "$dir/info.pdf" > "$dir/info-mutool.txt"
cmp "$dir/info-strings.txt" "$dir/info-mutool.txt"

# Each thread of the catalog reached the text service with as many beads as qpdf finds on its
# ring (from the first bead along /N back to it).
python3 - "$dir/threads.pdf" "$dir/threads.txt" <<'PY'
import json, subprocess, sys

doc = json.loads(subprocess.run(["qpdf", "--json", "--json-key=qpdf", sys.argv[1]],
                                check=True, capture_output=True).stdout)
objects = {}
for key, value in doc["qpdf"][1].items():
    objects[key[4:] if key.startswith("obj:") else key] = value.get("value")
trailer = objects["trailer"]
catalog = objects[trailer["/Root"]]
counts = []
for thread in catalog["/Threads"]:
    first = objects[thread]["/F"]
    bead, n = first, 0
    while True:
        n += 1
        bead = objects[bead]["/N"]
        if bead == first or n > 10000:
            break
    counts.append(n)
book = [int(line) for line in open(sys.argv[2])]
if counts != book:
    sys.exit("qpdf counts beads %s, the book %s" % (counts, book))
PY

# The built-in talk declaration (EUC-KR in the program) reached the talk client as iconv reads it.
printf '<?xml version="1.0" encoding="EUC-KR"?><TalkActivate><TalkClassDeclaration activationNm="LOCAL"><TalkClass sq="1" nm="\263\353\306\256" needLogin="N" use="Y"><details><detail sq="1" nm="\263\273\277\353" elementNm="note" type="TEXTAREA" size="1999" mandatory="Y" /></details></TalkClass></TalkClassDeclaration></TalkActivate>' |
  iconv -f EUC-KR -t UTF-8 > "$dir/talk-iconv.txt"
cmp "$dir/talk-iconv.txt" "$dir/talk-default.txt"
