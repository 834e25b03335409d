/*
 * Checks a single cubic or line segment: its length, nearest parameter, tangents, box, evaluation
 * and splitting. Expected values come from three sources: closed forms worked out by hand, a
 * brute-force sum of chords, and the agreement of split halves with the curve they came from. The
 * last test feeds in extreme numbers and asks for well-formed answers rather than particular ones.
 */
#include "engine/document/geometry/BezierSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double pi = 3.14159265358979323846;
// The control distance that makes a cubic follow a quarter circle closely.
const double kappa = 0.55228;

BezierSegment quarterCircle(double r) {
  BezierSegment s;
  s.Set(r, 0, r, kappa * r, kappa * r, r, 0, r);
  return s;
}

BezierSegment line(double ax, double ay, double bx, double by) {
  BezierSegment s;
  s.SetLine(ax, ay, bx, by);
  return s;
}

// Adds up chords between evenly spaced parameters, so on a bent curve the sum stays short of the
// true length and approaches it as pieces grows.
double sampledLength(const BezierSegment& s, int pieces) {
  double sum = 0;
  TPoint a = s.PointAt(0);
  for (int i = 1; i <= pieces; ++i) {
    TPoint b = s.PointAt((double)i / pieces);
    sum += PointDistance(a.x, a.y, b.x, b.y);
    a = b;
  }
  return sum;
}

TEST(BezierSegment, QuarterCircleLengthIsCloseToTheArc) {
  BezierSegment s = quarterCircle(100);
  double fine = sampledLength(s, 100000);
  // The true arc is 50 * pi, about 157.08, and the cubic runs slightly outside it. Length stays
  // about 0.06 below the fine sum, roughly 0.04 percent, where 0.1 percent is allowed.
  EXPECT_NEAR(fine, 157.10, 0.01);
  EXPECT_NEAR(s.Length(), 157.04, 0.01);
  EXPECT_LT(std::fabs(s.Length() - fine) / fine, 0.001);
}

TEST(BezierSegment, LengthNeverUsesMoreThan1024Chords) {
  // So large that every piece is still far from flat at the last level: the length is then
  // exactly the sum of the chords between the parameters k/1024.
  BezierSegment s = quarterCircle(1e7);
  EXPECT_DOUBLE_EQ(s.Length(), sampledLength(s, 1024));
  // Four times as many chords follow the bend more closely and add up to more, which shows that
  // the subdivision really stopped at 1024.
  EXPECT_LT(s.Length(), sampledLength(s, 4096));
}

TEST(BezierSegment, EdgeCases) {
  struct Case {
    const char* what;
    double got, want, within;
  };
  BezierSegment straight = line(0, 0, 100, 0);
  BezierSegment onChord;
  // The four points advance along the diagonal without turning back, so the curve is exactly as
  // long as its chord, about 42.43.
  onChord.Set(0, 0, 5, 5, 20, 20, 30, 30);
  BezierSegment startAtFirstControl;
  startAtFirstControl.Set(0, 0, 0, 0, 10, 10, 20, 0);
  BezierSegment bulge;
  bulge.Set(0, 0, 0, 100, 100, 100, 100, 0);
  // ExtendBox widens an existing box, so it is seeded with the curve's two ends. The top lies at t
  // = 0.5, where y = (3 * 100 + 3 * 100) / 8 = 75, well below the control points at 100.
  double bx0 = 0, by0 = 0, bx1 = 100, by1 = 0;
  bulge.ExtendBox(bx0, by0, bx1, by1);
  const Case cases[] = {
      {"a line of 100 built with SetLine measures 100", straight.Length(), 100, 1e-12},
      {"control points on the chord measure the chord", onChord.Length(), PointDistance(0, 0, 30, 30), 1e-9},
      {"3 off a line with tolerance 2 is not near", straight.NearestT(40, 3, 2), -1, 0},
      {"3 off a line with tolerance 5 gives the foot", straight.NearestT(40, 3, 5), 0.4, 1e-12},
      {"just beyond a line's end gives 1", straight.NearestT(101, 0, 2), 1, 0},
      {"just before a line's start gives 0", straight.NearestT(-1, 0.5, 2), 0, 0},
      {"P1 on P0: the start tangent points at P2", startAtFirstControl.TangentAngle(0), pi / 4, 1e-12},
      {"the end tangent comes from P2", startAtFirstControl.TangentAngle(1), -pi / 4, 1e-12},
      {"a line's tangent is its direction anywhere", line(0, 0, 0, -5).TangentAngle(0.3), -pi / 2, 1e-12},
      {"the bulge's top reaches the box", by1, 75, 0.5},
      {"the box keeps its ends", bx0 + bx1, 100, 0},
      {"the bulge's peak is found by NearestT", bulge.NearestT(50, 76, 3), 0.5, 0.02},
      {"a point on a curve's far side is measured from the right half", bulge.NearestT(95, 30, 5), 0.886,
       0.02},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, c.within) << c.what;
}

