#!/usr/bin/env bash
# bench_highlight.exe under Wine beside `mutool draw -r 300` of the same page, in one run: the
# highlight's blend into a 300-dpi page image against the page's render (target at most 10 %),
# and its screen draw at 100 % (target under 5 ms).
#   bench/annotations/highlight.sh [ROUNDS]      (after building bench_highlight, windows preset)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tools/env.sh"
rounds=${1:-20}
exe=$(find "$root/build" -name bench_highlight.exe -path '*windows*' | head -1)
[ -n "$exe" ] || { echo "bench_highlight.exe is not built (windows preset)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$(xvfb-run -a -s "-screen 0 1280x1024x24" wine "$exe" "$(winepath -w "$work/page.pdf")" "$rounds" 2>/dev/null | tr -d '\r')
echo "$out"
times=()
for _ in $(seq "$rounds"); do
  start=$(date +%s%N)
  mutool draw -q -r 300 -o "$work/page.png" "$work/page.pdf" 1 2>/dev/null
  times+=($(( ($(date +%s%N) - start) / 1000 )))
done
mutool_ms=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int(NR/2)+1]/1000}')
blend=$(echo "$out" | awk '/DrawToImage median/ {print $3}')
echo "mutool draw -r 300 median $mutool_ms ms"
awk -v b="$blend" -v m="$mutool_ms" 'BEGIN {printf "blend / render %.3f (target at most 0.1)\n", b / m}'
