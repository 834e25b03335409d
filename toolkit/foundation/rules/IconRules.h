// Command-icon arithmetic, plain code in both builds: the transparent colour a copy of an
// image gets, and the tinted pixel of a shadow icon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kv::toolkit {

// Magenta, then green, then light grey; when the image holds all three, the first value
// from 1 up that it does not hold (below 0xFFFFFE). Colours are 0x00BBGGRR.
std::optional<uint32_t> ChooseTransparentColor(const std::function<bool(uint32_t)>& occurs);

// A pixel of the shadow icon: the pixel's grey (0.3 R + 0.5 G + 0.2 B), lightened (factor
// above 0) or darkened (below 0), mixed three to one with the shadow colour scaled by it.
// Colours are 0x00BBGGRR.
uint32_t ShadowPixel(uint32_t pixel, uint32_t shadowColor, double factor);

// A picture of 32-bit pixels with straight alpha (0xAARRGGBB, rows from the top) scaled to
// dw x dh: each target pixel averages the source pixels its area covers, weighted by their
// alpha, so that no colour of a transparent pixel bleeds into the edge. Empty for a size
// below 1 or a source smaller than sw x sh.
std::vector<uint32_t> ScaleAlphaPixels(const uint32_t* src, size_t count, int sw, int sh, int dw, int dh);

}  // namespace kv::toolkit
