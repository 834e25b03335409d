#pragma once

// One subpath of a vector path: a move-to followed by lines and cubic curves.

#include <cstdint>

#include "engine/document/geometry/LineGeometry.h"

// Kinds in the low three bits of a point's tag; a plain tag is 0x40 plus the kind ('A' to 'E').
enum TPathKind { kindMoveTo = 1, kindLineTo = 2, kindCurveEnd = 3, kindControl1 = 4, kindControl2 = 5 };
const uint16_t pathKindMask = 0x7;
const uint16_t pathTagBase = 0x40;
// A mark the path's owner may set on a point; closing moves it from the last point to the first.
const uint16_t pathPointMark = 0x8;

struct TPathPoint {
  double x, y;
  uint16_t tag;

  int kind() const { return tag & pathKindMask; }
  bool isControl() const { return kind() == kindControl1 || kind() == kindControl2; }
};

class TSubpath {
public:
  // A path position packs the point index below this factor, so a subpath never holds more.
  static const int maxPoints = 10000;

  int capacity;
  int count;
  TPathPoint* points;
  // The last point repeats the first once bounds are computed.
  bool closed;
  // Tight bounds: the points on the path and the extremes of its curves.
  double xMin, yMin, xMax, yMax;
  // The tight bounds widened by the control points.
  double ctrlXMin, ctrlYMin, ctrlXMax, ctrlYMax;

  TSubpath();
  ~TSubpath();
  TSubpath(const TSubpath&) = delete;
  TSubpath& operator=(const TSubpath&) = delete;

  void CopyFrom(const TSubpath& other);
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  TBox ComputeBounds();

  // The length of the segment that ends at point i (0 for a move-to or a control point).
  double SegmentLength(int i) const;

private:
  // Room for n more points; false (with one report per subpath) once the subpath is full.
  bool reserve(int n);
  void append(double x, double y, uint16_t tag);

  bool reportedFull = false;
};
