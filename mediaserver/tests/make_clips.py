#!/usr/bin/env python3
"""Makes the media server tests' clips in OUT_DIR: tones with sox, colour bars with ffmpeg, and the
files that must not play (text named .mp4, an empty file, a cut one, a header that claims a
16,000 x 16,000 picture), and a copy of the tone under a Hangul name.

Usage: make_clips.py OUT_DIR
"""
import os
import shutil
import struct
import subprocess
import sys


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def patch_picture_size(data, width, height):
    """The MP4's track header and its avc1 sample entry claim another picture size."""
    data = bytearray(data)
    entry = data.find(b"avc1")
    if entry < 0:
        raise ValueError("no avc1 sample entry")
    # After the type: 6 reserved bytes, the data reference index, 16 bytes of zeros, then the size.
    struct.pack_into(">HH", data, entry + 4 + 6 + 2 + 16, width, height)
    tkhd = data.find(b"tkhd")
    while tkhd >= 0:
        size = struct.unpack_from(">I", data, tkhd - 4)[0]
        # Width and height close the box as 16.16 fixed-point numbers.
        struct.pack_into(">II", data, tkhd - 4 + size - 8, width << 16, height << 16)
        tkhd = data.find(b"tkhd", tkhd + 4)
    return bytes(data)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    tone = os.path.join(out, "tone.wav")
    run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "2", "sine", "440", "vol", "0.5")
    run("sox", "-n", "-r", "44100", "-c", "2", os.path.join(out, "tone.mp3"), "synth", "2", "sine", "440", "vol", "0.5")
    bars = os.path.join(out, "bars.mp4")
    run("ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "smptebars=size=320x240:rate=25", "-f", "lavfi",
        "-i", "sine=frequency=440:sample_rate=44100", "-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-movflags", "+faststart", bars)
    with open(bars, "rb") as f:
        bars_data = f.read()
    with open(os.path.join(out, "huge.mp4"), "wb") as f:
        f.write(patch_picture_size(bars_data, 16000, 16000))
    with open(os.path.join(out, "cut.mp4"), "wb") as f:
        f.write(bars_data[:600])
    with open(os.path.join(out, "text.mp4"), "w") as f:
        f.write("This is a text file, not a clip.\n" * 20)
    open(os.path.join(out, "empty.mp4"), "wb").close()
    shutil.copyfile(tone, os.path.join(out, "\ub178\ub798 \uc18c\ub9ac.wav"))
    open(os.path.join(out, "stamp"), "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
