#!/usr/bin/env python3
"""The copy Kaviro's view saved after the annotation layer's edits (kv_view_layers_tests): qpdf finds
it clean, its annotations hold the rectangle and line ends the view left (expected.txt, within half
a point), a deleted one has left its page, and mutool draws it (copy.png beside it, to look at).
Exit 77 when qpdf or mutool is missing.

  check-annotation-layer-copy.py FOLDER
"""
import json
import os
import shutil
import subprocess
import sys


def main():
    folder = sys.argv[1]
    if not shutil.which("qpdf") or not shutil.which("mutool"):
        return 77
    copy = os.path.join(folder, "copy.pdf")
    check = subprocess.run(["qpdf", "--check", copy], capture_output=True, text=True)
    if check.returncode != 0:
        print("qpdf --check:", check.stdout, check.stderr)
        return 1
    objects = json.loads(subprocess.run(["qpdf", "--json", copy], capture_output=True, text=True,
                                        check=True).stdout)["qpdf"][1]

    def value(ref):
        return objects["obj:" + ref]["value"]

    failures = []
    with open(os.path.join(folder, "expected.txt")) as f:
        for line in f:
            kind, num, *numbers = line.split()
            ref = num + " 0 R"
            if kind == "gone":
                for page in (v["value"] for v in objects.values() if isinstance(v.get("value"), dict)
                             and v["value"].get("/Type") == "/Page"):
                    annots = page.get("/Annots", [])
                    if isinstance(annots, str):
                        annots = value(annots)
                    if ref in annots:
                        failures.append(ref + " is still on its page")
                continue
            key = "/Rect" if kind == "rect" else "/L"
            got = [float(x) for x in value(ref)[key]]
            want = [float(x) for x in numbers]
            if len(got) != len(want) or any(abs(a - b) > 0.5 for a, b in zip(got, want)):
                failures.append("%s %s: %s, expected %s" % (ref, key, got, want))
    draw = subprocess.run(["mutool", "draw", "-q", "-r", "96", "-o", os.path.join(folder, "copy.png"), copy, "1"],
                          capture_output=True, text=True)
    if draw.returncode != 0:
        failures.append("mutool draw: " + draw.stderr)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
