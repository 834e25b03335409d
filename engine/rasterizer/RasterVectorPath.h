#pragma once

#include "engine/rasterizer/RasterTypes.h"

namespace Gdiplus {
class GpPath;
}

// Point flags, one byte per point.
enum RasterPathFlag : unsigned char {
  rasterPathFirst = 1,   // first point of a subpath
  rasterPathLast = 2,    // last point of its subpath
  rasterPathClosed = 4,  // on the first and last point of a closed subpath
  rasterPathCurve = 8    // Bezier control point (control, control, end = 8, 8, 2)
};

struct RasterPathPoint {
  double x;
  double y;
};

// Two parallel edges (each from a point index to the next one) that stroke adjustment snaps
// to pixel boundaries, and the range of point indexes that the snapping moves.
struct RasterPathHint {
  int ctrl0;
  int ctrl1;
  int firstPoint;
  int lastPoint;
};

// The path of both output devices and of glyph outlines: subpaths of points, straight
// segments and cubic Bezier curves in whatever space the builder chose.
//
// There is a current point exactly when length > curSubpath; close() ends the subpath, so
// the next segment needs a moveTo. The arrays come from the engine allocators.
//
// The GDI+ device uses the same type in a compact form (plain new[] arrays, no curve count,
// no hints): construct it with makeCompact and build it with the ...ForGdiplus operations.
class RasterVectorPath {
public:
  RasterPathPoint* points;
  unsigned char* flags;
  int length;
  int capacity;
  int curSubpath;
  int curveCount;
  RasterPathHint* hints;
  int hintCount;
  int hintCapacity;

  explicit RasterVectorPath(int capacity = 0);
  ~RasterVectorPath();
  RasterVectorPath(const RasterVectorPath&) = delete;
  RasterVectorPath& operator=(const RasterVectorPath&) = delete;

  // Room for n more points: 32 at first, then doubling.
  void grow(int n);
  void append(const RasterVectorPath& other);

  int moveTo(double x, double y);
  int lineTo(double x, double y);
  int curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  int close(bool force);
  void addStrokeAdjustHint(int ctrl0, int ctrl1, int firstPoint, int lastPoint);
  void offset(double dx, double dy);

  bool hasCurrentPoint() const { return length > curSubpath; }

  // The compact variant of the GDI+ device. Its arrays come from new[]; capacities of
  // 2^28 points or more are refused (null).
  static RasterVectorPath* makeCompact(int capacity);
  static RasterVectorPath* copyFlipped(const RasterVectorPath& other);
  void reserveForGdiplus(int n);
  void appendForGdiplus(const RasterVectorPath& other);
  int lineToForGdiplus(double x, double y);
  int curveToForGdiplus(double x1, double y1, double x2, double y2, double x3, double y3);
  // Appends the subpaths to a GDI+ path (defined by the GDI+ device, windows build only).
  void addToGdiplusPath(Gdiplus::GpPath* path) const;

private:
  bool compact = false;

  struct CompactTag {};
  RasterVectorPath(int capacity, CompactTag);
  void appendPoint(double x, double y, unsigned char flag);
};
