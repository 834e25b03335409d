#!/usr/bin/env bash
# bench_annot_load.exe under Wine beside `mutool draw` of the same book's first 100 pages at
# 96 dpi, in one run; then the same book opened without the manager for its peak memory.
#   bench/annotations/annot_load.sh [ROUNDS]      (after building bench_annot_load, windows preset)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tools/env.sh"
rounds=${1:-20}
exe=$(find "$root/build" -name bench_annot_load.exe -path '*windows*' | head -1)
[ -n "$exe" ] || { echo "bench_annot_load.exe is not built (windows preset)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$(winepath -w "$work")
xvfb-run -a -s "-screen 0 1280x1024x24" wine "$exe" "$folder" "$rounds" 2>/dev/null | tr -d '\r'
start=$(date +%s%N)
mutool draw -q -r 96 -o "$work/page-%d.png" "$work/book.pdf" 1-100 2>/dev/null
echo "mutool draw of pages 1-100 at 96 dpi $(( ($(date +%s%N) - start) / 1000000 )) ms"
xvfb-run -a -s "-screen 0 1280x1024x24" wine "$exe" "$folder" bare 2>/dev/null | tr -d '\r'
