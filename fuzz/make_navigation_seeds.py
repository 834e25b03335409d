#!/usr/bin/env python3
"""Writes the seed files of fuzz_navigation: small documents with optional content (OCMDs,
visibility expressions, usage applications, Order), an outline, page labels, article threads,
named destinations, and a format script after a NUL byte.

usage: make_navigation_seeds.py [OUTDIR]   (default: fuzz/corpus/fuzz_navigation beside it)
"""
from seed_pdf import pdf, write_seeds


CATALOG = (b"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Threads [9 0 R] "
           b"/PageLabels << /Nums [0 << /S /r >> 1 << /P (A-) /S /D /St 3 >> 2 << /S /a /St 27 >>] >> "
           b"/Names << /Dests << /Kids [<< /Limits [(a) (z)] /Names [(a) [3 0 R /Fit]] >>] >> >> "
           b"/Dests << /chapter1 [3 0 R /XYZ 0 0 0] >> "
           b"/OCProperties << /OCGs [12 0 R 13 0 R] /D << /OFF [13 0 R] /Order [12 0 R [13 0 R] (L) 12 0 R] "
           b"/AS [<< /Event /View /Category [/View] /OCGs [12 0 R 13 0 R] >>] >> >> >>")


def seeds():
    objects = [
        CATALOG,
        b"<< /Type /Pages /Kids [3 0 R 4 0 R 15 0 R] /Count 3 >>",
        b"<< /Type /Page /Parent 2 0 R /B [10 0 R] >>",
        b"<< /Type /Page /Parent 2 0 R >>",
        b"<< /First 6 0 R /Last 7 0 R /Count 3 >>",
        b"<< /Title (One) /Parent 5 0 R /Next 7 0 R /First 8 0 R /Last 8 0 R /Count 1 /Dest (a) >>",
        b"<< /Title <FEFF00540077006F> /Parent 5 0 R /Prev 6 0 R /A << /S /GoTo /D /chapter1 >> >>",
        b"<< /Title (Kid) /Parent 6 0 R /Next 6 0 R >>",
        b"<< /F 10 0 R /I << /Title (Thread) >> >>",
        b"<< /T 9 0 R /N 11 0 R /P 3 0 R /R [0 0 10 10] >>",
        b"<< /N 10 0 R /P 4 0 R /R [5 5 1 1] >>",
        b"<< /Type /OCG /Name (On) /Usage << /View << /ViewState /ON >> >> >>",
        b"<< /Type /OCG /Name (Off) /Usage << /View << /ViewState /OFF >> >> >>",
        b"<< /Type /OCMD /VE [/And 12 0 R [/Not 13 0 R] [/Or 12 0 R 13 0 R]] >>",
        b"<< /Type /Page /Parent 2 0 R >>",
        b"<< /Type /OCMD /OCGs [12 0 R 13 0 R] /P /AllOff >>",
    ]
    yield "navigation.pdf", pdf(objects, b"1.5")
    yield "navigation-number-format.pdf", pdf(objects, b"1.5", b"\0AFNumber_Format(2, 0, 3, 0, \"\\u20AC\", true);")
    yield "navigation-percent-format.pdf", pdf(objects, b"1.5", b"\0AFPercent_Format(1, 0)")


def main():
    write_seeds("fuzz_navigation", seeds())


if __name__ == "__main__":
    main()
