#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "engine/rasterizer/Rasterizer.h"

namespace {

struct OutlineTarget {
  RasterBitmap bitmap;
  Rasterizer r;
  explicit OutlineTarget(int size = 64)
      : bitmap(size, size, 1, mono8, false, true),
        r(&bitmap, 0, (const RasterHalftoneParams*)nullptr, nullptr) {}
};

typedef std::vector<std::pair<double, double>> Points;

// The points of subpath k of a path.
Points subpath(const RasterVectorPath& p, int k) {
  Points out;
  int n = -1;
  for (int i = 0; i < p.length; ++i) {
    if (p.flags[i] & rasterPathFirst) ++n;
    if (n == k) out.push_back({p.points[i].x, p.points[i].y});
  }
  return out;
}

int subpathCount(const RasterVectorPath& p) {
  int n = 0;
  for (int i = 0; i < p.length; ++i) n += (p.flags[i] & rasterPathFirst) ? 1 : 0;
  return n;
}

}  // namespace

TEST(RasterStrokeOutline, CapsOfAStraightSegment) {
  struct Case {
    int cap;
    Points expected;
  } cases[] = {
      {0, {{0, 1}, {0, -1}, {10, -1}, {10, 1}, {0, 1}}},
      {2, {{0, 1}, {-1, 1}, {-1, -1}, {0, -1}, {10, -1}, {11, -1}, {11, 1}, {10, 1}, {0, 1}}},
  };
  for (const Case& c : cases) {
    OutlineTarget t;
    t.r.state->lineCap = c.cap;
    RasterVectorPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    std::unique_ptr<RasterVectorPath> o(t.r.buildStrokeOutline(&path, 2));
    EXPECT_EQ(subpathCount(*o), 1);
    EXPECT_EQ(subpath(*o, 0), c.expected) << "cap " << c.cap;
    EXPECT_EQ(o->hintCount, 0);
  }
  // Round caps: two quarter-circle curves at each end reaching one half width beyond.
  OutlineTarget t;
  t.r.state->lineCap = 1;
  RasterVectorPath path;
  path.moveTo(0, 0);
  path.lineTo(10, 0);
  std::unique_ptr<RasterVectorPath> o(t.r.buildStrokeOutline(&path, 2));
  EXPECT_EQ(o->curveCount, 4);
  double xMin = 1e9, xMax = -1e9;
  for (int i = 0; i < o->length; ++i) {
    xMin = std::min(xMin, o->points[i].x);
    xMax = std::max(xMax, o->points[i].x);
  }
  EXPECT_EQ(xMin, -1);
  EXPECT_EQ(xMax, 11);
}

TEST(RasterStrokeOutline, MiterAndBevelJoins) {
  struct Case {
    double x2, y2;
    double miterLimit;
    Points join;
  } cases[] = {
      // A right angle: the miter point reaches (11, -1) (sqrt(T) = 1.414 <= 10).
      {10, 10, 10, {{10, 0}, {10, -1}, {11, -1}, {11, 0}, {10, 0}}},
      // The same under a miter limit of 1.4: a bevel.
      {10, 10, 1.4, {{10, 0}, {10, -1}, {11, 0}, {10, 0}}},
      // Turning back on itself: a bevel whatever the limit.
      {5, 0, 100, {{10, 0}, {10, -1}, {10, 1}, {10, 0}}},
  };
  for (const Case& c : cases) {
    OutlineTarget t;
    t.r.state->miterLimit = c.miterLimit;
    RasterVectorPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.lineTo(c.x2, c.y2);
    std::unique_ptr<RasterVectorPath> o(t.r.buildStrokeOutline(&path, 2));
    ASSERT_EQ(subpathCount(*o), 3);
    EXPECT_EQ(subpath(*o, 1), c.join) << c.x2 << "," << c.y2 << " limit " << c.miterLimit;
  }
}

