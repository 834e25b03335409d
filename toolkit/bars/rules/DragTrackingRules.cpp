/*
 * Works out, from a snapshot of a drag, where the dragged bar would land and which rectangle shows
 * it. CalcTrackingState asks four finders in a fixed order (floating targets, the resizable area,
 * the view's edges, a docked target) and takes the first that answers; if none does, the result is
 * a floating rectangle under the cursor. A finder that fails leaves the state as it found it, so
 * the next one starts from the same values. The other public functions are separate helpers for
 * the drag threshold, grab offsets, fixed-mode sides and the painted shapes. Nothing is kept
 * between calls.
 */
#include "toolkit/bars/rules/DragTrackingRules.h"

#include <algorithm>
#include <cstdlib>

namespace kv::toolkit {

namespace {

constexpr int kZone = 32;            // the caption, tab and edge zones over a target bar
constexpr int kAreaOutside = 12;     // the resizable area's zone reaches this far outside it
constexpr int kAreaZone = 16;        // and is this deep (12 outside, 4 inside)
constexpr int kViewZone = 12;        // the band inside the view's edges
constexpr int kFrameReach = 32;      // the frame's window rectangle is searched this far around it
constexpr int kDockedMinLimit = 64;  // docked targets: neither minimum across the split above it

IntRect Inflate(IntRect r, int dx, int dy) { return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }

// Half-open: to itself is outside, so bands that touch never both claim a pixel.
bool InBand(int v, int from, int to) { return v >= from && v < to; }

bool Fits(const IntRect& r, int minW, int minH) { return r.width() >= minW && r.height() >= minH; }

// Fixes the side numbering 0 top, 1 bottom, 2 left, 3 right that the zone and band arrays below
// are laid out in. The index is not checked, so callers must stay within 0..3.
DockSide SideOf(int index) {
  static const DockSide kSides[4] = {DockSide::kTop, DockSide::kBottom, DockSide::kLeft, DockSide::kRight};
  return kSides[index];
}

// The zones shared by floating and docked targets.
struct TargetZones {
  IntRect d;
  IntRect dockBar;  // widen halves to it (empty: no widening)
  bool tabMutual, besideMutual, tabbed, stripVisible;
  IntRect strip;
  int tabIndex;
};

// Only the edges along the split line move, and only outwards. A top half spanning x 50..150 in a
// dock bar spanning 0..400 becomes 0..400 wide and keeps its top and bottom.
IntRect WidenAcross(IntRect half, const IntRect& dockBar, bool horizontalSplit) {
  if (IsEmpty(dockBar)) return half;
  if (horizontalSplit) {
    half.left = std::min(half.left, dockBar.left);
    half.right = std::max(half.right, dockBar.right);
  } else {
    half.top = std::min(half.top, dockBar.top);
    half.bottom = std::max(half.bottom, dockBar.bottom);
  }
  return half;
}

// The caption, tab-strip and bottom zones: true when one gave a mode.
bool VerticalZones(const TargetZones& z, IntPoint p, DraggingState& s) {
  // The tab zone, when allowed, pushes the beside-top zone down. With d.top at 100, y 100..131
  // gives a tab mode and 132..163 gives beside-top; without tabMutual, beside-top takes 100..131
  // itself.
  const IntRect& d = z.d;
  int topZone = d.top;
  if (z.tabMutual) {
    if (InBand(p.y, d.top, d.top + kZone)) {
      s.mode = z.tabbed && z.stripVisible ? dock_mode::kTabIntoGroup : dock_mode::kTab;
      s.rc = d;
      return true;
    }
    topZone = d.top + kZone;
  }
  if (!z.besideMutual) return false;
  const int half = d.top + d.height() / 2;
  if (InBand(p.y, topZone, topZone + kZone)) {
    s.mode = dock_mode::kBesideTop;
    s.rc = WidenAcross({d.left, d.top, d.right, half}, z.dockBar, true);
    return true;
  }
  const bool strip = z.tabbed && z.stripVisible && !IsEmpty(z.strip);
  // Tested after the top zones, so where a tab strip overlaps them the top zones win.
  if (strip && Contains(z.strip, p.x, p.y)) {
    s.mode = dock_mode::kTabAtIndex;
    s.tabIndex = z.tabIndex;
    s.rc = d;
    return true;
  }
  // With a visible strip the bottom zone lies just above it, which keeps the strip free for
  // choosing a tab position.
  const int bottom = strip ? z.strip.top : d.bottom;
  if (InBand(p.y, bottom - kZone, bottom)) {
    s.mode = dock_mode::kBesideBottom;
    s.rc = WidenAcross({d.left, half, d.right, d.bottom}, z.dockBar, true);
    return true;
  }
  return false;
}

// The left zone is tested first, so in a target narrower than 64 pixels, where the two zones
// overlap, the left one wins.
bool HorizontalZones(const TargetZones& z, IntPoint p, DraggingState& s) {
  if (!z.besideMutual) return false;
  const IntRect& d = z.d;
  const int half = d.left + d.width() / 2;
  if (InBand(p.x, d.left, d.left + kZone)) {
    s.mode = dock_mode::kBesideLeft;
    s.rc = WidenAcross({d.left, d.top, half, d.bottom}, z.dockBar, false);
    return true;
  }
  if (InBand(p.x, d.right - kZone, d.right)) {
    s.mode = dock_mode::kBesideRight;
    s.rc = WidenAcross({half, d.top, d.right, d.bottom}, z.dockBar, false);
    return true;
  }
  return false;
}

// Only the first target other than the dragged bar is considered. If its zones give nothing, later
// entries are not tried and the search moves on to the next finder.
bool FromFloatingTarget(const TrackingInput& in, int minW, int minH, DraggingState& s) {
  if (!in.canDockRelativeToBars || in.floatingTargets.empty()) return false;
  if ((in.dockStyle & kDockStyleAny) == 0) return false;
  const FloatingTarget* t = nullptr;
  for (const FloatingTarget& f : in.floatingTargets) {
    if (f.bar != in.bar) {
      t = &f;
      break;
    }
  }
  if (!t) return false;
  const TargetZones z{t->frame,  t->dockBar,         t->tabMutual, t->besideMutual,
                      t->tabbed, t->tabStripVisible, t->tabStrip,  t->tabIndexAtCursor};
  const IntRect& d = t->frame;
  // The zones write into a copy because the size check below can still reject their answer; s must
  // then stay unchanged for the next finder.
  DraggingState r = s;
  bool got = false;
  // A split leaves each bar half the height, so the half must hold both minimums: with minimum
  // heights of 40 and 60 the frame must be at least 120 high. The tab modes come from
  // VerticalZones too and pass the same gate.
  if (d.width() >= minW && d.height() / 2 >= minH && d.height() / 2 >= t->minHeight)
    got = VerticalZones(z, in.cursor, r);
  // Tried only when the vertical zones gave nothing, so a corner belongs to the top or bottom zone
  // first.
  if (!got && d.height() >= minH && d.width() / 2 >= minW && d.width() / 2 >= t->minWidth)
    got = HorizontalZones(z, in.cursor, r);
  if (!got || !Fits(r.rc, minW, minH)) return false;
  r.target = t->bar;
  s = r;
  return true;
}

bool FromResizableArea(const TrackingInput& in, int minW, int minH, DraggingState& s) {
  const IntRect& a = in.resizableArea;
  if (IsEmpty(a)) return false;
  // The zones hang on the enlarged rectangle, the bands on the area itself. With a.left at 100 the
  // left zone covers x 88..103, while the band shown starts at 100.
  const IntRect i = Inflate(a, kAreaOutside, kAreaOutside);
  const IntPoint p = in.cursor;
  if (!Contains(i, p.x, p.y)) return false;
  const IntRect zones[4] = {{i.left, i.top, i.right, i.top + kAreaZone},
                            {i.left, i.bottom - kAreaZone, i.right, i.bottom},
                            {i.left, i.top, i.left + kAreaZone, i.bottom},
                            {i.right - kAreaZone, i.top, i.right, i.bottom}};
  const IntRect bands[4] = {{a.left, a.top, a.right, a.top + in.horzThickness},
                            {a.left, a.bottom - in.horzThickness, a.right, a.bottom},
                            {a.left, a.top, a.left + in.vertThickness, a.bottom},
                            {a.right - in.vertThickness, a.top, a.right, a.bottom}};
  // In a corner, where two zones overlap, the first side in this order that the dock style permits
  // wins.
  for (int side = 0; side < 4; ++side) {
    if ((in.dockStyle & DockStyleBit(SideOf(side))) == 0) continue;
    if (!Contains(zones[side], p.x, p.y)) continue;
    // A band too small for the bar ends this finder at once; the remaining sides are not tried.
    if (!Fits(bands[side], minW, minH)) return false;
    // Relies on the area modes being numbered consecutively in SideOf's order.
    s.mode = dock_mode::kAreaTop + side;
    s.rc = bands[side];
    s.ring = 1;
    return true;
  }
  return false;
}

// A ring number outside the side's list, negative ones included, counts as holding no bar.
bool RingHolds(const TrackingInput& in, int side, int ring) {
  const std::vector<bool>& rings = in.ringHoldsBar[side];
  return ring >= 0 && ring < static_cast<int>(rings.size()) && rings[ring];
}

bool FromViewEdges(const TrackingInput& in, int minW, int minH, DraggingState& s) {
  const IntPoint p = in.cursor;
  if (!Contains(Inflate(in.frameWindow, kFrameReach, kFrameReach), p.x, p.y)) return false;
  const IntRect& v = in.view;
  if (!Contains(v, p.x, p.y)) return false;
  // A band may cover at most three quarters of the view: with a height of 400, a thickness of 350
  // is cut to 300. The product is taken in 64 bits so that it cannot overflow.
  const int maxH = static_cast<int>(static_cast<int64_t>(v.height()) * 3 / 4);
  const int maxW = static_cast<int>(static_cast<int64_t>(v.width()) * 3 / 4);
  // The upper bound is kept at 0 or more because std::clamp requires its low bound not to exceed
  // the high one.
  const int h = std::clamp(in.horzThickness, 0, std::max(0, maxH));
  const int w = std::clamp(in.vertThickness, 0, std::max(0, maxW));
  const IntRect zones[4] = {{v.left, v.top, v.right, v.top + kViewZone},
                            {v.left, v.bottom - kViewZone, v.right, v.bottom},
                            {v.left, v.top, v.left + kViewZone, v.bottom},
                            {v.right - kViewZone, v.top, v.right, v.bottom}};
  const IntRect bands[4] = {{v.left, v.top, v.right, v.top + h},
                            {v.left, v.bottom - h, v.right, v.bottom},
                            {v.left, v.top, v.left + w, v.bottom},
                            {v.right - w, v.top, v.right, v.bottom}};
  for (int side = 0; side < 4; ++side) {
    if ((in.dockStyle & DockStyleBit(SideOf(side))) == 0) continue;
    // Checked before the edge zone, so a bar shown with its content stays put anywhere over its
    // own dock bar, not just near the edge.
    if (in.showContent && in.ownDockSide == side && Contains(in.ownDockBar, p.x, p.y)) {
      s.mode = dock_mode::kNoChange;
      return true;
    }
    if (!Contains(zones[side], p.x, p.y)) continue;
    if (!Fits(bands[side], minW, minH)) return false;
    int ring = in.innermostRing[side];
    // The sides perpendicular to the chosen one: left and right for top or bottom, top and bottom
    // for left or right.
    const int across[2][2] = {{2, 3}, {0, 1}};
    const int* other = across[side < 2 ? 0 : 1];
    // Moves one ring further when the bar's own ring is within two of the innermost, or when a
    // perpendicular side has a bar in that ring. With innermost ring 5, own ring 3 gives 6, while
    // own ring 1 keeps 5 if the perpendicular sides have no bar there. Several reasons together
    // still add only one.
    if (static_cast<int64_t>(in.ownRing) + 2 >= ring || RingHolds(in, other[0], ring) ||
        RingHolds(in, other[1], ring))
      ++ring;
    s.mode = dock_mode::kViewTop + side;
    s.rc = bands[side];
    s.ring = ring;
    return true;
  }
  return false;
}

// Answers only when there is exactly one docked target; none or several give no result. If that
// one is the dragged bar itself, the answer is "no change", which also ends the search.
bool FromDockedTarget(const TrackingInput& in, int minW, int minH, DraggingState& s) {
  if (in.dockedTargets.size() != 1) return false;
  const DockedTarget& t = in.dockedTargets.front();
  if (t.bar == in.bar) {
    s.mode = dock_mode::kNoChange;
    return true;
  }
  // Without permission to dock beside other bars, only targets in ring 0 remain available.
  if (!in.canDockRelativeToBars && t.ring != 0) return false;
  const DockSide side = t.floating ? DockSide::kTop : t.side;
  if ((in.dockStyle & DockStyleBit(side)) == 0 || (in.dockStyle & kDockStyleAny) == 0) return false;
  const IntRect& d = t.window;
  // Both bars' minimums across the split must be within the limit. The half the dragged bar would
  // get is checked against its own minimum further down.
  bool topBottom = d.width() >= minW && in.minHeight <= kDockedMinLimit && t.minHeight <= kDockedMinLimit;
  bool leftRight = d.height() >= minH && in.minWidth <= kDockedMinLimit && t.minWidth <= kDockedMinLimit;
  // With content shown, a floating or horizontal target can only be split left and right, a
  // vertical one only top and bottom. Turning topBottom off also drops the tab modes, which
  // VerticalZones provides.
  if (in.showContent) {
    if (t.floating || IsHorizontalSide(t.side))
      topBottom = false;
    else
      leftRight = false;
  }
  // The empty dock bar rectangle turns widening off, so a half stays within the target's window.
  const TargetZones z{d,        IntRect{},         t.tabMutual, t.besideMutual,
                      t.tabbed, t.tabStripVisible, t.tabStrip,  t.tabIndexAtCursor};
  DraggingState r = s;
  bool got = topBottom && VerticalZones(z, in.cursor, r);
  if (!got) got = leftRight && HorizontalZones(z, in.cursor, r);
  if (!got || !Fits(r.rc, minW, minH)) return false;
  r.target = t.bar;
  s = r;
  return true;
}

}  // namespace

unsigned DockStyleBit(DockSide side) {
  switch (side) {
    case DockSide::kTop:
      return kDockStyleTop;
    case DockSide::kBottom:
      return kDockStyleBottom;
    case DockSide::kLeft:
      return kDockStyleLeft;
    case DockSide::kRight:
      return kDockStyleRight;
  }
  // A value outside the four sides yields no bit, so every style test against it fails.
  return 0;
}

// Of the flags only kEmpty and kCompared count. The resize cursor is left out, so states differing
// only in it are equal.
bool DraggingState::IsEqual(const DraggingState& o) const {
  return (flags & (kEmpty | kCompared)) == (o.flags & (kEmpty | kCompared)) && mode == o.mode &&
         ring == o.ring && rc == o.rc && bar == o.bar && target == o.target && tabIndex == o.tabIndex;
}

// Mode, ring and bar survive; the rectangle is reset only when the state is marked empty.
void DraggingState::Clear(bool resetTarget, bool empty) {
  resizeCursor = 0;
  if (resetTarget) target = nullptr;
  if (empty) {
    flags |= kEmpty;
    rc = IntRect{};
  } else {
    flags &= static_cast<uint8_t>(~kEmpty);
  }
  tabIndex = 0;
}

// Reaching the threshold on either axis is enough: with 4, a move of 3 does not count and one of 4
// does. The differences are taken in 64 bits so that far-apart coordinates cannot overflow.
bool DragThresholdReached(IntPoint press, IntPoint point, int cxThreshold, int cyThreshold) {
  const int64_t dx = std::llabs(static_cast<int64_t>(point.x) - press.x);
  const int64_t dy = std::llabs(static_cast<int64_t>(point.y) - press.y);
  return dx >= cxThreshold || dy >= cyThreshold;
}

// A caption of 200 by 20 gives (20, 10) for all three shapes. A caption 2 pixels thick or less
// falls back to half the small caption height both ways. A given point replaces the offset of the
// current shape only, and (0, 0) counts as not given.
GrabOffsets ComputeGrabOffsets(const IntRect& caption, int smallCaptionHeight, IntPoint given, int shape) {
  const int m = std::min(caption.width(), caption.height());
  const IntPoint each = m > 2 ? IntPoint{m, m / 2} : IntPoint{smallCaptionHeight / 2, smallCaptionHeight / 2};
  GrabOffsets g{each, each, each};
  if (given.x != 0 || given.y != 0) {
    if (shape == 0)
      g.floating = given;
    else if (shape == 1)
      g.horz = given;
    else
      g.vert = given;
  }
  return g;
}

// A bar already floating keeps its frame's size and is shifted by the caption's thickness m left
// and m / 2 up, besides the grab offset. With the cursor at (300, 200), a grab of (20, 10) and a
// caption 20 thick, the corner is (260, 180).
IntRect FloatingTrackRect(const TrackingInput& in) {
  const IntPoint p = in.cursor;
  const IntPoint g = in.grabFloat;
  if (in.floating) {
    const int m = std::max(0, std::min(in.caption.width(), in.caption.height()));
    const IntRect& f = in.ownFloatingFrame;
    const int left = p.x - g.x - m, top = p.y - g.y - m / 2;
    return {left, top, left + f.width(), top + f.height()};
  }
  const int left = p.x - g.x, top = p.y - g.y;
  return {left, top, left + std::max(0, in.floatWidth), top + std::max(0, in.floatHeight)};
}

DraggingState CalcTrackingState(const TrackingInput& in) {
  DraggingState s;
  s.flags = 0;
  s.bar = in.bar;
  // At least 8 pixels each way, so a bar reporting a minimum of 0 still cannot get an empty band.
  const int minW = std::max(8, in.minWidth), minH = std::max(8, in.minHeight);
  bool docking = !in.ctrl && !in.noDocking;
  // Over its own floating frame, a dynamic container or a bar dragged without content just moves;
  // otherwise the frame under the cursor could lead to docking.
  if (docking && in.floating && (in.dynamicContainer || !in.showContent) &&
      Contains(in.ownFloatingFrame, in.cursor.x, in.cursor.y))
    docking = false;
  if (docking) {
    // The order is the priority: || stops at the first finder that answers, so reordering the
    // calls changes which target wins where they overlap.
    if (FromFloatingTarget(in, minW, minH, s) || FromResizableArea(in, minW, minH, s) ||
        FromViewEdges(in, minW, minH, s) || FromDockedTarget(in, minW, minH, s)) {
      return s;
    }
    s.mode = dock_mode::kFloat;
    s.ring = 0;
    s.target = nullptr;
    s.tabIndex = 0;
  }
  s.rc = FloatingTrackRect(in);
  return s;
}

// A hidden side collapses to a line on the frame's edge, so it can still be hit. With the frame's
// top at 0, a hidden top side gets y from -18 up to 30: 12 inside, then 18 of reach all round.
IntRect FixedModeSideZone(const IntRect& frame, const std::array<IntRect, 4>& sideRects, int side) {
  constexpr int kInside = 12, kReach = kInside * 3 / 2;
  IntRect r = sideRects[side];
  const bool hidden = IsEmpty(r);
  switch (side) {
    case 0:
      if (hidden) r = {frame.left, frame.top, frame.right, frame.top};
      r.top = frame.top;
      r.bottom += kInside;
      break;
    case 1:
      if (hidden) r = {frame.left, frame.bottom, frame.right, frame.bottom};
      r.bottom = frame.bottom;
      r.top -= kInside;
      break;
    case 2:
    case 3: {
      // The zeros are placeholders; top and bottom are set below for both vertical sides.
      if (hidden)
        r = side == 2 ? IntRect{frame.left, 0, frame.left, 0} : IntRect{frame.right, 0, frame.right, 0};
      if (side == 2) {
        r.left = frame.left;
        r.right += kInside;
      } else {
        r.right = frame.right;
        r.left -= kInside;
      }
      // Between the top and bottom dock bars.
      r.top = IsEmpty(sideRects[0]) ? frame.top : sideRects[0].bottom;
      r.bottom = IsEmpty(sideRects[1]) ? frame.bottom : sideRects[1].top;
      break;
    }
  }
  return Inflate(r, kReach, kReach);
}

// Lists the sides whose zones hold the cursor, best first: the current side, then visible ones,
// then hidden ones. In a top right corner hit by both zones, with right current, the result is 3,
// 0. A current outside 0..3 is skipped, and a cursor outside the frame gives an empty list.
std::vector<int> FixedModeSideOrder(const IntRect& frame, const std::array<IntRect, 4>& sideRects,
                                    const std::array<bool, 4>& visible, int current, IntPoint cursor) {
  std::vector<int> order;
  if (!Contains(frame, cursor.x, cursor.y)) return order;
  bool missed[4];
  for (int side = 0; side < 4; ++side) {
    missed[side] = !Contains(FixedModeSideZone(frame, sideRects, side), cursor.x, cursor.y);
  }
  if (current >= 0 && current < 4 && !missed[current]) order.push_back(current);
  for (int side = 0; side < 4; ++side)
    if (side != current && visible[side] && !missed[side]) order.push_back(side);
  for (int side = 0; side < 4; ++side)
    if (side != current && !visible[side] && !missed[side]) order.push_back(side);
  return order;
}

// Clipping comes first, while both rectangles share the same coordinates; then the result is made
// relative to the frame window's corner. An empty result means there is nothing to paint, also
// when no interior would remain between the borders: with cxFrame 4, a width of 8 is dropped and 9
// kept.
IntRect TrackedPaintRect(const IntRect& rc, bool hasTarget, const IntRect& targetDockBar,
                         const IntRect& frameWindow, int cxFrame, int cyFrame) {
  IntRect r = rc;
  if (hasTarget) {
    r = {std::max(r.left, targetDockBar.left), std::max(r.top, targetDockBar.top),
         std::min(r.right, targetDockBar.right), std::min(r.bottom, targetDockBar.bottom)};
    if (IsEmpty(r)) return {};
  }
  r = {r.left - frameWindow.left, r.top - frameWindow.top, r.right - frameWindow.left,
       r.bottom - frameWindow.top};
  if (r.width() <= 2 * cxFrame || r.height() <= 2 * cyFrame) return {};
  return r;
}

// The side strips run between the top and bottom ones, so the corners are covered once and no
// strips overlap. A rectangle with no room for an interior comes back whole as one piece.
std::vector<IntRect> TrackingRing(const IntRect& rc, int cx, int cy) {
  if (IsEmpty(rc)) return {};
  if (rc.width() <= 2 * cx || rc.height() <= 2 * cy) return {rc};
  return {{rc.left, rc.top, rc.right, rc.top + cy},
          {rc.left, rc.bottom - cy, rc.right, rc.bottom},
          {rc.left, rc.top + cy, rc.left + cx, rc.bottom - cy},
          {rc.right - cx, rc.top + cy, rc.right, rc.bottom - cy}};
}

std::vector<IntRect> TrackingTabShape(const IntRect& rc, int cx, int cy, bool rightToLeft) {
  if (IsEmpty(rc)) return {};
  // The tab takes 18 pixels, or half of a height up to 35: a height of 30 gives 15.
  const int tabH = rc.height() <= 35 ? rc.height() / 2 : 18;
  const int tabL = rc.left + 8 + cx;
  int tabW = 36;
  // When 36 does not fit, the tab takes half of what remains to its right. With rc.left at 0, cx 4
  // and a width of 40, it starts at 12 and is 14 wide.
  if (tabL + tabW > rc.right) tabW = std::max(0, rc.right - tabL) / 2;
  const int tabR = tabL + tabW;
  const int body = rc.bottom - tabH;  // the body's bottom edge
  // The tab's sides and the body's ring need room for their borders; else the plain ring.
  if (tabW <= 2 * cx || tabH <= cy || body - rc.top <= 2 * cy || rc.width() <= 2 * cx) {
    return TrackingRing(rc, cx, cy);
  }
  // The body's bottom is drawn in two pieces that stop at the tab's inner edges, so body and tab
  // form one open outline.
  std::vector<IntRect> out = {
      {rc.left, rc.top, rc.right, rc.top + cy},           // top
      {rc.left, rc.top + cy, rc.left + cx, body - cy},    // left
      {rc.right - cx, rc.top + cy, rc.right, body - cy},  // right
      {rc.left, body - cy, tabL + cx, body},              // body bottom, left of the tab
      {tabR - cx, body - cy, rc.right, body},             // body bottom, right of the tab
      {tabL, body, tabL + cx, rc.bottom - cy},            // tab's left side
      {tabR - cx, body, tabR, rc.bottom - cy},            // tab's right side
      {tabL, rc.bottom - cy, tabR, rc.bottom},            // tab's bottom
  };
  // Mirrors each strip within rc, swapping left and right to keep the rectangles well-formed: in
  // an rc spanning 0..100, a tab at 12..48 moves to 52..88.
  if (rightToLeft) {
    for (IntRect& r : out) r = {rc.left + rc.right - r.right, r.top, rc.left + rc.right - r.left, r.bottom};
  }
  return out;
}

}  // namespace kv::toolkit
