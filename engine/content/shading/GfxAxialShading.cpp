/*
 * Passes one table of member pointers to the base class helpers for both copying and parsing, so
 * the two handle the same four axis coordinates in the same order.
 */
#include "engine/content/shading/GfxAxialShading.h"

namespace {

// Coords: the axis from (x0, y0) to (x1, y1).
double GfxAxialShading::*const axialCoords[] = {&GfxAxialShading::x0, &GfxAxialShading::y0,
                                                &GfxAxialShading::x1, &GfxAxialShading::y1};

}  // namespace

GfxAxialShading::GfxAxialShading() : GfxParametricShading(2), x0(0), y0(0), x1(0), y1(0) {}

GfxShading* GfxAxialShading::copy() { return copyWithCoords(this, axialCoords); }

GfxAxialShading* GfxAxialShading::parse(PdfDict* dict, CrossRefTable* xref) {
  return parseWithCoords(dict, xref, axialCoords);
}
