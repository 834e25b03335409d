#include "engine/rasterizer/SoftwareBlend.h"

#include <algorithm>
#include <cmath>

#include "engine/rasterizer/RasterBlend.h"

namespace {
template <class F>
inline void separable(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                      RasterPixelMode mode, F f) {
  int n = rasterComponents(mode);
  for (int i = 0; i < n; ++i) result[i] = (unsigned char)f(src[i], backdrop[i]);
}

inline bool isRGB(RasterPixelMode mode) { return mode == rgb8 || mode == bgr8; }
inline bool isGrey(RasterPixelMode mode) { return mode == mono1 || mode == mono8; }
}  // namespace

void blendMultiply(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                   RasterPixelMode mode) {
  separable(src, backdrop, result, mode, [](int s, int b) { return b * s / 255; });
}

void blendScreen(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                 RasterPixelMode mode) {
  separable(src, backdrop, result, mode, [](int s, int b) { return s + b - s * b / 255; });
}

void blendOverlay(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                  RasterPixelMode mode) {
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
    if (s == 255) return 255;
    int x = b * 255 / (255 - s);
    return x <= 255 ? x : 255;
  });
}

void blendColorBurn(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                    RasterPixelMode mode) {
  separable(src, backdrop, result, mode, [](int s, int b) {
    if (s == 0) return 0;
    int x = (255 - b) * 255 / s;
    return x <= 255 ? 255 - x : 0;
  });
}

void blendHardLight(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                    RasterPixelMode mode) {
  separable(src, backdrop, result, mode,
            [](int s, int b) { return s < 128 ? 2 * s * b / 255 : 255 - 2 * (255 - s) * (255 - b) / 255; });
}

void blendSoftLight(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                    RasterPixelMode mode) {
  separable(src, backdrop, result, mode, [](int s, int b) {
    if (s < 128) return b - (255 - 2 * s) * (255 - b) * b / 65025;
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
  double l = 0.59 * c1 + 0.3 * c0;
  l += 0.11 * c2;
  return (int)l;
}

void blendClipColor(int c0, int c1, int c2, unsigned char* out) {
  int l = blendLuminance(c0, c1, c2);
  int n = std::min(c0, std::min(c1, c2));
  int x = std::max(c0, std::max(c1, c2));
  // The floating-point luminance can meet the smallest or largest channel exactly (a grey
  // beyond 0..255); then clamp instead of dividing by zero.
  if (n < 0) {
    if (l - n > 0) {
      c0 = l + (c0 - l) * l / (l - n);
      c1 = l + (c1 - l) * l / (l - n);
      c2 = l + (c2 - l) * l / (l - n);
    } else {
      c0 = std::max(c0, 0);
      c1 = std::max(c1, 0);
      c2 = std::max(c2, 0);
    }
  } else if (x > 255) {
    if (x - l > 0) {
      c0 = l + (c0 - l) * (255 - l) / (x - l);
      c1 = l + (c1 - l) * (255 - l) / (x - l);
      c2 = l + (c2 - l) * (255 - l) / (x - l);
    } else {
      c0 = std::min(c0, 255);
      c1 = std::min(c1, 255);
      c2 = std::min(c2, 255);
    }
  }
  out[0] = (unsigned char)c0;
  out[1] = (unsigned char)c1;
  out[2] = (unsigned char)c2;
}

void blendSetLuminance(int c0, int c1, int c2, int l, unsigned char* out) {
  int d = l - blendLuminance(c0, c1, c2);
  blendClipColor(c0 + d, c1 + d, c2 + d, out);
}

void blendHue(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
              RasterPixelMode mode) {
  if (isGrey(mode)) {
    result[0] = backdrop[0];
  } else if (isRGB(mode)) {
    int r = src[0], g = src[1], b = src[2];
    int br = backdrop[0], bg = backdrop[1], bb = backdrop[2];
    blendSetSaturation(r, g, b, blendSaturationRange(br, bg, bb));
    blendSetLuminance(r, g, b, blendLuminance(br, bg, bb), result);
  }
}

void blendSaturation(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                     RasterPixelMode mode) {
  if (isGrey(mode)) {
    result[0] = backdrop[0];
  } else if (isRGB(mode)) {
    int r = backdrop[0], g = backdrop[1], b = backdrop[2];
    int l = blendLuminance(r, g, b);
    blendSetSaturation(r, g, b, blendSaturationRange(src[0], src[1], src[2]));
    blendSetLuminance(r, g, b, l, result);
  }
}

void blendColor(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                RasterPixelMode mode) {
  if (isGrey(mode)) {
    result[0] = backdrop[0];
  } else if (isRGB(mode)) {
    blendSetLuminance(src[0], src[1], src[2], blendLuminance(backdrop[0], backdrop[1], backdrop[2]), result);
  }
}

void blendLuminosity(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                     RasterPixelMode mode) {
  if (isGrey(mode)) {
    result[0] = backdrop[0];
  } else if (isRGB(mode)) {
    blendSetLuminance(backdrop[0], backdrop[1], backdrop[2], blendLuminance(src[0], src[1], src[2]), result);
  }
}

const BlendFunction blendFunctionTable[16] = {
    nullptr,         blendMultiply,   blendScreen,    blendOverlay,    blendDarken,     blendLighten,
    blendColorDodge, blendColorBurn,  blendHardLight, blendSoftLight,  blendDifference, blendExclusion,
    blendHue,        blendSaturation, blendColor,     blendLuminosity,
};
