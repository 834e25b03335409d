#include "toolkit/foundation/rules/IconRules.h"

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
    grey = factor > 0 ? grey + (1.0 - grey) * factor : (1.0 + factor) * grey;
    if (grey < 0.0) grey = 0.0;
    if (grey > 1.0) grey = 1.0;
  }
  const int n = int(grey * 255.0);
  uint32_t out = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const int s = int((shadowColor >> (8 * channel)) & 0xFF);
    const int v = (n + 3 * MulDivNonNegative(s, n, 255)) / 4;
    out |= uint32_t(v & 0xFF) << (8 * channel);
  }
  return out;
}

}  // namespace kv::toolkit
