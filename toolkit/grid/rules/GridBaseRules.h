// The grid base window's arithmetic without a window: the nine client areas, the extents of
// an axis and its visible range in pixel mode, cell spans, scrolling an item into view, the
// focus and selection ranges kept in step when items are inserted or removed, the selection
// queries (covering counts, toggling, searching, splitting), the state flags a cell is painted
// with, the zone flags of a hit and the target of each navigation key.
//
// Counts and extents come from callers and data providers, so sums are taken in 64 bits and
// clamped into int, negative counts other than the unlimited -1 are refused, and a zero
// extent never divides.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

// Area codes of the nine client areas; 0x100 marks the outer areas, 0x1/0x2/0x4/0x8 their
// top/bottom/left/right side.
enum GridAreaCode : int {
  kGridAreaTop = 0x101,
  kGridAreaBottom = 0x102,
  kGridAreaLeft = 0x104,
  kGridAreaRight = 0x108,
  kGridAreaTopLeft = 0x105,
  kGridAreaTopRight = 0x109,
  kGridAreaBottomLeft = 0x106,
  kGridAreaBottomRight = 0x10A,
  kGridAreaData = 0x200,
  kGridAreaOuter = 0x100,
  kGridAreaSides = 0xF,
  // Hit flags beyond the area code.
  kGridHitTopZone = 0x10,
  kGridHitBottomZone = 0x20,
  kGridHitLeftZone = 0x40,
  kGridHitRightZone = 0x80,
  kGridHitZones = 0xF0,
  kGridHitFarHalf = 0x20000,
};

// The horizontal side of an area code: -1 left, +1 right, 0 neither; the vertical side: -1
// top, +1 bottom.
int GridAreaHorzSide(int code);
int GridAreaVertSide(int code);
// The code of a pair of sides; 0x200 when both are 0.
int GridAreaCodeOf(int horzSide, int vertSide);

// Style bits of the grid (the scroll item window's style word).
enum GridStyle : uint32_t {
  kGridPreferColumns = 0x100,
  kGridUniformColumns = 0x200,
  kGridUniformRows = 0x400,
  kGridMultiRow = 0x800,
  kGridSelectMask = 0x3000,
  kGridSelectCells = 0x1000,
  kGridSelectRows = 0x2000,
  kGridSelectColumns = 0x3000,
  kGridMultiColumn = 0x8000,
  kGridRowHeaderSelects = 0x10000,
  kGridColumnHeaderSelects = 0x20000,
  kGridResizeOuterColumns = 0x40000,
  kGridResizeOuterRows = 0x100000,
  kGridResizeDataColumns = 0x200000,
  kGridResizeDataRows = 0x400000,
  kGridResizeAny = 0x740000,
  kGridFocusFollowsRange = 0x800000,
  kGridMultiRange = 0x1000000,
  kGridSelectUnfocused = 0x2000000,
  kGridHorzLines = 0x4000000,
  kGridVertLines = 0x8000000,
  kGridDragSelects = 0x10000000,
  kGridToggleRanges = 0x20000000,
  kGridLiveColumnResize = 0x40000000,
  kGridLiveRowResize = 0x80000000,
};

// Extended style bits.
enum GridStyleEx : uint32_t {
  kGridHoverData = 0x1,
  kGridHoverOuter = 0x2,
  kGridHoverRowData = 0x4,
  kGridHoverRowOuter = 0x8,
  kGridHoverColumnData = 0x10,
  kGridHoverColumnOuter = 0x20,
  kGridHoverCellData = 0x40,
  kGridHoverCellOuter = 0x80,
  kGridSelColumnData = 0x100,
  kGridSelColumnOuter = 0x200,
  kGridSelRowData = 0x400,
  kGridSelRowOuter = 0x800,
  kGridFocusColumnData = 0x1000,
  kGridFocusColumnOuter = 0x2000,
  kGridFocusRowData = 0x4000,
  kGridFocusRowOuter = 0x8000,
  kGridTipsAny = 0x3FF0000,
  kGridTipTop = 0x10000,
  kGridTipBottom = 0x20000,
  kGridTipLeft = 0x40000,
  kGridTipRight = 0x80000,
  kGridExpandTop = 0x100000,
  kGridExpandBottom = 0x200000,
  kGridExpandLeft = 0x400000,
  kGridExpandRight = 0x800000,
  kGridTipData = 0x1000000,
  kGridExpandData = 0x2000000,
  kGridPaintCorners = 0x4000000,
  kGridOpenCorners = 0x8000000,
  kGridCountsFromProvider = 0x10000000,
};

