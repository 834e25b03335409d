/*
 * Provides lines, segments, angles and boxes for plane geometry. TLine holds the coefficients of
 * an implicit equation, from which projection, distance and crossing are computed, and TLineSeg
 * adds two ends that limit distance and crossing to the stretch between them. Segment crossings
 * are decided by SegmentSide, and vector directions go through AngleOfVector, which finishes with
 * NormalizeAngle.
 */
#include "engine/document/geometry/LineGeometry.h"

#include <cmath>
#include <numbers>

namespace {
using std::numbers::pi;
// The smallest normal float: cross products below it count as zero.
const double crossEpsilon = 1.175e-38;
}  // namespace

TLine::TLine(double x1, double y1, double x2, double y2) { SetPoints(x1, y1, x2, y2); }

TLine::TLine(double px, double py, double angle) {
  // The second point lies 1000 units along the angle.
  SetPoints(px, py, px + 1000 * std::cos(angle), py + 1000 * std::sin(angle));
}

void TLine::Normalize() {
  if (a != 0) {
    // b and c are divided before a is overwritten: 2, 4, -6 becomes 1, 2, -3. If a and b are both
    // zero, nothing changes.
    b /= a;
    c /= a;
    a = 1;
  } else if (b != 0) {
    c /= b;
    b = 1;
  }
}

void TLine::SetPoints(double x1, double y1, double x2, double y2) {
  // Equal points would make a and b both zero, which describes no line.
  if (x1 == x2 && y1 == y2) {
    a = 1;
    b = 0;
    c = -x1;
  } else {
    a = y2 - y1;
    b = x1 - x2;
    c = x2 * y1 - y2 * x1;
  }
  Normalize();
}

TLine TLine::perpendicularThrough(double x, double y) const {
  TLine line;
  line.a = -b;
  line.b = a;
  line.c = b * x - a * y;
  line.Normalize();
  return line;
}

TPoint TLine::ProjectPoint(double x, double y) const {
  double e = a * a + b * b;
  if (e == 0) return {0, 0};
  // t measures the position along the line's direction (b, -a). For x = 3, stored as 1, 0, -3, the
  // point (5, 7) gives t = -7 and the foot (3, 7).
  double t = b * x - a * y;
  return {(b * t - c * a) / e, (-c * b - a * t) / e};
}

TPoint TLine::Intersect(const TLine& o) const {
  // A virtual call: on a TLineSeg its own override decides, so a line that misses the segment
  // gives (0, 0).
  if (!Intersects(o)) return {0, 0};
  double d = a * o.b - b * o.a;
  if (d == 0) return {0, 0};
  return {(o.c * b - c * o.b) / d, (c * o.a - o.c * a) / d};
}

double TLine::DistanceTo(double x, double y) const {
  TPoint f = ProjectPoint(x, y);
  return PointDistance(x, y, f.x, f.y);
}

bool TLine::Intersects(const TLine& o) const {
  if ((a == 0 && o.a == 0) || (b == 0 && o.b == 0)) return false;
  // Parallel axis lines are already excluded, so a zero product means that one line is horizontal
  // or vertical and the other is not parallel to it.
  if (a * o.b == 0) return true;
  return a * o.b != b * o.a;
}

TLineSeg::TLineSeg(double x1A, double y1A, double x2A, double y2A)
    : TLine(x1A, y1A, x2A, y2A), x1(x1A), y1(y1A), x2(x2A), y2(y2A) {}

double TLineSeg::DistanceTo(double x, double y) const {
  TPoint f = ProjectPoint(x, y);
  double xMin = std::fmin(x1, x2), xMax = std::fmax(x1, x2);
  double yMin = std::fmin(y1, y2), yMax = std::fmax(y1, y2);
  // A foot outside the ends leaves the nearer end: from (13, 4) to the segment (0, 0)-(10, 0) the
  // distance is 5.
  if (f.x >= xMin && f.x <= xMax && f.y >= yMin && f.y <= yMax) {
    return PointDistance(x, y, f.x, f.y);
  }
  return std::fmin(PointDistance(x, y, x1, y1), PointDistance(x, y, x2, y2));
}

