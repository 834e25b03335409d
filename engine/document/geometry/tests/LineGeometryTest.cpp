/*
 * Checks the plane geometry helpers with figures small enough to verify by hand. Lines are treated
 * as endless while segments stop at their ends, and several cases differ in nothing but that.
 * Angles, boxes and distances are then tried at their wrap-around, zero-size and near-axis inputs.
 */
#include "engine/document/geometry/LineGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

const double kPiLine = 3.14159265358979323846;

TEST(LineGeometry, LinesNormaliseAndIntersect) {
  // Two equal points fix no direction, so these checks pin the values chosen for that input.
  TLine same(3, 4, 3, 4);
  EXPECT_EQ(same.a, 1);
  EXPECT_EQ(same.b, 0);
  EXPECT_EQ(same.c, -3);

  TLine diagonal(0, 0, kPiLine / 4);
  EXPECT_DOUBLE_EQ(diagonal.a, 1);
  EXPECT_NEAR(diagonal.b, -1, 1e-12);
  EXPECT_NEAR(diagonal.c, 0, 1e-9);

  TLine h1(0, 0, 10, 0), h2(0, 5, 10, 5), v(3, -1, 3, 1);
  TPoint none = h1.Intersect(h2);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
  // The points that define v span y from -1 to 1, yet the crossing at y = 5 counts, because a line
  // has no ends.
  TPoint cross = h2.Intersect(v);
  EXPECT_DOUBLE_EQ(cross.x, 3);
  EXPECT_DOUBLE_EQ(cross.y, 5);

  TPoint foot = h2.ProjectPoint(7, 9);
  EXPECT_DOUBLE_EQ(foot.x, 7);
  EXPECT_DOUBLE_EQ(foot.y, 5);
  EXPECT_DOUBLE_EQ(h2.DistanceTo(7, 9), 4);
  TLine perpendicular = h2.perpendicularThrough(7, 9);
  EXPECT_DOUBLE_EQ(perpendicular.DistanceTo(7, 0), 0);
}

TEST(LineGeometry, SegmentsMeasureToTheirEnds) {
  TLineSeg s(0, 0, 10, 0);
  EXPECT_DOUBLE_EQ(s.DistanceTo(5, 3), 3);
  EXPECT_DOUBLE_EQ(s.DistanceTo(13, 4), 5);  // the foot lies beyond the end
  EXPECT_EQ(SegmentSide(0, 0, 10, 0, 5, 0), 0);
  EXPECT_EQ(SegmentSide(0, 0, 10, 0, -1, 0), -1);
  EXPECT_EQ(SegmentSide(0, 0, 10, 0, 11, 0), 1);
  EXPECT_TRUE(s.IntersectsSegment(TLineSeg(5, -5, 6, 5)));
  // This one crosses the x axis at 20.5, beyond the segment's end at 10.
  EXPECT_FALSE(s.IntersectsSegment(TLineSeg(20, -5, 21, 5)));
  EXPECT_TRUE(s.Intersects(TLine(0, -5, 10, 5)));
  EXPECT_FALSE(s.Intersects(TLine(20, -5, 30, 5)));
}

TEST(LineGeometry, AnglesAndAxisSnapping) {
  EXPECT_NEAR(AngleDifference(3, -3), 6 - 2 * kPiLine, 1e-12);  // about -0.283, not 6
  double a = 7 * kPiLine;
  NormalizeAngle(&a);
  EXPECT_NEAR(a, kPiLine, 1e-9);
  struct Direction {
    double dx, dy;
    // (0.0001, 1) points at about 89.994 degrees and must give 90, which plain truncation would
    // turn into 89.
    int degrees;
  } directions[] = {{0, -1, 270}, {-1, 0, 180}, {1, 1, 45}, {1, 0.00001, 0}, {0.0001, 1, 90}, {-1, -1, 225}};
  for (const auto& d : directions) EXPECT_EQ(DirectionDegrees(d.dx, d.dy), d.degrees) << d.dx << "," << d.dy;
  // INT_MIN leaves a remainder of -128, which becomes 232 after adding 360; it has no positive
  // counterpart in an int, so negating it first would overflow.
  const int wraps[][2] = {{0, 0},    {90, 90},    {359, 359}, {360, 0},       {450, 90},     {-90, 270},
                          {-360, 0}, {-450, 270}, {-1, 359},  {INT_MAX, 127}, {INT_MIN, 232}};
  for (const auto& w : wraps) EXPECT_EQ(WrapDegrees(w[0]), w[1]) << w[0];
  // A direction this close to an axis counts as lying on it: 100, not the true 100.12.
  EXPECT_DOUBLE_EQ(AxisDistance(0, 0, 100, 5), 100);
  EXPECT_DOUBLE_EQ(AxisDistance(0, 0, 3, 4), 5);
  EXPECT_DOUBLE_EQ(DistanceToLineThrough(4, 7, 0, 1, 100, 1), 6);
  EXPECT_TRUE(PointLeftOfLine(5, -1, 0, 0, 10, 0));  // y down: above a rightward line
  EXPECT_FALSE(PointLeftOfLine(5, 1, 0, 0, 10, 0));
}

TEST(LineGeometry, Boxes) {
  double identity[4] = {1, 0, 0, 1};
  // A box without size comes out one unit wide and high, centred on its point.
  TBox point = TransformBox({2, 3, 2, 3}, identity);
  EXPECT_DOUBLE_EQ(point.x0, 1.5);
  EXPECT_DOUBLE_EQ(point.x1, 2.5);
  EXPECT_DOUBLE_EQ(point.y0, 2.5);
  EXPECT_DOUBLE_EQ(point.y1, 3.5);
  // Maps (x, y) to (-y, x), so the 10 by 20 box becomes 20 by 10 and lies left of the y axis.
  double quarter[4] = {0, 1, -1, 0};
  TBox turned = TransformBox({0, 0, 10, 20}, quarter);
  EXPECT_DOUBLE_EQ(turned.x0, -20);
  EXPECT_DOUBLE_EQ(turned.x1, 0);
  EXPECT_DOUBLE_EQ(turned.y1, 10);
  EXPECT_DOUBLE_EQ(MinCornerDistanceSquared({0, 0, 10, 10}, 12, 13), 13);
}

}  // namespace
