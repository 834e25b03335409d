#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterGlyphImage.h"
#include "engine/rasterizer/RasterGlyphSource.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterVectorPath.h"

namespace {

// A font of solid rectangular glyphs: code c is w x h pixels of coverage c (anti-aliased) or
// set bits, with its origin at the bottom-left corner; code 0 has no glyph.
struct BoxFont : RasterGlyphSource {
  bool images = true;
  bool antialiased = true;
  int w = 10, h = 8;
  int lastXFrac = -1, lastYFrac = -1;
  int calls = 0;

  bool hasGlyphImages() override { return images; }
  void glyphBounds(int* xMin, int* yMin, int* xMax, int* yMax) override {
    *xMin = 0;
    *yMin = -h;
    *xMax = w;
    *yMax = 0;
  }
  bool glyphImage(int code, int xFrac, int yFrac, RasterGlyphImage* out) override {
    ++calls;
    lastXFrac = xFrac;
    lastYFrac = yFrac;
    if (code == 0) return false;
    out->x = 0;
    out->y = h;
    out->width = w;
    out->height = h;
    out->antialiased = antialiased;
    int rowBytes = antialiased ? w : (w + 7) / 8;
    out->data = (unsigned char*)malloc((size_t)rowBytes * h);
    if (antialiased) {
      memset(out->data, code, (size_t)rowBytes * h);
    } else {
      memset(out->data, 0, (size_t)rowBytes * h);
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out->data[j * rowBytes + i / 8] |= 0x80 >> (i % 8);
    }
    out->ownsData = true;
    return true;
  }
  RasterVectorPath* glyphOutline(int code) override {
    if (code == 0) return nullptr;
    RasterVectorPath* p = new RasterVectorPath();
    p->moveTo(0, 0);
    p->lineTo(w, 0);
    p->lineTo(w, -h);
    p->lineTo(0, -h);
    p->close(false);
    return p;
  }
};

struct Page {
  RasterBitmap bitmap;
  Rasterizer r;
  explicit Page(int w = 100, int h = 40, RasterPixelMode mode = mono8, bool aa = true)
      : bitmap(w, h, 1, mode, false, true), r(&bitmap, aa, (const RasterHalftoneParams*)nullptr, nullptr) {
    const RasterPixelColor black = {0, 0, 0};
    r.clear(black);
    const RasterPixelColor white = {255, 255, 255};
    r.setFillColor(white);
  }
  int at(int x, int y) const { return bitmap.row(y)[x * rasterComponents(bitmap.mode)]; }
  const unsigned char* rgb(int x, int y) const { return bitmap.row(y) + 3 * x; }
};

}  // namespace

TEST(RasterizerGlyph, NeighbouringGlyphsShareOneBatchAndFarOnesStartAnother) {
  Page p;
  BoxFont font;
  EXPECT_EQ(p.r.fillChar(5, 20, 200, &font), rasterOk);
  EXPECT_EQ(p.r.fillChar(17, 20, 200, &font), rasterOk);
  ASSERT_NE(p.r.pendingGlyphs, nullptr);
  EXPECT_EQ(p.r.pendingGlyphs->x, 5);
  EXPECT_EQ(p.r.pendingGlyphs->y, 12);
  EXPECT_EQ(p.r.pendingGlyphs->width, 22);
  EXPECT_EQ(p.r.pendingGlyphs->height, 8);
  EXPECT_EQ(p.at(6, 15), 0);  // nothing painted until the batch is flushed
  // 30 pixels further right: the first batch is painted, the glyph starts a new one.
  EXPECT_EQ(p.r.fillChar(57, 20, 200, &font), rasterOk);
  EXPECT_EQ(p.at(6, 15), 200);
  EXPECT_EQ(p.at(20, 15), 200);
  EXPECT_EQ(p.at(16, 15), 0);  // the gap between the glyphs stays empty
  EXPECT_EQ(p.at(58, 15), 0);
  EXPECT_EQ(p.r.pendingGlyphs->x, 57);
  EXPECT_EQ(p.r.pendingGlyphs->width, 10);
  // A glyph on the next line shares no row: it flushes.
  p.r.fillChar(57, 35, 200, &font);
  EXPECT_EQ(p.at(58, 15), 200);
  EXPECT_EQ(p.r.pendingGlyphs->y, 27);
  p.r.flushGlyphBatch();
  EXPECT_EQ(p.at(58, 30), 200);
  EXPECT_EQ(p.r.pendingGlyphs->data, nullptr);
  p.r.flushGlyphBatch();  // an empty batch paints nothing
}

