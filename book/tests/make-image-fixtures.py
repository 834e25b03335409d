"""Makes the image tests' files in a folder: JPEGs in RGB, CMYK, YCCK and grey (a 24-bit one
named both .JPG and .jpeg, and one whose header claims 4000 x 3000 pixels), a PNG with an alpha gradient, a 16-colour GIF, a 16-bit grey PNG,
a PNG cut short, a PNG whose header claims 100000 x 100000 pixels, an empty file and an
attachment."""
import io
import os
import struct
import sys
import zlib

from PIL import Image

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
W, H = 64, 48


def path(name):
    return os.path.join(folder, name)


def gradient(mode):
    image = Image.new('RGB', (W, H))
    image.putdata([(x * 4, y * 5, 255 - x * 2) for y in range(H) for x in range(W)])
    return image.convert(mode)


rgb = io.BytesIO()
gradient('RGB').save(rgb, 'JPEG', quality=90)
for name in ('rgb.JPG', 'rgb.jpeg'):
    open(path(name), 'wb').write(rgb.getvalue())
gradient('CMYK').save(path('cmyk.jpg'), 'JPEG', quality=90)
data = bytearray(rgb.getvalue())
frame = data.find(b'\xff\xc0')
data[frame + 5:frame + 9] = struct.pack('>HH', 3000, 4000)
open(path('liar.jpg'), 'wb').write(bytes(data))
gradient('L').save(path('grey.jpg'), 'JPEG', quality=90)

# YCCK: the CMYK file with its Adobe marker's transform byte saying YCCK, the way such files
# are marked (the colours do not matter here, only what the decoder reports).
data = bytearray(open(path('cmyk.jpg'), 'rb').read())
at = data.find(b'\xff\xeeAdobe'[:2])
if at < 0:
    # libjpeg wrote no Adobe marker: add one after SOI.
    marker = b'\xff\xee\x00\x0eAdobe\x00\x64\x00\x00\x00\x00\x02'
    data = data[:2] + marker + data[2:]
else:
    length = data[at + 2] << 8 | data[at + 3]
    data[at + 2 + length - 1] = 2
open(path('ycck.jpg'), 'wb').write(bytes(data))

alpha = gradient('RGBA')
alpha.putalpha(Image.frombytes('L', (W, H), bytes((x * 255 // (W - 1)) for y in range(H) for x in range(W))))
alpha.save(path('alpha.png'))

gradient('RGB').quantize(16).save(path('palette.gif'))

grey16 = Image.new('I;16', (W, H))
grey16.putdata([(x * 1000 + y * 7) & 0xFFFF for y in range(H) for x in range(W)])
grey16.save(path('grey16.png'))

whole = open(path('alpha.png'), 'rb').read()
open(path('cut.png'), 'wb').write(whole[:len(whole) // 3])


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)


liar = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 100000, 100000, 8, 2, 0, 0, 0)) +
        chunk(b'IDAT', zlib.compress(b'\x00' * 300)) + chunk(b'IEND', b''))
open(path('liar.png'), 'wb').write(liar)
open(path('empty.bin'), 'wb').close()
open(path('attachment.bin'), 'wb').write(bytes(range(256)) * 400 + b'the end')
