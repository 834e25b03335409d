/*
 * Drives a popup's opening animation and draws its shadow, working on pixel buffers and rectangles
 * only. A kind is first resolved, then each tick turns elapsed time into ticks and advances the
 * step, and the step feeds the function that composes or places that kind's frame. The caller
 * holds the step and previous step between ticks. The step can end above 100, so the frame
 * functions that take a percentage clamp it first. Shadow painting is separate: one routine
 * darkens by a computed brightness, the other blackens pixels by a fixed pattern.
 */
#include "toolkit/controls/rules/PopupAnimationRules.h"

#include <algorithm>
#include <cmath>

namespace kv::toolkit {

int ResolveAnimationKind(int kind, int bitsPerPixel, uint32_t random) {
  if ((kind < 0 || kind > 10) && kind != kAnimAtOnce && kind != kAnimExpand) kind = kAnimNone;
  if (kind == kAnimRandom) {
    kind = int(random % 11);
    // Fade therefore comes up for 3 of the 11 remainders, and a random pick never yields
    // kAnimRandom again, which AdvanceAnimation would never finish.
    if (kind == 0 || kind == 1) kind = kAnimFade;
  }
  // This test follows the random pick, so that a randomly chosen kind is dropped on low-colour
  // displays too.
  if (bitsPerPixel <= 8 && kind != kAnimAtOnce && kind != kAnimExpand) kind = kAnimNone;
  return kind;
}

bool AdvanceAnimation(int kind, int& step, int& previousStep, int ticksElapsed) {
  if (kind == kAnimAtOnce) return true;
  if (kind == kAnimNone) return true;
  if (kind == kAnimRandom) return false;
  previousStep = step;
  const int64_t limit = 100 + 20 * int64_t(std::max(0, ticksElapsed));
  // The step grows by 20 a call, and the ticks only raise the limit. With 0 ticks it runs 20, 40,
  // 60, 80, 100 and then 101, which ends the animation; with 1 tick the last value is 120.
  step = (int64_t(step) + 20 > limit) ? 101 : step + 20;
  return step > 100;
}

int TicksSince(int64_t elapsedMs) {
  if (elapsedMs <= 0) return 0;
  // Adding half a tick rounds to nearest: 44 ms gives 1 tick, 45 ms gives 2. The cap is applied
  // before narrowing to int.
  return int(std::min<int64_t>((elapsedMs + kAnimationTickMs / 2) / kAnimationTickMs, 1 << 20));
}

namespace {

uint32_t Blend(uint32_t a, uint32_t b, int s) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // The weights add up to 100, so a channel stays within 255 and cannot carry into the next;
    // this needs s in 0..100. Channels 0 and 200 at s = 25 give 50. The top byte comes out 0.
    out |= ((ca * uint32_t(100 - s) + cb * uint32_t(s)) / 100) << shift;
  }
  return out;
}

bool CellShowsFinal(int kind, int step, int x, int y) {
  const int cx = x % 32, cy = y % 32;
  switch (kind) {
    case kAnimBoxes:
      // Each 32-pixel cell fills from its left and bottom edges. At step 0 neither test passes; at
      // 100 the second always does, as cx * 100 / 32 is at most 96.
      return 100 - (cy * 100 / 32) < step || (cx * 100 / 32) < step;
    case kAnimCircles: {
      const int r = step * 16 / 100, dx = cx - 16, dy = cy - 16;
      return dx * dx + dy * dy < r * r;
    }
    case kAnimHoles: {
      const int r = (100 - step) * 16 / 100, dx = cx - 16, dy = cy - 16;
      // The radius shrinks from 16 to 0, so at step 100 every pixel of the cell shows the final
      // image.
      return dx * dx + dy * dy >= r * r;
    }
    default:
      return true;
  }
}

bool SameSize(ConstPixelView a, ConstPixelView b, PixelView c) {
  return a.pixels && b.pixels && c.pixels && a.width == c.width && a.height == c.height &&
         b.width == c.width && b.height == c.height;
}

}  // namespace

