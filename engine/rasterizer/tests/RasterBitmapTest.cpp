/*
 * Checks the bitmap's memory layout (row sizes, row order, pixel reads) and the numeric helpers
 * for rounding, saturation and zero-byte scans. Each test builds its own bitmaps or rows and
 * shares nothing with the others, so they run in any order. Most expected values sit at an edge:
 * the last width that fits an int, a half, the end of a row.
 */
#include "engine/rasterizer/RasterBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/rasterizer/RasterMath.h"

// A row is its bits rounded up to whole bytes, then up to a multiple of pad: 10 mono1 pixels take
// 2 bytes, or 4 with pad 4; 5 rgb8 pixels take 15, or 16.
TEST(RasterBitmap, RowSizeFollowsModeAndPad) {
  struct Case {
    int width;
    int pad;
    RasterPixelMode mode;
    int rowSize;
  } cases[] = {
      {10, 4, mono1, 4}, {10, 1, mono1, 2}, {5, 4, rgb8, 16}, {5, 1, bgr8, 15},
      {7, 4, mono8, 8},  {8, 1, mono1, 1},  {1, 8, rgb8, 8},
  };
  for (const Case& c : cases) {
    RasterBitmap bitmap(c.width, 2, c.pad, c.mode, false, true);
    EXPECT_EQ(bitmap.rowSize, c.rowSize) << c.width << " pad " << c.pad << " mode " << c.mode;
  }
  EXPECT_EQ(RasterBitmap::unpaddedRowSize(0, mono8), -1);
  // Three bytes per pixel make this width end one below the largest int; one pixel more would
  // overflow and must give -1.
  EXPECT_EQ(RasterBitmap::unpaddedRowSize(715827882, rgb8), 2147483646);
  EXPECT_EQ(RasterBitmap::unpaddedRowSize(715827883, rgb8), -1);
}

TEST(RasterBitmap, BottomUpRowsStartAtTheLastRowOfTheBlock) {
  RasterBitmap bitmap(5, 3, 4, rgb8, true, false);
  EXPECT_EQ(bitmap.rowSize, -16);
  // Row 0 lies 32 bytes after the start of the block, row 2 is the block's start.
  EXPECT_EQ(bitmap.row(2) + 32, bitmap.row(0));
  bitmap.row(2)[0] = 7;  // the destructor frees the block from its lowest address (ASan)
  ASSERT_NE(bitmap.alpha, nullptr);
  // The alpha plane has one byte per pixel without row padding, so index 14 is its last.
  bitmap.alpha[5 * 3 - 1] = 1;
}

TEST(RasterBitmap, ZeroHeightHasNoRows) {
  RasterBitmap bitmap(4, 0, 1, mono8, false, true);
  EXPECT_EQ(bitmap.data, nullptr);
}

TEST(RasterBitmap, GetPixelReadsEveryMode) {
  RasterPixelColor out = {1, 2, 3};
  RasterBitmap bgr(2, 2, 1, bgr8, false, true);
  // Pixel 1 starts at byte 3. Its bytes lie blue first, and getPixel must hand them back red
  // first.
  bgr.row(1)[3] = 10;
  bgr.row(1)[4] = 20;
  bgr.row(1)[5] = 30;
  bgr.getPixel(1, 1, out);
  EXPECT_EQ(out[0], 30);
  EXPECT_EQ(out[1], 20);
  EXPECT_EQ(out[2], 10);

  RasterBitmap mono(10, 1, 1, mono1, false, true);
  // The leftmost pixel is the top bit, so pixel 1 is 0x40 and pixel 9 is the same bit of the next
  // byte.
  mono.row(0)[0] = 0x40;  // pixel 1
  mono.row(0)[1] = 0x00;
  mono.getPixel(1, 0, out);
  EXPECT_EQ(out[0], 255);
  mono.getPixel(9, 0, out);
  EXPECT_EQ(out[0], 0);

  // Outside: untouched.
  out[0] = 77;
  // The width is the bound, not the storage: byte 1 still has spare bits where pixel 10 would lie.
  mono.getPixel(10, 0, out);
  mono.getPixel(-1, 0, out);
  mono.getPixel(0, 1, out);
  EXPECT_EQ(out[0], 77);
}

