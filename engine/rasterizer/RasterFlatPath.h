#pragma once

#include "engine/rasterizer/RasterVectorPath.h"

struct RasterCurveBuffers;

enum RasterFlatSegmentFlag : unsigned {
  rasterSegHorizontal = 1,  // y0 == y1
  rasterSegVertical = 2,    // x0 == x1
  rasterSegFlipped = 4      // y1 < y0
};

// One device-space line segment, in the path's direction. Both slopes are 0 for a
// horizontal or vertical segment.
struct RasterFlatSegment {
  double x0, y0, x1, y1;
  double dxdy;
  double dydx;
  unsigned flags;
};

// A path in device space reduced to line segments: the form the one-pixel stroke walks.
// Curves become chords within the flatness (in pixels); the hints of the path are applied.
class RasterFlatPath {
public:
  RasterFlatSegment* segs;
  int length;
  int capacity;

  RasterFlatPath(const RasterVectorPath& path, const double* matrix, double flatness);
  ~RasterFlatPath();
  RasterFlatPath(const RasterFlatPath&) = delete;
  RasterFlatPath& operator=(const RasterFlatPath&) = delete;

  // Flattens one device-space cubic into segments.
  void addCurve(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                double flatness);
  void addSegment(double x0, double y0, double x1, double y1);

private:
  RasterCurveBuffers* curveBuffers;
};
