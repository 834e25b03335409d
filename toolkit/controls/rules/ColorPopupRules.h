// The colour popup's palette without windows: 40 cells in 8 columns and 5 rows, the optional
// default-colour button above and custom-colour button below, their layout and size, the hit
// test, arrow-key moves and the search of a colour in the table.
#pragma once

#include "toolkit/controls/rules/PopupMenuLayout.h"

#include <cstdint>

namespace kv::toolkit {

constexpr int kColorColumns = 8;
constexpr int kColorRows = 5;
constexpr int kColorCells = kColorColumns * kColorRows;
enum { kColorHotNone = -1, kColorHotDefault = -4, kColorHotCustom = -5 };

struct ColorPopupLayout {
  bool showDefault = true, showCustom = true;
  int defaultHeight = 22, customHeight = 22;  // button heights (text height, at least 22)
  int defaultTextWidth = 0, customTextWidth = 0;
  int leftArea = 0;
};

// The popup's window size.
IntSize ColorPopupSize(const ColorPopupLayout& l, const MenuMetrics& m);

// Rectangles in client coordinates before the content origin is added.
IntRect ColorCellRect(int index, const ColorPopupLayout& l, const MenuMetrics& m);
IntRect ColorDefaultButtonRect(const ColorPopupLayout& l, const MenuMetrics& m, int width);
IntRect ColorCustomButtonRect(const ColorPopupLayout& l, const MenuMetrics& m, int width);

// A cell index, kColorHotDefault, kColorHotCustom or kColorHotNone for a point.
int ColorHitTest(int x, int y, const ColorPopupLayout& l, const MenuMetrics& m, int width);

// Arrow keys: -1 left, +1 right across columns, -8 up, +8 down across rows, wrapping within
// the row or column; from no cell or a button the answer is cell 0.
int ColorMoveHot(int hot, int dx, int dy);

// The first table index with the colour, -1 when none.
int FindColorIndex(uint32_t color);

}  // namespace kv::toolkit
