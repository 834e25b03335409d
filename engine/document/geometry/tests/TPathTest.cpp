/*
 * Checks walking, measuring, cutting and searching along whole paths, on fixtures whose segment
 * lengths are easy to add up. Positions are written as {index, t}, so {10003, 0.5} is halfway
 * along the segment ending at point 3 of the second subpath. Tests that depend on closing, bounds
 * or dropped subpaths call GetBoundingBox after drawing, since drawing alone does not refresh
 * those. The last tests cover the point limit and extreme numbers.
 */
#include "engine/document/geometry/TPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/ErrorCapture.h"

namespace {

const double kPiPath = 3.14159265358979323846;

// (0,0) -> (100,0), a straight curve up to (100,30) with its control points at thirds (so its
// parameter runs with its length), then back to (40,30): 190 long.
void openPolyline(TPath& path) {
  // The stored points are 0 for the move-to, 1 for the first line, 2 and 3 for the control points,
  // 4 for the curve's end and 5 for the last line. That is why the tests name the curve as index 4
  // and the last line as 5.
  path.MoveTo(0, 0);
  path.LineTo(100, 0);
  path.CurveTo(100, 10, 100, 20, 100, 30);
  path.LineTo(40, 30);
}

void closedSquare(TPath& path) {
  path.MoveTo(0, 0);
  path.LineTo(100, 0);
  path.LineTo(100, 100);
  path.LineTo(0, 100);
  path.LineTo(0, 0);
  // The flag must be set before the bounds are computed, because that step refreshes allClosed.
  // The sides then end at points 1 to 4 and one round is 400 long.
  path.Subpath(0)->closed = true;
  path.GetBoundingBox();
}

TEST(TPath, WalksAlongAnOpenPolylineAndAroundAClosedSquare) {
  TPath open, square;
  openPolyline(open);
  closedSquare(square);
  // From {1, 0.5} on the open path, 50 remain on the first line, so 70 ends 20 up the curve, and
  // 110 uses 50 + 30 and goes 30 back along the last line to x = 70. On the square, 1e6 + 30 is
  // 2500 full rounds and 30 more. The angle is the direction in which the path was drawn, even
  // when the walk goes backwards.
  struct Walk {
    const char* what;
    const TPath& path;
    TPathPosition from;
    double distance;
    double x, y, angle;
  } walks[] = {
      {"no distance: the point at t", open, {1, 0.5}, 0, 50, 0, 0},
      {"from a line into the curve", open, {1, 0.5}, 70, 100, 20, kPiPath / 2},
      {"over the curve into the last line", open, {1, 0.5}, 110, 70, 30, kPiPath},
      {"past the open end stops at the last point", open, {1, 0.5}, 500, 40, 30, kPiPath},
      {"backwards on the same line", open, {1, 0.5}, -20, 30, 0, 0},
      {"backwards past the start stops at the move-to", open, {1, 0.5}, -80, 0, 0, 0},
      {"from the curve's middle", open, {4, 0.5}, 0, 100, 15, kPiPath / 2},
      {"backwards out of the curve onto the line", open, {4, 0.5}, -25, 90, 0, 0},
      {"a move-to is never walked from", open, {0, 0}, 40, 0, 0, 0},
      {"round the square's corners", square, {1, 0.5}, 180, 70, 100, kPiPath},
      {"a whole round comes back", square, {1, 0.5}, 400, 50, 0, 0},
      {"past the closing point continues at the start", square, {4, 0.5}, 80, 30, 0, 0},
      {"backwards past the start continues at the end", square, {1, 0.5}, -70, 0, 20, -kPiPath / 2},
      {"many rounds at once", square, {1, 0}, 1e6 + 30, 30, 0, 0},
  };
  for (const Walk& w : walks) {
    TPoint p = w.path.GetPointAtPosition(w.from, w.distance);
    EXPECT_NEAR(p.x, w.x, 1e-6) << w.what;
    EXPECT_NEAR(p.y, w.y, 1e-6) << w.what;
    EXPECT_NEAR(w.path.TangentAtPosition(w.from, w.distance), w.angle, 1e-9) << w.what;
  }
}

TEST(TPath, EdgeCases) {
  TPath moveOnly;
  moveOnly.MoveTo(5, 5);
  // A single point has a box thin both ways, which collapses to zeros, and the subpath is then
  // removed.
  moveOnly.GetBoundingBox();
  TPath horizontal;
  horizontal.MoveTo(0, 10);
  horizontal.LineTo(50, 10);
  TBox hb = horizontal.GetBoundingBox();
  TPath three;
  three.MoveTo(0, 0);
  three.LineTo(10, 0);
  // Another move-to starts a new subpath, so the segments here are 1, 10001 and 20001. The jumps
  // between subpaths add nothing to a distance: 5 is half of the first, 20 the whole second and 15
  // half of the third.
  three.MoveTo(0, 5);
  three.LineTo(0, 25);
  three.MoveTo(0, 50);
  three.LineTo(30, 50);
  TPath open;
  openPolyline(open);
  open.GetBoundingBox();
  const double identity[4] = {1, 0, 0, 1};
  // Starting from {-1, 0}, which is no place, searches the path from its beginning.
  TPathPosition far = open.FindNearestPosition(identity, 300, 300, 5, {-1, 0});
  TPathPosition half = horizontal.PositionAtDistance(25);
  TPathPosition beyond = open.PositionAtDistance(1000);
  // 115 is the line's 100 plus 15 of the curve's 30, hence t = 0.5.
  TPathPosition onCurve = open.PositionAtDistance(115);
  TPath zeroLengths;
  // Both a line and a curve of no length come before the one real segment, which ends at point 5.
  // Distance 0 must land at its start, not on a segment where a fraction of the length would mean
  // dividing by zero.
  zeroLengths.MoveTo(7, 7);
  zeroLengths.LineTo(7, 7);
  zeroLengths.CurveTo(7, 7, 7, 7, 7, 7);
  zeroLengths.LineTo(17, 7);
  TPathPosition pastZero = zeroLengths.PositionAtDistance(0);
  struct Case {
    const char* what;
    double got, want;
  } cases[] = {
      {"a lone move-to is dropped by the bounds", (double)moveOnly.SubpathCount(), 0},
      {"a horizontal line is 0.01 high", hb.y1 - hb.y0, 0.01},
      {"... 0.005 above its line", hb.y1, 10.005},
      {"half of a two-point path: the segment", half.index, 1},
      {"... and the middle", half.t, 0.5},
      {"beyond the length: the last point", beyond.index, 5},
      {"... at its end", beyond.t, 1},
      {"inside the curve", onCurve.index, 4},
      {"... at the curve's parameter", onCurve.t, 0.5},
      {"a position to itself", open.GetDistanceBetween({4, 0.25}, {4, 0.25}), 0},
      {"first to third subpath holds the whole second", three.GetDistanceBetween({1, 0.5}, {20001, 0.5}),
       5 + 20 + 15},
      {"a later subpath back to an earlier one", three.GetDistanceBetween({20001, 0.5}, {1, 0.5}), 0},
      {"from the move-to to a curve", open.GetDistanceBetween({0, 0}, {4, 0.5}), 115},
      {"the whole length", open.GetLength(), 190},
      {"far beyond the tolerance: no position", far.index, -1},
      {"zero-length segments are passed over", pastZero.index, 5},
      {"... at t 0", pastZero.t, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-6) << c.what;
}

TEST(TPath, CopyUpToCutsTheCurveWhereDeCasteljauDoes) {
  TPath path;
  path.MoveTo(-10, -10);
  path.LineTo(-20, -10);
  path.MoveTo(0, 0);
  path.CurveTo(0, 90, 60, 90, 90, 0);
  path.LineTo(90, -40);
  path.GetBoundingBox();
  // The first subpath is copied whole and the second is cut in the middle of its curve.
  std::unique_ptr<TPath> copy = path.CopyUpTo({10003, 0.5});
  ASSERT_EQ(copy->SubpathCount(), 2);
  EXPECT_EQ(copy->Subpath(0)->count, 2);
  const TSubpath& cut = *copy->Subpath(1);
  ASSERT_EQ(cut.count, 4);
  // Halving the sides of the control polygon gives (0, 45), (30, 90) and (75, 45); halving again
  // gives (15, 67.5) and (52.5, 67.5), and their middle (33.75, 67.5) is the cut.
  const double want[4][2] = {{0, 0}, {0, 45}, {15, 67.5}, {33.75, 67.5}};
  const int kinds[4] = {kindMoveTo, kindControl1, kindControl2, kindCurveEnd};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(cut.points[i].x, want[i][0]) << i;
    EXPECT_DOUBLE_EQ(cut.points[i].y, want[i][1]) << i;
    EXPECT_EQ(cut.points[i].kind(), kinds[i]) << i;
  }
  // Its bounds hold the cut part, not the whole subpath.
  EXPECT_NEAR(copy->yMax, 67.5, 0.5);
  EXPECT_NEAR(copy->xMax, 33.75, 1e-4);
  // The bounds are read from the copy without asking it to compute them, so CopyUpTo has to leave
  // them up to date. -20 comes from the first subpath.
  EXPECT_EQ(copy->xMin, -20);

  // Point 4 ends the line from (90, 0) to (90, -40), and a quarter of it reaches y = -10. The
  // count is the move-to, three curve points and the shortened line's end.
  std::unique_ptr<TPath> line = path.CopyUpTo({10004, 0.25});
  ASSERT_EQ(line->Subpath(1)->count, 5);
  EXPECT_DOUBLE_EQ(line->Subpath(1)->points[4].y, -10);
  // A position on the move-to keeps that point alone.
  EXPECT_EQ(path.CopyUpTo({10000, 0})->Subpath(1)->count, 1);
}

TEST(TPath, NearestPositionThroughARotation) {
  // The path is drawn in its own coordinates and shown turned by half a circle: (x, y) is seen
  // at (-x, -y).
  TPath path;
  path.MoveTo(0, 0);
  path.LineTo(100, 0);
  path.MoveTo(30, 1.5);
  path.LineTo(30, 50);
  path.GetBoundingBox();
  const double turned[4] = {-1, 0, 0, -1};
  // The first subpath is seen running from (0, 0) to (-100, 0), so (-40, 2) is 2 away from it at
  // 40 of 100.
  TPathPosition onFirst = path.FindNearestPosition(turned, -40, 2, 5, {-1, 0});
  EXPECT_EQ(onFirst.index, 1);
  EXPECT_NEAR(onFirst.t, 0.4, 1e-9);
  // 1 from the first subpath and 0.5 from the second's end, as seen; the untransformed points
  // would have the first one nearer.
  TPathPosition onSecond = path.FindNearestPosition(turned, -30, -1, 5, {-1, 0});
  EXPECT_EQ(onSecond.index, 10001);
  EXPECT_EQ(onSecond.t, 0);
  // Searching on from a position only looks further along.
  TPathPosition later = path.FindNearestPosition(turned, -40, 2, 5, {1, 0.4});
  // The second subpath is no answer either: its nearest end is seen at (-30, -1.5), about 10.6
  // away where 5 is allowed.
  EXPECT_EQ(later.index, -1);
  const double quarter[4] = {0, 1, -1, 0};  // (x, y) seen at (-y, x)
  TPathPosition curve = path.FindNearestPosition(quarter, -1, 60, 5, {-1, 0});
  EXPECT_EQ(curve.index, 1);
  EXPECT_NEAR(curve.t, 0.6, 1e-9);
  const double identity[4] = {1, 0, 0, 1};
  // Without the turn the same point is more than 30 from both subpaths, so the match above depends
  // on the matrix.
  EXPECT_EQ(path.FindNearestPosition(identity, -1, 60, 5, {-1, 0}).index, -1);
}

TEST(TPath, ASubpathStopsGrowingAt10000PointsWithOneReport) {
  ErrorCapture errors;
  TPath path;
  path.MoveTo(0, 0);
  // The move-to and the first 9999 lines fill the subpath. The remaining 50 lines and the curve
  // are refused, and reportedFull keeps that to one report.
  for (int i = 1; i < 10050; ++i) path.LineTo(i, 0);
  path.CurveTo(1, 1, 2, 2, 3, 3);
  EXPECT_EQ(path.Subpath(0)->count, 10000);
  EXPECT_EQ(errors.all().size(), 1u);
  TPathPosition end = path.PositionAtDistance(1e9);
  EXPECT_EQ(end.index, 9999);
  path.MoveTo(5, 5);
  // The limit counts per subpath, so a new move-to has room again.
  EXPECT_EQ(path.Subpath(1)->count, 1);
}

TEST(TPath, HostileNumbersGiveAnswers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  TPath square, open;
  closedSquare(square);
  openPolyline(open);
  for (const TPath* path : {&square, &open}) {
    for (double v : {nan, inf, -inf, 1e300, -1e300, 12345.5}) {
      // The values go into the index, into t and into both, and {3, 0} pairs an ordinary position
      // with an extreme distance. Results are ignored here; the calls just have to return.
      TPathPosition positions[] = {{v, 0.5}, {1, v}, {v, v}, {3, 0}};
      for (TPathPosition p : positions) {
        path->GetPointAtPosition(p, v);
        path->TangentAtPosition(p, -v);
        path->GetDistanceBetween(p, {4, 0.5});
        path->CopyUpTo(p);
      }
      path->PositionAtDistance(v);
      const double m[4] = {v, 0, 0, v};
      path->FindNearestPosition(m, v, 1, v, {v, 0});
    }
  }
  // A closed subpath whose segments all have no length.
  TPath dot;
  // GetBoundingBox is not called, as it would drop a subpath this small. Going round a closed
  // subpath of total length 0 makes no progress, so the walk has to end at (1, 1) instead of
  // looping, and a distance beyond the length gives the last point, 2.
  dot.MoveTo(1, 1);
  dot.LineTo(1, 1);
  dot.LineTo(1, 1);
  dot.Subpath(0)->closed = true;
  TPoint p = dot.GetPointAtPosition({1, 0}, 50);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(dot.PositionAtDistance(3).index, 2);
}

}  // namespace
