#include "engine/rasterizer/RasterFlatPath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/rasterizer/RasterSnapWindow.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {
const double identityMatrix[6] = {1, 0, 0, 1, 0, 0};
}

TEST(RasterFlatPath, SegmentsCarryTheirSlopesAndFlags) {
  RasterVectorPath path;
  path.moveTo(0, 5);
  path.lineTo(10, 5);
  path.lineTo(10, 1);
  path.lineTo(14, 9);
  path.moveTo(3, 3);  // a lone point adds nothing
  RasterFlatPath flat(path, identityMatrix, 1.0);
  ASSERT_EQ(flat.length, 3);
  EXPECT_EQ(flat.segs[0].flags, (unsigned)rasterSegHorizontal);
  EXPECT_EQ(flat.segs[1].flags, (unsigned)(rasterSegVertical | rasterSegFlipped));
  EXPECT_EQ(flat.segs[1].dxdy, 0);
  EXPECT_EQ(flat.segs[2].flags, 0u);
  EXPECT_DOUBLE_EQ(flat.segs[2].dxdy, 0.5);
  EXPECT_DOUBLE_EQ(flat.segs[2].dydx, 2.0);

  flat.addSegment(1, 1, 1, 1);
  EXPECT_EQ(flat.segs[3].flags, (unsigned)(rasterSegHorizontal | rasterSegVertical));
}

TEST(RasterFlatPath, MatrixMapsToDeviceSpace) {
  const double m[6] = {2, 0, 0, -2, 10, 100};  // y flipped, scaled, moved
  RasterVectorPath path;
  path.moveTo(1, 1);
  path.lineTo(3, 1);
  RasterFlatPath flat(path, m, 1.0);
  ASSERT_EQ(flat.length, 1);
  EXPECT_EQ(flat.segs[0].x0, 12);
  EXPECT_EQ(flat.segs[0].y0, 98);
  EXPECT_EQ(flat.segs[0].x1, 16);
}

TEST(RasterFlatPath, CurvesBecomeChordsWithinTheFlatness) {
  // Controls on the chord: one chord.
  RasterVectorPath straight;
  straight.moveTo(0, 0);
  straight.curveTo(1, 1, 2, 2, 3, 3);
  RasterFlatPath one(straight, identityMatrix, 1.0);
  EXPECT_EQ(one.length, 1);

  // Controls 10 pixels off the chord: split until every piece passes; chords are
  // contiguous and run from start to end.
  RasterVectorPath bent;
  bent.moveTo(0, 0);
  bent.curveTo(0, 10, 20, 10, 20, 0);
  RasterFlatPath many(bent, identityMatrix, 1.0);
  EXPECT_GT(many.length, 1);
  EXPECT_LE(many.length, 1024);
  EXPECT_EQ(many.segs[0].x0, 0);
  EXPECT_EQ(many.segs[many.length - 1].x1, 20);
  for (int i = 1; i < many.length; ++i) {
    EXPECT_EQ(many.segs[i].x0, many.segs[i - 1].x1);
    EXPECT_EQ(many.segs[i].y0, many.segs[i - 1].y1);
  }
  // The midpoint of the curve (t = 1/2) is (10, 7.5); some chord end lies on it.
  bool hitsMid = false;
  for (int i = 0; i < many.length; ++i) {
    hitsMid |= many.segs[i].x1 == 10 && many.segs[i].y1 == 7.5;
  }
  EXPECT_TRUE(hitsMid);

  // A flatness that nothing meets still stops at 1024 chords.
  RasterFlatPath capped(bent, identityMatrix, 0.0);
  EXPECT_EQ(capped.length, 1024);
}

TEST(RasterSnapWindow, SnapsNearTheEdgesAndTheirMiddle) {
  RasterSnapWindow w;
  w.set(1, 10.3, 20.6);
  struct Case {
    double in, out;
  } cases[] = {
      {10.3, 10}, {10.295, 10}, {20.6, 20.99}, {15.45, 15.495}, {10.32, 10.32}, {12, 12},
  };
  for (const Case& c : cases) {
    double x = c.in, y = 7;
    w.snapPoint(x, y);
    EXPECT_NEAR(x, c.out, 1e-9) << c.in;
    EXPECT_EQ(y, 7);
  }
  // Edges closer than a pixel still end one pixel apart.
  w.set(1, 10.4, 10.2);
  EXPECT_EQ(w.snapLow, 10);
  EXPECT_NEAR(w.snapHigh, 10.99, 1e-12);

  w.setFromEdge(1, 5, 8, 5);  // horizontal edge: acts on x
  EXPECT_EQ(w.snapX, 1);
  w.setFromEdge(3, 1, 3, 9);  // vertical: acts on y
  EXPECT_EQ(w.snapX, 0);
}

TEST(RasterSnapWindow, HintsSnapRectanglesButNotRotatedOnes) {
  auto rect = [](RasterVectorPath& p, double x0, double y0, double x1, double y1) {
    p.moveTo(x0, y0);
    p.lineTo(x1, y0);
    p.lineTo(x1, y1);
    p.lineTo(x0, y1);
    p.close(false);
    p.addStrokeAdjustHint(0, 2, 0, 4);
    p.addStrokeAdjustHint(1, 3, 0, 4);
  };
  RasterVectorPath path;
  rect(path, 10.3, 5.2, 20.6, 5.4);
  RasterPathPoint* pts = devicePathPoints(path, identityMatrix);
  EXPECT_EQ(pts[0].x, 10);
  EXPECT_NEAR(pts[1].x, 20.99, 1e-12);
  EXPECT_EQ(pts[0].y, 5);
  EXPECT_NEAR(pts[2].y, 5.99, 1e-12);
  free(pts);

  const double rotate[6] = {std::cos(0.5), std::sin(0.5), -std::sin(0.5), std::cos(0.5), 0, 0};
  pts = devicePathPoints(path, rotate);
  double x0, y0;
  transformPoint(rotate, 10.3, 5.2, x0, y0);
  EXPECT_EQ(pts[0].x, x0);
  EXPECT_EQ(pts[0].y, y0);
  free(pts);

  // One unusable hint switches snapping off for the whole path.
  RasterVectorPath mixed;
  rect(mixed, 10.3, 5.2, 20.6, 5.4);
  mixed.addStrokeAdjustHint(0, 1, 0, 4);  // one horizontal and one vertical edge
  pts = devicePathPoints(mixed, identityMatrix);
  EXPECT_EQ(pts[0].x, 10.3);
  free(pts);
}