bool TLineSeg::Intersects(const TLine& line) const {
  TPoint p = line.ProjectPoint(x1, y1);
  TPoint q = line.ProjectPoint(x2, y2);
  double dx = q.x - p.x, dy = q.y - p.y;
  if (dx * dx + dy * dy < 1) return SegmentSide(x1, y1, x2, y2, p.x, p.y) == 0;
  return IntersectsSegment(TLineSeg(p.x, p.y, q.x, q.y));
}

bool TLineSeg::IntersectsSegment(const TLineSeg& o) const {
  if (b == o.b) return false;
  // A positive product puts both ends of the other segment on one side. The return below asks the
  // same with the roles swapped; a zero product counts as touching.
  if (SegmentSide(x1, y1, x2, y2, o.x1, o.y1) * SegmentSide(x1, y1, x2, y2, o.x2, o.y2) > 0) {
    return false;
  }
  return SegmentSide(o.x1, o.y1, o.x2, o.y2, x1, y1) * SegmentSide(o.x1, o.y1, o.x2, o.y2, x2, y2) <= 0;
}

int SegmentSide(double x1, double y1, double x2, double y2, double x, double y) {
  double ux = x2 - x1, uy = y2 - y1;
  double dx = x - x1, dy = y - y1;
  double cross = dy * ux - dx * uy;
  if (cross > crossEpsilon) return 1;
  // Past the first test the point is collinear: for (0, 0)-(10, 0), x = -1 gives -1, x = 5 gives 0
  // and x = 12 gives 1.
  if (cross < -crossEpsilon || dx * ux < 0 || dy * uy < 0) return -1;
  return ux * ux + uy * uy < dx * dx + dy * dy ? 1 : 0;
}

void NormalizeAngle(double* angle) {
  // Angles come from geometry of finite size; a non-finite one is left alone rather than
  // looping forever.
  if (!std::isfinite(*angle)) return;
  // Subtracting single turns from a huge angle would take very long, or never end once 2 * pi is
  // lost in rounding, as at 1e17.
  if (std::fabs(*angle) > 1e6) *angle = std::remainder(*angle, 2 * pi);
  while (*angle > pi) *angle -= 2 * pi;
  while (*angle <= -pi) *angle += 2 * pi;
}

double AngleOfVector(double dx, double dy) {
  double angle;
  if (dx == 0) {
    angle = dy == 0 ? 0 : dy > 0 ? pi / 2 : -pi / 2;
  } else if (dy == 0) {
    angle = dx > 0 ? 0 : pi;
  } else {
    angle = std::atan2(dy, dx);
  }
  NormalizeAngle(&angle);
  return angle;
}

double AngleBetweenPoints(double x1, double y1, double x2, double y2) {
  return AngleOfVector(x2 - x1, y2 - y1);
}

double AngleDifference(double alpha, double beta) {
  double d;
  if (alpha * beta >= 0) {
    d = alpha - beta;
  } else {
    // Angles of opposite sign are lifted into 0 to 2 * pi first: -3 and 3 differ by about 0.283,
    // not by -6.
    if (alpha < 0) alpha += 2 * pi;
    if (beta < 0) beta += 2 * pi;
    d = alpha - beta;
    if (d > pi)
      d -= 2 * pi;
    else if (d <= -pi)
      d += 2 * pi;
  }
  NormalizeAngle(&d);
  return d;
}

int DirectionDegrees(double dx, double dy) {
  double ax = std::fabs(dx), ay = std::fabs(dy);
  if (ay == 0 || (ax > ay && ay <= 0.001 && ax > 10 * ay)) return dx < 0 ? 180 : 0;
  if (ay > ax && (ax == 0 || (ax <= 0.001 && ay > 10 * ax))) return dy < 0 ? 270 : 90;
  double degrees = AngleOfVector(dx, dy) * 180 / pi;
  if (!std::isfinite(degrees)) return 0;
  // The cast cuts towards zero before wrapping, so -30.7 becomes -30 and then 330.
  return WrapDegrees((int)degrees);
}

