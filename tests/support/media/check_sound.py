#!/usr/bin/env python3
"""A one-second 440 Hz tone played through DirectShow under Wine reaches the ALSA file sink whole.

The tone is made with sox; kv_media_play plays it in the test's Wine session, whose ALSA default
device writes what it is given into a file (tools/setup writes that configuration; tools/env.sh
points ALSA at it and names the file through KAVIRO_SOUND_FILE). The file's name carries the
stream's rate, channels, bits and sample format. The check finds about one second of sound at
about half of full scale and at the tone's pitch, and no sound where the tone is not.

Usage: check_sound.py WINE_RUN KV_MEDIA_PLAY_EXE OUT_DIR
"""
import array
import glob
import os
import re
import shutil
import subprocess
import sys

TONE_HZ = 440
TONE_SECONDS = 1.0
TONE_AMPLITUDE = 0.5
SILENCE = 0.05  # of full scale: a frame louder than this on any channel is sound

# ALSA's sample formats that a stream can reach the sink in: array type code and full scale.
FORMATS = {"FLOAT_LE": ("f", 1.0), "S16_LE": ("h", 32768.0), "S32_LE": ("i", 2147483648.0)}


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def read_frames(path):
    """The sink's file as frames of floats in [-1, 1], with its rate."""
    m = re.search(r"played-(\d+)-(\d+)-(\d+)-(\w+)\.raw$", path)
    if not m:
        raise ValueError("unexpected sink file name %s" % path)
    rate, channels, fmt = int(m.group(1)), int(m.group(2)), m.group(4)
    if fmt not in FORMATS:
        raise ValueError("sample format %s not read by this check" % fmt)
    code, scale = FORMATS[fmt]
    samples = array.array(code)
    with open(path, "rb") as f:
        data = f.read()
    data = data[: len(data) - len(data) % (samples.itemsize * channels)]
    samples.frombytes(data)
    frames = [[samples[i + c] / scale for c in range(channels)] for i in range(0, len(samples), channels)]
    return frames, rate


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    wine_run, player, out = sys.argv[1:]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    tone = os.path.join(out, "tone.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", str(TONE_SECONDS), "sine",
                    str(TONE_HZ), "vol", str(TONE_AMPLITUDE)], check=True)
    env = dict(os.environ, KAVIRO_SOUND_FILE=os.path.join(out, "played-%r-%c-%b-%f.raw"))
    run = subprocess.run([wine_run, player, windows_path(tone)], env=env, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=90)
    print(run.stdout, end="")
    if run.returncode != 0:
        print(run.stderr, end="")
        print("FAIL: kv_media_play ended with status %d" % run.returncode)
        return 1
    played = glob.glob(os.path.join(out, "played-*.raw"))
    if len(played) != 1:
        print("FAIL: %d files in the ALSA file sink, expected one (is ALSA_CONFIG_PATH the sink of "
              "tools/setup? tools/env.sh sets it inside a test's Wine session)" % len(played))
        return 1
    frames, rate = read_frames(played[0])
    loud = [i for i, frame in enumerate(frames) if max(abs(s) for s in frame) > SILENCE]
    print("sink: %s, %d frames at %d Hz, %d of them sound" % (os.path.basename(played[0]), len(frames), rate,
                                                          len(loud)))
    failures = []
    if not loud:
        failures.append("only silence reached the sink")
    else:
        seconds = len(loud) / rate
        span = loud[-1] - loud[0] + 1
        peak = max(max(abs(s) for s in frames[i]) for i in loud)
        left = [frames[i][0] for i in range(loud[0], loud[-1] + 1)]
        crossings = sum(1 for a, b in zip(left, left[1:]) if (a < 0) != (b < 0))
        pitch = crossings / 2 / (span / rate)
        print("sound: %.3f s in a stretch of %.3f s, peak %.3f, pitch %.1f Hz" % (seconds, span / rate, peak, pitch))
        if not 0.9 * TONE_SECONDS <= seconds <= 1.1 * TONE_SECONDS:
            failures.append("%.3f s of sound, expected %.1f s" % (seconds, TONE_SECONDS))
        if span > 1.1 * TONE_SECONDS * rate:
            failures.append("the sound is spread over %.3f s" % (span / rate))
        if not 0.5 * TONE_AMPLITUDE <= peak <= 1.0:
            failures.append("peak %.3f, expected about %.1f" % (peak, TONE_AMPLITUDE))
        if abs(pitch - TONE_HZ) > 0.05 * TONE_HZ:
            failures.append("pitch %.1f Hz, expected %d Hz" % (pitch, TONE_HZ))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
