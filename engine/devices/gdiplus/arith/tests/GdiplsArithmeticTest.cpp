// The GDI+ device's arithmetic on plain numbers: line styles, thin rectangles, placement,
// tile grids, index maps and path conversion.
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/graphics/GfxPathData.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/arith/GdiplsLineStyle.h"
#include "engine/devices/gdiplus/arith/GdiplsMaskMath.h"
#include "engine/devices/gdiplus/arith/GdiplsPathConversion.h"
#include "engine/rasterizer/RasterVectorPath.h"

TEST(GdiplsLineStyle, WidthsScaleWithTheMatrix) {
  const double doubled[6] = {2, 0, 0, 2, 0, 0};
  const double quarterTurn[6] = {0, 3, -3, 0, 0, 0};
  EXPECT_DOUBLE_EQ(1.5 * lineScaleFactor(doubled), 3.0);
  EXPECT_DOUBLE_EQ(1.5 * lineScaleFactor(quarterTurn), 4.5);
  EXPECT_EQ(deviceFlatness(0), 1.0);
  EXPECT_EQ(deviceFlatness(3), 3.0);
}

TEST(GdiplsLineStyle, DashesInDevicePixelsKeepTwentyAndRaiseShortOnes) {
  std::vector<double> dash(25, 3.0);
  dash[0] = 0.2;
  double out[20], phase;
  ASSERT_EQ(scaleDashToDevice(dash.data(), 25, 0.2, 1.0, out, &phase), 20);
  EXPECT_EQ(out[0], 1.0);  // raised
  EXPECT_EQ(out[1], 3.0);
  EXPECT_DOUBLE_EQ(phase, 0.2);  // the phase is not raised
  ASSERT_EQ(scaleDashToDevice(dash.data(), 2, 1.5, 2.0, out, &phase), 2);
  EXPECT_EQ(out[1], 6.0);
  EXPECT_EQ(phase, 3.0);
}

TEST(GdiplsLineStyle, PenDashPatternsInPenWidths) {
  struct Case {
    std::vector<double> dash;
    double width;
    int cap;
    double phase;
    std::vector<float> expected;
    float offset;
  } cases[] = {
      {{3}, 1.0, 0, 0, {3, 3}, 0},              // an odd count repeats its last length
      {{2, 1, 3}, 1.0, 0, 0, {2, 1, 3, 3}, 0},  //
      {{6, 4}, 2.0, 2, 0, {4, 1}, 0},           // projecting caps: dash + 1, gap - 1 (in pen widths)
      {{6, 2}, 2.0, 2, 0, {3, 1}, 0},           // a gap of one pen width is left alone
      {{4, 2}, 0.3, 0, 1.5, {4, 2}, 1.5f},      // thin pens: pixels, offset = phase in pixels
      {{4, 2}, 4.0, 0, 2.0, {1, 0.5f}, 0.5f},   // offset in pen widths
  };
  for (const Case& c : cases) {
    float out[21], offset = -1;
    int n = gdiplusDashPattern(c.dash.data(), (int)c.dash.size(), c.phase, c.width, c.cap, out, &offset);
    EXPECT_EQ(std::vector<float>(out, out + n), c.expected) << c.dash.size() << " lengths, width " << c.width;
    EXPECT_FLOAT_EQ(offset, c.offset);
  }
  std::vector<double> many(25, 2.0);
  float out[21], offset;
  EXPECT_EQ(gdiplusDashPattern(many.data(), 25, 0, 1, 0, out, &offset), 21);  // 20 kept, odd count: one more
}

