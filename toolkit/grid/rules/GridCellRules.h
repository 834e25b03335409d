// The arithmetic of grid cells and of the grid window over a data provider, without a window:
// how a cell divides its rectangle into parts and which part a point hits, its DrawText
// formats, which cell buttons show and how they behave, the sizes of drop-down lists, the steps
// of a VARIANT value over its raw bytes, where grid coordinates live in the provider, and what
// dropping a dragged header does to the items, the focus and the ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

// Cell style bits.
enum GridCellStyle : uint32_t {
  kCellAlignHorzMask = 0x3,
  kCellAlignRight = 0x2,
  kCellAlignCenter = 0x3,
  kCellEndEllipsis = 0x8,
  kCellAlignVertMask = 0x30,
  kCellAlignTop = 0x10,
  kCellAlignBottom = 0x20,
  kCellNumberText = 0x80,
  kCellIconHorzMask = 0x300,
  kCellIconRight = 0x200,
  kCellIconCenter = 0x300,
  kCellFocusArrowRoom = 0x800,
  kCellIconVertMask = 0x3000,
  kCellIconTop = 0x1000,
  kCellIconBottom = 0x2000,
  kCellFocusArrow = 0x8000,
  kCellCheckKindMask = 0x30000,
  kCellChecked = 0x80000,
  kCellSortArrow = 0x100000,
  kCellSortDescending = 0x200000,
  kCellSpin = 0x400000,
  kCellSpinUpPressed = 0x800000,
  kCellSpinDownPressed = 0x1000000,
  kCellDropDown = 0x2000000,
  kCellDropDownPressed = 0x4000000,
  kCellEllipsis = 0x8000000,
  kCellEllipsisPressed = 0x10000000,
  kCellReadOnly = 0x20000000,
  kCellNoInplaceEdit = 0x80000000,
};

// Cell extended style bits.
enum GridCellStyleEx : uint32_t {
  kCellExNoSort = 0x1,
  kCellExNoSelect = 0x2,
  kCellExEditorNoBorder = 0x4,
  kCellExNoText = 0x8,
};

// The part flags a cell's hit test sets.
enum GridCellPart : int {
  kCellPartCheck = 0x400,
  kCellPartIcon = 0x800,
  kCellPartButton = 0x1000,
  kCellPartText = 0x2000,
  kCellPartRest = 0x4000,
  kCellPartSortArrow = 0x8000,
  kCellPartFocusArrow = 0x10000,
  kCellPartMask = 0x1FC00,
};

// Cell buttons by index.
enum GridCellButton : int {
  kCellButtonEllipsis = 0,
  kCellButtonDropDown = 1,
  kCellButtonSpinUp = 2,
  kCellButtonSpinDown = 3,
};

// DrawText flags (the values of the platform's DT_ constants).
enum GridDrawTextFlags : uint32_t {
  kDtCenter = 0x1,
  kDtRight = 0x2,
  kDtVCenter = 0x4,
  kDtBottom = 0x8,
  kDtSingleLine = 0x20,
  kDtExpandTabs = 0x40,
  kDtCalcRect = 0x400,
  kDtNoPrefix = 0x800,
  kDtEndEllipsis = 0x8000,
};

// What the layout of one cell needs from the cell and the grid.
struct GridCellLayoutInput {
  uint32_t style = 0;
  int areaCode = 0x200;
  int colSide = 0, rowSide = 0;
  // The cell is the header of the grid's focus row (left or right outer cell) or of its focus
  // column (top or bottom outer cell).
  bool inFocusLine = false;
  bool hasText = false;  // a non-empty text: style 0x300 then keeps the icon at the left
  IntSize focusArrow, icon, check, sortArrow;
  int spinWidth = 0, dropDownWidth = 0, ellipsisWidth = 0;
  IntRect textMargins;              // left, top, right, bottom
  IntRect textPadding{2, 1, 2, 1};  // left, top, right, bottom
};

// The parts of a cell; an empty part is a zero rectangle at the cell's top-left corner.
struct GridCellLayout {
  IntRect text, focusArrow, icon, check, sortArrow, spinUp, spinDown, dropDown, ellipsis;
  IntRect rest;         // what is left of the inner area after the parts were taken
  int focusGlyph = -1;  // 2 bottom, 3 top, 4 right, 5 left outer cell in the focus line
};

// The layout of a cell over its cell rectangle.
GridCellLayout CalcGridCellLayout(const GridCellLayoutInput& in, const IntRect& cell);

// The part under (x, y): its flag (0 for none), button index (-1 unless a button) and
// rectangle. The order is ellipsis, drop-down, spin up, spin down, sort arrow, check box, icon,
// focus arrow, text and the rest.
struct GridCellHit {
  int part = 0;
  int button = -1;
  IntRect rect;
};
GridCellHit HitTestGridCellLayout(const GridCellLayout& layout, int x, int y);

// A cell's DrawText flags from its style: single line adds DT_SINGLELINE | DT_NOPREFIX and
// DT_END_ELLIPSIS with style 0x8; horizontal gives DT_RIGHT (2) or DT_CENTER (3); vertical
// DT_BOTTOM (0x20) or DT_VCENTER (0 and 0x30).
uint32_t GridCellTextFormat(uint32_t style, bool horz, bool vert, bool singleLine);
// The same for a VARIANT cell: without alignment bits the value type decides (numbers right,
// dates and booleans centred) and the vertical default is DT_VCENTER. vt may carry VT_BYREF and
// VT_ARRAY, which are ignored.
uint32_t GridVariantTextFormat(uint32_t style, uint16_t vt, bool horz, bool vert, bool singleLine);

