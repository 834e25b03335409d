// Queries of a finished scanner: spans, anti-aliasing rows, row clipping and point tests.
#include <algorithm>
#include <cstring>

#include "engine/rasterizer/RasterSpanScanner.h"
#include "engine/rasterizer/RasterizerImp.h"

// Walks the crossings of one scan row from left to right and sums their windings to tell inside
// from outside. rowRange looks up the row's slice of the sorted crossings, empty outside the
// path's rows; spanAt merges that slice into spans, which the row methods render, clip or test,
// while testPoint reads the crossings directly. finish() must have run first, since rowIndex comes
// from it. Only nextSpan keeps its place in members; the others hold index and winding locally and
// leave its iteration alone.
void RasterSpanScanner::rowRange(int row, int& begin, int& end) const {
  if (row < yMin || row > yMax || !rowIndex) {
    begin = end = 0;
    return;
  }
  begin = rowIndex[row - yMin];
  end = rowIndex[row - yMin + 1];
}

namespace {

// Field readers of the two forms of crossing. Columns are read above base, which a span
// adds back once at its end.
struct WideCrossings {
  const RasterRowCrossing* c;
  static constexpr int base = 0;
  int x0(int i) const { return c[i].x0; }
  int x1(int i) const { return c[i].x1; }
  int count(int i) const { return c[i].count; }
};

struct PackedCrossings {
  const RasterPackedCrossing* c;
  int base;
  int x0(int i) const { return rasterPackedX0(c[i]); }
  int x1(int i) const { return rasterPackedX1(c[i]); }
  int count(int i) const { return rasterPackedCount(c[i]); }
};

// The span rule: a span starts at the next crossing and absorbs the following ones while
// they start within it or the winding count says inside.
template <class C>
inline bool spanOf(const C& c, bool evenOdd, int& i, int end, int& w, int& start, int& stop) {
  // w carries the winding from span to span, so a row must start with w at 0. Under non-zero,
  // crossings 2..3 (+1), 6..7 (0) and 10..11 (-1) give one span 2..11; a crossing at 12 then opens
  // a separate span, though no column lies between.
  if (i >= end) return false;
  int a = c.x0(i), b = c.x1(i);
  w += c.count(i);
  ++i;
  while (i < end) {
    if (!(c.x0(i) <= b || (evenOdd ? (w & 1) != 0 : w != 0))) break;
    int x1 = c.x1(i);
    if (x1 > b) b = x1;
    w += c.count(i);
    ++i;
  }
  start = a + c.base;
  stop = b + c.base;
  return true;
}

}  // namespace

bool RasterSpanScanner::spanAt(int& i, int end, int& w, int& start, int& stop) const {
  if (crossings) return spanOf(WideCrossings{crossings}, evenOdd != 0, i, end, w, start, stop);
  return spanOf(PackedCrossings{packed, packedXBase}, evenOdd != 0, i, end, w, start, stop);
}

bool RasterSpanScanner::nextSpan(int y, int& x0, int& x1) {
  if (y < yMin || y > yMax || !rowIndex) return false;
  // Asking for the same row again continues after its last span; a different row restarts at its
  // first crossing with zero winding.
  if (y != curRow) {
    curRow = y;
    curIndex = rowIndex[y - yMin];
    curCount = 0;
  }
  return spanAt(curIndex, rowIndex[y - yMin + 1], curCount, x0, x1);
}

void RasterSpanScanner::renderAARow(RasterBitmap* aaBuf, int& x0, int& x1, int y) {
  int width = aaBuf->width;
  for (int i = 0; i < 4; ++i) memset(aaBuf->row(i), 0, (size_t)std::abs(aaBuf->rowSize));
  int lo = width, hi = -1;
  if (yMin <= yMax) {
    for (int i = 0; i < 4; ++i) {
      int begin, end;
      rowRange(4 * y + i, begin, end);
      unsigned char* row = aaBuf->row(i);
      int w = 0, s, e;
      while (spanAt(begin, end, w, s, e)) {
        int a = std::max(s, 0);
        int b = std::min(e + 1, width);
        if (a < b) setRowBits(row, width, a, b);
        lo = std::min(lo, a);
        hi = std::max(hi, b);
      }
    }
  }
  // hi is exclusive: a lone span of bits 5..10 leaves lo 5 and hi 11, hence pixels 1..2. With no
  // span and a width of 8, x0 is 2 and x1 is 0, an empty range.
  x0 = lo / 4;
  x1 = (hi - 1) / 4;
}

