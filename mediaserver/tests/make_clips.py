#!/usr/bin/env python3
"""Makes the media server tests' clips in OUT_DIR: tones with sox, colour bars with ffmpeg, and the
files that must not play (text named .mp4, an empty file, a cut one, an AVI whose headers claim
a 16,000 x 16,000 picture), and a copy of the tone under a Hangul name.

Usage: make_clips.py OUT_DIR
"""
import os
import shutil
import struct
import subprocess
import sys


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def claim_huge_picture(data, width, height):
    """An MJPEG AVI whose headers and every frame's JPEG header claim another picture size: the
    decoder is asked for frames of that size while the data holds small ones."""
    data = bytearray(data)
    for tag, offset, fmt in ((b"avih", 8 + 32, "<II"), (b"strf", 8 + 4, "<ii")):
        at = data.find(tag)
        while at >= 0:
            struct.pack_into(fmt, data, at + offset, width, height)
            at = data.find(tag, at + 4)
    frame = data.find(b"\xff\xc0")  # start of frame: length, precision, height, width
    while frame >= 0:
        struct.pack_into(">HH", data, frame + 5, height, width)
        frame = data.find(b"\xff\xc0", frame + 2)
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
    # Long enough to be still playing however slowly a loaded machine gets through a test.
    run("sox", "-n", "-r", "22050", "-c", "1", "-b", "16", os.path.join(out, "long.wav"), "synth", "20", "sine", "440",
        "vol", "0.5")
    run("sox", "-n", "-r", "22050", "-c", "1", os.path.join(out, "long.mp3"), "synth", "20", "sine", "440", "vol", "0.5")
    bars = os.path.join(out, "bars.mp4")
    run("ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "smptebars=size=320x240:rate=25", "-f", "lavfi",
        "-i", "sine=frequency=440:sample_rate=44100", "-t", "8", "-c:v", "libx264", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-movflags", "+faststart", bars)
    with open(bars, "rb") as f:
        bars_data = f.read()
    mjpeg = os.path.join(out, "bars-mjpeg.avi")
    run("ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "smptebars=size=320x240:rate=5", "-t", "1",
        "-c:v", "mjpeg", "-q:v", "5", mjpeg)
    with open(mjpeg, "rb") as f:
        huge = claim_huge_picture(f.read(), 16000, 16000)
    os.remove(mjpeg)
    with open(os.path.join(out, "huge.avi"), "wb") as f:
        f.write(huge)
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
