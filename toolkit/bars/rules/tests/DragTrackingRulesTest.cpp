#include "toolkit/bars/rules/DragTrackingRules.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace kv::toolkit {
namespace {

int kDragged = 0, kOther = 0;
const void* const B = &kDragged;
const void* const T = &kOther;

// A frame at (0, 0)-(1000, 800) whose resizable area and view are well inside it, and a
// resizable bar of 200 × 150 floating at (2000, 2000) (outside the frame).
TrackingInput Base(IntPoint cursor) {
  TrackingInput in;
  in.cursor = cursor;
  in.bar = B;
  in.minWidth = 40;
  in.minHeight = 40;
  in.floating = true;
  in.horzThickness = 100;
  in.vertThickness = 120;
  in.ownFloatingFrame = {2000, 2000, 2200, 2150};
  in.caption = {3, 3, 197, 21};
  in.grabFloat = {18, 9};
  in.floatWidth = 200;
  in.floatHeight = 150;
  in.frameWindow = {0, 0, 1000, 800};
  in.resizableArea = {100, 100, 900, 700};
  in.view = {300, 250, 700, 550};
  return in;
}

FloatingTarget FloatingT(IntRect frame) {
  FloatingTarget f;
  f.bar = T;
  f.frame = frame;
  f.minWidth = 40;
  f.minHeight = 40;
  f.tabMutual = true;
  f.besideMutual = true;
  return f;
}

DockedTarget DockedT(IntRect window, DockSide side = DockSide::kTop, int minHeight = 40) {
  DockedTarget d;
  d.bar = T;
  d.window = window;
  d.side = side;
  d.minWidth = 40;
  d.minHeight = minHeight;
  d.tabMutual = true;
  d.besideMutual = true;
  return d;
}

TEST(DragTrackingRules, StateEqualityIgnoresTheResizeCursorAndClearResets) {
  DraggingState a, b;
  a.flags = b.flags = 0;
  a.mode = b.mode = dock_mode::kTabAtIndex;
  a.tabIndex = b.tabIndex = 2;
  a.resizeCursor = 1;
  EXPECT_TRUE(a.IsEqual(b));
  b.flags |= DraggingState::kCompared;
  EXPECT_FALSE(a.IsEqual(b));
  b = a;
  b.target = T;
  EXPECT_FALSE(a.IsEqual(b));
  EXPECT_EQ(a.TabIndexForMode(), 2);
  a.mode = dock_mode::kTab;
  EXPECT_EQ(a.TabIndexForMode(), -1);

  b.rc = {1, 2, 3, 4};
  b.Clear(false, true);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_TRUE(IsEmpty(b.rc));
  EXPECT_EQ(b.target, T);  // kept without resetTarget
  EXPECT_EQ(b.tabIndex, 0);
  b.Clear(true, false);
  EXPECT_FALSE(b.IsEmpty());
  EXPECT_EQ(b.target, nullptr);
}

TEST(DragTrackingRules, APressWithoutMovingDoesNotDrag) {
  EXPECT_FALSE(DragThresholdReached({10, 10}, {10, 10}, 1, 1));
  EXPECT_TRUE(DragThresholdReached({10, 10}, {11, 10}, 1, 1));
  EXPECT_TRUE(DragThresholdReached({10, 10}, {10, 9}, 1, 1));
  EXPECT_FALSE(DragThresholdReached({10, 10}, {13, 8}, 4, 4));
  EXPECT_TRUE(DragThresholdReached({INT32_MIN, 0}, {INT32_MAX, 0}, 4, 4));  // no overflow
}

TEST(DragTrackingRules, GrabOffsetsFollowTheCaption) {
  GrabOffsets g = ComputeGrabOffsets({0, 0, 200, 18}, 17, {0, 0}, 0);
  EXPECT_EQ(g.floating, (IntPoint{18, 9}));
  EXPECT_EQ(g.vert, (IntPoint{18, 9}));
  g = ComputeGrabOffsets({0, 0, 0, 0}, 17, {0, 0}, 0);  // no caption: half the small caption
  EXPECT_EQ(g.horz, (IntPoint{8, 8}));
  g = ComputeGrabOffsets({0, 0, 200, 18}, 17, {30, 5}, 1);  // docked horizontally
  EXPECT_EQ(g.horz, (IntPoint{30, 5}));
  EXPECT_EQ(g.floating, (IntPoint{18, 9}));
}

TEST(DragTrackingRules, CtrlAndNoDockingFloatAtTheGrabbedPlace) {
  TrackingInput in = Base({100, 400});  // over the left zone of the resizable area
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kAreaLeft);
  in.ctrl = true;
  DraggingState s = CalcTrackingState(in);
  EXPECT_EQ(s.mode, dock_mode::kFloat);
  EXPECT_EQ(s.target, nullptr);
  // Floating: the frame's size, its corner at (x - gx - m, y - gy - m / 2) with m = 18.
  EXPECT_EQ(s.rc, (IntRect{100 - 18 - 18, 400 - 9 - 9, 100 - 36 + 200, 400 - 18 + 150}));
  in.ctrl = false;
  in.noDocking = true;
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
  // Docked: its floating size at (x - gx, y - gy).
  in.floating = false;
  EXPECT_EQ(CalcTrackingState(in).rc, (IntRect{82, 391, 282, 541}));
}

