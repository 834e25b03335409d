#!/usr/bin/env python3
"""Prints a corpus page with transparency at 1200 dpi through the book under Wine
(bench_book_print) and reports its raster patches: each enclosing area rendered once, at 400 dpi.
The prefix needs the test printer that tools/wine-prefix adds.

    run_print.py BUILD_DIR [CORPUS_DIR]   (the windows build)"""
import os
import subprocess
import sys

PAGES = [("gen-gs-transparency-example.pdf", 1)]


def main():
    build = sys.argv[1]
    corpus = sys.argv[2] if len(sys.argv) > 2 else "/var/cache/kaviro/corpus-dev"
    here = os.path.dirname(os.path.abspath(__file__))
    exe = os.path.join(build, "bench", "book", "bench_book_print.exe")
    failed = 0
    for name, page in PAGES:
        path = os.path.join(corpus, name)
        if not os.path.exists(path):
            print("no corpus file %s" % path)
            continue
        run = subprocess.run([os.path.join(here, "..", "..", "tools", "wine-run"), exe, "Z:" + path, str(page)])
        failed += run.returncode != 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
