/*
 * Exercises drawing a bitmap onto a Canvas with compositeBitmap, copying with copyBitmapRegion and
 * flattening with compositeOverPaper. fillSource writes bytes that tell their own coordinates, so
 * an expected value such as 50 names the source column it came from. The tests draw through the
 * canvas's rasterizer r, then read colours or alpha back, checking what was written as well as
 * what had to stay untouched.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/raster/rasterizer/RasterBitmap.h"
#include "engine/raster/rasterizer/RasterVectorPath.h"
#include "engine/raster/rasterizer/Rasterizer.h"
#include "engine/raster/rasterizer/tests/RasterImageTestSupport.h"

using namespace rastertest;

namespace {

// A source whose pixel (x, y) is (x * 10, y * 10, 7).
void fillSource(RasterBitmap& b) {
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      unsigned char* p = b.row(y) + (b.mode == mono8 ? x : 3 * x);
      // Columns stay distinguishable up to x = 25; 26 would wrap to 4.
      p[0] = (unsigned char)(x * 10);
      if (b.mode != mono8) {
        p[1] = (unsigned char)(y * 10);
        p[2] = 7;
      }
    }
  }
}

}  // namespace

TEST(RasterizerComposite, ModeAndAlphaChecks) {
  Canvas grey(8, 8, mono8, false, false, 50);
  RasterBitmap rgb(4, 4, 1, rgb8, false, true);
  fillSource(rgb);
  EXPECT_EQ(grey.r.compositeBitmap(&rgb, 0, 0, 4, 4, false), modeMismatch);
  EXPECT_EQ(grey.r.copyBitmapRegion(&rgb, 0, 0, 4, 4), modeMismatch);
  // The source holds 10 at (1, 1), so 50 shows that neither refused call wrote there.
  EXPECT_EQ(grey.at(1, 1), 50);
  Canvas c(8, 8, rgb8, false, false, 50);
  c.r.state->fillAlpha = 0.001;  // rounds to alpha 0
  EXPECT_EQ(c.r.compositeBitmap(&rgb, 0, 0, 4, 4, false), rasterOk);
  EXPECT_EQ(c.at(1, 1), 50);
}

TEST(RasterizerComposite, SourceOffsetAndClip) {
  RasterBitmap src(12, 12, 1, rgb8, false, true);
  fillSource(src);
  for (int withPath = 0; withPath < 2; ++withPath) {
    Canvas c(16, 16, rgb8, false, false, 0);
    if (withPath) {
      RasterVectorPath tri;
      tri.moveTo(0, 0);
      tri.lineTo(8, 0);
      tri.lineTo(0, 8);
      tri.close(false);
      c.r.clipToPath(tri, 0);
    }
    // Canvas column x shows source column x + 5: x = 6 takes the last one, 11, and x = 7 has none.
    ASSERT_EQ(c.r.compositeBitmap(&src, -5, -5, 12, 12, false), rasterOk);
    int px[3];
    c.rgb(0, 0, px);
    EXPECT_EQ(px[0], 50);  // source pixel (5, 5)
    EXPECT_EQ(px[1], 50);
    c.rgb(6, 6, px);
    EXPECT_EQ(px[0], withPath ? 0 : 110) << "outside the path";
    // The pixel's far corner (7, 1) lies on the slanted edge x + y = 8, so the triangle covers it
    // wholly.
    c.rgb(6, 0, px);  // source (11, 5), inside the path too
    EXPECT_EQ(px[0], 110);
    c.rgb(7, 0, px);  // beyond the source
    EXPECT_EQ(px[0], 0);
  }
}

TEST(RasterizerComposite, OverPaper) {
  Canvas c(3, 1, rgb8, false, true);
  unsigned char* p = c.bitmap.row(0);
  const unsigned char px[9] = {100, 50, 0, 100, 50, 0, 100, 50, 0};
  memcpy(p, px, 9);
  // Alpha 128 gives (100 * 128 + 255 * 127) / 255 = 177 for the first byte; alpha 0 gives plain
  // paper and 255 keeps the colour.
  c.bitmap.alpha[0] = 128;
  c.bitmap.alpha[1] = 0;
  c.bitmap.alpha[2] = 255;
  const RasterPixelColor white = {255, 255, 255};
  c.r.compositeOverPaper(white);
  const unsigned char expected[9] = {177, 152, 127, 255, 255, 255, 100, 50, 0};
  EXPECT_EQ(memcmp(p, expected, 9), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.bitmap.alpha[i], 255);

  // Paper keeps its colour on a bgr8 target; a target without alpha is left alone.
  Canvas b(1, 1, bgr8, false, true);
  // Nothing of the pixel's own colour remains, so swapped red and blue would show as got[0] = 0.
  b.bitmap.alpha[0] = 0;
  const RasterPixelColor red = {255, 0, 0};
  b.r.compositeOverPaper(red);
  int got[3];
  b.rgb(0, 0, got);
  EXPECT_EQ(got[0], 255);
  EXPECT_EQ(got[2], 0);
  Canvas opaque(1, 1, mono8, false, false, 9);
  opaque.r.compositeOverPaper(white);
  EXPECT_EQ(opaque.at(0, 0), 9);
}

TEST(RasterizerComposite, CopyRegionMakesTheCopyTransparent) {
  RasterBitmap src(10, 10, 1, mono8, false, true);
  fillSource(src);
  Canvas c(6, 6, mono8, false, true, 1);
  memset(c.bitmap.alpha, 200, 36);
  ASSERT_EQ(c.r.copyBitmapRegion(&src, 3, 2, 4, 3), rasterOk);
  EXPECT_EQ(c.at(0, 0), 30);
  EXPECT_EQ(c.at(3, 2), 60);
  EXPECT_EQ(c.at(4, 0), 1);  // outside the copy
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(c.bitmap.alpha[y * 6 + x], x < 4 && y < 3 ? 0 : 200);
  }
  // A rectangle reaching past either bitmap is cut to what both hold.
  ASSERT_EQ(c.r.copyBitmapRegion(&src, 8, 8, 50, 50), rasterOk);
  // Canvas (1, 1) takes the last source pixel, (9, 9).
  EXPECT_EQ(c.at(1, 1), 90);
  // mono1 copies bit by bit.
  RasterBitmap bits(16, 1, 1, mono1, false, true);
  bits.row(0)[0] = 0x0F;
  bits.row(0)[1] = 0xF0;
  Canvas m(8, 1, mono1);
  // Source bits 4 to 11 straddle two bytes: the low half of 0x0F and the high half of 0xF0 join
  // into 0xFF.
  m.r.copyBitmapRegion(&bits, 4, 0, 8, 1);
  EXPECT_EQ(m.bitmap.row(0)[0], 0xFF);
}
