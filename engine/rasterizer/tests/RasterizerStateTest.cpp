/*
 * Checks what a new rasterizer starts with, how its stack of draw states shares or copies data,
 * and how clear() writes the pixel modes. saveState() pushes a state that borrows the clip and
 * soft mask of the one below but copies its dash array; restoreState() pops it and reports
 * noSavedState at the bottom. Pointers are compared as well as values, because the shared and
 * owned flags decide which level may change or release an object. The glyph batch test checks that
 * pending glyphs are flushed before the colour or alpha they depend on changes.
 */
#include "engine/rasterizer/Rasterizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterGlyphImage.h"
#include "engine/rasterizer/RasterVectorPath.h"

TEST(RasterizerState, NewRasterizerDefaults) {
  RasterBitmap bitmap(10, 10, 1, rgb8, false, true);
  Rasterizer r(&bitmap, 1, (const RasterHalftoneParams*)nullptr, nullptr);
  EXPECT_EQ(r.nComps, 3);
  RasterDrawState* s = r.state;
  EXPECT_EQ(s->clip->xMinI, 0);
  EXPECT_EQ(s->clip->yMinI, 0);
  // Clip limits are inclusive pixel indexes, so a width of 10 ends at 9.
  EXPECT_EQ(s->clip->xMaxI, 9);
  EXPECT_EQ(s->clip->yMaxI, 9);
  EXPECT_EQ(s->flatness, 1.0);
  EXPECT_EQ(s->miterLimit, 10.0);
  EXPECT_EQ(s->lineWidth, 0.0);
  EXPECT_EQ(s->strokeAlpha, 1.0);
  EXPECT_EQ(s->fillAlpha, 1.0);
  // The transfer tables start as the identity, leaving colour values unchanged.
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(s->transferRed[i], i);
    ASSERT_EQ(s->transferGreen[i], i);
    ASSERT_EQ(s->transferBlue[i], i);
    ASSERT_EQ(s->transferGray[i], i);
  }
  EXPECT_EQ(s->next, nullptr);
  EXPECT_EQ(r.minLineWidth, 0.0);
  ASSERT_NE(r.aaBuffer, nullptr);
  // The buffer holds one bitmap row at four times the resolution each way: 10 * 4 samples across
  // and 4 down. A pixel therefore has 16 samples, and the alpha table is indexed by a count from 0
  // to 16.
  EXPECT_EQ(r.aaBuffer->width, 40);
  EXPECT_EQ(r.aaBuffer->height, 4);
  EXPECT_EQ(r.aaBuffer->mode, mono1);
  EXPECT_EQ(r.aaAlphaTable[0], 0);
  // The table isn't linear: half coverage gives 90, not 128, which fits 255 * 0.5^1.5 = 90.2.
  EXPECT_EQ(r.aaAlphaTable[8], 90);
  EXPECT_EQ(r.aaAlphaTable[16], 255);

  RasterBitmap mono(7, 3, 1, mono1, false, true);
  Rasterizer plain(&mono, 0, (const RasterHalftoneParams*)nullptr, nullptr);
  EXPECT_EQ(plain.nComps, 1);
  EXPECT_EQ(plain.aaBuffer, nullptr);
}

TEST(RasterizerState, TwinConstructorCopiesTheScreen) {
  RasterHalftoneParams params = {clustered, 8, 2, 1.0, 0.0, 1.0};
  RasterHalftoneScreen screen(&params);
  RasterBitmap bitmap(4, 4, 1, mono1, false, true);
  Rasterizer r(&bitmap, 0, &screen, nullptr);
  // The state holds a screen of its own, with screenShared at 0, so the caller's screen and the
  // state's have separate lifetimes.
  ASSERT_NE(r.state->screen, &screen);
  EXPECT_EQ(r.state->screenShared, 0);
  ASSERT_EQ(r.state->screen->size, 8);
  EXPECT_EQ(memcmp(r.state->screen->mat, screen.mat, 64), 0);
}

