#include "annotations/AnnotGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "text/CTextSelection.h"

bool RectsOverlap(const CPDFRect& a, const CPDFRect& b) {
  return !(b.x1 > a.x2 || a.x1 > b.x2 || b.y1 > a.y2 || a.y1 > b.y2);
}

CPDFRect TransformedRectBounds(const CParallelogram& q) {
  const double xs[4] = {q.x, q.x + q.vx, q.x + q.ux + q.vx, q.x + q.ux};
  const double ys[4] = {q.y, q.y + q.vy, q.y + q.uy + q.vy, q.y + q.uy};
  CPDFRect r = {xs[0], ys[0], xs[0], ys[0]};
  for (int i = 1; i < 4; ++i) {
    r.x1 = std::min(r.x1, xs[i]);
    r.y1 = std::min(r.y1, ys[i]);
    r.x2 = std::max(r.x2, xs[i]);
    r.y2 = std::max(r.y2, ys[i]);
  }
  return r;
}

bool PointLeftOfEdge(double px, double py, double x1, double y1, double x2, double y2) {
  const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
  // Text runs are almost never exactly level: a slope of a tenth still reads as a line.
  if (dx > dy && (dy < 0.001 || dx / dy > 10)) return x2 > x1 ? py > y1 : py < y1;
  // A vertical edge needs both tests; dx of 0 is the steepest there is.
  if (dy > dx && dx <= 0.001 && (dx == 0 || dy / dx > 10)) return y1 > y2 ? px > x1 : px < x1;
  const double c = (py - y1) * (x2 - x1) - (px - x1) * (y2 - y1);
  const double tiny = 1.175e-38;
  if (c > tiny) return true;
  if (c < -tiny) return false;
  // On the edge's line: behind its start in either direction counts as right.
  return !((px - x1) * (x2 - x1) < 0 || (py - y1) * (y2 - y1) < 0);
}

namespace kv::annot {

PixelRect Normalized(const PixelRect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

namespace {
// Pixel coordinates near the ends of int must not overflow when a reach is added.
int add(int v, int by) {
  const long long s = (long long)v + by;
  return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : (int)s;
}
}  // namespace

PixelRect Inflated(const PixelRect& r, int by) {
  return {add(r.left, -by), add(r.top, -by), add(r.right, by), add(r.bottom, by)};
}

bool Contains(const PixelRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

PixelPoint HandlePoint(const PixelRect& r, int n) {
  const int midX = (int)(((long long)r.left + r.right) / 2), midY = (int)(((long long)r.top + r.bottom) / 2);
  switch (n) {
    case 0:
      return {r.left, r.top};
    case 1:
      return {r.right, r.top};
    case 2:
      return {r.right, r.bottom};
    case 3:
      return {r.left, r.bottom};
    case 4:
      return {midX, r.top};
    case 5:
      return {r.right, midY};
    case 6:
      return {midX, r.bottom};
    default:
      return {r.left, midY};
  }
}

bool IsNearPoint(int x, int y, int px, int py) {
  return Contains(Inflated(PixelRect{x, y, x, y}, kHandleReach), px, py);
}

}  // namespace kv::annot

int HitTestRectHandles(const kv::annot::PixelRect& rect, kv::annot::PixelPoint point) {
  using namespace kv::annot;
  for (int n = 0; n < 8; ++n) {
    const PixelPoint h = HandlePoint(rect, n);
    if (IsNearPoint(h.x, h.y, point.x, point.y)) return n;
  }
  return Contains(Inflated(rect, kHandleReach), point.x, point.y) ? kHitBody : kHitNothing;
}
