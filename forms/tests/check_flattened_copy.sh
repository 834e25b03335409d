#!/bin/sh
# The copy the widget layer's test saved after storing the form data and flattening the form,
# read by the peers: qpdf's check is clean, no page lists a widget, the AcroForm's Fields is
# empty, the catalog holds the stored form data ("AddData"), and mutool finds the values in the
# page's text (the values after the copy's name). Exits 77 (skipped) where qpdf, mutool or the
# copy is missing.
copy=$1
shift
command -v qpdf >/dev/null && command -v mutool >/dev/null || exit 77
[ -f "$copy" ] || exit 77
qpdf --check "$copy" >/dev/null || { echo "qpdf --check failed"; qpdf --check "$copy"; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
qpdf --json --json-key=qpdf "$copy" >"$json" || exit 1
text=$(mutool draw -q -F txt "$copy" 2>/dev/null)
python3 - "$json" "$text" "$@" <<'PY'
import json, sys
objects = json.load(open(sys.argv[1]))["qpdf"][1]
text = sys.argv[2]
def value(key):
    entry = objects.get("obj:" + key, {})
    return entry.get("value") or entry.get("stream", {}).get("dict") or {}
failures = []
root = value(objects["trailer"]["value"]["/Root"])
if "/AddData" not in root:
    failures.append("the catalog holds no AddData")
form = root.get("/AcroForm")
form = value(form) if isinstance(form, str) else (form or {})
if form.get("/Fields") != []:
    failures.append("Fields is %r" % form.get("/Fields"))
for key, entry in objects.items():
    d = entry.get("value")
    if isinstance(d, dict) and d.get("/Type") == "/Page":
        annots = d.get("/Annots", [])
        if isinstance(annots, str):
            annots = value(annots)
        for a in annots or []:
            if value(a).get("/Subtype") == "/Widget":
                failures.append("%s still lists the widget %s" % (key, a))
for wanted in sys.argv[3:]:
    if wanted not in text:
        failures.append("the page's text lacks %r: %r" % (wanted, text))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