TEST(DragTrackingRules, OverItsOwnFloatingFrameItDoesNotDock) {
  TrackingInput in = Base({2010, 2010});
  in.floatingTargets.push_back(FloatingT({2000, 2000, 2200, 2150}));  // some other frame under it
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
  in.showContent = true;  // a bar drawn live is moved with its frame: the search runs
  EXPECT_NE(CalcTrackingState(in).mode, dock_mode::kFloat);
}

TEST(DragTrackingRules, FloatingTargetZones) {
  const IntRect d{400, 300, 600, 500};  // 200 × 200 frame
  struct Case {
    const char* name;
    IntPoint at;
    bool tabMutual, besideMutual;
    int mode;
    IntRect rc;
  };
  const Case cases[] = {
      {"caption zone tabs", {500, 310}, true, true, dock_mode::kTab, d},
      {"zone below the tab zone: above", {500, 340}, true, true, dock_mode::kBesideTop, {400, 300, 600, 400}},
      {"without tabbing the top zone is the caption's",
       {500, 310},
       false,
       true,
       dock_mode::kBesideTop,
       {400, 300, 600, 400}},
      {"bottom zone: below", {500, 480}, true, true, dock_mode::kBesideBottom, {400, 400, 600, 500}},
      {"left zone", {410, 400}, true, true, dock_mode::kBesideLeft, {400, 300, 500, 500}},
      {"right zone", {590, 400}, true, true, dock_mode::kBesideRight, {500, 300, 600, 500}},
      {"middle: nothing, floats", {500, 400}, true, true, dock_mode::kFloat, {}},
      {"no mutual permission: nothing", {500, 340}, false, false, dock_mode::kFloat, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackingInput in = Base(c.at);
    FloatingTarget f = FloatingT(d);
    f.tabMutual = c.tabMutual;
    f.besideMutual = c.besideMutual;
    in.floatingTargets.push_back(f);
    const DraggingState s = CalcTrackingState(in);
    EXPECT_EQ(s.mode, c.mode);
    if (c.mode != dock_mode::kFloat) {
      EXPECT_EQ(s.rc, c.rc);
      EXPECT_EQ(s.target, T);
    } else {
      EXPECT_EQ(s.target, nullptr);
    }
  }
}

TEST(DragTrackingRules, TabbedFloatingTargetsOfferTheirStrip) {
  FloatingTarget f = FloatingT({400, 300, 600, 500});
  f.tabbed = true;
  f.tabStripVisible = true;
  f.tabStrip = {404, 476, 596, 496};
  f.tabIndexAtCursor = 3;
  f.dockBar = {396, 320, 604, 496};
  TrackingInput in = Base({500, 310});
  in.floatingTargets = {f};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kTabIntoGroup);
  in.cursor = {500, 480};
  DraggingState s = CalcTrackingState(in);
  EXPECT_EQ(s.mode, dock_mode::kTabAtIndex);
  EXPECT_EQ(s.TabIndexForMode(), 3);
  in.cursor = {500, 460};  // just above the strip
  s = CalcTrackingState(in);
  EXPECT_EQ(s.mode, dock_mode::kBesideBottom);
  EXPECT_EQ(s.rc, (IntRect{396, 400, 604, 500}));  // widened to the dock bar across the split
}

TEST(DragTrackingRules, TargetsTooSmallForTheBarAreDropped) {
  // Half of a 200-high frame cannot hold a bar of minimum height 120.
  TrackingInput in = Base({500, 340});
  in.minHeight = 120;
  in.floatingTargets = {FloatingT({400, 300, 600, 500})};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
  // The target's own minimum height counts as well.
  in = Base({500, 340});
  FloatingTarget f = FloatingT({400, 300, 600, 500});
  f.minHeight = 101;
  in.floatingTargets = {f};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
  // The dragged bar itself is no target.
  in = Base({500, 340});
  f = FloatingT({400, 300, 600, 500});
  f.bar = B;
  in.floatingTargets = {f};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
}

