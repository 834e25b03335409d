"""The copy a test saved after storing the form data and flattening the form, read by the peers:
qpdf's check is clean, no page lists a widget, the AcroForm's Fields is empty, the catalog holds
the stored form data ("AddData"), and mutool finds the values (the arguments after the copy) in
the pages' text."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_copy import Copy  # noqa: E402

copy = Copy.open(sys.argv[1])
root = copy.value(copy.objects["trailer"]["value"]["/Root"])
if "/AddData" not in root:
    copy.fail("the catalog holds no AddData")
form = root.get("/AcroForm")
form = copy.value(form) if isinstance(form, str) else (form or {})
if form.get("/Fields") != []:
    copy.fail("Fields is %r" % form.get("/Fields"))
for key, entry in copy.objects.items():
    d = entry.get("value")
    if isinstance(d, dict) and d.get("/Type") == "/Page":
        annots = d.get("/Annots", [])
        if isinstance(annots, str):
            annots = copy.value(annots)
        for a in annots or []:
            if copy.value(a).get("/Subtype") == "/Widget":
                copy.fail("%s still lists the widget %s" % (key, a))
text = copy.text()
for wanted in sys.argv[2:]:
    if wanted not in text:
        copy.fail("the page's text lacks %r: %r" % (wanted, text))
copy.finish()
