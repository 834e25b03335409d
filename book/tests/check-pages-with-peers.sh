#!/bin/sh
# Checks what the page-command tests left in DIR: every NAME.pdf with its NAME.expect passes
# qpdf --check, has the expected page count (qpdf --show-npages) and /Rotate on each page
# (qpdf --json, inherited values included), and each page named after "source" draws in mutool
# like that page of source.pdf, or of the file named after "from" (s), or of wide.pdf (w), within
# the render-compare tolerance.
set -e
dir=$1
ls "$dir"/*.expect >/dev/null
for expect in "$dir"/*.expect; do
  name=$(basename "$expect" .expect)
  pdf=$dir/$name.pdf
  status=0
  qpdf --check "$pdf" > "$dir/$name.check" 2>&1 || status=$?
  if [ "$status" != 0 ] || grep -q WARNING "$dir/$name.check"; then
    cat "$dir/$name.check"
    echo "$name: qpdf --check fails"
    exit 1
  fi
  want=$(sed -n 's/^pages //p' "$expect")
  got=$(qpdf --show-npages "$pdf")
  [ "$got" = "$want" ] || { echo "$name: $got pages, expected $want"; exit 1; }
  qpdf --json "$pdf" > "$dir/$name.json" 2>/dev/null
  /usr/bin/python3 - "$dir" "$name" <<'PY'
import json, subprocess, sys

folder, name = sys.argv[1], sys.argv[2]
expect = dict(line.split(' ', 1) for line in open(f'{folder}/{name}.expect').read().splitlines())
doc = json.load(open(f'{folder}/{name}.json'))
objects = doc['qpdf'][1]
def value(ref):
    return objects.get('obj:' + ref, {}).get('value', {})
def rotate(ref):
    for _ in range(64):
        node = value(ref)
        if '/Rotate' in node:
            return int(node['/Rotate']) % 360
        if '/Parent' not in node:
            return 0
        ref = node['/Parent']
    return 0
rotations = [rotate(page['object']) for page in doc['pages']]
want = [int(r) for r in expect['rotate'].split()]
if rotations != want:
    sys.exit(f'{name}: /Rotate {rotations}, expected {want}')

def draw(path, page):
    out = subprocess.run(['mutool', 'draw', '-q', '-r', '36', '-c', 'rgb', '-F', 'pnm', '-o', '-', path, str(page)],
                         check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    parts = out.split(maxsplit=4)
    width, height = int(parts[1]), int(parts[2])
    return width, height, parts[4][-width * height * 3:]

for page, source in enumerate(expect['source'].split(), start=1):
    if source == '-':
        continue
    other = expect.get('from', f'{folder}/source.pdf') if source[0] == 's' else f'{folder}/wide.pdf'
    w, h, a = draw(f'{folder}/{name}.pdf', page)
    w2, h2, b = draw(other, int(source[1:]))
    if (w, h) != (w2, h2):
        sys.exit(f'{name}: page {page} is {w} x {h}, {source} is {w2} x {h2}')
    differing = sum(1 for i in range(0, len(a), 3) if max(abs(a[i + k] - b[i + k]) for k in range(3)) > 32)
    if differing > 0.01 * w * h:
        sys.exit(f'{name}: page {page} differs from {source} in {differing} of {w * h} pixels')
print(f'{name}: ok')
PY
done
