/*
 * Checks the geometry, hit testing and arrow keys of a colour popup whose 8 by 5 grid sits between
 * an optional default button and an optional custom button. One fixed set of menu metrics feeds
 * the size, whose width then feeds the button rectangles and the hit test. Cell indexes run row by
 * row from 0 to 39.
 */
#include "toolkit/controls/rules/ColorPopupRules.h"

#include "toolkit/foundation/rules/NamedColors.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

const MenuMetrics kXP{1, 4, 3, 16};

TEST(ColorPopupRules, SizeWithAndWithoutButtons) {
  ColorPopupLayout none;
  none.showDefault = none.showCustom = false;
  EXPECT_EQ(ColorPopupSize(none, kXP), (IntSize{160 + 2 + 4, 100 + 2 + 4}));
  ColorPopupLayout both;
  EXPECT_EQ(ColorPopupSize(both, kXP), (IntSize{166, 106 + (3 + 6 + 22) + (3 + 7 + 22)}));
  both.customTextWidth = 300;
  both.leftArea = 10;
  EXPECT_EQ(ColorPopupSize(both, kXP).cx, 306 + 10);
}

TEST(ColorPopupRules, CellsAndButtons) {
  ColorPopupLayout l;
  const int width = ColorPopupSize(l, kXP).cx;
  // The default button takes 3 + 22 + 6 = 31 pixels above the grid. Cells are 16 pixels wide at a
  // pitch of 20, so cell 9, in row 1 and column 1, starts at x = 3 + 20 = 23.
  const int gridTop = 3 + 22 + 6;
  EXPECT_EQ(ColorCellRect(0, l, kXP), (IntRect{3, 3 + gridTop, 19, 19 + gridTop}));
  EXPECT_EQ(ColorCellRect(9, l, kXP), (IntRect{23, 23 + gridTop, 39, 39 + gridTop}));
  EXPECT_EQ(ColorCellRect(40, l, kXP).width(), 0);
  EXPECT_EQ(ColorDefaultButtonRect(l, kXP, width), (IntRect{4, 4, width - 8, 26}));
  EXPECT_EQ(ColorCustomButtonRect(l, kXP, width).top, 4 + 103 + gridTop);
  struct Case {
    int x, y, want;
  } cases[] = {
      {10, 10, kColorHotDefault},       {5, 5 + gridTop, 0},
      {19, 5 + gridTop, kColorHotNone},  // the gap between cells
      {145, 85 + gridTop, 39},          {10, 4 + 103 + gridTop + 5, kColorHotCustom},
      {500, 500, kColorHotNone},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorHitTest(c.x, c.y, l, kXP, width), c.want) << c.x << "," << c.y;
}

// Down from 33, in row 4 and column 1, wraps to cell 1. A hot item that is not a cell leads to
// cell 0.
TEST(ColorPopupRules, ArrowKeysWrapWithinRowsAndColumns) {
  struct Case {
    int hot, dx, dy, want;
  } cases[] = {
      {7, 1, 0, 0},
      {0, -1, 0, 7},
      {33, 0, 1, 1},
      {1, 0, -1, 33},
      {12, 1, 0, 13},
      {kColorHotDefault, 1, 0, 0},
      {kColorHotCustom, 0, -1, 0},
      {kColorHotNone, 0, 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorMoveHot(c.hot, c.dx, c.dy), c.want) << c.hot;
}

TEST(ColorPopupRules, FindColorIndex) {
  EXPECT_EQ(FindColorIndex(0x000000), 0);
  EXPECT_EQ(FindColorIndex(kNamedColors[33].color), 33);
  EXPECT_EQ(FindColorIndex(0xFFFFFF), 39);
  EXPECT_EQ(FindColorIndex(0x123456), -1);
  EXPECT_EQ(FindColorIndex(0xFFFFFFFF), -1);
}

}  // namespace
}  // namespace kv::toolkit
