#!/usr/bin/env python3
"""An independent reader and writer of the reader's "icondatas.dat", for the tests.

dump FILE           prints the icons, a line each (with each string's length form and each time's form)
write FILE JSON     writes the icons of the JSON list; an icon with "old_time" gets a plain 32-bit
                    time, one with "ansi" one-byte strings
"""
import json
import struct
import sys

MARKER = 0x8000000A


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("cut off at %d" % self.pos)
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def unpack(self, fmt):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt)))[0]

    def string(self):
        unit = 1
        form = "byte"
        length = self.unpack("B")
        if length == 0xFF:
            length = self.unpack("H")
            form = "word"
            if length == 0xFFFE:
                unit = 2
                length = self.unpack("B")
                form = "byte"
                if length == 0xFF:
                    length = self.unpack("H")
                    form = "word"
            if length == 0xFFFF:
                length = self.unpack("I")
                form = "dword"
                if length == 0xFFFFFFFF:
                    length = self.unpack("Q")
                    form = "qword"
        raw = self.take(length * unit)
        text = raw.decode("utf-16-le") if unit == 2 else raw.decode("latin-1")
        return text, form, unit


def dump(path):
    with open(path, "rb") as f:
        r = Reader(f.read())
    count = r.unpack("i")
    icons = []
    for _ in range(count):
        name, name_form, name_unit = r.string()
        x = r.unpack("f")
        y = r.unpack("f")
        page = r.unpack("i")
        kind = r.unpack("i")
        text, text_form, text_unit = r.string()
        first = r.unpack("I")
        if first == MARKER:
            created = r.unpack("q")
            time_form = "marker64"
        else:
            created = struct.unpack("<i", struct.pack("<I", first))[0]
            time_form = "plain32"
        icons.append({"name": name, "name_len": len(name), "name_form": name_form, "name_unit": name_unit,
                      "x": x, "y": y, "page": page, "type": kind,
                      "text": text, "text_len": len(text), "text_form": text_form,
                      "created": created, "time_form": time_form})
    # One line for the file, then one per icon: plain words the C++ tests split at spaces (texts
    # as UTF-8 in hexadecimal).
    print("count %d size %d rest %d" % (count, len(r.data), len(r.data) - r.pos))
    for i in icons:
        print("%s %d %s %d %r %r %d %d %s %d %s %d %s" % (
            i["name"].encode("utf-8").hex() or "-", i["name_len"], i["name_form"], i["name_unit"],
            i["x"], i["y"], i["page"], i["type"], i["text"].encode("utf-8").hex() or "-",
            i["text_len"], i["text_form"], i["created"], i["time_form"]))


def string_bytes(text, ansi):
    if ansi:
        raw = text.encode("latin-1")
        n = len(raw)
        head = struct.pack("<B", n) if n < 0xFF else struct.pack("<BH", 0xFF, n)
        return head + raw
    raw = text.encode("utf-16-le")
    n = len(raw) // 2
    head = struct.pack("<BH", 0xFF, 0xFFFE)
    if n < 0xFF:
        head += struct.pack("<B", n)
    elif n < 0xFFFE:
        head += struct.pack("<BH", 0xFF, n)
    elif n < 0xFFFFFFFF:
        head += struct.pack("<BHI", 0xFF, 0xFFFF, n)
    else:
        head += struct.pack("<BHIQ", 0xFF, 0xFFFF, 0xFFFFFFFF, n)
    return head + raw


def write(path, icons):
    out = struct.pack("<i", len(icons))
    for icon in icons:
        ansi = icon.get("ansi", False)
        out += string_bytes(icon["name"], ansi)
        out += struct.pack("<ffii", icon["x"], icon["y"], icon["page"], icon["type"])
        out += string_bytes(icon["text"], ansi)
        if icon.get("old_time"):
            out += struct.pack("<i", icon["created"])
        else:
            out += struct.pack("<Iq", MARKER, icon["created"])
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif sys.argv[1] == "write":
        write(sys.argv[2], json.loads(sys.argv[3]))
    else:
        sys.exit("dump FILE | write FILE JSON")
