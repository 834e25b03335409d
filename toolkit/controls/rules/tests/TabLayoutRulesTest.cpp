/*
 * Checks the geometry of a tab strip with plain numbers: item lengths, the scroll range, the
 * buttons, groups, hit testing and the selection index. LayoutTabStrip() is the centre of it. It
 * takes the measured items and a wanted shift, writes size, rectangle and text cut into each item,
 * and returns a TabLayout with the shift cut to the range. Hit testing and scrolling then work on
 * that layout and the same items, so the two belong together and must come from one pass.
 */
#include "toolkit/controls/rules/TabLayoutRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

// The text is 7 shorter than the item because MeasureTabItem() adds 7 along the axis, so an item
// of 30 carries a text of 23 that just fits. Shortening the item then cuts the text.
std::vector<TabItemGeometry> Items(int count, int length, uint32_t style = 0) {
  std::vector<TabItemGeometry> items(static_cast<size_t>(count));
  for (auto& item : items) {
    item.style = style;
    item.measured = {length, 20};
    item.textSize = {length - 7, 13};
  }
  return items;
}

// The items come by reference because the layout writes its results into them. The shift is only a
// wish; the one in force is in the returned layout.
TabLayout Layout(uint32_t style, int width, std::vector<TabItemGeometry>& items, int shift = 0) {
  TabLayoutInput in;
  in.tabStyle = style;
  in.available = {0, 0, width, 30};
  in.shift = shift;
  in.buttonSize = 12;
  in.margins = TabItemMargins(style);
  return LayoutTabStrip(in, items);
}

TEST(TabLayoutRules, MeasuresItemsAlongEitherAxis) {
  struct Case {
    bool horizontal;
    TabSize text, icon;
    TabSize item, textOut;
  };
  // Along the axis an item is its text + 7, and an icon adds its own length + 3: 30 + 7 + 16 + 3 =
  // 56. Across it, the larger of text and icon + 4 counts, but never less than 20: a text 24 high
  // gives 28. Vertical strips first enlarge the text from 30 by 13 to 40 by 15, so the length
  // there is 40 + 7 = 47.
  const Case cases[] = {
      {true, {30, 13}, {0, 0}, {37, 20}, {30, 13}},    {true, {30, 13}, {16, 16}, {56, 20}, {30, 13}},
      {true, {0, 0}, {0, 0}, {7, 20}, {0, 0}},         {true, {30, 24}, {16, 16}, {56, 28}, {30, 24}},
      {false, {30, 13}, {0, 0}, {20, 47}, {40, 15}},   {false, {30, 13}, {16, 16}, {20, 66}, {40, 15}},
      {false, {30, 13}, {24, 24}, {28, 74}, {40, 15}},
  };
  for (const auto& c : cases) {
    const TabMeasure m = MeasureTabItem(c.horizontal, c.text, c.icon);
    EXPECT_EQ(m.item, c.item) << c.horizontal << " " << c.text.cx << " " << c.icon.cx;
    EXPECT_EQ(m.text, c.textOut);
  }
  EXPECT_EQ(TabButtonSize(16, 16), 17);
  EXPECT_EQ(TabButtonSize(8, 30), 12);
}

TEST(TabLayoutRules, FitGivesTenItemsInFiftyPixelsSixPixelsEachAndCutsTheirText) {
  auto items = Items(10, 30);
  // Item area: 4 pixels of start margin, 2 of end margin and no buttons in fit style.
  const TabLayout layout = Layout(kTabFit, 56, items);
  ASSERT_EQ(layout.itemAreaLength(), 50);
  EXPECT_EQ(layout.shift, 0);
  EXPECT_TRUE(layout.someTextCut);
  // Equal shares of 50 would be 5 pixels, yet each item gets 6. Together they take 60 and run past
  // the item area, while the shift stays 0.
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].size.cx, 6);
    EXPECT_TRUE(items[i].textCut);
    EXPECT_EQ(items[i].rect.left, int(i) * 6);
  }
  EXPECT_TRUE(layout.prev == IntRect{} && layout.next == IntRect{});

  // Items that fit keep their lengths unless equal lengths are asked for.
  auto fitting = Items(2, 20);
  // Two items of 20 need 40 of the 50 pixels, so nothing is shortened. Asking for equal lengths
  // stretches them to 50 / 2 = 25.
  Layout(kTabFit, 56, fitting);
  EXPECT_EQ(fitting[0].size.cx, 20);
  EXPECT_FALSE(fitting[0].textCut);
  Layout(kTabFit | kTabFitAlways, 56, fitting);
  EXPECT_EQ(fitting[0].size.cx, 25);
  EXPECT_FALSE(fitting[0].textCut);
}