TEST(RasterizerState, SaveRestoreKeepsTheSavedClipUntouched) {
  RasterBitmap bitmap(10, 10, 1, mono8, false, true);
  Rasterizer r(&bitmap, 0, (const RasterHalftoneParams*)nullptr, nullptr);
  EXPECT_EQ(r.restoreState(), noSavedState);
  RasterDrawState* first = r.state;
  RasterClipRegion* firstClip = first->clip;
  r.saveState();
  EXPECT_NE(r.state, first);
  // Saving copies only the pointer and sets the shared flag. The first clip change in the new
  // level must replace the clip, or it would alter the saved one too.
  EXPECT_EQ(r.state->clip, firstClip);
  EXPECT_EQ(r.state->clipShared, 1);
  EXPECT_EQ(r.state->screenShared, 1);
  r.clipToRect(2, 3, 5, 6);
  EXPECT_NE(r.state->clip, firstClip);
  // The right edge at 5 is exclusive, so the last pixel inside is 4.
  EXPECT_EQ(r.state->clip->xMaxI, 4);
  // A second clip in the same level works on the level's own copy.
  RasterClipRegion* own = r.state->clip;
  RasterVectorPath path;
  path.moveTo(0, 0);
  path.lineTo(4, 0);
  path.lineTo(0, 4);
  path.close(false);
  r.clipToPath(path, 0);
  EXPECT_EQ(r.state->clip, own);
  EXPECT_EQ(r.restoreState(), rasterOk);
  EXPECT_EQ(r.state, first);
  EXPECT_EQ(first->clip, firstClip);
  EXPECT_EQ(firstClip->xMaxI, 9);
  EXPECT_EQ(firstClip->yMinI, 0);
  // The triangle was added to the upper level's clip, so the saved one has gained no path.
  EXPECT_EQ(firstClip->length, 0);
  EXPECT_EQ(r.restoreState(), noSavedState);
  // A failed restore leaves the bottom state in place and usable.
  EXPECT_EQ(r.state, first);
}

TEST(RasterizerState, DashArraysAreCopiedPerLevel) {
  RasterBitmap bitmap(4, 4, 1, mono8, false, true);
  Rasterizer r(&bitmap, 0, (const RasterHalftoneParams*)nullptr, nullptr);
  double lengths[2] = {3, 1};
  r.setDash(0.5, lengths, 2);
  lengths[0] = 99;  // the state holds its own copy
  ASSERT_EQ(r.state->dashCount, 2);
  EXPECT_EQ(r.state->dashArray[0], 3);
  EXPECT_EQ(r.state->dashPhase, 0.5);
  r.saveState();
  // Each level needs an array of its own: setDash() in the upper one replaces its array, and the
  // lower one must still find 3 and 1 after the restore.
  ASSERT_NE(r.state->dashArray, r.state->next->dashArray);
  EXPECT_EQ(r.state->dashArray[1], 1);
  r.setDash(0, nullptr, 0);
  EXPECT_EQ(r.state->dashArray, nullptr);
  EXPECT_EQ(r.state->dashCount, 0);
  r.saveState();
  EXPECT_EQ(r.state->dashArray, nullptr);
  r.restoreState();
  // Two saves need two restores before the first dash pattern is back.
  r.restoreState();
  EXPECT_EQ(r.state->dashArray[0], 3);
}

TEST(RasterizerState, SoftMaskAndMatte) {
  RasterBitmap bitmap(4, 4, 1, rgb8, false, true);
  Rasterizer r(&bitmap, 0, (const RasterHalftoneParams*)nullptr, nullptr);
  RasterBitmap* mask = new RasterBitmap(4, 4, 1, mono8, false, true);
  r.setSoftMask(mask);
  // The state takes over the mask, so it must come from new and the test must not delete it. A
  // saved level borrows the same pointer with the flag at 0, which prevents a double release.
  EXPECT_EQ(r.state->softMaskOwned, 1);
  r.saveState();
  EXPECT_EQ(r.state->softMask, mask);
  EXPECT_EQ(r.state->softMaskOwned, 0);
  r.restoreState();  // the saved copy must not release the mask
  EXPECT_EQ(r.state->softMask, mask);
  // From here on mask points to a released bitmap and must not be used.
  r.setSoftMask(new RasterBitmap(4, 4, 1, mono8, false, true));  // releases the first one
  r.setSoftMask(nullptr);
  EXPECT_EQ(r.state->softMask, nullptr);

  RasterPixelColor matte = {1, 2, 3};
  r.setMatteColor(&matte);
  EXPECT_EQ(r.state->hasMatte, 1);
  EXPECT_EQ(r.state->matteColor[2], 3);
  r.setMatteColor(nullptr);
  EXPECT_EQ(r.state->hasMatte, 0);
}

