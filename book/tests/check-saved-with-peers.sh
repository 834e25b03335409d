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