// Glyphs joining a batch on every side, some beyond the room its buffer was made with: what
// the batch takes in around and between them paints nothing. Each case's glyphs (x, y,
// coverage) land in one batch; the picture is the maximum of their boxes.
TEST(RasterizerGlyph, BatchGrowthLeavesGapsEmpty) {
  struct Glyph {
    int x, y, coverage;
  };
  const std::vector<std::vector<Glyph>> cases = {
      {{5, 20, 100}, {17, 20, 150}, {29, 22, 200}, {41, 18, 60}},   // rightwards, stepping up and down
      {{60, 20, 100}, {48, 20, 150}, {36, 17, 200}, {24, 23, 60}},  // leftwards
      {{5, 14, 100}, {12, 21, 150}, {19, 28, 200}, {26, 35, 60}},   // down past the buffer's room
      {{30, 35, 100}, {37, 28, 150}, {44, 21, 200}, {51, 14, 60}},  // up past it
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    Page p;
    BoxFont font;
    // A batch of full coverage first, so that buffers made later may hold its bytes.
    for (int x = 0; x < 90; x += 10) p.r.fillChar(x, 30, 255, &font);
    p.r.flushGlyphBatch();
    const RasterPixelColor black = {0, 0, 0};
    p.r.clear(black);
    std::vector<int> expect(100 * 40, 0);
    for (const Glyph& g : cases[k]) {
      p.r.fillChar(g.x, g.y, g.coverage, &font);
      for (int y = g.y - font.h; y < g.y; ++y)
        for (int x = g.x; x < g.x + font.w; ++x)
          expect[y * 100 + x] = std::max(expect[y * 100 + x], g.coverage);
    }
    EXPECT_EQ(p.at(cases[k][0].x, cases[k][0].y - 1), 0);  // still one batch, not yet painted
    p.r.flushGlyphBatch();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x) ASSERT_EQ(p.at(x, y), expect[y * 100 + x]) << x << "," << y;
  }
}

TEST(RasterizerGlyph, JoinRule) {
  RasterGlyphImage batch = {10, 10, 20, 8, true, (unsigned char*)"", false};
  RasterGlyphImage g = {0, 8, 10, 8, true, nullptr, false};
  // Batch: columns 10..29, rows 10..17. Glyph: 10 x 8, columns x..x+9, rows y-8..y-1,
  // widened by 5 columns on each side.
  struct Case {
    int x, y;
    bool joins;
  } cases[] = {
      {34, 18, true}, {35, 18, false},  // right of the batch
      {-4, 18, true}, {-5, 18, false},  // left of it
      {15, 11, true}, {15, 10, false},  // above: the glyph's last row is 10, then 9
      {15, 25, true}, {15, 26, false},  // below: its first row is 17, then 18
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rasterizer::glyphJoinsBatch(&batch, &g, c.x, c.y), c.joins) << c.x << "," << c.y;
  }
  EXPECT_TRUE(Rasterizer::glyphJoinsBatch(nullptr, &g, 1000, 1000));
}

TEST(RasterizerGlyph, OverlappingCoverageTakesTheMaximum) {
  Page p;
  BoxFont font;
  p.r.fillChar(5, 20, 100, &font);
  p.r.fillChar(10, 20, 200, &font);
  p.r.fillChar(12, 20, 50, &font);
  p.r.flushGlyphBatch();
  EXPECT_EQ(p.at(7, 15), 100);
  EXPECT_EQ(p.at(13, 15), 200);  // 100, 200 and 50 meet here
  EXPECT_EQ(p.at(18, 15), 200);
  EXPECT_EQ(p.at(20, 15), 50);
}

