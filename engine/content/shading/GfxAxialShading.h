#pragma once
#include "engine/content/shading/GfxShading.h"
#include "engine/content/shading/GfxShadingFunctions.h"

// ShadingType 2: colour = f(t) along an axis, constant across it.
class GfxAxialShading : public GfxShading, public GfxShadingFunctions {
public:
  double x0, y0, x1, y1;
  double t0, t1;
  int extend0, extend1;

  GfxAxialShading();
  GfxShading* copy() override;
  // The colour at a parameter already mapped into the domain.
  void getColor(double t, GfxColorValue* color) const;

  static GfxAxialShading* parse(PdfDict* dict, CrossRefTable* xref);
};
