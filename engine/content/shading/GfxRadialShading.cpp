#include "engine/content/shading/GfxRadialShading.h"

namespace {

// Coords: the start circle (x0, y0) r0, then the end circle (x1, y1) r1.
double GfxRadialShading::*const radialCoords[] = {&GfxRadialShading::x0, &GfxRadialShading::y0,
                                                  &GfxRadialShading::r0, &GfxRadialShading::x1,
                                                  &GfxRadialShading::y1, &GfxRadialShading::r1};

}  // namespace

GfxRadialShading::GfxRadialShading() : GfxParametricShading(3), x0(0), y0(0), r0(0), x1(0), y1(0), r1(0) {}

GfxShading* GfxRadialShading::copy() { return copyWithCoords(this, radialCoords); }

GfxRadialShading* GfxRadialShading::parse(PdfDict* dict, CrossRefTable* xref) {
  return parseWithCoords(dict, xref, radialCoords);
}
