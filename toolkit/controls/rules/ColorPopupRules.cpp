/*
 * Works out where the colour popup's cells and two optional buttons lie, and turns points and
 * arrow keys back into cells. The cells and the custom button are both pushed down by GridTop,
 * while ColorPopupSize adds the same default-button space on its own, so the two sums must change
 * together. Nothing is stored between calls.
 */
#include "toolkit/controls/rules/ColorPopupRules.h"

#include "toolkit/foundation/rules/NamedColors.h"

#include <algorithm>

namespace kv::toolkit {

namespace {

int GridTop(const ColorPopupLayout& l, const MenuMetrics& m) {
  return l.showDefault ? m.separator + l.defaultHeight + 6 : 0;
}

}  // namespace

IntSize ColorPopupSize(const ColorPopupLayout& l, const MenuMetrics& m) {
  IntSize size{160 + 2 * m.border + m.shadow, 100 + 2 * m.border + m.shadow};
  if (l.showDefault) {
    size.cy += m.separator + 6 + l.defaultHeight;
    size.cx = std::max(size.cx, l.defaultTextWidth + 6);
  }
  if (l.showCustom) {
    size.cy += m.separator + 7 + l.customHeight;
    size.cx = std::max(size.cx, l.customTextWidth + 6);
  }
  // Added after the maxima, so the left area widens the popup even when a button's text sets the
  // width.
  size.cx += l.leftArea;
  return size;
}

IntRect ColorCellRect(int index, const ColorPopupLayout& l, const MenuMetrics& m) {
  if (index < 0 || index >= kColorCells) return {};
  // Cells are 16 pixels square on a 20-pixel pitch, so the 4-pixel gaps between them hit no cell.
  const int x = m.border + 2 + 20 * (index % kColorColumns);
  const int y = m.border + 2 + 20 * (index / kColorColumns) + GridTop(l, m);
  return {x, y, x + 16, y + 16};
}

IntRect ColorDefaultButtonRect(const ColorPopupLayout& l, const MenuMetrics& m, int width) {
  if (!l.showDefault) return {};
  return {m.border + 3, m.border + 3, width - m.shadow - m.border - 3, m.border + 3 + l.defaultHeight};
}

IntRect ColorCustomButtonRect(const ColorPopupLayout& l, const MenuMetrics& m, int width) {
  if (!l.showCustom) return {};
  const int top = m.border + 3 + m.border + 102 + GridTop(l, m);
  return {m.border + 3, top, width - m.shadow - m.border - 3, top + l.customHeight};
}

int ColorHitTest(int x, int y, const ColorPopupLayout& l, const MenuMetrics& m, int width) {
  for (int i = 0; i < kColorCells; ++i)
    if (Contains(ColorCellRect(i, l, m), x, y)) return i;
  if (Contains(ColorDefaultButtonRect(l, m, width), x, y)) return kColorHotDefault;
  if (Contains(ColorCustomButtonRect(l, m, width), x, y)) return kColorHotCustom;
  return kColorHotNone;
}

int ColorMoveHot(int hot, int dx, int dy) {
  if (hot < 0 || hot >= kColorCells) return 0;
  int col = hot % kColorColumns, row = hot / kColorColumns;
  // Adding the count after the first remainder keeps leftward steps non-negative: cell 0 with dx
  // -1 gives (-1 + 8) % 8, column 7 of the same row.
  col = ((col + dx) % kColorColumns + kColorColumns) % kColorColumns;
  row = ((row + dy) % kColorRows + kColorRows) % kColorRows;
  return row * kColorColumns + col;
}

int FindColorIndex(uint32_t color) {
  for (size_t i = 0; i < kNamedColorCount; ++i)
    if (kNamedColors[i].color == color) return int(i);
  return -1;
}

}  // namespace kv::toolkit
