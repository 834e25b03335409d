#!/usr/bin/env python3
"""The document properties' books and what qpdf says of each (run at build time on the host).

make-docinfo-fixture.py OUT CORPUS

Copies a few corpus files (plain ones whose Info strings are UTF-16BE, PDFDocEncoding or plain
ASCII, and two encrypted ones), makes one file per restriction with qpdf --encrypt, and writes
OUT/expected.tsv, one line per book and password:
file, password, the eight Info texts (Title, Author, Subject, Keywords, Creator, CreationDate,
ModDate, Producer; "-" for an entry that qpdf shows as no text), the header's version, the
method ("none", "RC4 <bits>", "AESv2", "AESv3"), and the five answers print, copy, annotate,
assemble, modify as 1 or 0 (all 1 when the owner password matched).
"""
import json
import os
import re
import shutil
import subprocess
import sys

out, corpus = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)

PLAIN = ["ghostscript--text_graphic_image.pdf", "tl-lang-cjk--CJKpunct.pdf", "tl-lang-korean--cjk-ko-doc.pdf",
         "ghostscript--architecture.pdf"]
ENCRYPTED = [("gen-enc-r3-ownerpw-restricted-a.pdf", ""), ("gen-enc-r3-ownerpw-restricted-a.pdf", "owner"),
             ("gen-enc-r6-a.pdf", "user"), ("gen-enc-r6-a.pdf", "owner"), ("gen-enc-r2-b.pdf", "user"),
             ("gen-enc-r4aes-a.pdf", "user")]
RESTRICTIONS = ["--print=none", "--extract=n", "--annotate=n", "--assemble=n", "--modify=none"]
KEYS = ["/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/CreationDate", "/ModDate", "/Producer"]


def qpdf_json(path, password, key):
    args = ["qpdf", "--json", "--json-key=" + key, path]
    if password:
        args.insert(1, "--password=" + password)
    return json.loads(subprocess.run(args, capture_output=True, check=False).stdout)


def info_texts(path, password):
    objects = qpdf_json(path, password, "qpdf")["qpdf"][1]
    info = objects.get("trailer", {}).get("value", {}).get("/Info")
    entries = objects.get("obj:" + info, {}).get("value", {}) if isinstance(info, str) else {}
    texts = []
    for key in KEYS:
        value = entries.get(key)
        if not isinstance(value, str):
            texts.append("")
        elif value.startswith("u:"):
            texts.append(value[2:])
        else:
            texts.append("-")
    return texts


def security(path, password):
    enc = qpdf_json(path, password, "encrypt")["encrypt"]
    if not enc["encrypted"]:
        return "none", [1, 1, 1, 1, 1]
    p = enc["parameters"]
    method = "RC4 %d" % p["bits"] if p["method"] == "RC4" else p["method"]
    c = enc["capabilities"]
    answers = [c["printlow"], c["extract"], c["modifyannotations"], c["modifyassembly"], c["modifyother"]]
    if enc["ownerpasswordmatched"]:
        answers = [True] * 5
    return method, [int(bool(a)) for a in answers]


def version(path):
    with open(path, "rb") as f:
        head = f.read(1024)
    m = re.search(rb"%PDF-(\d\.\d)", head)
    return m.group(1).decode() if m else "0.0"


books = [(name, "") for name in PLAIN] + ENCRYPTED
for name in PLAIN + sorted({n for n, _ in ENCRYPTED}):
    shutil.copyfile(os.path.join(corpus, name), os.path.join(out, name))
for i, flag in enumerate(RESTRICTIONS):
    name = "restricted-%d.pdf" % i
    subprocess.run(["qpdf", "--encrypt", "", "owner", "128", "--use-aes=y", flag, "--", os.path.join(out, PLAIN[0]),
                    os.path.join(out, name)], check=True)
    books.append((name, ""))

lines = []
for name, password in books:
    path = os.path.join(out, name)
    method, answers = security(path, password)
    fields = [name, password] + info_texts(path, password) + [version(path), method] + [str(a) for a in answers]
    for field in fields:
        assert "\t" not in field and "\n" not in field, (name, field)
    lines.append("\t".join(fields))
with open(os.path.join(out, "expected.tsv"), "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