void ComposeFrame(int kind, int step, ConstPixelView screen, ConstPixelView final, PixelView out) {
  // The views' at() does no bounds check, so a null buffer or a size mismatch leaves out
  // unchanged.
  if (!SameSize(screen, final, out)) return;
  const int s = std::clamp(step, 0, 100);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      if (kind == kAnimFade)
        out.at(x, y) = Blend(screen.at(x, y), final.at(x, y), s);
      else
        out.at(x, y) = CellShowsFinal(kind, s, x, y) ? final.at(x, y) : screen.at(x, y);
    }
  }
}

void ComposeNoise(int step, int previousStep, ConstPixelView final, PixelView out, uint32_t (*next)(void*),
                  void* ctx) {
  const int d = step - previousStep;
  if (d <= 0 || !final.pixels || !out.pixels || final.width != out.width || final.height != out.height)
    return;
  // For d = 20 the threshold is 11, so remainders 12 to 19 pass and about 40 % of the pixels
  // change. The changes add up over the ticks, so out must keep the previous frame.
  const uint32_t threshold = uint32_t(d / 2 + 1);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      if (threshold < next(ctx) % uint32_t(d)) out.at(x, y) = final.at(x, y);
}

FramePlacement MovingFramePlacement(int kind, int step, int width, int height, int combinedSide) {
  const int s = std::clamp(step, 0, 100);
  // dx and dy are the distance still to travel, sw and sh the part already reached: width 200 at
  // step 25 gives dx 150 and sw 50.
  const int dx = int(int64_t(width) * (100 - s) / 100), dy = int(int64_t(height) * (100 - s) / 100);
  const int sw = int(int64_t(width) * s / 100), sh = int(int64_t(height) * s / 100);
  const bool fromRight = combinedSide == 3, fromBelow = combinedSide == 2;
  FramePlacement p;
  p.dest = {0, 0, width, height};
  switch (kind) {
    case kAnimRoll: {
      const int ox = fromRight ? dx : -dx, oy = fromBelow ? dy : -dy;
      p.dest = {ox, oy, ox + width, oy + height};
      break;
    }
    case kAnimSlide: {
      const int oy = fromBelow ? dy : -dy;
      p.dest = {0, oy, width, oy + height};
      break;
    }
    case kAnimRollStretch:
      p.stretch = true;
      p.dest = {fromRight ? width - sw : 0, fromBelow ? height - sh : 0, fromRight ? width : sw,
                fromBelow ? height : sh};
      break;
    case kAnimSlideStretch:
      p.stretch = true;
      p.dest = {0, fromBelow ? height - sh : 0, width, fromBelow ? height : sh};
      break;
    default:
      break;
  }
  return p;
}

std::vector<ExpandSlice> ExpandEffectSlices(const std::vector<IntRect>& itemRects,
                                            const std::vector<bool>& wasHidden, int step, int width,
                                            int height, bool anchoredAtBottom) {
  const int s = std::clamp(step, 0, 100);
  std::vector<ExpandSlice> slices;
  if (itemRects.empty()) {
    slices.push_back({{0, 0, width, height}, {0, 0, width, int(int64_t(height) * s / 100)}});
    return slices;
  }
  auto sliceHeight = [&](size_t i) {
    const int h = itemRects[i].height();
    // An item beyond the end of wasHidden counts as already visible and keeps its full height.
    const bool hidden = i < wasHidden.size() && wasHidden[i];
    return hidden ? int(int64_t(h) * s / 100) : h;
  };
  if (!anchoredAtBottom) {
    int y = itemRects.front().top;
    for (size_t i = 0; i < itemRects.size(); ++i) {
      const int h = sliceHeight(i);
      slices.push_back({itemRects[i], {itemRects[i].left, y, itemRects[i].right, y + h}});
      // Later items move up against the shortened ones: three items 20 high, the middle one
      // hidden, at step 50 are drawn at 0-20, 20-30 and 30-50.
      y += h;
    }
  } else {
    int y = itemRects.back().bottom;
    slices.resize(itemRects.size());
    // The walk goes upwards from the fixed bottom edge but stores by index, so the slices keep the
    // order of itemRects.
    for (size_t i = itemRects.size(); i-- > 0;) {
      const int h = sliceHeight(i);
      slices[i] = {itemRects[i], {itemRects[i].left, y - h, itemRects[i].right, y}};
      y -= h;
    }
  }
  return slices;
}

