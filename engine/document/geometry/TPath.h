#pragma once

// A vector path of lines and cubic curves in subpaths, and the questions asked while something
// moves along it, snaps to it or measures it: where a point lies along the path, where the path
// is at a distance from there and which way it runs, how long it is and where a length ends.

#include <memory>

#include "engine/core/base/PtrList.h"
#include "engine/document/geometry/TSubpath.h"

// A place on a path: index = subpath x 10000 + the index of the point that ends the segment (a
// line-to point or a curve's end point); t in [0, 1] the fraction along that segment (for a curve
// its parameter). (-1, 0) is no place.
struct TPathPosition {
  double index;
  double t;
};

class TPath {
public:
  static const int subpathFactor = TSubpath::maxPoints;

  PtrList subpaths;  // TSubpath*, owned
  // Every subpath is closed, as of the last bounds computation.
  bool allClosed = false;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  double ctrlXMin = 0, ctrlYMin = 0, ctrlXMax = 0, ctrlYMax = 0;

  TPath() = default;
  ~TPath();
  TPath(const TPath&) = delete;
  TPath& operator=(const TPath&) = delete;

  int SubpathCount() const { return subpaths.length; }
  TSubpath* Subpath(int i) const { return (TSubpath*)subpaths.items[i]; }

  bool IsEmpty() const;
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void AddSubpathCopy(const TSubpath& subpath);

  // Recomputes every subpath's bounds, drops the subpaths too small to see and merges the rest.
  TBox GetBoundingBox();
  // Merges the subpaths' stored bounds without recomputing them.
  TBox CombineBounds();

  // The position nearest (x, y) within tolerance at or after start, the path mapped by the 2x2
  // matrix m (no translation) into the coordinates of (x, y).
  TPathPosition FindNearestPosition(const double* m, double x, double y, double tolerance,
                                    TPathPosition start) const;
  // The point the signed distance along the path from the position.
  TPoint GetPointAtPosition(TPathPosition position, double distance) const;
  // The path's direction (radians) at that point.
  double TangentAtPosition(TPathPosition position, double distance) const;
  // The path from its start up to the position.
  std::unique_ptr<TPath> CopyUpTo(TPathPosition position) const;
  // The length from a to b along the path; 0 when b lies in an earlier subpath.
  double GetDistanceBetween(TPathPosition a, TPathPosition b) const;
  double GetLength() const;
  TPathPosition PositionAtDistance(double distance) const;

private:
  TSubpath* lastSubpath();
};
