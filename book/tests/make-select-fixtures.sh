#!/bin/sh
# Makes the selection tests' documents in DIR (make-select-fixtures.py), nocopy.pdf (text.pdf
# with copying forbidden) and mutool's text of every page of text.pdf (text-N.txt).
set -e
dir=$1
mkdir -p "$dir"
/usr/bin/python3 "$(dirname "$0")/make-select-fixtures.py" "$dir"
qpdf --encrypt "" owner 256 --extract=n -- "$dir/text.pdf" "$dir/nocopy.pdf"
mutool draw -q -F txt -o "$dir/text-%d.txt" "$dir/text.pdf"