int ShadowBrightness(const IntRect& r, int size, int low, int high, int x, int y) {
  if (size <= 0) return 100;
  int i = 0, j = 0;  // offsets from the strip's inner edge and, in the rounded parts, along it
  bool rounded = false;
  if (x >= r.right && x < r.right + size && y >= r.bottom && y < r.bottom + size) {
    i = x - r.right, j = y - r.bottom, rounded = true;  // outer corner
  } else if (x >= r.right && x < r.right + size && y >= r.top && y < r.bottom) {
    i = x - r.right;
    // j is 0 on the last row of the rounded part and grows towards the top, so the distance fades
    // the strip's end.
    if (y < r.top + size) j = r.top + size - 1 - y, rounded = true;  // the strip's top end
  } else if (y >= r.bottom && y < r.bottom + size && x >= r.left && x < r.right) {
    i = y - r.bottom;
    if (x < r.left + size) j = r.left + size - 1 - x, rounded = true;  // the strip's left end
  } else {
    return 100;
  }
  int d = i;
  if (rounded) d = int(std::sqrt(double(i * i + j * j)));
  if (d >= size) return 100;
  // With size 4, low 50 and high 90, d = 0 gives 50 and d = 3 gives 80. At the corner, offsets 3
  // and 3 give d = 4, which is already outside.
  return low + (high - low) * d / size;
}

void PaintShadowPixels(PixelView buf, const IntRect& rect, int size, int low, int high, bool tint,
                       uint32_t tintColor, const IntRect* skip) {
  if (!buf.pixels || size <= 0 || rect.right <= rect.left || rect.bottom <= rect.top) return;
  const int x0 = std::max(0, std::min(rect.left, rect.right)), x1 = std::min(buf.width, rect.right + size);
  const int y0 = std::max(0, rect.top), y1 = std::min(buf.height, rect.bottom + size);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (x < rect.right && y < rect.bottom) continue;
      if (skip && x >= skip->left && x < skip->right && y >= skip->top && y < skip->bottom) continue;
      const int b = ShadowBrightness(rect, size, low, high, x, y);
      if (b >= 100) continue;
      uint32_t& p = buf.at(x, y);
      uint32_t out = p & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        int bc = b;
        // Brightness 60 with a tint channel of 128 becomes 60 + 40 * 128 / 255 = 80; a channel of
        // 255 leaves the pixel's channel unchanged.
        if (tint) bc = std::min(100, b + (100 - b) * int((tintColor >> shift) & 0xFF) / 255);
        out |= (((p >> shift) & 0xFF) * uint32_t(bc) / 100) << shift;
      }
      p = out;
    }
  }
}

bool ShadowPatternKeeps(int x, int y) {
  static const uint8_t kRows[8] = {0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF, 0xAA, 0xFF};
  // Bit 7 is the leftmost column. The pattern is tied to buffer coordinates, not to the rectangle,
  // so the two strips join without a break.
  return (kRows[unsigned(y) & 7] >> (7 - (unsigned(x) & 7))) & 1;
}

void PaintLowColorShadowPixels(PixelView buf, const IntRect& r, int size) {
  if (!buf.pixels || size <= 0) return;
  const int w = std::min(size, 4);
  auto apply = [&](int left, int top, int right, int bottom) {
    for (int y = std::max(0, top); y < std::min(buf.height, bottom); ++y)
      for (int x = std::max(0, left); x < std::min(buf.width, right); ++x)
        if (!ShadowPatternKeeps(x, y)) buf.at(x, y) = 0;
  };
  apply(r.right, r.top + w, r.right + w, r.bottom);
  // This strip runs on to r.right + w and so covers the corner, which the right strip leaves out
  // by stopping at r.bottom.
  apply(r.left + w, r.bottom, r.right + w, r.bottom + w);
}

}  // namespace kv::toolkit
