// A world transform (the six numbers of an XFORM) from a text box's layout units to its
// window's pixels, with the inverse mapping of a window point.
#pragma once

#include <cmath>

#include "layers/textbox/TB_Block.h"

// A quarter turn in radians.
constexpr double TB_QuarterTurn = 1.57079632679489661923;

// A real coordinate truncated toward zero into int, saturated; NaN gives 0.
inline int TB_Truncate(double v) {
  if (!std::isfinite(v)) return 0;
  return TB_ClampInt((int64_t)std::fmax(std::fmin(v, 9.0e18), -9.0e18));
}

class CXForm {
public:
  CXForm() { Reset(); }
  virtual ~CXForm() = default;

  void Reset() {
    eM11 = eM22 = 1;
    eM12 = eM21 = eDx = eDy = 0;
  }
  // The point mapped forward (x' = x eM11 + y eM21 + eDx, y' = x eM12 + y eM22 + eDy), truncated.
  void Apply(double x, double y, int* outX, int* outY) const;
  // The window point mapped back; unchanged when the matrix cannot be inverted.
  void InvertPoint(int* x, int* y) const;

  float eM11, eM12, eM21, eM22, eDx, eDy;
};