void RasterSpanScanner::clipAARow(RasterBitmap* aaBuf, int& x0, int& x1, int y) {
  int width = aaBuf->width;
  int stopAt = 4 * x1 + 4;
  for (int i = 0; i < 4; ++i) {
    unsigned char* row = aaBuf->row(i);
    int c = 4 * x0;
    int begin, end;
    rowRange(4 * y + i, begin, end);
    int w = 0, s, e;
    while (c < stopAt && spanAt(begin, end, w, s, e)) {
      // c is the first sub-column not yet settled. For pixels 1..2 and a span 6..8, bits 4..5 go
      // here, c becomes 9, and the call after the loop clears 9..11.
      clearRowBits(row, width, c, std::min(s, width));
      if (e >= c) c = e + 1;
    }
    clearRowBits(row, width, c, stopAt);
  }
}

bool RasterSpanScanner::coversAARow(int x0, int x1, int y) const {
  const int a = 4 * x0, b = 4 * x1 + 3;
  for (int i = 0; i < 4; ++i) {
    int begin, end;
    rowRange(4 * y + i, begin, end);
    // The spans come left to right; adjoining ones cover without a gap.
    int w = 0, s, e, covered = a - 1;
    // For pixel 2 (sub-columns 8..11), spans 5..9 and 10..14 pass, while 5..9 and 11..14 leave 10
    // open and fail.
    while (covered < b && spanAt(begin, end, w, s, e) && s <= covered + 1) {
      if (e > covered) covered = e;
    }
    if (covered < b) return false;
  }
  return true;
}

bool RasterSpanScanner::clipSpan(unsigned char* line, int y, int x0, int x1) {
  if (y < yMin || y > yMax || !rowIndex) return false;
  // Zeroes the pixels of scan columns a..b (inclusive); a pixel goes when any of its
  // sub-columns lies outside.
  auto zero = [&](int a, int b) {
    if (a > b) return;
    if (antialias) {
      a >>= 2;
      b >>= 2;
    }
    memset(line + a, 0, (size_t)(b - a + 1));
  };
  int begin, end;
  rowRange(y, begin, end);
  int w = 0, s, e;
  int c = x0;
  while (c <= x1 && spanAt(begin, end, w, s, e)) {
    // Anti-aliased, with x0 = 0, x1 = 15 and a span 4..10, columns 0..3 clear pixel 0 and 11..15
    // clear pixels 2..3, so only pixel 1 stays.
    zero(std::max(c, x0), std::min(s - 1, x1));
    c = e + 1;
  }
  zero(std::max(c, x0), x1);
  return true;
}

bool RasterSpanScanner::testPoint(int x, int y) const {
  if (y < yMin || y > yMax || !rowIndex) return false;
  int begin, end;
  rowRange(y, begin, end);
  int w = 0;
  for (int i = begin; i < end; ++i) {
    RasterRowCrossing c = crossingAt(i);
    // Crossings are ordered by x0, so none from here on can hold x or lie left of it.
    if (x < c.x0) break;
    if (x <= c.x1) return true;
    w += c.count;
  }
  return isInside(w);
}

void computeAAAlphaTable(unsigned char table[17]) {
  // The power 1.5 lowers partial coverage: 8 of 16 sub-samples give about 90, not 128, while 0 and
  // 16 keep 0 and 255.
  for (int n = 0; n <= 16; ++n) table[n] = (unsigned char)roundToInt(255 * std::pow(n * 0.0625, 1.5));
}

void setRowBits(unsigned char* row, int widthBits, int a, int b) {
  if (a < 0) a = 0;
  if (b > widthBits) b = widthBits;
  if (a >= b) return;
  // The range is bits a..b-1, the highest bit of a byte leftmost. For a = 5 and b = 18, byte 0
  // gets 0x07, byte 1 0xFF and byte 2 0xC0.
  int ba = a >> 3, bb = (b - 1) >> 3;
  unsigned char first = (unsigned char)(0xFF >> (a & 7));
  unsigned char lastMask = (unsigned char)(0xFF << (7 - ((b - 1) & 7)));
  if (ba == bb) {
    row[ba] |= first & lastMask;
    return;
  }
  row[ba] |= first;
  if (bb - ba > 1) memset(row + ba + 1, 0xFF, (size_t)(bb - ba - 1));
  row[bb] |= lastMask;
}

void clearRowBits(unsigned char* row, int widthBits, int a, int b) {
  if (a < 0) a = 0;
  if (b > widthBits) b = widthBits;
  if (a >= b) return;
  int ba = a >> 3, bb = (b - 1) >> 3;
  unsigned char first = (unsigned char)(0xFF >> (a & 7));
  unsigned char lastMask = (unsigned char)(0xFF << (7 - ((b - 1) & 7)));
  if (ba == bb) {
    row[ba] &= (unsigned char)~(first & lastMask);
    return;
  }
  row[ba] &= (unsigned char)~first;
  if (bb - ba > 1) memset(row + ba + 1, 0, (size_t)(bb - ba - 1));
  row[bb] &= (unsigned char)~lastMask;
}