TEST(RasterizerState, FillColorAndAlphaFlushOnlyOnChange) {
  RasterBitmap bitmap(4, 4, 1, rgb8, false, true);
  Rasterizer r(&bitmap, 1, (const RasterHalftoneParams*)nullptr, nullptr);
  RasterPixelColor black = {0, 0, 0};
  r.setFillColor(black);  // no batch yet: nothing to do
  auto addBatch = [&] {
    // The coverage byte lives only until the lambda returns, so the batch may not rely on this
    // pointer later. The returned batch has to be stored back in pendingGlyphs.
    unsigned char coverage = 200;
    RasterGlyphImage glyph = {0, 0, 1, 1, true, &coverage, false};
    r.pendingGlyphs = Rasterizer::addGlyphToBatch(r.pendingGlyphs, &glyph, 1, 1);
  };
  addBatch();
  // Black is already the fill colour, so the batch stays. A real change must flush it first, or
  // the waiting glyphs would be painted in the new colour. After a flush the batch object remains
  // and only its data is null.
  r.setFillColor(black);
  EXPECT_NE(r.pendingGlyphs->data, nullptr);
  RasterPixelColor red = {255, 0, 0};
  r.setFillColor(red);
  EXPECT_EQ(r.pendingGlyphs->data, nullptr);
  EXPECT_EQ(r.state->fillColor[0], 255);
  addBatch();
  r.setFillAlpha(1.0);
  EXPECT_NE(r.pendingGlyphs->data, nullptr);
  r.setFillAlpha(0.5);
  EXPECT_EQ(r.pendingGlyphs->data, nullptr);
  EXPECT_EQ(r.state->fillAlpha, 0.5);
  addBatch();  // released by the destructor
}

TEST(RasterizerState, ClearByMode) {
  struct Case {
    RasterPixelMode mode;
    bool topDown;
    RasterPixelColor color;
    unsigned char expect[3];
  };
  // Rgb input is stored in reverse order for bgr8, and mono1 turns on at 128: 127 clears the bits
  // and 128 sets them.
  const Case cases[] = {
      {rgb8, true, {255, 0, 0}, {255, 0, 0}},   {rgb8, false, {10, 20, 30}, {10, 20, 30}},
      {bgr8, true, {255, 0, 0}, {0, 0, 255}},   {bgr8, false, {7, 7, 7}, {7, 7, 7}},
      {mono8, false, {77, 0, 0}, {77, 0, 0}},   {mono1, true, {127, 0, 0}, {0, 0, 0}},
      {mono1, false, {128, 0, 0}, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    RasterBitmap bitmap(5, 3, 4, c.mode, true, c.topDown);
    int rowBytes = bitmap.rowSize < 0 ? -bitmap.rowSize : bitmap.rowSize;
    // A bottom-up bitmap has a negative rowSize and its last row lowest in memory, so row(2) is
    // where the block of three rows begins.
    unsigned char* block = bitmap.rowSize < 0 ? bitmap.row(2) : bitmap.data;
    memset(block, 0x5a, (size_t)rowBytes * 3);
    memset(bitmap.alpha, 9, 15);
    Rasterizer r(&bitmap, 0, (const RasterHalftoneParams*)nullptr, nullptr);
    EXPECT_EQ(r.clear(c.color), 0);
    int comps = rasterComponents(c.mode);
    for (int y = 0; y < 3; ++y) {
      const unsigned char* p = bitmap.row(y);
      if (c.mode == mono1) {
        // All five pixels share the first byte, and clear() writes that byte whole, including its
        // three unused bits.
        ASSERT_EQ(p[0], c.expect[0]) << c.mode;
        continue;
      }
      for (int x = 0; x < 5; ++x) {
        for (int k = 0; k < comps; ++k) ASSERT_EQ(p[x * comps + k], c.expect[k]) << c.mode;
      }
      // Pad bytes stay as they were when the pixels are written one by one.
      if ((c.mode == rgb8 || c.mode == bgr8) && c.color[0] != c.color[2]) {
        // Five pixels take 15 bytes and rows are padded to 16, so byte 15 is the only pad byte.
        // The grey {7, 7, 7} case is kept out by the condition, so its pad byte is not checked.
        EXPECT_EQ(p[15], 0x5a);
      }
    }
    // The alpha plane has no padding: 5 * 3 = 15 bytes, which go from 9 to 0.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(bitmap.alpha[i], 0);
  }
}
