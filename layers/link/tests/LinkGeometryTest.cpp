// The link layer's geometry: the side of a segment, points in quadrilateral lists, the figures
// of highlight paths, highlight colours and border rings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/document/geometry/QuadGeometry.h"
#include "layers/link/LinkGeometry.h"

namespace {

TEST(LinkGeometryTest, PointSideOfSegmentTable) {
  struct Row {
    const char* what;
    double ax, ay, bx, by, px, py;
    int side;
  } rows[] = {
      // Nearly horizontal (dx / dy > 10): only y counts, even below the slanted line.
      {"near-horizontal rightwards, above A", 0, 0, 100, 5, 50, 1, 1},
      {"near-horizontal rightwards, below A", 0, 0, 100, 5, 50, -1, 0},
      {"near-horizontal leftwards, below A", 0, 0, -100, 5, -50, -1, 1},
      {"near-horizontal leftwards, above A", 0, 0, -100, 5, -50, 1, 0},
      {"horizontal, on the line", 0, 0, 10, 0, 5, 0, 0},
      // Nearly vertical (dx <= 0.001): only x counts.
      {"near-vertical upwards, left", 0, 0, 0.0005, 100, -1, 50, 1},
      {"near-vertical upwards, right", 0, 0, 0.0005, 100, 1, 50, 0},
      {"near-vertical downwards, right", 0, 0, 0, -100, 1, -50, 1},
      {"near-vertical downwards, left", 0, 0, 0, -100, -1, -50, 0},
      // Slanted: the cross product with a tolerance of 0.05.
      {"slanted, clearly left", 0, 0, 10, 10, 5, 5.01, 1},
      {"slanted, clearly right", 0, 0, 10, 10, 5, 4.99, 0},
      {"slanted, within the tolerance above", 0, 0, 10, 10, 5, 5.004, 0},
      {"slanted, on the segment", 0, 0, 10, 10, 5, 5, 0},
      {"slanted, on the line before A", 0, 0, 10, 10, -1, -1, 0},
      {"slanted, on the line beyond B", 0, 0, 10, 10, 11, 11, 1},
      {"slanted, at B", 0, 0, 10, 10, 10, 10, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(PointSideOfSegment(r.ax, r.ay, r.bx, r.by, r.px, r.py), r.side) << r.what;
}

TEST(LinkGeometryTest, PointInQuadsTable) {
  // /QuadPoints order: upper left, upper right, lower left, lower right (PDF y upwards).
  const double box[8] = {0, 10, 10, 10, 0, 0, 10, 0};
  // A square turned by 45 degrees around (5, 5).
  const double diamond[8] = {0, 5, 5, 10, 5, 0, 10, 5};
  const double two[16] = {0, 10, 10, 10, 0, 0, 10, 0, 100, 110, 110, 110, 100, 100, 110, 100};
  struct Row {
    const char* what;
    const double* quads;
    int count;
    double x, y;
    int inside;
  } rows[] = {
      {"box, inside", box, 1, 5, 5, 1},
      {"box, right edge", box, 1, 10, 5, 1},
      {"box, corner", box, 1, 0, 0, 1},
      {"box, just outside", box, 1, 10.01, 5, 0},
      {"slanted, centre", diamond, 1, 5, 5, 1},
      {"slanted, in its box but outside", diamond, 1, 1, 1, 0},
      {"slanted, on an edge", diamond, 1, 2.5, 7.5, 0},
      {"slanted, within the tolerance of an edge", diamond, 1, 2.505, 7.5, 0},
      {"slanted, just past the tolerance", diamond, 1, 2.52, 7.5, 1},
      {"second quadrilateral", two, 2, 105, 105, 1},
      {"between two quadrilaterals", two, 2, 50, 50, 0},
      {"no list", nullptr, 3, 50, 50, 1},
      {"no quadrilaterals", box, 0, 50, 50, 1},
      {"negative count", box, -1, 50, 50, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(PointInQuads(r.quads, r.count, r.x, r.y), r.inside) << r.what;
}

TEST(LinkGeometryTest, UsableQuadCountTakesWholeQuadsOfFiniteLists) {
  std::vector<double> nine(18, 1.0);  // nine points: two whole quadrilaterals
  EXPECT_EQ(UsableQuadCount(nine.data(), 9), 2);
  EXPECT_EQ(UsableQuadCount(nine.data(), 3), 0);
  EXPECT_EQ(UsableQuadCount(nullptr, 8), 0);
  nine[5] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(UsableQuadCount(nine.data(), 9), 0);
  nine[5] = 1;
  nine[16] = std::numeric_limits<double>::infinity();  // in the ninth point, which is not used
  EXPECT_EQ(UsableQuadCount(nine.data(), 9), 2);
}

std::vector<ClientPoint> Box(int left, int top, int right, int bottom) {
  return {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
}

std::vector<QuadFigure> Figures(std::vector<std::vector<ClientPoint>> quads, bool subtitleOrder = false) {
  std::vector<ClientPoint> points;
  for (auto& q : quads) points.insert(points.end(), q.begin(), q.end());
  std::vector<QuadFigure> out;
  QuadsToFigures(points.data(), (int)points.size(), subtitleOrder, &out);
  return out;
}

void ExpectRect(const QuadFigure& f, int x, int y, int w, int h) {
  EXPECT_TRUE(f.isRect);
  EXPECT_EQ(f.x, x);
  EXPECT_EQ(f.y, y);
  EXPECT_EQ(f.width, w);
  EXPECT_EQ(f.height, h);
}

TEST(LinkGeometryTest, WordBoxesOfOneLineMerge) {
  // Heights 20 and 22, centres 110 and 110: one rectangle.
  auto merged = Figures({Box(0, 100, 50, 120), Box(55, 99, 100, 121)});
  ASSERT_EQ(merged.size(), 1u);
  ExpectRect(merged[0], 0, 99, 100, 22);
  // Height 10 beside 22: the heights differ by more than the smaller one.
  auto apart = Figures({Box(0, 105, 50, 115), Box(55, 99, 100, 121)});
  ASSERT_EQ(apart.size(), 2u);
  ExpectRect(apart[0], 0, 105, 50, 10);
  ExpectRect(apart[1], 55, 99, 45, 22);
  // Two lines stay two rectangles; three words of the first line become one.
  auto lines =
      Figures({Box(0, 100, 20, 120), Box(25, 100, 40, 120), Box(45, 101, 60, 121), Box(0, 140, 30, 160)});
  ASSERT_EQ(lines.size(), 2u);
  ExpectRect(lines[0], 0, 100, 60, 21);
  ExpectRect(lines[1], 0, 140, 30, 20);
}

TEST(LinkGeometryTest, OtherQuadrilateralsArePolygons) {
  const std::vector<ClientPoint> slanted = {{0, 10}, {10, 0}, {10, 30}, {20, 20}};
  auto subtitle = Figures({Box(0, 100, 50, 120), slanted}, true);
  ASSERT_EQ(subtitle.size(), 2u);
  ExpectRect(subtitle[0], 0, 100, 50, 20);  // the pending box goes first
  ASSERT_FALSE(subtitle[1].isRect);
  const int subtitleOrder[4] = {0, 1, 3, 2};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(subtitle[1].polygon[k].x, slanted[subtitleOrder[k]].x) << k;
    EXPECT_EQ(subtitle[1].polygon[k].y, slanted[subtitleOrder[k]].y) << k;
  }
  auto link = Figures({slanted}, false);
  ASSERT_EQ(link.size(), 1u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(link[0].polygon[k].x, slanted[k].x) << k;
  // A single word box is no line: it is drawn as its polygon.
  auto single = Figures({Box(0, 0, 10, 10)});
  ASSERT_EQ(single.size(), 1u);
  EXPECT_FALSE(single[0].isRect);
  // Fewer than four points give nothing; a fifth point is ignored.
  EXPECT_TRUE(Figures({{{1, 1}, {2, 2}, {3, 3}}}).empty());
  auto five = Figures({Box(0, 0, 10, 10), {{99, 99}}});
  EXPECT_EQ(five.size(), 1u);
}

TEST(LinkGeometryTest, QuadrilateralsAreDrawnAroundTheirCorners) {
  struct Row {
    const char* what;
    ClientPoint in[4], out[4];
  } rows[] = {
      {"top edge then bottom edge", {{0, 0}, {10, 0}, {0, 5}, {10, 5}}, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
      {"around already", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
      {"around, counter-clockwise", {{0, 5}, {10, 5}, {10, 0}, {0, 0}}, {{0, 5}, {10, 5}, {10, 0}, {0, 0}}},
      {"slanted, edges in one direction",
       {{0, 10}, {10, 0}, {10, 30}, {20, 20}},
       {{0, 10}, {10, 0}, {20, 20}, {10, 30}}},
      {"all in one point", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, {{3, 3}, {3, 3}, {3, 3}, {3, 3}}},
  };
  for (Row& r : rows) {
    PerimeterOrder(r.in);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(r.in[k].x, r.out[k].x) << r.what << " " << k;
      EXPECT_EQ(r.in[k].y, r.out[k].y) << r.what << " " << k;
    }
  }
}

TEST(LinkGeometryTest, HighlightColoursAndRings) {
  const unsigned argb = HighlightArgb(0xFFC8, 80);  // RGB(200, 255, 0) at 80 %
  EXPECT_EQ(argb, 0xCCC8FF00u);
  // Blended over white, as the highlight bitmap is before it multiplies with the page.
  const unsigned a = argb >> 24;
  auto over = [&](unsigned c) { return (c * a + 255 * (255 - a)) / 255; };
  EXPECT_EQ(over((argb >> 16) & 0xFF), 211u);
  EXPECT_EQ(over((argb >> 8) & 0xFF), 255u);
  EXPECT_EQ(over(argb & 0xFF), 51u);
  EXPECT_EQ(HighlightArgb(0xFFC8, 0) >> 24, 0u);
  EXPECT_EQ(OpaqueArgb(1, 2, 3), 0xFF010203u);
  EXPECT_EQ(BorderRingPixels(2, 144), 4);
  EXPECT_EQ(BorderRingPixels(1, 96), 1);  // 1.33 + 0.5
  EXPECT_EQ(BorderRingPixels(0, 144), 0);
  EXPECT_EQ(BorderRingPixels(1e30, 144), 1000);
  EXPECT_EQ(BorderRingPixels(std::nan(""), 144), 0);
}

}  // namespace
