#!/bin/sh
# Makes the printing tests' documents in DIR (qpdf does not run under Wine): the fixtures of
# make-print-fixtures.py, and from its landscape page one document that forbids printing and
# one that forbids copying.
set -e
here=$(dirname "$0")
dir=$1
mkdir -p "$dir"
/usr/bin/python3 "$here/make-print-fixtures.py" "$dir"
qpdf --encrypt "" print-owner 256 --print=none -- "$dir/landscape.pdf" "$dir/noprint.pdf"
qpdf --encrypt "" copy-owner 256 --extract=n -- "$dir/landscape.pdf" "$dir/nocopy.pdf"
