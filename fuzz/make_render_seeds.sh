#!/usr/bin/env bash
# Seeds of fuzz_render: the render comparison's fixture pages (tests/render/fixtures/).
#   fuzz/make_render_seeds.sh [OUTDIR]   (default: fuzz/corpus/fuzz_render beside it)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:-$here/corpus/fuzz_render}
python3 "$here/../tests/render/make-fixture-pages" "$out" >/dev/null
rm -f "$out/pages.tsv"
# Pages with whole embedded font programs are too large to mutate usefully.
find "$out" -name '*.pdf' -size +64k -delete
