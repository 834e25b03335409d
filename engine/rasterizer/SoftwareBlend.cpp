/*
 * Blends a source colour over a backdrop, component by component, for a caller that picks a
 * function from the table at the end by blend mode number. Modes 1 to 11 pass a small formula on
 * ints s (source) and b (backdrop), both 0..255, to separable. Modes 12 to 15 mix the components,
 * so they go to the shared templates in blendmodes with this device's luminance rule as the
 * template argument. Nothing is kept between calls, so they may come in any order.
 */
#include "engine/rasterizer/SoftwareBlend.h"

#include <algorithm>
#include <cmath>

#include "engine/rasterizer/BlendNonSeparable.h"

using blendmodes::separable;

void blendMultiply(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                   RasterPixelMode mode) {
  // The division truncates: 200 over 90 gives 18000 / 255 = 70, where rounding would give 71.
  separable(src, backdrop, result, mode, [](int s, int b) { return b * s / 255; });
}

void blendScreen(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                 RasterPixelMode mode) {
  // Truncating the subtracted product rounds the result up, yet it cannot pass 255: 200 over 100
  // gives 300 - 78 = 222.
  separable(src, backdrop, result, mode, [](int s, int b) { return s + b - s * b / 255; });
}

void blendOverlay(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                  RasterPixelMode mode) {
  // The backdrop picks the branch, and the split at 128 keeps the doubled product in a byte: at b
  // = 127 and s = 255 the first branch reaches 254.
  separable(src, backdrop, result, mode,
            [](int s, int b) { return b < 128 ? 2 * s * b / 255 : 255 - 2 * (255 - s) * (255 - b) / 255; });
}

void blendDarken(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                 RasterPixelMode mode) {
  separable(src, backdrop, result, mode, [](int s, int b) { return std::min(s, b); });
}

void blendLighten(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                  RasterPixelMode mode) {
  separable(src, backdrop, result, mode, [](int s, int b) { return std::max(s, b); });
}

void blendColorDodge(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                     RasterPixelMode mode) {
  separable(src, backdrop, result, mode, [](int s, int b) {
    // Tested first because 255 - s is the divisor below; a full source thus gives 255 even over a
    // black backdrop.
    if (s == 255) return 255;
    int x = b * 255 / (255 - s);
    return x <= 255 ? x : 255;
  });
}

void blendColorBurn(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                    RasterPixelMode mode) {
  separable(src, backdrop, result, mode, [](int s, int b) {
    // Keeps the division below from a zero divisor; a black source gives 0 even over white.
    if (s == 0) return 0;
    // For s = 128 and b = 200 this is 55 * 255 / 128 = 109, so the result is 146.
    int x = (255 - b) * 255 / s;
    return x <= 255 ? 255 - x : 0;
  });
}

void blendHardLight(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                    RasterPixelMode mode) {
  // Overlay's formula with the source, not the backdrop, choosing the branch.
  separable(src, backdrop, result, mode,
            [](int s, int b) { return s < 128 ? 2 * s * b / 255 : 255 - 2 * (255 - s) * (255 - b) / 255; });
}

void blendSoftLight(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                    RasterPixelMode mode) {
  separable(src, backdrop, result, mode, [](int s, int b) {
    if (s < 128) return b - (255 - 2 * s) * (255 - b) * b / 65025;
    // The two curves meet at the split: b = 63 gives 126 and b = 64 gives 127. A source of 255
    // returns x itself.
    int x = b < 64 ? ((((16 * b - 3060) * b) / 255 + 1020) * b) / 255 : (int)std::sqrt(255.0 * b);
    return b + (2 * s - 255) * (x - b) / 255;
  });
}

void blendDifference(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                     RasterPixelMode mode) {
  separable(src, backdrop, result, mode, [](int s, int b) { return std::max(s, b) - std::min(s, b); });
}

void blendExclusion(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                    RasterPixelMode mode) {
  separable(src, backdrop, result, mode, [](int s, int b) { return s + b - 2 * s * b / 255; });
}

int blendLuminance(int c0, int c1, int c2) {
  // Pure red gives 76.5, cut to 76. Regrouping the sums may change the last bit of the double, and
  // with it the truncated result.
  double l = 0.59 * c1 + 0.3 * c0;
  l += 0.11 * c2;
  return (int)l;
}

namespace {
// Truncates, as blendLuminance does.
struct TruncatedLum {
  static int lum(int c0, int c1, int c2) { return blendLuminance(c0, c1, c2); }
};
}  // namespace

void blendClipColor(int c0, int c1, int c2, unsigned char* out) {
  blendmodes::clipColor<TruncatedLum>(c0, c1, c2, out);
}

void blendSetLuminance(int c0, int c1, int c2, int l, unsigned char* out) {
  blendmodes::setLum<TruncatedLum>(c0, c1, c2, l, out);
}

void blendHue(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
              RasterPixelMode mode) {
  blendmodes::hue<TruncatedLum>(src, backdrop, result, mode);
}

void blendSaturation(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                     RasterPixelMode mode) {
  blendmodes::saturation<TruncatedLum>(src, backdrop, result, mode);
}

void blendColor(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                RasterPixelMode mode) {
  blendmodes::color<TruncatedLum>(src, backdrop, result, mode);
}

void blendLuminosity(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                     RasterPixelMode mode) {
  blendmodes::luminosity<TruncatedLum>(src, backdrop, result, mode);
}

// The order is the mode numbering, so entries cannot be moved. A caller must handle mode 0 itself,
// as there is no function to call. The header's extern declaration is what makes this const array
// visible to other sources.
const BlendFunction blendFunctionTable[16] = {
    nullptr,         blendMultiply,   blendScreen,    blendOverlay,    blendDarken,     blendLighten,
    blendColorDodge, blendColorBurn,  blendHardLight, blendSoftLight,  blendDifference, blendExclusion,
    blendHue,        blendSaturation, blendColor,     blendLuminosity,
};
