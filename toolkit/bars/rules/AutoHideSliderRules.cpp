/*
 * Computes where an auto-hide slider sits, how it resizes and how it slides, from plain numbers
 * and without keeping state. The rectangle from SliderLimit is the limit that SliderCanShow,
 * SliderRect and SliderResize work against. The extents from the two slide functions are meant for
 * SlideFrameAt, one per frame, with SlideFrameWaitMs giving the pause that remains. Thickness
 * always lies across the docked side: height for top and bottom, width for left and right.
 */
#include "toolkit/bars/rules/AutoHideSliderRules.h"

#include <algorithm>

#include "toolkit/bars/rules/MiniFrameRules.h"
#include "toolkit/foundation/rules/ToolkitColors.h"

namespace kv::toolkit {

IntRect SliderLimit(const IntRect& client, const SliderSideEdge sides[4], bool rightToLeft) {
  IntRect r = client;
  for (int side = 0; side < 4; ++side) {
    const SliderSideEdge& e = sides[side];
    // A visible area hides the dock bar of its side from the calculation. With a top area ending
    // at 24 the limit starts at 24, wherever the dock bar ends.
    const IntRect* edge = e.areaVisible ? &e.area : e.dockBarVisible ? &e.dockBar : nullptr;
    if (!edge) continue;
    switch (side) {
      case 0:
        r.top = edge->bottom;
        break;
      case 1:
        r.bottom = edge->top;
        break;
      case 2:
        r.left = edge->right;
        break;
      case 3:
        r.right = edge->left;
        break;
    }
  }
  if (rightToLeft) std::swap(r.left, r.right);
  return r;
}

bool SliderCanShow(const IntRect& limit) {
  return limit.width() >= kSliderMinimum && limit.height() >= kSliderMinimum;
}

IntRect SliderRect(const IntRect& limit, DockSide side, int width, int height) {
  // The minimum is applied last and so wins over a smaller limit: in a limit 300 wide a stored 500
  // gives 300 and a stored 5 gives 20, while a limit of 10 still gives 20.
  const int w = std::max(kSliderMinimum, std::min(width, limit.width()));
  const int h = std::max(kSliderMinimum, std::min(height, limit.height()));
  switch (side) {
    case DockSide::kTop:
      return {limit.left, limit.top, limit.right, limit.top + h};
    case DockSide::kBottom:
      return {limit.left, limit.bottom - h, limit.right, limit.bottom};
    case DockSide::kLeft:
      return {limit.left, limit.top, limit.left + w, limit.bottom};
    case DockSide::kRight:
      return {limit.right - w, limit.top, limit.right, limit.bottom};
  }
  return limit;
}

IntRect SliderInsets(DockSide side, bool hasCaption, bool horizontalCaption, int captionHeight,
                     int captionWidth) {
  // A left slider with a horizontal caption 18 high ends with left 2, top 20, right 5 and bottom
  // 2.
  IntRect in{2, 2, 2, 2};
  switch (side) {
    case DockSide::kTop:
      in.bottom += 3;
      break;
    case DockSide::kLeft:
      in.right += 3;
      break;
    case DockSide::kRight:
      in.left += 3;
      break;
    case DockSide::kBottom:
      in.top += 3;
      break;
  }
  if (hasCaption) {
    if (horizontalCaption)
      in.top += std::max(0, captionHeight);
    else
      in.left += std::max(0, captionWidth);
  }
  return in;
}

int SliderHitTest(DockSide side, const IntRect& w, IntPoint p) {
  constexpr int kStrip = 5;
  if (!Contains(w, p.x, p.y)) return hit::kClient;
  switch (side) {
    case DockSide::kTop:
      // With the bottom at 100 the strip starts at y = 95; on the sides measured from the top or
      // left at 0 it covers 0 to 4.
      return p.y >= w.bottom - kStrip ? hit::kBottom : hit::kClient;
    case DockSide::kLeft:
      return p.x >= w.right - kStrip ? hit::kRight : hit::kClient;
    case DockSide::kRight:
      return p.x < w.left + kStrip ? hit::kLeft : hit::kClient;
    case DockSide::kBottom:
      return p.y < w.top + kStrip ? hit::kTop : hit::kClient;
  }
  return hit::kClient;
}

IntRect SliderResize(const IntRect& window, DockSide side, const IntRect& limit, IntPoint p) {
  // Only the dragged edge moves. In a limit from 0 to 400 it stays between 20 and 380, so a
  // pointer at 500 leaves it at 380.
  const IntRect in{limit.left + kSliderMinimum, limit.top + kSliderMinimum, limit.right - kSliderMinimum,
                   limit.bottom - kSliderMinimum};
  // An inner rectangle that is inverted (a limit under 40 pixels) holds the edge at its low side.
  auto clampTo = [](int v, int lo, int hi) { return hi < lo ? lo : std::clamp(v, lo, hi); };
  IntRect r = window;
  switch (side) {
    case DockSide::kTop:
      r.bottom = clampTo(p.y, in.top, in.bottom);
      break;
    case DockSide::kBottom:
      r.top = clampTo(p.y, in.top, in.bottom);
      break;
    case DockSide::kLeft:
      r.right = clampTo(p.x, in.left, in.right);
      break;
    case DockSide::kRight:
      r.left = clampTo(p.x, in.left, in.right);
      break;
  }
  return r;
}

int SliderStoredThickness(DockSide side, IntSize client, const IntRect& insets) {
  // The insets are added back because the stored size is that of the whole window: a client height
  // of 95 with insets 2 and 5 stores 102.
  if (IsHorizontalSide(side)) return std::max(0, client.cy) + insets.top + insets.bottom;
  return std::max(0, client.cx) + insets.left + insets.right;
}

bool SliderAnimates(bool animate, int frames, int frameMs, bool noAnimation) {
  return animate && frames != 0 && frameMs != 0 && !noAnimation;
}

std::vector<int> SlideOutExtents(int full, int frames) {
  std::vector<int> out;
  if (frames <= 0) return out;
  // Caps the length of the list, whatever frame count is configured.
  frames = std::min(frames, 1000);
  // For 100 in 4 frames this gives 0, 20, 40, 60 and then the full 100, one entry more than the
  // frame count.
  for (int i = 0; i < frames; ++i) out.push_back(std::max(0, MulDivRound(full, i, frames + 1)));
  out.push_back(full);
  return out;
}

std::vector<int> SlideBackExtents(int full, int frames) {
  std::vector<int> out;
  if (frames <= 0) return out;
  frames = std::min(frames, 1000);
  // For 100 in 4 frames this gives 60, 40, 20, 0: the full size is already on screen and is not
  // repeated.
  for (int i = 0; i < frames; ++i) out.push_back(std::max(0, MulDivRound(full, frames - 1 - i, frames + 1)));
  return out;
}

SlideFrame SlideFrameAt(const IntRect& full, DockSide side, int extent, IntSize content) {
  SlideFrame f;
  f.slider = full;
  switch (side) {
    case DockSide::kTop:
      f.slider.bottom = full.top + extent;
      // The content keeps its size and is shifted out of view: at extent 30 a content 100 high
      // sits at -70, so its lower part shows at the moving edge.
      f.content = {0, extent - content.cy};
      break;
    case DockSide::kLeft:
      f.slider.right = full.left + extent;
      f.content = {extent - content.cx, 0};
      break;
    case DockSide::kRight:
      // Here the window's own top-left corner moves and carries the content along, so no offset is
      // set.
      f.slider.left = full.right - extent;
      break;
    case DockSide::kBottom:
      f.slider.top = full.bottom - extent;
      break;
  }
  return f;
}

int64_t SlideFrameWaitMs(int64_t frameStartMs, int64_t nowMs, int frameMs) {
  if (frameMs <= 0) return 0;
  const int64_t spent = nowMs - frameStartMs;
  if (spent < 0) return frameMs;
  // With 20 ms per frame, 5 ms spent leave 15, and 30 ms spent leave 0.
  return std::max<int64_t>(0, frameMs - spent);
}

bool SliderStartsHideDelay(bool focusInside, bool delayRunning, bool pointerInSlider, bool pointerInArea) {
  // A delay already running is not started again, so repeated polls cannot keep pushing the hiding
  // back.
  return !focusInside && !delayRunning && !pointerInSlider && !pointerInArea;
}

}  // namespace kv::toolkit
