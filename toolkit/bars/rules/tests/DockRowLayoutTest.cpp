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

}  // namespace
}  // namespace kv::toolkit
