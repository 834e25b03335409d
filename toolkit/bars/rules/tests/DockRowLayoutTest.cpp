#include "toolkit/bars/rules/DockRowLayout.h"

#include <gtest/gtest.h>

#include "toolkit/bars/rules/ResizableRowRules.h"

namespace kv::toolkit {
namespace {

constexpr int Br = kRowBreak;

DockRowItem Item(int pref, int minLength, int currentStart = 0, int thickness = 30) {
  DockRowItem it;
  it.prefLength = pref;
  it.minLength = minLength;
  it.currentStart = currentStart;
  it.prefThickness = thickness;
  return it;
}

struct Placed {
  int start, length, across;
  bool operator==(const Placed&) const = default;
};

std::vector<Placed> Places(const std::vector<DockRowItem>& items) {
  std::vector<Placed> out;
  for (const DockRowItem& it : items) out.push_back({it.start, it.length, it.across});
  return out;
}

TEST(DockRowLayout, OuterRowsCloseGapsBeforeAnyBarShrinks) {
  std::vector<DockRowItem> items{Item(100, 30, 50), Item(100, 30, 220)};
  LayoutOuterDockBar({Br, 0, 1, Br}, items, 300, false, false);
  EXPECT_EQ(Places(items), (std::vector<Placed>{{50, 100, 0}, {200, 100, 0}}));
}

TEST(DockRowLayout, OuterRowsShrinkTheLastBarFirstDownToItsMinimum) {
  std::vector<DockRowItem> items{Item(100, 30), Item(100, 30), Item(100, 30)};
  LayoutOuterDockBar({Br, 0, 1, 2, Br}, items, 250, false, false);
  EXPECT_EQ(Places(items), (std::vector<Placed>{{0, 100, 0}, {100, 100, 0}, {200, 50, 0}}));

  items = {Item(100, 30), Item(100, 30), Item(100, 30)};
  const OuterLayoutOutcome tight = LayoutOuterDockBar({Br, 0, 1, 2, Br}, items, 150, false, false);
  EXPECT_EQ(Places(items), (std::vector<Placed>{{0, 90, 0}, {90, 30, 0}, {120, 30, 0}}));
  EXPECT_EQ(tight.rows, 1);
  EXPECT_TRUE(tight.compressed);
}

TEST(DockRowLayout, TheMostRecentlyMovedBarRegainsItsLength) {
  std::vector<DockRowItem> items{Item(100, 30), Item(100, 30), Item(100, 30)};
  items[0].hasRecord = true;  // no priority yet: the layout numbers it
  items[2].hasRecord = true;
  items[2].rowOrder = 1;
  items[2].lastLength = 100;
  LayoutOuterDockBar({Br, 0, 1, 2, Br}, items, 250, false, false);
  // Shrinking took 50 from the last bar; it takes them back from the bar without a record.
  EXPECT_EQ(Places(items), (std::vector<Placed>{{0, 100, 0}, {100, 50, 0}, {150, 100, 0}}));
  EXPECT_GT(items[0].rowOrder, 1);
}

TEST(DockRowLayout, ARowWhoseMinimumsDoNotFitWrapsInBothKinds) {
  std::vector<DockRowItem> outer{Item(100, 80), Item(100, 80)};
  const OuterLayoutOutcome o = LayoutOuterDockBar({Br, 0, 1, Br}, outer, 150, false, false);
  EXPECT_EQ(o.rows, 2);
  EXPECT_EQ(outer[1].start, 0);
  EXPECT_EQ(outer[1].across, 30);
  EXPECT_EQ(o.extent.across, 60);

  std::vector<int> entries{Br, 0, 1, Br};
  std::vector<DockRowItem> ring{Item(100, 80), Item(100, 80)};
  const DockExtent r = LayoutRingDockBar(entries, ring, 150, false, false);
  EXPECT_EQ(entries, (std::vector<int>{Br, 0, Br, 1, Br}));
  EXPECT_EQ(ring[1].start, 0);
  EXPECT_EQ(ring[1].across, 30);
  EXPECT_EQ(r.across, 60);
}

TEST(DockRowLayout, RingRowsKeepBarsWhereTheUserPutThemAndNeverWrapResizableBars) {
  std::vector<int> entries{Br, 0, Br};
  std::vector<DockRowItem> items{Item(100, 30, 200)};
  LayoutRingDockBar(entries, items, 500, false, false);
  EXPECT_EQ(items[0].start, 200);
  // Floating dock bars pack from the start.
  LayoutRingDockBar(entries, items, 500, true, false);
  EXPECT_EQ(items[0].start, 0);

  entries = {Br, 0, 1, Br};
  items = {Item(100, 80), Item(100, 80)};
  items[1].mayWrap = false;
  LayoutRingDockBar(entries, items, 150, false, false);
  EXPECT_EQ(entries, (std::vector<int>{Br, 0, 1, Br}));
  EXPECT_EQ(items[1].start + items[1].length, 150);
}

TEST(DockRowLayout, StretchedDockBarsAnswerTheWholeLength) {
  std::vector<int> entries{Br, 0, Br, 1, Br};
  std::vector<DockRowItem> items{Item(100, 30, 0, 30), Item(100, 30, 0, 25)};
  const DockExtent ring = LayoutRingDockBar(entries, items, 500, false, true);
  EXPECT_EQ(ring.along, 32767);
  EXPECT_EQ(ring.across, 55);
  const OuterLayoutOutcome outer = LayoutOuterDockBar(entries, items, 500, false, true);
  EXPECT_EQ(outer.extent.along, 32767);
  EXPECT_EQ(outer.extent.across, 55);
  // Without stretch: the rows' extent plus the one border pixel.
  const DockExtent plain = LayoutRingDockBar(entries, items, 500, false, false);
  EXPECT_EQ(plain.along, 101);
  EXPECT_EQ(plain.across, 55);
}

TEST(DockRowLayout, HostileSizesEndWithoutNegativeLengths) {
  for (int avail : {0, 1, 3, 32767}) {
    SCOPED_TRACE(avail);
    std::vector<int> entries{Br, 0, 1, 2, Br, 3, -5, Br};
    std::vector<DockRowItem> items{Item(32767, 32767), Item(0, 0), Item(1, 40, 32767), Item(32767, 1, -4)};
    LayoutRingDockBar(entries, items, avail, false, false);
    EXPECT_LE(entries.size(), 12u);
    for (const DockRowItem& it : items) EXPECT_GE(it.length, 0);
    // Laid out again and again, the array stops growing.
    const size_t settled = entries.size();
    for (int again = 0; again < 5; again++) LayoutRingDockBar(entries, items, avail, false, false);
    EXPECT_EQ(entries.size(), settled);
    std::vector<DockRowItem> outer{Item(32767, 32767), Item(0, 0), Item(1, 40, 32767), Item(32767, 1, -4)};
    LayoutOuterDockBar({Br, 0, 1, 2, Br, 3, -5, Br}, outer, avail, false, false);
    for (const DockRowItem& it : outer) EXPECT_GE(it.length, 0);
  }
}

// A tool bar with its layout memory: priority order, remembered place (start) and length.
DockRowItem Remembering(int pref, int minLength, int currentStart, int order, int lastStart,
                        int lastLength = 0) {
  DockRowItem it = Item(pref, minLength, currentStart);
  it.currentLength = pref;
  it.hasRecord = true;
  it.rowOrder = order;
  it.hasLastDocked = true;
  it.lastDockedStart = lastStart;
  it.lastDockedLength = pref;
  it.lastLength = lastLength;
  return it;
}

std::vector<int> Starts(const std::vector<DockRowItem>& items) {
  std::vector<int> out;
  for (const DockRowItem& it : items) out.push_back(it.start);
  return out;
}

TEST(DockRowLayout, RememberedPlacesComeBackByPushingThenIntoFreeSpace) {
  struct Case {
    const char* name;
    std::vector<DockRowItem> items;  // laid out at start, start + 100, ... (each 100 long)
    int avail;
    std::vector<int> starts;
  };
  const Case cases[] = {
      // The bar moved last wants 250: it pushes the bar after it up to the end.
      {"push forward",
       {Remembering(100, 30, 0, 2, 0), Remembering(100, 30, 100, 1, 250), Item(100, 30, 200)},
       500,
       {0, 250, 350}},
      // The chain stops at the dock bar's end: what the gaps cannot absorb is lost.
      {"push stops at the end", {Remembering(100, 30, 0, 1, 390), Item(100, 30, 100)}, 250, {50, 150}},
      // Backwards the pushed bar stops at 0.
      {"push backward", {Item(100, 30, 40), Remembering(100, 30, 140, 1, 0)}, 400, {0, 100}},
      // Lower priority first: the bar of priority 1 has the last word and pushes the other one
      // back to the start; the bar without a record stays where it was pushed.
      {"priority 1 wins",
       {Remembering(100, 30, 0, 2, 150), Remembering(100, 30, 100, 1, 100), Item(100, 30, 200)},
       400,
       {0, 100, 300}},
      // Where the place was never remembered nothing moves.
      {"no place", {Item(100, 30, 0), Item(100, 30, 150)}, 400, {0, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DockRowItem> items = c.items;
    std::vector<int> row;
    for (size_t k = 0; k < items.size(); k++) {
      items[k].start = items[k].currentStart;
      items[k].length = 100;
      row.push_back(int(k));
    }
    RestoreRememberedPlaces(items, row, c.avail);
    EXPECT_EQ(Starts(items), c.starts);
  }
}

TEST(DockRowLayout, AFrameEdgeRowGivesBarsTheirRememberedPlacesBack) {
  // The row had room for the places the user chose, lost it while the frame was small, and
  // gets it back: the bars return to 100 and 300 rather than staying packed.
  std::vector<DockRowItem> items{Remembering(100, 30, 0, 2, 100), Remembering(100, 30, 100, 1, 300)};
  const OuterLayoutOutcome wide = LayoutOuterDockBar({Br, 0, 1, Br}, items, 500, false, false);
  EXPECT_EQ(wide.rows, 1);
  EXPECT_EQ(Starts(items), (std::vector<int>{100, 300}));
  // A row that wraps keeps the plain placement.
  std::vector<DockRowItem> tight{Remembering(100, 90, 0, 2, 100), Remembering(100, 90, 0, 1, 300)};
  const OuterLayoutOutcome wrapped = LayoutOuterDockBar({Br, 0, 1, Br}, tight, 150, false, false);
  EXPECT_EQ(wrapped.rows, 2);
  EXPECT_EQ(Starts(tight), (std::vector<int>{0, 0}));
}

TEST(DockRowLayout, RaisingABarRenumbersItsRow) {
  std::vector<DockRowItem> items{Item(10, 1), Item(10, 1), Item(10, 1), Item(10, 1)};
  items[0].hasRecord = true, items[0].rowOrder = 1;
  items[1].hasRecord = true, items[1].rowOrder = 0;  // unnumbered: after the numbered ones
  items[2].hasRecord = true, items[2].rowOrder = 2;
  // items[3] has no record and takes no part.
  RaiseBarPriority(items, {0, 1, 2, 3}, 2, 5);
  EXPECT_EQ(items[2].rowOrder, 1);
  EXPECT_EQ(items[0].rowOrder, 2);
  EXPECT_EQ(items[1].rowOrder, 3);
  EXPECT_EQ(items[3].rowOrder, 0);
  // A bar without a record cannot be raised.
  RaiseBarPriority(items, {0, 1, 2, 3}, 3, 5);
  EXPECT_EQ(items[2].rowOrder, 1);
}

TEST(DockRowLayout, SlidingABarAlongItsRow) {
  // Room in the row: the bar's remembered place follows the drag from where the bar is (not
  // from an older remembered place) and nothing settles.
  {
    std::vector<DockRowItem> items{Remembering(100, 30, 60, 1, 0), Remembering(100, 30, 300, 2, 300)};
    const SlideOutcome out = SlideBarInRow(items, {0, 1}, 0, 40, 500, 500, 4);
    EXPECT_TRUE(out.moved);
    EXPECT_EQ(out.swap, 0);
    EXPECT_EQ(items[0].lastDockedStart, 100);
  }
  // Dragged against its neighbour with nothing free beyond: it settles and takes the
  // neighbour's place.
  {
    std::vector<DockRowItem> items{Remembering(100, 30, 0, 2, 0), Remembering(100, 30, 100, 1, 100)};
    const SlideOutcome out = SlideBarInRow(items, {0, 1}, 0, 120, 200, 200, 4);
    EXPECT_EQ(out.swap, 1);
    EXPECT_EQ(items[0].rowOrder, 1);
    EXPECT_EQ(items[1].rowOrder, 2);
  }
  // Backwards against the previous bar: swaps with it.
  {
    std::vector<DockRowItem> items{Remembering(100, 30, 0, 1, 0), Remembering(100, 30, 100, 2, 100)};
    const SlideOutcome out = SlideBarInRow(items, {0, 1}, 1, -100, 200, 200, 4);
    EXPECT_EQ(out.swap, -1);
    EXPECT_EQ(items[1].rowOrder, 1);
  }
  // A compressed row: dragging forward gives up length down to the minimum (remembered).
  {
    std::vector<DockRowItem> items{Remembering(100, 30, 0, 1, 0, 100),
                                   Remembering(100, 30, 100, 2, 100, 100)};
    const SlideOutcome out = SlideBarInRow(items, {0, 1}, 1, 20, 150, 150, 4);
    EXPECT_TRUE(out.compressed);
    EXPECT_EQ(out.swap, 0);
    EXPECT_EQ(items[1].rowOrder, 1);
    EXPECT_EQ(items[1].lastLength, 30);
  }
  // A zero distance does nothing; the remembered place never leaves the dock bar.
  {
    std::vector<DockRowItem> items{Remembering(100, 30, 0, 1, 0), Remembering(100, 30, 300, 2, 300)};
    EXPECT_FALSE(SlideBarInRow(items, {0, 1}, 1, 0, 500, 500, 4).moved);
    SlideBarInRow(items, {0, 1}, 1, 32767, 500, 500, 4);
    EXPECT_EQ(items[1].lastDockedStart, 400);
    SlideBarInRow(items, {0, 1}, 1, -32767, 500, 500, 4);
    EXPECT_GE(items[1].lastDockedStart, 0);
  }
}

TEST(DockRowLayout, MovingABarIntoARow) {
  const std::vector<RowSlot> row{{0, 100, 30}, {100, 100, 30}, {250, 100, 30}};
  struct Case {
    int start, distance, dockLength;
    bool ok;
    int before, after, placed;
  };
  const Case cases[] = {
      {0, 60, 500, true, -1, 0, 100},   // inside bar 0 past its middle: after it, at its end
      {0, 40, 500, true, 0, -1, 0},     // inside bar 0 before its middle: before it
      {0, 125, 500, true, 1, -1, 100},  // inside bar 1 before its middle: not after its start
      {0, -50, 500, true, 0, -1, 0},    // never before 0
      {0, 210, 500, true, 2, -1, 210},  // in the gap before bar 2
      {0, 400, 500, false, -1, -1, 0},  // past every bar
      {0, 40, 110, false, -1, -1, 0},   // its minimum does not fit beside the others'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    const MoveInRowOutcome out = MoveBarInRow(row, {c.start, 80, 30}, c.dockLength, c.distance);
    EXPECT_EQ(out.ok, c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(out.before, c.before);
    EXPECT_EQ(out.after, c.after);
    EXPECT_EQ(out.start, c.placed);
  }
}

}  // namespace
}  // namespace kv::toolkit
