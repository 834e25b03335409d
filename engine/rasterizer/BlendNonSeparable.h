#pragma once
// The four non-separable blend modes (Hue, Saturation, Color, Luminosity) for both byte blend
// tables. The raster device and the GDI+ device compute the luminance differently (a rounded
// integer weighting, a truncated floating-point one), so the code takes the luminance as a
// policy: a type with `static int lum(int c0, int c1, int c2)`. Everything else is shared.

#include <algorithm>

#include "engine/rasterizer/RasterTypes.h"

int blendSaturationRange(int c0, int c1, int c2);
void blendSetSaturation(int& c0, int& c1, int& c2, int sat);

namespace blendmodes {

inline bool isRGB(RasterPixelMode mode) { return mode == rgb8 || mode == bgr8; }
inline bool isGrey(RasterPixelMode mode) { return mode == mono1 || mode == mono8; }

// Applies a byte function of (source, backdrop) to every component of the mode; reads both
// colours before writing, so the result may alias the backdrop.
template <class F>
inline void separable(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                      RasterPixelMode mode, F f) {
  int n = rasterComponents(mode);
  for (int i = 0; i < n; ++i) result[i] = (unsigned char)f(src[i], backdrop[i]);
}

// Pulls a colour whose components left 0..255 back towards its luminance. A luminance that
// meets the smallest or largest component exactly (possible with a truncating policy, for a
// grey beyond 0..255) clamps instead of dividing by zero.
template <class Lum>
void clipColor(int c0, int c1, int c2, unsigned char* out) {
  int l = Lum::lum(c0, c1, c2);
  int n = std::min(c0, std::min(c1, c2));
  int x = std::max(c0, std::max(c1, c2));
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

template <class Lum>
void setLum(int c0, int c1, int c2, int l, unsigned char* out) {
  int d = l - Lum::lum(c0, c1, c2);
  clipColor<Lum>(c0 + d, c1 + d, c2 + d, out);
}

// Grey modes keep the backdrop; other modes than grey and RGB leave the result untouched.
template <class Lum>
void hue(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
         RasterPixelMode mode) {
  if (isGrey(mode)) {
    result[0] = backdrop[0];
  } else if (isRGB(mode)) {
    int r = src[0], g = src[1], b = src[2];
    int br = backdrop[0], bg = backdrop[1], bb = backdrop[2];
    blendSetSaturation(r, g, b, blendSaturationRange(br, bg, bb));
    setLum<Lum>(r, g, b, Lum::lum(br, bg, bb), result);
  }
}

template <class Lum>
void saturation(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                RasterPixelMode mode) {
  if (isGrey(mode)) {
    result[0] = backdrop[0];
  } else if (isRGB(mode)) {
    int r = backdrop[0], g = backdrop[1], b = backdrop[2];
    int l = Lum::lum(r, g, b);
    blendSetSaturation(r, g, b, blendSaturationRange(src[0], src[1], src[2]));
    setLum<Lum>(r, g, b, l, result);
  }
}

template <class Lum>
void color(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
           RasterPixelMode mode) {
  if (isGrey(mode)) {
    result[0] = backdrop[0];
  } else if (isRGB(mode)) {
    setLum<Lum>(src[0], src[1], src[2], Lum::lum(backdrop[0], backdrop[1], backdrop[2]), result);
  }
}

template <class Lum>
void luminosity(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                RasterPixelMode mode) {
  if (isGrey(mode)) {
    result[0] = backdrop[0];
  } else if (isRGB(mode)) {
    setLum<Lum>(backdrop[0], backdrop[1], backdrop[2], Lum::lum(src[0], src[1], src[2]), result);
  }
}

}  // namespace blendmodes
