#!/usr/bin/python3
"""Makes the text documents of the book's selection tests in DIR: text.pdf, 25 pages of a few
lines each whose information dictionary carries the copy notice "(c) Kaviro Press\\nAll rights"
(a backslash and an n), and plain.pdf, 3 such pages without a notice."""
import sys

WORDS = "river stone maple cloud harbor lantern meadow pepper quartz violet willow ember".split()


def page_text(n):
    lines = []
    for line in range(4):
        words = [WORDS[(n * 3 + line * 5 + k) % len(WORDS)] for k in range(5)]
        lines.append("Page %d line %d %s" % (n, line + 1, " ".join(words)))
    return lines


def document(pages, info):
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    kids = []
    for n in range(1, pages + 1):
        content = "BT /F1 14 Tf 72 700 Td 20 TL\n" + "".join(
            "(%s) Tj T*\n" % line for line in page_text(n)) + "ET\n"
        objects.append("<< /Length %d >>\nstream\n%sendstream" % (len(content), content))
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                       "/Resources << /Font << /F1 3 0 R >> >> >>" % len(objects))
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), pages)
    if info:
        objects.append(info)
    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (i + 1, body)).encode("latin-1")
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
    for offset in offsets:
        out += ("%010d 00000 n \n" % offset).encode()
    trailer = "<< /Size %d /Root 1 0 R" % (len(objects) + 1)
    if info:
        trailer += " /Info %d 0 R" % len(objects)
    out += ("trailer\n%s >>\nstartxref\n%d\n%%%%EOF\n" % (trailer, xref)).encode()
    return out


folder = sys.argv[1]
open(folder + "/text.pdf", "wb").write(
    document(25, "<< /Title (Selection) /_text_copyright_ ((c) Kaviro Press\\\\nAll rights) >>"))
open(folder + "/plain.pdf", "wb").write(document(3, None))
