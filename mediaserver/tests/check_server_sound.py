#!/usr/bin/env python3
"""Clips played through the media server under Wine reach the ALSA file sink as they should.

kv_mediaserver_play starts the build's Qiro_S.exe as a client does and plays one clip to its end;
the test's Wine session writes what the server plays into a file (tools/setup, tools/env.sh). For
each run the check reads the sink's file and judges the sound in blocks of 10 ms, like
tests/support/media/check_sound.py (Wine's sound driver writes the stream in pieces with silence
between them, so presence, pitch and level are judged, not length):
  - the WAV and the MP3 of a 440 Hz tone: tone present, pitch within 3 %;
  - the WAV with VOLUME 50 right after PLAY: its level 18 dB (the volume rule) below the one at
    100, within 2 dB;
  - the WAV at rate 200, given with PLAY and with RATE right after it: it ends in half the time of
    the one at 100, within 15 %, and sounds an octave higher (880 Hz within 3 %): the server plays
    the rate by taking the sound's frames at twice the step, as a sound card played faster would.

Usage: check_server_sound.py WINE_RUN KV_MEDIASERVER_PLAY_EXE CLIPS_DIR OUT_DIR
"""
import glob
import math
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support", "media"))
from check_sound import read_frames, windows_path  # noqa: E402

TONE_HZ = 440
BLOCK_SECONDS = 0.01
SOUND_RMS = 0.005  # a block this loud is sound (the tone at 50 is about 0.044, at 100 about 0.35)
NOISE = 0.002


def play(wine_run, player, clip, out, name, *options):
    folder = os.path.join(out, name)
    os.makedirs(folder)
    env = dict(os.environ, KAVIRO_SOUND_FILE=os.path.join(folder, "played-%r-%c-%b-%f.raw"))
    run = subprocess.run([wine_run, player, windows_path(clip)] + list(options), env=env, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=120)
    print("%s: %s" % (name, run.stdout.strip().replace("\n", ", ")))
    if run.returncode != 0:
        raise RuntimeError("%s: kv_mediaserver_play ended with %d: %s" % (name, run.returncode, run.stderr[-2000:]))
    played = re.search(r"played: (\d+) ms", run.stdout)
    files = glob.glob(os.path.join(folder, "played-*.raw"))
    if len(files) != 1:
        raise RuntimeError("%s: %d files in the sink, expected one" % (name, len(files)))
    frames, rate = read_frames(files[0])
    return judge(name, frames, rate), int(played.group(1)) if played else 0


def judge(name, frames, rate):
    block = max(1, int(rate * BLOCK_SECONDS))
    levels = []
    blocks = []
    for start in range(0, len(frames) - block + 1, block):
        left = [frame[0] for frame in frames[start:start + block]]
        rms = (sum(x * x for x in left) / block) ** 0.5
        if rms >= SOUND_RMS:
            levels.append(rms)
            blocks.append(left)
    if not levels:
        return {"seconds": 0.0, "level_db": None, "pitch": 0.0}
    median = sorted(levels)[len(levels) // 2]
    # The pitch of each block that is tone throughout (its level near the median: no gap of the
    # sink's pieces inside it), and their median: a block cut by a gap counts too few crossings,
    # one where two pieces meet too many.
    pitches = []
    for samples, rms in zip(blocks, levels):
        if abs(rms - median) > 0.1 * median:
            continue
        # Upward crossings placed between their samples: whole periods between the first and
        # the last, not a count of crossings that a 10 ms block rounds to 50 Hz.
        ups = [i + a / (a - b) for i, (a, b) in enumerate(zip(samples, samples[1:]))
               if a < 0 <= b and b - a > NOISE]
        if len(ups) >= 3:
            pitches.append((len(ups) - 1) * rate / (ups[-1] - ups[0]))
    pitch = sorted(pitches)[len(pitches) // 2] if pitches else 0.0
    result = {"seconds": len(levels) * block / rate, "level_db": 20 * math.log10(median), "pitch": pitch}
    print("  %s: %.2f s of sound, level %.1f dB, pitch %.1f Hz" % (name, result["seconds"], result["level_db"], pitch))
    return result


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    wine_run, player, clips, out = sys.argv[1:]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    failures = []
    try:
        wav, t100 = play(wine_run, player, os.path.join(clips, "tone.wav"), out, "wav")
        mp3, _ = play(wine_run, player, os.path.join(clips, "tone.mp3"), out, "mp3")
        half, _ = play(wine_run, player, os.path.join(clips, "tone.wav"), out, "wav-volume-50", "--volume", "50")
        fast, t200 = play(wine_run, player, os.path.join(clips, "tone.wav"), out, "wav-rate-200", "--rate", "200")
        after, t200after = play(wine_run, player, os.path.join(clips, "tone.wav"), out, "wav-rate-after-200",
                                "--rate-after", "200")
    except (RuntimeError, subprocess.TimeoutExpired) as error:
        print("FAIL: %s" % error)
        return 1
    for name, result in (("wav", wav), ("mp3", mp3)):
        if result["seconds"] < 0.25:
            failures.append("%s: %.2f s of sound" % (name, result["seconds"]))
        elif abs(result["pitch"] - TONE_HZ) > 0.03 * TONE_HZ:
            failures.append("%s: pitch %.1f Hz, expected %d" % (name, result["pitch"], TONE_HZ))
    if wav["level_db"] is None or half["level_db"] is None:
        failures.append("no sound to compare levels")
    else:
        drop = wav["level_db"] - half["level_db"]
        print("VOLUME 50: %.1f dB below 100" % drop)
        if abs(drop - 18.06) > 2.0:
            failures.append("VOLUME 50 lowered the level by %.1f dB, expected 18 (within 2)" % drop)
    print("rate 100: %d ms, rate 200: %d ms, RATE 200 after PLAY: %d ms" % (t100, t200, t200after))
    for name, result, took in (("rate 200", fast, t200), ("RATE 200 after PLAY", after, t200after)):
        if not t100 or abs(took - t100 / 2) > 0.15 * (t100 / 2):
            failures.append("%s played %d ms against %d ms at 100, expected half (within 15 %%)" % (name, took, t100))
        if abs(result["pitch"] - 2 * TONE_HZ) > 0.03 * 2 * TONE_HZ:
            failures.append("%s: pitch %.1f Hz, expected %d" % (name, result["pitch"], 2 * TONE_HZ))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
