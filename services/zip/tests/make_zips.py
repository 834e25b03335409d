#!/usr/bin/env python3
"""Zip archives for the zip reader's tests, made with Python's zipfile at test time.

  make_zips.py KIND OUT.zip

KIND:
  mixed       stored and deflated files, a folder entry, an empty file, a UTF-8 name, a file
              in a folder without its folder entry, a 200-byte archive comment
  streamed    entries written to an unseekable stream: sizes in data descriptors
  bzip2       a bzip2 entry between two deflated ones
  hostile     names that leave the target folder, and one good entry
  longname    a name too long for the target path, and one good entry
  truncated   a deflated entry whose data was cut short (its sizes say less than the stream)
  badcrc      a stored entry whose CRC-32 does not match its bytes
  huge        an entry whose compressed size reaches far beyond the file
  trailing    a good archive followed by 1500 bytes of other data
  bench       a resource archive for bench_unzip: 400 files in 20 folders, 47 MB extracted
"""
import io
import random
import struct
import sys
import zipfile

WHEN = (2021, 6, 15, 10, 30, 42)


def info(name, method=zipfile.ZIP_DEFLATED):
    i = zipfile.ZipInfo(name, WHEN)
    i.compress_type = method
    i.external_attr = 0o644 << 16
    return i


def text(n, seed):
    # Compressible but not uniform.
    return ''.join(chr(97 + (i * seed + i // 7) % 26) for i in range(n)).encode()


def noise(n, seed):
    return random.Random(seed).randbytes(n)


def mixed(out):
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('docs/'), b'')
        z.writestr(info('docs/readme.txt'), text(5000, 3))
        z.writestr(info('stored.bin', zipfile.ZIP_STORED), bytes(range(256)) * 40)
        z.writestr(info('empty.txt', zipfile.ZIP_STORED), b'')
        z.writestr(info('deep/er/file.txt'), text(70000, 5) + noise(3000, 5))
        z.writestr(info('\uc548\ub155.txt'), 'hello \uc548\ub155'.encode())
        z.comment = b'C' * 200


class Unseekable(io.RawIOBase):
    def __init__(self, f):
        self.f = f

    def writable(self):
        return True

    def write(self, b):
        return self.f.write(b)


def streamed(out):
    with open(out, 'wb') as f:
        with zipfile.ZipFile(Unseekable(f), 'w') as z:
            z.writestr(info('a.txt'), text(40000, 7))
            z.writestr(info('b.bin', zipfile.ZIP_STORED), b'\x00\x01' * 3000)
            with z.open(info('c.txt'), 'w') as w:
                w.write(text(1234, 11))


def bzip2(out):
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('one.txt'), text(3000, 3))
        z.writestr(info('packed.txt', zipfile.ZIP_BZIP2), text(3000, 5))
        z.writestr(info('two.txt'), text(3000, 7))


def hostile(out):
    names = ['../escape1.txt', 'a/../../escape2.txt', '/abs/escape3.txt', 'C:/escape4.txt',
             'sub\\..\\..\\escape5.txt', 'x/... /escape6.txt', 'stream.txt:ads', 'good.txt']
    with zipfile.ZipFile(out, 'w') as z:
        for n in names:
            i = info('placeholder')
            i.filename = n  # zipfile would tidy the name; the archive keeps it as given
            i.orig_filename = n
            z.writestr(i, b'payload of ' + n.encode())


def longname(out):
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('d' * 120 + '/' + 'n' * 140 + '.txt'), b'too long')
        z.writestr(info('short.txt'), b'fine')


def patch_central(data, index, offset, fmt, value):
    """Rewrites a field of the index-th central record (offset from its signature)."""
    pos = -1
    for _ in range(index + 1):
        pos = data.index(b'PK\x01\x02', pos + 1)
    data[pos + offset:pos + offset + struct.calcsize(fmt)] = struct.pack(fmt, value)


def truncated(out):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        z.writestr(info('cut.txt'), noise(6000, 13))
        z.writestr(info('whole.txt'), b'whole')
    data = bytearray(buf.getvalue())
    # The central record's compressed size (offset 20) says half of what the stream needs.
    pos = data.index(b'PK\x01\x02')
    size = struct.unpack('<I', data[pos + 20:pos + 24])[0]
    patch_central(data, 0, 20, '<I', size // 2)
    open(out, 'wb').write(data)


def badcrc(out):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        z.writestr(info('bad.txt', zipfile.ZIP_STORED), b'these bytes are fine')
        z.writestr(info('fine.txt'), b'fine')
    data = bytearray(buf.getvalue())
    patch_central(data, 0, 16, '<I', 0x12345678)
    open(out, 'wb').write(data)


def huge(out):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        z.writestr(info('huge.txt'), b'small really')
        z.writestr(info('fine.txt'), b'fine')
    data = bytearray(buf.getvalue())
    patch_central(data, 0, 20, '<I', 0xFFFFFFF0)
    patch_central(data, 0, 24, '<I', 0xFFFFFFF0)
    open(out, 'wb').write(data)


def trailing(out):
    mixed(out)
    with open(out, 'ab') as f:
        f.write(b'\x00' * 1500)


def bench(out):
    with zipfile.ZipFile(out, 'w') as z:
        for i in range(400):
            name = 'res%02d/item%03d.%s' % (i % 20, i, 'png' if i % 3 else 'xml')
            if i % 3:
                data = noise(60000 + (i * 977) % 60000, i)  # images: stored
                z.writestr(info(name, zipfile.ZIP_STORED), data)
            else:
                z.writestr(info(name), text(150000 + (i * 131) % 50000, i % 23 + 1))


if __name__ == '__main__':
    globals()[sys.argv[1]](sys.argv[2])
