#!/bin/sh
# The copy the widget layer's test saved after its clicks, its Tab and Space and the picture
# chosen for a push button, read by the peers: qpdf's check is clean, qpdf's JSON holds the
# check boxes' V and AS and the radio group's V with its other widget off, and mutool draws the
# marks and the picture. With "no-picture" after the copy (Kaviro.exe's session, which chooses
# none) the push button is not looked at. Exits 77 (skipped) where qpdf, mutool or the copy is
# missing.
copy=$1
picture=${2:-picture}
command -v qpdf >/dev/null && command -v mutool >/dev/null || exit 77
[ -f "$copy" ] || exit 77
qpdf --check "$copy" >/dev/null || { echo "qpdf --check failed"; qpdf --check "$copy"; exit 1; }
json=$(mktemp)
pixels=$(mktemp)
trap 'rm -f "$json" "$pixels"' EXIT
qpdf --json --json-key=qpdf "$copy" >"$json" || exit 1
mutool draw -q -r 72 -c rgb -F pnm -o "$pixels" "$copy" 1 2>/dev/null || exit 1
python3 - "$json" "$pixels" "$picture" <<'PY'
import json, sys
objects = json.load(open(sys.argv[1]))["qpdf"][1]
def value(num):
    entry = objects.get("obj:%d 0 R" % num, {})
    return entry.get("value") or entry.get("stream", {}).get("dict") or {}
failures = []
def expect(num, key, wanted):
    got = value(num).get(key)
    if got != wanted:
        failures.append("object %d /%s: %r, wanted %r" % (num, key, got, wanted))
# The fixture's objects: check boxes 12 ("agree") and 13 ("must"), the radio group 30 ("pick")
# with its widgets 14 (/A) and 15 (/B), the push button 16.
expect(12, "/V", "/Yes"); expect(12, "/AS", "/Yes")
expect(13, "/V", "/Yes"); expect(13, "/AS", "/Yes")
expect(30, "/V", "/B"); expect(14, "/AS", "/Off"); expect(15, "/AS", "/B")
picture = sys.argv[3] == "picture"
mk = value(16).get("/MK", {})
if picture and (isinstance(mk, str) or "/I" not in mk):
    failures.append("push button 16 has no /MK /I: %r" % (mk,))
# The page at 72 dpi (300 x 300): the marks are blue squares, the radio's red, the picture red
# and blue inside the push button [120 130 200 160].
data = open(sys.argv[2], "rb").read()
magic, size, depth, raster = data.split(b"\n", 3)
width, height = (int(v) for v in size.split())
def pixel(x, y):
    i = (y * width + x) * 3
    return tuple(raster[i:i + 3])
def near(a, b): return all(abs(p - q) <= 60 for p, q in zip(a, b))
def anywhere(x0, y0, x1, y1, colour):
    return any(near(pixel(x, 300 - y), colour) for x in range(x0, x1) for y in range(y0, y1))
if not anywhere(22, 192, 38, 208, (0, 0, 255)): failures.append("no mark in check box 12")
if not anywhere(62, 192, 78, 208, (0, 0, 255)): failures.append("no mark in check box 13")
if not anywhere(62, 142, 78, 158, (255, 0, 0)): failures.append("no dot in radio button 15")
if anywhere(22, 142, 38, 158, (255, 0, 0)): failures.append("radio button 14 still on")
if picture and not anywhere(122, 132, 198, 158, (0xe0, 0x30, 0x1e)):
    failures.append("no red of the picture in the push button")
if picture and not anywhere(122, 132, 198, 158, (0x1e, 0x40, 0xe0)):
    failures.append("no blue of the picture in the push button")
for f in failures: print(f)
sys.exit(1 if failures else 0)
PY
