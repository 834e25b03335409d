#!/bin/sh
# The copy Kaviro.exe saved after text was typed into its form and options were picked, read by
# the peers: qpdf's check is clean; the fields' values as qpdf shows the objects (the Hangul name a
# UTF-16BE string, the two lines, the drop-down box's export value, the list's option and its
# index); and the page's text as mutool draws it holds the typed texts. Exits 77 (skipped) where
# qpdf, mutool or the copy is missing.
copy=$1
command -v qpdf >/dev/null && command -v mutool >/dev/null || exit 77
[ -f "$copy" ] || exit 77
qpdf --check "$copy" >/dev/null || { echo "qpdf --check failed"; qpdf --check "$copy"; exit 1; }
json=$(mktemp)
text=$(mktemp)
trap 'rm -f "$json" "$text"' EXIT
qpdf --json --json-key=qpdf "$copy" >"$json" || exit 1
mutool draw -q -F txt -o "$text" "$copy" 1 2>/dev/null || exit 1
status=0
# The name's V in PDF syntax: FE FF, then 홍 길 동, a space, "3-2" in UTF-16BE.
qpdf --show-object=10 "$copy" | grep -qi '/V <feffd64dae38b3d900200033002d0032>' ||
  { echo "field 10: V is not the typed name in UTF-16BE:"; qpdf --show-object=10 "$copy"; status=1; }
python3 - "$json" <<'PY' || status=1
import json, sys
objects = json.load(open(sys.argv[1]))["qpdf"][1]
def value(num):
    return objects.get("obj:%d 0 R" % num, {}).get("value", {})
failures = []
def expect(num, key, wanted):
    got = value(num).get(key)
    if got != wanted:
        failures.append("object %d /%s: %r, wanted %r" % (num, key, got, wanted))
expect(10, "/V", "u:\ud64d\uae38\ub3d9 3-2")
expect(11, "/V", "u:first line\nsecond line")
expect(12, "/V", "u:c")
expect(13, "/V", "u:medium")
expect(13, "/I", [1])
for f in failures: print(f)
sys.exit(1 if failures else 0)
PY
for want in "홍길동 3-2" "first line" "second line"; do
  grep -qF "$want" "$text" || { echo "mutool's text of the page lacks \"$want\":"; cat "$text"; status=1; }
done
exit $status
