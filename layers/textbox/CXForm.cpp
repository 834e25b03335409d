/*
 * Maps points through a 2x3 matrix and back again, in double precision until the final truncation.
 */
#include "layers/textbox/CXForm.h"

#include <cmath>

#include "layers/textbox/TB_Block.h"

void CXForm::Apply(double x, double y, int* outX, int* outY) const {
  *outX = TB_Truncate(x * eM11 + y * eM21 + eDx);
  *outY = TB_Truncate(x * eM12 + y * eM22 + eDy);
}

void CXForm::InvertPoint(int* x, int* y) const {
  double det = (double)eM11 * eM22 - (double)eM12 * eM21;
  // A pure scale s has the determinant s * s, so scales below 0.01 already count as not
  // invertible.
  if (std::fabs(det) <= 0.0001) return;
  double px = *x, py = *y;
  double nx = (eM22 * px - eM21 * py + (double)eDy * eM21 - (double)eDx * eM22) / det;
  double ny = (-eM12 * px + eM11 * py + (double)eDx * eM12 - (double)eDy * eM11) / det;
  *x = TB_Truncate(nx);
  *y = TB_Truncate(ny);
}
