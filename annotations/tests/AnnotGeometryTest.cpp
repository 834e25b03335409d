// Rectangles, quads and edges in PDF units; the handles of a box in pixels.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "annotations/AnnotGeometry.h"
#include "text/CTextSelection.h"

using kv::annot::PixelPoint;
using kv::annot::PixelRect;

TEST(AnnotGeometryTest, RectsOverlap) {
  struct {
    CPDFRect a, b;
    bool overlap;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 10, 20, 20}, true},  // a corner
      {{0, 0, 10, 10}, {10, 0, 20, 10}, true},   // an edge
      {{0, 0, 10, 10}, {10.001, 0, 20, 10}, false}, {{0, 0, 10, 10}, {2, 2, 3, 3}, true},
      {{0, 0, 10, 10}, {0, -5, 10, -0.001}, false}, {{0, 0, 10, 10}, {-5, -5, -1, -1}, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(RectsOverlap(c.a, c.b), c.overlap);
    EXPECT_EQ(RectsOverlap(c.b, c.a), c.overlap);
  }
}

TEST(AnnotGeometryTest, QuadBounds) {
  CParallelogram q = {10, 10, 0, 5, 20, -2};
  CPDFRect r = TransformedRectBounds(q);
  EXPECT_EQ(r.x1, 10);
  EXPECT_EQ(r.y1, 8);
  EXPECT_EQ(r.x2, 30);
  EXPECT_EQ(r.y2, 15);
  CParallelogram turned = {0, 0, -3, 4, 8, 6};
  r = TransformedRectBounds(turned);
  EXPECT_EQ(r.x1, -3);
  EXPECT_EQ(r.y1, 0);
  EXPECT_EQ(r.x2, 8);
  EXPECT_EQ(r.y2, 10);
}

TEST(AnnotGeometryTest, PointLeftOfEdge) {
  struct {
    double px, py, x1, y1, x2, y2;
    bool left;
  } cases[] = {
      // Horizontal edges: above is left when running right.
      {5, 1, 0, 0, 10, 0, true},
      {5, 1, 10, 0, 0, 0, false},
      {5, -1, 10, 0, 0, 0, true},
      // Nearly horizontal (slope under a tenth): judged by y alone, even far outside.
      {1000, 0.1, 0, 0, 100, 0.5, true},
      {-1000, -0.1, 0, 0, 100, 0.5, false},
      // Vertical edges: running down, right of it is left.
      {1, 5, 0, 10, 0, 0, true},
      {-1, 5, 0, 10, 0, 0, false},
      {-1, 5, 0, 0, 0, 10, true},
      // Nearly vertical but dx above 0.001: the cross product decides.
      {0.2, 50, 0, 0, 0.5, 100, true},
      {0.3, 50, 0, 0, 0.5, 100, false},
      // On the line: behind the start counts as right.
      {5, 5, 0, 0, 10, 10, true},
      {-5, -5, 0, 0, 10, 10, false},
      // A diagonal edge.
      {0, 10, 0, 0, 10, 10, true},
      {10, 0, 0, 0, 10, 10, false},
      // A point edge.
      {1, 1, 3, 3, 3, 3, true},
  };
  for (auto& c : cases)
    EXPECT_EQ(PointLeftOfEdge(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.left)
        << c.px << "," << c.py << " edge " << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  // Numbers that are no numbers answer without a fault.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  PointLeftOfEdge(nan, 0, 0, 0, 1, 1);
  PointLeftOfEdge(0, 0, inf, 0, -inf, 1);
  PointLeftOfEdge(0, 0, 0, nan, 0, 1);
}

TEST(AnnotGeometryTest, HandleHitTest) {
  const PixelRect r = {0, 0, 100, 50};
  struct {
    int x, y, hit;
  } cases[] = {
      {49, 0, 4},
      {104, 25, 5},
      {50, 25, 8},
      {0, 0, 0},
      {100, 0, 1},
      {100, 50, 2},
      {0, 50, 3},
      {50, 50, 6},
      {0, 25, 7},
      {-5, -5, 0},
      {4, 4, 0},
      {5, 5, 8},
      {95, 45, 2},
      {94, 44, 8},
      // The body reaches 5 pixels out: left and top edges inside, right and bottom outside.
      {-5, 12, 8},
      {-6, 12, -1},
      {20, -5, 8},
      {20, -6, -1},
      {104, 12, 8},
      {105, 12, -1},
      {20, 54, 8},
      {20, 55, -1},
  };
  for (auto& c : cases) EXPECT_EQ(HitTestRectHandles(r, PixelPoint{c.x, c.y}), c.hit) << c.x << "," << c.y;
  // Handles come in their order: the first whose square holds the point.
  const PixelRect small = {0, 0, 6, 6};
  EXPECT_EQ(HitTestRectHandles(small, PixelPoint{3, 3}), 0);
  // Coordinates at the ends of int do not overflow.
  const PixelRect huge = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  EXPECT_EQ(HitTestRectHandles(huge, PixelPoint{0, 0}), 8);
  EXPECT_TRUE(kv::annot::IsNearPoint(10, 10, 5, 14));
  EXPECT_FALSE(kv::annot::IsNearPoint(10, 10, 15, 10));
}

TEST(AnnotGeometryTest, HandlePoints) {
  const PixelRect r = {10, 20, 31, 41};
  const PixelPoint expected[8] = {{10, 20}, {31, 20}, {31, 41}, {10, 41},
                                  {20, 20}, {31, 30}, {20, 41}, {10, 30}};
  for (int n = 0; n < 8; ++n) {
    const PixelPoint p = kv::annot::HandlePoint(r, n);
    EXPECT_EQ(p.x, expected[n].x) << n;
    EXPECT_EQ(p.y, expected[n].y) << n;
  }
  const PixelRect n = kv::annot::Normalized(PixelRect{31, 41, 10, 20});
  EXPECT_EQ(n.left, 10);
  EXPECT_EQ(n.bottom, 41);
}
