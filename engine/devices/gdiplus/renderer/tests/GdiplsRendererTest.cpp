// The GDI+ renderer against real GDI+ (Wine in the windows build): pens as GDI+ holds them,
// thin rectangles, soft-mask layers, the state stack, clearing, glyph palettes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/content/fontengine/GlyphBitmap.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"
#include "engine/devices/gdiplus/renderer/tests/GdiplusTestSupport.h"
#include "engine/rasterizer/RasterVectorPath.h"

namespace {

std::vector<float> penDashes(GpPen* pen) {
  INT count = 0;
  gdip::GdipGetPenDashCount(pen, &count);
  std::vector<float> out(count);
  if (count > 0) gdip::GdipGetPenDashArray(pen, out.data(), count);
  return out;
}

RasterVectorPath* rectPath(double x, double y, double w, double h) {
  RasterVectorPath* p = RasterVectorPath::makeCompact(5);
  p->moveTo(x, y);
  p->lineToForGdiplus(x + w, y);
  p->lineToForGdiplus(x + w, y + h);
  p->lineToForGdiplus(x, y + h);
  p->close(false);
  return p;
}

GpBitmap* targetOf(GdiplsRenderer& r) { return r.target->getBitmap(); }

}  // namespace

class GdiplsRendererTest : public ::testing::Test {
protected:
  void SetUp() override { testEngineSettings(); }
};

TEST_F(GdiplsRendererTest, PensReceiveDashesInPenWidths) {
  struct Case {
    std::vector<double> dash;
    double width;
    int cap;
    double phase;
    bool lowQuality;
    std::vector<float> expected;
    float offset;
  } cases[] = {
      {{3}, 1.0, 0, 0, false, {3, 3}, 0},     {{2, 1, 3}, 1.0, 0, 0, false, {2, 1, 3, 3}, 0},
      {{6, 4}, 2.0, 2, 0, false, {4, 1}, 0},  {{4, 2}, 0.3, 0, 1.5, false, {4, 2}, 1.5f},
      {{4, 2}, 0.3, 0, 1.5, true, {4, 2}, 0},  // low quality sets no offset
  };
  for (const Case& c : cases) {
    GdiplsRenderer r(20, 20, 2, nullptr, c.lowQuality, 0);
    r.state->lineWidth = c.width;
    r.state->lineCap = c.cap;
    r.setDash(c.phase, c.dash.data(), (int)c.dash.size());
    GdipPen pen(0xFF000000, (float)(c.width < 1 ? 1 : c.width));
    r.setUpPen(pen.handle);
    EXPECT_EQ(penDashes(pen.handle), c.expected) << c.dash.size() << " lengths, width " << c.width;
    float offset = -1;
    gdip::GdipGetPenDashOffset(pen.handle, &offset);
    EXPECT_FLOAT_EQ(offset, c.offset);
  }
  // Joins: a miter limit of 0 is a plain miter, any positive one a clipped miter.
  GdiplsRenderer r(20, 20, 2, nullptr, false, 0);
  for (double limit : {0.0, 4.0}) {
    r.state->miterLimit = limit;
    GdipPen pen(0xFF000000, 1);
    r.setUpPen(pen.handle);
    Gdiplus::LineJoin join;
    gdip::GdipGetPenLineJoin(pen.handle, &join);
    EXPECT_EQ(join, limit > 0 ? Gdiplus::LineJoinMiterClipped : Gdiplus::LineJoinMiter);
  }
}

