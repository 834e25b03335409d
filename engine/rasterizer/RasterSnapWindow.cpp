/*
 * Moves the points of a path that lie near hinted edges onto whole device pixels. devicePathPoints
 * maps a path to the device and hands the points to snapHintedPoints, which builds one window per
 * hint from a pair of parallel edges and then passes the points in that hint's range through it. A
 * window acts on one axis and knows three places: its low edge, its high edge and the line midway
 * between them.
 */
#include "engine/rasterizer/RasterSnapWindow.h"

#include "engine/rasterizer/RasterizerImp.h"

void RasterSnapWindow::set(int axisX, double lo, double hi) {
  if (hi < lo) {
    double t = lo;
    lo = hi;
    hi = t;
  }
  snapX = axisX;
  lo0Min = lo - 0.01;
  lo0Max = lo + 0.01;
  double mid = (lo + hi) * 0.5;
  midMin = mid - 0.01;
  midMax = mid + 0.01;
  hi0Min = hi - 0.01;
  hi0Max = hi + 0.01;
  snapLow = roundToInt(lo);
  snapHigh = roundToInt(hi);
  // Edges that round to the same pixel still get one pixel of width: lo 5.2 and hi 5.4 both round
  // to 5, so the points go to 5 and 5.99, the middle to 5.495.
  if (snapHigh == snapLow) snapHigh = snapLow + 1;
  snapHigh -= 0.01;
  snapMid = (snapLow + snapHigh) * 0.5;
}

void RasterSnapWindow::setFromEdge(double xa, double ya, double xb, double yb) {
  firstPoint = lastPoint = 0;
  if (ya == yb) {
    set(1, xa, xb);
  } else if (xa == xb) {
    set(0, ya, yb);
  } else {
    set(1, xb, xb);
  }
}

void RasterSnapWindow::snapPoint(double& x, double& y) const {
  double& v = snapX ? x : y;
  if (lo0Min < v && v < lo0Max) {
    v = snapLow;
  } else if (midMin < v && v < midMax) {
    v = snapMid;
  } else if (hi0Min < v && v < hi0Max) {
    v = snapHigh;
  }
}

void snapHintedPoints(const RasterVectorPath& path, RasterPathPoint* pts) {
  if (path.hintCount <= 0 || path.length <= 0) return;
  RasterSnapWindow* windows = (RasterSnapWindow*)memAllocArray(path.hintCount, sizeof(RasterSnapWindow));
  int n = path.length;
  bool usable = true;
  for (int i = 0; i < path.hintCount && usable; ++i) {
    const RasterPathHint& h = path.hints[i];
    if (h.ctrl0 < 0 || h.ctrl0 >= n || h.ctrl1 < 0 || h.ctrl1 >= n) {
      usable = false;
      break;
    }
    // Each edge runs from its point to the next one (or stays at its point at the end).
    const RasterPathPoint& a0 = pts[h.ctrl0];
    const RasterPathPoint& a1 = pts[h.ctrl0 + 1 < n ? h.ctrl0 + 1 : h.ctrl0];
    const RasterPathPoint& b0 = pts[h.ctrl1];
    const RasterPathPoint& b1 = pts[h.ctrl1 + 1 < n ? h.ctrl1 + 1 : h.ctrl1];
    RasterSnapWindow& w = windows[i];
    if (a0.x == a1.x && b0.x == b1.x) {
      w.set(1, a0.x, b0.x);
    } else if (a0.y == a1.y && b0.y == b1.y) {
      w.set(0, a0.y, b0.y);
    } else {
      usable = false;
      break;
    }
    w.firstPoint = h.firstPoint < 0 ? 0 : (h.firstPoint > n - 1 ? n - 1 : h.firstPoint);
    w.lastPoint = h.lastPoint < 0 ? 0 : (h.lastPoint > n - 1 ? n - 1 : h.lastPoint);
  }
  // Snapping waits until all windows are built, because they are measured on these same points;
  // one unusable hint leaves the whole path unsnapped.
  if (usable) {
    for (int i = 0; i < path.hintCount; ++i) {
      const RasterSnapWindow& w = windows[i];
      for (int j = w.firstPoint; j <= w.lastPoint; ++j) w.snapPoint(pts[j].x, pts[j].y);
    }
  }
  free(windows);
}

// The caller frees the array; an empty path gives null.
RasterPathPoint* devicePathPoints(const RasterVectorPath& path, const double* matrix) {
  if (path.length <= 0) return nullptr;
  RasterPathPoint* pts = (RasterPathPoint*)memAllocArray(path.length, sizeof(RasterPathPoint));
  for (int i = 0; i < path.length; ++i) {
    transformPoint(matrix, path.points[i].x, path.points[i].y, pts[i].x, pts[i].y);
  }
  snapHintedPoints(path, pts);
  return pts;
}
