#!/usr/bin/python3
"""Checks the gallery's command profile in the registry from the outside: runs the GUI case that
chooses commands on the gallery's commands page, closes it (the page archives its profile) and
loads it back in a fresh gallery; then reads the key with `wine reg query /s`, rebuilds the image
from its chunks, checks the generator text and the checksum, parses the archive and compares its
counts with the ones the case printed.

usage: check_gallery_profile.py WINE_RUN GUI_TEST_PROGRAM"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "toolkit", "foundation", "tests"))
import check_profile_registry as reader  # noqa: E402

COMPANY, PRODUCT = "KaviroTests", "GalleryCommands"
KEY = "HKCU\\Software\\%s\\%s\\Solvane242\\Profiles\\Gallery _commands\\CommandManager" % (COMPANY, PRODUCT)


def main():
    wine_run, program = sys.argv[1], sys.argv[2]
    env = dict(os.environ, KAVIRO_GALLERY_PROFILE="%s/%s" % (COMPANY, PRODUCT))
    run = subprocess.run([wine_run, program, "--gtest_filter=CommandsGallery.*"],
                         capture_output=True, text=True, env=env)
    printed = run.stdout.replace("\r", "")
    if run.returncode != 0 or "[  PASSED  ] 1 test" not in printed:
        sys.exit("the gallery case failed:\n" + printed + run.stderr)
    want_total = int(re.search(r"^total (\d+)$", printed, re.M).group(1))
    want = {int(a): int(b) for a, b in re.findall(r"^count (\d+) (\d+)$", printed, re.M)}

    # The keys stay in the test prefix: the case deletes them when it starts.
    values = reader.read_key(wine_run, KEY)
    assert values[("CommandManager", "data_generator")] == ("REG_SZ", "Sol-vane v. 2.3.3.0 registry archiver")
    image = reader.rebuild(values)
    kind, integrity = values[("CommandManager", "data_integrity")]
    assert kind == "REG_SZ" and integrity == reader.checksum_text(image), integrity
    total, counts = reader.parse_archive(image)
    assert total == want_total, (total, want_total)
    assert counts == want, (counts, want)
    print("gallery profile in the registry: %d bytes, counts %s, total %d" % (len(image), counts, total))


if __name__ == "__main__":
    main()