// "%ld" of row + 1 on an outer column (column side nonzero), else column + 1.
long GridCellNumber(int colSide, long column, long row);

// Whether a cell button shows, from the grid style's bits 0x80-0x10000 and the cell's state.
struct GridButtonContext {
  bool focusCell = false, focusColumn = false, focusRow = false, selected = false;
  uint32_t paintFlags = 0;
};
bool IsGridCellButtonShown(int button, uint32_t cellStyle, uint32_t gridStyle, const GridButtonContext& ctx);

// A cell button's facts (all zero when it does not exist).
struct GridButtonInfo {
  bool exists = false, enabled = false, pressed = false, pushTracked = false;
  unsigned repeatMs = 0;
};
GridButtonInfo GridCellButtonInfo(int button, uint32_t style, bool canIncrement, bool canDecrement);
// The pressed bit of a button (0 for an unknown index).
uint32_t GridCellButtonPressedBit(int button);
uint32_t GridCellButtonStyleBit(int button);

// Drop-down list sizes. Margins are the cell's list-item margins (mx, my).
struct GridListItemMeasure {
  IntSize text;  // the measured text (0 x 0 without text)
  IntSize normalImage, thirdImage;
  int indent = 0;  // pixels
};
// The combo-box list: width the largest item (indent + image + 2 mx + text + 3) + 30, at least
// 50; height the item heights summed while the sum is below 200, at least 15.
IntSize GridComboListSize(const std::vector<GridListItemMeasure>& items, IntSize margins);
// One combo-box item as the list measures it (12 x 12 without text).
IntSize GridComboListItemSize(const GridListItemMeasure& item, bool hasText, IntSize margins);
// The Bool cell's list of its two labels.
IntSize GridBoolListSize(IntSize trueText, IntSize falseText, IntSize margins0, IntSize margins1);
// The base list item (10 x 10 without text).
IntSize GridBaseListItemSize(IntSize text, bool hasText, IntSize margins);
// The popup's width: the list's minimum or the cell less twice the popup margin, the larger.
int GridDropDownWidth(int minimumWidth, int cellWidth, int popupMargin);

// VARIANT steps over the value's raw bytes (the VARIANT's data, or what a VT_BYREF points at;
// a DECIMAL is the whole 16-byte record). VT_ARRAY and unlisted types never step.
bool CanStepGridVariant(uint16_t vt, const void* data, bool up);
// One step up or down; false (nothing changed) for the types that do not step.
bool StepGridVariant(uint16_t vt, void* data, bool up);

// Provider layout: L, R left and right outer columns, T, B top and bottom outer rows.
struct GridReserved {
  int left = 0, right = 0, top = 0, bottom = 0;
  int columns() const { return left + right; }
  int rows() const { return top + bottom; }
};
// The provider column of a grid column (-1 for none): side -1 needs column < L and a data row
// side, side +1 column < R, side 0 column < dataCount. The row the mirror image.
int GridProviderColumn(const GridReserved& r, int column, int colSide, int rowSide, int dataColumns);
int GridProviderRow(const GridReserved& r, int row, int colSide, int rowSide, int dataRows);

// The provider edit that changes an outer count: insert (count > 0) or remove (count < 0) at a
// provider position. block: 0 left, 1 right, 2 top, 3 bottom.
struct GridOuterEdit {
  int position = 0;
  int count = 0;  // > 0 insert, < 0 remove, 0 nothing
};
GridOuterEdit GridOuterCountEdit(const GridReserved& r, int block, int newCount);

// Whether a hit can take a dragged header: a cell with the source's sides and, for row headers
// (left or right), the same outer column, for column headers (top or bottom) the same outer row.
struct GridCellRef {
  int column = -1, row = -1, colSide = 0, rowSide = 0;
};
bool IsGridDropTarget(const GridCellRef& source, const GridCellRef& target);

// A header dropped on a target: whether it moves anything, and the provider-free index it
// moves before (target, + 1 on the far half).
bool GridDropMovesNothing(int dragged, int target, bool farHalf);
int GridDropBefore(int target, bool farHalf);
// An index renumbered as a move of item from to before item to renumbers it.
int GridIndexAfterMove(int index, int from, int to);
// An index renumbered by a swap of a and b.
int GridIndexAfterSwap(int index, int a, int b);

// How a header drag ends and what it then does. Only the release of the dragging button
// applies a drop; every other end cancels.
enum class GridDragEnd { kRelease, kEscape, kOtherKey, kCancelMode, kDeactivate, kFocusLoss, kGridGone };
enum class GridDropAction { kNone, kMove, kRemove };
// target: whether the pointer is over a header of the same kind; rows: a row header; styleEx
// the grid's extended style (0x400 removes a column dropped outside, 0x800 a row).
GridDropAction GridDragOutcome(GridDragEnd end, bool target, bool movesNothing, bool rows, uint32_t styleEx);

// Whether a click on an outer cell may start editing, by its sides and the grid style's bits
// 0x1-0x10.
bool GridSidesEditable(int colSide, int rowSide, uint32_t gridStyle);

}  // namespace kv::toolkit
