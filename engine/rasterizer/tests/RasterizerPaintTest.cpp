/*
 * Paints small paths into tiny bitmaps and checks the pixels and result codes that come back:
 * hairlines, dashes, widened strokes, fills, clips, anti-aliasing, blends and thin fills. A test
 * sets up a PaintCanvas, changes the rasterizer's current state directly, draws, and reads bytes
 * back from the bitmap. The canvas starts black with white stroke and fill colours, so in an
 * opaque drawing without anti-aliasing a painted pixel reads 255 and an untouched one 0.
 * Visibility and stroke adjustment are also checked through the helpers' return values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterVectorPath.h"

namespace {

// The bitmap has to be declared before the rasterizer, which is built with its address. Members
// are destroyed in reverse order, so the rasterizer also goes before the bitmap it draws on.
struct PaintCanvas {
  RasterBitmap bitmap;
  Rasterizer r;
  PaintCanvas(int w, int h, RasterPixelMode mode, bool aa = false, bool alpha = false)
      : bitmap(w, h, 1, mode, alpha, true), r(&bitmap, aa, (const RasterHalftoneParams*)nullptr, nullptr) {
    const RasterPixelColor black = {0, 0, 0};
    r.clear(black);
    const RasterPixelColor white = {255, 255, 255};
    memcpy(r.state->strokeColor, white, 3);
    memcpy(r.state->fillColor, white, 3);
  }
  // Reads the first component only, so an rgb8 pixel is judged by one byte: at(5, 4) is byte 15 of
  // row 4. There is no range check; x and y must lie inside the bitmap.
  int at(int x, int y) const { return bitmap.row(y)[x * rasterComponents(bitmap.mode)]; }
};

// Adds one closed subpath and keeps what the path already holds. With x0 < x1 and y0 < y1 the
// corners run the same way round every time, which the ring in the fill test depends on.
void paintRect(RasterVectorPath& p, double x0, double y0, double x1, double y1) {
  p.moveTo(x0, y0);
  p.lineTo(x1, y0);
  p.lineTo(x1, y1);
  p.lineTo(x0, y1);
  p.close(false);
}

}  // namespace

TEST(RasterizerPaint, AlphaAndEmptyPathResults) {
  PaintCanvas c(8, 8, mono8);
  RasterVectorPath empty;
  c.r.state->strokeAlpha = 0.001;  // rounds to 0
  // The alpha is looked at before the path: when it rounds to 0 the result is rasterOk even for an
  // empty path, and emptyPath appears only once something could be painted.
  EXPECT_EQ(c.r.stroke(&empty), rasterOk);
  c.r.state->strokeAlpha = 0.5;
  EXPECT_EQ(c.r.stroke(&empty), emptyPath);
  c.r.state->fillAlpha = 0.001;
  EXPECT_EQ(c.r.fill(&empty, false), rasterOk);
  c.r.state->fillAlpha = 1;
  EXPECT_EQ(c.r.fill(&empty, false), emptyPath);
}

TEST(RasterizerPaint, HairlineSpans) {
  PaintCanvas c(16, 8, mono8);
  RasterVectorPath line;
  line.moveTo(0.5, 0.5);
  line.lineTo(10.5, 3.5);
  EXPECT_EQ(c.r.stroke(&line), rasterOk);
  // First and last x of each row, both inclusive. The line moves 10 / 3 pixels in x per row, so it
  // crosses y = 1, 2 and 3 at x = 2.17, 5.5 and 8.83. Each row stops one pixel before the next one
  // starts, so no pixel is painted twice.
  const int spans[4][2] = {{0, 1}, {2, 4}, {5, 7}, {8, 10}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 16; ++x) {
      bool in = x >= spans[y][0] && x <= spans[y][1];
      EXPECT_EQ(c.at(x, y), in ? 255 : 0) << x << "," << y;
    }
  }
  // A horizontal hairline inside one row: one span between the end pixels.
  PaintCanvas h(16, 8, mono8);
  RasterVectorPath flat;
  // Drawn from right to left, so the span's ends must be put in order; 3.1 and 12.7 fall in pixels
  // 3 and 12.
  flat.moveTo(12.7, 5.2);
  flat.lineTo(3.1, 5.9);
  h.r.stroke(&flat);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(h.at(x, 5), x >= 3 && x <= 12 ? 255 : 0) << x;
  EXPECT_EQ(h.at(5, 4) + h.at(5, 6), 0);
}

TEST(RasterizerPaint, DashedHairline) {
  PaintCanvas c(16, 4, mono8);
  RasterVectorPath line;
  line.moveTo(0.5, 1.5);
  line.lineTo(12.5, 1.5);
  double dash[2] = {3, 2};
  c.r.setDash(0, dash, 2);
  c.r.stroke(&line);
  // Pieces 0.5..3.5, 5.5..8.5, 10.5..12.5.
  const char* expect = "1111011110111000";
  // Both end pixels of a piece are painted, so a dash of length 3 lights four pixels: 0.5..3.5
  // covers 0 to 3, and only pixel 4 stays dark before the next piece starts at 5.5.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(c.at(x, 1) != 0, expect[x] == '1') << x;
}

TEST(RasterizerPaint, MinimumLineWidthWidensThinStrokes) {
  RasterVectorPath line;
  line.moveTo(1, 5.5);
  line.lineTo(9, 5.5);
  PaintCanvas thin(12, 12, rgb8);
  thin.r.state->lineWidth = 0.2;
  thin.r.stroke(&line);
  // The stroke covers only 5.4 to 5.6, yet without anti-aliasing the row it touches is painted in
  // full.
  EXPECT_EQ(thin.at(5, 5), 255);
  EXPECT_EQ(thin.at(5, 4) + thin.at(5, 6), 0);
  PaintCanvas wide(12, 12, rgb8);
  wide.r.state->lineWidth = 0.2;
  wide.r.minLineWidth = 3;  // outlined at 3 device pixels: 4.0 .. 7.0
  wide.r.stroke(&line);
  EXPECT_EQ(wide.at(5, 4), 255);
  EXPECT_EQ(wide.at(5, 6), 255);
  EXPECT_EQ(wide.at(5, 2), 0);
}

TEST(RasterizerPaint, FillsWithRulesClipsAndAntialiasing) {
  RasterVectorPath ring;
  paintRect(ring, 1, 1, 9, 9);
  paintRect(ring, 3, 3, 7, 7);
  PaintCanvas nz(10, 10, mono8), eo(10, 10, mono8);
  // Both rectangles wind the same way, so the centre has winding number 2: non-zero fills it,
  // while even-odd leaves a hole. Pixel (2, 5) lies inside the outer rectangle only and is painted
  // under either rule.
  nz.r.fill(&ring, false);
  eo.r.fill(&ring, true);
  EXPECT_EQ(nz.at(5, 5), 255);
  EXPECT_EQ(eo.at(5, 5), 0);
  EXPECT_EQ(eo.at(2, 5), 255);
  EXPECT_EQ(eo.at(0, 0), 0);

  // A clip path leaves the part outside it alone.
  PaintCanvas clipped(10, 10, mono8);
  RasterVectorPath tri;
  tri.moveTo(0, 0);
  tri.lineTo(10, 0);
  tri.lineTo(0, 10);
  tri.close(false);
  clipped.r.clipToPath(tri, 0);
  RasterVectorPath all;
  paintRect(all, 0, 0, 10, 10);
  clipped.r.fill(&all, false);
  // The triangle keeps points with x + y < 10, so pixel (1, 1) is inside it and (8, 8) is not.
  EXPECT_EQ(clipped.at(1, 1), 255);
  EXPECT_EQ(clipped.at(8, 8), 0);

  // Anti-aliased: half-covered pixels get partial values; the alpha plane follows.
  PaintCanvas aa(10, 10, mono8, true, true);
  RasterVectorPath half;
  paintRect(half, 2, 2, 6.5, 8);
  aa.r.fill(&half, false);
  EXPECT_EQ(aa.at(4, 4), 255);
  // The alpha plane has one byte per pixel and rows of 10 bytes, so the index is y * 10 + x.
  // Column 6 is covered only from 6.0 to 6.5, hence a value strictly between 0 and 255.
  EXPECT_EQ(aa.bitmap.alpha[4 * 10 + 4], 255);
  EXPECT_GT(aa.bitmap.alpha[4 * 10 + 6], 0);
  EXPECT_LT(aa.bitmap.alpha[4 * 10 + 6], 255);
  EXPECT_EQ(aa.bitmap.alpha[4 * 10 + 8], 0);
  EXPECT_EQ(aa.at(8, 4), 0);

  // Outside the clip rectangle nothing is painted and nothing is scanned.
  PaintCanvas out(10, 10, mono8);
  RasterVectorPath far;
  paintRect(far, 20, 20, 30, 30);
  EXPECT_TRUE(out.r.isPathOutsideClip(&far));
  // A path wholly outside the clip is a success with nothing to do, not an error.
  EXPECT_EQ(out.r.fill(&far, false), rasterOk);
}

TEST(RasterizerPaint, BlendsThatCannotChangeTheTargetAreSkipped) {
  RasterVectorPath box;
  paintRect(box, 0, 0, 4, 4);
  // White multiplied into a pixel gives that pixel back, so at alpha 1.0 the fill is skipped,
  // while at 0.99 it is still drawn. The colour stays black either way, which is why the alpha
  // byte of pixel (1, 1), index 5, is what tells the two apart.
  for (double alpha : {1.0, 0.99}) {
    PaintCanvas c(4, 4, rgb8, false, true);  // alpha plane 0: any drawing shows in it
    c.r.state->blendFunction = rasterBlendMultiply;
    c.r.state->fillAlpha = alpha;
    c.r.fill(&box, false);
    EXPECT_EQ(c.bitmap.alpha[5] != 0, alpha != 1.0) << alpha;
  }
}

TEST(RasterizerPaint, ThinFillsUnderStrokeAdjust) {
  PaintCanvas c(200, 40, mono8);
  RasterVectorPath line;
  line.moveTo(0, 10);
  line.lineTo(100, 10);
  line.lineTo(100, 10);
  line.lineTo(0, 10);
  EXPECT_EQ(c.r.adjustThinFill(&line), &line);  // stroke adjustment off
  c.r.state->strokeAdjust = 1;
  // A path other than the argument is a new one that the caller must delete; when the argument
  // itself comes back there is nothing extra to free.
  std::unique_ptr<RasterVectorPath> bar(c.r.adjustThinFill(&line));
  ASSERT_NE(bar.get(), &line);
  // Half the bar's thickness, about 0.1, so the bar runs from about 9.9 to 10.1.
  double h = 0.1414 / std::sqrt(2.0);
  ASSERT_EQ(bar->length, 5);
  EXPECT_DOUBLE_EQ(bar->points[0].x, 0);
  EXPECT_DOUBLE_EQ(bar->points[0].y, 10 - h);
  EXPECT_DOUBLE_EQ(bar->points[1].x, 100);
  EXPECT_DOUBLE_EQ(bar->points[2].y, 10 + h);
  EXPECT_DOUBLE_EQ(bar->points[3].x, 0);
  // The first hint pairs indexes 0 and 2, where the bar's two long sides start; the second begins
  // at index 1 and reaches the closing point, 4.
  ASSERT_EQ(bar->hintCount, 2);
  EXPECT_EQ(bar->hints[0].ctrl0, 0);
  EXPECT_EQ(bar->hints[0].ctrl1, 2);
  EXPECT_EQ(bar->hints[1].ctrl0, 1);
  EXPECT_EQ(bar->hints[1].lastPoint, 4);
  // An open rectangle is closed and hinted in place.
  RasterVectorPath box;
  box.moveTo(0, 0);
  box.lineTo(10, 0);
  box.lineTo(10, 5);
  box.lineTo(0, 5);
  EXPECT_EQ(c.r.adjustThinFill(&box), &box);
  EXPECT_EQ(box.length, 5);
  EXPECT_EQ(box.hintCount, 2);
  // Filled, the bar becomes one whole pixel row.
  c.r.fill(&line, false);
  // The unadjusted bar would straddle y = 10 and touch rows 9 and 10. Counting painted pixels in
  // one column shows that it was moved onto a single row.
  int rows = 0;
  for (int y = 0; y < 40; ++y) rows += c.at(50, y) != 0;
  EXPECT_EQ(rows, 1);
}

TEST(RasterizerPaint, BoxVisibility) {
  PaintCanvas c(100, 100, mono8);
  c.r.state->lineWidth = 10;
  c.r.state->lineJoin = 0;
  c.r.state->miterLimit = 10;
  // Grown by 10 * 5 + 1 = 51 on each side.
  EXPECT_TRUE(c.r.isBoxVisible(true, nullptr, 150, 150, 160, 160));
  // 152 - 51 = 101 is past the clip, which ends at 100, while 150 - 51 = 99 still reaches its last
  // pixel. Without the stroke flag, as in the next check, the box isn't grown at all.
  EXPECT_FALSE(c.r.isBoxVisible(true, nullptr, 152, 152, 160, 160));
  EXPECT_FALSE(c.r.isBoxVisible(false, nullptr, 150, 150, 160, 160));
  const double shift[6] = {1, 0, 0, 1, -100, -100};
  // The matrix moves the box to 50..60 before it is tested against the clip.
  EXPECT_TRUE(c.r.isBoxVisible(false, shift, 150, 150, 160, 160));
  c.r.clipToRect(10, 10, 10, 10);  // empty
  EXPECT_FALSE(c.r.isBoxVisible(false, nullptr, 0, 0, 50, 50));
}
