#!/usr/bin/env python3
"""Checks a ToolkitGallery colour dump against the paint managers' colour tables, computed
here from the system colours the dump lists ("sys" lines).

  check_colors.py DUMP classic|xp BITS_PER_PIXEL

Exit 0 when every id of the dump answers what the tables say, 1 otherwise (each difference
printed), 2 when the dump lacks an id the check needs.
"""
import sys

FIXED = {21: (186, 186, 186), 1001: (239, 239, 239), 2003: (205, 205, 205), 2004: (150, 150, 150),
         2012: (212, 212, 212)}
CLASSIC_MAP = {1000: 15, 1001: 15, 2000: 15, 1002: 22, 1003: 22, 2002: 22, 1004: 20, 1005: 20, 2004: 20,
               1006: 16, 1007: 16, 2006: 16, 1008: 21, 1009: 21, 2008: 21, 1010: 8, 1011: 8, 2010: 16}


def mix(a, b, w):
    s = 100 if w < 100 else 1000
    return tuple(((w * x + (s - w) * y + s // 2) // s) & 0xFF for x, y in zip(a, b))


def xp_values(sys_colors, bpp):
    """The XP values in the order they are appended after the 50 system colours."""
    W, F, H, S, D, T, L = (sys_colors[i] for i in (5, 15, 20, 16, 21, 18, 13))
    high = bpp > 8
    edge = tuple((3 * s + d) * 250 // 1000 for s, d in zip(S, D)) if high else S
    background = mix(W, F, 165) if high else F
    menu = mix(F, W, 143) if high else W
    return [
        ([1000], background),
        ([1001], mix(L, W, 30) if high else F),
        (list(range(1002, 1010)), edge),
        ([1011], (0, 0, 0) if high else H),
        ([2011], mix(S, W, 70) if high else S),
        ([2000], background),
        ([2001], menu),
        ([2002], mix(S, W, 70) if high else S),
        ([2003], mix(L, W, 50) if high else S),
        ([2004], L if high else T),
        ([2005], mix(F, S, 90) if high else S),
        ([2007], mix(T, S, 20)),
        ([2008], menu),
        ([2009], background),
    ]


def expected(look, sys_colors, bpp):
    table = list(sys_colors)
    mapping = dict(CLASSIC_MAP)
    if look == 'xp':
        for ids, color in xp_values(sys_colors, bpp):
            table.append(color)
            for i in ids:
                mapping[i] = len(table) - 1
        mapping.update({1010: 8, 2006: 14, 2010: 15})

    def color(i):
        if i in FIXED:
            return FIXED[i]
        if i >= 1000:
            i = mapping.get(i, 15)
        if i < 0 or i >= len(table):
            i = 15
        return table[i]
    return color, len(table)


def main():
    path, look, bpp = sys.argv[1], sys.argv[2], int(sys.argv[3])
    dump, system = {}, {}
    for line in open(path):
        fields = line.split()
        target = system if fields[0] == 'sys' else dump
        i, r, g, b = (int(v) for v in fields[-4:])
        target[i] = (r, g, b)
    if any(i not in system for i in range(50)):
        print('the dump lacks system colours')
        return 2
    sys_colors = [system[i] for i in range(50)]
    color, size = expected(look, sys_colors, bpp)
    want_ids = {50, -3, 2001} | set(FIXED) | (set(CLASSIC_MAP) if look == 'classic' else set(range(1000, 1012)) |
                                               set(range(2000, 2012)))
    bad = 0
    for i in sorted(want_ids - set(dump)):
        print(f'id {i}: missing from the dump')
        bad += 1
    for i, got in sorted(dump.items()):
        want = color(i)
        if got != want:
            print(f'id {i}: dump {got}, tables {want}')
            bad += 1
    print(f'{look} at {bpp} bits: {len(dump)} ids, table of {size} entries, {bad} differences')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
