/*
 * Converts a single grey level to the three output forms. Grey and RGB take the clamped level as
 * it is, and CMYK puts its complement into black alone, so neutral colours use no coloured ink.
 */
#include "engine/content/colorspace/GfxDeviceGrayColorSpace.h"

GfxDeviceGrayColorSpace::GfxDeviceGrayColorSpace() {}

GfxDeviceGrayColorSpace::~GfxDeviceGrayColorSpace() {}

GfxColorSpace* GfxDeviceGrayColorSpace::copy() {
  GfxDeviceGrayColorSpace* other = new GfxDeviceGrayColorSpace();
  copyBaseTo(other);
  return other;
}

void GfxDeviceGrayColorSpace::toGray(const GfxColorValue* color, GfxColorComponent* gray) {
  *gray = clampColorComponent(color->c[0]);
}

void GfxDeviceGrayColorSpace::toRGB(const GfxColorValue* color, GfxRGBValue* rgb) {
  rgb->r = rgb->g = rgb->b = clampColorComponent(color->c[0]);
}

void GfxDeviceGrayColorSpace::toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) {
  cmyk->c = cmyk->m = cmyk->y = 0;
  // 64-bit difference: the component may be any int.
  long long k = (long long)gfxColorComponent1 - color->c[0];
  // Level 0x4000 (0.25) gives k = 0xC000 (0.75); levels below 0 end at full black, levels above 1
  // at none.
  cmyk->k = k < 0 ? 0 : k > gfxColorComponent1 ? gfxColorComponent1 : (GfxColorComponent)k;
}

void GfxDeviceGrayColorSpace::defaultColor(GfxColorValue* color) { color->c[0] = 0; }
