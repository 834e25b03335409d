#include "engine/content/shading/GfxAxialShading.h"

GfxAxialShading::GfxAxialShading() : GfxParametricShading(2), x0(0), y0(0), x1(0), y1(0) {}

GfxShading* GfxAxialShading::copy() {
  GfxAxialShading* other = new GfxAxialShading();
  copyParametricTo(other);
  other->x0 = x0;
  other->y0 = y0;
  other->x1 = x1;
  other->y1 = y1;
  return other;
}

GfxAxialShading* GfxAxialShading::parse(PdfDict* dict, CrossRefTable* xref) {
  GfxAxialShading* shading = new GfxAxialShading();
  double c[4];
  if (!shading->readEntries(dict, xref, 4, c)) {
    delete shading;
    return nullptr;
  }
  shading->x0 = c[0];
  shading->y0 = c[1];
  shading->x1 = c[2];
  shading->y1 = c[3];
  return shading;
}
