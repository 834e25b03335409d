/*
 * Checks popup menu geometry with plain integers, without opening a window: the size of each kind
 * of row, the rows a short menu shows, where the popup lands around a point or a button, and how
 * it scrolls. Rows are measured first, then SyncMenuItems() decides which are displayed and fills
 * a MenuLayoutState. Size, row rectangles, navigation and scrolling are then worked out from the
 * rows and that state together, so this order has to be kept. Several placement tests skip the
 * rows and hand a ready size to CalcMenuTrackRect().
 */
#include "toolkit/controls/rules/PopupMenuLayout.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

// The XP look's menu font measures 13 pixels high.
constexpr int kTextHeight = 13;
// The second value is the shadow: a popup of 150 by 200 gets a content rectangle of 146 by 196,
// shorter by 4 on the right and at the bottom.
const MenuMetrics kLayoutXP{1, 4, 3, 16};

// The row is measured here, so a list of these can go straight into SyncMenuItems(). Passing false
// for bound keeps even a rarely used command on display.
MenuLayoutItem Cmd(bool rarely = false, bool bound = true) {
  MenuLayoutItem i;
  i.kind = MenuLayoutItem::Command;
  i.rarelyUsed = rarely;
  i.bound = bound;
  MeasureMenuItem(i, 60, kTextHeight, kLayoutXP);
  return i;
}
MenuLayoutItem Sep() {
  MenuLayoutItem i;
  i.kind = MenuLayoutItem::Separator;
  // A separator has no text to measure; its height comes from the metrics alone.
  MeasureMenuItem(i, 0, 0, kLayoutXP);
  return i;
}

// The expected widths are written as sums to show their parts. A plain row is 60 of text + 26 + 24
// of icon area + 16 = 126, and an icon does not change that, so rows with and without icons line
// up. A click hook widens the icon area from 24 to 50 and the row with it, to 152.
TEST(PopupMenuLayout, MeasuringItems) {
  struct Case {
    const char* name;
    MenuLayoutItem item;
    int width, height, iconArea;
  } cases[] = {
      {"plain", {}, 60 + 26 + 24 + 16, 22, 24},
      {"icon",
       [] {
         MenuLayoutItem i;
         i.hasIcon = true;
         return i;
       }(),
       60 + 26 + 24 + 16, 22, 24},
      {"click hook",
       [] {
         MenuLayoutItem i;
         i.clickHook = true;
         return i;
       }(),
       60 + 26 + 50 + 16, 22, 50},
      {"push button",
       [] {
         MenuLayoutItem i;
         i.pushButton = true;
         return i;
       }(),
       60 + 26 + 10, 20, 22},
      {"in-place edit",
       [] {
         MenuLayoutItem i;
         i.inplaceEditWidth = 50;
         return i;
       }(),
       60 + 26 + 62, 20, 24},
  };
  // The loop variable is not const because MeasureMenuItem() writes width, height and iconArea
  // into the item.
  for (auto& c : cases) {
    MeasureMenuItem(c.item, 60, kTextHeight, kLayoutXP);
    EXPECT_EQ(c.item.width, c.width) << c.name;
    EXPECT_EQ(c.item.height, c.height) << c.name;
    EXPECT_EQ(c.item.iconArea, c.iconArea) << c.name;
  }
  MenuLayoutItem sep = Sep();
  EXPECT_EQ(sep.height, kLayoutXP.separator);
  EXPECT_EQ(sep.width, 0);
}

TEST(PopupMenuLayout, ItemsAreTwentyTwoHighAndTheLastOnePixelShorter) {
  std::vector<MenuLayoutItem> items = {Cmd(), Cmd(), Cmd()};
  MenuLayoutState state;
  SyncMenuItems(items, state);
  const IntSize size = MeasureMenuSize(items, state, kLayoutXP);
  // The window size includes the shadow, while row rectangles are laid out in the content, so the
  // shadow comes off first.
  const IntRect content{0, 0, size.cx - kLayoutXP.shadow, size.cy - kLayoutXP.shadow};
  const IntRect first = MenuItemRect(items, 0, false, 0, content, state, kLayoutXP);
  const IntRect last = MenuItemRect(items, 2, false, 0, content, state, kLayoutXP);
  // Passing true here leaves out the bottom margin that makes the same row 23 high in the next
  // check.
  EXPECT_EQ(MenuItemRect(items, 0, true, 0, content, state, kLayoutXP).height(), 22);
  EXPECT_EQ(first.height(), 23);  // with the bottom margin
  EXPECT_EQ(last.height(), 22);
  EXPECT_EQ(first.top, kLayoutXP.border + 1);
  // The last item ends one pixel above the bottom border.
  EXPECT_EQ(last.bottom, content.bottom - kLayoutXP.border - 1);
  // One past the end and -1 are both accepted and give a rectangle without width.
  EXPECT_TRUE(MenuItemRect(items, 3, false, 0, content, state, kLayoutXP).width() == 0);
  EXPECT_TRUE(MenuItemRect(items, -1, false, 0, content, state, kLayoutXP).width() == 0);
}

