#include <gtest/gtest.h>

#include "engine/content/device/Type3GlyphCache.h"

namespace {
const double yDown[4] = {1, 0, 0, -1};
PdfRef ref(int num) {
  PdfRef r;
  r.num = num;
  r.gen = 0;
  return r;
}
}  // namespace

TEST(Type3GlyphCache, NewCacheAgesAndBoxFallback) {
  Type3GlyphCache c(ref(7), yDown, -2, -30, 40, 50, true, true);
  EXPECT_TRUE(c.boxValid);
  EXPECT_EQ(c.glyphW, 40);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(c.tags[i].age, i % 8) << i;
  EXPECT_TRUE(c.matches(ref(7), yDown));
  const double other[4] = {1, 0, 0, -1.0000001};
  EXPECT_FALSE(c.matches(ref(7), other));
  EXPECT_FALSE(c.matches(ref(8), yDown));
  // Boxes that are empty or beyond 100000 pixels become 100 x 100 and cull nothing.
  struct {
    int w, h;
  } bad[] = {{0, 10}, {10, -1}, {400, 251}, {0x40000000, 0x40000000}};
  for (auto b : bad) {
    Type3GlyphCache f(ref(7), yDown, 0, 0, b.w, b.h, true, true);
    EXPECT_EQ(f.glyphW, 100);
    EXPECT_EQ(f.glyphH, 100);
    EXPECT_FALSE(f.boxValid);
  }
  Type3GlyphCache ok(ref(7), yDown, 0, 0, 400, 250, true, true);
  EXPECT_TRUE(ok.boxValid);
}

TEST(Type3GlyphCache, NinthCodeOfASetReplacesTheFirst) {
  Type3GlyphCache c(ref(1), yDown, 0, 0, 10, 10, true, true);
  for (int k = 0; k < 8; ++k) {
    Type3GlyphTag* t = c.store(1 + 8 * k, 0, 0, 4, 4, 16);
    ASSERT_NE(t, nullptr);
    t->data[0] = (unsigned char)k;
  }
  for (int k = 0; k < 8; ++k) ASSERT_NE(c.lookup(1 + 8 * k), nullptr) << k;
  EXPECT_EQ(c.lookup(2), nullptr);
  Type3GlyphTag* ninth = c.store(65, 0, 0, 4, 4, 16);
  ASSERT_NE(ninth, nullptr);
  EXPECT_EQ(c.lookup(1), nullptr);
  EXPECT_EQ(c.lookup(65), ninth);
  EXPECT_NE(c.lookup(9), nullptr);
  // Other sets are untouched; ages in the set stay a permutation of 0..7.
  int seen = 0;
  for (int i = 8; i < 16; ++i) seen |= 1 << (c.tags[i].age & 0x7fff);
  EXPECT_EQ(seen, 0xff);
  // Codes compare as 16-bit values.
  EXPECT_EQ(c.lookup(65 + 0x10000), ninth);
}

TEST(Type3GlyphCache, SlotsBeingFilledAreNeitherServedNorReused) {
  Type3GlyphCache c(ref(1), yDown, 0, 0, 10, 10, true, true);
  Type3GlyphTag* outer = c.store(3, 0, 0, 4, 4, 16);
  outer->filling = 1;
  EXPECT_EQ(c.lookup(3), nullptr);
  // Seven more stores in the set age the outer slot to 7; the eighth must not take it.
  for (int k = 1; k < 8; ++k) ASSERT_NE(c.store(3 + 8 * k, 0, 0, 4, 4, 16), nullptr);
  EXPECT_EQ(outer->age & 0x7fff, 7);
  EXPECT_EQ(c.store(67, 0, 0, 9, 9, 81), nullptr);
  EXPECT_EQ(outer->byteSize, 16);
  EXPECT_EQ(outer->code, 3);
  outer->filling = 0;
  EXPECT_EQ(c.lookup(3), outer);
}

TEST(Type3GlyphCache, ACacheWithOpenGlyphsOutlivesItsList) {
  Type3GlyphCache* c = new Type3GlyphCache(ref(1), yDown, 0, 0, 10, 10, true, true);
  c->retain();
  c->retain();
  Type3GlyphCache::unlist(c);  // evicted while two glyphs are open: kept
  Type3GlyphTag* t = c->store(5, 0, 0, 2, 2, 4);
  ASSERT_NE(t, nullptr);
  Type3GlyphCache::release(c);
  EXPECT_EQ(c->lookup(5), t);
  Type3GlyphCache::release(c);  // deleted here (ASan would report a leak otherwise)
  Type3GlyphCache* d = new Type3GlyphCache(ref(2), yDown, 0, 0, 10, 10, true, true);
  Type3GlyphCache::unlist(d);  // no open glyphs: deleted at once
  EXPECT_EQ(Type3GlyphCache::glyphBytes(9, 3, false), 6);
  EXPECT_EQ(Type3GlyphCache::glyphBytes(320, 320, true), 102400);
}

TEST(Type3GlyphCache, DeviceBoxesOfGlyphAndFontBoxes) {
  // The extent of the four corners, whichever corner the matrix turns where.
  struct {
    double m[6];
    double x0, y0, x1, y1;
    double xMin, yMin, xMax, yMax;
  } cases[] = {
      {{2, 0, 0, -2, 100, 200}, 0, -1, 10, 5, 100, 190, 120, 202},  // scaled, y down
      {{0, 1, -1, 0, 50, 50}, 0, 0, 4, 2, 48, 50, 50, 54},          // quarter turn
      {{-1, 0, 0, 1, 0, 0}, 10, 0, 2, 3, -10, 0, -2, 3},            // mirrored, corners given backwards
      {{1, 0.5, 0, 1, 0, 0}, 0, 0, 2, 2, 0, 0, 2, 3},               // skewed
  };
  for (const auto& c : cases) {
    double xMin, yMin, xMax, yMax;
    Type3GlyphCache::deviceBox(c.m, c.x0, c.y0, c.x1, c.y1, &xMin, &yMin, &xMax, &yMax);
    EXPECT_EQ(xMin, c.xMin);
    EXPECT_EQ(yMin, c.yMin);
    EXPECT_EQ(xMax, c.xMax);
    EXPECT_EQ(yMax, c.yMax);
    const double fontBox[4] = {c.x0, c.y0, c.x1, c.y1};
    double f[4];
    EXPECT_TRUE(Type3GlyphCache::fontDeviceBox(c.m, fontBox, &f[0], &f[1], &f[2], &f[3]));
    EXPECT_EQ(f[0], xMin);
    EXPECT_EQ(f[3], yMax);
  }
  // A font box of zeros: the stand-in box around the glyph origin, whatever the matrix.
  const double none[4] = {0, 0, 0, 0}, m[6] = {5, 0, 0, -5, 300, 400};
  double f[4];
  EXPECT_FALSE(Type3GlyphCache::fontDeviceBox(m, none, &f[0], &f[1], &f[2], &f[3]));
  EXPECT_EQ(f[0], 295);
  EXPECT_EQ(f[1], 370);
  EXPECT_EQ(f[2], 325);
  EXPECT_EQ(f[3], 415);
}
