/*
 * Picks a mask colour for an image, tints single pixels and resamples whole pictures, with no
 * state kept between calls. The first two take red from the low byte, while the scaler takes it
 * from bits 16 to 23, so pixels can't pass between them without swapping red and blue.
 */
#include "toolkit/foundation/rules/IconRules.h"

#include <algorithm>

namespace kv::toolkit {

namespace {

// a x b / c rounded half away from zero, as the system's MulDiv for non-negative values.
int MulDivNonNegative(int a, int b, int c) { return c == 0 ? -1 : int((int64_t(a) * b + c / 2) / c); }

}  // namespace

std::optional<uint32_t> ChooseTransparentColor(const std::function<bool(uint32_t)>& occurs) {
  for (uint32_t candidate : {0xFF00FFu, 0x00FF00u, 0xF2F2F2u})
    if (!occurs(candidate)) return candidate;
  for (uint32_t c = 1; c < 0xFFFFFE; ++c)
    if (!occurs(c)) return c;
  return std::nullopt;
}

uint32_t ShadowPixel(uint32_t pixel, uint32_t shadowColor, double factor) {
  const int r = int(pixel & 0xFF), g = int((pixel >> 8) & 0xFF), b = int((pixel >> 16) & 0xFF);
  double grey = (0.3 * r + 0.5 * g + 0.2 * b) / 255.0;
  if (factor != 0.0) {
    // A positive factor closes that share of the gap to white, a negative one removes that share
    // of the grey: 0.4 becomes 0.7 at 0.5 and 0.2 at -0.5. Factors beyond 1 either way need the
    // clamp.
    grey = factor > 0 ? grey + (1.0 - grey) * factor : (1.0 + factor) * grey;
    if (grey < 0.0) grey = 0.0;
    if (grey > 1.0) grey = 1.0;
  }
  const int n = int(grey * 255.0);
  uint32_t out = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const int s = int((shadowColor >> (8 * channel)) & 0xFF);
    // With n = 128, a shadow channel of 255 gives 128 and one of 0 gives 32.
    const int v = (n + 3 * MulDivNonNegative(s, n, 255)) / 4;
    out |= uint32_t(v & 0xFF) << (8 * channel);
  }
  return out;
}

std::vector<uint32_t> ScaleAlphaPixels(const uint32_t* src, size_t count, int sw, int sh, int dw, int dh) {
  std::vector<uint32_t> out;
  if (!src || sw < 1 || sh < 1 || dw < 1 || dh < 1 || count < size_t(sw) * size_t(sh)) return out;
  // Icons are small; the bound keeps a wrong size from asking for a huge buffer.
  if (uint64_t(dw) * uint64_t(dh) > (uint64_t(1) << 24)) return out;
  out.resize(size_t(dw) * size_t(dh));
  for (int y = 0; y < dh; ++y) {
    const int y0 = int(int64_t(y) * sh / dh);
    // The start rounds down and the end up, so neighbouring targets may share a source row: 3 rows
    // to 2 reads rows 0-1, then 1-2.
    const int y1 = std::max(y0 + 1, int((int64_t(y + 1) * sh + dh - 1) / dh));
    for (int x = 0; x < dw; ++x) {
      const int x0 = int(int64_t(x) * sw / dw);
      const int x1 = std::max(x0 + 1, int((int64_t(x + 1) * sw + dw - 1) / dw));
      uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
      for (int sy = y0; sy < y1 && sy < sh; ++sy) {
        for (int sx = x0; sx < x1 && sx < sw; ++sx) {
          const uint32_t p = src[size_t(sy) * size_t(sw) + size_t(sx)];
          const uint32_t pa = p >> 24;
          a += pa;
          r += ((p >> 16) & 0xFF) * pa;
          g += ((p >> 8) & 0xFF) * pa;
          b += (p & 0xFF) * pa;
          ++n;
        }
      }
      uint32_t pixel = 0;
      if (n && a) {
        // Alpha is averaged over all n pixels but colour over the alpha sum: one opaque red and
        // one clear pixel give alpha 128 with red still 255.
        const uint32_t outA = uint32_t((a + n / 2) / n);
        auto channel = [&](uint64_t sum) { return uint32_t(std::min<uint64_t>(255, (sum + a / 2) / a)); };
        pixel = outA << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
      }
      out[size_t(y) * size_t(dw) + size_t(x)] = pixel;
    }
  }
  return out;
}

}  // namespace kv::toolkit
