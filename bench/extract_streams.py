#!/usr/bin/env python3
"""Collects the raw data of FlateDecode, DCTDecode and JBIG2Decode streams from PDF files for the
decode benchmarks: OUT/flate/* (zlib data without a predictor), OUT/dct/* (JPEG files) and
OUT/jbig2/N.jb2 (page streams, with their globals in N.glob).

  python3 bench/extract_streams.py OUT [PDF or folder ...] [--max-mb N]

Uses qpdf's JSON output with the stream data written to files (decode level none, so the
data is exactly what the document holds). Streams under 4 KiB are skipped.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def pdfs(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, _, files in os.walk(p):
                for f in sorted(files):
                    if f.lower().endswith(".pdf"):
                        yield os.path.join(root, f)
        else:
            yield p


def main():
    args = sys.argv[1:]
    max_mb = 96
    if "--max-mb" in args:
        i = args.index("--max-mb")
        max_mb = int(args[i + 1])
        del args[i:i + 2]
    if not args:
        print(__doc__)
        return 2
    out, inputs = args[0], args[1:] or [os.environ.get("KAVIRO_CORPUS", "/var/cache/kaviro/corpus-dev")]
    budget = {"flate": max_mb << 20, "dct": max_mb << 20, "jbig2": max_mb << 20}
    for kind in budget:
        os.makedirs(os.path.join(out, kind), exist_ok=True)
    count = {"flate": 0, "dct": 0, "jbig2": 0}
    for pdf in pdfs(inputs):
        if all(v <= 0 for v in budget.values()):
            break
        with tempfile.TemporaryDirectory() as tmp:
            prefix = os.path.join(tmp, "s")
            try:
                subprocess.run(["qpdf", "--json=2", "--json-stream-data=file", "--json-stream-prefix=" + prefix,
                                "--decode-level=none", pdf, os.path.join(tmp, "o.json")],
                               check=False, capture_output=True, timeout=120)
                doc = json.load(open(os.path.join(tmp, "o.json")))
            except (OSError, ValueError, subprocess.TimeoutExpired):
                continue
            objects = doc.get("qpdf", [{}, {}])[1]
            for key, obj in objects.items():
                stream = obj.get("stream") if isinstance(obj, dict) else None
                if not stream or "datafile" not in stream:
                    continue
                d = stream.get("dict", {})
                flt, parms = d.get("/Filter"), d.get("/DecodeParms")
                if isinstance(flt, list) and len(flt) == 1:
                    flt = flt[0]
                    parms = parms[0] if isinstance(parms, list) and parms else parms
                kind = {"/FlateDecode": "flate", "/DCTDecode": "dct", "/JBIG2Decode": "jbig2"}.get(flt) \
                    if isinstance(flt, str) else None
                if not kind or budget[kind] <= 0:
                    continue
                if kind == "flate" and isinstance(parms, dict) and parms.get("/Predictor", 1) not in (1, None):
                    continue
                src = stream["datafile"]
                size = os.path.getsize(src) if os.path.exists(src) else 0
                if size < 4096 and kind != "jbig2":
                    continue
                count[kind] += 1
                budget[kind] -= size
                if kind == "jbig2":
                    name = os.path.join(out, kind, "%05d" % count[kind])
                    shutil.copyfile(src, name + ".jb2")
                    ref = parms.get("/JBIG2Globals") if isinstance(parms, dict) else None
                    glob = objects.get("obj:" + ref, {}).get("stream", {}) if isinstance(ref, str) else {}
                    if "datafile" in glob and os.path.exists(glob["datafile"]):
                        shutil.copyfile(glob["datafile"], name + ".glob")
                    continue
                shutil.copyfile(src, os.path.join(out, kind, "%05d" % count[kind]))
    print("extracted: %d flate, %d dct, %d jbig2 streams into %s" % (count["flate"], count["dct"], count["jbig2"], out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