// Cell paint state flags.
enum GridCellState : int {
  kGridStateHoverColumn = 0x1,
  kGridStateHoverRow = 0x2,
  kGridStateSelColumn = 0x4,
  kGridStateSelRow = 0x8,
  kGridStateFocusColumn = 0x10,
  kGridStateFocusRow = 0x20,
  kGridStateFocused = 0x40,
  kGridStateDragColumn = 0x80,
  kGridStateDragRow = 0x100,
};

// The selection granularity of a style word: 0, 0x1000 cells, 0x2000 rows, 0x3000 columns.
inline uint32_t GridGranularity(uint32_t style) { return style & kGridSelectMask; }

// ---- Axes and areas --------------------------------------------------------------------------

// One axis of a grid: its data items with their extents and the outer items on both sides.
// extent(i) answers a data item's extent including its spacing; unset means every item has the
// default extent, and so does uniform (styles 0x200 / 0x400).
struct GridAxis {
  int count = 0;  // data items; -1 while the axis is unlimited (mode 3)
  int mode = 2;   // the axis's scroll mode
  int defaultExtent = 60;
  bool uniform = false;
  std::function<int(int)> extent;
  int ExtentOf(int i) const { return (uniform || !extent) ? defaultExtent : extent(i); }
};

// The most outer rows (columns) on one side that the layout and the walk look at: headers and
// footers are a handful, and a wild count must not make every paint walk it.
constexpr int kGridMaxOuterItems = 4096;

// A count a caller may set: -1 (unlimited) or any non-negative number.
inline bool IsValidGridCount(int count) { return count >= -1; }

// The total extent of the first n items (GetColumnsWidth / GetRowsHeight): 0 when n is negative
// or above the count; summed in 64 bits and clamped into int.
int GridItemsExtent(const GridAxis& axis, int n);
// A list of extents summed in 64 bits and clamped.
int SumGridExtents(const std::vector<int>& extents);

// The total scroll size of an axis by its mode: 0 none, the summed extents in pixel mode, the
// count in item mode, INT_MAX for the unlimited axis.
int GridScrollTotal(const GridAxis& axis);

// The nine client areas from the client rectangle and the four outer sums (top rows' height,
// bottom rows', left columns' width, right columns'); each sum is 0 when its area is empty.
struct GridAreas {
  IntRect top, bottom, left, right;
  IntRect topLeft, topRight, bottomLeft, bottomRight;
  IntRect data;
  bool operator==(const GridAreas&) const = default;
};
GridAreas CalcGridAreas(IntRect client, int topHeight, int bottomHeight, int leftWidth, int rightWidth);
// The rectangle of an area code (empty for an unknown code).
IntRect GridAreaRect(const GridAreas& areas, int code);

// The visible items of an axis in pixel mode (and mode 0): the items whose span meets
// [pos, pos + length]; offset is the client coordinate of the first one's start (dataStart +
// its start - pos). first 0 and last -1 when none is visible. The walk stops at the first item
// that is out of view after a visible one, so it costs the items up to the last visible one.
struct GridVisibleSpan {
  int first = 0;
  int last = -1;
  int offset = 0;
  bool operator==(const GridVisibleSpan&) const = default;
};
GridVisibleSpan GridPixelVisibleRange(const GridAxis& axis, int pos, int dataStart, int dataLength);

