/*
 * Checks the arithmetic of a scrolling window as plain functions over sizes, positions and styles,
 * with no window created. One group decides which bars show and how far each axis can move,
 * another turns wheel and scroll bar input into steps that ClampScrollPos brings back into range,
 * and DockScrollBar cuts the bars and their companion windows out of the client area. Item axes
 * and virtual axes have their own rules for pages, visible ranges and bar records. Values near
 * INT_MAX recur because results have to stop there instead of wrapping. The cache record at the
 * end is compared and copied one axis at a time.
 */
#include "toolkit/grid/rules/ScrollRules.h"

#include <gtest/gtest.h>

#include <climits>

#include "toolkit/grid/rules/CSolScrollItemCacheInfo.h"

namespace kv::toolkit {
namespace {

constexpr IntSize kBars{17, 17};  // vertical bar width, horizontal bar height

// A range is total minus client, and a positive one calls for a bar. With a 100 x 100 client and a
// 200 x 90 total the ranges start at 100 and -10. The horizontal bar takes 17 of the height, so
// -10 becomes 7 and calls for the vertical bar, whose width then raises 100 to 117.
TEST(ScrollRules, PlainWindowDecidesBarsFromTheRangeAndTheOtherBarsRoom) {
  struct Case {
    const char* name;
    IntSize client, total;
    IntPoint pos;
    bool inside;
    ScrollBarState want;
  };
  // Ranges may be negative and are reported that way, as with -100 and -33, while a position is
  // pulled back to between 0 and its range. INT_MAX - 10 + 17 would overflow an int, so that range
  // stops at INT_MAX.
  const Case cases[] = {
      {"nothing to scroll", {100, 100}, {0, 0}, {5, 5}, true, {false, false, {-100, -100}, {0, 0}}},
      {"the horizontal bar's height makes the vertical bar necessary",
       {100, 100},
       {200, 90},
       {0, 0},
       true,
       {true, true, {117, 7}, {0, 0}}},
      {"the same outside the client: no room taken",
       {100, 100},
       {200, 90},
       {0, 0},
       false,
       {true, false, {100, -10}, {0, 0}}},
      {"the vertical bar's width makes the horizontal bar necessary",
       {100, 100},
       {90, 200},
       {0, 0},
       true,
       {true, true, {7, 117}, {0, 0}}},
      {"positions beyond the range land on it",
       {100, 100},
       {300, 300},
       {INT_MAX, 500},
       true,
       {true, true, {217, 217}, {217, 217}}},
      {"an axis without a range goes back to 0",
       {100, 100},
       {50, 300},
       {40, 40},
       true,
       {false, true, {-33, 200}, {0, 40}}},
      {"an INT_MAX total plus a bar never wraps",
       {10, 10},
       {INT_MAX, INT_MAX},
       {INT_MAX, 3},
       true,
       {true, true, {INT_MAX, INT_MAX}, {INT_MAX, 3}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CalcScrollBarState(c.client, kBars, c.total, c.pos, c.inside), c.want) << c.name;
  }
}

// The bars visible beforehand decide the room, so the answer depends on the previous state. The
// axes are not treated alike: a horizontal bar that becomes necessary only now still raises a
// pixel-mode vertical range from 100 to 117, but a new vertical bar leaves the horizontal range at
// 100.
TEST(ScrollRules, ItemWindowMakesRoomForTheOtherBarOnlyOnAPixelAxisWhileThatBarShows) {
  struct Case {
    const char* name;
    IntSize total;
    IntPoint pos;
    int hMode, vMode;
    bool hVisible, vVisible;
    ScrollBarState want;
  };
  // Mode 1 counts pixels and mode 2 items, and a bar's 17 pixels mean nothing to a number of
  // items, so mode 2 ranges stay as they are. Mode 0 still reports its range of 400 but asks for
  // no bar. In modes 2 and 3 a position of 900 passes through a range of 200, so callers cannot
  // rely on this function to clamp it.
  const Case cases[] = {
      {"pixel mode, horizontal bar hidden: no room, no vertical bar",
       {200, 90},
       {0, 0},
       1,
       1,
       false,
       false,
       {true, false, {100, -10}, {0, 0}}},
      {"pixel mode, horizontal bar shown: its room makes the vertical bar",
       {200, 90},
       {0, 0},
       1,
       1,
       true,
       false,
       {true, true, {100, 7}, {0, 0}}},
      {"pixel mode, both shown", {200, 90}, {0, 0}, 1, 1, true, true, {true, true, {117, 7}, {0, 0}}},
      {"items vertically: no room for the horizontal bar",
       {200, 90},
       {0, 0},
       1,
       2,
       true,
       true,
       {true, false, {100, -10}, {0, 0}}},
      {"a late horizontal bar grows a pixel axis",
       {90, 200},
       {0, 0},
       1,
       1,
       false,
       true,
       {true, true, {7, 117}, {0, 0}}},
      {"a late horizontal bar leaves an item axis",
       {90, 200},
       {0, 0},
       1,
       2,
       false,
       true,
       {true, true, {7, 100}, {0, 0}}},
      {"mode 0 never needs a bar", {500, 500}, {0, 0}, 0, 0, true, true, {false, false, {400, 400}, {0, 0}}},
      {"item and virtual axes keep their positions",
       {300, 300},
       {900, 900},
       2,
       3,
       true,
       true,
       {true, true, {200, 200}, {900, 900}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CalcItemScrollBarState({100, 100}, kBars, c.total, c.pos, true, c.hMode, c.vMode, c.hVisible,
                                     c.vVisible),
              c.want)
        << c.name;
  }
}

// A positive result scrolls forward. The delta becomes whole lines first, delta × lines / 120
// rounded, then pixels, and the result is capped at one page: -120 with 3 lines of 3 pixels gives
// 9, or 5 on a 5-pixel page.
TEST(ScrollRules, WheelScrollsLinesCappedAtAPageEitherWay) {
  struct Case {
    const char* name;
    int delta, lines, line, page, want;
  };
  // Lines are rounded before they are multiplied by the line height: 10 × 3 / 120 = 0.25 is no
  // line, so nothing moves, not even a pixel. The page-scroll setting looks only at the sign, so a
  // delta of -1 moves a whole page. INT_MAX lines of INT_MAX pixels need more than 32 bits until
  // the cap applies.
  const Case cases[] = {
      {"a notch towards the user, 3 lines of 3 pixels", -120, 3, 3, 100, 9},
      {"a notch away from the user", 120, 3, 3, 100, -9},
      {"capped at a 5-pixel page", -120, 3, 3, 5, 5},
      {"capped upward too", 120, 3, 3, 5, -5},
      // A third of a notch is one line either way; only the page-scroll setting pages.
      {"a small delta up scrolls one line", 40, 3, 3, 100, -3},
      {"the same delta down", -40, 3, 3, 100, 3},
      {"a delta that rounds to no line scrolls nothing", 10, 3, 3, 100, 0},
      {"the page-scroll setting pages up", 120, kWheelPageScroll, 3, 50, -50},
      {"and down", -1, kWheelPageScroll, 3, 50, 50},
      {"no delta", 0, kWheelPageScroll, 3, 50, 0},
      {"no lines", -120, 0, 3, 50, 0},
      {"a huge delta stays within a page", 32767, 3, 3, 40, -40},
      {"and downward", -32767, 3, 3, 40, 40},
      {"a thousand lines stay within a page", -120, 1000, 1, 7, 7},
      {"INT_MAX lines of INT_MAX pixels", -120, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {"no page: nothing", -120, 3, 3, 0, 0},
      {"a negative page counts as none", -120, 3, 3, -20, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WheelScrollAmount(c.delta, c.lines, c.line, c.page), c.want) << c.name;
}

// Negative values mirror positive ones, so a wheel turned up moves as far as one turned down.
TEST(ScrollRules, MulDivRoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDivRounded(-120, 3, 120), -3);
  EXPECT_EQ(MulDivRounded(60, 1, 120), 1);
  EXPECT_EQ(MulDivRounded(-60, 1, 120), -1);
  EXPECT_EQ(MulDivRounded(59, 1, 120), 0);
  // 21 / -2 = -10.5 goes to -11, so a negative divisor also rounds away from zero.
  EXPECT_EQ(MulDivRounded(7, 3, -2), -11);
  // A zero divisor gives 0, where the Win32 MulDiv gives -1.
  EXPECT_EQ(MulDivRounded(5, 5, 0), 0);
}

TEST(ScrollRules, ScrollCodesStepEachAxis) {
  // The four steps all differ, so using the wrong one would show: from 50 they lead to 47, 54, 30
  // and 80.
  ScrollCodeAxis plain;
  plain.oldPos = 50;
  plain.lineBack = 3, plain.lineForward = 4, plain.pageBack = 20, plain.pageForward = 30;
  plain.thumbPos = 77;
  ScrollCodeAxis noTrack = plain;
  noTrack.thumbTrack = false;
  ScrollCodeAxis items = noTrack;
  // Without live tracking an item window answers a thumb track with kAbort, which ends the whole
  // call, while the plain window answers kKeep, which leaves just this axis alone.
  items.mode = kScrollItems;
  ScrollCodeAxis virt = plain;
  virt.mode = kScrollVirtual;
  // A page of 30 from here would pass INT_MAX, so the step itself has to stop there.
  virt.oldPos = INT_MAX - 10;
  ScrollCodeAxis virtAtZero = virt;
  // A virtual axis has no measured position, so its thumb only chooses between the ends: 0 is the
  // start, and another value such as 77 means the end.
  virtAtZero.thumbPos = 0;
  using K = ScrollStepKind;
  struct Case {
    const char* name;
    int code;
    // A reference, so the axes above have to outlive the table.
    const ScrollCodeAxis& axis;
    ScrollStep want;
  };
  // The codes are the Win32 SB_ values, from SB_LINEUP = 0 to SB_ENDSCROLL = 8. The limit is left
  // to ClampScrollPos, so bottom can simply ask for INT_MAX.
  const Case cases[] = {
      {"line up", 0, plain, {K::kMove, 47}},
      {"line down", 1, plain, {K::kMove, 54}},
      {"page up", 2, plain, {K::kMove, 30}},
      {"page down", 3, plain, {K::kMove, 80}},
      {"thumb position", 4, plain, {K::kMove, 77}},
      {"thumb track", 5, plain, {K::kMove, 77}},
      {"thumb track without live tracking keeps the axis", 5, noTrack, {K::kKeep, 0}},
      {"thumb position without live tracking still moves", 4, noTrack, {K::kMove, 77}},
      {"an item window's track without live tracking ends the call", 5, items, {K::kAbort, 0}},
      {"top", 6, plain, {K::kMove, 0}},
      {"bottom is INT_MAX, clamped later", 7, plain, {K::kMove, INT_MAX}},
      {"end scroll keeps the axis", 8, plain, {K::kKeep, 0}},
      {"no change byte", 0xFF, plain, {K::kKeep, 0}},
      {"page down on a virtual axis near INT_MAX stops there", 3, virt, {K::kMove, INT_MAX}},
      {"a virtual thumb anywhere but 0 goes to the end", 4, virt, {K::kMove, INT_MAX}},
      {"a virtual thumb at 0 goes to the start", 5, virtAtZero, {K::kMove, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ScrollCodeStep(c.code, c.axis), c.want) << c.name;
  // A plain window's page down past INT_MAX is left to the clamp, which never wraps.
  ScrollCodeAxis far = plain;
  // INT_MAX + 30 has to travel in more than 32 bits until the clamp cuts it to 1000.
  far.oldPos = INT_MAX;
  EXPECT_EQ(ClampScrollPos(ScrollCodeStep(3, far).pos, 1000), 1000);
}

TEST(ScrollRules, PositionsClampToTheLimit) {
  EXPECT_EQ(ClampScrollPos(INT_MAX, 300), 300);
  // The cast makes the sum in 64 bits; in int it would overflow before the clamp saw it.
  EXPECT_EQ(ClampScrollPos(int64_t(INT_MAX) + 30, 300), 300);
  EXPECT_EQ(ClampScrollPos(-5, 300), 0);
  EXPECT_EQ(ClampScrollPos(120, 300), 120);
  // A negative limit, as on an axis whose content is smaller than the client, counts as 0.
  EXPECT_EQ(ClampScrollPos(120, -4), 0);
  EXPECT_TRUE(AxisAtBegin(0));
  // With both values 0 the axis is at its beginning but does not count as at its end, unlike 5 of
  // 5 below.
  EXPECT_FALSE(AxisAtEnd(0, 0));
  EXPECT_TRUE(AxisAtEnd(5, 5));
}

// Alignment 4 means undecided and lets the style pick the side: 0 is top, 1 bottom, 2 left and 3
// right. Just the low style bits take part, so 0x50000001 acts like 1.
TEST(ScrollRules, BarAlignmentFollowsTheStyleInItsTestOrder) {
  struct Case {
    int alignment;
    uint32_t style;
    int want;
  };
  // SBS_HORZ 0, SBS_VERT 1, SBS_TOPALIGN/LEFTALIGN 2, SBS_BOTTOMALIGN/RIGHTALIGN 4.
  const Case cases[] = {
      {4, 0x0, 1},                      // horizontal, no alignment: bottom
      {4, 0x1, 3},                      // vertical, no alignment: right
      {4, 0x2, 0},                      // (s & 3) = 2: top
      {4, 0x6, 0},                      // top wins over bottom: tested first
      {4, 0x4, 1},                      // (s & 5) = 4: bottom
      {4, 0x3, 2},                      // (s & 3) = 3: left
      {4, 0x7, 2},                      // left wins over right
      {4, 0x5, 3},                      // (s & 5) = 5: right
      {4, 0x50000001, 3}, {0, 0x5, 0},  // a set alignment wins
      {2, 0x0, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScrollBarAlignment(c.alignment, c.style), c.want) << std::hex << c.style;
}

// The answer says which end of bar a gives way to its peer b. A peer at the right or bottom, 3 or
// 1, costs the end, and one at the left or top, 2 or 0, costs the start. Either flag cancels the
// yield.
TEST(ScrollRules, TheCornerSquareGoesToTheBarOfTheOtherAxis) {
  struct Case {
    int a, b;
    bool noSharing, hidden;
    CornerYield want;
  };
  const Case cases[] = {
      {1, 3, false, false, {false, true}},  // bottom bar, peer at the right: yields its right end
      {1, 2, false, false, {true, false}},  // peer at the left
      {0, 3, false, false, {false, true}},
      {3, 1, false, false, {false, true}},  // right bar, peer at the bottom: yields its bottom
      {3, 0, false, false, {true, false}},
      {2, 1, false, false, {false, true}},
      {1, 1, false, false, {false, false}},  // two bars of one axis share no corner
      {1, 3, true, false, {false, false}},
      {1, 3, false, true, {false, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PeerCornerYield(c.a, c.b, c.noSharing, c.hidden), c.want) << c.a << c.b;
}

// A bar along the bottom of an area 200 high, with a companion for each end. The companions begin
// far off at 500 and 600, so that docking has to move them. Just their width counts here, since
// they take the bar's height of 17 in place of their own 20.
ScrollBarDockInput BottomBar(int width, int companionWidth) {
  ScrollBarDockInput in;
  in.remaining = {0, 0, width, 200};
  in.side = 1;
  in.horzBarHeight = 17;
  in.vertBarWidth = 17;
  in.arrowWidth = 17;
  in.arrowHeight = 17;
  in.placing = true;
  in.start = {true, false, {500, 500, 500 + companionWidth, 520}};
  in.end = {true, false, {600, 600, 600 + companionWidth, 620}};
  return in;
}

TEST(ScrollRules, ABottomBarPlacesCompanionsAtItsEndsWhileTwoArrowsFit) {
  ScrollBarDockInput in = BottomBar(300, 40);
  // The corner's 17 pixels come off first: the end companion runs from 243 to 283, the start one
  // from 0 to 40, and the bar gets what lies between.
  in.yield.end = true;  // a right peer owns the corner
  ScrollBarDockResult r = DockScrollBar(in);
  EXPECT_EQ(r.remaining, (IntRect{0, 0, 300, 183}));
  EXPECT_EQ(r.grown, (IntSize{0, 17}));
  EXPECT_EQ(r.end, (ScrollBarDockPlace{true, false, {243, 183, 283, 200}}));
  EXPECT_EQ(r.start, (ScrollBarDockPlace{true, false, {0, 183, 40, 200}}));
  EXPECT_EQ(r.bar, (IntRect{40, 183, 243, 200}));

  // Too narrow for a companion and two arrows: both hide and the bar keeps its length.
  in = BottomBar(70, 40);
  // The end companion would start at 70 - 40 = 30, short of the 34 that two arrows need.
  r = DockScrollBar(in);
  EXPECT_TRUE(r.end.hide);
  EXPECT_FALSE(r.end.place);
  EXPECT_TRUE(r.start.hide);
  EXPECT_EQ(r.bar, (IntRect{0, 183, 70, 200}));

  // Exactly at the edge: the end companion needs 2 × 17 + left < its left.
  in = BottomBar(75, 40);
  // At 75 the end companion starts at 35, just past 34. The start companion would need 40 + 34 =
  // 74 to be below 35, so it hides: the end companion is served first.
  r = DockScrollBar(in);
  EXPECT_TRUE(r.end.place);
  EXPECT_TRUE(r.start.hide);
  in = BottomBar(74, 40);
  // One pixel less puts its left edge at 34, and equal is not enough.
  EXPECT_TRUE(DockScrollBar(in).end.hide);
}

TEST(ScrollRules, OtherSidesDockTheirStrips) {
  ScrollBarDockInput in = BottomBar(300, 30);
  in.side = 3;
  // Along a vertical bar the companions' height counts, so they are 25 high here: the end one
  // fills 175 to 200 and the start one 0 to 25.
  in.start.rect = {0, 0, 17, 25};
  in.end.rect = {0, 0, 17, 25};
  in.yield.end = false;
  ScrollBarDockResult r = DockScrollBar(in);
  EXPECT_EQ(r.remaining, (IntRect{0, 0, 283, 200}));
  EXPECT_EQ(r.grown, (IntSize{17, 0}));
  EXPECT_EQ(r.end.rect, (IntRect{283, 175, 300, 200}));
  EXPECT_EQ(r.start.rect, (IntRect{283, 0, 300, 25}));
  EXPECT_EQ(r.bar, (IntRect{283, 25, 300, 175}));

  // in keeps the companions of the previous case, so it is now their width of 17 that counts and
  // not the 25.
  in.side = 0;
  in.yield.start = true;
  r = DockScrollBar(in);
  EXPECT_EQ(r.remaining, (IntRect{0, 17, 300, 200}));
  EXPECT_EQ(r.bar.left, 17 + 17);  // yields the start corner, then the start companion

  // A left-docked bar places no companion: they are hidden.
  in.side = 2;
  in.yield = {true, true};
  r = DockScrollBar(in);
  // The two corners take 17 from each end of the 200. Hidden companions take nothing more, so the
  // bar runs from 17 to 183.
  EXPECT_EQ(r.bar, (IntRect{0, 17, 17, 183}));
  EXPECT_EQ(r.remaining, (IntRect{17, 0, 300, 200}));
  EXPECT_TRUE(r.start.hide);
  EXPECT_TRUE(r.end.hide);
  EXPECT_FALSE(r.start.place || r.end.place);
}

TEST(ScrollRules, CompanionsMoveOnlyWhenTheLayoutPlacesWindows) {
  ScrollBarDockInput in = BottomBar(300, 40);
  // The strip is still cut from the remaining area, so a layout can be measured without touching a
  // window; the companions' answers stay at their defaults.
  in.placing = false;
  ScrollBarDockResult r = DockScrollBar(in);
  EXPECT_EQ(r.remaining, (IntRect{0, 0, 300, 183}));
  EXPECT_EQ(r.start, ScrollBarDockPlace{});
  EXPECT_EQ(r.end, ScrollBarDockPlace{});

  in = BottomBar(300, 40);
  in.start.hide = true;  // the Hide switch: hidden, and the bar keeps its start
  // A companion that does not exist answers nothing at all, not even hide, unlike the start one,
  // which exists and is to be hidden. Neither shortens the bar.
  in.end.exists = false;
  r = DockScrollBar(in);
  EXPECT_TRUE(r.start.hide);
  EXPECT_EQ(r.end, ScrollBarDockPlace{});
  EXPECT_EQ(r.bar, (IntRect{0, 183, 300, 200}));

  // A companion already in place is not moved again.
  in = BottomBar(300, 40);
  // 300 - 40 = 260, so this is the very place docking would choose. Both flags stay false, which
  // leaves the window alone.
  in.end.rect = {260, 183, 300, 200};
  r = DockScrollBar(in);
  EXPECT_FALSE(r.end.place);
  EXPECT_FALSE(r.end.hide);
}

// An item size of 0 or less gives 0 items. Otherwise the quotient is rounded down but kept at 1 or
// more, even for a negative data size, so a page step still moves: 100 / 7 gives 14, and 5 / 10
// gives 1.
TEST(ScrollRules, ItemsPerPageNeverDividesByZero) {
  struct Case {
    IntSize item, data, want;
  };
  const Case cases[] = {
      {{0, 0}, {100, 100}, {0, 0}},   {{10, 20}, {100, 100}, {10, 5}},
      {{10, 20}, {5, 5}, {1, 1}},     {{10, 20}, {-5, 0}, {1, 1}},
      {{-3, 7}, {100, 100}, {0, 14}}, {{1, 1}, {INT_MAX, INT_MAX}, {INT_MAX, INT_MAX}},
      {{33, 0}, {100, 100}, {3, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ItemsPerPage(c.item, c.data), c.want);
}

// In modes 1 and 2 the end is position plus page, limited to total - 1: 20 + 10 = 30, but 95 + 10
// stops at 99. An empty total would give -1 and is held at 0. Mode 0 ends at the total itself, 7
// and not 6, so its end is not a last index.
TEST(ScrollRules, VisibleRangeIsClampedInModesOneAndTwoAndStartsAtZeroInModeThree) {
  struct Case {
    const char* name;
    IntSize total, page;
    IntPoint pos;
    int hMode, vMode;
    IntRect want;
  };
  // The virtual rows leave the position out, so INT_MAX - 2 is not added to a page of 5, which
  // would overflow.
  const Case cases[] = {
      {"a page in the middle", {100, 100}, {10, 5}, {20, 30}, 2, 2, {20, 30, 30, 35}},
      {"the last page is clamped to the last item", {100, 100}, {10, 5}, {95, 98}, 2, 2, {95, 98, 99, 99}},
      {"pixel mode clamps too", {40, 40}, {10, 10}, {35, 0}, 1, 1, {35, 0, 39, 10}},
      {"an empty total stays at the first", {0, 0}, {10, 10}, {0, 0}, 2, 2, {0, 0, 0, 0}},
      {"mode 0 takes the whole total", {7, 9}, {3, 3}, {0, 0}, 0, 0, {0, 0, 7, 9}},
      {"virtual axes start at 0", {INT_MAX, INT_MAX}, {10, 5}, {1000, INT_MAX - 2}, 3, 3, {0, 0, 10, 5}},
      {"a virtual axis beside an item axis", {50, INT_MAX}, {10, 5}, {45, 77}, 2, 3, {45, 0, 49, 5}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VisibleItemRange(c.total, c.page, c.pos, c.hMode, c.vMode), c.want) << c.name;
}

// The flags tell whether the axis is at its start and at its end, and the thumb can show no more
// than that. -1 means there is nothing to scroll, 0x7FFFFFFE is INT_MAX - 1, and 0x3FFFFFFF is
// half of that.
TEST(ScrollRules, VirtualThumbShowsStartEndOrMiddle) {
  EXPECT_EQ(VirtualThumbPosition(true, true), -1);
  EXPECT_EQ(VirtualThumbPosition(true, false), 0);
  EXPECT_EQ(VirtualThumbPosition(false, true), 0x7FFFFFFE);
  EXPECT_EQ(VirtualThumbPosition(false, false), 0x3FFFFFFF);
}

// A pixel bar's maximum is total + extra - 1, so 500 gives 499, or 516 with the other bar's 17,
// and its scroll limit is the range passed in, 417. An item bar takes its limit from the total
// instead: 50 items give a maximum of 49 and a limit of 50.
TEST(ScrollRules, ItemAxisBarRecords) {
  struct Case {
    const char* name;
    int mode, total, page;
    bool needed;
    int client, range, extra;
    bool begin, end;
    ItemAxisBar want;
  };
  // Just the virtual rows set a thumb position, with the values of VirtualThumbPosition, and there
  // two true end flags switch the bar off; the pixel and item rows keep their bars with both set.
  // kMaxBarMaximum caps the maximum where INT_MAX + 17 - 1 would wrap.
  const Case cases[] = {
      {"mode 0: off", 0, 500, 10, true, 100, 400, 0, true, true, {}},
      {"pixels needed", 1, 500, 100, true, 100, 417, 0, true, true, {true, true, 499, 100, false, 0, 417}},
      {"pixels with both bars shown before",
       1,
       500,
       100,
       true,
       100,
       417,
       17,
       true,
       true,
       {true, true, 516, 100, false, 0, 417}},
      {"pixels not needed", 1, 50, 100, false, 100, -50, 0, true, true, {}},
      {"items beyond a page", 2, 50, 10, true, 100, 0, 0, true, true, {true, true, 49, 10, false, 0, 50}},
      {"items within a page: disabled", 2, 10, 10, true, 100, 0, 0, true, true, {}},
      {"a negative total counts as INT_MAX",
       2,
       -1,
       10,
       true,
       100,
       0,
       0,
       true,
       true,
       {true, true, INT_MAX - 1, 10, false, 0, INT_MAX}},
      {"virtual at both ends: no bar", 3, INT_MAX, 10, true, 100, 0, 0, true, true, {}},
      {"virtual at the start",
       3,
       INT_MAX,
       10,
       true,
       100,
       0,
       0,
       true,
       false,
       {true, true, kMaxBarMaximum, 10, true, 0, INT_MAX}},
      {"virtual at the end",
       3,
       INT_MAX,
       10,
       true,
       100,
       0,
       0,
       false,
       true,
       {true, true, kMaxBarMaximum, 10, true, 0x7FFFFFFE, INT_MAX}},
      {"virtual in the middle",
       3,
       INT_MAX,
       10,
       true,
       100,
       0,
       0,
       false,
       false,
       {true, true, kMaxBarMaximum, 10, true, 0x3FFFFFFF, INT_MAX}},
      {"an INT_MAX pixel total plus a bar never wraps",
       1,
       INT_MAX,
       100,
       true,
       100,
       INT_MAX,
       17,
       true,
       true,
       {true, true, kMaxBarMaximum, 100, false, 0, INT_MAX}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        ItemAxisBarRecord(c.mode, c.total, c.page, c.needed, c.client, c.range, c.extra, c.begin, c.end),
        c.want)
        << c.name;
  }
}

TEST(ScrollItemCacheInfo, ComparesTheSixIntsOrTheMaskedMembers) {
  const CSolScrollItemCacheInfo a(1, 2, 3, 4, 5, 6, true, false, true, false);
  // The same six numbers as a, but all four flags reversed, so each comparison shows whether its
  // mask looks at the flags.
  CSolScrollItemCacheInfo b(1, 2, 3, 4, 5, 6, false, true, false, true);
  EXPECT_TRUE(a == b);  // the flags are not compared
  EXPECT_FALSE(a.IsEqual(b, CSolScrollItemCacheInfo::kCmpAll));
  EXPECT_TRUE(a.IsEqual(b, CSolScrollItemCacheInfo::kCmpInts));
  EXPECT_FALSE(a.IsEqual(b, CSolScrollItemCacheInfo::kCmpHorzAtBegin));
  EXPECT_TRUE(a.IsEqual(b, CSolScrollItemCacheInfo::kCmpVertPage));
  // One changed number shows which masks read it: the vertical page mask sees the 7, the two
  // horizontal ones do not.
  b.m_nPageV = 7;
  EXPECT_TRUE(a != b);
  EXPECT_FALSE(a.IsEqual(b, CSolScrollItemCacheInfo::kCmpVertPage));
  EXPECT_TRUE(a.IsEqual(b, CSolScrollItemCacheInfo::kCmpHorzPos | CSolScrollItemCacheInfo::kCmpHorzLimit));
  // An empty mask compares nothing, so even unlike records count as equal.
  EXPECT_TRUE(a.IsEqual(b, 0));
}

TEST(ScrollItemCacheInfo, AssignsAndEmptiesOneAxisWithItsFlags) {
  // All flags are set, so a copy or a clear that touched the wrong axis would show in m_nFlags.
  const CSolScrollItemCacheInfo src(1, 2, 3, 4, 5, 6, true, true, true, true);
  CSolScrollItemCacheInfo c;
  c.AssignH(src);
  EXPECT_EQ(c.m_nPosH, 1);
  EXPECT_EQ(c.m_nMaxH, 2);
  EXPECT_EQ(c.m_nPageH, 3);
  EXPECT_EQ(c.m_nPosV, 0);
  EXPECT_EQ(c.m_nFlags, CSolScrollItemCacheInfo::kHorzAtBegin | CSolScrollItemCacheInfo::kHorzAtEnd);
  c.AssignV(src);
  // The two halves add up to a full copy, flags included.
  EXPECT_TRUE(c == src);
  EXPECT_TRUE(c.IsEqual(src, CSolScrollItemCacheInfo::kCmpAll));
  c.EmptyH();
  EXPECT_EQ(c.m_nPosH, 0);
  EXPECT_EQ(c.m_nPageV, 6);
  EXPECT_EQ(c.m_nFlags, CSolScrollItemCacheInfo::kVertAtBegin | CSolScrollItemCacheInfo::kVertAtEnd);
  c.EmptyV();
  // Emptying both axes has to equal a fresh record, so no member may belong to neither of them.
  EXPECT_TRUE(c.IsEqual(CSolScrollItemCacheInfo(), CSolScrollItemCacheInfo::kCmpAll));
}

}  // namespace
}  // namespace kv::toolkit
