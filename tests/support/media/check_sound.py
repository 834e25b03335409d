#!/usr/bin/env python3
"""A one-second 440 Hz tone played through DirectShow under Wine reaches the ALSA file sink.

The tone is made with sox; kv_media_play plays it in the test's Wine session, whose ALSA default
device writes what it is given into a file (tools/setup writes that configuration; tools/env.sh
points ALSA at it and names the file through KAVIRO_SOUND_FILE). The file's name carries the
stream's rate, channels, bits and sample format. The check finds sound at about half of full scale
and at the tone's pitch. ALSA's null device behind the file takes whatever it is given at once, so
Wine's sound driver, which keeps the device fed and plays silence where the player's data has not
come yet, writes the tone in pieces of about 150 ms with silence between them: the check asks for
a good part of the second, not all of it.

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
BLOCK_SECONDS = 0.01  # the sink's stream is judged in blocks of 10 ms
SOUND_RMS = 0.1  # of full scale: a block this loud (on its first channel) is sound; the tone's is 0.35
WHOLE_RMS = 0.3  # a block this loud is the tone throughout: the pitch is counted in those
NOISE = 0.01  # a sign change between samples smaller than this is no crossing of the tone
LEAST_SOUND_SECONDS = 0.25  # of the tone's second (see above)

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


def rising_periods(samples):
    """The distances, in samples, between the rising crossings of zero that follow each other in
    the samples, each crossing placed between its two samples by their values."""
    crossings = []
    for i, (a, b) in enumerate(zip(samples, samples[1:])):
        if a < 0 <= b and b - a > NOISE:
            crossings.append(i + a / (a - b))
    return [later - earlier for earlier, later in zip(crossings, crossings[1:])]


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
    block = max(1, int(rate * BLOCK_SECONDS))
    sound_blocks = 0
    periods = []  # samples between the rising crossings of the tone inside its whole blocks
    peak = 0.0
    for start in range(0, len(frames) - block + 1, block):
        left = [frame[0] for frame in frames[start:start + block]]
        rms = (sum(x * x for x in left) / block) ** 0.5
        if rms < SOUND_RMS:
            continue
        sound_blocks += 1
        peak = max(peak, max(max(abs(s) for s in frame) for frame in frames[start:start + block]))
        if rms >= WHOLE_RMS:
            periods += rising_periods(left)
    seconds = sound_blocks * block / rate
    print("sink: %s, %.3f s at %d Hz, %.3f s of it sound" % (os.path.basename(played[0]), len(frames) / rate,
                                                            rate, seconds))
    failures = []
    if not sound_blocks:
        failures.append("only silence reached the sink")
    else:
        # The median period: where Wine's driver joins two pieces of the tone inside one block
        # (more of them when the machine is busy), the one crossing across the seam is off, the
        # others are not.
        pitch = rate / sorted(periods)[len(periods) // 2] if periods else 0.0
        print("sound: peak %.3f, pitch %.1f Hz" % (peak, pitch))
        if not LEAST_SOUND_SECONDS <= seconds <= 1.1 * TONE_SECONDS:
            failures.append("%.3f s of sound, expected %.2f to %.1f s" % (seconds, LEAST_SOUND_SECONDS,
                                                                          TONE_SECONDS))
        if not 0.5 * TONE_AMPLITUDE <= peak <= 1.0:
            failures.append("peak %.3f, expected about %.1f" % (peak, TONE_AMPLITUDE))
        if abs(pitch - TONE_HZ) > 0.05 * TONE_HZ:
            failures.append("pitch %.1f Hz, expected %d Hz" % (pitch, TONE_HZ))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
