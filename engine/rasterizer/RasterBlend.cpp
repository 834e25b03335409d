/*
 * Computes the blended colour of one pixel, component by component for the separable modes and
 * over red, green and blue together for the last four. A separable function hands its formula on
 * source s and backdrop d to blendmodes::separable; the formula works in int and has to end within
 * 0..255, because the result is cast to a byte. The other four pass RoundedLum to shared
 * templates, which in turn call blendSaturationRange and blendSetSaturation defined here.
 */
#include "engine/rasterizer/RasterBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/rasterizer/BlendNonSeparable.h"
#include "engine/rasterizer/RasterMath.h"

namespace {
using blendmodes::separable;

// A cubic for dark backdrops and a square root for the rest. They meet at the switch: 63 gives 126
// and 64 gives 127.
int softLightDarkening(int d) {
  return d < 64 ? ((((16 * d - 3060) * d) / 255 + 1020) * d) / 255 : (int)std::sqrt(d * 255.0);
}
}  // namespace

void rasterBlendMultiply(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                         RasterPixelMode mode) {
  separable(src, dest, blend, mode, [](int s, int d) { return divideBy255(s * d); });
}

void rasterBlendScreen(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                       RasterPixelMode mode) {
  separable(src, dest, blend, mode, [](int s, int d) { return s + d - divideBy255(s * d); });
}

void rasterBlendOverlay(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                        RasterPixelMode mode) {
  separable(src, dest, blend, mode, [](int s, int d) {
    // The backdrop picks the half here, where hard light lets the source pick. The upper half
    // doubles after dividing and so yields odd values, while hard light doubles before it divides.
    return d < 128 ? divideBy255(2 * s * d) : 255 - 2 * divideBy255((255 - s) * (255 - d));
  });
}

void rasterBlendDarken(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                       RasterPixelMode mode) {
  separable(src, dest, blend, mode, [](int s, int d) { return std::min(s, d); });
}

void rasterBlendLighten(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                        RasterPixelMode mode) {
  separable(src, dest, blend, mode, [](int s, int d) { return std::max(s, d); });
}

void rasterBlendColorDodge(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                           RasterPixelMode mode) {
  // Answering s = 255 first keeps the divisor above zero. With s = 128, a backdrop of 100 gives
  // 25500 / 127 = 200, and one of 200 gives 401, cut to 255.
  separable(src, dest, blend, mode,
            [](int s, int d) { return s == 255 ? 255 : std::min(255, (d * 255) / (255 - s)); });
}

void rasterBlendColorBurn(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                          RasterPixelMode mode) {
  separable(src, dest, blend, mode, [](int s, int d) {
    // Has to come first: with s = 0 the next test would turn a full backdrop into 0.
    if (d == 255) return 255;
    if (s <= 255 - d) return 0;  // also covers s == 0: no division by zero
    // Division by s, rounded by doubling both terms and adding s: s = 200, d = 155 gives 255 -
    // 51200 / 400 = 127.
    return 255 - ((255 - d) * 510 + s) / (2 * s);
  });
}

void rasterBlendHardLight(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                          RasterPixelMode mode) {
  separable(src, dest, blend, mode, [](int s, int d) {
    return s < 128 ? (2 * s * d) / 255 : 255 - (2 * (255 - s) * (255 - d)) / 255;
  });
}

void rasterBlendSoftLight(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                          RasterPixelMode mode) {
  separable(src, dest, blend, mode, [](int s, int d) {
    // Sources 127 and 128 both leave d as it is: their factor is 1, and the division truncates to
    // 0.
    if (s < 128) return d - ((255 - 2 * s) * (255 - d) * d) / 65025;
    return d + ((2 * s - 255) * (softLightDarkening(d) - d)) / 255;
  });
}

void rasterBlendDifference(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                           RasterPixelMode mode) {
  separable(src, dest, blend, mode, [](int s, int d) { return std::abs(s - d); });
}

void rasterBlendExclusion(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                          RasterPixelMode mode) {
  // A source of 255 inverts the backdrop: 255 + d - 2 * d.
  separable(src, dest, blend, mode, [](int s, int d) { return s + d - (2 * s * d) / 255; });
}

int blendSaturationRange(int c0, int c1, int c2) {
  return std::max(c0, std::max(c1, c2)) - std::min(c0, std::min(c1, c2));
}

void blendSetSaturation(int& c0, int& c1, int& c2, int sat) {
  // Pointers are sorted, not values, so each result lands in its own component: (200, 50, 100)
  // with sat 75 becomes (75, 0, 25).
  int* mn = &c0;
  int* md = &c1;
  int* mx = &c2;
  if (*mn > *md) std::swap(mn, md);
  if (*md > *mx) std::swap(md, mx);
  if (*mn > *md) std::swap(mn, md);
  if (*mx > *mn) {
    // In int: (middle - minimum) * sat exceeds a byte and must not wrap.
    *md = ((*md - *mn) * sat) / (*mx - *mn);
    *mx = sat;
  } else {
    *md = *mx = 0;
  }
  *mn = 0;
}

namespace {
// Rounds: grey g has luminance g, so the clipping below never meets a zero divisor.
struct RoundedLum {
  // The weights add up to 255, and the 255 added before the shift makes up for dividing by 256. A
  // grey of 300 gives 299, which leaves clipColor a divisor of 1.
  static int lum(int r, int g, int b) { return rasterBlendLum(r, g, b); }
};
}  // namespace

// (300, 100, 100) has luminance 160 and becomes (255, 120, 120): distances from the luminance
// shrink by 95 / 140.
void rasterBlendClipColor(int r, int g, int b, unsigned char* out) {
  blendmodes::clipColor<RoundedLum>(r, g, b, out);
}

// Shifts the components equally, then clips: (100, 50, 0) has luminance 60, so a lum of 100 gives
// (140, 90, 40).
void rasterBlendSetLuminosity(int r, int g, int b, int lum, unsigned char* out) {
  blendmodes::setLum<RoundedLum>(r, g, b, lum, out);
}

// In RGB modes the source is spread to the backdrop's saturation, then moved to its luminance, so
// a grey backdrop comes out unchanged.
void rasterBlendHue(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                    RasterPixelMode mode) {
  blendmodes::hue<RoundedLum>(src, dest, blend, mode);
}

void rasterBlendSaturation(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                           RasterPixelMode mode) {
  blendmodes::saturation<RoundedLum>(src, dest, blend, mode);
}

void rasterBlendColor(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                      RasterPixelMode mode) {
  blendmodes::color<RoundedLum>(src, dest, blend, mode);
}

void rasterBlendLuminosity(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                           RasterPixelMode mode) {
  blendmodes::luminosity<RoundedLum>(src, dest, blend, mode);
}

// The position is the mode number, so the order must not change: index 7 is colour burn. Callers
// have to test for the null entry before calling.
const RasterBlendFunction rasterBlendTable[16] = {
    nullptr,
    rasterBlendMultiply,
    rasterBlendScreen,
    rasterBlendOverlay,
    rasterBlendDarken,
    rasterBlendLighten,
    rasterBlendColorDodge,
    rasterBlendColorBurn,
    rasterBlendHardLight,
    rasterBlendSoftLight,
    rasterBlendDifference,
    rasterBlendExclusion,
    rasterBlendHue,
    rasterBlendSaturation,
    rasterBlendColor,
    rasterBlendLuminosity,
};