TEST(DragTrackingRules, ResizableAreaEdges) {
  struct Case {
    IntPoint at;
    int mode;
    IntRect rc;
  };
  const Case cases[] = {
      {{500, 90}, dock_mode::kAreaTop, {100, 100, 900, 200}},      // 10 outside the top edge
      {{500, 103}, dock_mode::kAreaTop, {100, 100, 900, 200}},     // 3 inside
      {{500, 104}, dock_mode::kFloat, {}},                         // 4 inside: past the zone
      {{500, 705}, dock_mode::kAreaBottom, {100, 600, 900, 700}},  //
      {{95, 400}, dock_mode::kAreaLeft, {100, 100, 220, 700}},     //
      {{899, 400}, dock_mode::kAreaRight, {780, 100, 900, 700}},   //
      {{500, 87}, dock_mode::kFloat, {}},                          // 13 outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    TrackingInput in = Base(c.at);
    const DraggingState s = CalcTrackingState(in);
    EXPECT_EQ(s.mode, c.mode);
    if (c.mode != dock_mode::kFloat) {
      EXPECT_EQ(s.rc, c.rc);
      EXPECT_EQ(s.ring, 1);
    }
  }
  // A side the dock style refuses is skipped.
  TrackingInput in = Base({500, 90});
  in.dockStyle = kDockStyleLeft | kDockStyleRight;
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
  // An empty area offers nothing.
  in = Base({500, 90});
  in.resizableArea = {};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
}

TEST(DragTrackingRules, ViewEdgesAndTheirRing) {
  TrackingInput in = Base({500, 255});  // 5 inside the view's top edge
  in.innermostRing = {2, 2, 2, 2};
  in.ownRing = -10;  // floating: no ring of its own
  DraggingState s = CalcTrackingState(in);
  EXPECT_EQ(s.mode, dock_mode::kViewTop);
  EXPECT_EQ(s.rc, (IntRect{300, 250, 700, 350}));
  EXPECT_EQ(s.ring, 2);
  // A bar in the same ring across (left) pushes it one further in.
  in.ringHoldsBar[2] = {false, false, true};
  EXPECT_EQ(CalcTrackingState(in).ring, 3);
  in.ringHoldsBar[2].clear();
  in.ownRing = 0;  // 0 + 2 >= 2
  EXPECT_EQ(CalcTrackingState(in).ring, 3);
  // The band is at most three quarters of the view.
  in = Base({695, 400});
  in.vertThickness = 1000;
  s = CalcTrackingState(in);
  EXPECT_EQ(s.mode, dock_mode::kViewRight);
  EXPECT_EQ(s.rc, (IntRect{400, 250, 700, 550}));
  // Outside the frame's reach nothing.
  in = Base({500, 255});
  in.frameWindow = {0, 0, 100, 100};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
  // A live bar over its own side's dock bar stays (mode 13).
  in = Base({500, 255});
  in.showContent = true;
  in.ownDockSide = 0;
  in.ownDockBar = {300, 240, 700, 260};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kNoChange);
}

TEST(DragTrackingRules, DockedTargets) {
  const IntRect d{400, 300, 600, 500};
  TrackingInput in = Base({410, 400});
  in.dockedTargets = {DockedT(d)};
  DraggingState s = CalcTrackingState(in);
  EXPECT_EQ(s.mode, dock_mode::kBesideLeft);
  EXPECT_EQ(s.rc, (IntRect{400, 300, 500, 500}));
  EXPECT_EQ(s.target, T);

  in.cursor = {500, 310};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kTab);
  in.cursor = {500, 340};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kBesideTop);

  // A bar of minimum height 70 never goes above or below a docked bar (limit 64); the
  // side zones still work.
  in.minHeight = 70;
  for (int y = 300; y < 500; y += 5) {
    in.cursor = {500, y};
    const int mode = CalcTrackingState(in).mode;
    EXPECT_NE(mode, dock_mode::kBesideTop) << y;
    EXPECT_NE(mode, dock_mode::kBesideBottom) << y;
    EXPECT_NE(mode, dock_mode::kTab) << y;
  }
  in.cursor = {590, 400};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kBesideRight);
  // Nor when the target's minimum is above the limit.
  in = Base({500, 340});
  in.dockedTargets = {DockedT(d, DockSide::kTop, 65)};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);

  // Two bars under the cursor: none is used.
  in = Base({410, 400});
  in.dockedTargets = {DockedT(d), DockedT(d)};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
  // Over itself: no change.
  in.dockedTargets = {DockedT(d)};
  in.dockedTargets[0].bar = B;
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kNoChange);
  // A side the dock style refuses.
  in = Base({410, 400});
  in.dockedTargets = {DockedT(d, DockSide::kLeft)};
  in.dockStyle = kDockStyleTop;
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
  // A live bar over a top-docked target is offered its sides only.
  in = Base({500, 340});
  in.showContent = true;
  in.dockedTargets = {DockedT(d)};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
  in.cursor = {410, 400};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kBesideLeft);
  // Bars that do not dock relative to bars take only targets of ring 0.
  in = Base({410, 400});
  in.canDockRelativeToBars = false;
  in.dockedTargets = {DockedT(d)};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kFloat);
  in.dockedTargets[0].ring = 0;
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kBesideLeft);
}

