#!/usr/bin/env python3
"""Writes the seed files of fuzz_document: small documents whose pages exercise the page
tree (inheritance, nesting), the resource levels and the path, colour and state operators.

usage: make_document_seeds.py [OUTDIR]   (default: fuzz/corpus/fuzz_document beside it)
"""
from seed_pdf import pdf, stream, write_seeds


def paths():
    content = (b"q 1 0 0 1 10 20 cm 0 0 1 rg 10 10 100 50 re f Q\n"
               b"0.5 G 2 w 1 J 1 j [3 2] 0 d 0 0 m 50 50 l 100 0 50 50 80 80 c h S\n"
               b"0 0 10 10 re W n 1 0 0 0 k 0 0 5 5 re B*\n")
    return pdf([b"<< /Type /Catalog /Pages 2 0 R >>",
                b"<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>",
                b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
                stream(content)])


def resources():
    content = (b"/GS1 gs /CS1 cs 0.2 0.4 0.6 sc /CS2 CS 0.5 SCN\n"
               b"0 0 m 10 10 l S /P1 sh /X1 Do\n")
    return pdf([b"<< /Type /Catalog /Pages 2 0 R >>",
                b"<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /ExtGState << /GS1 5 0 R >> "
                b"/ColorSpace << /CS1 /DeviceRGB /CS2 [/ICCBased 6 0 R] >> >> >>",
                b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Rotate 90 >>",
                stream(content),
                b"<< /Type /ExtGState /LW 3 /CA 0.5 /ca 0.25 /BM /Multiply >>",
                stream(b"", b"/N 1")])


def tree():
    return pdf([b"<< /Type /Catalog /Pages 2 0 R >>",
                b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 /CropBox [10 10 100 100] >>",
                b"<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 /Rotate 270 >>",
                b"<< /Type /Page /Parent 2 0 R /Contents [7 0 R 7 0 R] >>",
                b"<< /Type /Page /Parent 3 0 R /Contents 7 0 R /MediaBox [0 0 50 50] >>",
                b"<< /Type /Page /Parent 3 0 R >>",
                stream(b"1 0 0 RG 0 0 m 40 40 l S")])


def filter_chain():
    """A content stream behind more filters than a chain may hold: it reads as empty."""
    content = b"0 0 m 10 10 l S"
    return pdf([b"<< /Type /Catalog /Pages 2 0 R >>",
                b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
                stream(content, b"/Filter [" + b"/Crypt /AHx " * 40 + b"]")])


def huge_containers():
    """An object stream whose Flate data holds an array of more items than a parser keeps,
    and a content stream that does the same inside TJ."""
    import zlib
    items = b"0 " * ((1 << 22) + 8)
    member = b"[" + items + b"]"
    header = b"5 0 "
    objstm = zlib.compress(header + member, 9)
    content = zlib.compress(b"BT [" + items + b"] TJ ET", 9)
    out = bytearray(b"%PDF-1.5\n")
    offsets = {}

    def obj(num, body):
        offsets[num] = len(out)
        out.extend(b"%d 0 obj\n%s\nendobj\n" % (num, body))

    obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    obj(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    obj(3, b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Annots 5 0 R >>")
    obj(4, b"<< /Length %d /Filter /FlateDecode >>\nstream\n%s\nendstream" % (len(content), content))
    obj(6, b"<< /Type /ObjStm /N 1 /First %d /Length %d /Filter /FlateDecode >>\nstream\n%s\nendstream"
        % (len(header), len(objstm), objstm))
    at = len(out)
    rows = [(0, 0, 0xFFFF)] + [(1, offsets[n], 0) for n in (1, 2, 3, 4)] + [(2, 6, 0), (1, offsets[6], 0), (1, at, 0)]
    data = b"".join(bytes([t]) + f2.to_bytes(4, "big") + f3.to_bytes(2, "big") for t, f2, f3 in rows)
    out.extend(b"7 0 obj\n<< /Type /XRef /Size 8 /W [1 4 2] /Root 1 0 R /Length %d >>\nstream\n%s\nendstream\nendobj\n"
               % (len(data), data))
    out.extend(b"startxref\n%d\n%%%%EOF\n" % at)
    return bytes(out)


def main():
    write_seeds("fuzz_document", (("paths.pdf", paths()), ("resources.pdf", resources()), ("tree.pdf", tree()),
                                   ("filter_chain.pdf", filter_chain()), ("huge_containers.pdf", huge_containers())))


if __name__ == "__main__":
    main()