// Glyphs whose coverage changes from column to column, of widths on both sides of the
// merge's sixteen- and eight-byte steps, each overlapped by a second glyph at several offsets:
// every pixel takes the larger coverage of the two.
TEST(RasterizerGlyph, OverlappingCoverageTakesTheMaximumAtEveryWidth) {
  struct StripedFont : BoxFont {
    bool glyphImage(int code, int xFrac, int yFrac, RasterGlyphImage* out) override {
      if (!BoxFont::glyphImage(code, xFrac, yFrac, out)) return false;
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out->data[j * w + i] = coverage(code, i);
      return true;
    }
    static unsigned char coverage(int code, int column) {
      return (unsigned char)(code * 37 + column * 91 + 1);
    }
  };
  for (int w : {1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 47}) {
    for (int offset : {0, 1, 5, 8, 13}) {
      if (offset >= w && offset) continue;
      SCOPED_TRACE(testing::Message() << "width " << w << ", offset " << offset);
      Page p;
      StripedFont font;
      font.w = w;
      font.h = 3;
      p.r.fillChar(4, 20, 1, &font);
      p.r.fillChar(4 + offset, 20, 2, &font);
      p.r.flushGlyphBatch();
      for (int x = 0; x < 4 + offset + w + 2; ++x) {
        int want = 0;
        if (x >= 4 && x < 4 + w) want = StripedFont::coverage(1, x - 4);
        if (x >= 4 + offset && x < 4 + offset + w)
          want = std::max(want, (int)StripedFont::coverage(2, x - 4 - offset));
        ASSERT_EQ(p.at(x, 18), want) << "x " << x;
      }
    }
  }
}

TEST(RasterizerGlyph, FillColourChangePaintsEarlierGlyphsInTheOldColour) {
  Page p(100, 40, rgb8);
  BoxFont font;
  p.r.fillChar(5, 20, 255, &font);
  const RasterPixelColor red = {255, 0, 0};
  p.r.setFillColor(red);
  p.r.fillChar(17, 20, 255, &font);
  p.r.flushGlyphBatch();
  EXPECT_EQ(p.rgb(6, 15)[1], 255);  // white
  EXPECT_EQ(p.rgb(18, 15)[0], 255);
  EXPECT_EQ(p.rgb(18, 15)[1], 0);
}

TEST(RasterizerGlyph, PathPaintedBetweenBatchedGlyphsLandsUnderThem) {
  Page p;
  BoxFont font;
  p.r.fillChar(5, 20, 255, &font);
  const RasterPixelColor grey = {90, 90, 90};
  p.r.setFillColor(grey);  // flushes the first glyph
  p.r.fillChar(17, 20, 255, &font);
  RasterVectorPath bar;
  bar.moveTo(0, 14);
  bar.lineTo(40, 14);
  bar.lineTo(40, 16);
  bar.lineTo(0, 16);
  bar.close(false);
  p.r.fill(&bar, false);
  EXPECT_EQ(p.at(6, 14), 90);   // over the flushed glyph
  EXPECT_EQ(p.at(18, 14), 90);  // the second glyph is not painted yet
  EXPECT_EQ(p.at(30, 14), 90);
  p.r.flushGlyphBatch();
  EXPECT_EQ(p.at(18, 14), 90);  // now the glyph covers the bar, in the same grey
  EXPECT_EQ(p.at(18, 18), 90);
  EXPECT_EQ(p.at(30, 18), 0);
}

TEST(RasterizerGlyph, SubPixelPhases) {
  Page p;
  BoxFont font;
  struct Case {
    double x;
    int xi, frac;
  } cases[] = {{10.6, 10, 2}, {-0.3, -1, 2}, {3.0, 3, 0}, {3.99, 3, 3}};
  for (const Case& c : cases) {
    p.r.fillChar(c.x, 20.25, 1, &font);
    EXPECT_EQ(font.lastXFrac, c.frac) << c.x;
    EXPECT_EQ(font.lastYFrac, 1) << c.x;
    EXPECT_EQ(p.r.pendingGlyphs->x + p.r.pendingGlyphs->width - 10, c.xi) << c.x;
    p.r.flushGlyphBatch();
  }
}

TEST(RasterizerGlyph, OutlineFontsAndMissingGlyphs) {
  Page p;
  BoxFont font;
  font.images = false;
  EXPECT_EQ(p.r.fillChar(5, 20, 1, &font), rasterOk);
  EXPECT_EQ(p.at(10, 15), 255);
  EXPECT_EQ(p.r.pendingGlyphs, nullptr);
  // The fill draws nothing (zero alpha) and still answers 0.
  p.r.setFillAlpha(0);
  EXPECT_EQ(p.r.fillChar(50, 20, 1, &font), rasterOk);
  EXPECT_EQ(p.at(55, 15), 0);
  EXPECT_EQ(p.r.fillChar(50, 20, 0, &font), noGlyph);
  font.images = true;
  p.r.setFillAlpha(1);
  p.r.fillChar(5, 20, 255, &font);
  RasterGlyphImage* batch = p.r.pendingGlyphs;
  int width = batch->width;
  EXPECT_EQ(p.r.fillChar(17, 20, 0, &font), noGlyph);
  EXPECT_EQ(p.r.pendingGlyphs->width, width);  // the batch is untouched
}

