#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "engine/rasterizer/RasterSpanScanner.h"
#include "engine/rasterizer/Rasterizer.h"

namespace {

struct Style {
  int cap = 0;
  int join = 0;
  double width = 2;
  double miterLimit = 10;
  int adjust = 0;
};

// The pixels a stroke covers (plain scan conversion, clip -50..50).
std::set<std::pair<int, int>> strokePixels(const RasterVectorPath& path, const Style& st,
                                           int* crossings = nullptr, const double* matrix = nullptr) {
  RasterDrawState state(100, 100, 0, (const RasterHalftoneParams*)nullptr);
  if (matrix) {
    for (int i = 0; i < 6; ++i) state.matrix[i] = matrix[i];
  }
  RasterSpanScanner scanner(0, 0, -50, 50, -50, 50);
  scanner.addStrokedPath(path, &state, st.cap, st.join, st.adjust, 0.1, st.width, st.miterLimit);
  scanner.finish();
  if (crossings) *crossings = scanner.crossingCount;
  std::set<std::pair<int, int>> px;
  for (int y = scanner.yMin; y <= scanner.yMax; ++y) {
    int x0, x1;
    while (scanner.nextSpan(y, x0, x1)) {
      for (int x = x0; x <= x1; ++x) px.insert({x, y});
    }
  }
  return px;
}

bool has(const std::set<std::pair<int, int>>& px, int x, int y) { return px.count({x, y}) != 0; }

int rowMaxX(const std::set<std::pair<int, int>>& px, int y) {
  int m = -1000;
  for (auto& p : px) {
    if (p.second == y && p.first > m) m = p.first;
  }
  return m;
}

int rowMinX(const std::set<std::pair<int, int>>& px, int y) {
  int m = 1000;
  for (auto& p : px) {
    if (p.second == y && p.first < m) m = p.first;
  }
  return m;
}

}  // namespace

TEST(RasterStroke, CapsOfAHorizontalSegment) {
  RasterVectorPath line;
  line.moveTo(0.5, 0.5);
  line.lineTo(10.5, 0.5);
  struct Case {
    int cap;
    int minX, maxX;
  };
  // Width 2 around y 0.5: rows -1..1 for every cap; the caps decide the ends.
  for (const Case& c : {Case{0, 0, 10}, Case{2, -1, 11}, Case{1, -1, 11}}) {
    Style st;
    st.cap = c.cap;
    auto px = strokePixels(line, st);
    EXPECT_EQ(rowMinX(px, 0), c.minX) << c.cap;
    EXPECT_EQ(rowMaxX(px, 0), c.maxX) << c.cap;
    EXPECT_TRUE(has(px, 5, -1) && has(px, 5, 1)) << c.cap;
    EXPECT_FALSE(has(px, 5, -2) || has(px, 5, 2)) << c.cap;
  }
}

TEST(RasterStroke, MiterBecomesBevelAtTheLimitAndOnReversal) {
  RasterVectorPath corner;
  corner.moveTo(0.5, 0.5);
  corner.lineTo(20.5, 0.5);
  corner.lineTo(20.5, 20.5);
  Style st;
  st.width = 10;
  auto miter = strokePixels(corner, st);  // ratio sqrt(2) within the limit
  EXPECT_TRUE(has(miter, 25, -5));        // the miter point's pixel, (25.5, -4.5)
  st.miterLimit = 1.4;
  auto bevel = strokePixels(corner, st);
  EXPECT_FALSE(has(bevel, 25, -5));
  EXPECT_TRUE(has(bevel, 22, -3));
  st.join = 1;  // round: between the two
  auto round = strokePixels(corner, st);
  EXPECT_FALSE(has(round, 25, -5));
  EXPECT_TRUE(has(round, 23, -3));

  // An exact reversal never gets a miter spike, whatever the limit.
  RasterVectorPath back;
  back.moveTo(0.5, 0.5);
  back.lineTo(10.5, 0.5);
  back.lineTo(0.5, 0.5);
  Style rev;
  rev.miterLimit = 1e6;
  auto px = strokePixels(back, rev);
  EXPECT_LE(rowMaxX(px, 0), 11);
}