// Items per page in item mode from a scroll position: forwards (direction >= 0) the whole items
// that fit from pos, topped up with items before pos when the end is reached first; backwards
// the items that fit ending at pos. At least 1 on an axis that has items.
int GridItemsPerPage(const GridAxis& axis, int pos, int dataLength, int direction);

// The start of cell `index` within a run of items that begins at `start` with item `first`,
// stepping over extent(first) … extent(index - 1); clamped into int.
int GridSpanStart(int start, int first, int index, const std::function<int(int)>& extent);

// How far an axis scrolls so that item `index` is in view (EnsureColumnVisible): 0 when it is
// visible or the axis does not scroll. first/last: the visible range; pos the scroll position;
// dataLength the data area's length.
int GridEnsureVisibleDistance(const GridAxis& axis, int index, int first, int last, int pos, int dataLength);

// ---- Focus and ranges when items come and go -------------------------------------------------

// A selection range in cell coordinates: left/top anchor, right/bottom end, in either order.
IntRect NormalizeGridRange(IntRect r);

// What InsertColumns/InsertRows leave: the focus index and the ranges' bounds on that axis
// moved up by count at or after the position (clamped; negative or past the end appends).
// false when the insertion is refused (negative count, unlimited axis); nothing moves for a 0
// count. columns picks the ranges' left/right (true) or top/bottom (false).
struct GridInsertResult {
  bool ok = false;
  int newCount = 0;
  int position = 0;
};
GridInsertResult GridInsertItems(int count, int mode, int position, int n, bool columns, int& focusIndex,
                                 std::vector<IntRect>& ranges);

// RemoveColumns/RemoveRows: -1 when refused (negative position, unlimited axis, count below
// -1, position not below the count), else the number removed (-1 as count: to the end). The
// focus (both indexes) is reset when its index is inside the removed run or every item went,
// moved down when after it; ranges wholly inside the run go, bounds inside it become the
// position (or position - 1 when that is now the count), bounds after it move down.
int GridRemoveItems(int count, int mode, int position, int n, bool columns, IntPoint& focus,
                    std::vector<IntRect>& ranges);

// ---- Selection queries -----------------------------------------------------------------------

// Ranges covering a cell, a column (row < 0) or a row (column < 0); 0 when both are negative.
int CountGridRangesAt(const std::vector<IntRect>& ranges, int column, int row);

// Whether a cell is selected: any covering range, or with toggling an odd number of them. A
// negative column asks about any cell of the row, a negative row about the column.
bool IsGridCellSelected(const std::vector<IntRect>& ranges, bool toggling, int column, int row);

// The first selected index along a column (alongRow false: rows stepped) or a row (true:
// columns stepped), from the start index (< 0: from the first or last index, tested; else a
// step first). -1 when none or when the fixed index is not valid.
int FindGridSelectedCell(const std::vector<IntRect>& ranges, bool toggling, bool alongRow, bool forward,
                         int column, int row, int columnCount, int rowCount);

// Every range spanning several columns (then, with rows, several rows) replaced by single ones,
// from the last range to the first, each range's pieces in its place. false and nothing changed
// when the result would pass maxRanges.
bool SplitGridRanges(std::vector<IntRect>& ranges, bool columns, bool rows,
                     size_t maxRanges = size_t(1) << 20);

// ---- Painting state and hits -----------------------------------------------------------------

// What the hover record names, for the paint state.
struct GridHoverInfo {
  int flags = 0;  // the record's hit flags (0: nothing hovered)
  int column = -1;
  int row = -1;
};

