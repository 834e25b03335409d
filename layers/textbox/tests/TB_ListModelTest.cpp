// The list controls' rules: the fitted item font, the drop-down's placement, the slots and the
// scroll bands, keys and clicks, and the drop-down box's committed text.
#include <gtest/gtest.h>

#include "layers/textbox/TB_ListModel.h"

namespace {

enum { SPACE = 0x20, UP = 0x26, DOWN = 0x28 };

TB_ListModel listOf(int n) {
  TB_ListModel list;
  for (int i = 0; i < n; ++i) list.items.push_back({std::u16string(1, (char16_t)(u'a' + i)), false, {}});
  return list;
}

}  // namespace

TEST(TB_ListModel, AFontHeightOfZeroDrawsEveryItemAtTheSmallestFittedSize) {
  TB_FixedMeasurer m;
  TB_Text content(&m, 0, nullptr, 0, 0, 100, 100);
  TB_ListModel list;
  list.items = {{u"ab", false, {}}, {u"abcdefgh", false, {}}, {u"abcd", false, {}}};
  list.fontHeight = 0;
  list.contentRect = {0, 0, 200, 150};
  list.pageRect = {0, 0, 400, 300};
  list.FitItemFont(content);
  // 120 at first; "abcdefgh" (4,000 units at 1000) fits 200 wide at 50.
  EXPECT_EQ(content.size, 50);
  EXPECT_EQ(content.flags & TBF_FIT, 0u);
  EXPECT_DOUBLE_EQ(list.scale, 2.0);
  EXPECT_EQ(list.itemHeight, 100);
  list.fontHeight = 9;
  list.FitItemFont(content);
  EXPECT_EQ(content.size, 90);
}

TEST(TB_ListModel, ADropDownOpensWhereItFits) {
  struct Case {
    int boxTop;
    TB_Rect window;
    int pageSize;
  } cases[] = {
      // Room below: 10 items of 14 pixels and the frame.
      {10, {8, 32, 108, 32 + 144}, 10},
      // Near the bottom: above when it fits there.
      {400, {8, 398 - 144, 108, 398}, 10},
      // Fits on neither side: the larger side, shortened (room 122 above: 8 items).
      {130, {8, 128 - 8 * 14 - 4, 108, 128}, 8},
  };
  for (const Case& c : cases) {
    TB_ListModel list = listOf(10);
    list.dropDown = true;
    list.itemHeight = 10;
    list.borderWidth = 1;
    list.pageRect = {10, c.boxTop, 106, c.boxTop + 20};
    TB_Rect parent{0, 6, 200, 250 + (c.boxTop == 400 ? 200 : 0)};
    ASSERT_TRUE(list.ShowAt(-1, parent));
    EXPECT_EQ(list.windowRect, c.window) << c.boxTop;
    EXPECT_EQ(list.pageSize, c.pageSize) << c.boxTop;
    list.LayoutItems({0, 0, list.windowRect.Width(), list.windowRect.Height()});
    EXPECT_EQ(list.upArrowRect.Height() > 0, c.pageSize < 10) << c.boxTop;
  }
}

TEST(TB_ListModel, SlotsRunAlongTheTurnedItemDirection) {
  TB_ListModel list = listOf(3);
  list.itemHeight = 20;
  list.borderWidth = 1;
  list.pageSize = 3;
  list.rotation = 90;
  list.LayoutItems({0, 0, 100, 80});
  // From the right leftwards, 22 pixels a slot inside the 2-pixel frame.
  EXPECT_EQ(list.items[0].rect, (TB_Rect{76, 2, 98, 78}));
  EXPECT_EQ(list.items[1].rect, (TB_Rect{54, 2, 76, 78}));
  EXPECT_EQ(list.HitTest(60, 40), 1);
  EXPECT_EQ(list.HitTest(10, 40), -1);
  list.tracking = 1;
  EXPECT_EQ(list.HitTest(10, 40), 2);
  EXPECT_EQ(list.HitTest(99, 40), 0);
}

