"""What the forms' copy checks share: a PDF a test saved, read by the peers.

Copy.open(path) exits 77 (skipped) where qpdf, mutool or the copy is missing and 1 when
`qpdf --check` finds a fault; then its objects as qpdf's JSON shows them, the text and the
pixels of a page as mutool draws it, and a list of failures that finish() prints and exits on.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77


class Pixels:
    """A page drawn by mutool as RGB (PNM), its origin at the top left."""

    def __init__(self, data):
        _magic, size, _depth, self.raster = data.split(b"\n", 3)
        self.width, self.height = (int(v) for v in size.split())

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.raster[i:i + 3])


class Copy:
    def __init__(self, path):
        self.path = path
        self.failures = []
        out = subprocess.run(["qpdf", "--json", "--json-key=qpdf", path], capture_output=True)
        if out.returncode != 0:
            self.fail("qpdf --json failed: " + out.stderr.decode(errors="replace"))
            self.finish()
        self.objects = json.loads(out.stdout)["qpdf"][1]

    @classmethod
    def open(cls, path):
        if not (shutil.which("qpdf") and shutil.which("mutool") and os.path.isfile(path)):
            sys.exit(SKIPPED)
        check = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True)
        if check.returncode != 0:
            print("qpdf --check failed")
            print(check.stdout + check.stderr)
            sys.exit(1)
        return cls(path)

    def value(self, ref):
        """The dictionary of object ref (a number, or qpdf's "N G R"); a stream's dictionary."""
        key = "obj:%d 0 R" % ref if isinstance(ref, int) else "obj:" + ref
        entry = self.objects.get(key, {})
        return entry.get("value") or entry.get("stream", {}).get("dict") or {}

    def expect(self, ref, key, wanted):
        got = self.value(ref).get(key)
        if got != wanted:
            self.fail("object %s /%s: %r, wanted %r" % (ref, key[1:], got, wanted))

    def show(self, num):
        """Object num in PDF syntax, as qpdf shows it."""
        return subprocess.run(["qpdf", "--show-object=%d" % num, self.path], capture_output=True,
                              text=True).stdout

    def text(self, page=None):
        args = ["mutool", "draw", "-q", "-F", "txt", self.path]
        out = subprocess.run(args + ([str(page)] if page else []), capture_output=True)
        return out.stdout.decode("utf-8", errors="replace")

    def pixels(self, page=1, dpi=72):
        with tempfile.NamedTemporaryFile(suffix=".pnm") as f:
            subprocess.run(["mutool", "draw", "-q", "-r", str(dpi), "-c", "rgb", "-F", "pnm", "-o", f.name,
                            self.path, str(page)], capture_output=True, check=True)
            return Pixels(open(f.name, "rb").read())

    def fail(self, message):
        self.failures.append(message)

    def finish(self):
        for f in self.failures:
            print(f)
        sys.exit(1 if self.failures else 0)
