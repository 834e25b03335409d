#pragma once
#include "engine/content/shading/GfxShading.h"
#include "engine/content/shading/GfxShadingFunctions.h"

// ShadingType 1: colour = f(x, y) over a domain rectangle mapped by a matrix.
class GfxFunctionShading : public GfxShading, public GfxShadingFunctions {
public:
  double x0, y0, x1, y1;
  double matrix[6];

  GfxFunctionShading();
  GfxShading* copy() override;
  void getColor(double x, double y, GfxColorValue* color) const;

  static GfxFunctionShading* parse(PdfDict* dict, CrossRefTable* xref);
};
