#pragma once

// A line a*x + b*y + c = 0, normalised so that a is 1 (or b is 1 for a horizontal line); the
// geometry of line endings and annotation editing.
class TLine {
public:
  TLine() = default;
  // The line through two points (the vertical line x = x1 when they are equal).
  TLine(double x1, double y1, double x2, double y2);
  virtual ~TLine() = default;

  void SetPoints(double x1, double y1, double x2, double y2);
  void Normalize();

  // A new line at right angles to this one through (x, y); the caller deletes it.
  virtual TLine* perpendicularThrough(double x, double y) const;
  // The foot of the perpendicular from (x, y).
  virtual void ProjectPoint(double x, double y, double* px, double* py) const;
  // The intersection with another line; (0, 0) for parallel lines.
  virtual void Intersect(const TLine& other, double* x, double* y) const;
  virtual double DistanceTo(double x, double y) const;
  // Whether the lines meet (are not parallel).
  virtual bool Intersects(const TLine& other) const;

  double a = 0, b = 0, c = 0;
};

// A segment: its line with the two end points kept.
class TLineSeg : public TLine {
public:
  TLineSeg(double x1, double y1, double x2, double y2);

  // To the foot of the perpendicular when it lies within the segment's ranges, else to the
  // nearer end point.
  double DistanceTo(double x, double y) const override;
  // Whether the segment meets the (infinite) line.
  bool Intersects(const TLine& other) const override;
  bool IntersectsSegment(const TLineSeg& other) const;

  double x1, y1, x2, y2;
};
