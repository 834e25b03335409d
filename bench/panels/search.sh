#!/usr/bin/env bash
# The search panel over a 1,000-page textbook (a corpus textbook's pages repeated by qpdf) from
# Start to "Completed", beside the text services' own search of the same book in the same run
# (bench_panels --search, windows build, under Wine); prints both times, their ratio (target at
# most 1.2) and the longest poll (target under 100 ms).
#   bench/panels/search.sh [WORD] [REPS]     ("the", about 20,000 hits, and 3 by default)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tools/env.sh"
word=${1:-the}
reps=${2:-3}
bench=$KAVIRO_ROOT/build/windows/bench/panels/bench_panels.exe
[ -x "$bench" ] || { echo "build bench_panels in the windows build first" >&2; exit 1; }
source_book=$KAVIRO_CORPUS/r--R-intro.pdf
[ -f "$source_book" ] || { echo "no corpus textbook $source_book (tools/build-corpus)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kv-search-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
pages=$(qpdf --show-npages "$source_book")
copies=$(( (1000 + pages - 1) / pages ))
args=()
for _ in $(seq "$copies"); do args+=("$source_book" 1-z); done
qpdf --empty --pages "${args[@]}" -- "$work/textbook-1000.pdf"
echo "book: $(qpdf --show-npages "$work/textbook-1000.pdf") pages; load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$KAVIRO_ROOT/tools/wine-run" "$bench" --search "Z:$work/textbook-1000.pdf" "$word" --reps "$reps"
