#include "engine/content/shading/GfxRadialShading.h"

#include "engine/content/function/Function.h"
#include "engine/content/shading/GfxShadingEntries.h"
#include "engine/core/base/ErrorReport.h"

GfxRadialShading::GfxRadialShading()
    : GfxShading(3), x0(0), y0(0), r0(0), x1(0), y1(0), r1(0), t0(0), t1(1), extend0(0), extend1(0) {}

GfxShading* GfxRadialShading::copy() {
  GfxRadialShading* other = new GfxRadialShading();
  copyBaseTo(other);
  other->x0 = x0;
  other->y0 = y0;
  other->r0 = r0;
  other->x1 = x1;
  other->y1 = y1;
  other->r1 = r1;
  other->t0 = t0;
  other->t1 = t1;
  other->extend0 = extend0;
  other->extend1 = extend1;
  other->copyFunctionsFrom(*this);
  return other;
}

void GfxRadialShading::getColor(double t, GfxColorValue* color) const {
  double in[functionMaxInputs] = {t};
  evaluate(in, color);
}

GfxRadialShading* GfxRadialShading::parse(PdfDict* dict, CrossRefTable* xref) {
  double coords[6];
  if (!readNumberArray(dict, "Coords", 6, coords)) {
    reportError(errSyntaxError, -1, "Missing or invalid Coords in shading dictionary");
    return nullptr;
  }
  GfxRadialShading* shading = new GfxRadialShading();
  shading->x0 = coords[0];
  shading->y0 = coords[1];
  shading->r0 = coords[2];
  shading->x1 = coords[3];
  shading->y1 = coords[4];
  shading->r1 = coords[5];
  if (!readDomainFunctionsExtend(dict, xref, shading, shading, &shading->t0, &shading->t1, &shading->extend0,
                                 &shading->extend1)) {
    delete shading;
    return nullptr;
  }
  return shading;
}