TEST(DragTrackingRules, TheSearchOrderPrefersFloatingTargetsThenTheAreaThenTheView) {
  // A floating frame over the area's top zone wins over the area.
  TrackingInput in = Base({500, 95});
  in.floatingTargets = {FloatingT({400, 80, 600, 280})};
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kTab);
  in.floatingTargets.clear();
  EXPECT_EQ(CalcTrackingState(in).mode, dock_mode::kAreaTop);
}

TEST(DragTrackingRules, FixedModeSideOrder) {
  const IntRect frame{0, 0, 1000, 800};
  const std::array<IntRect, 4> sides = {IntRect{0, 0, 1000, 30}, IntRect{0, 770, 1000, 800}, IntRect{},
                                        IntRect{}};
  const std::array<bool, 4> visible = {true, true, false, false};
  // Near the top: only the top side.
  EXPECT_EQ(FixedModeSideOrder(frame, sides, visible, -1, {500, 40}), (std::vector<int>{0}));
  // Near the top-left corner: top first (visible), then left (hidden).
  EXPECT_EQ(FixedModeSideOrder(frame, sides, visible, -1, {10, 40}), (std::vector<int>{0, 2}));
  // The bar's own side comes first.
  EXPECT_EQ(FixedModeSideOrder(frame, sides, visible, 2, {10, 40}), (std::vector<int>{2, 0}));
  // In the middle of the frame nothing: the bar floats.
  EXPECT_TRUE(FixedModeSideOrder(frame, sides, visible, 0, {500, 400}).empty());
  // Outside the frame nothing.
  EXPECT_TRUE(FixedModeSideOrder(frame, sides, visible, 0, {-50, 400}).empty());
  // The left zone runs between the top and bottom dock bars, 12 inside and 18 around.
  EXPECT_EQ(FixedModeSideZone(frame, sides, 2), (IntRect{-18, 30 - 18, 12 + 18, 770 + 18}));
}

TEST(DragTrackingRules, TrackingShapes) {
  // Clipped to the target's dock bar, made frame-relative, dropped when too thin.
  EXPECT_EQ(TrackedPaintRect({100, 100, 300, 200}, true, {150, 0, 1000, 1000}, {50, 50, 900, 900}, 4, 4),
            (IntRect{100, 50, 250, 150}));
  EXPECT_TRUE(IsEmpty(TrackedPaintRect({100, 100, 300, 200}, true, {400, 0, 500, 10}, {}, 4, 4)));
  EXPECT_TRUE(IsEmpty(TrackedPaintRect({100, 100, 108, 200}, false, {}, {}, 4, 4)));
  EXPECT_FALSE(IsEmpty(TrackedPaintRect({100, 100, 109, 200}, false, {}, {}, 4, 4)));

  // Both shapes cover distinct pixels only (an inversion drawn twice must erase itself), the
  // ring exactly the border, the tab shape the border of the body and the tab.
  auto pixels = [](const std::vector<IntRect>& rects) {
    std::set<std::pair<int, int>> out;
    size_t count = 0;
    for (const IntRect& r : rects)
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          out.insert({x, y});
          ++count;
        }
    EXPECT_EQ(out.size(), count) << "overlapping rectangles";
    return out;
  };
  const IntRect rc{0, 0, 100, 80};
  EXPECT_EQ(pixels(TrackingRing(rc, 4, 3)).size(), size_t(100 * 80 - 92 * 74));
  const auto tab = pixels(TrackingTabShape(rc, 4, 3, false));
  EXPECT_TRUE(tab.count({12, 79}));   // the tab's bottom-left corner: 8 + cx right of the edge
  EXPECT_TRUE(tab.count({47, 79}));   // 36 wide
  EXPECT_FALSE(tab.count({48, 79}));  // the band right of the tab is cut away
  EXPECT_FALSE(tab.count({0, 79}));
  EXPECT_TRUE(tab.count({99, 61}));  // the body's bottom edge, 18 above the bottom
  const auto mirrored = pixels(TrackingTabShape(rc, 4, 3, true));
  EXPECT_TRUE(mirrored.count({99 - 12, 79}));
  EXPECT_FALSE(mirrored.count({12, 79}));
  // Too small for a tab: the plain ring.
  EXPECT_EQ(TrackingTabShape({0, 0, 20, 10}, 4, 3, false), TrackingRing({0, 0, 20, 10}, 4, 3));
}

}  // namespace
}  // namespace kv::toolkit