TEST(TB_ListModel, MultipleSelectionKeys) {
  TB_ListModel list = listOf(6);
  list.multiSelect = true;
  list.pageSize = 3;
  list.KeyDown(DOWN, false, false);
  EXPECT_EQ(list.GetSelItems(), (std::vector<int>{0}));
  // Shift+Down extends from the anchor.
  list.KeyDown(DOWN, false, true);
  list.KeyDown(DOWN, false, true);
  EXPECT_EQ(list.GetSelItems(), (std::vector<int>{0, 1, 2}));
  // Ctrl+Down moves only the focus frame, scrolling it into view.
  list.KeyDown(DOWN, true, false);
  EXPECT_EQ(list.focusIndex, 3);
  EXPECT_EQ(list.topIndex, 1);
  EXPECT_EQ(list.GetSelItems(), (std::vector<int>{0, 1, 2}));
  // Ctrl+Space toggles the focused item; twice gives it back.
  list.KeyDown(SPACE, true, false);
  EXPECT_EQ(list.GetSelItems(), (std::vector<int>{0, 1, 2, 3}));
  list.KeyDown(SPACE, true, false);
  list.KeyDown(SPACE, true, false);
  EXPECT_EQ(list.GetTopIndex(), 0);
  // Space alone selects the focus item only; Up stops at the first item.
  list.KeyDown(SPACE, false, false);
  EXPECT_EQ(list.GetSelItems(), (std::vector<int>{3}));
  for (int i = 0; i < 9; ++i) list.KeyDown(UP, false, false);
  EXPECT_EQ(list.focusIndex, 0);
  EXPECT_TRUE(list.KeyDown(0x0D, false, false).endEdit);
}

TEST(TB_ListModel, ClicksSelectAndADropDownChoosesItemZeroOnItsFrame) {
  TB_ListModel list = listOf(4);
  list.dropDown = true;
  list.itemHeight = 10;
  list.pageSize = 4;
  list.LayoutItems({0, 0, 100, 4 * 14 + 4});
  EXPECT_EQ(list.Press(50, 1, false, false).choice, 0);  // on the frame
  EXPECT_EQ(list.Press(50, 2 + 14 + 3, false, false).choice, 1);
  list.Move(50, 2 + 28 + 3, false);
  EXPECT_EQ(list.GetSelItems(), (std::vector<int>{2}));

  TB_ListModel multi = listOf(5);
  multi.multiSelect = true;
  multi.itemHeight = 10;
  multi.pageSize = 5;
  multi.LayoutItems({0, 0, 100, 100});
  // Slots of 11 pixels (10 and a tenth) inside the 2-pixel frame.
  multi.Press(50, 2 + 3, false, false);
  multi.Release();
  multi.Press(50, 2 + 22 + 3, false, true);  // Shift+click extends
  multi.Release();
  EXPECT_EQ(multi.GetSelItems(), (std::vector<int>{0, 1, 2}));
  multi.Press(50, 2 + 11 + 3, true, false);  // Ctrl+click on a selected item deselects it alone
  multi.Release();
  EXPECT_EQ(multi.GetSelItems(), (std::vector<int>{0, 2}));
  multi.Press(50, 2 + 44 + 3, true, false);  // and selects an unselected one
  EXPECT_EQ(multi.GetSelItems(), (std::vector<int>{0, 2, 4}));
}

TEST(TB_ListModel, ScrollBandsAndTheirTimersStopAtTheEnds) {
  TB_ListModel list = listOf(10);
  list.itemHeight = 10;
  list.pageSize = 3;
  list.LayoutItems({0, 0, 100, 40});
  EXPECT_EQ(list.HitTest(50, 1), -1);  // no earlier item: the band is not hit
  EXPECT_EQ(list.HitTest(50, 38), TB_LIST_HIT_DOWN);
  EXPECT_EQ(list.Press(50, 38, false, false).startTimer, 2);
  int ticks = 0;
  while (!list.Timer(2).stopTimer && ticks < 100) ++ticks;
  EXPECT_EQ(list.topIndex, 7);
  EXPECT_TRUE(list.Timer(2).stopTimer);
  list.topIndex = 1;
  EXPECT_TRUE(list.Timer(1).stopTimer);
  EXPECT_EQ(list.topIndex, 0);
}

TEST(TB_ComboChoice, TheCommittedTextFollowsTheChoice) {
  TB_ComboChoice combo;
  combo.texts = {u"사과", u"Banana"};
  combo.values = {u"apple", u"banana"};
  combo.curSel = 0;
  // Typed as a display text: the text first, then the export value.
  EXPECT_EQ(combo.GetText(u"Banana", false), u"Banana");
  EXPECT_EQ(combo.curSel, 1);
  EXPECT_EQ(combo.GetText(u"Banana", false), u"banana");
  EXPECT_EQ(combo.GetText(u"banana", false), u"banana");
  EXPECT_EQ(combo.curSel, -1);
  // Read-only: the value of the choice, or the text without one.
  combo.curSel = 0;
  EXPECT_EQ(combo.GetText(u"anything", true), u"apple");
  combo.curSel = -1;
  EXPECT_EQ(combo.GetText(u"anything", true), u"anything");
  EXPECT_EQ(combo.GetItemText(7), u"");
  EXPECT_EQ(combo.Step(+1), 0);
  combo.curSel = 1;
  EXPECT_EQ(combo.Step(+1), 1);
  EXPECT_EQ(combo.Step(-1), 0);
}