TEST_F(GdiplsRendererTest, AThinRectangleIsDrawnAsATwoPixelLine) {
  GdiplsRenderer r(400, 60, 2, nullptr, false, 0);
  r.clear(255, 255, 255, 255);
  RasterVectorPath* path = rectPath(50, 20, 300, 1.5);
  GdipPath gpath;
  path->addToGdiplusPath(gpath.handle);
  Gdiplus::RectF rect;
  EXPECT_TRUE(r.getThinRectLine(gpath.handle, &rect));
  EXPECT_FLOAT_EQ(rect.Height, 1.5f);
  const unsigned char black[4] = {0, 0, 0, 0};
  EXPECT_EQ(r.fillPath(path, false, black), 0);
  delete path;
  ArgbPixels px = readPixels(targetOf(r));
  InkBox box = inkBox(px, [](unsigned int c) { return (c & 0xFF) < 128; });
  EXPECT_EQ(box.h, 2);
  EXPECT_NEAR(box.x, 50, 1);
  EXPECT_NEAR(box.w, 300, 2);
  // The smoothing mode is back where it was.
  Gdiplus::SmoothingMode mode;
  gdip::GdipGetSmoothingMode(r.graphics, &mode);
  EXPECT_EQ(mode, Gdiplus::SmoothingModeHighQuality);
}

TEST_F(GdiplsRendererTest, EmptyPathsAndNoOpBlends) {
  GdiplsRenderer r(20, 20, 2, nullptr, false, 0);
  r.clear(255, 255, 255, 255);
  RasterVectorPath empty(0);
  const unsigned char white[4] = {255, 255, 255, 0}, red[4] = {255, 0, 0, 0};
  EXPECT_EQ(r.strokePath(&empty), 2);
  EXPECT_EQ(r.fillPath(&empty, false, red), 2);
  EXPECT_EQ(r.clipToStrokeOutline(&empty), 2);
  // White under Multiply at opacity 1 changes nothing and is not drawn; at 0.99 it is.
  r.state->blendFunction = blendMultiply;
  RasterVectorPath* square = rectPath(2, 2, 10, 10);
  EXPECT_EQ(r.fillPath(square, false, white), 0);
  r.state->fillOpacity = 0.99;
  r.fillPath(square, false, red);
  delete square;
  EXPECT_NE(readPixels(targetOf(r)).at(5, 5), 0xFFFFFFFFu);
  // An empty clip path hides everything after it.
  r.state->blendFunction = nullptr;
  r.state->fillOpacity = 1;
  r.clear(255, 255, 255, 255);
  EXPECT_EQ(r.clipToPath(&empty, false), 0);
  RasterVectorPath* all = rectPath(0, 0, 20, 20);
  r.fillPath(all, false, red);
  delete all;
  EXPECT_EQ(readPixels(targetOf(r)).at(10, 10), 0xFFFFFFFFu);
}

TEST_F(GdiplsRendererTest, ClearWithAlphaZeroIgnoresTheClip) {
  GdiplsRenderer r(20, 20, 2, nullptr, false, 0);
  r.clear(255, 255, 255, 255);
  gdip::GdipSetClipRectI(r.graphics, 0, 0, 5, 5, Gdiplus::CombineModeReplace);
  r.clear(10, 20, 30, 0);
  ArgbPixels px = readPixels(targetOf(r));
  EXPECT_EQ(px.at(19, 19), 0x000A141Eu);
  EXPECT_EQ(px.at(0, 0), 0x000A141Eu);
  // With alpha 255 the brush honours the clip.
  r.clear(0, 0, 255, 255);
  px = readPixels(targetOf(r));
  EXPECT_EQ(px.at(1, 1), 0xFF0000FFu);
  EXPECT_EQ(px.at(19, 19) >> 24, 0u);
}

