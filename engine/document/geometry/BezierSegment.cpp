/*
 * Evaluates, splits, measures and searches one cubic curve or straight line by repeated
 * interpolation between its control points. Set stores the points together with the box around
 * them, and SetLine builds on Set. ExtendBox and NearestT each open a fresh halving budget and
 * hand it to a recursive helper, which cuts the curve with Split until the pieces are short or
 * flat enough. The stored box lets the nearest-point search drop pieces early.
 */
#include "engine/document/geometry/BezierSegment.h"

#include <algorithm>
#include <cmath>

namespace {

// Curves come from files (sticker paths), so halving is bounded twice: by depth, which is
// enough for any curve of sane size, and by a budget of halvings per call, which keeps a huge
// or degenerate curve (control points on the box's edge) from unfolding into a full binary
// tree of 2^30 pieces.
const int maxHalvingDepth = 30;
// One counter is passed by reference through the whole recursion, so 4096 halvings bound the call
// as a whole, not one branch.
const int halvingBudget = 1 << 12;

double lerp(double a, double b, double t) { return a + t * (b - a); }

double squaredDistance(double x1, double y1, double x2, double y2) {
  return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

bool allFinite(const BezierSegment& s) {
  return std::isfinite(s.p0x) && std::isfinite(s.p0y) && std::isfinite(s.p1x) && std::isfinite(s.p1y) &&
         std::isfinite(s.p2x) && std::isfinite(s.p2y) && std::isfinite(s.p3x) && std::isfinite(s.p3y);
}

bool insideBox(double x, double y, double xMin, double yMin, double xMax, double yMax) {
  return xMin <= x && x < xMax && yMin <= y && y < yMax;
}

// A curve never leaves the convex hull of its four points. With the ends already in the box, two
// control points inside it prove that the piece adds nothing. Otherwise the midpoint goes in
// first, so that both halves start with their ends in the box, to float precision.
void extendBox(const BezierSegment& s, double& xMin, double& yMin, double& xMax, double& yMax, int depth,
               int& budget) {
  if (insideBox(s.p1x, s.p1y, xMin, yMin, xMax, yMax) && insideBox(s.p2x, s.p2y, xMin, yMin, xMax, yMax))
    return;
  TPoint m = s.PointAt(0.5);
  double mx = (float)m.x, my = (float)m.y;
  if (mx < xMin) {
    xMin = mx;
  } else if (mx > xMax) {
    xMax = mx;
  }
  if (my < yMin) {
    yMin = my;
  } else if (my > yMax) {
    yMax = my;
  }
  // Tested after the midpoint has been added, so even a short piece contributes it.
  if (PointDistance(mx, my, s.p0x, s.p0y) <= 5 && PointDistance(mx, my, s.p3x, s.p3y) <= 5) return;
  if (depth >= maxHalvingDepth || budget <= 0) return;
  --budget;
  BezierSegment first, second;
  s.Split(0.5, first, second);
  extendBox(first, xMin, yMin, xMax, yMax, depth + 1, budget);
  extendBox(second, xMin, yMin, xMax, yMax, depth + 1, budget);
}

// The chord's answer for a segment flat enough to stand for its curve.
double nearestOnChord(const BezierSegment& s, double x, double y, double tolerance) {
  TLineSeg chord(s.p0x, s.p0y, s.p3x, s.p3y);
  double d = chord.DistanceTo(x, y);
  if (!(d <= tolerance)) return -1;
  TPoint foot = chord.ProjectPoint(x, y);
  bool inBox = foot.x >= std::fmin(s.p0x, s.p3x) && foot.x <= std::fmax(s.p0x, s.p3x) &&
               foot.y >= std::fmin(s.p0y, s.p3y) && foot.y <= std::fmax(s.p0y, s.p3y);
  if (inBox) {
    double length = PointDistance(s.p0x, s.p0y, s.p3x, s.p3y);
    if (!(length > 0)) return 0;
    // The share of the chord stands for the curve parameter: a foot 3 along a chord of 12 gives
    // 0.25.
    return std::clamp(PointDistance(s.p0x, s.p0y, foot.x, foot.y) / length, 0.0, 1.0);
  }
  return squaredDistance(x, y, s.p0x, s.p0y) < squaredDistance(x, y, s.p3x, s.p3y) ? 0 : 1;
}

double nearestT(const BezierSegment& s, double x, double y, double tolerance, int depth, int& budget) {
  if (!(x >= s.xMin - tolerance && x < s.xMax + tolerance && y >= s.yMin - tolerance &&
        y < s.yMax + tolerance)) {
    return -1;
  }
  TPoint m = s.PointAt(0.5);
  double flatness = TLineSeg(s.p0x, s.p0y, s.p3x, s.p3y).DistanceTo(m.x, m.y);
  if (!(flatness > 2) || depth >= maxHalvingDepth || budget <= 0) return nearestOnChord(s, x, y, tolerance);
  --budget;
  BezierSegment first, second;
  s.Split(0.5, first, second);
  double f = nearestT(first, x, y, tolerance, depth + 1, budget);
  double e = nearestT(second, x, y, tolerance, depth + 1, budget);
  // Each half covers half of this parameter range: 0.5 found in the second half is 0.75 here.
  if (f >= 0 && e < 0) return f / 2;
  if (f < 0 && e >= 0) return e / 2 + 0.5;
  if (f < 0 && e < 0) return -1;
  // Both halves have a candidate, so the curve points themselves are compared. At the shared
  // midpoint, f = 1 and e = 0 tie and both map to 0.5.
  TPoint pf = first.PointAt(f), pe = second.PointAt(e);
  return PointDistance(x, y, pe.x, pe.y) > PointDistance(x, y, pf.x, pf.y) ? f / 2 : e / 2 + 0.5;
}

}  // namespace

void BezierSegment::Set(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                        double y3) {
  p0x = x0;
  p0y = y0;
  p1x = x1;
  p1y = y1;
  p2x = x2;
  p2y = y2;
  p3x = x3;
  p3y = y3;
  isLine = false;
  setBox();
}

void BezierSegment::SetLine(double ax, double ay, double bx, double by) {
  Set(ax, ay, ax, ay, bx, by, bx, by);
  // Set clears this flag, so it has to be raised afterwards.
  isLine = true;
}

// Must follow every change of the points, because nearestT rejects by this box. It can be larger
// than the curve: y values 0, 10, 10, 0 give yMax 10 while the curve peaks at 7.5.
void BezierSegment::setBox() {
  xMin = std::min({p0x, p1x, p2x, p3x});
  xMax = std::max({p0x, p1x, p2x, p3x});
  yMin = std::min({p0y, p1y, p2y, p3y});
  yMax = std::max({p0y, p1y, p2y, p3y});
}

TPoint BezierSegment::PointAt(double t) const {
  // Keeps t proportional to distance. With the control points on the ends, the cubic formula would
  // put t = 0.25 at about 0.156 of the line.
  if (isLine) return {lerp(p0x, p3x, t), lerp(p0y, p3y, t)};
  double ax = lerp(p0x, p1x, t), ay = lerp(p0y, p1y, t);
  double bx = lerp(p1x, p2x, t), by = lerp(p1y, p2y, t);
  double cx = lerp(p2x, p3x, t), cy = lerp(p2y, p3y, t);
  double dx = lerp(ax, bx, t), dy = lerp(ay, by, t);
  double ex = lerp(bx, cx, t), ey = lerp(by, cy, t);
  return {lerp(dx, ex, t), lerp(dy, ey, t)};
}

// Neither output may be this segment: first is written before P3 is read for second.
void BezierSegment::Split(double t, BezierSegment& first, BezierSegment& second) const {
  if (isLine) {
    TPoint m = PointAt(t);
    first.SetLine(p0x, p0y, m.x, m.y);
    second.SetLine(m.x, m.y, p3x, p3y);
    return;
  }
  double ax = lerp(p0x, p1x, t), ay = lerp(p0y, p1y, t);
  double bx = lerp(p1x, p2x, t), by = lerp(p1y, p2y, t);
  double cx = lerp(p2x, p3x, t), cy = lerp(p2y, p3y, t);
  double dx = lerp(ax, bx, t), dy = lerp(ay, by, t);
  double ex = lerp(bx, cx, t), ey = lerp(by, cy, t);
  double qx = lerp(dx, ex, t), qy = lerp(dy, ey, t);
  first.Set(p0x, p0y, ax, ay, dx, dy, qx, qy);
  second.Set(qx, qy, ex, ey, cx, cy, p3x, p3y);
}

double BezierSegment::Length() const { return CubicLength(p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y, 1); }

double CubicLength(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                   int depth) {
  double ax = (x0 + x1) / 2, ay = (y0 + y1) / 2;
  double bx = (x1 + x2) / 2, by = (y1 + y2) / 2;
  double cx = (x2 + x3) / 2, cy = (y2 + y3) / 2;
  double dx = (ax + bx) / 2, dy = (ay + by) / 2;
  double ex = (bx + cx) / 2, ey = (by + cy) / 2;
  double mx = (dx + ex) / 2, my = (dy + ey) / 2;
  // Compares squares, so 4 means 2 units. Points at 0, 4, 8 and 12 on a line have their midpoint
  // at 6, both control points exactly 2 away, and are measured as one chord of 12.
  if (depth <= 10 && (squaredDistance(x1, y1, mx, my) > 4 || squaredDistance(x2, y2, mx, my) > 4)) {
    return CubicLength(x0, y0, ax, ay, dx, dy, mx, my, depth + 1) +
           CubicLength(mx, my, ex, ey, cx, cy, x3, y3, depth + 1);
  }
  return PointDistance(x0, y0, x3, y3);
}

void BezierSegment::ExtendBox(double& boxXMin, double& boxYMin, double& boxXMax, double& boxYMax) const {
  // A non-finite point has no midpoint that could grow the box, and would never get within 5
  // units of its ends.
  if (!allFinite(*this)) return;
  int budget = halvingBudget;
  extendBox(*this, boxXMin, boxYMin, boxXMax, boxYMax, 1, budget);
}

double BezierSegment::NearestT(double x, double y, double tolerance) const {
  int budget = halvingBudget;
  return nearestT(*this, x, y, tolerance, 1, budget);
}

double BezierSegment::TangentAngle(double t) const {
  const double apart = 0.0001;
  if (isLine) return AngleBetweenPoints(p0x, p0y, p3x, p3y);
  // A control point lying on P0 gives no direction, so the next one far enough away is used.
  if (t < apart) {
    const double xs[3] = {p1x, p2x, p3x}, ys[3] = {p1y, p2y, p3y};
    for (int i = 0; i < 3; ++i) {
      if (PointDistance(p0x, p0y, xs[i], ys[i]) >= apart) return AngleBetweenPoints(p0x, p0y, xs[i], ys[i]);
    }
    return 0;
  }
  if (t > 1 - apart) {
    // Searched backwards from P3, but the angle is still taken towards P3, so it points forward
    // along the curve.
    const double xs[3] = {p2x, p1x, p0x}, ys[3] = {p2y, p1y, p0y};
    for (int i = 0; i < 3; ++i) {
      if (PointDistance(xs[i], ys[i], p3x, p3y) >= apart) return AngleBetweenPoints(xs[i], ys[i], p3x, p3y);
    }
    return 0;
  }
  double ax = lerp(p0x, p1x, t), ay = lerp(p0y, p1y, t);
  double bx = lerp(p1x, p2x, t), by = lerp(p1y, p2y, t);
  double cx = lerp(p2x, p3x, t), cy = lerp(p2y, p3y, t);
  double dx = lerp(ax, bx, t), dy = lerp(ay, by, t);
  double ex = lerp(bx, cx, t), ey = lerp(by, cy, t);
  // The last two interpolated points lie along the tangent. Where they coincide, as at a cusp, the
  // chord's direction is used.
  if (PointDistance(dx, dy, ex, ey) >= apart) return AngleBetweenPoints(dx, dy, ex, ey);
  return AngleBetweenPoints(p0x, p0y, p3x, p3y);
}
