#!/usr/bin/env python3
"""Makes the program's resource pack from Debian's packages: the CMaps of the character
collections the engine configuration names (Debian's CMap data, found the way the tests find it:
Ghostscript's CMap resources link into it), the standard fonts (URW base 35)
and a Korean TrueType font under the name the configuration gives it (fonts-nanum).

    make_resource_pack.py OUT.zip

Layout: Resource/CMap/<CMap files>, Resource/fonts/<standard fonts>, KOPUBDOTUMMEDIUM.TTF.
Without the CMaps or the Korean font nothing is written and the exit code is 3, so a build on a
machine without those packages ships no pack. Entries are written in a fixed order with fixed
times so that the same packages give the same archive.
"""
import glob
import os
import sys
import zipfile


def cmap_root():
    """The folder of Debian's CMap data (one sub-folder per collection), or None."""
    for link in sorted(glob.glob("/usr/share/ghostscript/*/Resource/CMap/UniKS-UCS2-H")):
        real = os.path.realpath(link)
        collections = os.path.dirname(os.path.dirname(real))
        if os.path.basename(collections) == "cMap":
            return collections
    return None


COLLECTIONS = ["Adobe-Korea1", "Adobe-Japan1", "Adobe-CNS1", "Adobe-GB1"]  # Debian has no Brennix-HWP2002
KOREAN_FONT = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"
STANDARD_FONT_FOLDER = "/usr/share/fonts/X11/Type1"
STANDARD_FONTS = [
    "NimbusMonoPS-Regular", "NimbusMonoPS-Bold", "NimbusMonoPS-Italic", "NimbusMonoPS-BoldItalic",
    "NimbusSans-Regular", "NimbusSans-Bold", "NimbusSans-Italic", "NimbusSans-BoldItalic",
    "NimbusRoman-Regular", "NimbusRoman-Bold", "NimbusRoman-Italic", "NimbusRoman-BoldItalic",
    "StandardSymbolsPS", "D050000L",
]
STAMP = (2020, 1, 1, 0, 0, 0)


def add(archive, name, path):
    info = zipfile.ZipInfo(name, STAMP)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    with open(path, "rb") as f:
        archive.writestr(info, f.read())


def main():
    out = sys.argv[1]
    cmaps = []
    root = cmap_root()
    for collection in COLLECTIONS if root else []:
        folder = os.path.join(root, collection)
        if os.path.isdir(folder):
            cmaps += [(n, os.path.join(folder, n)) for n in sorted(os.listdir(folder))]
    if not cmaps or not os.path.isfile(KOREAN_FONT):
        print("resource pack: the CMap data or fonts-nanum missing, no pack", file=sys.stderr)
        if os.path.exists(out):
            os.remove(out)
        return 3
    fonts = [(n + ".pfb", os.path.join(STANDARD_FONT_FOLDER, n + ".pfb")) for n in STANDARD_FONTS]
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as archive:
        for name, path in cmaps:
            add(archive, "Resource/CMap/" + name, path)
        for name, path in fonts:
            if os.path.isfile(path):
                add(archive, "Resource/fonts/" + name, path)
        add(archive, "KOPUBDOTUMMEDIUM.TTF", KOREAN_FONT)
    # An unchanged pack keeps its time, so the program is not linked again for nothing.
    if os.path.exists(out) and open(out, "rb").read() == open(tmp, "rb").read():
        os.remove(tmp)
    else:
        os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
