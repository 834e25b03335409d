#!/usr/bin/env python3
"""Reads the lesson-progress files the page-icon tests (kv_reader_tests, under Wine) wrote through
the system's profile functions back with configparser: after grade 3 class 7 saved into an empty
file, after 112 saved while "keys" held "307,112", and after every record was deleted.

check_progress_ini.py FOLDER   (the tests' screenshot folder)
"""
import configparser
import os
import re
import sys


def read(folder, name):
    parser = configparser.ConfigParser()
    parser.optionxform = str  # keys keep their case
    path = os.path.join(folder, name)
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser["Progress"]


def main():
    folder = sys.argv[1]
    failures = []

    def expect(what, ok):
        if not ok:
            failures.append(what)

    first = read(folder, "reader-progress-first.ini")
    expect("keys=307", first.get("keys") == "307")
    expect("latest=307", first.get("latest") == "307")
    record = first.get("307", "").split(",")
    expect("307=<page>,<label>,<date>", len(record) == 3 and record[0] == "5" and
           re.fullmatch(r"\d{4}-\d{2}-\d{2}", record[2]) is not None)
    second = read(folder, "reader-progress-second.ini")
    expect("keys=112,307", second.get("keys") == "112,307")
    expect("latest=112", second.get("latest") == "112")
    empty = read(folder, "reader-progress-empty.ini")
    expect("keys= (empty)", empty.get("keys") == "")
    expect("no entry 307", "307" not in empty)
    expect("no entry 112", "112" not in empty)
    for failure in failures:
        print("FAILED: " + failure)
    print("%d passed, %d failed" % (9 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