TEST_F(GdiplsRendererTest, SoftMaskLayerHalvesAlpha) {
  GdiplsRenderer r(20, 20, 2, nullptr, false, 0);
  r.clear(255, 255, 255, 0);
  GdiplsBitmap* mask = new GdiplsBitmap(10, 10, 1);
  {
    GdipBitmapLock lock(mask->getBitmap(), 0, 0, 10, 10, gdipLockWrite, PixelFormat8bppIndexed);
    ASSERT_TRUE(lock.locked);
    for (int y = 0; y < 10; ++y) memset(lock.row(y), 128, 10);
  }
  r.setSoftMask(mask, 5, 5);
  EXPECT_NE(r.graphics, nullptr);
  RasterVectorPath* all = rectPath(0, 0, 20, 20);
  const unsigned char red[4] = {255, 0, 0, 0};
  r.fillPath(all, false, red);
  // A second mask on the same level composites the first layer before starting its own.
  r.setSoftMask(nullptr, 0, 0);
  ArgbPixels px = readPixels(targetOf(r));
  EXPECT_EQ(px.alpha(7, 7), 128u);  // opaque x 128 / 255, truncated
  EXPECT_EQ(px.at(7, 7) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(px.alpha(2, 2), 0u);  // outside the mask nothing was drawn
  delete all;
}

TEST_F(GdiplsRendererTest, StateStack) {
  GdiplsRenderer r(20, 20, 2, nullptr, false, 0);
  EXPECT_EQ(r.restoreState(), 4);
  EXPECT_EQ(r.restoreState(), 4);
  r.saveState();
  GdiplsDrawState* pushed = r.state;
  EXPECT_NE(pushed->savedGraphicsState, 0u);
  // A clip made inside the level goes with it.
  gdip::GdipSetClipRectI(r.graphics, 0, 0, 2, 2, Gdiplus::CombineModeIntersect);
  GdiplsBitmap* mask = new GdiplsBitmap(4, 4, 1);
  r.setSoftMask(mask, 0, 0);
  EXPECT_EQ(r.restoreState(), 0);
  EXPECT_EQ(r.state->softMask, nullptr);  // the level below keeps its own (none)
  EXPECT_TRUE(r.isVisible(10, 10, 1, 1));
}

TEST_F(GdiplsRendererTest, RendererWithoutABitmapKindHasNoGraphics) {
  GdiplsRenderer r(10, 10, 3, nullptr, false, 0);
  EXPECT_EQ(r.graphics, nullptr);
  r.clear(0, 0, 0, 255);  // nothing to draw on, nothing happens
  RasterVectorPath* p = rectPath(0, 0, 5, 5);
  const unsigned char red[4] = {255, 0, 0, 0};
  EXPECT_EQ(r.fillPath(p, false, red), 0);
  delete p;
}

TEST_F(GdiplsRendererTest, QualitySettings) {
  {
    GdiplsRenderer r(10, 10, 2, nullptr, true, 2);
    Gdiplus::SmoothingMode s;
    Gdiplus::InterpolationMode i;
    gdip::GdipGetSmoothingMode(r.graphics, &s);
    gdip::GdipGetInterpolationMode(r.graphics, &i);
    EXPECT_EQ(s, Gdiplus::SmoothingModeNone);
    // GDI+ answers low quality as the bilinear mode it stands for.
    EXPECT_TRUE(i == Gdiplus::InterpolationModeLowQuality || i == Gdiplus::InterpolationModeBilinear);
  }
  testEngineSettings()->setAntialias("no");
  {
    GdiplsRenderer r(10, 10, 2, nullptr, false, 0);
    Gdiplus::SmoothingMode s;
    Gdiplus::TextRenderingHint t;
    Gdiplus::PixelOffsetMode o;
    gdip::GdipGetSmoothingMode(r.graphics, &s);
    gdip::GdipGetTextRenderingHint(r.graphics, &t);
    gdip::GdipGetPixelOffsetMode(r.graphics, &o);
    EXPECT_EQ(s, Gdiplus::SmoothingModeNone);
    EXPECT_EQ(t, Gdiplus::TextRenderingHintSingleBitPerPixel);
    EXPECT_EQ(o, Gdiplus::PixelOffsetModeHalf);
    EXPECT_FALSE(r.fillMatchesStroke());
  }
  testEngineSettings()->setAntialias("yes");
}

TEST_F(GdiplsRendererTest, SmallGlyphsAreEmboldenedThroughTheirPalette) {
  BoldGlyphTable saved = boldGlyphTable;
  setDefaultBoldGlyphTable(&boldGlyphTable);
  struct Case {
    int height;
    unsigned int alphaAt100;
  } cases[] = {{8, 200}, {9, 180}, {17, 100}};
  for (const Case& c : cases) {
    GdiplsRenderer r(40, 40, 2, nullptr, false, 0);
    r.clear(255, 255, 255, 0);
    std::vector<unsigned char> coverage((size_t)4 * c.height, 100);
    GlyphBitmap glyph{};
    glyph.x = 0;
    glyph.y = 0;
    glyph.w = 4;
    glyph.h = c.height;
    glyph.antialias = 1;
    glyph.data = coverage.data();
    r.drawGlyphBitmap(10, 10, glyph);
    EXPECT_EQ(readPixels(targetOf(r)).alpha(11, 11), c.alphaAt100) << c.height << " pixels high";
  }
  boldGlyphTable = saved;
}

TEST_F(GdiplsRendererTest, OneBitGlyphInLowQualityThroughAnIndexedBitmap) {
  GdiplsRenderer r(20, 20, 2, nullptr, true, 2);
  r.clear(255, 255, 255, 255);
  const unsigned char blue[4] = {0, 0, 255, 0};
  r.setFillColor(blue);
  unsigned char bits[3] = {0xA0, 0xA0, 0xA0};  // columns 0 and 2 of three rows
  GlyphBitmap glyph{0, 0, 3, 3, 0, bits, 0};
  r.drawGlyphBitmap(5, 5, glyph);
  ArgbPixels px = readPixels(targetOf(r));
  EXPECT_EQ(px.at(5, 5), 0xFF0000FFu);
  EXPECT_EQ(px.at(6, 5), 0xFFFFFFFFu);
  EXPECT_EQ(px.at(7, 7), 0xFF0000FFu);
}

// Straight onto a printer's Graphics (here a bitmap's, which shows the pixels) a glyph goes as
// fills of its ink: exactly its set pixels (coverage of at least half) in the fill colour, at
// the glyph's place, nothing blended around them.
TEST_F(GdiplsRendererTest, GlyphsOnAPrinterAreFilledInk) {
  // Rows of a 4 x 3 glyph: '#' ink, 'o' coverage 200, '.' coverage 100 (no ink on a printer).
  const char* rows[3] = {"#..#", "#o.#", "####"};
  for (bool oneBit : {false, true}) {
    SCOPED_TRACE(oneBit ? "1-bit" : "8-bit");
    std::vector<unsigned char> data;
    for (const char* row : rows) {
      if (oneBit) {
        unsigned char byte = 0;
        for (int x = 0; x < 4; ++x)
          if (row[x] != '.') byte |= (unsigned char)(0x80 >> x);
        data.push_back(byte);
      } else {
        for (int x = 0; x < 4; ++x) data.push_back(row[x] == '#' ? 255 : row[x] == 'o' ? 200 : 100);
      }
    }
    GpBitmap* paper = nullptr;
    ASSERT_EQ(gdip::GdipCreateBitmapFromScan0(20, 20, 0, PixelFormat32bppARGB, nullptr, &paper), Gdiplus::Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(gdip::GdipGetImageGraphicsContext(paper, &graphics), Gdiplus::Ok);
    gdip::GdipGraphicsClear(graphics, 0xFFFFFFFF);
    {
      GdiplsRenderer r(20, 20, 2, graphics, true, 3);
      ASSERT_TRUE(r.drawsOnPrinter());
      const unsigned char blue[4] = {0, 0, 255, 0};
      r.setFillColor(blue);
      // Origin at (7, 9), the glyph's top left 2 to the left and 1 up of it: pixels (5..8, 8..10).
      GlyphBitmap glyph{2, 1, 4, 3, oneBit ? 0 : 1, data.data(), 0};
      r.drawGlyphBitmap(7.5, 9.5, glyph);
    }
    gdip::GdipDeleteGraphics(graphics);
    ArgbPixels px = readPixels(paper);
    gdip::GdipDisposeImage(paper);
    for (int y = 6; y < 13; ++y) {
      for (int x = 3; x < 11; ++x) {
        const bool inside = x >= 5 && x < 9 && y >= 8 && y < 11;
        const bool ink = inside && rows[y - 8][x - 5] != '.';
        EXPECT_EQ(px.at(x, y), ink ? 0xFF0000FFu : 0xFFFFFFFFu) << x << "," << y;
      }
    }
  }
  // A renderer with a bitmap of its own is not on a printer, whatever the mode.
  GdiplsRenderer own(4, 4, 2, nullptr, true, 3);
  EXPECT_FALSE(own.drawsOnPrinter());
}

TEST_F(GdiplsRendererTest, ABlendedTileIsNotBlendedAgainAtEachRepeat) {
  GdiplsRenderer r(40, 20, 2, nullptr, false, 0);
  r.clear(128, 128, 128, 255);
  GdiplsBitmap tile(10, 10, 2);
  {
    GdiplsRenderer t(new GdiplsBitmap(10, 10, 2), 0);
    t.clear(200, 100, 50, 255);
    GdipBitmapLock src(t.target->getBitmap(), 0, 0, 10, 10, gdipLockRead, PixelFormat32bppARGB);
    GdipBitmapLock dst(tile.getBitmap(), 0, 0, 10, 10, gdipLockWrite, PixelFormat32bppARGB);
    for (int y = 0; y < 10; ++y) memcpy(dst.row(y), src.row(y), 40);
  }
  r.state->blendFunction = blendMultiply;
  r.drawBitmap(&tile, 0, 0, 10, 10, 1, 1, false);
  r.drawBitmap(&tile, 20, 0, 10, 10, 1, 1, false);
  ArgbPixels tilePx = readPixels(tile.getBitmap());
  EXPECT_EQ(tilePx.at(5, 5), 0xFFC86432u);  // the tile itself unchanged
  ArgbPixels page = readPixels(targetOf(r));
  unsigned int expected = 0xFF000000u | (200 * 128 / 255) << 16 | (100 * 128 / 255) << 8 | (50 * 128 / 255);
  EXPECT_EQ(page.at(5, 5), expected);
  EXPECT_EQ(page.at(25, 5), expected);  // the second repeat blends the same colours
}

TEST_F(GdiplsRendererTest, StrokeOutlineClips) {
  GdiplsRenderer r(200, 100, 2, nullptr, false, 0);
  r.clear(255, 255, 255, 255);
  r.state->lineWidth = 10;
  RasterVectorPath* line = RasterVectorPath::makeCompact(2);
  line->moveTo(20, 50);
  line->lineToForGdiplus(180, 50);
  r.saveState();
  EXPECT_EQ(r.clipToStrokeOutline(line), 0);
  RasterVectorPath* all = rectPath(0, 0, 200, 100);
  const unsigned char red[4] = {255, 0, 0, 0};
  r.fillPath(all, false, red);
  r.restoreState();
  // The band the stroke covers is painted, nothing outside it. (GdipWindingModeOutline is a
  // stub in Wine 8: where a widened outline overlaps itself its winding is not merged, so such
  // clips may show holes there; this straight band has none.)
  InkBox box = inkBox(readPixels(targetOf(r)), [](unsigned int c) { return (c & 0xFFFFFF) == 0xFF0000; });
  EXPECT_NEAR(box.x, 20, 1);
  EXPECT_NEAR(box.w, 160, 2);
  EXPECT_NEAR(box.y, 45, 1);
  EXPECT_NEAR(box.h, 10, 2);
  // A stroke wholly outside the clip leaves only its bounds as the clip: nothing shows.
  r.clear(255, 255, 255, 255);
  gdip::GdipSetClipRectI(r.graphics, 0, 0, 10, 10, Gdiplus::CombineModeReplace);
  r.clipToStrokeOutline(line);
  r.fillPath(all, false, red);
  EXPECT_EQ(inkBox(readPixels(targetOf(r)), [](unsigned int c) { return (c & 0xFFFFFF) == 0xFF0000; }).w, 0);
  delete line;
  delete all;
}
