/*
 * Builds the point array of one subpath and measures it. The drawing calls go through reserve,
 * which makes room or refuses, and then append, which writes without a check of its own. A curve
 * takes three slots, two control points and its end, and starts at whatever point precedes them,
 * so the length and bounds code looks back three places from a curve's end. Adding points or
 * setting closed leaves the stored bounds as they were until ComputeBounds runs again.
 */
#include "engine/document/geometry/TSubpath.h"

#include <algorithm>
#include <cstring>

#include "engine/core/base/ErrorReport.h"
#include "engine/document/geometry/BezierSegment.h"

namespace {
const int growStep = 32;
// Narrower bounds are widened so that a straight horizontal or vertical path can still be hit.
const double thinLimit = 0.01;
}  // namespace

TSubpath::TSubpath()
    : capacity(growStep),
      count(0),
      points(new TPathPoint[growStep]),
      closed(false),
      xMin(0),
      yMin(0),
      xMax(0),
      yMax(0),
      ctrlXMin(0),
      ctrlYMin(0),
      ctrlXMax(0),
      ctrlYMax(0) {}

TSubpath::~TSubpath() { delete[] points; }

void TSubpath::CopyFrom(const TSubpath& other) {
  if (&other == this) return;
  int newCapacity = std::max(other.count + 1, growStep);
  // The new array is filled before the old one is freed, so a failed allocation leaves this
  // subpath as it was. The bounds are taken over as stored, not recomputed.
  TPathPoint* copy = new TPathPoint[newCapacity];
  if (other.count > 0) std::memcpy(copy, other.points, sizeof(TPathPoint) * other.count);
  delete[] points;
  points = copy;
  capacity = newCapacity;
  count = other.count;
  closed = other.closed;
  xMin = other.xMin;
  yMin = other.yMin;
  xMax = other.xMax;
  yMax = other.yMax;
  ctrlXMin = other.ctrlXMin;
  ctrlYMin = other.ctrlYMin;
  ctrlXMax = other.ctrlXMax;
  ctrlYMax = other.ctrlYMax;
}

bool TSubpath::reserve(int n) {
  if (count + n > maxPoints) {
    if (!reportedFull) {
      reportError(errSyntaxError, -1, "Path: a subpath holds at most {0:d} points; later points are dropped",
                  maxPoints);
      reportedFull = true;
    }
    return false;
  }
  // Growth goes in steps of 32 and ends above count + n: with 31 points in 32 slots, one more
  // gives 32 + 32 * (0 / 32 + 1) = 64.
  if (count + n >= capacity) {
    int newCapacity = capacity + growStep * ((count + n - capacity) / growStep + 1);
    TPathPoint* grown = new TPathPoint[newCapacity];
    if (count > 0) std::memcpy(grown, points, sizeof(TPathPoint) * count);
    delete[] points;
    points = grown;
    capacity = newCapacity;
  }
  return true;
}

void TSubpath::append(double x, double y, uint16_t tag) { points[count++] = {x, y, tag}; }

void TSubpath::MoveTo(double x, double y) {
  if (count > 0) {
    LineTo(x, y);
    return;
  }
  if (reserve(1)) append(x, y, pathTagBase | kindMoveTo);
}

void TSubpath::LineTo(double x, double y) {
  if (count == 0) {
    MoveTo(x, y);
    return;
  }
  if (reserve(1)) append(x, y, pathTagBase | kindLineTo);
}

void TSubpath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  // With no point before it, the curve starts at its own first control point.
  if (count == 0) MoveTo(x1, y1);
  // Room is asked for three points at once, so a full subpath drops the curve whole instead of
  // keeping control points without their end.
  if (!reserve(3)) return;
  append(x1, y1, pathTagBase | kindControl1);
  append(x2, y2, pathTagBase | kindControl2);
  append(x3, y3, pathTagBase | kindCurveEnd);
}

double TSubpath::SegmentLength(int i) const {
  if (i <= 0 || i >= count) return 0;
  const TPathPoint& p = points[i];
  if (p.kind() == kindLineTo) {
    return PointDistance(points[i - 1].x, points[i - 1].y, p.x, p.y);
  }
  if (p.kind() == kindCurveEnd && i >= 3) {
    return CubicLength(points[i - 3].x, points[i - 3].y, points[i - 2].x, points[i - 2].y, points[i - 1].x,
                       points[i - 1].y, p.x, p.y, 1);
  }
  return 0;
}

TBox TSubpath::ComputeBounds() {
  if (count == 0) {
    xMin = yMin = xMax = yMax = 0;
    ctrlXMin = ctrlYMin = ctrlXMax = ctrlYMax = 0;
    return {0, 0, 0, 0};
  }
  // This must come before the measuring, because moving the last point changes both the box and
  // the last segment.
  if (closed && count > 1) {
    TPathPoint& last = points[count - 1];
    last.x = points[0].x;
    last.y = points[0].y;
    if (last.tag & pathPointMark) {
      last.tag &= ~pathPointMark;
      points[0].tag |= pathPointMark;
    }
  }
  xMin = xMax = (float)points[0].x;
  yMin = yMax = (float)points[0].y;
  for (int i = 1; i < count; ++i) {
    if (points[i].isControl()) continue;
    double x = (float)points[i].x, y = (float)points[i].y;
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
  }
  // The curves follow the points because ExtendBox widens the box it is given.
  for (int i = 3; i < count; ++i) {
    if (points[i].kind() != kindCurveEnd) continue;
    BezierSegment curve;
    curve.Set(points[i - 3].x, points[i - 3].y, points[i - 2].x, points[i - 2].y, points[i - 1].x,
              points[i - 1].y, points[i].x, points[i].y);
    curve.ExtendBox(xMin, yMin, xMax, yMax);
  }
  bool thinX = xMax - xMin < thinLimit, thinY = yMax - yMin < thinLimit;
  // A box thin both ways collapses to zeros; one thin way is widened about its middle, so a line
  // along y = 10 gets 9.995 to 10.005.
  if (thinX && thinY) {
    xMin = yMin = xMax = yMax = 0;
  } else if (thinX) {
    xMin -= (float)(thinLimit / 2);
    xMax += (float)(thinLimit / 2);
  } else if (thinY) {
    yMin -= (float)(thinLimit / 2);
    yMax += (float)(thinLimit / 2);
  }
  ctrlXMin = xMin;
  ctrlYMin = yMin;
  ctrlXMax = xMax;
  ctrlYMax = yMax;
  for (int i = 1; i < count; ++i) {
    if (!points[i].isControl()) continue;
    double x = (float)points[i].x, y = (float)points[i].y;
    ctrlXMin = std::min(ctrlXMin, x);
    ctrlXMax = std::max(ctrlXMax, x);
    ctrlYMin = std::min(ctrlYMin, y);
    ctrlYMax = std::max(ctrlYMax, y);
  }
  return {xMin, yMin, xMax, yMax};
}
