#!/usr/bin/env bash
# Saving a 100 MB attachment as the attachments panel does (bench_panels --attachment, windows
# build, under Wine) beside `qpdf --show-attachment` of the same file in the same run; prints both
# best-of-three times, their ratio, the panel's working-set growth, and whether the two copies
# are the same bytes.
#   bench/panels/attachment.sh [MiB]          (100 by default; the windows build must be there)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tools/env.sh"
mib=${1:-100}
bench=$KAVIRO_ROOT/build/windows/bench/panels/bench_panels.exe
[ -x "$bench" ] || { echo "build bench_panels in the windows build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kv-attach-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"
# Data that compresses to about half, as many real attachments do: blocks of random bytes, each
# repeated within the compressor's window.
python3 - "$work" "$mib" <<'PY'
import os, sys
work, mib = sys.argv[1], int(sys.argv[2])
with open(os.path.join(work, "big.bin"), "wb") as f:
    for _ in range(mib * 32):
        block = os.urandom(16384)
        f.write(block + block)
page = (b"%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        b"2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
        b"3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>\nendobj\n")
xref = len(page)
offsets = [page.index(b"%d 0 obj" % n) for n in (1, 2, 3)]
page += b"xref\n0 4\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % o for o in offsets)
page += b"trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % xref
with open(os.path.join(work, "base.pdf"), "wb") as f:
    f.write(page)
PY
qpdf "$work/base.pdf" "$work/big.pdf" --add-attachment "$work/big.bin" --key=big.bin --
best=
for run in 1 2 3; do
  start=$(date +%s%N)
  qpdf --show-attachment=big.bin "$work/big.pdf" > "$work/qpdf.bin"
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "qpdf --show-attachment: best of 3 $best ms"
output=$(wine "$bench" --attachment "Z:$work/big.pdf" "Z:$work/out" 2>/dev/null | tr -d '\r')
echo "$output"
panel=$(echo "$output" | sed -n 's/.*best of 3 \([0-9.]*\) ms.*/\1/p' | head -1)
python3 -c "print('ratio panel / qpdf: %.2f (target at most 1.5)' % ($panel / max($best, 1)))"
if cmp -s "$work/qpdf.bin" "$work/out/big.bin"; then echo "the copies are the same bytes"; else echo "the copies differ"; exit 1; fi
