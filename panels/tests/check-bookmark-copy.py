#!/usr/bin/env python3
"""The copy the bookmark panel's test saved after its edits (kv_panels_tests): qpdf finds it clean
and its catalog's "TAVROBookmarks" holds one "TAVROBookmark" item a tag of expected.txt ("PAGE R G
B TITLE" lines), on that page, with that title and that colour (components within half a step).
Exit 77 when qpdf is missing.

  check-bookmark-copy.py FOLDER
"""
import json
import os
import shutil
import subprocess
import sys


def text_of(value):
    """A PDF string as qpdf's JSON gives it: "u:" text, or "b:" bytes (UTF-16 with its mark)."""
    if value.startswith("u:"):
        return value[2:]
    data = bytes.fromhex(value[2:])
    if data.startswith(b"\xfe\xff"):
        return data[2:].decode("utf-16-be")
    return data.decode("latin-1")


def main():
    folder = sys.argv[1]
    if not shutil.which("qpdf"):
        return 77
    copy = os.path.join(folder, "copy.pdf")
    check = subprocess.run(["qpdf", "--check", copy], capture_output=True, text=True)
    if check.returncode != 0:
        print("qpdf --check:", check.stdout, check.stderr)
        return 1
    data = json.loads(subprocess.run(["qpdf", "--json", copy], capture_output=True, text=True,
                                     check=True).stdout)
    objects = data["qpdf"][1]
    pages = {page["object"]: page["pageposfrom1"] for page in data["pages"]}

    def resolve(value):
        if isinstance(value, str) and value.endswith(" R"):
            return objects["obj:" + value]["value"]
        return value

    catalog = resolve(objects["trailer"]["value"]["/Root"])
    items = resolve(catalog.get("/TAVROBookmarks", []))
    found = {}
    for entry in items:
        item = resolve(entry)
        if item.get("/Type") != "/TAVROBookmark":
            continue
        found[pages.get(item.get("/P"), 0)] = (text_of(item.get("/T", "u:")), [float(c) for c in item.get("/C", [])])
    failures = []
    with open(os.path.join(folder, "expected.txt"), encoding="utf-8") as f:
        for line in f:
            page, red, green, blue, title = line.rstrip("\n").split(" ", 4)
            got = found.get(int(page))
            if not got:
                failures.append("no item on page %s" % page)
                continue
            if got[0] != title:
                failures.append("page %s: title %r, expected %r" % (page, got[0], title))
            want = [int(red) / 255.0, int(green) / 255.0, int(blue) / 255.0]
            if len(got[1]) != 3 or any(abs(a - b) > 0.5 / 255 for a, b in zip(got[1], want)):
                failures.append("page %s: colour %s, expected %s" % (page, got[1], want))
    if len(found) != sum(1 for _ in open(os.path.join(folder, "expected.txt"), encoding="utf-8")):
        failures.append("items on pages %s" % sorted(found))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
