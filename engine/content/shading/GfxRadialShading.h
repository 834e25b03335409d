#pragma once
#include "engine/content/shading/GfxParametricShading.h"

// ShadingType 3: colour = f(t) over circles interpolated between two circles.
class GfxRadialShading : public GfxParametricShading {
public:
  double x0, y0, r0, x1, y1, r1;

  GfxRadialShading();
  GfxShading* copy() override;

  static GfxRadialShading* parse(PdfDict* dict, CrossRefTable* xref);
};
