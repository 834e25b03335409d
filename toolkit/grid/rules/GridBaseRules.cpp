/*
 * Computes a grid's geometry, selection and keyboard behaviour from plain values, with no window
 * and no state kept between calls. Axis functions turn item extents into totals, visible spans and
 * scroll distances; area functions split the client into bands and name the one a hit lies in;
 * range functions keep focus and selection in step with inserted and removed items. GridKeyTarget
 * only describes what a key should do, and carrying out the result is left to the caller. Sums run
 * in 64 bits and are clamped to int on the way out, and a negative count stands for an unlimited
 * axis.
 */
#include "toolkit/grid/rules/GridBaseRules.h"

#include <algorithm>
#include <climits>

#include "toolkit/grid/rules/ScrollRules.h"

namespace kv::toolkit {

namespace {

// A virtual key code's meaning here; the values are the system's.
enum : int {
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
};
// Scroll-bar codes.
enum : int {
  kSbLineBack = 0,
  kSbLineForward = 1,
  kSbPageBack = 2,
  kSbPageForward = 3,
  kSbStart = 6,
  kSbEnd = 7
};

// The most items a walk over an unlimited axis looks at.
constexpr int kUnlimitedWalk = 1 << 16;

// A negative extent counts as 0, so the walks below never step backwards.
int Extent(const GridAxis& axis, int i) { return std::max(axis.ExtentOf(i), 0); }

// The bounds may come in either order, because a range extended backwards keeps its anchor in the
// first one.
bool Covers(int a, int b, int i) { return std::min(a, b) <= i && i <= std::max(a, b); }

}  // namespace

// Gives -1 for left, 1 for right and 0 for neither; when both bits are set, left wins.
int GridAreaHorzSide(int code) { return (code & 0x4) ? -1 : (code & 0x8) ? 1 : 0; }
int GridAreaVertSide(int code) { return (code & 0x1) ? -1 : (code & 0x2) ? 1 : 0; }

// The inverse of the two side functions: (-1, 1) gives the left and bottom bits together, a
// corner. No side at all means the data area, which has a code of its own instead of 0.
int GridAreaCodeOf(int horzSide, int vertSide) {
  if (horzSide == 0 && vertSide == 0) return kGridAreaData;
  int code = 0;
  if (horzSide < 0) code |= kGridAreaLeft;
  if (horzSide > 0) code |= kGridAreaRight;
  if (vertSide < 0) code |= kGridAreaTop;
  if (vertSide > 0) code |= kGridAreaBottom;
  return code;
}

// The total extent of the first n items, which is also where item n starts. An n outside the axis
// gives 0, and so does an unlimited axis. Equal extents are multiplied, others summed, and the sum
// stops once it reaches INT_MAX because the result is clamped there anyway.
int GridItemsExtent(const GridAxis& axis, int n) {
  if (n < 0 || axis.count < 0 || n > axis.count) return 0;
  if (axis.uniform || !axis.extent) return ClampToInt(int64_t(n) * std::max(axis.defaultExtent, 0));
  int64_t sum = 0;
  for (int i = 0; i < n && sum < INT_MAX; ++i) sum += Extent(axis, i);
  return ClampToInt(sum);
}

int SumGridExtents(const std::vector<int>& extents) {
  int64_t sum = 0;
  for (int e : extents) sum += std::max(e, 0);
  return ClampToInt(sum);
}

// The scroll range in the mode's own unit: pixels or items. An unlimited count gives 0 in both of
// these, while the virtual mode reports the largest int.
int GridScrollTotal(const GridAxis& axis) {
  switch (axis.mode) {
    case kScrollPixels:
      return GridItemsExtent(axis, std::max(axis.count, 0));
    case kScrollItems:
      return std::max(axis.count, 0);
    case kScrollVirtual:
      return INT_MAX;
    default:
      return 0;
  }
}

// Cuts the bands off r one after another, so the order matters: top and bottom first take the full
// width, then left and right take the height that remains. Each side band also trims the top and
// bottom bands and forms the corners with them. What is left of r is the data area.
GridAreas CalcGridAreas(IntRect r, int topHeight, int bottomHeight, int leftWidth, int rightWidth) {
  GridAreas a;
  if (topHeight > 0) {
    a.top = r;
    a.top.bottom = ClampToInt(int64_t(r.top) + topHeight);
    r.top = a.top.bottom;
    // A top band taller than the client leaves a rest of zero height, not an inverted one.
    r.bottom = std::max(r.bottom, r.top);
  }
  if (bottomHeight > 0) {
    a.bottom = r;
    a.bottom.top = ClampToInt(int64_t(r.bottom) - bottomHeight);
    r.bottom = std::max(r.top, a.bottom.top);
    // It never overlaps the top area: it is pushed down, below the client if need be.
    if (a.bottom.top < r.bottom) {
      // With a client of 0 to 40, a top band of 20 and a bottom band of 30, the bottom band would
      // start at 10. The rest then ends at 20, so d is 10 and the band moves to 20 to 50, keeping
      // its height.
      const int64_t d = int64_t(r.bottom) - a.bottom.top;
      a.bottom.top = ClampToInt(a.bottom.top + d);
      a.bottom.bottom = ClampToInt(a.bottom.bottom + d);
    }
  }
  if (leftWidth > 0) {
    a.left = r;
    a.left.right = ClampToInt(int64_t(r.left) + leftWidth);
    r.left = a.left.right;
    r.right = std::max(r.right, r.left);
    // A corner exists only where two bands meet. The top band gives up the left band's width here,
    // so that it lines up with the data columns.
    if (!IsEmpty(a.top)) {
      a.top.left = r.left;
      a.topLeft = {a.left.left, a.top.top, a.left.right, a.top.bottom};
    }
    if (!IsEmpty(a.bottom)) {
      a.bottom.left = r.left;
      a.bottomLeft = {a.left.left, a.bottom.top, a.left.right, a.bottom.bottom};
    }
  }
  if (rightWidth > 0) {
    a.right = r;
    a.right.left = ClampToInt(int64_t(r.right) - rightWidth);
    r.right = std::max(r.left, a.right.left);
    // The same push as for the bottom band, to the right: the right band keeps its width and never
    // covers the left one.
    if (a.right.left < r.right) {
      const int64_t d = int64_t(r.right) - a.right.left;
      a.right.left = ClampToInt(a.right.left + d);
      a.right.right = ClampToInt(a.right.right + d);
    }
    if (!IsEmpty(a.top)) {
      a.top.right = r.right;
      a.topRight = {a.right.left, a.top.top, a.right.right, a.top.bottom};
    }
    if (!IsEmpty(a.bottom)) {
      a.bottom.right = r.right;
      a.bottomRight = {a.right.left, a.bottom.top, a.right.right, a.bottom.bottom};
    }
  }
  a.data = r;
  return a;
}

IntRect GridAreaRect(const GridAreas& a, int code) {
  switch (code) {
    case kGridAreaTop:
      return a.top;
    case kGridAreaBottom:
      return a.bottom;
    case kGridAreaLeft:
      return a.left;
    case kGridAreaRight:
      return a.right;
    case kGridAreaTopLeft:
      return a.topLeft;
    case kGridAreaTopRight:
      return a.topRight;
    case kGridAreaBottomLeft:
      return a.bottomLeft;
    case kGridAreaBottomRight:
      return a.bottomRight;
    case kGridAreaData:
      return a.data;
    default:
      return {};
  }
}

// Finds the first and last items that touch the stretch from pos to pos + dataLength, and where
// the first one starts on screen. Equal extents are solved by division, others by a walk from item
// 0. An unlimited axis is treated as having 65536 items. When nothing is visible the span stays at
// its defaults.
GridVisibleSpan GridPixelVisibleRange(const GridAxis& axis, int pos, int dataStart, int dataLength) {
  GridVisibleSpan s;
  const int64_t p = pos, e = p + std::max(dataLength, 0);
  const int count = axis.count < 0 ? kUnlimitedWalk : axis.count;
  if (count <= 0) return s;
  if ((axis.uniform || !axis.extent) && axis.defaultExtent > 0) {
    // Column i spans [i w, (i + 1) w]: visible while it starts at or before e and ends at or
    // after p (a column ending exactly at p counts, as the walk below has it).
    const int64_t w = axis.defaultExtent;
    // Rounds up, then steps back one, so that an item ending exactly at p is included. With w =
    // 10, p = 20 gives 29 / 10 - 1 = 1 (item 1 spans 10 to 20) and p = 25 gives 34 / 10 - 1 = 2.
    int64_t first = p <= 0 ? 0 : (p + w - 1) / w - 1;
    first = std::max<int64_t>(first, 0);
    if (first >= count || first * w > e) return s;
    const int64_t last = std::min<int64_t>(e / w, count - 1);
    s.first = int(first);
    s.last = int(last);
    // Zero or negative relative to dataStart once scrolled: item 1 at p = 20 starts 10 pixels
    // before the data area.
    s.offset = ClampToInt(dataStart + first * w - p);
    return s;
  }
  int64_t x = 0;
  bool seen = false;
  for (int i = 0; i < count; ++i) {
    const int64_t w = Extent(axis, i);
    if (x <= e && x + w >= p) {
      if (!seen) {
        s.first = i;
        s.offset = ClampToInt(dataStart + x - p);
        seen = true;
      }
      // Moves on with each visible item, so it ends at the last one.
      s.last = i;
    } else if (seen || x > e) {
      // Starts never decrease, so once the visible run has ended, or an item starts beyond the
      // stretch, no later item can qualify.
      break;
    }
    x += w;
  }
  if (!seen) s = GridVisibleSpan{};
  return s;
}

// Counts the whole items that fit into dataLength, from pos onwards or, for a negative direction,
// from the item before pos backwards. The result is at least 1 unless the axis is empty, so that
// paging still advances when a single item is longer than the page.
int GridItemsPerPage(const GridAxis& axis, int pos, int dataLength, int direction) {
  const int64_t length = std::max(dataLength, 0);
  const bool unlimited = axis.count < 0;
  if (!unlimited && axis.count == 0) return 0;
  if ((axis.uniform || !axis.extent) && unlimited)
    return axis.defaultExtent > 0
               ? std::max<int>(int(std::min<int64_t>(length / axis.defaultExtent, INT_MAX)), 1)
               : 1;
  const int count = unlimited ? INT_MAX : axis.count;
  pos = std::clamp(pos, 0, std::max(count - 1, 0));
  int64_t used = 0;
  int n = 0, walked = 0;
  // Takes the item into the page when it fits whole. It changes used and n, and since the loops
  // call it as their last condition, the first item that does not fit ends the walk uncounted.
  const auto fits = [&](int i) {
    const int64_t w = Extent(axis, i);
    if (used + w > length) return false;
    used += w;
    ++n;
    return true;
  };
  if (direction >= 0) {
    // Five items of 10 with length 35 and pos 3: items 3 and 4 use 20, the end is reached, then
    // item 2 brings it to 30 and item 1 no longer fits, so the page is 3. The cap on walked ends
    // the walk over items of zero extent on an unlimited axis.
    int i = pos;
    for (; i < count && walked < kUnlimitedWalk * 16 && fits(i); ++i, ++walked) {
    }
    // The end came before the page was full: fill it with the items before the position.
    if (i >= count)
      for (int j = pos - 1; j >= 0 && walked < kUnlimitedWalk * 16 && fits(j); --j, ++walked) {
      }
  } else {
    for (int j = pos - 1; j >= 0 && walked < kUnlimitedWalk * 16 && fits(j); --j, ++walked) {
    }
  }
  return std::max(n, 1);
}

// The coordinate where item index starts, given that item first starts at start. An index at or
// before first gives start itself, and a missing extent function counts each item as 0.
int GridSpanStart(int start, int first, int index, const std::function<int(int)>& extent) {
  int64_t x = start;
  // Callers step over visible items only; the cap keeps a wild index from walking for ever.
  const int64_t end = std::min<int64_t>(index, int64_t(first) + kUnlimitedWalk * 16);
  for (int64_t i = first; i < end && x < INT_MAX; ++i) x += std::max(extent ? extent(int(i)) : 0, 0);
  return ClampToInt(x);
}

// How far to scroll, in pixels or items by the axis mode, so that an item outside first to last
// comes into view; negative means back. An item already within the span gives 0, and so does any
// index on an unlimited axis, since no index is below a negative count.
int GridEnsureVisibleDistance(const GridAxis& axis, int index, int first, int last, int pos, int dataLength) {
  if (axis.mode == kScrollNone || axis.mode == kScrollVirtual || index < 0 || index >= axis.count) return 0;
  const bool uniform = axis.uniform || !axis.extent;
  if (index < first) {
    // An item before the view is brought to its start, so the distance runs from pos to that
    // item's own start.
    if (axis.mode == kScrollPixels) return ClampToInt(int64_t(GridItemsExtent(axis, index)) - pos);
    return ClampToInt(int64_t(index) - pos);
  }
  if (index <= last) return 0;
  const int64_t length = std::max(dataLength, 0);
  if (axis.mode == kScrollPixels) {
    // The distance that puts the item's far edge on the end of the view.
    const int64_t needed = int64_t(GridItemsExtent(axis, index + 1)) - length - pos;
    if (uniform && axis.defaultExtent > 0) {
      // Whole columns, so that the view stays aligned on column edges.
      const int64_t w = axis.defaultExtent;
      // With w = 10, length 35, pos 20 and index 7, needed is 80 - 35 - 20 = 25, which rounds up
      // to 30. The view then runs from 50 to 85 and shows item 7 at 70 to 80.
      return ClampToInt(needed <= 0 ? 0 : (needed + w - 1) / w * w);
    }
    return ClampToInt(needed);
  }
  // Items: count back from the item while the data length is not filled.
  int start = index;
  // The item itself is counted without a test, so one longer than the view still becomes the
  // start. With extents of 10, length 35 and index 7, items 6 and 5 fit as well and the start is
  // 5.
  int64_t used = Extent(axis, index);
  while (start > 0) {
    const int64_t w = Extent(axis, start - 1);
    if (used + w > length) break;
    used += w;
    --start;
  }
  return ClampToInt(int64_t(start) - pos);
}

IntRect NormalizeGridRange(IntRect r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

namespace {

// The two bounds of a range on one axis.
int& Lo(IntRect& r, bool columns) { return columns ? r.left : r.top; }
// Both return references, so the insert and remove code can shift a range's bounds in place on
// either axis.
int& Hi(IntRect& r, bool columns) { return columns ? r.right : r.bottom; }

}  // namespace

// Works out the new count and moves the focus and range bounds that lie at or after the insertion
// point. A refused call (negative n or count, virtual mode, or a sum above INT_MAX) returns before
// anything is changed.
GridInsertResult GridInsertItems(int count, int mode, int position, int n, bool columns, int& focusIndex,
                                 std::vector<IntRect>& ranges) {
  GridInsertResult res;
  if (n < 0 || mode == kScrollVirtual || count < 0) return res;
  if (int64_t(count) + n > INT_MAX) return res;
  res.ok = true;
  res.newCount = count + n;
  // A position outside the axis means append, and appending moves nothing because no index lies
  // behind it.
  res.position = (position < 0 || position > count) ? count : position;
  if (n == 0 || res.position >= count) return res;
  if (focusIndex >= res.position) focusIndex += n;
  // Each bound moves on its own, so a range around the position grows: 2 to 5 with 3 items
  // inserted at 4 becomes 2 to 8. Reversed ranges work the same way.
  for (IntRect& r : ranges)
    for (int* b : {&Lo(r, columns), &Hi(r, columns)})
      if (*b >= res.position) *b = ClampToInt(int64_t(*b) + n);
  return res;
}

// Returns how many items were removed, or -1 when the call is refused. An n of -1 removes
// everything from position on, and a larger n than is left is cut down to that. Focus and ranges
// are adjusted to the new indexes.
int GridRemoveItems(int count, int mode, int position, int n, bool columns, IntPoint& focus,
                    std::vector<IntRect>& ranges) {
  if (position < 0 || mode == kScrollVirtual || n < -1 || count < 0 || position >= count) return -1;
  const int avail = count - position;
  n = (n == -1 || n > avail) ? avail : n;
  if (n == 0) return 0;
  const int newCount = count - n;
  const int64_t end = int64_t(position) + n;  // first index after the removed run
  if (newCount == 0) {
    focus = {-1, -1};
    ranges.clear();
    return n;
  }
  int& f = columns ? focus.x : focus.y;
  // A focus on a removed item is dropped on both axes, not just the one that lost the item.
  if (f >= position && f < end)
    focus = {-1, -1};
  else if (f >= end)
    f -= n;
  // Where a bound inside the removed run lands: on the item that moves up to position, or on the
  // new last item when the run reached the end. It is a valid index because the case of no items
  // left has returned already.
  const int inside = position == newCount ? position - 1 : position;
  std::vector<IntRect> kept;
  kept.reserve(ranges.size());
  for (IntRect r : ranges) {
    const IntRect nr = NormalizeGridRange(r);
    const int lo = columns ? nr.left : nr.top, hi = columns ? nr.right : nr.bottom;
    // A range wholly inside the run goes away. The test uses the ordered copy, while the bounds
    // below are changed in r itself, so a reversed range keeps its direction.
    if (lo >= position && hi < end) continue;
    for (int* b : {&Lo(r, columns), &Hi(r, columns)}) {
      // Removing 3 items at 4 turns the range 5 to 9 into 4 to 6: 5 lies in the run and lands on
      // 4, and 9 moves down by 3.
      if (*b >= position && *b < end)
        *b = inside;
      else if (*b >= end)
        *b -= n;
    }
    kept.push_back(r);
  }
  ranges.swap(kept);
  return n;
}

// How many ranges cover a cell. A negative column or row matches every range on that axis, so one
// of them alone asks about a whole line; both negative give 0.
int CountGridRangesAt(const std::vector<IntRect>& ranges, int column, int row) {
  if (column < 0 && row < 0) return 0;
  int n = 0;
  for (const IntRect& r : ranges) {
    const bool c = column < 0 || Covers(r.left, r.right, column);
    const bool w = row < 0 || Covers(r.top, r.bottom, row);
    if (c && w) ++n;
  }
  return n;
}

// Without toggling, one covering range is enough. With toggling, each further range over a cell
// flips it, so the cell is selected when an odd number cover it. A whole line counts as selected
// as soon as one of its cells is.
bool IsGridCellSelected(const std::vector<IntRect>& ranges, bool toggling, int column, int row) {
  if ((column < 0 && row < 0) || ranges.empty()) return false;
  if (!toggling) return CountGridRangesAt(ranges, column, row) > 0;
  if (column >= 0 && row >= 0) return CountGridRangesAt(ranges, column, row) % 2 == 1;
  // A whole column (row < 0) or row: along the line the covering ranges' spans add up to a
  // coverage that changes only at their ends; a cell of it is selected where that coverage is
  // odd. The ranges covering the line give the spans on the other axis.
  const bool wholeColumn = row < 0;
  const int at = wholeColumn ? column : row;
  std::vector<std::pair<int64_t, int>> edges;
  for (const IntRect& r : ranges) {
    const IntRect n = NormalizeGridRange(r);
    if (!(wholeColumn ? Covers(n.left, n.right, at) : Covers(n.top, n.bottom, at))) continue;
    const int lo = wholeColumn ? n.top : n.left, hi = wholeColumn ? n.bottom : n.right;
    edges.push_back({lo, 1});
    // The closing edge lies one past the last cell, in 64 bits because hi may be INT_MAX.
    edges.push_back({int64_t(hi) + 1, -1});
  }
  // Rows 0 to 5 and 3 to 5 give edges at 0, 3, 6 and 6: coverage is 1 over rows 0 to 2, so the
  // column is selected. Two equal ranges open together, coverage goes straight to 2, and nothing
  // is selected.
  std::sort(edges.begin(), edges.end());
  int coverage = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    coverage += edges[i].second;
    // The span up to the next edge is a run of cells with this coverage.
    const bool more = i + 1 < edges.size() && edges[i + 1].first > edges[i].first;
    if (more && coverage % 2 != 0) return true;
  }
  return false;
}

// Steps along one row or column to the next selected cell, not counting the one it starts from,
// and returns its index on that line or -1. A negative start means begin at the near end for the
// direction. Both axes need a known count: an unlimited one gives -1.
int FindGridSelectedCell(const std::vector<IntRect>& ranges, bool toggling, bool alongRow, bool forward,
                         int column, int row, int columnCount, int rowCount) {
  const int fixed = alongRow ? row : column, fixedCount = alongRow ? rowCount : columnCount;
  const int stepCount = alongRow ? columnCount : rowCount;
  if (fixed < 0 || fixedCount < 0 || fixed >= fixedCount || stepCount <= 0) return -1;
  int i = alongRow ? column : row;
  if (i < 0) {
    i = forward ? 0 : stepCount - 1;
  } else {
    i += forward ? 1 : -1;
  }
  for (; i >= 0 && i < stepCount; i += forward ? 1 : -1) {
    // Stretches that no range covers are skipped in one step.
    if (!toggling && ranges.empty()) return -1;
    if (alongRow ? IsGridCellSelected(ranges, toggling, i, row)
                 : IsGridCellSelected(ranges, toggling, column, i))
      return i;
  }
  return -1;
}

// Breaks ranges into single columns, single rows or, with both, single cells, keeping the order of
// the list. A range of 3 columns by 2 rows becomes 6. It returns false when the total would pass
// maxRanges.
bool SplitGridRanges(std::vector<IntRect>& ranges, bool columns, bool rows, size_t maxRanges) {
  // Counted first, so that a refusal changes nothing.
  uint64_t total = 0;
  for (const IntRect& r : ranges) {
    const IntRect n = NormalizeGridRange(r);
    const uint64_t w = columns ? uint64_t(int64_t(n.right) - n.left + 1) : 1;
    const uint64_t h = rows ? uint64_t(int64_t(n.bottom) - n.top + 1) : 1;
    total += w * h;
    if (total > maxRanges) return false;
  }
  const auto split = [&](bool byColumns) {
    // Runs from the back, because the inserted pieces shift only the entries behind k, which are
    // done already.
    for (size_t k = ranges.size(); k-- > 0;) {
      const IntRect r = ranges[k];
      const IntRect n = NormalizeGridRange(r);
      const int lo = byColumns ? n.left : n.top, hi = byColumns ? n.right : n.bottom;
      if (lo == hi) continue;
      std::vector<IntRect> pieces;
      pieces.reserve(size_t(int64_t(hi) - lo + 1));
      // A 64-bit counter, since an int could not step past a hi of INT_MAX to end the loop.
      for (int64_t i = lo; i <= hi; ++i) {
        // The piece starts as a copy, so the other axis keeps its bounds and their direction.
        IntRect p = r;
        if (byColumns)
          p.left = p.right = int(i);
        else
          p.top = p.bottom = int(i);
        pieces.push_back(p);
      }
      ranges[k] = pieces.front();
      ranges.insert(ranges.begin() + ptrdiff_t(k) + 1, pieces.begin() + 1, pieces.end());
    }
  };
  if (columns) split(true);
  if (rows) split(false);
  return true;
}

bool IsGridHitCell(int flags, int column, int row) {
  if (flags & kGridAreaData) return column >= 0 && row >= 0;
  return IsGridOuterCell(flags, column, row);
}

bool IsGridDataCell(int flags, int column, int row) {
  return (flags & kGridAreaData) && column >= 0 && row >= 0;
}

// True for a hit on a header band, which needs exactly one side. Only the index along the band has
// to be valid: a row for the left and right bands, a column for top and bottom. rowHeader is
// written only when the band test has passed.
bool IsGridOuterCell(int flags, int column, int row, bool* rowHeader) {
  if (!(flags & kGridAreaOuter)) return false;
  const int h = GridAreaHorzSide(flags), v = GridAreaVertSide(flags);
  if ((h != 0) == (v != 0)) return false;  // a corner or no side
  if (rowHeader) *rowHeader = h != 0;
  return h != 0 ? row >= 0 : column >= 0;
}

// Builds the state bits of one cell from hover, selection and focus, each let through by its own
// style bits. Data cells and header cells take separate branches, and the mouse position is sorted
// once into a data hit or a header hit for both.
int GridCellState(const GridCellStateInput& in) {
  const uint32_t x = in.styleEx;
  int s = 0;
  const GridHoverInfo& hv = in.hover;
  bool hoverRowHeader = false;
  const bool hoverData = IsGridDataCell(hv.flags, hv.column, hv.row);
  const bool hoverOuter = IsGridOuterCell(hv.flags, hv.column, hv.row, &hoverRowHeader);
  if (in.code == kGridAreaData) {
    if ((x & kGridHoverData) && (x & kGridHoverCellData) && hoverData) {
      // The cell under the mouse gets both hover bits; others in its column or row get one, if the
      // style asks for it.
      if (in.column == hv.column && in.row == hv.row)
        s |= kGridStateHoverColumn | kGridStateHoverRow;
      else if (in.column == hv.column && (x & kGridHoverColumnData))
        s |= kGridStateHoverColumn;
      else if (in.row == hv.row && (x & kGridHoverRowData))
        s |= kGridStateHoverRow;
    } else if ((x & kGridHoverOuter) && (x & kGridHoverCellOuter) && hoverOuter) {
      // With the mouse on a header, the data cells of that header's row or column light up.
      if (hoverRowHeader && in.row == hv.row && (x & kGridHoverRowData)) s |= kGridStateHoverRow;
      if (!hoverRowHeader && in.column == hv.column && (x & kGridHoverColumnData)) s |= kGridStateHoverColumn;
    }
    if ((x & kGridSelColumnData) && in.columnSelected) s |= kGridStateSelColumn;
    if ((x & kGridSelRowData) && in.rowSelected) s |= kGridStateSelRow;
    if ((x & kGridFocusColumnData) && in.column == in.focus.x) s |= kGridStateFocusColumn;
    if ((x & kGridFocusRowData) && in.row == in.focus.y) s |= kGridStateFocusRow;
  } else if (in.code & kGridAreaOuter) {
    const bool rowHeader = GridAreaHorzSide(in.code) != 0;
    // Only the header cell under the mouse gets both bits, and the band kind is compared first, as
    // a row header and a column header may share an index.
    if ((x & kGridHoverOuter) && (x & kGridHoverCellOuter) && hoverOuter && hoverRowHeader == rowHeader &&
        (rowHeader ? in.row == hv.row : in.column == hv.column)) {
      s |= kGridStateHoverColumn | kGridStateHoverRow;
    } else if ((x & kGridHoverData) && hoverData) {
      // The reverse direction: the mouse on a data cell lights the headers of its row and column.
      if (rowHeader && in.row == hv.row && (x & kGridHoverRowOuter)) s |= kGridStateHoverRow;
      if (!rowHeader && in.column == hv.column && (x & kGridHoverColumnOuter)) s |= kGridStateHoverColumn;
    }
    if (!rowHeader && (x & kGridSelColumnOuter) && in.columnSelected) s |= kGridStateSelColumn;
    if (rowHeader && (x & kGridSelRowOuter) && in.rowSelected) s |= kGridStateSelRow;
    if (!rowHeader && (x & kGridFocusColumnOuter) && in.focus.x >= 0 && in.column == in.focus.x)
      s |= kGridStateFocusColumn;
    if (rowHeader && (x & kGridFocusRowOuter) && in.focus.y >= 0 && in.row == in.focus.y)
      s |= kGridStateFocusRow;
  }
  // Set regardless of the cell's area or the style bits.
  if (in.focused) s |= kGridStateFocused;
  return s;
}

// Tells which edge zones of a cell a point lies in; zones holds the widths for left, top, right
// and bottom. With inner from 0 to 100 and widths of 5, x = 4 is in the left zone and x = 95 in
// the right one, while 5 and 94 are in neither. Opposite zones can both be set in a narrow cell.
int GridZoneFlags(const IntRect& inner, int x, int y, const int zones[4]) {
  if (!Contains(inner, x, y)) return 0;
  int f = 0;
  if (int64_t(x) < int64_t(inner.left) + zones[0]) f |= kGridHitLeftZone;
  if (int64_t(y) < int64_t(inner.top) + zones[1]) f |= kGridHitTopZone;
  if (int64_t(x) >= int64_t(inner.right) - zones[2]) f |= kGridHitRightZone;
  if (int64_t(y) >= int64_t(inner.bottom) - zones[3]) f |= kGridHitBottomZone;
  return f;
}

// Gives a shared edge to the item before it: a hit in the left zone of column 3 becomes one in the
// right zone of column 2, so both sides of a divider name the same column. Hits outside the data
// and header areas pass through unchanged.
GridEdgeHit AdjustGridHitEdges(int flags, int column, int row, bool adjust, bool clearStart) {
  GridEdgeHit h{flags, column, row, false};
  if (!(flags & (kGridAreaData | kGridAreaOuter))) return h;
  if (adjust) {
    if ((h.flags & kGridHitLeftZone) && h.column > 0) {
      h.flags = (h.flags & ~kGridHitLeftZone) | kGridHitRightZone;
      --h.column;
      h.moved = true;
    }
    if ((h.flags & kGridHitTopZone) && h.row > 0) {
      h.flags = (h.flags & ~kGridHitTopZone) | kGridHitBottomZone;
      --h.row;
      h.moved = true;
    }
  }
  // Runs after the shift: the first column and row have no neighbour to hand their edge to, so the
  // start zone is simply dropped.
  if (clearStart) {
    if (h.column == 0) h.flags &= ~kGridHitLeftZone;
    if (h.row == 0) h.flags &= ~kGridHitTopZone;
  }
  return h;
}

namespace {

// Without a scroll bar the key does nothing. Callers pass true where an unlimited axis must scroll
// whether or not its bar is shown.
GridKeyResult Scroll(bool horz, int code, bool barShown) {
  GridKeyResult r;
  if (!barShown) return r;
  r.action = GridKeyAction::kScroll;
  r.horz = horz;
  r.scrollCode = code;
  return r;
}

// The arrows and Home/End along columns (horz) or rows, once the target index is known.
GridKeyResult MoveAlong(const GridKeyInput& in, bool horz, int target, int focusCol, int focusRow,
                        bool forced, const IntRect& last) {
  GridKeyResult r;
  // A target equal to the focus is no move, unless forced says that there was no real focus yet.
  const int current = horz ? focusCol : focusRow;
  if (!forced && target == current) return r;
  const uint32_t g = GridGranularity(in.style);
  const uint32_t span = horz ? kGridMultiColumn : kGridMultiRow;
  if (in.modifiers == kGridKeyShift) {
    // Extending needs a style that allows several items on this axis and a range to extend.
    if (!(in.style & span) || !in.hasRanges) return r;
    r.select = GridKeySelect::kExtendLast;
    // Only the far bound moves and the near one stays as the anchor: 2 to 4 with target 1 becomes
    // 2 to 1, reversed on purpose for the next step.
    r.range = last;
    (horz ? r.range.right : r.range.bottom) = target;
  } else if (in.modifiers == kGridKeyPlain) {
    r.select = GridKeySelect::kReplace;
    // When whole columns or rows are selected, the new range keeps the last range's span across
    // the movement. Otherwise it shrinks to one cell on the line of that range's far corner.
    const bool whole = horz ? g == kGridSelectColumns : g == kGridSelectRows;
    if (horz)
      r.range = whole ? IntRect{target, last.top, target, last.bottom}
                      : IntRect{target, last.bottom, target, last.bottom};
    else
      r.range = whole ? IntRect{last.left, target, last.right, target}
                      : IntRect{last.right, target, last.right, target};
  } else {
    // Ctrl+Shift ends here with no action.
    return r;
  }
  r.action = GridKeyAction::kMove;
  r.target = horz ? IntPoint{target, focusRow} : IntPoint{focusCol, target};
  // Scrolls along the movement, and on both axes when single cells are selected, since the focused
  // cell must then be visible both ways.
  r.scrollColumn = horz || g == kGridSelectCells;
  r.scrollRow = !horz || g == kGridSelectCells;
  return r;
}

}  // namespace

// Turns a key press into an action. Tab and Return are settled before the modifier test, so they
// work with any modifier. The other keys depend on the granularity: with none they scroll,
// otherwise they move the focus and the selection.
GridKeyResult GridKeyTarget(const GridKeyInput& in) {
  GridKeyResult r;
  const uint32_t g = GridGranularity(in.style);
  const bool ctrl = in.modifiers == kGridKeyCtrl, shift = in.modifiers == kGridKeyShift;
  const bool plain = in.modifiers == kGridKeyPlain;
  if (in.key == kVkTab) {
    r.action = GridKeyAction::kNextControl;
    r.scrollCode = (in.modifiers & kGridKeyShift) ? 1 : 0;
    return r;
  }
  if (in.key == kVkReturn) {
    r.action = GridKeyAction::kReturn;
    return r;
  }
  // Alt, or a class that is none of the four: not the grid's key.
  if (in.modifiers < kGridKeyPlain || in.modifiers > kGridKeyCtrlShift) {
    r.action = GridKeyAction::kDefault;
    return r;
  }
  // With no full focus, the keys start from index 0 and even a move to 0 counts as one.
  const bool forced = in.focus.x < 0 || in.focus.y < 0;
  const int fc = std::max(in.focus.x, 0), fr = std::max(in.focus.y, 0);
  IntRect last;
  // Without a range to build on, a whole first column or row stands in, so that a replacing move
  // gets the right span.
  if (in.hasRanges)
    last = in.lastRange;
  else if (g == kGridSelectColumns)
    last = {0, 0, 0, std::max(in.rowCount - 1, 0)};
  else if (g == kGridSelectRows)
    last = {0, 0, std::max(in.columnCount - 1, 0), 0};
  const int step = std::max(in.repeat, 1);
  switch (in.key) {
    case kVkLeft:
    case kVkRight:
    case kVkUp:
    case kVkDown: {
      const bool horz = in.key == kVkLeft || in.key == kVkRight;
      const bool back = in.key == kVkLeft || in.key == kVkUp;
      // Arrows scroll when nothing can be selected, with Ctrl, or when they run across whole
      // lines: left and right with row selection, up and down with column selection.
      const bool scrolls = g == 0 || ctrl || (horz ? g == kGridSelectRows : g == kGridSelectColumns);
      if (scrolls) return Scroll(horz, back ? kSbLineBack : kSbLineForward, horz ? in.horzBar : in.vertBar);
      const int count = horz ? in.columnCount : in.rowCount;
      const int mode = horz ? in.horzMode : in.vertMode;
      const int cur = horz ? fc : fr;
      if (mode == kScrollVirtual) {
        // An unlimited axis: its ends are found by scrolling.
        if (back && cur == 0) {
          r = Scroll(horz, kSbLineBack, true);
          return r;
        }
        if (!back && (horz ? in.nextColumnPastEnd : in.nextRowPastEnd)) {
          // At the true end there is nothing left to scroll to, so the key does nothing.
          if (horz ? in.atHorzEnd : in.atVertEnd) return r;
          return Scroll(horz, kSbLineForward, true);
        }
        // Virtual indexes count from the window's edge: before the last (partly) visible item
        // the data scrolls under a focus that keeps its index.
        const int lastVisible = horz ? in.lastVisibleColumn : in.lastVisibleRow;
        if (!back && lastVisible >= 0 && cur >= lastVisible - 1) return Scroll(horz, kSbLineForward, true);
        const int64_t t = back ? std::max<int64_t>(int64_t(cur) - step, 0) : int64_t(cur) + step;
        return MoveAlong(in, horz, ClampToInt(t), fc, fr, forced, last);
      }
      if (count <= 0) return r;
      const int64_t t = back ? int64_t(cur) - step : int64_t(cur) + step;
      // A held key cannot overshoot: index 8 of 10 with a repeat of 5 gives 13, clamped to 9.
      return MoveAlong(in, horz, int(std::clamp<int64_t>(t, 0, count - 1)), fc, fr, forced, last);
    }
    case kVkPrior:
    case kVkNext: {
      const bool up = in.key == kVkPrior;
      const int code = up ? kSbPageBack : kSbPageForward;
      // Paging moves the focus through rows, so without row or cell selection it can only scroll.
      if (g == 0 || g == kGridSelectColumns) {
        if (plain) return Scroll(false, code, in.vertBar);
        if (shift) return g == 0 ? Scroll(true, code, in.horzBar) : Scroll(false, code, in.vertBar);
        return r;
      }
      if (in.rowCount == 0) return r;
      // An unlimited axis ends, as far as the keys know, at the last fully visible row.
      const int lastRow = in.rowCount < 0 ? std::max(in.lastFullRow, 0) : in.rowCount - 1;
      int target;
      if (in.modifiers & kGridKeyCtrl) {
        target = up ? 0 : lastRow;
      } else {
        // The focus first goes to the edge of the page, and only from there does the next press
        // ask for a scroll. With rows 10 to 19 fully visible, Page Down goes from 14 to 19, and
        // from 18 or 19 it asks for one. The scrolled flag keeps the repeated call from asking
        // again.
        if (!in.scrolled && in.vertBar &&
            (up ? fr == in.firstFullRow : (fr == in.lastFullRow || fr == in.lastFullRow - 1))) {
          r.action = GridKeyAction::kScrollThenRetry;
          r.scrollCode = code;
          return r;
        }
        target = up ? in.firstFullRow : in.lastFullRow;
      }
      target = std::clamp(target, 0, std::max(lastRow, 0));
      if (!forced && target == fr) return r;
      // A plain Shift that cannot extend still moves the focus but leaves the selection alone,
      // while the other modifiers replace it.
      if ((shift || in.modifiers == kGridKeyCtrlShift) && (in.style & kGridMultiRow) && in.hasRanges) {
        r.select = GridKeySelect::kExtendLast;
        r.range = last;
        r.range.bottom = target;
      } else if (!shift) {
        r.select = GridKeySelect::kReplace;
        r.range = g == kGridSelectCells ? IntRect{last.right, target, last.right, target}
                                        : IntRect{last.left, target, last.right, target};
      }
      r.action = GridKeyAction::kMove;
      r.target = {fc, target};
      r.scrollRow = true;
      r.scrollColumn = g == kGridSelectCells;
      return r;
    }
    case kVkHome:
    case kVkEnd: {
      const bool home = in.key == kVkHome;
      const int code = home ? kSbStart : kSbEnd;
      // Home and End scroll sideways, or vertically with Ctrl, when there is no selection to move.
      if (g == 0) return ctrl ? Scroll(false, code, in.vertBar) : Scroll(true, code, in.horzBar);
      if (g == kGridSelectCells || g == kGridSelectColumns) {
        if (ctrl) return Scroll(false, code, in.vertBar);
        // An unlimited axis has no last index to move to, so its ends are reached by scrolling.
        if (in.columnCount < 0) return Scroll(true, code, true);
        if (in.columnCount == 0) return r;
        return MoveAlong(in, true, home ? 0 : in.columnCount - 1, fc, fr, forced, last);
      }
      // Row selection mirrors the case above: the plain key runs along the rows and Ctrl scrolls
      // sideways.
      if (ctrl) return Scroll(true, code, in.horzBar);
      if (in.rowCount < 0) return Scroll(false, code, true);
      if (in.rowCount == 0) return r;
      return MoveAlong(in, false, home ? 0 : in.rowCount - 1, fc, fr, forced, last);
    }
    default:
      r.action = GridKeyAction::kDefault;
      return r;
  }
}

}  // namespace kv::toolkit
