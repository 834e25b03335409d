#!/bin/sh
# Checks what the image tests left in SAVED against the image files in FIXTURES: images.pdf
# draws each image on a page of its own (images.expect: page, file, check); every page draws in
# mutool like PIL's decoding of its file (over white), a .JPG is stored with its bytes unchanged,
# re-encoded images are Flate-compressed RGB, a PNG's alpha is the soft mask byte for byte, a
# GIF gives an Indexed image with one RGB triplet per palette entry. attach.pdf: the embedded
# file's bytes and its Params (attach.expect).
set -e
saved=$1
fixtures=$2
for pdf in images attach; do
  qpdf --check "$saved/$pdf.pdf" >/dev/null || { echo "$pdf.pdf: qpdf --check fails"; exit 1; }
  qpdf --json "$saved/$pdf.pdf" > "$saved/$pdf.json"
done
/usr/bin/python3 - "$saved" "$fixtures" <<'PY'
import io, json, subprocess, sys

from PIL import Image

saved, fixtures = sys.argv[1], sys.argv[2]
failures = []
# Files whose drawing is not compared, each with the reason.
suppressed = {
    'ycck.jpg': "Wine's GDI+ decodes YCCK data as plain CMYK (it ignores the Adobe transform) where "
                'PIL converts from YCC first; the book stores what GDI+ decodes',
}

def objects_of(name):
    doc = json.load(open(f'{saved}/{name}.json'))
    return doc, doc['qpdf'][1]

def number(ref):
    return int(ref.split()[0])

def stream_data(pdf, num, kind):
    return subprocess.run(['qpdf', f'--show-object={num}', f'--{kind}-stream-data', pdf], check=True,
                          stdout=subprocess.PIPE).stdout

def draw(pdf, page):
    out = subprocess.run(['mutool', 'draw', '-q', '-r', '72', '-c', 'rgb', '-F', 'pnm', '-o', '-', pdf, str(page)],
                         check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return Image.open(io.BytesIO(out)).convert('RGB')

def decoded(path):
    image = Image.open(path)
    if image.mode in ('I', 'I;16'):
        image = image.point(lambda v: v / 257).convert('L')
    image = image.convert('RGBA')
    white = Image.new('RGBA', image.size, (255, 255, 255, 255))
    return Image.alpha_composite(white, image).convert('RGB')

def differing(a, b):
    pa, pb = a.tobytes(), b.tobytes()
    return sum(1 for i in range(0, len(pa), 3) if max(abs(pa[i + k] - pb[i + k]) for k in range(3)) > 40)

doc, objects = objects_of('images')
pdf = f'{saved}/images.pdf'
for line in open(f'{saved}/images.expect').read().splitlines():
    page, name, check = line.split()
    page = int(page)
    page_dict = objects['obj:' + doc['pages'][page - 1]['object']]['value']
    ref = page_dict['/Resources']['/XObject']['/Im']
    stream = objects['obj:' + ref]['stream']['dict']
    path = f'{fixtures}/{name}'
    what = f'page {page} ({name})'
    if check == 'same-bytes':
        if stream.get('/Filter') != '/DCTDecode' or stream_data(pdf, number(ref), 'raw') != open(path, 'rb').read():
            failures.append(f'{what}: not the file\'s bytes as DCTDecode')
    if check in ('flate-rgb', 'smask') and (stream.get('/Filter') != '/FlateDecode' or
                                            stream.get('/ColorSpace') != '/DeviceRGB'):
        failures.append(f'{what}: {stream.get("/Filter")} {stream.get("/ColorSpace")}, expected Flate RGB')
    if check == 'not-rgb-dct' and stream.get('/Filter') == '/DCTDecode' and stream.get('/ColorSpace') == '/DeviceRGB':
        failures.append(f'{what}: grey data stored as RGB DCT')
    if check == 'smask':
        mask = stream.get('/SMask')
        alpha = Image.open(path).getchannel('A').tobytes()
        if not mask or stream_data(pdf, number(mask), 'filtered') != alpha:
            failures.append(f'{what}: the soft mask is not the alpha channel')
        elif objects['obj:' + mask]['stream']['dict'].get('/BitsPerComponent') != 8:
            failures.append(f'{what}: the soft mask is not 8-bit')
    if check == 'indexed':
        space = stream.get('/ColorSpace')
        header = open(path, 'rb').read(13)
        entries = 2 << (header[10] & 7) if header[10] & 0x80 else 0
        lookup = space[3] if isinstance(space, list) and len(space) == 4 else None
        if not lookup or space[0] != '/Indexed' or space[1] != '/DeviceRGB':
            failures.append(f'{what}: {space}, expected Indexed RGB')
        else:
            # qpdf gives binary strings as b:HEX.
            size = len(bytes.fromhex(lookup[2:])) if lookup.startswith('b:') else len(lookup.encode('latin-1'))
            if size != 3 * (space[2] + 1) or space[2] + 1 != entries:
                failures.append(f'{what}: {space[2] + 1} entries, {size} bytes; the GIF has {entries}')
    shown, want = draw(pdf, page), decoded(path)
    if name in suppressed:
        print(f'{what}: drawing not compared: {suppressed[name]}')
    elif shown.size != want.size:
        failures.append(f'{what}: drawn {shown.size}, decoded {want.size}')
    else:
        n = differing(shown, want)
        if n > 0.01 * want.size[0] * want.size[1]:
            failures.append(f'{what}: {n} of {want.size[0] * want.size[1]} pixels differ from PIL\'s decoding')
    print(f'{what}: checked')

doc, objects = objects_of('attach')
expect = dict(line.split(' ', 1) for line in open(f'{saved}/attach.expect').read().splitlines())
page_dict = objects['obj:' + doc['pages'][0]['object']]['value']
ref = page_dict['/KaviroTestFile']
stream = objects['obj:' + ref]['stream']['dict']
data = stream_data(f'{saved}/attach.pdf', number(ref), 'filtered')
if data != open(f'{fixtures}/attachment.bin', 'rb').read():
    failures.append('attachment: the stream is not the file')
params = stream.get('/Params', {})
def text(value):
    return value[2:] if isinstance(value, str) and value.startswith('u:') else value
got = (params.get('/Size'), text(params.get('/CreationDate')), text(params.get('/ModDate')))
want = (int(expect['size']), expect['created'], expect['changed'])
if stream.get('/Type') != '/EmbeddedFile' or got != want:
    failures.append(f'attachment: {stream.get("/Type")} {got}, expected {want}')
print('attachment: checked')
if failures:
    sys.exit('\n'.join(failures))
PY
