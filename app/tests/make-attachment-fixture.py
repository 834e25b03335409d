#!/usr/bin/env python3
"""The attachments panel's book: two pages, a file-attachment annotation drawn by hand on page 2,
and three attachments added by qpdf (notes.txt of 1023 bytes, table.xlsx of 1024 bytes and
lesson.PDF, a one-page document of exactly 1048576 bytes), each with its dates. Writes
attachments.pdf and, beside it, the bytes `qpdf --show-attachment` gives for each attachment.

Given the corpus folder too, writes corpus-attachments.tsv: for each corpus file whose manifest
lists "embeddedfiles", the file and the keys of its name tree that qpdf reads whose values are
indirect objects (as the program's list requires), tab-separated; none when qpdf cannot read
the file.

usage: make-attachment-fixture.py OUTDIR [CORPUS]
"""
import json
import os
import re
import subprocess
import sys


def classic_pdf(objects, pad=0):
    """A classic PDF of object bodies (object 1 is the catalog); pad bytes of comment after the
    header."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    if pad:
        out += b"%" + b"x" * (pad - 2) + b"\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def stream(data, entries=b""):
    return b"<< /Length %d %s >>\nstream\n" % (len(data), entries) + data + b"\nendstream"


def lesson_pdf(size):
    content = b"BT /F1 36 Tf 60 700 Td (Lesson one) Tj ET 0 0 1 rg 60 300 300 300 re f"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        stream(content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    pad = size - len(classic_pdf(objects))
    data = classic_pdf(objects, pad)
    # The offsets grow by digits as the padding grows.
    data = classic_pdf(objects, pad - (len(data) - size))
    assert len(data) == size, len(data)
    return data


def book_pdf():
    page = b"BT /F1 24 Tf 60 700 Td (Page %d) Tj ET"
    remark = b"A remark on page two.\r\n"
    return classic_pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
        b"/Resources << /Font << /F1 7 0 R >> >> >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R "
        b"/Resources << /Font << /F1 7 0 R >> >> /Annots [8 0 R] >>",
        stream(page % 1),
        stream(page % 2),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Type /Annot /Subtype /FileAttachment /Rect [100 500 120 520] /Name /PushPin "
        b"/Contents (remark) /FS 9 0 R >>",
        b"<< /Type /Filespec /F (remark.txt) /UF (remark.txt) /EF << /F 10 0 R >> >>",
        stream(remark, b"/Type /EmbeddedFile /Params << /Size %d /ModDate (D:20261201103000Z) >>" % len(remark)),
    ])


def indirect_attachment_keys(path):
    """The EmbeddedFiles keys of the document, in tree order, whose values are references."""
    run = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", path], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    if run.returncode not in (0, 3):
        return []
    try:
        objects = json.loads(run.stdout)["qpdf"][1]
    except (ValueError, KeyError, IndexError):
        return []

    def resolve(value):
        if isinstance(value, str) and value.endswith(" R"):
            entry = objects.get("obj:" + value, {})
            return entry.get("value", entry.get("stream", {}).get("dict"))
        return value

    def text(key):
        if isinstance(key, str) and key.startswith("u:"):
            return key[2:]
        if isinstance(key, str) and key.startswith("b:"):
            return bytes.fromhex(key[2:]).decode("latin-1")
        return None

    root = resolve(objects.get("trailer", {}).get("value", {}).get("/Root"))
    names = resolve((root or {}).get("/Names")) or {}
    keys, stack, seen = [], [names.get("/EmbeddedFiles")], set()
    while stack:
        node = stack.pop()
        if isinstance(node, str):
            if node in seen:
                continue
            seen.add(node)
        node = resolve(node)
        if not isinstance(node, dict):
            continue
        pairs = node.get("/Names")
        if isinstance(pairs, list):
            for k in range(0, len(pairs) - 1, 2):
                key = text(pairs[k])
                if key is not None and isinstance(pairs[k + 1], str) and pairs[k + 1].endswith(" R"):
                    keys.append(key)
        elif isinstance(node.get("/Kids"), list):
            stack.extend(reversed(node["/Kids"]))
    return keys


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        "notes.txt": bytes((i * 7 + 13) % 94 + 32 for i in range(1023)),
        "table.xlsx": bytes((i * 31 + 5) % 256 for i in range(1024)),
        "lesson.PDF": lesson_pdf(1048576),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "base.pdf"), "wb") as f:
        f.write(book_pdf())
    command = ["qpdf", os.path.join(out, "base.pdf"), os.path.join(out, "attachments.pdf")]
    for name, stamp in (("notes.txt", "20260301090807"), ("table.xlsx", "20260302140000"), ("lesson.PDF", "20260303235959")):
        command += ["--add-attachment", os.path.join(out, name), "--key=" + name, "--filename=" + name,
                    "--creationdate=D:%sZ" % stamp, "--moddate=D:%sZ" % stamp, "--"]
    subprocess.run(command, check=True)
    for name in files:
        shown = subprocess.run(["qpdf", "--show-attachment=" + name, os.path.join(out, "attachments.pdf")],
                               check=True, stdout=subprocess.PIPE).stdout
        with open(os.path.join(out, name + ".shown"), "wb") as f:
            f.write(shown)
        assert shown == files[name], name
    # The annotation's object number in the file qpdf wrote: page 2's first annotation.
    out_pdf = os.path.join(out, "attachments.pdf")
    pages = subprocess.run(["qpdf", "--show-pages", out_pdf], check=True, stdout=subprocess.PIPE, text=True).stdout
    page2 = next(line.split()[2] for line in pages.splitlines() if line.startswith("page 2:"))
    page = subprocess.run(["qpdf", "--show-object=" + page2, out_pdf], check=True, stdout=subprocess.PIPE,
                          text=True).stdout
    annot = re.search(r"/Annots \[ (\d+) 0 R", page).group(1)
    with open(os.path.join(out, "annot-number.txt"), "w") as f:
        f.write(annot)
    corpus_lines = []
    corpus = sys.argv[2] if len(sys.argv) > 2 else ""
    manifest = os.path.join(corpus, "manifest.tsv")
    if corpus and os.path.exists(manifest):
        with open(manifest, encoding="utf-8") as f:
            header = f.readline().rstrip("\n").split("\t")
            for line in f:
                row = dict(zip(header, line.rstrip("\n").split("\t")))
                if "embeddedfiles" not in row.get("features", "").split(","):
                    continue
                keys = indirect_attachment_keys(os.path.join(corpus, row["file"]))
                corpus_lines.append("\t".join([row["file"]] + keys))
    with open(os.path.join(out, "corpus-attachments.tsv"), "w", encoding="utf-8") as f:
        f.write("".join(line + "\n" for line in corpus_lines))


if __name__ == "__main__":
    main()
