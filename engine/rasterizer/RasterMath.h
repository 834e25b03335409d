#pragma once
// Numeric helpers that turn device coordinates into pixel indexes. Every pixel decision of
// the rasterizer goes through them, so their rounding rules decide which pixels an
// operation touches.
//
// Coordinates come from documents and may be huge, infinite or NaN. The conversions
// saturate at +-rasterCoordLimit (NaN gives 0): far beyond any bitmap, yet small enough that
// the scan converter can add a few units or multiply a bound by 4 without overflowing.

#include <cmath>
#include <cstring>

const int rasterCoordLimit = 0x20000000;  // 2^29

// The largest integer not above x. The usual value, well inside the limits, passes one range
// test (NaN fails it and gives 0; far values are held at the limits).
inline int floorToInt(double x) {
  if (x > -(double)rasterCoordLimit && x < (double)rasterCoordLimit) {
    int i = (int)x;
    return (double)i > x ? i - 1 : i;
  }
  if (x >= (double)rasterCoordLimit) return rasterCoordLimit;
  if (x <= -(double)rasterCoordLimit) return -rasterCoordLimit;
  return 0;
}

// The smallest integer not below x, with floorToInt's limits.
inline int ceilToInt(double x) {
  if (x > -(double)rasterCoordLimit && x < (double)rasterCoordLimit) {
    int i = (int)x;
    return (double)i < x ? i + 1 : i;
  }
  if (x >= (double)rasterCoordLimit) return rasterCoordLimit;
  if (x <= -(double)rasterCoordLimit) return -rasterCoordLimit;
  return 0;
}

// Halves round up, also for negative values (-2.5 gives -2).
inline int roundToInt(double x) { return floorToInt(x + 0.5); }

// The pixel where a repeat of a pattern tile lands (the tile being drawn from its own first
// whole pixel): the repeat's exact place truncated towards zero, as the peers place their
// repeats, so that the lattice of cells falls on the same pixels (saturated; NaN gives 0).
inline int tileRepeatPosition(double v) {
  if (!(v == v)) return 0;
  if (v >= (double)rasterCoordLimit) return rasterCoordLimit;
  if (v <= -(double)rasterCoordLimit) return -rasterCoordLimit;
  // A place within a thousandth of a pixel of a whole pixel is that pixel: the rounding of the
  // matrix arithmetic (a whole multiple of a step coming out a hair below it) must not move a
  // repeat by one.
  double whole = std::floor(v + 0.5);
  if (std::fabs(v - whole) < 1e-3) return (int)whole;
  return (int)v;
}

inline double pointDistance(double dx, double dy) {
  return dx == 0 ? std::fabs(dy) : std::sqrt(dx * dx + dy * dy);
}

// The first pixel of an image extent that starts at x (glyphs: the nearest boundary).
inline int imageLowerEdge(bool glyphMode, double x) {
  return glyphMode ? ceilToInt(x + 0.5) - 1 : floorToInt(x);
}

// The exclusive right (or bottom) pixel edge of an image extent that ends at x. Glyphs
// round to the nearest pixel boundary; images take every pixel they reach into.
inline int imageUpperEdge(bool glyphMode, double x) {
  return glyphMode ? ceilToInt(x + 0.5) - 1 : floorToInt(x) + 1;
}

// The product of two bytes divided by 255, rounded: the byte arithmetic of the pipe and of
// the blend functions.
inline int divideBy255(int t) { return (t + (t >> 8) + 128) >> 8; }

// How many of the n bytes from p are 0 before the first that is not (n when all are): rows of
// coverage, mostly gaps, are passed over eight bytes at a time.
inline int zeroBytesAtStart(const unsigned char* p, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    unsigned long long w;
    memcpy(&w, p + i, 8);
    if (w) break;
  }
  while (i < n && p[i] == 0) ++i;
  return i;
}

// How many of the n bytes from p are 0 after the last that is not (n when all are).
inline int zeroBytesAtEnd(const unsigned char* p, int n) {
  int i = n;
  for (; i >= 8; i -= 8) {
    unsigned long long w;
    memcpy(&w, p + i - 8, 8);
    if (w) break;
  }
  while (i > 0 && p[i - 1] == 0) --i;
  return n - i;
}
