#!/usr/bin/env python3
"""Makes a JPEG of about 10 MB and an 8000 x 8000 PNG with PIL and runs bench_book_images on
them under Wine.

    run_images.py BUILD_DIR (the windows build)"""
import os
import subprocess
import sys
import tempfile

from PIL import Image


def main():
    build = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    exe = os.path.join(build, "bench", "book", "bench_book_images.exe")
    with tempfile.TemporaryDirectory() as folder:
        jpeg = os.path.join(folder, "big.jpg")
        # Noise compresses badly: 3600 x 2400 at quality 95 gives about 10 MB.
        Image.frombytes("RGB", (3600, 2400), os.urandom(3600 * 2400 * 3)).save(jpeg, "JPEG", quality=95)
        png = os.path.join(folder, "big.png")
        Image.linear_gradient("L").resize((8000, 8000)).convert("RGB").save(png, compress_level=1)
        print("jpeg %.1f MB, png %.1f MB" % (os.path.getsize(jpeg) / 1e6, os.path.getsize(png) / 1e6))
        run = subprocess.run([os.path.join(here, "..", "..", "tools", "wine-run"), exe, "Z:" + jpeg, "Z:" + png])
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