TEST(GdiplsLineStyle, OpacityChangesUnderABlendMode) {
  EXPECT_DOUBLE_EQ(blendedOpacity(blendMultiply, 1.0, 0.5), 127 / 255.0);
  EXPECT_DOUBLE_EQ(blendedOpacity(blendScreen, 1.0, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(blendedOpacity(nullptr, 1.0, 0.5), 0.5);
}

TEST(GdiplsLineStyle, ColorComponentsBecomeBytes) {
  EXPECT_EQ(colorComponentByte(0), 0);
  EXPECT_EQ(colorComponentByte(0x10000), 255);
  EXPECT_EQ(colorComponentByte(0x8000), 128);
  EXPECT_EQ(colorComponentByte(-0x10000), 0);  // out of range stays a byte
  EXPECT_EQ(colorComponentByte(0x20000), 255);
}

namespace {

bool thin(std::vector<GdiplsPointF> p, GdiplsRectF* r = nullptr) {
  std::vector<unsigned char> types(p.size(), 1);
  types[0] = 0;
  return thinRectFromPoints(p.data(), types.data(), (int)p.size(), r);
}

}  // namespace

TEST(GdiplsGeometry, ThinRectanglesBecomeLines) {
  GdiplsRectF r;
  ASSERT_TRUE(thin({{10, 20}, {310, 20}, {310, 21.5f}, {10, 21.5f}, {10, 20}}, &r));
  EXPECT_EQ(r.w, 300);
  EXPECT_EQ(r.h, 1.5f);
  GdiplsPointF from, to;
  float pen;
  thinRectLine(r, &from, &to, &pen);
  EXPECT_EQ(pen, 2.0f);  // (int)(1.5 + 0.5)
  EXPECT_EQ(from.x, 10);
  EXPECT_EQ(to.x, 310);
  EXPECT_EQ(from.y, 20.75f);

  EXPECT_TRUE(thin({{10, 20}, {10, 320}, {11, 320}, {11, 20}}));             // vertical first edge, 4 points
  EXPECT_FALSE(thin({{10, 20}, {310, 20}, {310, 30}, {10, 30}}));            // 10 thick
  EXPECT_FALSE(thin({{10, 20}, {310, 20}, {310, 21}, {10, 21}, {11, 20}}));  // fifth point off
  EXPECT_FALSE(thin({{10, 20}, {310, 20}, {311, 21}, {10, 21}}));            // not a rectangle
  EXPECT_FALSE(thin({{10, 20}, {310, 20}, {310, 21}}));                      // three points
  std::vector<GdiplsPointF> p = {{10, 20}, {310, 20}, {310, 21}, {10, 21}};
  unsigned char types[4] = {0, 1, 0, 1};  // a second start point
  EXPECT_FALSE(thinRectFromPoints(p.data(), types, 4, nullptr));
}

TEST(GdiplsGeometry, ImagesSnapToWholePixels) {
  GdiplsPoint c[4];
  bool rotated;
  const double singular[6] = {0, 0, 0, 0, 5, 5};
  EXPECT_FALSE(imagePlacementCorners(singular, c, &rotated));

  const double plain[6] = {100, 0, 0, 50, 10.4, 20.6};
  ASSERT_TRUE(imagePlacementCorners(plain, c, &rotated));
  EXPECT_FALSE(rotated);
  EXPECT_EQ(c[0].x, 10);
  EXPECT_EQ(c[0].y, 21);
  EXPECT_EQ(c[1].x, 110);
  EXPECT_EQ(c[1].y, 21);
  EXPECT_EQ(c[2].x, 10);
  EXPECT_EQ(c[2].y, 71);
  GdiplsRect box = boundsOfPoints(c);
  EXPECT_EQ(box.w, 100);
  EXPECT_EQ(box.h, 50);

  const double turned[6] = {0, 100, -50, 0, 10, 20};
  ASSERT_TRUE(imagePlacementCorners(turned, c, &rotated));
  EXPECT_TRUE(rotated);
  // The unit square's corners (1, 0) and (0, 1) land where the matrix sends them.
  EXPECT_EQ(c[1].x, 10);
  EXPECT_EQ(c[1].y, 120);
  EXPECT_EQ(c[2].x, -40);
  EXPECT_EQ(c[2].y, 20);

  const double huge[6] = {1e30, 0, 0, 1e30, -1e30, 1e30};
  EXPECT_TRUE(imagePlacementCorners(huge, c, &rotated));  // saturated, no overflow
}

TEST(GdiplsGeometry, LargeImagesAreDrawnInPieces) {
  GdiplsTileSplit s = imageDrawSplit(32, 100, 100);
  EXPECT_EQ(s.columns, 1);
  EXPECT_EQ(s.rows, 1);
  s = imageDrawSplit(32, 200000, 10);  // 800,000-byte rows: columns
  EXPECT_EQ(s.columns, 2);
  EXPECT_EQ(s.rows, 8);                // each column strip still 4 MB: rows as well
  s = imageDrawSplit(24, 1000, 1000);  // 3000-byte rows, 3 MB in all: row strips only
  EXPECT_EQ(s.columns, 1);
  EXPECT_EQ(s.rows, 6);
  EXPECT_LE(3000LL * 1000 / s.rows, 0x80000);
  EXPECT_GT(3000LL * 1000 / (s.rows - 1), 0x80000);

  GdiplsPoint p[3] = {{10, 10}, {110, 10}, {10, 60}};
  GdiplsPoint k = gridCorner(p, 1, 1, 3, 2);
  EXPECT_EQ(k.x, 10 + 100 / 3);
  EXPECT_EQ(k.y, 10 + 25);
}

TEST(GdiplsGeometry, CacheTileGrids) {
  const unsigned long long limit = 8388608;
  int rows, columns;
  ASSERT_TRUE(cacheTileGrid(2000ULL * 1500 * 3, limit, 24, 6000, 4096, &rows, &columns));
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 1);
  ASSERT_TRUE(cacheTileGrid(3000ULL * 3000 * 3, limit, 24, 9000, 4096, &rows, &columns));
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 2);
  // A 1-bit image 8 pixels wide and 10,000,000 rows high: one byte per row, row bands only.
  ASSERT_TRUE(cacheTileGrid(8ULL * 10000000 * 3, limit, 1, 1, 4096, &rows, &columns));
  EXPECT_EQ(columns, 1);
  EXPECT_EQ(rows, 29);
  ASSERT_TRUE(cacheTileGrid(100, limit, 8, 10, 4096, &rows, &columns));
  EXPECT_EQ(rows * columns, 1);
  EXPECT_FALSE(cacheTileGrid(1ULL << 60, limit, 24, 1 << 20, 4096, &rows, &columns));  // too many tiles

  int x0, x1;
  cacheTileColumn(1, 2, 3000, 24, 9000, &x0, &x1);
  EXPECT_EQ(x0, 1500);
  EXPECT_EQ(x1, 3000);
  cacheTileColumn(1, 3, 100, 1, 13, &x0, &x1);  // byte bounds 4..8, pixels 32..64
  EXPECT_EQ(x0, 32);
  EXPECT_EQ(x1, 64);
  cacheTileColumn(2, 3, 100, 1, 13, &x0, &x1);  // the last clipped to the width
  EXPECT_EQ(x1, 100);
  int y0, y1;
  cacheTileRow(1, 2, 1500, &y0, &y1);
  EXPECT_EQ(y0, 750);
  EXPECT_EQ(y1, 1500);
}

