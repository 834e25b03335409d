#!/usr/bin/python3
"""Checks a command profile stored in the registry from the outside: runs the test program's
export case (which archives a profile under test keys and prints its counts), reads the key
back with `wine reg query /s`, rebuilds the image from the 16-byte chunks, checks the size,
the generator text and the checksum, and parses the command-profile archive.

usage: check_profile_registry.py WINE_RUN TEST_PROGRAM"""
import os
import re
import struct
import subprocess
import sys

COMPANY, PRODUCT = "KaviroTests", "RegistryExport"
KEY = "HKCU\\Software\\%s\\%s\\Solvane242\\Profiles\\Export _profile\\CommandManager" % (COMPANY, PRODUCT)
HEADER = "Sol-vane (v. 2.3.3.0) command profile"


def checksum_text(image):
    lanes = [0, 0, 0, 0]
    for i, b in enumerate(image):
        h = ((lanes[i % 4] << 4) + b) & 0xFFFFFFFF
        g = h & 0xF0000000
        if g:
            h ^= (g >> 24) ^ g
        lanes[i % 4] = h
    return " ".join("%02X %02X %02X %02X" % ((l >> 24) & 255, (l >> 16) & 255, (l >> 8) & 255, l & 255)
                    for l in lanes)


def read_key(wine_run, key_path=KEY):
    out = subprocess.run([wine_run, "reg", "query", key_path, "/s"], capture_output=True, text=True, check=True).stdout
    values = {}
    key = None
    for line in out.replace("\r", "").split("\n"):
        if line.startswith("HKEY_"):
            key = line.strip()
            continue
        m = re.match(r"^    (\S+)    (REG_\w+)    ?(.*)$", line)
        if m and key:
            values[(key.split("\\")[-1], m.group(1))] = (m.group(2), m.group(3))
    return values


def rebuild(values):
    kind, size_text = values[("CommandManager", "data_size")]
    assert kind == "REG_DWORD", kind
    size = int(size_text, 16)
    image = b""
    n = 0
    while len(image) < size:
        block = "block_0x%08X" % (n >> 7)
        kind, data = values[(block, "data_0x%08X" % n)]
        assert kind == "REG_BINARY", kind
        chunk = bytes.fromhex(data)
        assert len(chunk) == min(16, size - len(image)), (n, len(chunk))
        image += chunk
        n += 1
    assert ("block_0x%08X" % (n >> 7), "data_0x%08X" % n) not in values, "a value past the image"
    return image


def parse_archive(image):
    assert image[:4] == b"\xff\xfe\xff\x25", image[:4].hex()
    header = image[4:4 + 74].decode("utf-16-le")
    assert header == HEADER, header
    pos = 78
    full, short, r1, r2, r3, total = struct.unpack_from("<6I", image, pos)
    assert (full, short, r1, r2, r3) == (0x02030300, 0x0203, 0, 0, 0), (full, short, r1, r2, r3)
    pos += 24
    counts = {}
    while True:
        (cid,) = struct.unpack_from("<I", image, pos)
        pos += 4
        if cid == 0:
            break
        (n,) = struct.unpack_from("<I", image, pos)
        pos += 4
        counts[cid] = n
    assert pos == len(image), (pos, len(image))
    return total, counts


def main():
    wine_run, program = sys.argv[1], sys.argv[2]
    env = dict(os.environ, KAVIRO_PROFILE_EXPORT="%s/%s" % (COMPANY, PRODUCT))
    printed = subprocess.run([wine_run, program, "--gtest_filter=RegistryExport.WriteProfileForReader"],
                             capture_output=True, text=True, env=env, check=True).stdout.replace("\r", "")
    want_total = int(re.search(r"^total (\d+)$", printed, re.M).group(1))
    want = {int(a): int(b) for a, b in re.findall(r"^count (\d+) (\d+)$", printed, re.M)}
    assert want, printed

    values = read_key(wine_run)
    assert values[("CommandManager", "data_generator")] == ("REG_SZ", "Sol-vane v. 2.3.3.0 registry archiver")
    image = rebuild(values)
    kind, integrity = values[("CommandManager", "data_integrity")]
    assert kind == "REG_SZ" and integrity == checksum_text(image), (integrity, checksum_text(image))
    total, counts = parse_archive(image)
    assert total == want_total, (total, want_total)
    assert counts == want, (counts, want)
    # Only this check's own key: other programs of the run keep their keys under the same company.
    subprocess.run([wine_run, "reg", "delete", "HKCU\\Software\\%s\\%s" % (COMPANY, PRODUCT), "/f"], capture_output=True)
    print("profile in the registry: %d bytes, %d counted commands, total %d" % (len(image), len(counts), total))


if __name__ == "__main__":
    main()