TEST(RasterStrokeOutline, LonePointsAndClosedSubpaths) {
  for (int cap = 0; cap < 3; ++cap) {
    OutlineTarget t;
    t.r.state->lineCap = cap;
    RasterVectorPath dot;
    dot.moveTo(5, 5);
    std::unique_ptr<RasterVectorPath> o(t.r.buildStrokeOutline(&dot, 2));
    if (cap == 1) {
      EXPECT_EQ(o->curveCount, 4);
      EXPECT_EQ(o->length, 13);
      EXPECT_EQ(o->points[0].x, 6);
      EXPECT_EQ(o->points[12].x, 6);
    } else {
      EXPECT_EQ(o->length, 0) << cap;
    }
  }
  // A closed triangle: three quadrilaterals without caps, three joins, the last one at the
  // start point.
  OutlineTarget t;
  t.r.state->lineCap = 2;
  RasterVectorPath tri;
  tri.moveTo(0, 0);
  tri.lineTo(10, 0);
  tri.lineTo(0, 10);
  tri.close(false);
  std::unique_ptr<RasterVectorPath> o(t.r.buildStrokeOutline(&tri, 2));
  ASSERT_EQ(subpathCount(*o), 6);
  for (int k = 0; k < 6; k += 2) EXPECT_EQ(subpath(*o, k).size(), 5u) << k;  // no caps
  EXPECT_EQ(subpath(*o, 5)[0], std::make_pair(0.0, 0.0));
}

TEST(RasterStrokeOutline, SegmentsOutsideTheClipAreLeftOut) {
  OutlineTarget t;
  t.r.clipToRect(0, 0, 20, 20);
  RasterVectorPath path;
  path.moveTo(2, 2);
  path.lineTo(10, 2);
  path.lineTo(10, 10);
  path.moveTo(50, 50);
  path.lineTo(60, 50);
  path.lineTo(60, 60);
  std::unique_ptr<RasterVectorPath> o(t.r.buildStrokeOutline(&path, 2));
  // Two segments and their join; the far subpath adds neither segments nor a join.
  EXPECT_EQ(subpathCount(*o), 3);
  // Under a rotation the widened box must be mapped by all four corners: this segment lies
  // just outside the clip's corner along the diagonal but its stroke reaches in.
  OutlineTarget r;
  r.r.clipToRect(0, 0, 20, 20);
  double s = 0.70710678;
  r.r.state->matrix[0] = s;
  r.r.state->matrix[1] = s;
  r.r.state->matrix[2] = -s;
  r.r.state->matrix[3] = s;
  r.r.state->lineWidth = 4;
  RasterVectorPath diag;
  diag.moveTo(15, -14);
  diag.lineTo(30, -14);
  std::unique_ptr<RasterVectorPath> d(r.r.buildStrokeOutline(&diag, 4));
  EXPECT_EQ(subpathCount(*d), 1);
}

TEST(RasterStrokeOutline, StrokeAdjustHints) {
  OutlineTarget t;
  RasterVectorPath path;
  path.moveTo(0, 0);
  path.lineTo(10, 0);
  std::unique_ptr<RasterVectorPath> plain(t.r.buildStrokeOutline(&path, 2));
  EXPECT_EQ(plain->hintCount, 0);
  t.r.state->strokeAdjust = 1;
  std::unique_ptr<RasterVectorPath> o(t.r.buildStrokeOutline(&path, 2));
  // The two butt ends and the two long sides of the single segment.
  ASSERT_EQ(o->hintCount, 3);
  const int expected[3][4] = {{0, 2, 0, 1}, {0, 2, 2, 3}, {1, 3, 0, 4}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(o->hints[i].ctrl0, expected[i][0]) << i;
    EXPECT_EQ(o->hints[i].ctrl1, expected[i][1]) << i;
    EXPECT_EQ(o->hints[i].firstPoint, expected[i][2]) << i;
    EXPECT_EQ(o->hints[i].lastPoint, expected[i][3]) << i;
  }
}
