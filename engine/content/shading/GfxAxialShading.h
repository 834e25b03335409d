#pragma once
#include "engine/content/shading/GfxParametricShading.h"

// ShadingType 2: colour = f(t) along an axis, constant across it.
class GfxAxialShading : public GfxParametricShading {
public:
  double x0, y0, x1, y1;

  GfxAxialShading();
  GfxShading* copy() override;

  static GfxAxialShading* parse(PdfDict* dict, CrossRefTable* xref);
};
