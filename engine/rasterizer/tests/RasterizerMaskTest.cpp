/*
 * Paints one-component masks and glyph bitmaps through Rasterizer onto grey canvases and compares
 * the pixels with boxes, spans or a second painting. Mask rows come from a callback whose state
 * object counts the calls, which lets the tests tell a mask that was skipped from one that was
 * read and left no mark. The matrix takes the unit square to the device, with the first mask row
 * at its origin edge. Painted pixels are expected as 255 on a canvas that starts at 0. Rotated
 * masks are checked against a geometric model of the parallelogram, with some slack at its
 * corners.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterGlyphImage.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/tests/RasterImageTestSupport.h"

using namespace rastertest;

namespace {

// The horizontal extent of the parallelogram of mat at height y (false when the line misses).
bool spanAt(const double* m, double y, double& xl, double& xr) {
  // The corners go round the outline, from the origin along the rows' direction first, so that
  // corner i and corner i + 1 always share an edge.
  double vx[4] = {m[4], m[2] + m[4], m[0] + m[2] + m[4], m[0] + m[4]};
  double vy[4] = {m[5], m[3] + m[5], m[1] + m[3] + m[5], m[1] + m[5]};
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    double x0 = vx[i], y0 = vy[i], x1 = vx[(i + 1) % 4], y1 = vy[(i + 1) % 4];
    // Level edges are skipped, as the division below would be by zero; their end points are still
    // found through the two neighbouring edges.
    if ((y < std::min(y0, y1)) || (y > std::max(y0, y1)) || y0 == y1) continue;
    double x = x0 + (y - y0) * (x1 - x0) / (y1 - y0);
    // The first crossing sets both ends whatever they held before. When no edge is crossed, xl and
    // xr keep the caller's values.
    if (!any || x < xl) xl = x;
    if (!any || x > xr) xr = x;
    any = true;
  }
  return any;
}

}  // namespace

TEST(RasterizerMask, ResampleExamples) {
  struct Case {
    std::vector<std::vector<unsigned char>> rows;
    int sW, sH;
    std::vector<unsigned char> expected;
  } cases[] = {
      {{{1, 1, 0, 0}}, 2, 1, {255, 0}},                    // boxes of two columns
      {{{1, 0, 1}}, 2, 1, {255, 127}},                     // boxes of one and two columns
      {{{1, 0}, {1, 1}}, 1, 1, {191}},                     // one box of four, sum 3
      {{{1}, {0}}, 2, 1, {127, 127}},                      // rows summed, columns repeated
      {{{1, 0}}, 4, 2, {255, 255, 0, 0, 255, 255, 0, 0}},  // replication
      {{{2, 0}}, 2, 1, {255, 0}},                          // any non-zero sample paints
  };
  for (const Case& c : cases) {
    Canvas cv(4, 4, mono8);
    MaskRows m;
    m.rows = c.rows;
    int w = (int)c.rows[0].size(), h = (int)c.rows.size();
    std::unique_ptr<RasterBitmap> s(cv.r.resampleMask(MaskRows::next, &m, w, h, c.sW, c.sH));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->width, c.sW);
    ASSERT_EQ(s->height, c.sH);
    // Rows must be packed without padding, since the comparison below reads sW * sH bytes in one
    // run.
    ASSERT_EQ(s->rowSize, c.sW);
    std::vector<unsigned char> got(s->data, s->data + c.sW * c.sH);
    // Shares of 255 are truncated: one painted column of two is 127.5 and gives 127, three samples
    // of four are 191.25 and give 191.
    EXPECT_EQ(got, c.expected) << w << "x" << h << " -> " << c.sW << "x" << c.sH;
    // Each source row is asked for once, whether the mask is shrunk or enlarged.
    EXPECT_EQ(m.calls, h);
  }
}

TEST(RasterizerMask, AxisAlignedBoxesAndGlyphRounding) {
  struct Case {
    double mat[6];
    bool glyph;
    int x0, x1, y0, y1;  // painted, inclusive
  } cases[] = {
      {{3.2, 0, 0, 2.5, 10.6, 20.7}, false, 10, 13, 20, 23},
      {{3.2, 0, 0, 2.5, 10.6, 20.7}, true, 11, 13, 21, 22},
      {{0.2, 0, 0, 2, 10.1, 5}, true, 10, 10, 5, 6},  // rounds to no width: one column
      {{3.2, 0, 0, -2.5, 10.6, 23.2}, false, 10, 13, 20, 23},
      // On whole pixels a mask covers exactly its own pixels, upright or flipped.
      {{4, 0, 0, 3, 10, 20}, false, 10, 13, 20, 22},
      {{4, 0, 0, -3, 10, 23}, false, 10, 13, 20, 22},
      {{4.004, 0, 0, 3.004, 10, 20}, false, 10, 13, 20, 22},
      {{4.02, 0, 0, 3.02, 10, 20}, false, 10, 14, 20, 23},
  };
  // A plain mask covers each pixel it touches, so 10.6 to 13.8 paints columns 10 to 13. A glyph
  // rounds its edges to 11 and 14 instead and paints 11 to 13. The end 14.004 is near enough to
  // the boundary to leave column 14 clear, while 14.02 reaches into it.
  for (const Case& c : cases) {
    Canvas cv(32, 32, mono8);
    MaskRows m = fullMask(1, 1);
    ASSERT_EQ(cv.r.fillImageMask(MaskRows::next, &m, 1, 1, c.mat, c.glyph), rasterOk);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        bool in = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
        ASSERT_EQ(cv.at(x, y), in ? 255 : 0) << x << "," << y << " glyph " << c.glyph;
      }
    }
  }
}

TEST(RasterizerMask, FlippedMatrixPaintsTheFirstRowAtTheBottom) {
  for (int flip = 0; flip < 2; ++flip) {
    Canvas cv(16, 16, mono8);
    MaskRows m;
    m.rows = {{1}, {0}};
    // Both matrices cover y = 6 to 10; the flipped one starts at the lower edge, so the painted
    // first row lands in rows 8 and 9 instead of 6 and 7.
    double up[6] = {4, 0, 0, 4, 2, 6}, down[6] = {4, 0, 0, -4, 2, 10};
    cv.r.fillImageMask(MaskRows::next, &m, 1, 2, flip ? down : up, false);
    // Four rows 6..9, two for each source row; row 10 lies past the mask's edge.
    for (int y = 6; y <= 10; ++y) {
      bool painted = flip ? y == 8 || y == 9 : y <= 7;
      EXPECT_EQ(cv.at(3, y), painted ? 255 : 0) << "row " << y << " flip " << flip;
    }
  }
}

TEST(RasterizerMask, RotatedMasksLandInTheExpectedPixels) {
  const double pi = 3.14159265358979;
  for (double deg : {30.0, 90.0, 180.0 + 30.0, -60.0}) {
    double s = 12, cs = std::cos(deg * pi / 180), sn = std::sin(deg * pi / 180);
    double mat[6] = {s * cs, s * sn, -s * sn, s * cs, 20, 20};
    Canvas cv(40, 40, mono8);
    MaskRows m = fullMask(8, 8);
    ASSERT_EQ(cv.r.fillImageMask(MaskRows::next, &m, 8, 8, mat, false), rasterOk);
    EXPECT_EQ(m.calls, 8);
    for (int y = 0; y < 40; ++y) {
      double xl = 0, xr = -1;
      // The model cuts the parallelogram at the centre of the pixel row and expects each pixel
      // that this span touches to be painted.
      bool any = spanAt(mat, y + 0.5, xl, xr);
      for (int x = 0; x < 40; ++x) {
        bool in = any && x >= (int)std::floor(xl) && x <= (int)std::floor(xr);
        if ((cv.at(x, y) != 0) == in) continue;
        // Rows through a corner extend the edges past it; at most the pixels next to the
        // corner differ from the row-centre rule.
        bool nearCorner = false;
        // The corners are visited in the same order as in spanAt: the second and third add the
        // step down the rows, the third and fourth the step across the columns.
        for (int i = 0; i < 4; ++i) {
          double cx = mat[4] + (i == 1 || i == 2 ? mat[2] : 0) + (i >= 2 ? mat[0] : 0);
          double cy = mat[5] + (i == 1 || i == 2 ? mat[3] : 0) + (i >= 2 ? mat[1] : 0);
          if (std::fabs(x + 0.5 - cx) < 1.6 && std::fabs(y + 0.5 - cy) < 1.6) nearCorner = true;
        }
        ASSERT_TRUE(nearCorner) << deg << " degrees at " << x << "," << y;
      }
    }
    // The samples follow the matrix: a mask painted on its left half only.
    Canvas half(40, 40, mono8);
    MaskRows h;
    for (int i = 0; i < 8; ++i) h.rows.push_back({1, 1, 1, 1, 0, 0, 0, 0});
    half.r.fillImageMask(MaskRows::next, &h, 8, 8, mat, false);
    // The points keep at least 0.2 * 12 = 2.4 device pixels from the dividing line at u = 0.5, so
    // the rounding of an edge cannot change the result.
    for (double u : {0.1, 0.3, 0.7, 0.9}) {
      for (double v : {0.2, 0.5, 0.8}) {
        // Plain truncation serves as floor below because the rotated squares stay at positive
        // coordinates, within about 17 pixels of (20, 20).
        double x = mat[0] * u + mat[2] * v + mat[4], y = mat[1] * u + mat[3] * v + mat[5];
        EXPECT_EQ(half.at((int)x, (int)y), u < 0.5 ? 255 : 0) << deg << " u " << u << " v " << v;
      }
    }
  }
}

TEST(RasterizerMask, SingularOrInvisibleMasksReadNoRow) {
  const double singular[6] = {1, 2, 2, 4, 0, 0};
  const double outside[6] = {8, 0, 0, 8, 100, 100};
  const double rotatedOutside[6] = {6, 6, -6, 6, 100, 100};
  Canvas cv(32, 32, mono8);
  // The row source is shared by the three calls, so its zero count covers the refused mask as well
  // as the two that lie off the canvas.
  MaskRows m = fullMask(4, 4);
  EXPECT_EQ(cv.r.fillImageMask(MaskRows::next, &m, 4, 4, singular, false), singularMatrix);
  EXPECT_EQ(cv.r.fillImageMask(MaskRows::next, &m, 4, 4, outside, false), rasterOk);
  EXPECT_EQ(cv.r.fillImageMask(MaskRows::next, &m, 4, 4, rotatedOutside, false), rasterOk);
  EXPECT_EQ(m.calls, 0);
}

TEST(RasterizerMask, AsksForExactlyHRowsAndLeavesDryRowsUnpainted) {
  const double upright[6] = {4, 0, 0, 6, 0, 0};
  const double rotated[6] = {3, 3, -4, 4, 10, 2};
  for (const double* mat : {upright, rotated}) {
    Canvas cv(32, 32, mono8);
    MaskRows m = fullMask(4, 6);
    // The source gives two rows and then runs dry, yet all six calls are expected: the painter
    // keeps asking instead of stopping at the first missing row.
    m.dryAfter = 2;
    cv.r.fillImageMask(MaskRows::next, &m, 4, 6, mat, false);
    EXPECT_EQ(m.calls, 6);
    // Rows 2..5 of the mask were never delivered: the part of the box they cover stays clear.
    double x = mat[0] * 0.5 + mat[2] * 0.9 + mat[4], y = mat[1] * 0.5 + mat[3] * 0.9 + mat[5];
    // v = 0.9 falls in mask row 5 (0.9 * 6 = 5.4), which was not delivered; v = 0.1 below falls in
    // row 0, which was.
    EXPECT_EQ(cv.at((int)x, (int)y), 0);
    x = mat[0] * 0.5 + mat[2] * 0.1 + mat[4], y = mat[1] * 0.5 + mat[3] * 0.1 + mat[5];
    EXPECT_EQ(cv.at((int)x, (int)y), 255);
  }
}

TEST(RasterizerMask, ClippedMaskMatchesTheUnclippedOneInsideTheClip) {
  const double upright[6] = {20.5, 0, 0, 17.3, 3.4, 2.2};
  const double rotated[6] = {14, 9, -8, 13, 15, 1};
  for (const double* mat : {upright, rotated}) {
    MaskRows a, b;
    // The uneven column pattern makes a shift of the samples visible: a clipped painting that
    // began at the wrong column would differ from the full one.
    for (int i = 0; i < 5; ++i) a.rows.push_back({1, 0, 1, 1, 0, 1, 0});
    b = a;
    Canvas full(32, 32, mono8), clipped(32, 32, mono8);
    full.r.fillImageMask(MaskRows::next, &a, 7, 5, mat, false);
    clipped.r.clipToRect(9.5, 6, 18, 15.5);
    clipped.r.fillImageMask(MaskRows::next, &b, 7, 5, mat, false);
    EXPECT_EQ(b.calls, 5);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // The clip takes in whole pixels: 9.5 admits column 9 and 15.5 admits row 15, each with
        // the unclipped value and not a share of it. The right edge 18 ends at column 17.
        bool inClip = x >= 9 && x <= 17 && y >= 6 && y <= 15;
        int expected = inClip ? full.at(x, y) : 0;
        ASSERT_EQ(clipped.at(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(RasterizerMask, GlyphBitmapsStartAtTheRightBitWhenClipped) {
  // Twelve bits per row: 1011 0011 0101.
  unsigned char bits[4] = {0xB3, 0x50, 0xB3, 0x50};
  unsigned char bytes[24];
  for (int r = 0; r < 2; ++r) {
    // The byte form holds the same picture as the packed bits, most significant bit first, with
    // 200 for a set bit. Each packed row takes two bytes, and the last four bits of the second are
    // padding.
    for (int i = 0; i < 12; ++i) bytes[r * 12 + i] = (bits[r * 2 + i / 8] & (0x80 >> (i % 8))) ? 200 : 0;
  }
  for (int aa = 0; aa < 2; ++aa) {
    RasterGlyphImage g = {2, 1, 12, 2, aa != 0, aa ? bytes : bits, false};
    Canvas cv(32, 16, mono8);
    // The clip cuts off three columns, so painting has to begin at bit 3, in the middle of the
    // first byte. That bit is set, so a start at the wrong bit would show.
    cv.r.clipToRect(13, 0, 32, 16);
    ASSERT_EQ(cv.r.paintGlyphBitmap(12, 6, &g), rasterOk);  // top-left pixel at (10, 5)
    for (int r = 0; r < 2; ++r) {
      for (int i = 0; i < 12; ++i) {
        int x = 10 + i;
        bool set = bytes[r * 12 + i] != 0;
        // A bit paints at full strength, while an antialiased glyph passes its own coverage of 200
        // through to the canvas.
        int expected = x < 13 || !set ? 0 : (aa ? 200 : 255);
        EXPECT_EQ(cv.at(x, 5 + r), expected) << "aa " << aa << " bit " << i;
      }
    }
    EXPECT_EQ(cv.at(15, 4) + cv.at(15, 7), 0);
  }
  // A clip with a path: only the pixels inside both are painted.
  RasterGlyphImage g = {0, 0, 12, 2, false, bits, false};
  Canvas cv(32, 16, mono8);
  RasterVectorPath tri;
  tri.moveTo(0, 0);
  // The slanted edge is the line x + y = 15.5. Pixel (8, 6) has its centre at 8.5 + 6.5 = 15, just
  // inside.
  tri.lineTo(15.5, 0);
  tri.lineTo(0, 15.5);
  tri.close(false);
  cv.r.clipToPath(tri, 0);
  cv.r.paintGlyphBitmap(2, 5, &g);
  EXPECT_EQ(cv.at(2, 5), 255);  // bit 0, inside the triangle
  EXPECT_EQ(cv.at(13, 5), 0);   // bit 11 set, but outside the triangle
  EXPECT_EQ(cv.at(11, 6), 0);   // bit 9 set, but outside the triangle (11 + 6 > 15.5)
  EXPECT_EQ(cv.at(8, 6), 255);  // bit 6 set, inside
}