TEST(BezierSegment, PointAndSplitFollowDeCasteljau) {
  BezierSegment s;
  s.Set(0, 0, 0, 90, 60, 90, 90, 0);
  TPoint mid = s.PointAt(0.5);
  EXPECT_DOUBLE_EQ(mid.x, (0 + 3 * 0 + 3 * 60 + 90) / 8.0);
  EXPECT_DOUBLE_EQ(mid.y, (0 + 3 * 90 + 3 * 90 + 0) / 8.0);
  BezierSegment a, b;
  s.Split(0.25, a, b);
  // The first part covers parameters 0 to 0.25 and the second 0.25 to 1, so u = 0.3 corresponds to
  // 0.075 and 0.475 on the whole curve.
  for (double u : {0.0, 0.3, 1.0}) {
    TPoint pa = a.PointAt(u), pb = b.PointAt(u);
    TPoint wa = s.PointAt(0.25 * u), wb = s.PointAt(0.25 + 0.75 * u);
    EXPECT_NEAR(pa.x, wa.x, 1e-9);
    EXPECT_NEAR(pa.y, wa.y, 1e-9);
    EXPECT_NEAR(pb.x, wb.x, 1e-9);
    EXPECT_NEAR(pb.y, wb.y, 1e-9);
  }
  BezierSegment l = line(10, 10, 20, 30), l1, l2;
  l.Split(0.5, l1, l2);
  EXPECT_TRUE(l1.isLine && l2.isLine);
  EXPECT_DOUBLE_EQ(l1.p3x, 15);
  EXPECT_DOUBLE_EQ(l2.p0y, 20);
  // The half of a split line keeps its first control point on its own start, (15, 20).
  EXPECT_DOUBLE_EQ(l2.p1y, 20);
}

TEST(BezierSegment, HostileCoordinatesGiveFiniteOrEmptyAnswers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Squaring 1e300 overflows to infinity, squaring 1e-300 underflows to zero, and subtracting
  // infinities gives NaN, so these values reach the arithmetic's edge cases even where the input
  // is finite.
  const double values[] = {nan, inf, -inf, 1e300, -1e300, 1e-300, 0};
  for (double v : values) {
    BezierSegment curves[3];
    curves[0].Set(0, 0, v, 0, 0, v, 10, 10);
    curves[1].Set(v, v, 1, 2, 3, 4, -v, v);
    curves[2].Set(0, 0, v, -v, -v, v, 0, 1e-3);
    for (const BezierSegment& s : curves) {
      double x0 = 0, y0 = 0, x1 = 10, y1 = 10;
      s.ExtendBox(x0, y0, x1, y1);
      EXPECT_FALSE(std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) << v;
      for (double tolerance : {1.0, 1e300, inf}) {
        double t = s.NearestT(5, 5, tolerance);
        EXPECT_TRUE(t == -1 || (t >= 0 && t <= 1)) << v << " gives " << t;
      }
      (void)s.Length();  // must return, whatever it measures
    }
  }
}

}  // namespace
