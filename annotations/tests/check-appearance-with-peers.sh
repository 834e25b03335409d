#!/bin/sh
# Checks the appearance images the draw tests left in FOLDER (appearance.expect: file, dpi and
# the annotation's box in points; appearance.pdf: the page of 800 x 1000 points) against mutool:
# each image, over white, must match the annotation's area of mutool's drawing of the page at
# the same resolution, but for at most 2 % of its pixels differing by more than 40 in a channel.
set -e
folder=$1
command -v mutool >/dev/null || exit 77
/usr/bin/python3 - "$folder" <<'PY'
import io, subprocess, sys

from PIL import Image

folder = sys.argv[1]
failures = []
for line in open(f'{folder}/appearance.expect').read().splitlines():
    name, dpi, x0, y0, x1, y1 = line.split()
    dpi = int(dpi)
    x0, y0, x1, y1 = (float(v) for v in (x0, y0, x1, y1))
    out = subprocess.run(['mutool', 'draw', '-q', '-r', str(dpi), '-c', 'rgb', '-F', 'pnm', '-o', '-',
                          f'{folder}/appearance.pdf', '1'], check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    page = Image.open(io.BytesIO(out)).convert('RGB')
    k = dpi / 72.0
    image = Image.open(f'{folder}/{name}').convert('RGBA')
    white = Image.new('RGBA', image.size, (255, 255, 255, 255))
    ours = Image.alpha_composite(white, image).convert('RGB')
    left, top = int(x0 * k), int((1000 - y1) * k)
    theirs = page.crop((left, top, left + ours.width, top + ours.height))
    a, b = ours.tobytes(), theirs.tobytes()
    differing = sum(1 for i in range(0, len(a), 3) if max(abs(a[i + c] - b[i + c]) for c in range(3)) > 40)
    share = differing / max(1, ours.width * ours.height)
    print(f'{name}: {ours.width} x {ours.height} at {dpi} dpi, {share:.2%} of the pixels differ')
    if share > 0.02:
        failures.append(name)
if failures:
    print('differ from mutool:', ' '.join(failures))
    sys.exit(1)
PY
