/*
 * Narrows clip regions with rectangles and paths, then checks what they answer about points and
 * boxes and what they leave of pixel rows. A region starts as a rectangle, and clipToRect and
 * clipToPath can only reduce it, so calls on one object add up. The row tests fill a buffer, pass
 * it through clipSpan, clipAARow or clipAlphaRow, and look at what was cleared or scaled. Tests of
 * antialiased rows build the region with a first argument of 1 and count four sub-columns by four
 * sub-rows per pixel.
 */
#include "engine/rasterizer/RasterClipRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterSpanScanner.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {
const double identity[6] = {1, 0, 0, 1, 0, 0};

// A closed polygon through the points (x, y, x, y, ...).
void addPolygon(RasterVectorPath& path, std::initializer_list<double> xy) {
  const double* p = xy.begin();
  path.moveTo(p[0], p[1]);
  for (size_t i = 2; i + 1 < xy.size(); i += 2) path.lineTo(p[i], p[i + 1]);
  path.close(false);
}

void addRect(RasterVectorPath& path, double x0, double y0, double x1, double y1) {
  addPolygon(path, {x0, y0, x1, y0, x1, y1, x0, y1});
}
}  // namespace

TEST(RasterClipRegion, RectangleTests) {
  RasterClipRegion clip(0, 0, 0, 100, 50);
  EXPECT_EQ(clip.xMaxI, 99);
  EXPECT_EQ(clip.yMaxI, 49);
  EXPECT_EQ(clip.testRect(0, 0, 99, 49), allInside);
  // Only pixel (99, 49) is shared, which is enough for partial. In the next case the box starts at
  // 100, one past the last pixel, and shares nothing.
  EXPECT_EQ(clip.testRect(99, 49, 120, 60), partial);
  EXPECT_EQ(clip.testRect(100, 0, 120, 10), allOutside);
  EXPECT_EQ(clip.testRect(-10, -10, -1, -1), allOutside);

  RasterClipRegion shrink(0, 0, 0, 100, 100);
  // The corners come in reversed order, and the region must sort them before intersecting.
  shrink.clipToRect(50, 40, 10, 20);
  EXPECT_EQ(shrink.xMin, 10);
  EXPECT_EQ(shrink.yMin, 20);
  EXPECT_EQ(shrink.xMax, 50);
  EXPECT_EQ(shrink.yMax, 40);
  EXPECT_EQ(shrink.xMinI, 10);
  EXPECT_EQ(shrink.yMinI, 20);
  EXPECT_EQ(shrink.xMaxI, 49);
  EXPECT_EQ(shrink.yMaxI, 39);
  shrink.clipToRect(0, 0, 200, 200);  // never widens
  EXPECT_EQ(shrink.xMin, 10);
  EXPECT_EQ(shrink.xMax, 50);
  EXPECT_TRUE(shrink.testPoint(10, 20));
  // The right edge is exclusive for whole coordinates: an edge at 50 leaves pixel 49 as the last
  // one inside.
  EXPECT_FALSE(shrink.testPoint(50, 20));
}

TEST(RasterClipRegion, RectanglePathsNeedNoScanner) {
  struct Case {
    double fifthOffset;
    int paths;
  } cases[] = {{0.0, 0}, {0.005, 0}, {0.02, 1}};
  for (const Case& c : cases) {
    RasterClipRegion clip(0, 0, 0, 100, 100);
    RasterVectorPath path;
    path.moveTo(10, 10);
    path.lineTo(30, 10);
    path.lineTo(30, 20);
    path.lineTo(10, 20);
    path.lineTo(10 + c.fifthOffset, 10);
    clip.clipToPath(path, identity, 0, 1.0);
    EXPECT_EQ(clip.length, c.paths) << c.fifthOffset;
    // A path taken as a rectangle gives exact bounds, here 10. One kept as a path gets a margin of
    // one pixel, hence 9.
    EXPECT_EQ(clip.xMinI, c.paths ? 9 : 10);
  }

  // Rotated by 45 degrees: a scanner, and even a box inside it is only "partial".
  const double r = std::sqrt(0.5);
  // Maps (x, y) to (r*x - r*y + 50, r*x + r*y). The 40 unit square becomes a diamond with corners
  // near (50, 0), (78.3, 28.3), (50, 56.6) and (21.7, 28.3).
  const double rot[6] = {r, r, -r, r, 50, 0};
  RasterClipRegion clip(0, 0, 0, 100, 100);
  RasterVectorPath square;
  addRect(square, 0, 0, 40, 40);
  clip.clipToPath(square, rot, 0, 1.0);
  EXPECT_EQ(clip.length, 1);
  // At row 20 the diamond runs from 30 to 70, so this box lies well inside it. Callers must
  // therefore read partial as "clip it anyway", not as proof that an edge crosses the box.
  EXPECT_EQ(clip.testRect(48, 20, 52, 24), partial);
  EXPECT_TRUE(clip.testPoint(50, 20));
  EXPECT_FALSE(clip.testPoint(20, 10));
  // The pixel bounds shrank to the path's box (plus one pixel).
  EXPECT_GE(clip.xMinI, 20);
  EXPECT_LE(clip.xMaxI, 80);
  EXPECT_LE(clip.yMaxI, 58);
}

