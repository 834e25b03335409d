// Marker docking without windows: the docking mode a marker gives, which inner marker group a
// target gets, the rectangle a marker's highlight covers and the tab a centre highlight draws.
#pragma once

#include <vector>

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

namespace marker {
constexpr int kTop = 0, kBottom = 1, kLeft = 2, kRight = 3, kCentre = 8;
constexpr int kGroupOuter = 5, kGroupView = 6, kGroupBar = 7;
}  // namespace marker

enum class MarkerTarget { kNone, kBar, kWindow };

bool IsKnownMarkerKind(int kind);
// The dragging mode a marker gives: 14-17 outer, 18-21 beside a window, 22-26 beside or into a
// bar; 0 for no docking meaning.
int MarkerTrackingMode(int kind, MarkerTarget target);

// The inner group for a target: -1 none (a resizable bar that neither tabs with the dragged one
// both ways nor docks beside it both ways), 7 for a bar that only docks beside (or tabs), 6 over
// the view, 7 otherwise.
int InnerMarkerGroup(bool targetIsResizableBar, bool tabBothWays, bool besideBothWays, bool overView);

// The space between the four outer markers (top, bottom, left, right in that order); false unless
// there are exactly four.
bool OuterHighlightArea(const std::vector<IntRect>& outer, IntRect& area);

// The highlight of a marker over r (the target's window rectangle, or the outer area): a bar's
// half, a band of the dragged bar's thickness (at least 30) along another window's or the free
// area's edge, the whole rectangle for the centre. false for a kind without docking meaning.
bool MarkerHighlightRect(int kind, const IntRect& r, MarkerTarget target, int horzThickness,
                         int vertThickness, IntRect& out);

// The centre highlight's shape in its client area w × h: the body above a tab 18 high (half the
// height up to 35), the tab 36 wide 8 from the left (8 from the right under right to left).
struct HighlightShape {
  bool tab = false;
  IntRect body, tabRect;
};
HighlightShape HighlightTabShape(int kind, int w, int h, bool rightToLeft);

}  // namespace kv::toolkit
