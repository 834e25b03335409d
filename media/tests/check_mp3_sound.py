#!/usr/bin/env python3
"""Sound played through MP3Object (DirectShow) under Wine reaches the ALSA file sink as it should.

kv_media_mp3_play plays a clip through the back end to its end; the test's Wine session writes
what it plays into a file (tools/setup, tools/env.sh). Each run's sink is judged in blocks of
10 ms as tests/support/media/check_sound.py judges it (Wine's driver writes the stream in pieces
with silence between them, so presence, pitch and level are judged, not length):
  - the MP3 of a 440 Hz tone: tone present, pitch within 3 %;
  - the same with SetVolume(50): 18 dB below (within 2), the back end's 60 dB a decade;
  - muted: no tone at all;
  - the same MP3 through the audio and video player of a hidden MP3 clip: the tone, its pitch;
  - the colour bars' MP4 through the player of a clip in the page that has only the media control
    (WMObject, in the clip's frame): sound; through the back end itself lower (or silent) with
    SetVolume(50).

Usage: check_mp3_sound.py WINE_RUN KV_MEDIA_MP3_PLAY_EXE CLIPS_DIR OUT_DIR
"""
import glob
import math
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support", "media"))
from check_sound import read_frames, rising_periods, windows_path  # noqa: E402

TONE_HZ = 440
BLOCK_SECONDS = 0.01
SOUND_RMS = 0.005  # a block this loud is sound (the tone at 50 is about 0.044, at 100 about 0.35)


def play(wine_run, player, clip, out, name, *options):
    folder = os.path.join(out, name)
    os.makedirs(folder)
    env = dict(os.environ, KAVIRO_SOUND_FILE=os.path.join(folder, "played-%r-%c-%b-%f.raw"))
    run = subprocess.run([wine_run, player, windows_path(clip)] + list(options), env=env, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=120)
    print("%s: %s" % (name, run.stdout.strip().replace("\n", ", ")))
    if run.returncode != 0:
        raise RuntimeError("%s: kv_media_mp3_play ended with %d: %s" % (name, run.returncode, run.stderr[-2000:]))
    files = glob.glob(os.path.join(folder, "played-*.raw"))
    if len(files) != 1:
        raise RuntimeError("%s: %d files in the sink, expected one" % (name, len(files)))
    frames, rate = read_frames(files[0])
    block = max(1, int(rate * BLOCK_SECONDS))
    levels, blocks = [], []
    for start in range(0, len(frames) - block + 1, block):
        left = [frame[0] for frame in frames[start:start + block]]
        rms = (sum(x * x for x in left) / block) ** 0.5
        if rms >= SOUND_RMS:
            levels.append(rms)
            blocks.append(left)
    if not levels:
        print("  %s: silence" % name)
        return {"seconds": 0.0, "level_db": None, "pitch": 0.0}
    median = sorted(levels)[len(levels) // 2]
    periods = []
    for samples, rms in zip(blocks, levels):
        if abs(rms - median) <= 0.1 * median:
            periods += rising_periods(samples)
    pitch = rate / sorted(periods)[len(periods) // 2] if periods else 0.0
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
    tone = os.path.join(clips, "tone.mp3")
    failures = []
    try:
        full = play(wine_run, player, tone, out, "mp3")
        half = play(wine_run, player, tone, out, "mp3-volume-50", "--volume", "50")
        muted = play(wine_run, player, tone, out, "mp3-muted", "--mute")
        through_player = play(wine_run, player, tone, out, "mp3-player", "--player")
        bars = os.path.join(clips, "bars.mp4")
        control = play(wine_run, player, bars, out, "mp4-control", "--control", "--player")
        control_half = play(wine_run, player, bars, out, "mp4-control-volume-50", "--control", "--volume", "50")
    except (RuntimeError, subprocess.TimeoutExpired) as error:
        print("FAIL: %s" % error)
        return 1
    if full["seconds"] < 0.25:
        failures.append("mp3: %.2f s of sound" % full["seconds"])
    elif abs(full["pitch"] - TONE_HZ) > 0.03 * TONE_HZ:
        failures.append("mp3: pitch %.1f Hz, expected %d" % (full["pitch"], TONE_HZ))
    if full["level_db"] is None or half["level_db"] is None:
        failures.append("no sound to compare levels")
    else:
        drop = full["level_db"] - half["level_db"]
        print("SetVolume(50): %.1f dB below 100" % drop)
        if abs(drop - 18.06) > 2.0:
            failures.append("SetVolume(50) lowered the level by %.1f dB, expected 18 (within 2)" % drop)
    if through_player["seconds"] < 0.25:
        failures.append("mp3 through the player: %.2f s of sound" % through_player["seconds"])
    elif abs(through_player["pitch"] - TONE_HZ) > 0.03 * TONE_HZ:
        failures.append("mp3 through the player: pitch %.1f Hz" % through_player["pitch"])
    if muted["seconds"] > 0:
        failures.append("muted: %.2f s of sound" % muted["seconds"])
    # Wine's control: its volume is hundredths of a decibel below full (50 is -50 dB, silent
    # here); it does not mute, and the pitch of its sink's blocks is not read by this check yet.
    if control["seconds"] < 0.25:
        failures.append("mp4 through the control: %.2f s of sound" % control["seconds"])
    elif control_half["level_db"] is not None and control_half["level_db"] >= control["level_db"] - 3:
        failures.append("mp4 through the control: SetVolume(50) did not lower the level")
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
