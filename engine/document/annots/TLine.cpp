/*
 * Does the geometry of infinite lines and of segments on the same a*x + b*y + c = 0 form.
 * SetPoints derives the coefficients and Normalize scales them, and projection, distance and
 * intersection then work from those three numbers alone. A segment adds its end points, which
 * limit the results of the line's own methods to its extent.
 */
#include "engine/document/annots/TLine.h"

#include <cmath>

namespace {

const double parallelEpsilon = 1e-12;

// Accepts the bounds in either order. The small margin keeps a rounded projection onto a vertical
// or horizontal segment from falling outside its zero-width range.
bool within(double v, double a, double b) {
  double lo = a < b ? a : b, hi = a < b ? b : a;
  return v >= lo - 1e-9 && v <= hi + 1e-9;
}

}  // namespace

TLine::TLine(double x1, double y1, double x2, double y2) { SetPoints(x1, y1, x2, y2); }

void TLine::SetPoints(double x1, double y1, double x2, double y2) {
  // Equal points would give a = b = 0, which describes no line, hence the fixed vertical one.
  if (x1 == x2 && y1 == y2) {
    a = 1;
    b = 0;
    c = -x1;
    return;
  }
  // Points (0,0) and (10,10) give 10, -10, 0, which Normalize turns into 1, -1, 0.
  a = y2 - y1;
  b = x1 - x2;
  c = -(a * x1 + b * y1);
  Normalize();
}

void TLine::Normalize() {
  if (a != 0) {
    // The other coefficients must be divided before a is overwritten.
    b /= a;
    c /= a;
    a = 1;
  } else if (b != 0) {
    c /= b;
    b = 1;
  }
}

TLine* TLine::perpendicularThrough(double x, double y) const {
  TLine* line = new TLine();
  line->a = -b;
  line->b = a;
  line->c = b * x - a * y;
  line->Normalize();
  return line;
}

void TLine::ProjectPoint(double x, double y, double* px, double* py) const {
  double d = a * a + b * b;
  // Catches a default-constructed line, whose zero coefficients would cause a division by zero;
  // the point is then its own projection.
  if (!(d > 0)) {
    *px = x;
    *py = y;
    return;
  }
  double t = (a * x + b * y + c) / d;
  *px = x - a * t;
  *py = y - b * t;
}

void TLine::Intersect(const TLine& other, double* x, double* y) const {
  double det = a * other.b - other.a * b;
  if (std::fabs(det) < parallelEpsilon) {
    *x = 0;
    *y = 0;
    return;
  }
  *x = (b * other.c - other.b * c) / det;
  *y = (other.a * c - a * other.c) / det;
}

double TLine::DistanceTo(double x, double y) const {
  double d = std::sqrt(a * a + b * b);
  return d > 0 ? std::fabs(a * x + b * y + c) / d : 0;
}

bool TLine::Intersects(const TLine& other) const {
  return std::fabs(a * other.b - other.a * b) >= parallelEpsilon;
}

TLineSeg::TLineSeg(double x1A, double y1A, double x2A, double y2A)
    : TLine(x1A, y1A, x2A, y2A), x1(x1A), y1(y1A), x2(x2A), y2(y2A) {}

double TLineSeg::DistanceTo(double x, double y) const {
  double px, py;
  ProjectPoint(x, y, &px, &py);
  if (within(px, x1, x2) && within(py, y1, y2)) return std::hypot(x - px, y - py);
  double d1 = std::hypot(x - x1, y - y1), d2 = std::hypot(x - x2, y - y2);
  return d1 < d2 ? d1 : d2;
}

bool TLineSeg::Intersects(const TLine& other) const {
  double s1 = other.a * x1 + other.b * y1 + other.c;
  double s2 = other.a * x2 + other.b * y2 + other.c;
  // The products have opposite signs when the ends lie on different sides; zero means an end
  // touches the line.
  return s1 * s2 <= 0;
}

bool TLineSeg::IntersectsSegment(const TLineSeg& other) const {
  if (!TLine::Intersects(other)) {
    // Parallel: they meet only when they lie on one line and their ranges overlap.
    if (TLine::DistanceTo(other.x1, other.y1) > 1e-9) return false;
    bool overlapX = within(other.x1, x1, x2) || within(other.x2, x1, x2) || within(x1, other.x1, other.x2);
    bool overlapY = within(other.y1, y1, y2) || within(other.y2, y1, y2) || within(y1, other.y1, other.y2);
    return overlapX && overlapY;
  }
  // Each segment must reach across the other's infinite line; one test alone would accept segments
  // that miss each other.
  return Intersects(static_cast<const TLine&>(other)) && other.Intersects(static_cast<const TLine&>(*this));
}
