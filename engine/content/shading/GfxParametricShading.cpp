/*
 * Fills and copies what one-parameter shadings share and looks up their colour. readEntries takes
 * Coords first and stops at the first failure, which leaves a half-filled object for
 * parseWithCoords to delete.
 */
#include "engine/content/shading/GfxParametricShading.h"

#include "engine/content/function/Function.h"
#include "engine/content/shading/GfxShadingEntries.h"
#include "engine/core/base/ErrorReport.h"

GfxParametricShading::GfxParametricShading(int type)
    : GfxShading(type), t0(0), t1(1), extend0(0), extend1(0) {}

void GfxParametricShading::getColor(double t, GfxColorValue* color) const {
  // Input 0 carries t and the rest start at 0, since evaluate takes an array of inputs.
  double in[functionMaxInputs] = {t};
  evaluate(in, color);
}

void GfxParametricShading::copyParametricTo(GfxParametricShading* other) {
  copyBaseTo(other);
  other->t0 = t0;
  other->t1 = t1;
  other->extend0 = extend0;
  other->extend1 = extend1;
  other->copyFunctionsFrom(*this);
}

bool GfxParametricShading::readEntries(PdfDict* dict, CrossRefTable* xref, int n, double* coords) {
  if (!readNumberArray(dict, "Coords", n, coords)) {
    reportError(errSyntaxError, -1, "Missing or invalid Coords in shading dictionary");
    return false;
  }
  return readDomainFunctionsExtend(dict, xref, this, this, &t0, &t1, &extend0, &extend1);
}
