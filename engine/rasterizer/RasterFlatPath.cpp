/*
 * Turns a path into device-space line segments in one pass over its points. The constructor tracks
 * the current point, sends curves through addCurve and other drawn points straight to addSegment,
 * which appends to a growing array and works out each segment's flags and slopes.
 */
#include "engine/rasterizer/RasterFlatPath.h"

#include "engine/rasterizer/RasterizerImp.h"

RasterFlatPath::RasterFlatPath(const RasterVectorPath& path, const double* matrix, double flatness)
    : segs(nullptr), length(0), capacity(0), curveBuffers(nullptr) {
  RasterPathPoint* pts = devicePathPoints(path, matrix);
  double curX = 0, curY = 0;
  int i = 0;
  while (i < path.length) {
    unsigned char f = path.flags[i];
    if (f & rasterPathFirst) {
      curX = pts[i].x;
      curY = pts[i].y;
      ++i;
    } else if ((f & rasterPathCurve) && i + 2 < path.length) {
      // The curve starts at the current point; its two control points and its end are the next
      // three entries, hence the step of 3 below.
      addCurve(curX, curY, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y,
               flatness);
      curX = pts[i + 2].x;
      curY = pts[i + 2].y;
      i += 3;
    } else {
      addSegment(curX, curY, pts[i].x, pts[i].y);
      curX = pts[i].x;
      curY = pts[i].y;
      ++i;
    }
  }
  free(pts);
}

RasterFlatPath::~RasterFlatPath() {
  free(segs);
  delete curveBuffers;
}

void RasterFlatPath::addCurve(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                              double y3, double flatness) {
  if (!curveBuffers) curveBuffers = new RasterCurveBuffers;
  subdivideCurve(*curveBuffers, x0, y0, x1, y1, x2, y2, x3, y3, RasterFlatnessTest{flatness * flatness},
                 [this](double xa, double ya, double xb, double yb) { addSegment(xa, ya, xb, yb); });
}

void RasterFlatPath::addSegment(double x0, double y0, double x1, double y1) {
  if (length == capacity) {
    int newCapacity = capacity ? capacity * 2 : 32;
    segs = (RasterFlatSegment*)memReallocArray(segs, newCapacity, sizeof(RasterFlatSegment));
    capacity = newCapacity;
  }
  RasterFlatSegment& s = segs[length++];
  s.x0 = x0;
  s.y0 = y0;
  s.x1 = x1;
  s.y1 = y1;
  s.flags = 0;
  s.dxdy = s.dydx = 0;
  if (y0 == y1) s.flags |= rasterSegHorizontal;
  if (x0 == x1) s.flags |= rasterSegVertical;
  if (y1 < y0) s.flags |= rasterSegFlipped;
  // Keeps equal coordinates out of the divisions: (0, 0) to (4, 2) gives dxdy 2 and dydx 0.5,
  // while a zero-length segment carries both flags and keeps slopes of 0.
  if (!(s.flags & (rasterSegHorizontal | rasterSegVertical))) {
    s.dxdy = (x1 - x0) / (y1 - y0);
    s.dydx = 1 / s.dxdy;
  }
}
