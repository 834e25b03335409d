#include "engine/document/geometry/QuadGeometry.h"

#include <cmath>

int PointSideOfSegment(double ax, double ay, double bx, double by, double px, double py) {
  double dx = std::fabs(bx - ax), dy = std::fabs(by - ay);
  // Nearly axis-parallel edges are decided by one coordinate, so that the points on a
  // hand-drawn slightly slanted edge all fall on the same side.
  if (dx > dy && (dy < 0.001 || dx / dy > 10)) return bx > ax ? py > ay : py < ay;
  if (dy > dx && dx <= 0.001 && (dx == 0 || dy / dx > 10)) return by > ay ? px < ax : px > ax;
  double ex = bx - ax, ey = by - ay, u = px - ax, v = py - ay;
  if (ex * v - 0.05 > ey * u) return 1;
  if (ey * u > ex * v + 0.05) return 0;
  // On the line (within the band): behind A is not on the left, beyond B is.
  if (u * ex < 0 || v * ey < 0) return 0;
  return u * u + v * v > ex * ex + ey * ey;
}

void MakeRotationMatrix(double* m, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  m[0] = c;
  m[1] = s;
  m[2] = -s;
  m[3] = c;
}
