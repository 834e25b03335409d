#!/usr/bin/env python3
"""Writes the seed files of fuzz_links: small documents whose pages carry links of every kind
(destinations, URI, named, launch, Next chains), screens with renditions and subtitles,
movies, sounds, rich media, file attachments, push buttons and markup annotations with
appearances, flags and optional content.

usage: make_links_seeds.py [OUTDIR]   (default: fuzz/corpus/fuzz_links beside it)
"""
from seed_pdf import pdf, write_seeds


def stream(entries, data):
    return b"<< %s /Length %d >>\nstream\n%s\nendstream" % (entries, len(data), data)


CLIP = b"/C << /S /MCS /BE << /B << /S /T /T << /S /S /V 1 >> >> >> /D << /S /MCD /CT (video/mp4) /D << /F (a.mp4) >> >> >>"


def seeds():
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R /Dests << /a [3 0 R /Fit] >> "
        b"/OCProperties << /OCGs [12 0 R] /D << /OFF [12 0 R] >> >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R "
        b"11 0 R 13 0 R << /Subtype /Link /Rect [1 1 2 2] /Dest (a) >>] >>",
        b"<< /Subtype /Link /Rect [10 10 50 20] /A << /S /URI /URI (http://x) /Next [14 0 R << /S /Named /N /NextPage >>] >> "
        b"/QuadPoints [10 20 50 20 10 10 50 10] >>",
        b"<< /Subtype /Screen /Rect [0 0 100 100] /A << /S /Rendition /OP 0 /AN 5 0 R /R << /S /SR /R [<< /S /MR " + CLIP +
        b" /SP << /BE << /W 0 /B [1 0 0] /F << /D [200 100] /TT [(en) (Hi) () (x)] >> >> >> "
        b"/TAVRO_SUBTITLES [<< /Range [0 9] /Page 3 0 R /QuadPoints [0 10 10 10 0 0 10 0] >>] >>] >> >> >>",
        b"<< /Subtype /Movie /Rect [0 0 10 10] /Movie << /F (m.mpg) >> >>",
        b"<< /Subtype /Sound /Rect [0 0 10 10] /Sound 15 0 R >>",
        b"<< /Subtype /RichMedia /Rect [0 0 10 10] /RichMediaContent << /Subtype /Video /Assets << /Names [(v.mp4) << "
        b"/F (v.mp4) >> (b.zip) << /F (b.zip) >>] >> >> /RichMediaSettings << /Activation << /Condition /PO >> "
        b"/Deactivation << /Condition /PC >> >> >>",
        b"<< /Subtype /FileAttachment /Rect [0 0 10 10] /FS << /F (a.txt) /EF << /F 16 0 R >> >> /Name /Paperclip >>",
        b"<< /Subtype /Widget /FT /Btn /Ff 65536 /Rect [0 0 10 10] /AA << /D << /S /Hide /T [(f)] >> >> >>",
        b"<< /Subtype /Square /Rect [20 20 80 80] /F 8 /OC 12 0 R /AP << /N 17 0 R >> /Border [0 0 2 [3 1]] /C [0 0 0 1] >>",
        b"<< /Type /OCG /Name (Hidden) >>",
        b"<< /Subtype /Text /Rect [0 0 10 10] /F 4 /AS /On /AP << /N << /On 17 0 R >> >> /IRT 4 0 R >>",
        b"<< /S /GoTo /D [3 0 R /XYZ 0 0 0] /Next 14 0 R >>",
        stream(b"/Type /Sound /R 8000 /B 16 /C 2 /E /Signed", b"\x00\x01\x02\x03\x04\x05\x06"),
        stream(b"/Type /EmbeddedFile", b"attached"),
        stream(b"/Subtype /Form /BBox [0 0 10 10]", b"1 0 0 rg 0 0 10 10 re f"),
    ]
    yield "links.pdf", pdf(objects, b"1.5")
    # The same with the group on, so that the square draws its appearance.
    objects[0] = objects[0].replace(b"/OFF [12 0 R]", b"/OFF []")
    yield "links-visible.pdf", pdf(objects, b"1.5")


def main():
    write_seeds("fuzz_links", seeds())


if __name__ == "__main__":
    main()
