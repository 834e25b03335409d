#!/usr/bin/env python3
"""Writes the about box's acknowledgement text: the notices of the libraries the program links,
taken from their Debian copyright files. Single-byte text with CR LF line ends; characters outside
ASCII become '?', so any system code page shows it. A library whose notice is missing on this
machine is named without it.

usage: acknowledgements.py OUTPUT
"""
import os
import sys

LIBRARIES = [
    ("zlib", ["zlib1g"]),
    ("libpng", ["libpng16-16t64", "libpng16-16"]),
    ("libjpeg-turbo", ["libjpeg62-turbo", "libturbojpeg0"]),
    ("libtiff", ["libtiff6", "libtiff5"]),
    ("OpenJPEG", ["libopenjp2-7"]),
    ("FreeType", ["libfreetype6"]),
]


def notice(packages):
    for package in packages:
        path = os.path.join("/usr/share/doc", package, "copyright")
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            continue
    return "(notice not available on the build machine)\n"


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    parts = ["This program uses the following libraries. Their notices follow.", ""]
    for name, packages in LIBRARIES:
        parts += [name, "=" * len(name), notice(packages).rstrip("\n"), ""]
    text = "\n".join(parts)
    data = text.replace("\r\n", "\n").replace("\n", "\r\n").encode("ascii", errors="replace")
    tmp = sys.argv[1] + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, sys.argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
