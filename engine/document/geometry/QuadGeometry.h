#pragma once

// 1 when P lies on the left of the directed segment A->B (y upwards), else 0. Nearly
// horizontal and nearly vertical segments are decided by one coordinate; otherwise a cross
// product with a tolerance of 0.05, and inside that band by direction and distance.
int PointSideOfSegment(double ax, double ay, double bx, double by, double px, double py);

// m = (cos a, sin a, -sin a, cos a).
void MakeRotationMatrix(double* m, double angle);
