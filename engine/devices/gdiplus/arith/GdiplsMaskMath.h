#pragma once
// Index maps and mask reduction of the GDI+ device.

#include <functional>
#include <vector>

#include "engine/devices/gdiplus/arith/GdiplsPixels.h"

// n entries mapping [0, n) onto [0, m): round(m / n * i) clamped, the last entry m - 1.
void makeIndexMap(int n, int m, int* map);
// N entries mapping an output of N onto a smaller input of n: min(i * n / N, n - 1).
void nearestIndexMap(int N, int n, int* map);
// The same into map when an input of n is enlarged to N; map stays empty when it is not (the
// input is read as it is).
void nearestIndexMapWhenEnlarged(int N, int n, std::vector<int>& map);
// A 1-bit row (most significant bit first) as bytes 0x00 or 0xFF.
void unpackMaskRow(const unsigned char* bits, int width, unsigned char* out);
// One pixel of a 1-bit (255 or 0) or 8-bit (the byte) mask view; other views give 255.
int maskValueAt(const GdiplsPixels& mask, int x, int y);

// Reduces src to dst (same channel count, or 8-bit output for 1-bit input): an area filter in
// 1/1024 steps while the reduction factor (sw / dw) * (sh / dh) stays below 64, else a plain
// box average. A side that is enlarged takes the nearest source row or column. False when the
// views do not fit together.
bool scaleMaskPixels(const GdiplsPixels& src, const GdiplsPixels& dst);
// The same over rows that a callback delivers (ch bytes per pixel, 8-bit values), for masks
// held in pieces.
bool scaleMaskRows(int sw, int sh, int ch, const std::function<const unsigned char*(int)>& sourceRow,
                   const GdiplsPixels& dst);