TEST(RasterClipRegion, EmptyPathEmptiesTheClip) {
  RasterClipRegion clip(1, 0, 0, 100, 100);
  RasterVectorPath empty;
  clip.clipToPath(empty, identity, 0, 1.0);
  EXPECT_TRUE(clip.isEmpty());
  EXPECT_FALSE(clip.testPoint(0, 0));
  EXPECT_EQ(clip.testRect(0, 0, 99, 99), allOutside);
  unsigned char line[8];
  // A nonzero filler, so that the zeros below prove clipSpan cleared the bytes as well as
  // returning false.
  memset(line, 9, sizeof line);
  EXPECT_FALSE(clip.clipSpan(line, 3, 0, 7));
  for (unsigned char b : line) EXPECT_EQ(b, 0);

  // A path wholly outside the clip empties it too, and releases its scanners.
  RasterClipRegion outside(0, 0, 0, 10, 10);
  RasterVectorPath far;
  far.moveTo(50, 50);
  far.lineTo(60, 52);
  far.lineTo(55, 70);
  far.close(false);
  outside.clipToPath(far, identity, 0, 1.0);
  EXPECT_TRUE(outside.isEmpty());
  EXPECT_EQ(outside.length, 0);
}

TEST(RasterClipRegion, CopiesAreIndependent) {
  // What a saved state level relies on: the level above clips its own copy.
  RasterClipRegion base(0, 0, 0, 100, 100);
  RasterVectorPath tri;
  tri.moveTo(10, 10);
  tri.lineTo(90, 10);
  tri.lineTo(10, 90);
  tri.close(false);
  base.clipToPath(tri, identity, 0, 1.0);
  // The caller owns what copy() returns.
  std::unique_ptr<RasterClipRegion> level(base.copy());
  RasterVectorPath small;
  addRect(small, 0, 0, 20, 20);
  level->clipToRect(0, 0, 20, 20);
  level->clipToPath(tri, identity, 1, 1.0);
  // (30, 30) is inside the triangle, since 30 + 30 is below 100, but outside the 20 by 20
  // rectangle given to the copy alone. The base must still accept it.
  EXPECT_FALSE(level->testPoint(30, 30));
  EXPECT_TRUE(base.testPoint(30, 30));
  EXPECT_EQ(base.length, 1);
  // The copy carries over the base's one path and adds its own, while the base stays at one.
  EXPECT_EQ(level->length, 2);
  EXPECT_TRUE(level->testPoint(15, 15));
}

TEST(RasterClipRegion, SpansAreTrimmedToTheRectangleAndEveryPath) {
  RasterClipRegion clip(0, 0, 0, 20, 10);
  // Fractional edges keep each pixel they touch, so this leaves pixels 2 to 15.
  clip.clipToRect(2.5, 0, 15.5, 10);
  RasterVectorPath tri;  // right edge from (12, 0) down to (4, 8)
  addPolygon(tri, {0, 0, 12, 0, 4, 8, 0, 8});
  clip.clipToPath(tri, identity, 0, 1.0);
  unsigned char line[20];
  memset(line, 255, sizeof line);
  EXPECT_TRUE(clip.clipSpan(line, 2, 0, 19));
  // The slanted edge is at x = 12 - y. Row 2 covers y from 2 to 3, where the edge runs from 10 to
  // 9, so pixel 10 is touched and is the last one kept. The left limit of 2 comes from the
  // rectangle.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(line[x] != 0, x >= 2 && x <= 10) << x;
  // Below the path: false and nothing left.
  memset(line, 255, sizeof line);
  EXPECT_FALSE(clip.clipSpan(line, 9, 0, 19));
  for (int x = 0; x < 20; ++x) EXPECT_EQ(line[x], 0) << x;
}

