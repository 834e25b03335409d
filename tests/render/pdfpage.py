"""Writes one-page PDF fixtures for the render comparison: a page of the given size with a
content stream, its resource dictionary, and further objects numbered from 5 on (so that
resources and content can name them as "5 0 R", "6 0 R", ...)."""
import zlib


def circle(cx, cy, r):
    """A circle as four Bezier curves, counterclockwise from its rightmost point, closed."""
    k = 0.5523 * r
    return ("%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c "
            "%g %g %g %g %g %g c h " % (
                cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r,
                cx - k, cy + r, cx - r, cy + k, cx - r, cy,
                cx - r, cy - k, cx - k, cy - r, cx, cy - r,
                cx + k, cy - r, cx + r, cy - k, cx + r, cy))


class Page:
    """name: the fixture's name (its file is NAME.pdf). objects: each either PDF text, or a
    (dictionary entries, bytes) pair for a stream (compressed when it is long), or a
    (dictionary entries, bytes, True) triple for a stream whose bytes are stored as they are
    (data already encoded by a filter the entries name). page_entries: more entries of the
    page dictionary (such as "/Annots [5 0 R]"). pages_entries: more entries of the page tree's
    root (such as resources the page inherits). trailer: False leaves the file without its
    cross-reference table and trailer, as if it were cut there."""

    def __init__(self, name, content, resources="<< >>", objects=(), size=(200, 200), page_entries="",
                 pages_entries="", trailer=True):
        self.name = name
        self.page_entries = page_entries
        self.pages_entries = pages_entries
        self.trailer = trailer
        self.content = content if isinstance(content, bytes) else content.encode("latin-1")
        self.resources = resources
        self.objects = list(objects)
        self.size = size

    def pdf(self):
        def stream(entries, data, raw=False):
            if isinstance(data, str):
                data = data.encode("latin-1")
            if len(data) > 256 and not raw:
                data = zlib.compress(data)
                entries += " /Filter /FlateDecode"
            return b"<< " + entries.encode("latin-1") + b" /Length %d >>\nstream\n" % len(data) + \
                data + b"\nendstream"

        bodies = [
            b"<< /Type /Catalog /Pages 2 0 R >>",
            ("<< /Type /Pages /Kids [3 0 R] /Count 1%s >>"
             % (" " + self.pages_entries if self.pages_entries else "")).encode("latin-1"),
            ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %g %g] /Contents 4 0 R /Resources %s%s >>"
             % (self.size[0], self.size[1], self.resources,
                " " + self.page_entries if self.page_entries else "")).encode("latin-1"),
            stream("", self.content),
        ]
        for obj in self.objects:
            if isinstance(obj, tuple):
                bodies.append(stream(*obj))
            else:
                bodies.append(obj.encode("latin-1"))
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(bodies, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
        if not self.trailer:
            return bytes(out)
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f\r\n" % (len(bodies) + 1)
        for off in offsets:
            out += b"%010d 00000 n\r\n" % off
        out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(bodies) + 1, xref)
        return bytes(out)