TEST(GdiplsGeometry, TargetBoxes) {
  const double m[6] = {1, 0, 0, -1, 0, 100};
  GdiplsRect r = targetBoxRect(m, 10.5, 10.5, 20.5, 20.5, 50, 50);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 50);
  EXPECT_TRUE(r.isEmpty());  // below the target
  r = targetBoxRect(m, 10.5, 60.5, 20.5, 70.5, 50, 50);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.w, 22 - 10);
  EXPECT_EQ(r.y, 29);
  EXPECT_EQ(r.h, 41 - 29);
}

TEST(GdiplsMaskMath, IndexMaps) {
  int map[4];
  makeIndexMap(4, 2, map);
  EXPECT_EQ(std::vector<int>(map, map + 4), (std::vector<int>{0, 1, 1, 1}));
  makeIndexMap(3, 6, map);
  EXPECT_EQ(std::vector<int>(map, map + 3), (std::vector<int>{0, 2, 5}));
  nearestIndexMap(4, 2, map);
  EXPECT_EQ(std::vector<int>(map, map + 4), (std::vector<int>{0, 0, 1, 1}));
}

namespace {

struct PathBuilder {
  GfxPathData* p = new GfxPathData();
  ~PathBuilder() { sharedPathRelease(p); }
};

}  // namespace

TEST(GdiplsPathConversion, OnePointSubpathsAndClosing) {
  createRefCountLock();
  const double id[6] = {1, 0, 0, 1, 0, 0};
  PathBuilder lone;
  lone.p->moveTo(5, 5);
  RasterVectorPath* fill = convertGfxPath(id, lone.p, true);
  EXPECT_EQ(fill->length, 0);
  delete fill;
  RasterVectorPath* stroke = convertGfxPath(id, lone.p, false);
  EXPECT_EQ(stroke->length, 1);
  delete stroke;

  // A rectangle as the re operator makes it: four points, closed.
  PathBuilder rect;
  rect.p->moveTo(0, 0);
  rect.p->lineTo(10, 0);
  rect.p->lineTo(10, 10);
  rect.p->lineTo(0, 10);
  rect.p->close();
  const double m[6] = {2, 0, 0, -2, 1, 100};
  RasterVectorPath* out = convertGfxPath(m, rect.p, true);
  ASSERT_EQ(out->length, 5);
  EXPECT_EQ(out->points[1].x, 21);
  EXPECT_EQ(out->points[2].y, 80);
  EXPECT_EQ(out->points[4].x, out->points[0].x);
  EXPECT_EQ(out->points[4].y, out->points[0].y);
  EXPECT_TRUE(out->flags[0] & rasterPathClosed);
  EXPECT_TRUE(out->flags[4] & rasterPathClosed);
  delete out;

  // Closed with its last point on the first: no second closing line.
  PathBuilder tri;
  tri.p->moveTo(0, 0);
  tri.p->lineTo(10, 0);
  tri.p->lineTo(0, 0);
  tri.p->close();
  out = convertGfxPath(id, tri.p, true);
  EXPECT_EQ(out->length, 3);
  delete out;

  PathBuilder curve;
  curve.p->moveTo(0, 0);
  curve.p->curveTo(1, 1, 2, 1, 3, 0);
  curve.p->moveTo(7, 7);  // a trailing lone point
  out = convertGfxPath(id, curve.p, true);
  ASSERT_EQ(out->length, 4);
  EXPECT_EQ(out->flags[1] & rasterPathCurve, rasterPathCurve);
  delete out;
}