// One character per row, in order, so that a failed comparison prints the whole pattern at once.
std::string Displayed(const std::vector<MenuLayoutItem>& items) {
  std::string s;
  for (const auto& i : items) s += i.IsDisplayed() ? '1' : '0';
  return s;
}

// In the pattern 11001 the rarely used command goes first, which leaves two separators next to
// each other, and then the second of them goes too. Dropped separators alone do not set hasHidden;
// it takes a hidden command, since it tells whether there is something to expand.
TEST(PopupMenuLayout, ShortMenusHideRarelyUsedCommandsAndTheirSeparators) {
  struct Case {
    const char* name;
    std::vector<MenuLayoutItem> items;
    bool expanded;
    const char* displayed;
    bool hidden;
  } cases[] = {
      {"leading and trailing separators", {Sep(), Cmd(), Sep()}, false, "010", false},
      {"consecutive separators", {Cmd(), Sep(), Sep(), Cmd()}, false, "1101", false},
      {"consecutive when expanded", {Cmd(), Sep(), Sep(), Cmd()}, true, "1101", false},
      {"rarely used between separators", {Cmd(), Sep(), Cmd(true), Sep(), Cmd()}, false, "11001", true},
      {"expanded", {Cmd(), Sep(), Cmd(true), Sep(), Cmd()}, true, "11111", false},
      {"unbound stays", {Cmd(true, false)}, false, "1", false},
  };
  for (auto& c : cases) {
    MenuLayoutState state;
    // Has to be set before SyncMenuItems(), which decides from it whether rarely used commands are
    // displayed.
    state.expanded = c.expanded;
    SyncMenuItems(c.items, state);
    EXPECT_EQ(Displayed(c.items), c.displayed) << c.name;
    EXPECT_EQ(state.hasHidden, c.hidden) << c.name;
  }
}

TEST(PopupMenuLayout, AllHiddenShowsOnlyTheExpandButtonTwoPixelsTaller) {
  std::vector<MenuLayoutItem> items = {Cmd(true), Sep(), Cmd(true)};
  MenuLayoutState state;
  SyncMenuItems(items, state);
  EXPECT_EQ(Displayed(items), "000");
  EXPECT_TRUE(state.hasHidden);
  EXPECT_TRUE(AllItemsRarelyUsed(items));
  EXPECT_EQ(state.contentHeight, 0);
  const IntSize size = MeasureMenuSize(items, state, kLayoutXP);
  // The two extra pixels end up on either side of the button: it stops border + 1 above the
  // content's bottom, which puts its top at border + 1 as well.
  const int content = kLayoutXP.checkHeight + 2 * kLayoutXP.border + kLayoutXP.shadow;
  EXPECT_EQ(size.cy, content + 2);
  const IntRect c{0, 0, size.cx - kLayoutXP.shadow, size.cy - kLayoutXP.shadow};
  const MenuServiceRects s = MenuServiceRectsOf(c, state, false, kLayoutXP);
  EXPECT_EQ(s.expand.height(), kLayoutXP.checkHeight);
  EXPECT_EQ(s.expand.bottom, c.bottom - kLayoutXP.border - 1);
  EXPECT_EQ(s.scrollUp.width(), 0);
  // Every navigation key goes to the expand button.
  for (int kind = 1; kind <= 5; ++kind) EXPECT_EQ(NextMenuItem(items, state, -1, kind), kExpandItem);
}

