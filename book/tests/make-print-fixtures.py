#!/usr/bin/env python3
"""Writes the printing tests' one-page documents into DIR: transparent-side.pdf, two
half-transparent groups side by side; transparent-nested.pdf, such a group inside another;
landscape.pdf, a wide page with a frame and coloured marks; stencil.pdf, a checkerboard stencil
mask."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "render"))
from pdfpage import Page  # noqa: E402

GROUP = "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >>"
OUTER = "/Type /XObject /Subtype /Form /BBox [0 0 400 300] /Group << /S /Transparency >>"
RESOURCES = "<< /ExtGState << /GS1 << /ca 0.5 /CA 0.5 >> >> /XObject << /Fm1 5 0 R /Fm2 6 0 R >> >>"
RED_SQUARE = (GROUP, "1 0 0 rg 50 50 100 100 re f")

pages = [
    Page("transparent-side", "0 0 1 rg 0 0 400 300 re f q /GS1 gs /Fm1 Do Q q 1 0 0 1 200 0 cm /GS1 gs /Fm1 Do Q",
         RESOURCES, [RED_SQUARE, (OUTER, "")], size=(400, 300)),
    Page("transparent-nested", "0 0 1 rg 0 0 400 300 re f q /GS1 gs /Fm2 Do Q", RESOURCES,
         [RED_SQUARE,
          (OUTER + " /Resources " + RESOURCES, "0 1 0 rg 20 20 360 260 re f q 1 0 0 1 100 50 cm /GS1 gs /Fm1 Do Q")],
         size=(400, 300)),
    # A stencil mask (an inline image mask, a checkerboard of 2 x 2 cells) in blue: a printer
    # must get the cells, not the mask's whole box.
    Page("stencil", "q 0 0 1 rg 240 0 0 240 30 30 cm BI /IM true /W 8 /H 8 /F /AHx ID "
         "3333CCCC3333CCCC3333CCCC3333CCCC> EI Q", size=(300, 300)),
    Page("landscape", "0 0 0 RG 4 w 10 10 572 392 re S 1 0 0 rg 20 362 60 30 re f "
         "0 0 1 rg 500 20 60 30 re f 0 0.6 0 rg 250 150 80 80 re f", size=(592, 412)),
]

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
for page in pages:
    with open(os.path.join(folder, page.name + ".pdf"), "wb") as f:
        f.write(page.pdf())
