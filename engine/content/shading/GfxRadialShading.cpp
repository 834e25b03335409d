#include "engine/content/shading/GfxRadialShading.h"

GfxRadialShading::GfxRadialShading()
    : GfxParametricShading(3), x0(0), y0(0), r0(0), x1(0), y1(0), r1(0) {}

GfxShading* GfxRadialShading::copy() {
  GfxRadialShading* other = new GfxRadialShading();
  copyParametricTo(other);
  other->x0 = x0;
  other->y0 = y0;
  other->r0 = r0;
  other->x1 = x1;
  other->y1 = y1;
  other->r1 = r1;
  return other;
}

GfxRadialShading* GfxRadialShading::parse(PdfDict* dict, CrossRefTable* xref) {
  GfxRadialShading* shading = new GfxRadialShading();
  double c[6];
  if (!shading->readEntries(dict, xref, 6, c)) {
    delete shading;
    return nullptr;
  }
  shading->x0 = c[0];
  shading->y0 = c[1];
  shading->r0 = c[2];
  shading->x1 = c[3];
  shading->y1 = c[4];
  shading->r1 = c[5];
  return shading;
}
