/*
 * Checks the converters from inverted CMYK, plain CMYK, RGB and inverted RGB rows to RGB or gray
 * against exact expected bytes.
 */
#include "engine/rasterizer/RasterRowConverters.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RasterRowConverters, InvertedCmykToRgb) {
  struct Case {
    // Here 255 means no ink: four 255s give white, and {40, 90, 200, 0} gives black because its
    // last byte is full black ink.
    unsigned char in[4];
    unsigned char out[3];
  } cases[] = {
      {{255, 255, 255, 255}, {255, 255, 255}}, {{0, 255, 255, 255}, {0, 173, 239}},
      {{255, 0, 255, 255}, {236, 0, 140}},     {{0, 0, 0, 255}, {53, 53, 56}},
      {{40, 90, 200, 0}, {0, 0, 0}},           {{127, 127, 127, 127}, {75, 65, 63}},
  };
  for (const Case& c : cases) {
    unsigned char out[3];
    invertedCmykLineToRGB(c.in, out, 1);
    EXPECT_EQ(out[0], c.out[0]) << (int)c.in[0] << "," << (int)c.in[1];
    EXPECT_EQ(out[1], c.out[1]);
    EXPECT_EQ(out[2], c.out[2]);
  }
}

TEST(RasterRowConverters, RowsRepeatPixelsAndConvertInPlace) {
  const unsigned char p[4] = {10, 200, 30, 90}, q[4] = {250, 3, 128, 7};
  std::vector<unsigned char> row;
  // Pixel 2 repeats pixel 0 after a different pixel, pixel 3 its direct neighbour, so a stale
  // carried-over result would show.
  for (const unsigned char* px : {p, q, p, p}) row.insert(row.end(), px, px + 4);
  unsigned char out[12];
  invertedCmykLineToRGB(row.data(), out, 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[6 + i], out[i]);
    EXPECT_EQ(out[9 + i], out[i]);
  }
  unsigned char single[3];
  invertedCmykLineToRGB(q, single, 1);
  EXPECT_EQ(out[3], single[0]);
  // The same row converted into its own memory.
  invertedCmykLineToRGB(row.data(), row.data(), 4);
  // Pixel 1 is written to bytes 3 to 5 while its input starts at byte 4, so input must be read
  // before it is overwritten.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(row[i], out[i]) << i;
}

TEST(RasterRowConverters, ToGray) {
  const unsigned char rgb[] = {255, 255, 255, 1, 0, 0, 0, 0, 0};
  unsigned char g[3];
  rgbLineToGray(rgb, g, 3);
  EXPECT_EQ(g[0], 255);
  // Truncating a plain average of 1, 0, 0 would give 0.
  EXPECT_EQ(g[1], 1);
  EXPECT_EQ(g[2], 0);
  invertedRgbLineToGray(rgb, g, 3);
  EXPECT_EQ(g[0], 0);
  EXPECT_EQ(g[2], 255);

  const unsigned char cmyk[] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 100};
  cmykLineToGray(cmyk, g, 3);
  EXPECT_EQ(g[0], 0);
  EXPECT_EQ(g[1], 255);
  EXPECT_EQ(g[2], 155);
  // Byte complement of cmyk, such as 255 - 100 = 155, so the grays must match.
  const unsigned char inverted[] = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 155};
  invertedCmykLineToGray(inverted, g, 3);
  EXPECT_EQ(g[0], 0);
  EXPECT_EQ(g[1], 255);
  EXPECT_EQ(g[2], 155);
}
