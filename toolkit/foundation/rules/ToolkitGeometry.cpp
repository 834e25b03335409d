/*
 * Computes positions for rectangles, markers, glyphs and icons from plain numbers, without
 * touching a window. Each function works on copies and hands back a new rectangle or fills its
 * outputs, so none depends on an earlier call. Centring is half of the leftover space, which turns
 * negative when the item is larger than its room and lets it overhang on both sides.
 */
#include "toolkit/foundation/rules/ToolkitGeometry.h"

#include <cstdint>
#include <utility>

namespace kv::toolkit {

namespace {

void moveBy(IntRect& r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

}  // namespace

IntRect FitRectToArea(IntRect r, const IntRect& area, bool fitCompletely) {
  // Merely touching the edge from outside counts as beyond it. With an area of 0 to 100, a
  // rectangle at 120 to 150 moves by -50 to 70 to 100.
  if (r.left >= area.right) moveBy(r, area.right - r.right, 0);
  if (r.top >= area.bottom) moveBy(r, 0, area.bottom - r.bottom);
  if (r.right <= area.left) moveBy(r, area.left - r.left, 0);
  if (r.bottom <= area.top) moveBy(r, 0, area.top - r.top);
  if (fitCompletely) {
    // Each test sees the shift made before it, so the order matters: 0 to 150 in an area of 0 to
    // 100 first becomes -50 to 100, then returns to 0 to 150 with its left edge showing.
    if (r.right > area.right) moveBy(r, area.right - r.right, 0);
    if (r.bottom > area.bottom) moveBy(r, 0, area.bottom - r.bottom);
    if (r.left < area.left) moveBy(r, area.left - r.left, 0);
    if (r.top < area.top) moveBy(r, 0, area.top - r.top);
  }
  return r;
}

IntRect PlaceMarkerInRect(int placement, const IntRect& rect, int markerWidth, int markerHeight) {
  IntRect r = rect;
  // Both helpers measure from the untouched rect, so the edges already changed in r do not affect
  // the centring.
  auto centreX = [&] {
    r.left = rect.left + (rect.width() - markerWidth) / 2;
    r.right = r.left + markerWidth;
  };
  auto centreY = [&] {
    r.top = rect.top + (rect.height() - markerHeight) / 2;
    r.bottom = r.top + markerHeight;
  };
  switch (placement) {
    case 0:
      r.bottom = r.top + markerHeight;
      centreX();
      break;
    case 1:
      r.top = r.bottom - markerHeight;
      centreX();
      break;
    case 2:
      r.right = r.left + markerWidth;
      centreY();
      break;
    case 3:
      r.left = r.right - markerWidth;
      centreY();
      break;
    case 4:
    case 8:
      centreX();
      centreY();
      break;
    default:
      break;
  }
  return r;
}

}  // namespace kv::toolkit

namespace kv::toolkit {

bool CentreGlyphInRect(IntRect r, int glyphWidth, int glyphHeight, int& x, int& y) {
  // The swaps must precede the emptiness test and the centring, which both expect ordered edges.
  // On false, x and y are not written.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.left == r.right || r.top == r.bottom) return false;
  // 64-bit so that extreme rectangles cannot overflow the difference.
  x = int(r.left + (int64_t(r.right) - glyphWidth - r.left) / 2);
  y = int(r.top + (int64_t(r.bottom) - glyphHeight - r.top) / 2);
  return true;
}

IntRect DockMarkerGroupRect(const IntRect& rect, int centreWidth, int centreHeight) {
  IntRect g;
  // The 12 extra pixels are taken off before halving, leaving 6 on each side of the marker: a
  // 40-pixel marker in 0 to 100 gives a group from 24 to 76.
  g.left = int(rect.left + (int64_t(rect.right) - rect.left - centreWidth - 12) / 2);
  g.top = int(rect.top + (int64_t(rect.bottom) - rect.top - centreHeight - 12) / 2);
  g.right = g.left + centreWidth + 12;
  g.bottom = g.top + centreHeight + 12;
  return g;
}

IconPlacement PlaceIconBesideText(const IntRect& rect, int w, int h, bool horizontal, bool hasText,
                                  unsigned align, bool rtl) {
  IconPlacement p;
  p.text = rect;
  p.x = rect.left;
  p.y = rect.top;
  // Bit 0 wins when both bits are set, so only 2 without 1 puts the icon after the text.
  const bool before = (align & 1) || !(align & 2);
  const bool centreAcross = (align & 4) != 0;
  // Halves are taken in 64 bits: a huge rectangle must not wrap the sum.
  auto centre = [](int lo, int hi, int size) { return int(lo + (int64_t(hi) - lo - size) / 2); };
  if (horizontal) {
    if (!hasText) {
      // Without text the text rectangle stays the whole element.
      p.x = centre(rect.left, rect.right, w);
    } else if (before != rtl) {
      // The icon at the left edge, the text after it.
      p.x = rect.left + 3;
      if (before)
        p.text.left += w + 3;
      else {
        p.text.right -= 3;
        p.text.left += w + 3;
      }
    } else {
      p.x = rect.right - 3 - w;
      if (before)
        p.text.right -= w + 3;
      else {
        p.text.left += 3;
        p.text.right -= w + 3;
      }
    }
    // An icon after its text is centred across even when bit 2 is clear; one before it otherwise
    // stays at the top edge.
    if (centreAcross || (!before && hasText)) p.y = centre(rect.top, rect.bottom, h);
  } else {
    // Stacked vertically, the reading direction plays no part.
    if (!hasText) {
      p.y = centre(rect.top, rect.bottom, h);
    } else if (before) {
      p.y = rect.top + 3;
      p.text.top += h + 3;
    } else {
      p.y = rect.bottom - 3 - h;
      p.text.top += 3;
      p.text.bottom -= h + 3;
    }
    if (centreAcross || (!before && hasText)) p.x = centre(rect.left, rect.right, w);
  }
  return p;
}

void MenuIconBoxSize(bool hasIcon, int iconWidth, int iconHeight, int& width, int& height) {
  width = height = 16;
  if (!hasIcon) return;
  width = iconWidth;
  height = iconHeight;
  // An 18 x 12 icon gets an 18 x 18 box, while 24 x 12 and 12 x 16 keep their own size.
  if (width <= 18 && width > height) height = width;
}

}  // namespace kv::toolkit