double AxisDistance(double x1, double y1, double x2, double y2) {
  double ax = std::fabs(x2 - x1), ay = std::fabs(y2 - y1);
  if (ax == 0 && ay == 0) return 0;
  if (ay <= 0.001) return ax;
  if (ax <= 0.001) return ay;
  // Beyond a ratio of 10 the longer side alone is returned: 100 by 5 gives 100, not 100.12.
  if (ax > ay && ax / ay > 10) return ax;
  if (ay > ax && ay / ax > 10) return ay;
  return std::sqrt(ax * ax + ay * ay);
}

double PointDistance(double x1, double y1, double x2, double y2) {
  // Also gives 0 for equal infinite coordinates, whose difference would be NaN.
  if (x1 == x2 && y1 == y2) return 0;
  return std::hypot(x2 - x1, y2 - y1);
}

namespace {
bool nearlyHorizontal(double ax, double ay) { return ax > ay && (ay < 0.001 || ax / ay > 10); }
bool nearlyVertical(double ax, double ay) { return ay > ax && ax <= 0.001 && ay / ax > 10; }
}  // namespace

double DistanceToLineThrough(double x, double y, double x1, double y1, double x2, double y2) {
  double ax = std::fabs(x2 - x1), ay = std::fabs(y2 - y1);
  if (nearlyHorizontal(ax, ay)) return std::fabs(y - y1);
  if (nearlyVertical(ax, ay)) return std::fabs(x - x1);
  return TLine(x1, y1, AngleOfVector(x2 - x1, y2 - y1)).DistanceTo(x, y);
}

bool PointLeftOfLine(double x, double y, double x1, double y1, double x2, double y2) {
  double ax = std::fabs(x2 - x1), ay = std::fabs(y2 - y1);
  // Left is meant with y growing downwards: going right, smaller y is left. SegmentSide's -1
  // agrees with this.
  if (nearlyHorizontal(ax, ay)) return x1 < x2 ? y < y1 : y > y1;
  if (nearlyVertical(ax, ay)) return y1 < y2 ? x > x1 : x < x1;
  return SegmentSide(x1, y1, x2, y2, x, y) == -1;
}

TBox TransformBox(const TBox& box, const double* m) {
  double xs[4] = {box.x0, box.x1, box.x1, box.x0};
  double ys[4] = {box.y0, box.y0, box.y1, box.y1};
  TBox r{0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    double tx = m[0] * xs[i] + m[2] * ys[i];
    double ty = m[1] * xs[i] + m[3] * ys[i];
    // The first corner seeds all four edges, so the initial zeros never enter the result.
    if (i == 0 || tx < r.x0) r.x0 = tx;
    if (i == 0 || tx > r.x1) r.x1 = tx;
    if (i == 0 || ty < r.y0) r.y0 = ty;
    if (i == 0 || ty > r.y1) r.y1 = ty;
  }
  if (r.x1 - r.x0 < 1) {
    r.x0 -= 0.5;
    r.x1 += 0.5;
  }
  if (r.y1 - r.y0 < 1) {
    r.y0 -= 0.5;
    r.y1 += 0.5;
  }
  return r;
}

// Measures to the corners, not the edges or the inside: the centre of a 10 by 10 box gives 50.
double MinCornerDistanceSquared(const TBox& box, double x, double y) {
  double xs[4] = {box.x0, box.x1, box.x1, box.x0};
  double ys[4] = {box.y0, box.y0, box.y1, box.y1};
  double best = 0;
  for (int i = 0; i < 4; ++i) {
    double d = (xs[i] - x) * (xs[i] - x) + (ys[i] - y) * (ys[i] - y);
    if (i == 0 || d < best) best = d;
  }
  return best;
}
