#!/bin/sh
# Makes the painting tests' documents in OUTDIR with mutool's reference pages (mutool and qpdf
# do not run under Wine, so the Windows tests read what this leaves):
#   paint.pdf      ten pages of large distinct shapes; page 4 landscape, page 7 /Rotate 90
#   p-N.pnm        its page N at 96 dpi, r-N.pnm turned 90 degrees, z-N.pnm at 144 dpi
#   square.pdf     one 600 x 600 point page; nocopy.pdf the same forbidding copying
#   pages500.pdf   paint.pdf fifty times
set -e
out=$1
mkdir -p "$out"
i=1
while [ $i -le 10 ]; do
  w=300 h=400 extra=""
  [ $i -eq 4 ] && w=500 h=300
  [ $i -eq 7 ] && extra="%%Rotate 90"
  r=$(( (i * 37) % 100 )) g=$(( (i * 59) % 100 )) b=$(( (i * 83) % 100 ))
  {
    echo "%%MediaBox 0 0 $w $h"
    [ -n "$extra" ] && echo "$extra"
    echo "0.$r 0.$g 0.$b rg 0 0 $w $h re f"
    # i bars across the page, a triangle pointing to the top-right corner, a dark square at
    # the bottom-left: every page and every turn of it looks different.
    j=0
    while [ $j -lt $i ]; do
      echo "0.1 0.1 0.$(( (j * 17) % 90 + 10 )) rg $(( 10 + j * 25 )) 40 18 $(( h - 120 )) re f"
      j=$((j + 1))
    done
    echo "0.9 0.2 0.1 rg $(( w - 120 )) $(( h - 20 )) m $(( w - 20 )) $(( h - 20 )) l $(( w - 20 )) $(( h - 120 )) l f"
    echo "0 0 0 rg 10 10 40 20 re f"
  } > "$out/page-$i.txt"
  set -- "$@" "$out/page-$i.txt"
  i=$((i + 1))
done
shift
mutool create -o "$out/paint.pdf" "$@"
mutool draw -q -c rgb -r 96 -o "$out/p-%d.pnm" "$out/paint.pdf"
mutool draw -q -c rgb -r 96 -R 90 -o "$out/r-%d.pnm" "$out/paint.pdf"
mutool draw -q -c rgb -r 144 -o "$out/z-%d.pnm" "$out/paint.pdf"
printf '%%%%MediaBox 0 0 600 600\n0 0.5 0 rg 100 100 400 400 re f\n' > "$out/square.txt"
mutool create -o "$out/square.pdf" "$out/square.txt"
qpdf --encrypt "" owner 256 --extract=n -- "$out/square.pdf" "$out/nocopy.pdf"
set --
i=0
while [ $i -lt 50 ]; do
  set -- "$@" "$out/paint.pdf"
  i=$((i + 1))
done
qpdf --empty --pages "$@" -- "$out/pages500.pdf"
