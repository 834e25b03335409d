#!/bin/sh
# Makes the painting tests' documents in OUTDIR with mutool's reference pages (mutool and qpdf
# do not run under Wine, so the Windows tests read what this leaves):
#   paint.pdf      ten pages of large distinct shapes; page 4 landscape, page 7 /Rotate 90
#   p-N.pnm        its page N at 96 dpi, r-N.pnm turned 90 degrees, z-N.pnm at 144 dpi
#   square.pdf     one 600 x 600 point page; nocopy.pdf the same forbidding copying
#   pages500.pdf   paint.pdf fifty times
#   text22.pdf     22 pages with a large line of text each
#   turns.pdf      four 300 x 400 point pages (533 1/3 pixels high at 96 dpi) of slanted shapes,
#                  /Rotate 0, 90, 180 and 270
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
set --
for r in 0 90 180 270; do
  {
    echo "%%MediaBox 0 0 300 400"
    [ $r -ne 0 ] && echo "%%Rotate $r"
    echo "0.95 0.9 0.6 rg 0 0 300 400 re f"
    echo "0.9 0.2 0.1 rg 30.3 370.6 m 280.2 360.1 l 150.7 20.4 l f"
    echo "0.1 0.2 0.7 rg 12.4 13.3 40.1 300.2 re f 200.6 50.5 9.3 320.8 re f"
    echo "0 0 0 rg 5 395 m 295 5 l 296 6 l 6 396 l f"
  } > "$out/turn-$r.txt"
  set -- "$@" "$out/turn-$r.txt"
done
mutool create -o "$out/turns.pdf" "$@"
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
# The text pages name their widths (Courier's 600 units) so that the text is measured the same
# wherever no font program is at hand; mutool clean writes the cross-reference table.
{
  printf '%%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n'
  kids=""
  i=0
  while [ $i -lt 22 ]; do kids="$kids $((10 + 2 * i)) 0 R"; i=$((i + 1)); done
  printf '2 0 obj << /Type /Pages /Count 22 /Kids [%s] >> endobj\n' "$kids"
  widths=""
  i=32
  while [ $i -le 126 ]; do widths="$widths 600"; i=$((i + 1)); done
  printf '3 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 126 /Widths [%s] >> endobj\n' "$widths"
  i=0
  while [ $i -lt 22 ]; do
    text="BT /F1 36 Tf 20 100 Td (Page $((i + 1)) text) Tj ET"
    printf '%d 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >> endobj\n' $((10 + 2 * i)) $((11 + 2 * i))
    printf '%d 0 obj << /Length %d >> stream\n%s\nendstream endobj\n' $((11 + 2 * i)) ${#text} "$text"
    i=$((i + 1))
  done
  printf 'trailer << /Root 1 0 R /Size 60 >>\n%%%%EOF\n'
} > "$out/text22-raw.pdf"
mutool clean "$out/text22-raw.pdf" "$out/text22.pdf" 2>/dev/null
