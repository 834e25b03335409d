#!/usr/bin/env python3
"""Writes the seed files of fuzz_zip: the archives of the zip reader's tests (stored,
deflated, streamed with data descriptors, bzip2, hostile names, truncated, bad CRC, huge
sizes, trailing data), made by services/zip/tests/make_zips.py.

usage: make_zip_seeds.py [OUTDIR]   (default: fuzz/corpus/fuzz_zip beside it)
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MAKER = os.path.join(HERE, '..', 'services', 'zip', 'tests', 'make_zips.py')
KINDS = ['mixed', 'streamed', 'bzip2', 'hostile', 'longname', 'truncated', 'badcrc', 'huge', 'trailing']

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, 'corpus', 'fuzz_zip')
os.makedirs(out, exist_ok=True)
for kind in KINDS:
    subprocess.check_call([sys.executable, MAKER, kind, os.path.join(out, kind + '.zip')])
