/*
 * Converts four-component ink colours to grey, RGB and clamped CMYK. Grey is computed directly
 * from the fixed-point values, while RGB goes through bytes and the row converter that
 * cmykLineToRGB also offers for whole pixel rows, so a single colour and an image pixel with the
 * same bytes come out alike.
 */
#include "engine/content/colorspace/GfxDeviceCMYKColorSpace.h"

#include "engine/rasterizer/RasterRowConverters.h"

namespace {

// A component as a byte: (v * 255 + 0x8000) >> 16, low 8 bits kept. 64-bit so that any
// component value stays defined.
unsigned char componentToByte(GfxColorComponent v) {
  return (unsigned char)((((long long)v * 255 + 0x8000) >> 16) & 0xFF);
}

// Multiplying by 257 spreads a byte over 0..65535; adding the top bit makes 255 give exactly
// 0x10000, while 0 stays 0.
GfxColorComponent byteToComponent(unsigned char v) { return v * 257 + (v >> 7); }

}  // namespace

GfxDeviceCMYKColorSpace::GfxDeviceCMYKColorSpace() {}

GfxDeviceCMYKColorSpace::~GfxDeviceCMYKColorSpace() {}

GfxColorSpace* GfxDeviceCMYKColorSpace::copy() {
  GfxDeviceCMYKColorSpace* other = new GfxDeviceCMYKColorSpace();
  copyBaseTo(other);
  return other;
}

void GfxDeviceCMYKColorSpace::toGray(const GfxColorValue* color, GfxColorComponent* gray) {
  // The cast makes the whole sum double, so extreme components cannot overflow. With only black at
  // 32768 the sum is 32768.5, which gives 32768.
  double v = ((double)gfxColorComponent1 - color->c[3]) - 0.3 * color->c[0] - 0.59 * color->c[1] -
             0.11 * color->c[2] + 0.5;
  *gray = clampWeightedSum(v);
}

void GfxDeviceCMYKColorSpace::toRGB(const GfxColorValue* color, GfxRGBValue* rgb) {
  unsigned char in[4];
  unsigned char out[3];
  for (int i = 0; i < 4; ++i) in[i] = componentToByte(color->c[i]);
  cmykLineToRGB(in, out, 1);
  rgb->r = byteToComponent(out[0]);
  rgb->g = byteToComponent(out[1]);
  rgb->b = byteToComponent(out[2]);
}

void GfxDeviceCMYKColorSpace::toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) {
  cmyk->c = clampColorComponent(color->c[0]);
  cmyk->m = clampColorComponent(color->c[1]);
  cmyk->y = clampColorComponent(color->c[2]);
  cmyk->k = clampColorComponent(color->c[3]);
}

void GfxDeviceCMYKColorSpace::defaultColor(GfxColorValue* color) {
  color->c[0] = color->c[1] = color->c[2] = 0;
  // The initial colour is black made with the black ink alone.
  color->c[3] = gfxColorComponent1;
}

void cmykLineToRGB(const unsigned char* cmyk, unsigned char* rgb, int count) {
  cmykRowToRGB(cmyk, rgb, count, false, CmykMix::paperExact);
}
