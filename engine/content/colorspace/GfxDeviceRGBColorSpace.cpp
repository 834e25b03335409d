/*
 * Converts additive colours to weighted grey, clamped RGB and CMYK. The CMYK step is the free
 * function rgbToCMYK, which callers holding a plain RGB value can use without a colour space.
 */
#include "engine/content/colorspace/GfxDeviceRGBColorSpace.h"

GfxDeviceRGBColorSpace::GfxDeviceRGBColorSpace() {}

GfxDeviceRGBColorSpace::~GfxDeviceRGBColorSpace() {}

GfxColorSpace* GfxDeviceRGBColorSpace::copy() {
  GfxDeviceRGBColorSpace* other = new GfxDeviceRGBColorSpace();
  copyBaseTo(other);
  return other;
}

void GfxDeviceRGBColorSpace::toGray(const GfxColorValue* color, GfxColorComponent* gray) {
  *gray = clampWeightedSum(0.3 * color->c[0] + 0.59 * color->c[1] + 0.11 * color->c[2] + 0.5);
}

void GfxDeviceRGBColorSpace::toRGB(const GfxColorValue* color, GfxRGBValue* rgb) {
  rgb->r = clampColorComponent(color->c[0]);
  rgb->g = clampColorComponent(color->c[1]);
  rgb->b = clampColorComponent(color->c[2]);
}

void GfxDeviceRGBColorSpace::toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) {
  // Components go in unclamped, as rgbToCMYK limits them itself.
  GfxRGBValue rgb = {color->c[0], color->c[1], color->c[2]};
  rgbToCMYK(&rgb, cmyk);
}

void GfxDeviceRGBColorSpace::defaultColor(GfxColorValue* color) {
  color->c[0] = color->c[1] = color->c[2] = 0;
}

// Takes the complement of each component, then moves their common part into black. RGB 0.75, 0.5,
// 0.25 has complements 0.25, 0.5, 0.75, so k is 0.25 and c, m, y become 0, 0.25, 0.5. Since k is
// the smallest complement, no difference is negative.
void rgbToCMYK(const GfxRGBValue* rgb, GfxCMYKValue* cmyk) {
  // Differences in 64 bits: the components may be any int.
  auto inverse = [](GfxColorComponent v) {
    long long x = (long long)gfxColorComponent1 - v;
    return x < 0 ? 0 : x > gfxColorComponent1 ? gfxColorComponent1 : (GfxColorComponent)x;
  };
  GfxColorComponent c = inverse(rgb->r);
  GfxColorComponent m = inverse(rgb->g);
  GfxColorComponent y = inverse(rgb->b);
  GfxColorComponent k = c < m ? c : m;
  if (y < k) k = y;
  cmyk->c = c - k;
  cmyk->m = m - k;
  cmyk->y = y - k;
  cmyk->k = k;
}
