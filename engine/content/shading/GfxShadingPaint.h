#pragma once
// Colour arithmetic shared by the interpreter's shading painters. Components come from
// functions and file data, so they may sit anywhere in the 32-bit range: differences and sums
// are taken in 64 bits.
#include <cstdint>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/shading/GfxShading.h"

// Two colours differing by at most this much (1/256 in 16.16) in every component are painted
// as one.
const int gfxShadingColorDelta = 256;

// The component count of the shading's colour space, kept within a colour value.
inline int shadingComponentCount(const GfxShading* shading) {
  int n = shading->colorSpace ? shading->colorSpace->getComponentCount() : 0;
  return n < 0 ? 0 : n > gfxColorMaxComps ? gfxColorMaxComps : n;
}

inline bool shadingColorsClose(const GfxColorValue& a, const GfxColorValue& b, int nComps) {
  for (int i = 0; i < nComps; ++i) {
    int64_t d = (int64_t)a.c[i] - (int64_t)b.c[i];
    if (d > gfxShadingColorDelta || d < -gfxShadingColorDelta) return false;
  }
  return true;
}

// Whether the colours all lie within gfxShadingColorDelta of each other, per component.
inline bool shadingColorsSpanClose(const GfxColorValue* const* colors, int count, int nComps) {
  for (int i = 0; i < nComps; ++i) {
    int64_t lo = colors[0]->c[i], hi = lo;
    for (int j = 1; j < count; ++j) {
      int64_t v = colors[j]->c[i];
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    if (hi - lo > gfxShadingColorDelta) return false;
  }
  return true;
}

// Per component (a + b) / 2, truncated toward zero as integer division does.
inline void shadingColorAverage(const GfxColorValue& a, const GfxColorValue& b, GfxColorValue* out) {
  for (int i = 0; i < gfxColorMaxComps; ++i)
    out->c[i] = (GfxColorComponent)(((int64_t)a.c[i] + (int64_t)b.c[i]) / 2);
}
