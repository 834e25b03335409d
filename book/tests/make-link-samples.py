#!/usr/bin/python3
"""Lists the link annotations of a sample of corpus files as qpdf reads them, for the book's
link lookup check: CORPUS OUT [COUNT]. Takes the COUNT smallest files without a password whose
manifest lists link annotations; writes one line per shown link annotation:
file, page (1-based) and its rectangle x0 y0 x1 y1, separated by tabs."""
import json
import subprocess
import sys

corpus, out_path = sys.argv[1], sys.argv[2]
count = int(sys.argv[3]) if len(sys.argv) > 3 else 8

rows = []
with open(corpus + "/manifest.tsv") as manifest:
    header = manifest.readline().rstrip("\n").split("\t")
    for line in manifest:
        entry = dict(zip(header, line.rstrip("\n").split("\t")))
        if entry.get("password") or "annot:Link" not in entry.get("features", ""):
            continue
        rows.append((int(entry["bytes"]), entry["file"]))
rows.sort()

with open(out_path, "w") as out:
    for _, name in rows[:count]:
        result = subprocess.run(["qpdf", "--json=2", "--json-key=pages", "--json-key=qpdf", corpus + "/" + name],
                                capture_output=True, text=True)
        if result.returncode not in (0, 3):
            continue
        data = json.loads(result.stdout)
        objects = data["qpdf"][1]

        def value(ref):
            if isinstance(ref, str) and ref.endswith(" R"):
                entry = objects.get("obj:" + ref, {})
                return entry.get("value", entry.get("stream", {}).get("dict"))
            return ref

        for number, page in enumerate(data["pages"], 1):
            annots = value((value(page["object"]) or {}).get("/Annots")) or []
            for ref in annots:
                annot = value(ref)
                if not isinstance(annot, dict) or annot.get("/Subtype") != "/Link":
                    continue
                rect = value(annot.get("/Rect"))
                flags = value(annot.get("/F", 0))
                if not isinstance(rect, list) or len(rect) != 4 or (isinstance(flags, int) and flags & 2):
                    continue
                rect = [value(v) for v in rect]
                if not all(isinstance(v, (int, float)) for v in rect):
                    continue
                x0, x1 = sorted(rect[0::2])
                y0, y1 = sorted(rect[1::2])
                out.write("%s\t%d\t%g\t%g\t%g\t%g\n" % (name, number, x0, y0, x1, y1))
