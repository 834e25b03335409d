#include "engine/content/shading/GfxAxialShading.h"

#include "engine/content/function/Function.h"
#include "engine/content/shading/GfxShadingEntries.h"
#include "engine/core/base/ErrorReport.h"

GfxAxialShading::GfxAxialShading()
    : GfxShading(2), x0(0), y0(0), x1(0), y1(0), t0(0), t1(1), extend0(0), extend1(0) {}

GfxShading* GfxAxialShading::copy() {
  GfxAxialShading* other = new GfxAxialShading();
  copyBaseTo(other);
  other->x0 = x0;
  other->y0 = y0;
  other->x1 = x1;
  other->y1 = y1;
  other->t0 = t0;
  other->t1 = t1;
  other->extend0 = extend0;
  other->extend1 = extend1;
  other->copyFunctionsFrom(*this);
  return other;
}

void GfxAxialShading::getColor(double t, GfxColorValue* color) const {
  double in[functionMaxInputs] = {t};
  evaluate(in, color);
}

GfxAxialShading* GfxAxialShading::parse(PdfDict* dict, CrossRefTable* xref) {
  double coords[4];
  if (!readNumberArray(dict, "Coords", 4, coords)) {
    reportError(errSyntaxError, -1, "Missing or invalid Coords in shading dictionary");
    return nullptr;
  }
  GfxAxialShading* shading = new GfxAxialShading();
  shading->x0 = coords[0];
  shading->y0 = coords[1];
  shading->x1 = coords[2];
  shading->y1 = coords[3];
  if (!readDomainFunctionsExtend(dict, xref, shading, shading, &shading->t0, &shading->t1, &shading->extend0,
                                 &shading->extend1)) {
    delete shading;
    return nullptr;
  }
  return shading;
}
