/*
 * Builds a shading whose colour depends on two coordinates, starting from a unit square and an
 * identity matrix that the dictionary may override.
 */
#include "engine/content/shading/GfxFunctionShading.h"

#include "engine/content/function/Function.h"

GfxFunctionShading::GfxFunctionShading()
    : GfxShading(1), x0(0), y0(0), x1(1), y1(1), matrix{1, 0, 0, 1, 0, 0} {}

GfxShading* GfxFunctionShading::copy() {
  GfxFunctionShading* other = new GfxFunctionShading();
  copyBaseTo(other);
  other->x0 = x0;
  other->y0 = y0;
  other->x1 = x1;
  other->y1 = y1;
  for (int i = 0; i < 6; ++i) other->matrix[i] = matrix[i];
  other->copyFunctionsFrom(*this);
  return other;
}

void GfxFunctionShading::getColor(double x, double y, GfxColorValue* color) const {
  // Inputs past the second are zero.
  double in[functionMaxInputs] = {x, y};
  evaluate(in, color);
}

GfxFunctionShading* GfxFunctionShading::parse(PdfDict* dict, CrossRefTable* xref) {
  GfxFunctionShading* shading = new GfxFunctionShading();
  double domain[4];
  if (readNumberArray(dict, "Domain", 4, domain)) {
    // The array lists both x limits before the y limits, unlike the members: [0 2 5 9] gives x
    // from 0 to 2 and y from 5 to 9.
    shading->x0 = domain[0];
    shading->x1 = domain[1];
    shading->y0 = domain[2];
    shading->y1 = domain[3];
  }
  readNumberArray(dict, "Matrix", 6, shading->matrix);
  if (!shading->parseFunctions(dict, xref, false) || !shading->readCommonEntries(dict, xref)) {
    delete shading;
    return nullptr;
  }
  return shading;
}
