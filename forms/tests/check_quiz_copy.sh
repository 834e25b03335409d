#!/bin/sh
# The copy Kaviro.exe saved after a quiz was answered, checked and scored, read by the peers:
# qpdf's check is clean; the answer, the ticked boxes and the score text are the fields' values in
# qpdf's JSON; mutool's text of the page holds the answer and the score; and the page as mutool
# draws it has no red: the marks are the viewer's, not the file's. Exits 77 (skipped) where qpdf,
# mutool or the copy is missing.
copy=$1
command -v qpdf >/dev/null && command -v mutool >/dev/null || exit 77
[ -f "$copy" ] || exit 77
qpdf --check "$copy" >/dev/null || { echo "qpdf --check failed"; qpdf --check "$copy"; exit 1; }
json=$(mktemp)
text=$(mktemp)
pixels=$(mktemp)
trap 'rm -f "$json" "$text" "$pixels"' EXIT
qpdf --json --json-key=qpdf "$copy" >"$json" || exit 1
mutool draw -q -F txt -o "$text" "$copy" 1 2>/dev/null || exit 1
mutool draw -q -r 72 -c rgb -F pnm -o "$pixels" "$copy" 1 2>/dev/null || exit 1
status=0
python3 - "$json" "$pixels" <<'PY' || status=1
import json, sys
objects = json.load(open(sys.argv[1]))["qpdf"][1]
def value(num):
    return objects.get("obj:%d 0 R" % num, {}).get("value", {})
failures = []
def expect(num, key, wanted):
    got = value(num).get(key)
    if got != wanted:
        failures.append("object %d /%s: %r, wanted %r" % (num, key, got, wanted))
expect(11, "/V", "u:dog")
expect(13, "/V", "/x")
expect(15, "/V", "/z")
expect(16, "/V", "u:2/2  (2/2)")
if value(14).get("/V") not in (None, "/Off"):
    failures.append("box y is on: %r" % value(14).get("/V"))
data = open(sys.argv[2], "rb").read()
magic, size, depth, raster = data.split(b"\n", 3)
width, height = (int(v) for v in size.split())
red = sum(1 for i in range(0, width * height * 3, 3)
          if raster[i] > 150 and raster[i] > raster[i + 1] + 60 and raster[i] > raster[i + 2] + 60)
if red:
    failures.append("%d red pixels in the page: a mark was saved" % red)
for f in failures: print(f)
sys.exit(1 if failures else 0)
PY
# mutool's text keeps one of the score's two spaces.
for want in "dog" "2/2 +\(2/2\)"; do
  grep -qE "$want" "$text" || { echo "mutool's text of the page lacks \"$want\":"; cat "$text"; status=1; }
done
exit $status
