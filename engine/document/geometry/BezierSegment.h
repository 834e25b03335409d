#pragma once

// One cubic Bezier curve, or one straight line held in the same form, with the questions the
// path code asks of it. Every curve operation halves the curve (de Casteljau) down to a fixed
// flatness; the thresholds are in the path's own units.

#include "engine/document/geometry/LineGeometry.h"

class BezierSegment {
public:
  double p0x = 0, p0y = 0;
  double p1x = 0, p1y = 0;
  double p2x = 0, p2y = 0;
  double p3x = 0, p3y = 0;
  // The box of the control polygon.
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  // A straight line from P0 to P3; its control points sit on its ends.
  bool isLine = false;

  void Set(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);
  void SetLine(double ax, double ay, double bx, double by);

  TPoint PointAt(double t) const;
  // The two parts before and after t.
  void Split(double t, BezierSegment& first, BezierSegment& second) const;
  double Length() const;
  // Grows the box by points of the curve until it holds (nearly) the curve's extremes. The
  // caller has already put P0 and P3 into it.
  void ExtendBox(double& boxXMin, double& boxYMin, double& boxXMax, double& boxYMax) const;
  // The parameter of the point nearest (x, y) when it lies within tolerance, else -1.
  double NearestT(double x, double y, double tolerance) const;
  // The direction of the curve at t in radians.
  double TangentAngle(double t) const;

private:
  void setBox();
};

// The arc length as the sum of chords: the curve is halved while a control point lies more than
// 2 units from the midpoint and depth has not passed 10, so it is cut into at most 1024 chords.
double CubicLength(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                   int depth);
