#include "toolkit/foundation/rules/DockingPreview.h"

#include <algorithm>

namespace kv::toolkit {

namespace {

bool contains(const IntRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

IntRect clipTo(IntRect r, int width, int height) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width);
  r.bottom = std::min(r.bottom, height);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

int halfway(int from, int to) { return std::min(255, from + (to - from) / 2); }

// A small direct-mapped memory of tinted pixels: a preview covers large areas of few
// colours, and the HSL round trip is the expensive part of every pixel.
class TintCache {
public:
  explicit TintCache(Rgb color) : m_color(color) { std::fill(std::begin(m_keys), std::end(m_keys), kEmpty); }
  uint32_t tint(uint32_t pixel) {
    const uint32_t rgb = pixel & 0xFFFFFF;
    const uint32_t slot = ((rgb * 2654435761u) >> 20) & (kSlots - 1);
    if (m_keys[slot] != rgb) {
      m_keys[slot] = rgb;
      m_values[slot] = TintPreviewPixel(rgb, m_color);
    }
    return (pixel & 0xFF000000u) | m_values[slot];
  }

private:
  static constexpr uint32_t kSlots = 4096;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // never an rgb value
  Rgb m_color;
  uint32_t m_keys[kSlots];
  uint32_t m_values[kSlots];
};

}  // namespace

bool IsDockingPreviewBorder(const DockingPreviewParams& p, int x, int y, int imageWidth, int imageHeight) {
  const int c = p.borderWidth;
  if (c <= 0) return false;
  const IntRect outer = p.useRects ? p.outer : IntRect{0, 0, imageWidth, imageHeight};
  // Widths in 64 bits: the rectangles come from the caller unchecked.
  auto within = [](int v, int64_t edge) { return int64_t(v) < edge; };
  auto atLeast = [](int v, int64_t edge) { return int64_t(v) >= edge; };
  if (p.useRects && contains(p.inner, x, y)) {
    if (atLeast(y, int64_t(p.inner.bottom) - c) || within(x, int64_t(p.inner.left) + c) ||
        atLeast(x, int64_t(p.inner.right) - c))
      return true;
  }
  if (contains(outer, x, y)) {
    if (within(y, int64_t(outer.top) + c) || within(x, int64_t(outer.left) + c) ||
        atLeast(x, int64_t(outer.right) - c))
      return true;
    if (atLeast(y, int64_t(outer.bottom) - c)) {
      // The bottom line leaves a gap where the tab joins the outer rectangle.
      if (!p.useRects) return true;
      if (within(x, int64_t(p.inner.left) + c) || atLeast(x, int64_t(p.inner.right) - c)) return true;
    }
  }
  return false;
}

uint32_t TintPreviewPixel(uint32_t pixel, Rgb color) {
  const Rgb mixed = makeRgb(halfway(redOf(pixel), redOf(color)), halfway(greenOf(pixel), greenOf(color)),
                            halfway(blueOf(pixel), blueOf(color)));
  return (pixel & 0xFF000000u) | (AdjustColorHSL(mixed, 0, 0.1, 0) & 0xFFFFFF);
}

void ShadeDockingPreview(uint32_t* pixels, int width, int height, const DockingPreviewParams& p) {
  if (!pixels || width <= 0 || height <= 0) return;
  const IntRect image{0, 0, width, height};
  // The rows a pixel may change on, and for each the columns: the union of the two
  // rectangles with the flag, the whole image without it.
  const IntRect outer = p.useRects ? clipTo(p.outer, width, height) : image;
  const IntRect inner = p.useRects ? clipTo(p.inner, width, height) : IntRect{};
  const bool lowColor = p.bitsPerPixel <= 8;
  TintCache fillCache(p.fill), borderCache(p.border);
  for (int y = 0; y < height; ++y) {
    const bool inOuterRows = y >= outer.top && y < outer.bottom && outer.left < outer.right;
    const bool inInnerRows = y >= inner.top && y < inner.bottom && inner.left < inner.right;
    if (!inOuterRows && !inInnerRows) continue;
    uint32_t* row = pixels + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      const bool inside = (inOuterRows && x >= outer.left && x < outer.right) ||
                          (inInnerRows && x >= inner.left && x < inner.right);
      if (!inside) continue;
      if (lowColor) {
        if ((x ^ y) & 1) row[x] = (row[x] & 0xFF000000u) | (p.checker & 0xFFFFFF);
        continue;
      }
      row[x] =
          IsDockingPreviewBorder(p, x, y, width, height) ? borderCache.tint(row[x]) : fillCache.tint(row[x]);
    }
  }
}

}  // namespace kv::toolkit
