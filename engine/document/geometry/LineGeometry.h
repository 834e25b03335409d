#pragma once

// Plane geometry shared by the annotation, text, path and page-turn code. Angles are radians in (-pi, pi]
// unless a name says degrees; coordinates are whatever units the caller works in.

struct TPoint {
  double x, y;
};

// The line a*x + b*y + c = 0, always normalised: a = 1, or a = 0 and b = 1.
class TLine {
public:
  double a, b, c;

  TLine() : a(1), b(0), c(0) {}
  // Through two points; equal points give the vertical line through them.
  TLine(double x1, double y1, double x2, double y2);
  // Through a point at an angle.
  TLine(double px, double py, double angle);

  void Normalize();
  void SetPoints(double x1, double y1, double x2, double y2);

  // The perpendicular through (x, y).
  virtual TLine perpendicularThrough(double x, double y) const;
  // The foot of the perpendicular from (x, y); (0, 0) for a degenerate line.
  virtual TPoint ProjectPoint(double x, double y) const;
  // The crossing with another line; (0, 0) when they do not cross.
  virtual TPoint Intersect(const TLine& other) const;
  virtual double DistanceTo(double x, double y) const;
  virtual bool Intersects(const TLine& other) const;
  // The class is copied by value and never deleted through a base pointer.
};

// A segment: the line through its ends plus the ends.
class TLineSeg : public TLine {
public:
  double x1, y1, x2, y2;

  TLineSeg(double x1, double y1, double x2, double y2);

  double DistanceTo(double x, double y) const override;
  bool Intersects(const TLine& line) const override;
  virtual bool IntersectsSegment(const TLineSeg& other) const;
};

// -1, 0 or 1: which side of the segment (x1, y1)-(x2, y2) the point lies on; collinear
// points before the first end count -1, beyond the second end 1, on the segment 0.
int SegmentSide(double x1, double y1, double x2, double y2, double x, double y);
void NormalizeAngle(double* angle);
double AngleOfVector(double dx, double dy);
double AngleBetweenPoints(double x1, double y1, double x2, double y2);
double AngleDifference(double alpha, double beta);
// A rotation in whole degrees brought into 0..359, whatever its sign and number of turns: the
// one form in which page, view and annotation rotations are compared and switched on.
inline int WrapDegrees(int degrees) { return ((degrees % 360) + 360) % 360; }
// The direction of a vector in whole degrees 0..359, snapping nearly horizontal and nearly
// vertical vectors to the axis.
int DirectionDegrees(double dx, double dy);
// The distance between two points, measured along the axis when the points nearly share one.
double AxisDistance(double x1, double y1, double x2, double y2);
double PointDistance(double x1, double y1, double x2, double y2);
double DistanceToLineThrough(double x, double y, double x1, double y1, double x2, double y2);
bool PointLeftOfLine(double x, double y, double x1, double y1, double x2, double y2);

struct TBox {
  double x0, y0, x1, y1;
};
// The bounding box of a box's corners under a 2x2 matrix; boxes thinner than 1 are widened
// by 0.5 on each side.
TBox TransformBox(const TBox& box, const double* m);
double MinCornerDistanceSquared(const TBox& box, double x, double y);