TEST(TabLayoutRules, AStripScrolledToTheEndThatGrowsKeepsItsShiftInTheNewRange) {
  auto items = Items(10, 40);
  // 200 wide: start margin 4, previous and next with gaps (30) plus the end margin (2).
  TabLayout narrow = Layout(0, 200, items, 1000);
  EXPECT_EQ(narrow.itemAreaLength(), 164);
  // Ten items of 40 are 400 long, and 400 - 164 leaves 236 to scroll. The wanted shift of 1000 is
  // cut to that.
  EXPECT_EQ(narrow.range, 236);
  EXPECT_EQ(narrow.shift, 236);
  // The old shift goes back in, as after a resize. The area is now 264 long and the range 136, so
  // 236 would leave a gap behind the last item and is cut.
  const TabLayout wide = Layout(0, 300, items, narrow.shift);
  EXPECT_EQ(wide.range, 136);
  EXPECT_EQ(wide.shift, 136);
  const TabLayout all = Layout(0, 500, items, wide.shift);
  EXPECT_EQ(all.range, 0);
  EXPECT_EQ(all.shift, 0);
}

TEST(TabLayoutRules, ScrollButtonsAreEnabledByTheShift) {
  const uint32_t enableBits = kTabPrevEnabled | kTabNextEnabled | kTabHomeEnabled | kTabEndEnabled;
  struct Case {
    int width, shift;
    uint32_t enabled;
  };
  const Case cases[] = {
      {200, 0, kTabNextEnabled | kTabEndEnabled},
      {200, 100, enableBits},
      {200, 1000, kTabPrevEnabled | kTabHomeEnabled},  // cut to the range
      {500, 0, 0},
  };
  for (const auto& c : cases) {
    auto items = Items(10, 40);
    // Stale enable bits in the input never survive.
    const TabLayout layout = Layout(kTabHomeButton | kTabEndButton | enableBits, c.width, items, c.shift);
    // The enable bits are read from the returned style, not from the style passed in. Home goes
    // with previous and end with next.
    EXPECT_EQ(layout.tabStyle & enableBits, c.enabled) << c.width << " " << c.shift;
  }
}

TEST(TabLayoutRules, IdleScrollButtonsCanBeLeftOutButKeepTheirRoom) {
  auto items = Items(2, 40);
  const TabLayout shown = Layout(0, 300, items);
  // The item area must not depend on whether the buttons are drawn; otherwise the tabs would jump
  // when the buttons appear.
  const TabLayout hidden = Layout(kTabHideIdleScrollButtons, 300, items);
  EXPECT_NE(shown.next, IntRect{});
  EXPECT_EQ(hidden.next, IntRect{});
  EXPECT_EQ(hidden.prev, IntRect{});
  EXPECT_EQ(hidden.itemArea, shown.itemArea);
  // Once the items overflow they come back.
  auto many = Items(20, 40);
  EXPECT_NE(Layout(kTabHideIdleScrollButtons, 300, many).next, IntRect{});
}

