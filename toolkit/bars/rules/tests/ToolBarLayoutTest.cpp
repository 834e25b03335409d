/*
 * Checks the layout of a whole tool bar in its three kinds: docked horizontally, docked vertically
 * and floating. ToolBarLayout works on a ToolBarBoxes list owned by the caller and writes wraps,
 * rectangles and visible flags into it. CalcDynamicLayout measures and, for a floating bar,
 * chooses the rows; RecalcButtonPositions then places the buttons and reports the ones that did
 * not fit. Lengths to be reused go into a ToolBarRemembered. The helpers at the top build bars and
 * run the placement step for a docked row.
 */
#include "toolkit/bars/rules/ToolBarLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::toolkit {
namespace {

constexpr uint32_t kSep = kTbbsSeparator;
constexpr uint32_t kHid = kTbbsHidden;

// A bar of buttons given by their styles and widths (0: a 23 x 22 button), ending with the
// content-expand button unless noExpand.
ToolBarBoxes Bar(const std::vector<std::pair<uint32_t, int>>& buttons, bool expand = true) {
  ToolBarBoxes bar;
  for (const auto& [style, width] : buttons) {
    ToolBarBox b;
    b.style = style;
    // Changes the horizontal width alone; the vertical size keeps its default, so a test of a
    // vertical bar has to set vert itself.
    if (width > 0) b.horz.cx = width;
    bar.boxes.push_back(b);
  }
  if (expand) {
    // The expand button is an ordinary entry at the end of the list, so its index equals the
    // number of buttons passed in.
    ToolBarBox e;
    e.expand = true;
    bar.boxes.push_back(e);
  }
  return bar;
}

ToolBarLayoutBar DockedTop() {
  ToolBarLayoutBar bar;
  bar.style = kTbCbrsAlignTop | kTbCbrsSizeDynamic;
  return bar;
}

ToolBarLayoutBar Floating() {
  ToolBarLayoutBar bar;
  bar.style = kTbCbrsAlignTop | kTbCbrsSizeDynamic | kTbCbrsFloating;
  // Floating is stated twice, in the style bits and in this flag, and the docked flag is cleared
  // so that the description does not contradict itself.
  bar.floating = true;
  bar.dockedHorizontally = false;
  bar.workAreaWidth = 1024;
  return bar;
}

ToolBarLayoutBar DockedLeft() {
  ToolBarLayoutBar bar;
  bar.style = 0x1000 | kTbCbrsSizeDynamic;  // aligned left
  bar.dockedHorizontally = false;
  bar.dockedVertically = true;
  return bar;
}

// Lays a docked horizontal bar out in a client area of the given width, 22 high.
std::vector<int> PlaceDocked(ToolBarBoxes& items, const ToolBarLayoutBar& bar, int clientWidth) {
  ToolBarLayout layout(items, bar);
  std::vector<int> hidden;
  // The rectangle leaves out the borders at both ends, while the size is the full client area. The
  // layout fills hidden with button indices, and the results for shown buttons are read from items
  // afterwards.
  layout.RecalcButtonPositions({bar.borderLeft, 0, clientWidth - bar.borderRight, 22}, {clientWidth, 22},
                               hidden);
  return hidden;
}

std::vector<bool> Shown(const ToolBarBoxes& items) {
  std::vector<bool> out;
  for (const ToolBarBox& b : items.boxes) out.push_back(b.visible);
  return out;
}

TEST(ToolBarLayout, ABarWithoutButtonsMeasuresTheDefaultSizeAndFourMoreWithoutADockSite) {
  ToolBarBoxes empty;
  ToolBarRemembered mem;
  ToolBarLayoutBar bar = DockedTop();
  // An empty bar still gets one default button's size. Without a dock site four pixels are added
  // across the bar: 22 + 4 high when horizontal, 23 + 4 wide when vertical.
  EXPECT_EQ(ToolBarLayout(empty, bar).CalcFixedLayout(false, true, mem), (IntSize{23, 22}));
  EXPECT_EQ(mem.horzLength, 23);
  EXPECT_EQ(mem.horzThickness, 22);
  bar.hasDockSite = false;
  EXPECT_EQ(ToolBarLayout(empty, bar).CalcFixedLayout(false, true, mem), (IntSize{23, 26}));
  bar = DockedLeft();
  bar.hasDockSite = false;
  EXPECT_EQ(ToolBarLayout(empty, bar).CalcFixedLayout(false, false, mem), (IntSize{27, 22}));
}

TEST(ToolBarLayout, ADockedRowMeasuresItsButtonsWithTheExpandButton) {
  ToolBarBoxes items = Bar({{0, 0}, {0, 0}, {kSep, 0}, {0, 0}, {0, 40}});
  ToolBarRemembered mem;
  const ToolBarLayoutBar bar = DockedTop();
  // 23 + 23 + 6 + 23 + 40 + 11, half the row gap, the borders.
  EXPECT_EQ(ToolBarLayout(items, bar).CalcDynamicLayout(-1, kTbLmHorzDock | kTbLmHorz, mem),
            (IntSize{131, 22}));
  EXPECT_EQ(mem.horzLength, 131);
  EXPECT_EQ(mem.ncExtentX, 22);
}

TEST(ToolBarLayout, ADockedBarTenPixelsShortHidesExactlyItsLastButton) {
  ToolBarBoxes items = Bar({{0, 0}, {0, 0}, {kSep, 0}, {0, 0}, {0, 0}});
  // The whole row needs a client area of 111 (the borders 1 and 1 around 98 + 11).
  std::vector<int> hidden = PlaceDocked(items, DockedTop(), 111);
  EXPECT_TRUE(hidden.empty());
  EXPECT_EQ(Shown(items), (std::vector<bool>{true, true, true, true, true, true}));

  // The area ends at 100 and the expand button takes 89 to 100. The buttons end at 24, 47, 53, 76
  // and 99, so the one ending at 99 is the first to pass 89.
  hidden = PlaceDocked(items, DockedTop(), 101);
  EXPECT_EQ(hidden, (std::vector<int>{4}));
  EXPECT_EQ(Shown(items), (std::vector<bool>{true, true, true, true, false, true}));
  EXPECT_EQ(items.boxes[5].rect, (IntRect{89, 0, 100, 22}));
  EXPECT_EQ(items.boxes[3].rect, (IntRect{53, 0, 76, 22}));
  EXPECT_EQ(ExpandMenuEntries(items, hidden), (std::vector<int>{4}));
}

TEST(ToolBarLayout, NoSeparatorShowsAtEitherEndOrTwiceInARow) {
  // A separator left at the end once the button after it is hidden.
  ToolBarBoxes items = Bar({{0, 0}, {0, 0}, {kSep, 0}, {0, 0}});
  std::vector<int> hidden = PlaceDocked(items, DockedTop(), 80);
  // The separator vanishes as well but is not reported, since nothing in the expand menu would
  // need it there. The buttons must end by 79 - 11 = 68, and the last would end at 76.
  EXPECT_EQ(hidden, (std::vector<int>{3}));
  EXPECT_EQ(Shown(items), (std::vector<bool>{true, true, false, false, true}));

  // A separator in first place, and the second of two.
  items = Bar({{kSep, 0}, {0, 0}, {kSep, 0}, {kSep, 0}, {0, 0}});
  hidden = PlaceDocked(items, DockedTop(), 200);
  EXPECT_TRUE(hidden.empty());
  EXPECT_EQ(Shown(items), (std::vector<bool>{false, true, true, false, true, true}));
  EXPECT_EQ(items.boxes[1].rect, (IntRect{1, 0, 24, 22}));
  EXPECT_EQ(items.boxes[4].rect, (IntRect{30, 0, 53, 22}));

  // A separator in front of a hidden button goes with it.
  items = Bar({{0, 0}, {kSep, 0}, {kHid, 0}, {kSep, 0}, {0, 0}});
  hidden = PlaceDocked(items, DockedTop(), 200);
  // A button hidden by its own style is not reported either: the list holds what the layout had to
  // hide for lack of room.
  EXPECT_TRUE(hidden.empty());
  EXPECT_EQ(Shown(items), (std::vector<bool>{true, false, false, true, true, true}));
  EXPECT_EQ(items.boxes[3].rect, (IntRect{24, 0, 30, 22}));
}

TEST(ToolBarLayout, HiddenButtonsASeparatorPartedKeepItInTheExpandMenu) {
  // A B C | D E: C, D and E do not fit; the separator falls off the end as well.
  for (int client : {62, 67}) {
    SCOPED_TRACE(client);
    ToolBarBoxes items = Bar({{0, 0}, {0, 0}, {0, 0}, {kSep, 0}, {0, 0}, {0, 0}});
    const std::vector<int> hidden = PlaceDocked(items, DockedTop(), client);
    EXPECT_EQ(hidden, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(Shown(items), (std::vector<bool>{true, true, false, false, false, false, true}));
  }
  // Neighbours get no separator between them; a separator in first place is not shown.
  ToolBarBoxes items = Bar({{0, 0}, {kSep, 0}, {0, 0}, {0, 0}});
  // Room ends at 24, just enough for the first button. Separator 1 has a shown button in front of
  // it, so it is not listed.
  const std::vector<int> hidden = PlaceDocked(items, DockedTop(), 36);
  EXPECT_EQ(hidden, (std::vector<int>{2, 3}));
  EXPECT_EQ(ExpandMenuEntries(items, {1, 2, 3}), (std::vector<int>{2, 3}));
}

TEST(ToolBarLayout, ADockedRowIsCentredAcrossItsClientArea) {
  ToolBarBoxes items = Bar({{0, 0}, {kSep, 0}, {0, 0}});
  items.boxes[2].horz = {30, 16};
  ToolBarLayout layout(items, DockedTop());
  std::vector<int> hidden;
  layout.RecalcButtonPositions({1, 0, 99, 26}, {100, 26}, hidden);
  // Centring uses each button's own height in the 26 pixels: (26 - 22) / 2 = 2 here, and (26 - 16)
  // / 2 = 5 for the button 16 high.
  EXPECT_EQ(items.boxes[0].rect, (IntRect{1, 2, 24, 24}));
  EXPECT_EQ(items.boxes[1].rect, (IntRect{24, 0, 30, 26}));  // the separator spans the bar
  EXPECT_EQ(items.boxes[2].rect, (IntRect{30, 5, 60, 21}));
}

TEST(ToolBarLayout, AVerticalBarStacksEveryButtonInItsOwnRowCentred) {
  ToolBarBoxes items = Bar({{0, 0}, {kSep, 0}, {0, 0}, {0, 0}});
  // The one wide button sets the thickness for the whole bar, 31 + 1 = 32.
  items.boxes[2].vert = {31, 22};
  const ToolBarLayoutBar bar = DockedLeft();
  ToolBarRemembered mem;
  ToolBarLayout layout(items, bar);
  const IntSize size = layout.CalcDynamicLayout(-1, kTbLmVertDock, mem);
  // The widest button plus one; 22 + 6 + 22 + 22 + 11 and the row gap.
  EXPECT_EQ(size, (IntSize{32, 89}));
  EXPECT_EQ(mem.vertThickness, 32);
  EXPECT_EQ(mem.vertLength, 89);
  std::vector<int> hidden;
  layout.RecalcButtonPositions({1, 0, 31, 89}, {32, 89}, hidden);
  EXPECT_TRUE(hidden.empty());
  // Centred in the full width of 32, not in the bordered area: (32 - 23) / 2 = 4, rounded down.
  EXPECT_EQ(items.boxes[0].rect, (IntRect{4, 0, 27, 22}));
  EXPECT_EQ(items.boxes[1].rect, (IntRect{1, 22, 33, 28}));  // a line across the bar
  EXPECT_EQ(items.boxes[2].rect, (IntRect{0, 28, 31, 50}));
  EXPECT_EQ(items.boxes[3].rect, (IntRect{4, 50, 27, 72}));
  EXPECT_EQ(items.boxes[4].rect, (IntRect{1, 78, 31, 89}));  // the expand button at the end
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(items.boxes[i].verticalLayout);
}

TEST(ToolBarLayout, AVerticalBarTooShortHidesItsLastButtons) {
  ToolBarBoxes items = Bar({{0, 0}, {0, 0}, {0, 0}});
  std::vector<int> hidden;
  // The expand button leaves 60 - 11 = 49 pixels. Two buttons end at 44, a third would end at 66.
  ToolBarLayout(items, DockedLeft()).RecalcButtonPositions({1, 0, 24, 60}, {25, 60}, hidden);
  EXPECT_EQ(hidden, (std::vector<int>{2}));
  EXPECT_EQ(Shown(items), (std::vector<bool>{true, true, false, true}));
}

TEST(ToolBarLayout, AFloatingBarIsNeverBelowTwoButtonsWide) {
  ToolBarBoxes items = Bar({{0, 0}});
  ToolBarRemembered mem;
  const IntSize size = ToolBarLayout(items, Floating()).CalcDynamicLayout(-1, kTbLmHorz | kTbLmMruWidth, mem);
  // One button is 23 wide, so the floor of 2 x 23 = 46 applies; one row of 22 plus one pixel makes
  // the height.
  EXPECT_EQ(size, (IntSize{46, 23}));
  EXPECT_EQ(mem.floatWidth, 46);
  EXPECT_EQ(mem.floatHeight, 23);
}

TEST(ToolBarLayout, CommittingAFloatingWidthRemembersTheNarrowestWidthOfItsRows) {
  ToolBarBoxes items = Bar({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
  ToolBarRemembered mem;
  ToolBarLayout layout(items, Floating());
  // 100 pixels hold four buttons a row, so two rows; three a row need only 69.
  const IntSize size = layout.CalcDynamicLayout(100, kTbLmHorz | kTbLmCommit, mem);
  // Three buttons are 69 wide and the bar adds 6. Two rows and the gap between them give 22 + 6 +
  // 22, plus one pixel, so 51.
  EXPECT_EQ(size, (IntSize{75, 51}));
  EXPECT_EQ(mem.mruWidth, 75);
  EXPECT_EQ(layout.CalcDynamicLayout(-1, kTbLmHorz | kTbLmMruWidth, mem), size);
  // Without the commit the remembered width stays.
  layout.CalcDynamicLayout(200, kTbLmHorz, mem);
  EXPECT_EQ(mem.mruWidth, 75);

  // Rows of the floating bar: the third button wraps; the expand button stays hidden.
  std::vector<int> hidden;
  // Measured again before placing, because wraps belong to the items and the call with 200 pixels
  // had room for one row. Placing without this step would not be sure to find the two rows
  // expected below.
  layout.CalcDynamicLayout(-1, kTbLmHorz | kTbLmMruWidth, mem);
  layout.RecalcButtonPositions({1, 0, 74, 51}, {75, 51}, hidden);
  EXPECT_TRUE(hidden.empty());
  // The first argument is the button index, the second the layout kind, 2 for floating.
  EXPECT_TRUE(items.IsWrap(2, 2));
  EXPECT_FALSE(items.boxes[6].visible);
  EXPECT_EQ(items.boxes[0].rect, (IntRect{1, 1, 24, 23}));
  // The second row starts after the first row and the gap: 1 + 22 + 6 = 29.
  EXPECT_EQ(items.boxes[3].rect, (IntRect{1, 29, 24, 51}));
}

TEST(ToolBarLayout, AFloatingHeightSearchesTheWidthInElevenPixelSteps) {
  ToolBarBoxes items = Bar({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
  ToolBarRemembered mem;
  ToolBarLayout layout(items, Floating());
  // Two rows fit in 60 pixels: three buttons a row, first reached at 77 = 7 steps.
  EXPECT_EQ(layout.CalcDynamicLayout(60, kTbLmHorz | kTbLmLengthY, mem), (IntSize{75, 51}));
  EXPECT_TRUE(items.IsWrap(2, 2));
  // Button 1 would end a row of two, so this makes sure that no wrap is left over from the
  // narrower widths tried before.
  EXPECT_FALSE(items.IsWrap(1, 2));
}

TEST(ToolBarLayout, AFloatingBarOnAMonitorNarrowerThanAButtonStopsSearching) {
  ToolBarBoxes items = Bar({{0, 0}, {0, 0}, {0, 0}});
  ToolBarLayoutBar bar = Floating();
  bar.workAreaWidth = 10;
  ToolBarRemembered mem;
  ToolBarLayout layout(items, bar);
  // A height of 5 cannot be reached by any width, since a single row already takes 23. The search
  // therefore has to end on its own bound, which the number of measurements proves.
  const IntSize size = layout.CalcDynamicLayout(5, kTbLmHorz | kTbLmLengthY, mem);
  EXPECT_LT(layout.measurements(), 40);
  EXPECT_GE(size.cx, 46);
}

TEST(ToolBarLayout, HugeButtonsEndEveryLoopAndStayInsideTheBar) {
  // A 10,000-character text measures some 70,000 pixels; an absurd icon far more.
  ToolBarBoxes items = Bar({{0, 0}, {0, 70000}, {kSep, 0}, {0, 1 << 29}, {0, 0}});
  // The vertical sizes are made as huge as the horizontal ones, so that the heights of rows are
  // put to the test as well.
  for (ToolBarBox& b : items.boxes) b.vert = {b.horz.cx, b.horz.cx};
  ToolBarRemembered mem;
  ToolBarLayout floating(items, Floating());
  const IntSize f = floating.CalcDynamicLayout(300, kTbLmHorz | kTbLmCommit, mem);
  EXPECT_GT(f.cx, 0);
  EXPECT_GT(f.cy, 0);
  floating.CalcDynamicLayout(50, kTbLmHorz | kTbLmLengthY, mem);
  // Stepping 11 pixels at a time up to a button of 1 << 29 would take tens of millions of
  // measurements.
  EXPECT_LT(floating.measurements(), 2000);

  const std::vector<int> hidden = PlaceDocked(items, DockedTop(), 300);
  // A button that does not fit does not end the row: button 4, with its 23 pixels, still follows
  // button 0. Separator 2 is listed because it parts the hidden buttons 1 and 3.
  EXPECT_EQ(hidden, (std::vector<int>{1, 2, 3}));
  for (int i = 0; i < items.Count(); ++i) {
    if (!items.boxes[i].visible) continue;
    EXPECT_LE(items.boxes[i].rect.right, 300) << i;
  }
}

TEST(ToolBarLayout, TheMinimumSizeIsTheExpandButtonAndTheNarrowestButton) {
  ToolBarBoxes items = Bar({{0, 40}, {kSep, 0}, {0, 30}, {kHid, 10}});
  PlaceDocked(items, DockedTop(), 200);
  ToolBarLayout layout(items, DockedTop());
  // The narrowest counted is 30: neither the hidden button of 10 nor the separator takes part. The
  // size passed in is added on top, here 8 to the width.
  EXPECT_EQ(layout.GetMinSize(true, {8, 0}), (IntSize{11 + 30 + 8, 22}));
  EXPECT_EQ(layout.GetMinSize(false, {0, 2}), (IntSize{11, 22 + 22 + 2}));
}

TEST(ToolBarLayout, AStandaloneBarDisablesItsExpandButtonWhileNothingIsHidden) {
  ToolBarLayoutBar bar = DockedTop();
  bar.standalone = true;
  ToolBarBoxes items = Bar({{0, 0}, {0, 0}});
  PlaceDocked(items, bar, 200);
  EXPECT_TRUE(items.boxes[2].style & kTbbsDisabled);
  // Two buttons need 1 + 46 + 11 + 1 = 59 pixels, so at 40 the second is hidden. The same items
  // are laid out again, so the disabled bit set before has to be cleared and not just left unset.
  PlaceDocked(items, bar, 40);
  EXPECT_FALSE(items.boxes[2].style & kTbbsDisabled);
}

TEST(ToolBarLayout, TheLayoutKindPicksTheWrapBit) {
  EXPECT_EQ(DockedTop().LayoutKind(), 0);
  EXPECT_EQ(DockedLeft().LayoutKind(), 1);
  EXPECT_EQ(Floating().LayoutKind(), 2);
  ToolBarLayoutBar standalone = DockedTop();
  standalone.standalone = true;
  // Standalone outweighs the docked style: the same bar gives kind 0 without the flag.
  EXPECT_EQ(standalone.LayoutKind(), 2);
  EXPECT_EQ(ToolBarWrapBit(0), 0x1);
  EXPECT_EQ(ToolBarWrapBit(1), 0x2);
  // A kind beyond the last one ends at the third bit instead of shifting further up.
  EXPECT_EQ(ToolBarWrapBit(7), 0x4);
}

}  // namespace
}  // namespace kv::toolkit
