#!/bin/sh
# Makes OUT, a one-page document that forbids printing (mutool writes the page, qpdf encrypts it
# with an empty user password and printing switched off).
set -e
out=$1
dir=$(dirname "$out")
mkdir -p "$dir"
printf '%%%%MediaBox 0 0 200 200\n0 0 1 rg 50 50 100 100 re f\n' > "$dir/noprint-page.txt"
mutool create -o "$dir/noprint-plain.pdf" "$dir/noprint-page.txt"
qpdf --encrypt "" owner 256 --print=none -- "$dir/noprint-plain.pdf" "$out"