TEST(RasterClipRegion, AntialiasedRowsClearSubSamplesOutside) {
  RasterClipRegion clip(1, 0, 0, 40, 10);
  clip.clipToRect(10.5, 0, 20.5, 10);
  EXPECT_EQ(clip.xMinI, 10);
  EXPECT_EQ(clip.xMaxI, 20);
  // 40 pixels at four sub-columns each make 160 bits, or 20 bytes a row, with one bitmap row for
  // each of the four sub-rows.
  RasterBitmap aaBuf(160, 4, 1, mono1, false, true);
  for (int i = 0; i < 4; ++i) memset(aaBuf.row(i), 0xFF, 20);
  int x0 = 0, x1 = 39;
  // x0 and x1 are passed by reference and come back narrowed to the pixels that can still have
  // samples set.
  clip.clipAARow(&aaBuf, x0, x1, 3);
  EXPECT_EQ(x0, 10);
  EXPECT_EQ(x1, 20);
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 160; ++c) {
      bool set = (aaBuf.row(i)[c >> 3] >> (7 - (c & 7))) & 1;
      // In sub-columns the edges are 10.5 * 4 = 42 and 20.5 * 4 = 82. The column touched by the
      // right edge is kept, so 42 to 82 stay set. The highest bit of a byte is its leftmost
      // sample.
      EXPECT_EQ(set, c >= 42 && c < 83) << "row " << i << " column " << c;
    }
  }
}

TEST(RasterClipRegion, CoveredRowsAreThoseClippingLeavesWhole) {
  // Random polygons (with and without a fractional rectangle): coversAARow answers true
  // exactly when clipAARow leaves every sub-sample of the span set.
  std::mt19937 rng(3);
  const int W = 40, H = 24;
  int covered = 0, notCovered = 0;
  for (int trial = 0; trial < 200; ++trial) {
    RasterClipRegion clip(1, 0, 0, W, H);
    if (trial % 3 == 0) clip.clipToRect(2.25 + rng() % 5, 1.5, W - 3.75, H - 2);
    RasterVectorPath path;
    int n = 3 + (int)(rng() % 5);
    for (int i = 0; i < n; ++i) {
      // Quarter pixel steps put the corners exactly on sub-sample boundaries, where rounding
      // differences between the two methods would show.
      double x = (double)(rng() % (4 * W)) / 4, y = (double)(rng() % (4 * H)) / 4;
      if (i == 0) {
        path.moveTo(x, y);
      } else {
        path.lineTo(x, y);
      }
    }
    path.close(false);
    clip.clipToPath(path, identity, (int)(trial & 1), 1.0);
    for (int probe = 0; probe < 40; ++probe) {
      int y = (int)(rng() % H), x0 = (int)(rng() % W), x1 = x0 + (int)(rng() % 6);
      if (x1 >= W) x1 = W - 1;
      // clipAARow clears bits in place, so each probe needs a fresh buffer with all samples set.
      RasterBitmap aaBuf(4 * W, 4, 1, mono1, false, true);
      for (int i = 0; i < 4; ++i) memset(aaBuf.row(i), 0xFF, (size_t)aaBuf.rowSize);
      // Copies, because clipAARow changes its range and coversAARow must be asked about the
      // original one. A narrowed range already means that the span was not left whole.
      int a = x0, b = x1;
      clip.clipAARow(&aaBuf, a, b, y);
      bool whole = a == x0 && b == x1;
      for (int i = 0; i < 4 && whole; ++i) {
        for (int c = 4 * x0; c <= 4 * x1 + 3; ++c)
          whole = whole && ((aaBuf.row(i)[c >> 3] >> (7 - (c & 7))) & 1);
      }
      ASSERT_EQ(clip.coversAARow(x0, x1, y), whole)
          << "trial " << trial << " row " << y << " " << x0 << ".." << x1;
      (whole ? covered : notCovered) += 1;
    }
  }
  // Of the 8000 probes both answers must turn up often, or the comparison would prove little.
  EXPECT_GT(covered, 100);
  EXPECT_GT(notCovered, 100);
}

