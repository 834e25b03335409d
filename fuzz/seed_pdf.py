"""Shared by the seed makers of the document fuzz targets: a small PDF written from its objects'
bodies with a correct classic cross-reference table, stream objects, and writing the seeds into
the target's corpus folder (or the folder the command line names)."""
import os
import sys


def pdf(bodies, version=b"1.4", tail=b""):
    """Object i+1 is bodies[i]; a classic table with correct offsets; tail after %%EOF."""
    out = bytearray(b"%%PDF-%s\n" % version)
    offsets = []
    for i, body in enumerate(bodies):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, body)
    at = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(bodies) + 1, at)
    return bytes(out) + tail


def stream(data, extra=b""):
    return b"<< /Length %d %s >>\nstream\n%s\nendstream" % (len(data), extra, data)


def write_seed(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def corpus_folder(target):
    """corpus/<target> beside this file."""
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", target)


def write_seeds(target, seeds):
    """Writes (name, bytes) pairs into the folder named on the command line, else into
    corpus/<target> beside this file."""
    out = sys.argv[1] if len(sys.argv) > 1 else corpus_folder(target)
    for name, data in seeds:
        write_seed(out, name, data)