TEST(PopupMenuLayout, Navigation) {
  std::vector<MenuLayoutItem> items = {Sep(), Cmd(), Cmd(), Sep(), Cmd(), Cmd()};
  // Makes down from row 1 pass over two rows, this disabled one and the separator at 3, and land
  // on 4.
  items[2].enabled = false;
  MenuLayoutState state;
  // An expanded menu has no expand button, so the keys wrap directly between the first and the
  // last command.
  state.expanded = true;
  SyncMenuItems(items, state);
  struct Case {
    int current, kind, want;
  } cases[] = {
      {-1, 2, 1}, {-1, 3, 1}, {-1, 4, 1},             // no current item: the first selectable
      {1, 1, 1},  {1, 2, 4},  {4, 2, 5},  {5, 2, 1},  // down on the last wraps to the first
      {1, 3, 5},                                      // up on the first wraps to the last
      {4, 4, -1}, {4, 5, -1},                         // page keys with a current item move nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextMenuItem(items, state, c.current, c.kind), c.want) << c.current << "/" << c.kind;

  // A short menu: down on the last displayed item goes to the expand button.
  std::vector<MenuLayoutItem> shortMenu = {Cmd(), Cmd(), Cmd(true)};
  MenuLayoutState s2;
  SyncMenuItems(shortMenu, s2);
  EXPECT_EQ(NextMenuItem(shortMenu, s2, 1, 2), kExpandItem);
  // Up from the first row wraps to the last displayed command, not to the expand button.
  EXPECT_EQ(NextMenuItem(shortMenu, s2, 0, 3), 1);
}

// Fills what the placement tests share. The point, the exclude rectangle, the alignment and the
// popup kind are left for the caller to set.
TrackRectInput Input(IntRect limit, IntSize size) {
  TrackRectInput in;
  in.limit = limit;
  in.size = size;
  in.metrics = kLayoutXP;
  return in;
}

TEST(PopupMenuLayout, ContextMenuNearTheBottomOpensUpwards) {
  TrackRectInput in = Input({0, 0, 1280, 1000}, {150, 200});
  // Opening downwards would end at 900 + 200 = 1100, past the limit of 1000, so the bottom edge is
  // put on the point instead and the top becomes 700.
  in.x = 300, in.y = 900;
  in.exclude = {297, 897, 303, 903};  // the point's area; no exclude rectangle
  TrackRectResult r = CalcMenuTrackRect(in);
  EXPECT_EQ(r.window, (IntRect{300, 700, 450, 900}));
  EXPECT_EQ(r.content, (IntRect{0, 0, 146, 196}));
  // Near the right edge it opens to the left of the point.
  in.x = 1200, in.y = 100;
  // 1200 + 150 = 1350 is past 1280, so now the right edge sits on the point.
  r = CalcMenuTrackRect(in);
  EXPECT_EQ(r.window, (IntRect{1050, 100, 1200, 300}));
}

TEST(PopupMenuLayout, SubPopupThatDoesNotFitOnTheRightOpensLeftOfItsItem) {
  TrackRectInput in = Input({0, 0, 1280, 1000}, {150, 200});
  in.root = false;
  in.subPopup = true;
  in.hasExclude = true;
  in.exclude = {1100, 300, 1250, 322};  // the parent's item
  // The point starts at the item's top right corner. From there the popup would reach 1250 + 150 =
  // 1400, beyond 1280, so its right edge goes to the item's left side at 1100.
  in.x = in.exclude.right, in.y = in.exclude.top;
  const TrackRectResult r = CalcMenuTrackRect(in);
  EXPECT_EQ(r.window.right, 1100);
  EXPECT_EQ(r.window.top, 300);
  // With room it opens right of the item.
  in.exclude = {100, 300, 250, 322};
  // The point does not follow the exclude rectangle by itself and has to be moved along with it; y
  // can stay because the item's top is still 300.
  in.x = in.exclude.right;
  EXPECT_EQ(CalcMenuTrackRect(in).window, (IntRect{250, 300, 400, 500}));
}

TEST(PopupMenuLayout, PopupBelowAButtonThatDoesNotFitOpensAbove) {
  TrackRectInput in = Input({0, 0, 1280, 1000}, {150, 300});
  in.hasExclude = true;
  in.alignment = 4;
  in.exclude = {400, 800, 480, 824};
  // Derives the point from the button, so it must run after exclude and size are set and before
  // CalcMenuTrackRect(). Below the button the popup would end at 824 + 300 = 1124, so it flips
  // above, from 800 - 300 = 500, and reports alignment 6.
  AlignTrackPoint(4, in.exclude, in.size, in.x, in.y);
  TrackRectResult r = CalcMenuTrackRect(in);
  EXPECT_EQ(r.alignment, 6);
  EXPECT_EQ(r.window, (IntRect{400, 500, 550, 800}));
  // With room it stays below.
  in.exclude = {400, 100, 480, 124};
  // Clears the earlier point, so that the second result rests on the new button alone.
  in.x = in.y = 0;
  AlignTrackPoint(4, in.exclude, in.size, in.x, in.y);
  r = CalcMenuTrackRect(in);
  EXPECT_EQ(r.alignment, 4);
  EXPECT_EQ(r.window, (IntRect{400, 124, 550, 424}));
}

TEST(PopupMenuLayout, CombinedBelowAButtonJoinsOnSideOne) {
  TrackRectInput in = Input({0, 0, 1280, 1000}, {150, 300});
  in.hasExclude = in.combined = true;
  in.alignment = 4;
  in.exclude = {400, 100, 480, 124};
  AlignTrackPoint(4, in.exclude, in.size, in.x, in.y);
  const TrackRectResult r = CalcMenuTrackRect(in);
  EXPECT_TRUE(r.combined);
  EXPECT_EQ(r.combinedSide, 1);
  // The window covers the button as well as the popup and starts at the button's top. The popup
  // overlaps the button by one pixel: 124 + 300 - 1 = 423.
  EXPECT_EQ(r.window, (IntRect{400, 100, 550, 423}));
  // Relative to the window: the popup begins at 24 - 1 = 23, and the shadow of 4 comes off 150 and
  // 323. The button's part below is its own 80 by 24 plus the same 4 each way.
  EXPECT_EQ(r.content, (IntRect{0, 23, 146, 319}));
  EXPECT_EQ(r.excludePart, (IntRect{0, 0, 84, 28}));
}

TEST(PopupMenuLayout, MenuTallerThanTheWorkAreaScrollsToItsBottom) {
  std::vector<MenuLayoutItem> items(60, Cmd());
  MenuLayoutState state;
  SyncMenuItems(items, state);
  const IntSize size = MeasureMenuSize(items, state, kLayoutXP);
  // Sixty rows of 22 pixels exceed the limit by far. Without that the scrolling checks below would
  // mean nothing, hence the assertion.
  ASSERT_GT(size.cy, 1000);
  TrackRectInput in = Input({0, 0, 1280, 1000}, size);
  in.x = 100, in.y = 50;
  const TrackRectResult r = CalcMenuTrackRect(in);
  EXPECT_TRUE(r.scrolling);
  EXPECT_EQ(r.window.top, 0);
  EXPECT_EQ(r.window.bottom, 1000);
  const MenuServiceRects s = MenuServiceRectsOf(r.content, state, true, kLayoutXP);
  EXPECT_EQ(s.scrollUp.height(), kLayoutXP.checkHeight);
  EXPECT_EQ(s.scrollDown.bottom, r.content.bottom - kLayoutXP.border - 1);
  // Scroll offsets are zero or negative: 0 shows the top of the menu and this minimum shows its
  // end.
  const int minPos = MenuMinScrollPos(r.content, state, kLayoutXP);
  EXPECT_LT(minPos, 0);
  // Showing the last item scrolls to it and never beyond the minimum.
  const int offset = ScrollOffsetToShow(items, 59, 0, r.content, state, kLayoutXP);
  EXPECT_GE(offset, minPos);
  EXPECT_LT(offset, 0);
  // Starts from the offset found above and has to come back to exactly 0 for the first row.
  EXPECT_EQ(ScrollOffsetToShow(items, 0, offset, r.content, state, kLayoutXP), 0);
}

TEST(PopupMenuLayout, InplaceEditRectangles) {
  const IntRect item{10, 20, 210, 42};
  struct Case {
    bool rtl, popup;
    IntRect want;
  } cases[] = {
      {false, false, {129, 22, 209, 40}},  // right-aligned, 1 pixel in
      {true, false, {11, 22, 91, 40}},     // right-to-left: from the left end
      {false, true, {129, 22, 192, 40}},   // a popup item keeps its drop area
      {true, true, {11, 22, 74, 40}},
  };
  for (const Case& c : cases) {
    // The edit is 80 wide, one pixel in from the side and two from top and bottom: its right edge
    // is 210 - 1 = 209 and its left edge 209 - 80 = 129. For a popup item the drop area of 17
    // comes off the right edge, 209 - 17 = 192.
    const IntRect r = InplaceEditRect(item, 80, c.rtl, c.popup, 17);
    EXPECT_EQ(r.left, c.want.left) << c.rtl << c.popup;
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right) << c.rtl << c.popup;
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  // A drop area wider than the edit, or a row lower than the margins, leaves an empty
  // rectangle, never an inverted one.
  const IntRect narrow = InplaceEditRect({0, 0, 100, 3}, 10, false, true, 17);
  EXPECT_EQ(narrow.right, narrow.left);
  EXPECT_EQ(narrow.bottom, narrow.top);
}

}  // namespace
}  // namespace kv::toolkit
