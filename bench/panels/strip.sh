#!/usr/bin/env bash
# The thumbnails panel's page strip over a 1,000-page textbook (make_textbook.py 1000) at size 160,
# scrolled a screen at a time (bench_panels --strip, windows build, under Wine): the time until
# each screen's pictures are all drawn, per page, beside mutool draw -w W -h H of the same pages
# in one process in the same run (target: at most 1.5 times mutool); the thumbnail cache against
# its limit and the working set after the first and the last screen (target: within 20 MB).
# Then the card strip over the first 300 pages with pictures Ghostscript drew of them
# (bench_panels --cards): a repaint from the decoded-picture cache (target under one frame,
# 16.7 ms) beside the repaint that decodes its cards again.
#   bench/panels/strip.sh [PAGES]     (1000 by default)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tools/env.sh"
pages=${1:-1000}
bench=$KAVIRO_ROOT/build/windows/bench/panels/bench_panels.exe
[ -x "$bench" ] || { echo "build bench_panels in the windows build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kv-strip-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$KAVIRO_ROOT/tests/support/http/make_textbook.py" "$pages" "$work/textbook.pdf"
echo "book: $(qpdf --show-npages "$work/textbook.pdf") pages; load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$KAVIRO_ROOT/tools/wine-run" "$bench" --strip "Z:$work/textbook.pdf" --size 160 | tee "$work/strip.txt"
size=$(sed -n 's/^pictures \([0-9]*\) x \([0-9]*\);.*/\1 \2/p' "$work/strip.txt")
w=${size% *}
h=${size#* }
start=$(date +%s.%N)
mutool draw -q -w "$w" -h "$h" -F pam -o "$work/m-%d.pam" "$work/textbook.pdf" 1-N
end=$(date +%s.%N)
rm -f "$work"/m-*.pam
ours=$(sed -n 's/.*time per page \([0-9.]*\) ms.*/\1/p' "$work/strip.txt")
python3 - "$start" "$end" "$pages" "$ours" <<'PY'
import sys
start, end, pages, ours = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
theirs = (end - start) * 1000 / pages
print("mutool draw: %.2f ms per page; strip %.2f ms per page: ratio %.2f (target 1.5)" % (theirs, ours, ours / theirs))
PY
qpdf --empty --pages "$work/textbook.pdf" 1-300 -- "$work/book300.pdf"
mkdir -p "$work/cards"
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=jpeg -r20 -o "$work/cards/%d.jpg" "$work/book300.pdf"
"$KAVIRO_ROOT/tools/wine-run" "$bench" --cards "Z:$work/book300.pdf" "Z:$work/cards"