TEST(TabLayoutRules, GroupModeCollapsesAllButTheActiveItemOfEachGroupWithTwentyPixelGaps) {
  std::vector<TabItemGeometry> items(4);
  // Icon 16 and text 40 or 20 along the axis: 66 and 46 long, both 23 without the text.
  const int textLengths[] = {40, 20, 40, 20};
  // Two groups of two items: the first item is active in the first group, the last item in the
  // second.
  const uint32_t styles[] = {kTabItemGroupStart | kTabItemActiveInGroup, 0, kTabItemGroupStart,
                             kTabItemActiveInGroup};
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].style = styles[i];
    items[i].hasIcon = true;
    items[i].textSize = {textLengths[i], 13};
    items[i].measured = MeasureTabItem(true, items[i].textSize, {16, 16}).item;
  }
  const TabLayout layout = Layout(kTabGroupMode, 1000, items);
  EXPECT_EQ(layout.itemArea.top, 0);  // no edge margin in group mode
  // The leading 10 counts in the total but not in the item positions: the last item ends at 132 +
  // 66 = 198, and the total is 208.
  EXPECT_EQ(layout.total, 10 + (23 + 66) + 20 + (23 + 66));
  const int lengths[] = {66, 23, 23, 66};
  const int starts[] = {0, 66, 89 + 20, 132};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].size.cx, lengths[i]) << i;
    EXPECT_EQ(items[i].rect.left, starts[i]) << i;
  }

  // Expanded groups keep every length and still leave the gap.
  const TabLayout expanded = Layout(kTabGroupMode | kTabGroupsExpanded, 1000, items);
  // Item 1 was 23 long after the previous pass and is 46 again here, because the layout starts
  // from the measured length and not from the size it wrote before.
  EXPECT_EQ(expanded.total, 10 + 66 + 46 + 20 + 66 + 46);
  EXPECT_EQ(items[2].rect.left, 66 + 46 + 20);

  // Fit has no effect in group mode.
  Layout(kTabGroupMode | kTabFit | kTabFitAlways, 60, items);
  // At a width of 60 the fit style would have to cut these texts.
  EXPECT_FALSE(items[0].textCut);
}

