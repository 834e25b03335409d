/*
 * Maps a docking marker and its target to a docking mode, a marker group and the highlight to
 * show. The functions share only the marker kinds, where 0 to 3 are the sides and kCentre stands
 * apart. Each works from its arguments alone, so they can be called in any order.
 */
#include "toolkit/bars/rules/DockMarkerRules.h"

#include <algorithm>

namespace kv::toolkit {

bool IsKnownMarkerKind(int kind) { return (kind >= 0 && kind <= 3) || kind == marker::kCentre; }

int MarkerTrackingMode(int kind, MarkerTarget target) {
  if (kind == marker::kCentre) return target == MarkerTarget::kBar ? 26 : 0;
  if (kind < 0 || kind > 3) return 0;
  switch (target) {
    case MarkerTarget::kBar:
      // The side is added to the target's base, so the order of the kinds is part of the result:
      // kLeft gives 24 here, 20 for a window and 16 otherwise.
      return 22 + kind;
    case MarkerTarget::kWindow:
      return 18 + kind;
    default:
      return 14 + kind;
  }
}

int InnerMarkerGroup(bool targetIsResizableBar, bool tabBothWays, bool besideBothWays, bool overView) {
  if (targetIsResizableBar && !tabBothWays) return besideBothWays ? marker::kGroupBar : -1;
  return overView ? marker::kGroupView : marker::kGroupBar;
}

bool OuterHighlightArea(const std::vector<IntRect>& outer, IntRect& area) {
  if (outer.size() != 4) return false;
  // The area reaches the markers' far edges and so includes the markers themselves.
  area = {outer[2].left, outer[0].top, outer[3].right, outer[1].bottom};
  return true;
}

bool MarkerHighlightRect(int kind, const IntRect& r, MarkerTarget target, int horzThickness,
                         int vertThickness, IntRect& out) {
  out = r;
  if (kind == marker::kCentre) return true;
  if (kind < 0 || kind > 3) return false;
  if (target == MarkerTarget::kBar) {
    switch (kind) {
      case marker::kTop:
        // Halves round down: at a height of 101 the top and bottom highlights are 50 each.
        out.bottom = r.top + r.height() / 2;
        break;
      case marker::kBottom:
        out.top = r.bottom - r.height() / 2;
        break;
      case marker::kLeft:
        out.right = r.left + r.width() / 2;
        break;
      default:
        out.left = r.right - r.width() / 2;
        break;
    }
    return true;
  }
  const int h = std::max(30, horzThickness), v = std::max(30, vertThickness);
  switch (kind) {
    case marker::kTop:
      out.bottom = r.top + h;
      break;
    case marker::kBottom:
      out.top = r.bottom - h;
      break;
    case marker::kLeft:
      out.right = r.left + v;
      break;
    default:
      out.left = r.right - v;
      break;
  }
  return true;
}

HighlightShape HighlightTabShape(int kind, int w, int h, bool rightToLeft) {
  HighlightShape s;
  if (kind != marker::kCentre || w <= 0 || h <= 0) return s;
  // Heights of 36 and 35 give tabs of 18 and 17, so the change of rule makes no jump.
  const int t = h > 35 ? 18 : h / 2;
  s.tab = true;
  s.body = {0, 0, w, h - t};
  int left = 8, right = 8 + 36;
  // A client area narrower than 44 gives the tab half of what lies right of the margin: at 30 it
  // runs from 8 to 19.
  if (w < right) right = left + (w - left) / 2;
  if (rightToLeft) {
    const int width = right - left;
    right = w - 8;
    left = right - width;
  }
  s.tabRect = {left, h - t, right, h};
  return s;
}

}  // namespace kv::toolkit
