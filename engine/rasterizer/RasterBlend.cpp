#include "engine/rasterizer/RasterBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/rasterizer/RasterMath.h"

namespace {
// Applies a byte function of (s, d) to every component of the mode; reads both colours
// before writing, so the result may alias the backdrop.
template <class F>
inline void separable(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                      RasterPixelMode mode, F f) {
  int n = rasterComponents(mode);
  for (int i = 0; i < n; ++i) blend[i] = (unsigned char)f(src[i], dest[i]);
}

inline bool isRGB(RasterPixelMode mode) { return mode == rgb8 || mode == bgr8; }
inline bool isGrey(RasterPixelMode mode) { return mode == mono1 || mode == mono8; }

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
  separable(src, dest, blend, mode,
            [](int s, int d) { return s == 255 ? 255 : std::min(255, (d * 255) / (255 - s)); });
}

void rasterBlendColorBurn(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                          RasterPixelMode mode) {
  separable(src, dest, blend, mode, [](int s, int d) {
    if (d == 255) return 255;
    if (s <= 255 - d) return 0;  // also covers s == 0: no division by zero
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
  separable(src, dest, blend, mode, [](int s, int d) { return s + d - (2 * s * d) / 255; });
}

int blendSaturationRange(int c0, int c1, int c2) {
  return std::max(c0, std::max(c1, c2)) - std::min(c0, std::min(c1, c2));
}

void blendSetSaturation(int& c0, int& c1, int& c2, int sat) {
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

void rasterBlendClipColor(int r, int g, int b, unsigned char* out) {
  int l = rasterBlendLum(r, g, b);
  int n = std::min(r, std::min(g, b));
  int x = std::max(r, std::max(g, b));
  if (n < 0) {
    r = l + ((r - l) * l) / (l - n);
    g = l + ((g - l) * l) / (l - n);
    b = l + ((b - l) * l) / (l - n);
  } else if (x > 255) {
    r = l + ((r - l) * (255 - l)) / (x - l);
    g = l + ((g - l) * (255 - l)) / (x - l);
    b = l + ((b - l) * (255 - l)) / (x - l);
  }
  out[0] = (unsigned char)r;
  out[1] = (unsigned char)g;
  out[2] = (unsigned char)b;
}

void rasterBlendSetLuminosity(int r, int g, int b, int lum, unsigned char* out) {
  int k = lum - rasterBlendLum(r, g, b);
  rasterBlendClipColor(r + k, g + k, b + k, out);
}

void rasterBlendHue(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                    RasterPixelMode mode) {
  if (isGrey(mode)) {
    blend[0] = dest[0];
  } else if (isRGB(mode)) {
    int r = src[0], g = src[1], b = src[2];
    int dr = dest[0], dg = dest[1], db = dest[2];
    blendSetSaturation(r, g, b, blendSaturationRange(dr, dg, db));
    rasterBlendSetLuminosity(r, g, b, rasterBlendLum(dr, dg, db), blend);
  }
}

void rasterBlendSaturation(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                           RasterPixelMode mode) {
  if (isGrey(mode)) {
    blend[0] = dest[0];
  } else if (isRGB(mode)) {
    int r = dest[0], g = dest[1], b = dest[2];
    int lum = rasterBlendLum(r, g, b);
    blendSetSaturation(r, g, b, blendSaturationRange(src[0], src[1], src[2]));
    rasterBlendSetLuminosity(r, g, b, lum, blend);
  }
}

void rasterBlendColor(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                      RasterPixelMode mode) {
  if (isGrey(mode)) {
    blend[0] = dest[0];
  } else if (isRGB(mode)) {
    rasterBlendSetLuminosity(src[0], src[1], src[2], rasterBlendLum(dest[0], dest[1], dest[2]), blend);
  }
}

void rasterBlendLuminosity(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                           RasterPixelMode mode) {
  if (isGrey(mode)) {
    blend[0] = dest[0];
  } else if (isRGB(mode)) {
    rasterBlendSetLuminosity(dest[0], dest[1], dest[2], rasterBlendLum(src[0], src[1], src[2]), blend);
  }
}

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
