// Where the element sampler puts its rows and state columns: shared by the painting tests,
// the toolkit gallery's element pages and the GUI test that probes them on the screen.
#pragma once

#include <windows.h>

namespace element_sampler {

enum Row {
  kPushButton,
  kFlatButton,
  kSplitButton,
  kCaptionGlyph,
  kChevron,
  kMenuItem,
  kMenuChecked,
  kMenuSeparator,
  kMenuExpand,
  kTabItem,
  kStripButton,
  kComboFrame,
  kEditFrame,
  kDivider,
  kScrollArrow,
  kSizeGrip,
  kBarBorders,
  kDropDivider,
  kDatePicker,
  kPaneItem,
  kUndoCaption,
  kGripper,
  kDropDownField,
  kMenuIconItem,
  kIconButton,
  kRowCount
};

struct State {
  bool hot = false, pushed = false, enabled = true, focused = false, rtl = false;
};

constexpr int kColumns = 6;
constexpr int kCellWidth = 130, kCellHeight = 26, kGap = 8, kOrigin = 8;

inline State StateOf(int column) {
  State s;
  switch (column) {
    case 1:
      s.hot = true;
      break;
    case 2:
      s.pushed = true;
      s.hot = true;
      break;
    case 3:
      s.enabled = false;
      s.hot = true;
      s.focused = true;
      break;
    case 4:
      s.focused = true;
      break;
    case 5:
      s.rtl = true;
      break;
  }
  return s;
}

struct CellRect {
  int left, top, right, bottom;
  operator RECT() const { return {left, top, right, bottom}; }
};
inline CellRect Cell(int row, int column) {
  const int x = kOrigin + column * (kCellWidth + kGap), y = kOrigin + row * (kCellHeight + kGap);
  return {x, y, x + kCellWidth, y + kCellHeight};
}

inline int PageWidth() { return Cell(kRowCount - 1, kColumns - 1).right + kOrigin; }
inline int PageHeight() { return Cell(kRowCount - 1, 0).bottom + kOrigin; }

}  // namespace element_sampler
