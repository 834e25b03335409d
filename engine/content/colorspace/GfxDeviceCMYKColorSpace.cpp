#include "engine/content/colorspace/GfxDeviceCMYKColorSpace.h"

namespace {

// A component as a byte: (v * 255 + 0x8000) >> 16, low 8 bits kept. 64-bit so that any
// component value stays defined.
unsigned char componentToByte(GfxColorComponent v) {
  return (unsigned char)((((long long)v * 255 + 0x8000) >> 16) & 0xFF);
}

GfxColorComponent byteToComponent(unsigned char v) { return v * 257 + (v >> 7); }

// Red, green and blue of the 16 corners of the CMYK cube in 1/256 units, indexed by the
// inks present: bit 3 cyan, bit 2 magenta, bit 1 yellow, bit 0 black.
const unsigned cornerColors[16][3] = {
    {256, 256, 256},  // none
    {35, 31, 32},     // K
    {256, 243, 0},    // Y
    {28, 26, 0},      // Y K
    {237, 0, 141},    // M
    {36, 0, 0},       // M K
    {238, 28, 36},    // M Y
    {34, 0, 0},       // M Y K
    {0, 174, 240},    // C
    {0, 15, 36},      // C K
    {0, 167, 80},     // C Y
    {0, 19, 0},       // C Y K
    {46, 49, 147},    // C M
    {0, 0, 2},        // C M K
    {54, 54, 57},     // C M Y
    {0, 0, 0},        // C M Y K
};

}  // namespace

GfxDeviceCMYKColorSpace::GfxDeviceCMYKColorSpace() {}

GfxDeviceCMYKColorSpace::~GfxDeviceCMYKColorSpace() {}

GfxColorSpace* GfxDeviceCMYKColorSpace::copy() {
  GfxDeviceCMYKColorSpace* other = new GfxDeviceCMYKColorSpace();
  copyBaseTo(other);
  return other;
}

void GfxDeviceCMYKColorSpace::toGray(const GfxColorValue* color, GfxColorComponent* gray) {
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
  color->c[3] = gfxColorComponent1;
}

void cmykLineToRGB(const unsigned char* cmyk, unsigned char* rgb, int count) {
  // Runs of equal pixels reuse the previous result; the memory lives in this call only.
  bool havePrevious = false;
  unsigned char prev[4] = {0, 0, 0, 0};
  unsigned char prevOut[3] = {0, 0, 0};
  for (int p = 0; p < count; ++p, cmyk += 4, rgb += 3) {
    if (havePrevious && cmyk[0] == prev[0] && cmyk[1] == prev[1] && cmyk[2] == prev[2] &&
        cmyk[3] == prev[3]) {
      rgb[0] = prevOut[0];
      rgb[1] = prevOut[1];
      rgb[2] = prevOut[2];
      continue;
    }
    unsigned char out[3];
    if (cmyk[3] == 255) {
      out[0] = out[1] = out[2] = 0;
    } else if (cmyk[0] == 0 && cmyk[1] == 0 && cmyk[2] == 0 && cmyk[3] == 0) {
      out[0] = out[1] = out[2] = 255;
    } else {
      unsigned c = cmyk[0] + (cmyk[0] >> 7);
      unsigned m = cmyk[1] + (cmyk[1] >> 7);
      unsigned y = (cmyk[2] + (cmyk[2] >> 7)) >> 1;
      unsigned k = cmyk[3] + (cmyk[3] >> 7);
      unsigned sum[3] = {0, 0, 0};
      for (int corner = 0; corner < 16; ++corner) {
        unsigned w = ((corner & 8) ? c : 256 - c) * ((corner & 4) ? m : 256 - m) *
                     ((corner & 2) ? y : 128 - y) * ((corner & 1) ? k : 256 - k);
        if (corner == 0) {
          for (int ch = 0; ch < 3; ++ch) sum[ch] += w;
        } else {
          for (int ch = 0; ch < 3; ++ch) sum[ch] += cornerColors[corner][ch] * (w >> 8);
        }
      }
      for (int ch = 0; ch < 3; ++ch) out[ch] = (unsigned char)((sum[ch] - (sum[ch] >> 8)) >> 23);
    }
    rgb[0] = out[0];
    rgb[1] = out[1];
    rgb[2] = out[2];
    prev[0] = cmyk[0];
    prev[1] = cmyk[1];
    prev[2] = cmyk[2];
    prev[3] = cmyk[3];
    prevOut[0] = out[0];
    prevOut[1] = out[1];
    prevOut[2] = out[2];
    havePrevious = true;
  }
}