TEST(RasterClipRegion, LongAlphaRowsScaleAsPixelByPixel) {
  // Rows long enough to be read sixteen pixels at a time: wide insides, wide gaps, slanted
  // edges and runs starting on odd pixels give the bytes of the same row asked for one pixel
  // at a time.
  unsigned char table[17];
  computeAAAlphaTable(table);
  const int w = 120;
  // Scratch space for clipAlphaRow. It is reused by the long and the one pixel calls alike, so a
  // result must not depend on samples left by an earlier call.
  RasterBitmap aaBuf(4 * w, 4, 1, mono1, false, true);
  RasterClipRegion clip(1, 0, 0, w, 12);
  RasterVectorPath shapes;
  addRect(shapes, 1.25, 0, 40.5, 12);
  addPolygon(shapes, {60, 0, 75, 0, 110.3, 12, 63.7, 12});
  clip.clipToPath(shapes, identity, 0, 1.0);
  // Pixel 117 is partly covered, and 118 and 119 fall outside, so the longest ranges also run past
  // the clip's right edge.
  clip.clipToRect(0, 0, 117.6, 12);
  std::mt19937 rng(5);
  const int ranges[][2] = {{0, w - 1}, {1, 118}, {3, 50}, {41, 58}, {17, 33}};
  for (int y = 0; y < 12; ++y) {
    for (const auto& r : ranges) {
      unsigned char row[w], one[w];
      for (int x = 0; x < w; ++x) {
        const unsigned k = rng() % 3;
        // Mixes opaque, zero and arbitrary bytes in about equal shares, so that runs of special
        // values and values needing real scaling meet in one row.
        row[x] = k == 0 ? 255 : k == 1 ? 0 : (unsigned char)rng();
      }
      memcpy(one, row, sizeof row);
      bool anyOne = false;
      for (int x = r[0]; x <= r[1]; ++x) anyOne |= clip.clipAlphaRow(&aaBuf, table, one, y, x, x);
      const bool any = clip.clipAlphaRow(&aaBuf, table, row, y, r[0], r[1]);
      EXPECT_EQ(any, anyOne) << "row " << y << ", " << r[0] << ".." << r[1];
      // Compares the whole row, including bytes outside the range, so a wide read that also wrote
      // to neighbouring pixels would be caught.
      EXPECT_EQ(memcmp(row, one, sizeof row), 0) << "row " << y << ", " << r[0] << ".." << r[1];
    }
  }
}

TEST(RasterClipRegion, AlphaRowsAreScaledByCoverage) {
  unsigned char table[17];
  computeAAAlphaTable(table);
  RasterBitmap aaBuf(4 * 16, 4, 1, mono1, false, true);
  RasterClipRegion clip(1, 0, 0, 16, 4);
  // The edge falls at sub-column 10, leaving columns 10 and 11 of pixel 2 in all four sub-rows.
  clip.clipToRect(2.5, 0, 16, 4);  // pixel 2 half covered: 8 of 16 sub-samples
  unsigned char line[16];
  memset(line, 200, sizeof line);
  line[5] = 255;
  EXPECT_TRUE(clip.clipAlphaRow(&aaBuf, table, line, 1, 0, 15));
  EXPECT_EQ(line[0], 0);
  EXPECT_EQ(line[1], 0);
  EXPECT_EQ(line[2], 71);  // (v + (v >> 8) + 128) >> 8, v = 200 * 90
  EXPECT_EQ(line[3], 200);
  EXPECT_EQ(line[5], 255);

  // The right edge at 6.5 keeps sub-columns 24..26 of pixel 6 (the edge touches 26).
  RasterVectorPath half;
  addRect(half, 0, 0, 6.5, 4);
  clip.clipToPath(half, identity, 0, 1.0);
  memset(line, 255, sizeof line);
  EXPECT_TRUE(clip.clipAlphaRow(&aaBuf, table, line, 1, 0, 15));
  // Three sub-columns by four sub-rows give 12 samples. With an input of 255 the scaling returns
  // the table entry itself.
  EXPECT_EQ(line[6], table[12]);
  EXPECT_EQ(line[8], 0);
  // Outside the clip rows: all zero.
  memset(line, 255, sizeof line);
  // The clip has rows 0 to 3 only, so row 7 must be zeroed and reported as empty.
  EXPECT_FALSE(clip.clipAlphaRow(&aaBuf, table, line, 7, 0, 15));
  EXPECT_EQ(line[4], 0);
}