// The paint state of one cell. code: its area code; column/row: outer cells carry their outer
// number on the outer axis (as hit records do). columnSelected / rowSelected: whether the
// cell's column (row) holds a selected cell.
struct GridCellStateInput {
  uint32_t styleEx = 0;
  int code = kGridAreaData;
  int column = -1, row = -1;
  GridHoverInfo hover;
  IntPoint focus{-1, -1};
  bool columnSelected = false;
  bool rowSelected = false;
  bool focused = false;
};
int GridCellState(const GridCellStateInput& in);

// Whether a hit names a cell: a data record with both indexes >= 0, an outer record with one side
// and its data index >= 0. Row header: a left or right outer cell; column header: top or bottom.
bool IsGridHitCell(int flags, int column, int row);
bool IsGridDataCell(int flags, int column, int row);
bool IsGridOuterCell(int flags, int column, int row, bool* rowHeader = nullptr);

// The zone flags of a point within a cell's inner rectangle (zones: left, top, right, bottom).
int GridZoneFlags(const IntRect& inner, int x, int y, const int zones[4]);

// The edge adjustments of a hit: a left zone of a column after the first becomes the right zone
// of the previous column (the caller recomputes the rectangles), a top zone of a row after the
// first the bottom zone of the previous row; clearStart drops column 0's left zone and row 0's
// top zone. Applies only to the axis that carries data indexes (columns of data and top/bottom
// cells, rows of data and left/right cells).
struct GridEdgeHit {
  int flags = 0;
  int column = -1;
  int row = -1;
  bool moved = false;  // the cell changed: rectangles must be fetched again
  bool operator==(const GridEdgeHit&) const = default;
};
GridEdgeHit AdjustGridHitEdges(int flags, int column, int row, bool adjust, bool clearStart);

// ---- Keys --------------------------------------------------------------------------------------

// Modifier classes; any other value (Alt held) leaves the key to the default handling.
enum GridKeyModifiers : int { kGridKeyPlain = 0, kGridKeyCtrl = 1, kGridKeyShift = 2, kGridKeyCtrlShift = 3 };

enum class GridKeyAction {
  kNone,             // nothing changes
  kDefault,          // not a key of the grid
  kNextControl,      // Tab: scrollCode is 1 for the previous control
  kReturn,           // OnReturnKey
  kScroll,           // a WM_HSCROLL (horz) or WM_VSCROLL with scrollCode
  kScrollThenRetry,  // Page keys: scroll a page (scrollCode), then ask again with scrolled set
  kMove,             // the focus goes to target; the selection as select says
};
enum class GridKeySelect {
  kKeep,        // the selection stays
  kExtendLast,  // the last range becomes range (replace last)
  kReplace,     // range becomes the only range
};

struct GridKeyInput {
  int key = 0;  // virtual key code
  int modifiers = kGridKeyPlain;
  int repeat = 1;
  uint32_t style = 0;
  int columnCount = 0, rowCount = 0;
  int horzMode = 2, vertMode = 2;
  bool horzBar = false, vertBar = false;  // the bars are shown
  IntPoint focus{-1, -1};
  bool hasRanges = false;
  IntRect lastRange;  // as stored
  // Visible rows for the page keys: the first and last fully visible row.
  int firstFullRow = 0, lastFullRow = -1;
  bool scrolled = false;  // the page keys' second round, after their scroll
  // Unlimited axes: the next column (row) lies past the end; the window reports the end.
  bool nextColumnPastEnd = false, nextRowPastEnd = false;
  bool atHorzEnd = false, atVertEnd = false;
  int lastVisibleColumn = -1, lastVisibleRow = -1;
};
struct GridKeyResult {
  GridKeyAction action = GridKeyAction::kNone;
  bool horz = false;  // the scroll's axis
  int scrollCode = 0;
  IntPoint target{-1, -1};
  GridKeySelect select = GridKeySelect::kKeep;
  IntRect range;
  bool scrollColumn = false, scrollRow = false;  // bring the target's column / row into view
  bool operator==(const GridKeyResult&) const = default;
};
GridKeyResult GridKeyTarget(const GridKeyInput& in);

}  // namespace kv::toolkit