TEST(RasterizerGlyph, OneBitGlyphsPaintAtOnceThroughTheClip) {
  Page p(40, 20, mono8, false);
  BoxFont font;
  font.antialiased = false;
  font.w = 12;
  p.r.clipToRect(8, 0, 30, 20);
  p.r.fillChar(5, 10, 1, &font);
  EXPECT_EQ(p.r.pendingGlyphs, nullptr);
  EXPECT_EQ(p.at(7, 5), 0);
  EXPECT_EQ(p.at(8, 5), 255);
  EXPECT_EQ(p.at(16, 5), 255);
  EXPECT_EQ(p.at(17, 5), 0);
  // A clip with a path: the bits pass through the span clip.
  RasterVectorPath tri;
  tri.moveTo(20, 0);
  tri.lineTo(40, 0);
  tri.lineTo(40, 20);
  tri.close(false);
  p.r.clipToPath(tri, false);
  p.r.fillChar(18, 10, 1, &font);
  EXPECT_EQ(p.at(29, 3), 255);
  EXPECT_EQ(p.at(21, 8), 0);
}

TEST(RasterizerGlyph, AntialiasedBatchThroughARectAndAPathClip) {
  Page p(40, 20);
  BoxFont font;
  p.r.clipToRect(8, 0, 30, 20);
  p.r.fillChar(5, 10, 255, &font);
  p.r.flushGlyphBatch();
  EXPECT_EQ(p.at(7, 5), 0);
  EXPECT_EQ(p.at(9, 5), 255);
  p.r.saveState();
  RasterVectorPath tri;
  tri.moveTo(0, 0);
  tri.lineTo(30, 0);
  tri.lineTo(0, 20);
  tri.close(false);
  p.r.clipToPath(tri, false);
  p.r.fillChar(14, 10, 200, &font);
  p.r.flushGlyphBatch();
  EXPECT_EQ(p.at(15, 3), 200);
  EXPECT_EQ(p.at(23, 8), 0);
  p.r.restoreState();
}

TEST(RasterizerGlyph, TallStaggeredGlyphsCannotGrowTheBatchWithoutBound) {
  Page p(16, 16);
  BoxFont font;
  font.w = 400;
  font.h = 4000;
  // Each glyph shares one row with the last and reaches 3999 rows further down.
  for (int i = 0; i < 30; ++i) p.r.fillChar(2, 4000.0 + i * 3999.0, 1, &font);
  ASSERT_NE(p.r.pendingGlyphs, nullptr);
  EXPECT_LE((long long)p.r.pendingGlyphs->width * p.r.pendingGlyphs->height, 1LL << 24);
}

TEST(RasterizerGlyph, VisibilityTests) {
  Page p(100, 100);
  BoxFont font;
  p.r.clipToRect(40, 40, 60, 60);
  // The font box (10 x 8, widened by 3) around the origin's pixel.
  EXPECT_TRUE(p.r.isGlyphVisible(30, 50, &font));
  EXPECT_TRUE(p.r.isGlyphVisible(27, 50, &font));
  EXPECT_FALSE(p.r.isGlyphVisible(26, 50, &font));
  EXPECT_FALSE(p.r.isGlyphVisible(50, 20, &font));
  // Pixel boxes relative to the device origin of user space.
  p.r.state->matrix[4] = 30.7;
  p.r.state->matrix[5] = 30.2;
  EXPECT_TRUE(p.r.isPixelBoxVisible(0, 0, 11, 11));    // 30..40
  EXPECT_FALSE(p.r.isPixelBoxVisible(0, 0, 10, 10));   // 30..39
  EXPECT_FALSE(p.r.isPixelBoxVisible(31, 0, 10, 50));  // 61..
  p.r.clipToRect(0, 0, 1, 1);
  p.r.clipToRect(50, 50, 51, 51);  // now empty
  EXPECT_FALSE(p.r.isPixelBoxVisible(-1000, -1000, 5000, 5000));
}