TEST(TabLayoutRules, EveryHitCode) {
  auto items = Items(10, 40);
  const uint32_t style = kTabHelpButton | kTabCloseButton | kTabListButton | kTabHomeButton | kTabEndButton;
  const IntRect client{0, 0, 400, 100};
  TabLayoutInput in;
  in.tabStyle = style;
  in.available = client;
  // Survives the cut to the range because ten items of 40 need 400 pixels, more than the margins
  // and buttons leave of a 400 wide strip.
  in.shift = 10;
  const TabLayout layout = LayoutTabStrip(in, items);
  // The points are taken from the layout's own rectangles, so the cases hold wherever the buttons
  // are placed.
  auto centre = [](const IntRect& r) { return std::pair{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  struct Case {
    const char* name;
    std::pair<int, int> point;
    int code;
  };
  const Case cases[] = {
      {"outside the client", {-1, 5}, kTabHitNone},
      {"below in the rest area", {10, 80}, kTabHitRest},
      {"previous", centre(layout.prev), kTabHitPrev},
      {"next", centre(layout.next), kTabHitNext},
      {"help", centre(layout.help), kTabHitHelp},
      {"close", centre(layout.close), kTabHitClose},
      {"tab list", centre(layout.list), kTabHitList},
      {"home", centre(layout.home), kTabHitHome},
      {"end", centre(layout.end), kTabHitEnd},
      {"the start margin", {1, 10}, kTabHitNone},
      {"first item, shifted by 10", {layout.itemArea.left + 5, 10}, 0},
      {"second item", {layout.itemArea.left + 40 - 10 + 1, 10}, 1},
      {"last pixel before the second", {layout.itemArea.left + 40 - 10 - 1, 10}, 0},
  };
  // An item answers with its index, anything else with a kTabHit code. Item positions are found by
  // adding the shift: 31 pixels into the area is position 41 and belongs to item 1, while 29
  // pixels in is 39 and still item 0.
  for (const auto& c : cases)
    EXPECT_EQ(HitTestTabStrip(layout, items, client, c.point.first, c.point.second), c.code) << c.name;
  // The buttons lie at the end, close first from the far edge.
  EXPECT_LT(layout.list.right, layout.close.left);
  EXPECT_LT(layout.home.right, layout.prev.left);

  // An empty strip: every point of its item area is on no item.
  std::vector<TabItemGeometry> none;
  const TabLayout empty = LayoutTabStrip(in, none);
  for (int x = empty.itemArea.left; x < empty.itemArea.right; x += 7)
    EXPECT_EQ(HitTestTabStrip(empty, none, client, x, empty.itemArea.top), kTabHitItemArea);
  // The enable bit alone is not enough: with no items there is nothing to list.
  EXPECT_FALSE(IsTabButtonEnabled(kTabHitList, kTabListEnabled, 0));
  EXPECT_TRUE(IsTabButtonEnabled(kTabHitList, kTabListEnabled, 1));
}

TEST(TabLayoutRules, VerticalStripsRunDownTheirEdge) {
  auto items = Items(3, 20);
  // On a vertical strip the length lies in the second value, so the items are 40 long and 20 wide.
  for (auto& item : items) item.measured = {20, 40};
  TabLayoutInput in;
  in.available = {0, 0, 100, 300};
  for (uint32_t orientation : {kTabLeft, kTabRight}) {
    in.tabStyle = orientation;
    const TabLayout layout = LayoutTabStrip(in, items);
    EXPECT_EQ(layout.itemArea.top, 4);
    EXPECT_EQ(layout.itemArea.width(), 20);
    // Item rectangles count from the start of the item area, so this is 40 although the area
    // itself begins at 4.
    EXPECT_EQ(items[1].rect.top, 40);
    if (orientation == kTabLeft) {
      // The edge margin of 2 plus the item width of 20 puts the start of the rest area at 22. The
      // right strip mirrors this: 100 - 2 = 98 and 98 - 20 = 78.
      EXPECT_EQ(layout.itemArea.left, 2);
      EXPECT_EQ(layout.restArea, (IntRect{22, 0, 100, 300}));
    } else {
      EXPECT_EQ(layout.itemArea.right, 98);
      EXPECT_EQ(layout.restArea, (IntRect{0, 0, 78, 300}));
    }
    // Hit testing takes client coordinates, so the item's rectangle has to be converted first.
    const IntRect c = TabItemClientRect(layout, items[1]);
    EXPECT_EQ(HitTestTabStrip(layout, items, in.available, c.left + 1, c.top + 1), 1);
  }
}

TEST(TabLayoutRules, VisibleRangeFollowsTheShift) {
  auto items = Items(10, 40);
  items[0].style = kTabItemHidden;
  const TabLayout layout = Layout(0, 200, items, 100);
  // Visible items 1..9 lie at 0, 40, ...; shifted by 100 the first reaching 0 is the third
  // visible (80..120) and the last starting within the length + 8 (172) is at 240.
  EXPECT_EQ(layout.firstVisible, 3);
  // Both results are indices into the whole list, with the hidden item 0 counted. Item 7 starts at
  // 240 - 100 = 140, within 172; item 8 would start at 180.
  EXPECT_EQ(layout.lastVisible, 7);
}

TEST(TabLayoutRules, EnsureVisibleScrollsAnItemIntoViewWithSixPixelsToSpare) {
  auto items = Items(10, 40);
  TabLayout layout = Layout(0, 200, items);  // length 164, range 236
  EXPECT_EQ(TabShiftToShow(layout, items[9]), 236);
  EXPECT_EQ(TabShiftToShow(layout, items[5]), 240 - 170 + 6);
  EXPECT_EQ(TabShiftToShow(layout, items[2]), 0);  // already in view
  layout.shift = 236;
  EXPECT_EQ(TabShiftToShow(layout, items[0]), 0);
  // Scrolling back leaves six pixels free before the item. For item 0 the same sum would be -6,
  // and the result stays at 0.
  EXPECT_EQ(TabShiftToShow(layout, items[3]), 120 - 6);
  items[4].style = kTabItemHidden;
  EXPECT_FALSE(TabShiftToShow(layout, items[4]));
  // Without a range nothing moves, not even for a hidden item.
  auto few = Items(2, 40);
  few[1].style = kTabItemHidden;
  const TabLayout still = Layout(0, 400, few);
  EXPECT_EQ(TabShiftToShow(still, few[1]), 0);
}

TEST(TabLayoutRules, ScrollSteps) {
  auto items = Items(10, 40);
  TabLayout layout = Layout(0, 200, items, 50);
  EXPECT_EQ(TabScrollShift(50, 236, -80), 0);
  EXPECT_EQ(TabScrollShift(50, 236, 500), 236);
  // Added to the shift of 50 in 32 bits this would overflow, yet the result must still be the end
  // of the range.
  EXPECT_EQ(TabScrollShift(50, 236, INT32_MAX), 236);
  // Without page scrolling a button runs the whole way: 50 back to the start, or 236 - 50 = 186 to
  // the end.
  EXPECT_EQ(TabSmoothScrollDistance(layout, 10, -1), -50);
  EXPECT_EQ(TabSmoothScrollDistance(layout, 10, 1), 186);
  EXPECT_FALSE(TabSmoothScrollDistance(layout, 0, 1));
  layout.tabStyle |= kTabPageScroll;
  // A page is the full length of the item area, even though only 50 pixels are left in this
  // direction. The distance is not cut here; TabScrollShift() cuts the shift it leads to.
  EXPECT_EQ(TabSmoothScrollDistance(layout, 10, -1), -164);
  EXPECT_EQ(TabSmoothScrollDistance(layout, 10, 1), 164);
  layout.shift = 0;
  // At either end of the range there is nowhere left to go in that direction.
  EXPECT_FALSE(TabSmoothScrollDistance(layout, 10, -1));
  layout.shift = layout.range;
  EXPECT_FALSE(TabSmoothScrollDistance(layout, 10, 1));

  // TabAutoScrollStep() takes at most 10 off the distance it is given and returns that step with
  // its sign. The last step is the remainder, so the distance reaches exactly 0 and the loop ends.
  int distance = 25;
  std::vector<int> steps;
  while (distance != 0) steps.push_back(TabAutoScrollStep(distance));
  EXPECT_EQ(steps, (std::vector<int>{10, 10, 5}));
  distance = -14;
  EXPECT_EQ(TabAutoScrollStep(distance), -10);
  EXPECT_EQ(TabAutoScrollStep(distance), -4);
  EXPECT_EQ(distance, 0);
}

TEST(TabLayoutRules, BandInTheParentLayout) {
  const IntRect area{0, 0, 30, 20};
  struct Case {
    uint32_t style;
    bool rtl;
    int side, thickness;
  };
  // Horizontal bands build on the area's height of 20, vertical ones on its width of 30. Top and
  // left add 9, bottom and right add 8. Right-to-left swaps the side of a vertical band, but its
  // thickness still follows the style: left moves to the right and keeps 39.
  const Case cases[] = {
      {kTabTop, false, kTabTop, 29},     {kTabBottom, false, kTabBottom, 28}, {kTabLeft, false, kTabLeft, 39},
      {kTabRight, false, kTabRight, 38}, {kTabLeft, true, kTabRight, 39},     {kTabRight, true, kTabLeft, 38},
      {kTabTop, true, kTabTop, 29},
  };
  for (const auto& c : cases) {
    const TabParentBand band = TabBandInParent(c.style, area, c.rtl);
    EXPECT_EQ(band.side, c.side) << c.style << c.rtl;
    EXPECT_EQ(band.thickness, c.thickness);
  }
}

TEST(TabLayoutRules, SelectionFollowsInsertionsAndDeletions) {
  // An insertion at the selected index pushes the selected item up by one; a later one leaves it
  // alone.
  EXPECT_EQ(TabSelectionAfterInsert(3, 3), 4);
  EXPECT_EQ(TabSelectionAfterInsert(3, 4), 3);
  EXPECT_EQ(TabSelectionAfterInsert(-1, 0), -1);
  // Removing items 1 and 2 moves a selection of 5 down to 3. If the selected item itself is
  // removed, the selection becomes -1 and does not pass to a neighbour.
  EXPECT_EQ(TabSelectionAfterDelete(5, 1, 2), 3);
  EXPECT_EQ(TabSelectionAfterDelete(2, 1, 2), -1);
  EXPECT_EQ(TabSelectionAfterDelete(1, 1, 1), -1);
  EXPECT_EQ(TabSelectionAfterDelete(0, 1, 2), 0);
  EXPECT_EQ(TabSelectionAfterDelete(-1, 0, 3), -1);
}

TEST(TabLayoutRules, HostileSizesStayBounded) {
  // Three such lengths add up to more than an int can hold. The range must still not turn
  // negative, and the shift must stay within it.
  auto items = Items(3, INT32_MAX / 2);
  const TabLayout layout = Layout(0, 200, items, INT32_MAX);
  EXPECT_GE(layout.range, 0);
  EXPECT_LE(layout.shift, layout.range);
  std::vector<TabItemGeometry> none;
  TabLayoutInput in;
  // Right and bottom lie before left and top, so there is no room at all, and the strip has no
  // items either.
  in.available = {10, 10, 5, 5};
  EXPECT_EQ(LayoutTabStrip(in, none).firstVisible, -1);
}

}  // namespace
}  // namespace kv::toolkit
