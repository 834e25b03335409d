#!/usr/bin/env python3
"""Writes the seed files of fuzz_security: encryption dictionaries written by qpdf for each
revision (with the passwords "user" and "owner"), each followed by data to decrypt, and small
encrypted documents made by qpdf from a hand-written one.

usage: make_security_seeds.py [OUTDIR]   (default: fuzz/corpus/fuzz_security beside it)
Needs qpdf.
"""
import os
import re
import subprocess
import sys
import tempfile

PLAIN = b"""%PDF-1.7
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj
3 0 obj << /Title (A title) /Subject [(one) << /Two (two) >>] >> endobj
4 0 obj << /Length 20 >> stream
0 0 m 10 10 l S q Q
endstream endobj
trailer << /Size 5 /Root 1 0 R /Info 3 0 R >>
%%EOF
"""

VARIANTS = {
    "r2": ["--allow-weak-crypto", "--encrypt", "user", "owner", "40", "--"],
    "r3": ["--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--"],
    "r4-aes": ["--encrypt", "user", "owner", "128", "--use-aes=y", "--"],
    "r4-aes-clear": ["--encrypt", "user", "owner", "128", "--use-aes=y", "--cleartext-metadata", "--"],
    "r5": ["--encrypt", "user", "owner", "256", "--force-R5", "--"],
    "r6": ["--encrypt", "user", "owner", "256", "--"],
    "r6-objstm": ["--encrypt", "user", "owner", "256", "--", "--object-streams=generate"],
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_security")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        plain = os.path.join(tmp, "source.txt")
        with open(plain, "wb") as f:
            f.write(PLAIN)
        fixed = os.path.join(tmp, "plain.pdf")
        subprocess.run(["qpdf", plain, fixed], stderr=subprocess.DEVNULL)
        for name, options in VARIANTS.items():
            target = os.path.join(out, name + ".pdf")
            subprocess.run(["qpdf", "--static-id", "--static-aes-iv"] + options + [fixed, target], check=True)
            shown = subprocess.run(["qpdf", "--password=user", "--show-object=trailer", target],
                                   capture_output=True, check=True).stdout
            num = re.search(rb"/Encrypt (\d+) 0 R", shown).group(1).decode()
            dictionary = subprocess.run(["qpdf", "--password=user", "--show-object=" + num, target],
                                        capture_output=True, check=True).stdout.strip()
            with open(os.path.join(out, name + ".txt"), "wb") as f:
                f.write(dictionary + b"\n%%\n0123456789abcdef" + bytes(range(48)))


if __name__ == "__main__":
    main()
