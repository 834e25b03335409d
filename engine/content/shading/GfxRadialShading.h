#pragma once
#include "engine/content/shading/GfxShading.h"
#include "engine/content/shading/GfxShadingFunctions.h"

// ShadingType 3: colour = f(t) over circles interpolated between two circles.
class GfxRadialShading : public GfxShading, public GfxShadingFunctions {
public:
  double x0, y0, r0, x1, y1, r1;
  double t0, t1;
  int extend0, extend1;

  GfxRadialShading();
  GfxShading* copy() override;
  // The colour at a parameter already mapped into the domain.
  void getColor(double t, GfxColorValue* color) const;

  static GfxRadialShading* parse(PdfDict* dict, CrossRefTable* xref);
};
