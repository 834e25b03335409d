#!/usr/bin/env python3
"""Writes the printing tests' documents into DIR: transparent.pdf, whose page 1 has two
half-transparent groups side by side and page 2 one such group inside another; landscape.pdf,
a wide page with a frame and coloured marks."""
import os
import sys


def pdf(objects):
    out = b"%PDF-1.5\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    return out + b"trailer\n<< /Root 1 0 R /Size %d >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)


def stream(dictionary, data):
    return b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def transparent():
    form = b"/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >>"
    outer = b"/Type /XObject /Subtype /Form /BBox [0 0 400 300] /Group << /S /Transparency >>"
    resources = b"/Resources << /ExtGState << /GS1 << /ca 0.5 /CA 0.5 >> >> /XObject << /Fm1 7 0 R /Fm2 8 0 R >> >>"
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] " + resources + b" /Contents 4 0 R >>",
        stream(b"", b"0 0 1 rg 0 0 400 300 re f q /GS1 gs /Fm1 Do Q q 1 0 0 1 200 0 cm /GS1 gs /Fm1 Do Q"),
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] " + resources + b" /Contents 6 0 R >>",
        stream(b"", b"0 0 1 rg 0 0 400 300 re f q /GS1 gs /Fm2 Do Q"),
        stream(form, b"1 0 0 rg 50 50 100 100 re f"),
        stream(outer + b" " + resources, b"0 1 0 rg 20 20 360 260 re f q 1 0 0 1 100 50 cm /GS1 gs /Fm1 Do Q"),
    ])


def landscape():
    content = (b"0 0 0 RG 4 w 10 10 572 392 re S 1 0 0 rg 20 362 60 30 re f "
               b"0 0 1 rg 500 20 60 30 re f 0 0.6 0 rg 250 150 80 80 re f")
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 592 412] /Contents 4 0 R >>",
        stream(b"", content),
    ])


folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
for name, data in (("transparent.pdf", transparent()), ("landscape.pdf", landscape())):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
