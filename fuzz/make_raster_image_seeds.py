#!/usr/bin/env python3
"""Seeds of fuzz_raster_image and fuzz_image_reducer (small binary inputs, made here)."""
import struct

from seed_pdf import corpus_folder, write_seed


def num(v):  # fixed point 1/64 in the raster target's reader
    return bytes([0]) + struct.pack('<h', int(v * 64))


def raw(f):  # a raw float
    return bytes([0x80]) + struct.pack('<f', f)


def write(target, name, data):
    write_seed(corpus_folder(target), name, data)


samples = bytes(range(256)) * 12
upright = b''.join(num(v) for v in (20, 0, 0, 16, 3.5, 4.25))
rotated = b''.join(num(v) for v in (14, 8, -9, 13, 20, 2))
flipped = b''.join(num(v) for v in (20, 0, 0, -16, 3.5, 30))
huge = b''.join(raw(v) for v in (3e38, 0, 0, 3e38, -1e30, 1e30))
nan = raw(float('nan')) * 2 + num(0) * 2 + raw(float('inf')) * 2
for what in range(6):
    for mname, m in (('upright', upright), ('rotated', rotated), ('flipped', flipped),
                     ('huge', huge), ('nan', nan)):
        mode = [0x02, 0x0E, 0x25, 0x43][what % 4]
        head = bytes([mode])
        if mode & 32:
            head += num(5) + num(6) + num(30) + num(28)
        if mode & 64:
            head += num(0) + num(0) + num(40) + num(0) + num(0) + num(40)
        write('fuzz_raster_image', f'{what}_{mname}',
              head + m + bytes([12, 9, what | (8 if what % 2 else 0)]) + samples)

mats = {'upright': (30, 0, 0, 20, 2.5, 3.5), 'sheared': (30, 6, -4, 20, 8, 2),
        'quarter': (0, 30, -20, 0, 40, 2), 'huge': (3e38, 0, 0, 3e38, -1e30, 0)}
for mode in (0x00, 0x03, 0x05, 0x08, 0x29, 0x4B, 0xC9, 0x11, 0x16):
    for mname, m in mats.items():
        sizes = struct.pack('<HHHH', 40, 30, 13, 9) + struct.pack('<HHHH', 2, 1, 11, 7)
        mat = b''.join(struct.pack('<f', v) for v in m)
        write('fuzz_image_reducer', f'mode_{mode:02x}_{mname}', bytes([mode]) + sizes + mat + samples)