// Halves round upwards, not away from zero: 2.5 gives 3, but -2.5 gives -2 and -0.5 gives 0.
TEST(RasterMath, RoundingRules) {
  struct Case {
    double x;
    int floor, ceil, round;
  } cases[] = {
      {2.5, 2, 3, 3}, {-2.5, -3, -2, -2}, {-2.6, -3, -2, -3}, {-0.5, -1, 0, 0},
      {3.0, 3, 3, 3}, {0.0, 0, 0, 0},     {-3.0, -3, -3, -3}, {1e-9, 0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(floorToInt(c.x), c.floor) << c.x;
    EXPECT_EQ(ceilToInt(c.x), c.ceil) << c.x;
    EXPECT_EQ(roundToInt(c.x), c.round) << c.x;
  }
  EXPECT_EQ(imageUpperEdge(false, 3.0), 4);
  EXPECT_EQ(imageUpperEdge(true, 3.0), 3);
  EXPECT_EQ(imageUpperEdge(true, 3.4), 3);
  EXPECT_EQ(imageUpperEdge(true, 3.6), 4);
  EXPECT_EQ(pointDistance(0, -3), 3);
  EXPECT_EQ(pointDistance(3, 4), 5);
  EXPECT_EQ(divideBy255(255 * 255), 255);
  // 18000 / 255 is 70.6, so this helper rounds where a plain integer division would give 70.
  EXPECT_EQ(divideBy255(200 * 90), 71);
}

TEST(RasterMath, ZeroBytesAtTheEndsOfARow) {
  // Rows of n bytes, all zero but for the bytes at the given places (-1: none).
  struct Case {
    // An all-zero row counts n from both ends; otherwise atStart is first and atEnd is n - 1 -
    // last, as in 23 - 1 - 16 = 6. Lengths and places fall on and beside multiples of 8.
    int n, first, last, atStart, atEnd;
  } cases[] = {
      {0, -1, -1, 0, 0}, {5, -1, -1, 5, 5}, {24, -1, -1, 24, 24}, {1, 0, 0, 0, 0},     {8, 7, 7, 7, 0},
      {9, 8, 8, 8, 0},   {16, 0, 15, 0, 0}, {17, 9, 9, 9, 7},     {23, 15, 16, 15, 6}, {40, 31, 32, 31, 7},
      {33, 1, 24, 1, 8}, {16, 8, 8, 8, 7},  {64, 63, 63, 63, 0},  {64, 0, 0, 0, 63},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> row((size_t)c.n + 16, 0);
    // Bytes beyond the row are set: the scans must not look at them.
    std::fill(row.begin() + c.n, row.end(), 1);
    if (c.first >= 0) row[(size_t)c.first] = 1;
    if (c.last >= 0) row[(size_t)c.last] = 200;
    EXPECT_EQ(zeroBytesAtStart(row.data(), c.n), c.atStart) << c.n << " " << c.first;
    EXPECT_EQ(zeroBytesAtEnd(row.data(), c.n), c.atEnd) << c.n << " " << c.last;
  }
}

// Converting a double beyond int's range, or a NaN, to int is undefined in C++, so the helpers
// must limit the value first; NaN becomes 0.
TEST(RasterMath, HostileCoordinatesSaturateInsteadOfOverflowing) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(floorToInt(1e300), rasterCoordLimit);
  EXPECT_EQ(ceilToInt(inf), rasterCoordLimit);
  EXPECT_EQ(floorToInt(-inf), -rasterCoordLimit);
  EXPECT_EQ(floorToInt(std::nan("")), 0);
  EXPECT_EQ(roundToInt(std::nan("")), 0);
}