TEST(RasterStroke, ZeroLengthSubpathsAndDots) {
  RasterVectorPath dot;
  dot.moveTo(10.5, 10.5);
  dot.lineTo(10.5, 10.5);
  for (int cap : {0, 1, 2}) {
    Style st;
    st.cap = cap;
    st.width = 4;
    int crossings = 0;
    auto px = strokePixels(dot, st, &crossings);
    if (cap == 1) {
      EXPECT_TRUE(has(px, 10, 10) && has(px, 8, 10) && has(px, 12, 10) && has(px, 10, 8));
      EXPECT_FALSE(has(px, 8, 8));  // a disc, not a square
      EXPECT_FALSE(has(px, 13, 10));
    } else {
      EXPECT_EQ(crossings, 0) << cap;
    }
  }
  // A lone moveTo with round caps is a dot too.
  RasterVectorPath lone;
  lone.moveTo(0.5, 0.5);
  Style st;
  st.cap = 1;
  EXPECT_TRUE(has(strokePixels(lone, st), 0, 0));
}

TEST(RasterStroke, ClosedSubpathsGetTheClosingJoin) {
  RasterVectorPath square;
  square.moveTo(0.5, 0.5);
  square.lineTo(10.5, 0.5);
  square.lineTo(10.5, 10.5);
  square.lineTo(0.5, 10.5);
  Style st;
  st.width = 4;
  auto open = strokePixels(square, st);
  square.close(false);
  auto closed = strokePixels(square, st);
  // The corner at the start: open, the butt ends leave the outer corner empty; closed, the
  // miter of the closing join fills it.
  EXPECT_FALSE(has(open, -1, -1));
  EXPECT_TRUE(has(closed, -1, -1));
  EXPECT_TRUE(has(closed, 12, 12) && has(open, 12, 12));
}

TEST(RasterStroke, StrokeAdjustGivesOnePixelColumn) {
  RasterVectorPath line;
  line.moveTo(10.3, 2);
  line.lineTo(10.3, 8);
  Style st;
  st.width = 1;
  auto plain = strokePixels(line, st);
  EXPECT_TRUE(has(plain, 9, 5) && has(plain, 10, 5));
  st.adjust = 1;
  auto adjusted = strokePixels(line, st);
  for (int y = 2; y < 8; ++y) {
    EXPECT_TRUE(has(adjusted, 10, y)) << y;
    EXPECT_FALSE(has(adjusted, 9, y) || has(adjusted, 11, y)) << y;
  }
}

TEST(RasterStroke, OutsideTheClipAddsNothing) {
  RasterVectorPath path;
  path.moveTo(100, 100);
  path.lineTo(200, 100);
  path.curveTo(250, 100, 250, 150, 200, 150);
  path.close(false);
  Style st;
  st.cap = 1;
  st.join = 1;
  int crossings = -1;
  strokePixels(path, st, &crossings);
  EXPECT_EQ(crossings, 0);

  // Under a 45 degree rotation two opposite corners of a segment's box both land right of
  // the clip, yet the segment starts at the origin: it must not be culled.
  const double c45 = std::sqrt(0.5);
  const double rotate[6] = {c45, c45, -c45, c45, 0, 0};
  RasterVectorPath diag;
  diag.moveTo(0, 0);
  diag.lineTo(100, -100);
  Style thin;
  auto px = strokePixels(diag, thin, nullptr, rotate);
  EXPECT_TRUE(has(px, 10, 0));
}

TEST(RasterStroke, CurvesAreStrokedAlongTheirChords) {
  // A half circle of radius 20 around (0, 0), from (20, 0) to (-20, 0), width 2.
  RasterVectorPath arc;
  double k = 0.55228475 * 20;
  arc.moveTo(20, 0);
  arc.curveTo(20, k, k, 20, 0, 20);
  arc.curveTo(-k, 20, -20, k, -20, 0);
  Style st;
  auto px = strokePixels(arc, st);
  EXPECT_TRUE(has(px, 0, 20) && has(px, 0, 19));
  EXPECT_TRUE(has(px, 14, 14));
  EXPECT_FALSE(has(px, 0, 10));
  EXPECT_FALSE(has(px, 0, 23));
  EXPECT_FALSE(has(px, 0, -2));
}
