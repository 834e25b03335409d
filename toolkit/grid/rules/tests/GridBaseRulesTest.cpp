/*
 * Pins down the arithmetic behind a grid control: area layout, scrolling, edits to the item list,
 * selection, cell highlighting, hit testing and keyboard moves. The functions are called with
 * plain values and their results compared, so no window is involved. Most tests walk a table of
 * cases and stream a name or the inputs, so that a failure identifies its row. Cell ranges are
 * IntRects holding column, row, column, row with both ends included and possibly reversed, while
 * pixel rectangles leave out their right and bottom edges. Several tests reuse one focus, range
 * list or input across calls, so the order of their statements matters.
 */
#include "toolkit/grid/rules/GridBaseRules.h"

#include <gtest/gtest.h>

#include <climits>

namespace kv::toolkit {
namespace {

using Ranges = std::vector<IntRect>;

// Builds the axis that most tests feed to the rules. The modes, as the cases below use them, are 0
// for no scrolling, 1 for pixels, 2 for whole items and 3 for an unlimited axis, which goes with a
// count of -1.
GridAxis Axis(int count, int mode, int def, std::vector<int> extents = {}) {
  GridAxis a;
  a.count = count;
  a.mode = mode;
  a.defaultExtent = def;
  // Without a list the extent callback stays unset and each item has the default extent. The
  // lambda captures the vector by value because the axis outlives this parameter; an index past
  // the list gets extent 0.
  if (!extents.empty())
    a.extent = [extents](int i) { return i < int(extents.size()) ? extents[size_t(i)] : 0; };
  return a;
}

// Maps an area code to a side per direction, -1 for left or top, 0 for the middle and 1 for right
// or bottom, and then back again, so the two mappings must stay inverse.
TEST(GridBaseRules, AreaCodesAndSides) {
  struct Case {
    int code, h, v;
  };
  const Case cases[] = {
      {kGridAreaTop, 0, -1},        {kGridAreaBottom, 0, 1},      {kGridAreaLeft, -1, 0},
      {kGridAreaRight, 1, 0},       {kGridAreaTopLeft, -1, -1},   {kGridAreaTopRight, 1, -1},
      {kGridAreaBottomLeft, -1, 1}, {kGridAreaBottomRight, 1, 1}, {kGridAreaData, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(GridAreaHorzSide(c.code), c.h) << std::hex << c.code;
    EXPECT_EQ(GridAreaVertSide(c.code), c.v) << std::hex << c.code;
    EXPECT_EQ(GridAreaCodeOf(c.h, c.v), c.code) << std::hex << c.code;
  }
}

TEST(GridBaseRules, TheNineAreas) {
  const IntRect client{0, 0, 400, 300};
  // A top row and a left column: the top area starts right of the left area, the corner is
  // their intersection and the data area takes the rest.
  GridAreas a = CalcGridAreas(client, 24, 0, 60, 0);
  // The extents are passed as top, bottom, left, right. With 24 on top and 60 on the left, the top
  // area starts at x = 60 and the left area at y = 24, so neither covers the corner.
  EXPECT_EQ(a.top, (IntRect{60, 0, 400, 24}));
  EXPECT_EQ(a.left, (IntRect{0, 24, 60, 300}));
  EXPECT_EQ(a.topLeft, (IntRect{0, 0, 60, 24}));
  EXPECT_EQ(a.data, (IntRect{60, 24, 400, 300}));
  EXPECT_TRUE(IsEmpty(a.bottom) && IsEmpty(a.right) && IsEmpty(a.topRight) && IsEmpty(a.bottomRight));

  // All four sides: two top rows, one bottom row, one left and one right column.
  a = CalcGridAreas(client, 48, 24, 60, 60);
  // The inner edges come from the far sides: 400 - 60 = 340 and 300 - 24 = 276. The side areas
  // stop there and leave the corners to their own rectangles.
  EXPECT_EQ(a.top, (IntRect{60, 0, 340, 48}));
  EXPECT_EQ(a.bottom, (IntRect{60, 276, 340, 300}));
  EXPECT_EQ(a.left, (IntRect{0, 48, 60, 276}));
  EXPECT_EQ(a.right, (IntRect{340, 48, 400, 276}));
  EXPECT_EQ(a.topRight, (IntRect{340, 0, 400, 48}));
  EXPECT_EQ(a.bottomLeft, (IntRect{0, 276, 60, 300}));
  EXPECT_EQ(a.bottomRight, (IntRect{340, 276, 400, 300}));
  EXPECT_EQ(a.data, (IntRect{60, 48, 340, 276}));
  EXPECT_EQ(GridAreaRect(a, kGridAreaBottomRight), a.bottomRight);

  // A client too small for its outer areas: the bottom and right areas are pushed out past it
  // instead of overlapping the top and left ones; the data area is empty.
  a = CalcGridAreas({0, 0, 100, 50}, 40, 30, 70, 60);
  // The right area would start at 100 - 60 = 40, left of the left area's edge at 70, so it starts
  // at 70 and keeps its width, ending at 130. Likewise the bottom would start at 50 - 30 = 20, is
  // held at 40 and ends at 70.
  EXPECT_EQ(a.top, (IntRect{70, 0, 70, 40}));
  EXPECT_EQ(a.bottom, (IntRect{70, 40, 70, 70}));
  EXPECT_EQ(a.right, (IntRect{70, 40, 130, 40}));
  EXPECT_TRUE(IsEmpty(a.data));

  // Extents near INT_MAX clamp instead of wrapping.
  a = CalcGridAreas({0, 0, 100, 100}, INT_MAX, 0, 0, 0);
  EXPECT_EQ(a.top.bottom, INT_MAX);
  EXPECT_EQ(a.data.top, INT_MAX);
}

TEST(GridBaseRules, ExtentsAreSummedIn64Bits) {
  // 100,000 rows of 32,767 pixels would wrap an int.
  GridAxis rows = Axis(100000, 1, 32767);
  // The true sum is 3,276,700,000, above INT_MAX at 2,147,483,647. With no callback set, this call
  // covers the uniform extent.
  EXPECT_EQ(GridItemsExtent(rows, 100000), INT_MAX);
  EXPECT_EQ(GridScrollTotal(rows), INT_MAX);
  // Same extents through the callback, so item by item summing has to clamp as well.
  rows.extent = [](int) { return 32767; };
  EXPECT_EQ(GridItemsExtent(rows, 100000), INT_MAX);
  EXPECT_EQ(GridItemsExtent(rows, 3), 3 * 32767);
  // A count outside 0 to the axis count yields 0 rather than being cut back to the nearest valid
  // one.
  EXPECT_EQ(GridItemsExtent(rows, -1), 0);
  EXPECT_EQ(GridItemsExtent(rows, 100001), 0);
  // Only the finished total may be clamped: clamping along the way and then adding -5 would give
  // INT_MAX - 5.
  EXPECT_EQ(SumGridExtents({INT_MAX, INT_MAX, -5}), INT_MAX);

  struct Case {
    const char* name;
    GridAxis axis;
    int total;
  };
  // The total is in the unit the axis scrolls by: pixels sum to 10 + 20 + 30 = 60, while item mode
  // answers with the count, 7, whatever the extents are.
  const Case cases[] = {{"none", Axis(5, 0, 60), 0},
                        {"pixels", Axis(3, 1, 60, {10, 20, 30}), 60},
                        {"items", Axis(7, 2, 60), 7},
                        {"unlimited", Axis(-1, 3, 60), INT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(GridScrollTotal(c.axis), c.total) << c.name;
}

// A span holds the first item, the last item and the coordinate where the first one starts, which
// is the origin plus the items before it minus the scroll position.
TEST(GridBaseRules, VisibleRangeInPixelMode) {
  struct Case {
    const char* name;
    GridAxis axis;
    int pos, length;
    GridVisibleSpan span;
  };
  // Scrolled to 70 with length 100, the view covers 70 to 170. Column 1 spans 50 to 100 and column
  // 3 starts at 150, so the span is 1 to 3, starting at 100 + 50 - 70 = 80. An empty answer is
  // first 0 and last -1, so a loop from first to last does nothing.
  const Case cases[] = {
      {"from the start", Axis(10, 1, 0, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}), 0, 120, {0, 2, 100}},
      {"scrolled into a column",
       Axis(10, 1, 0, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}),
       70,
       100,
       {1, 3, 80}},
      {"uneven extents", Axis(4, 1, 0, {10, 200, 10, 10}), 15, 20, {1, 1, 95}},
      {"a column ending at the position counts",
       Axis(10, 1, 0, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}),
       50,
       10,
       {0, 1, 50}},
      {"past the end", Axis(2, 1, 0, {50, 50}), 500, 100, {0, -1, 0}},
      {"no columns", Axis(0, 1, 50), 0, 100, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GridPixelVisibleRange(c.axis, c.pos, 100, c.length), c.span) << c.name;
    // The uniform shortcut answers as the walk does.
    if (c.axis.extent && c.axis.count > 0 && c.axis.extent(0) == 50 && c.axis.count == 10) {
      GridAxis u = c.axis;
      u.extent = nullptr;
      u.defaultExtent = 50;
      EXPECT_EQ(GridPixelVisibleRange(u, c.pos, 100, c.length), c.span) << c.name << " (uniform)";
    }
  }
  // 100,000 uniform rows deep down the grid answer at once.
  const GridVisibleSpan deep = GridPixelVisibleRange(Axis(100000, 1, 24), 24 * 90000 + 5, 0, 240);
  // Row 90000 starts at 2,160,000, five pixels before the position, hence the start of -5. The
  // view ends at 2,160,245, inside row 90010, which begins at 2,160,240.
  EXPECT_EQ(deep, (GridVisibleSpan{90000, 90010, -5}));
}

// Covers how many items fit a page and how far to scroll to show an item. The distance is in the
// axis's own unit, items or pixels, and negative means back towards the start.
TEST(GridBaseRules, ItemsPerPageAndEnsureVisible) {
  const GridAxis items = Axis(10, 2, 0, {30, 30, 30, 30, 30, 30, 30, 30, 30, 30});
  // Only whole items count: three take 90 of the 100 pixels and a fourth would need 120.
  EXPECT_EQ(GridItemsPerPage(items, 0, 100, 1), 3);
  // Near the end the page is filled with items before the position.
  EXPECT_EQ(GridItemsPerPage(items, 9, 100, 1), 3);
  // The last argument gives the direction of counting; here it runs backwards from item 5.
  EXPECT_EQ(GridItemsPerPage(items, 5, 100, -1), 3);
  EXPECT_EQ(GridItemsPerPage(items, 0, 10, 1), 1);  // never less than one
  // A zero default extent never divides.
  EXPECT_EQ(GridItemsPerPage(Axis(-1, 3, 0), 0, 100, 1), 1);
  // Five items without width all fit, so the count of the axis is the limit. The unlimited axis
  // above has no such limit and answers 1.
  EXPECT_EQ(GridItemsPerPage(Axis(5, 2, 0), 0, 100, 1), 5);

  struct Case {
    const char* name;
    GridAxis axis;
    int index, first, last, pos, length, d;
  };
  // In item mode, showing item 7 in 100 pixels leaves room for items 5, 6 and 7, so the first item
  // moves from 0 to 5. In pixel mode, item 1 starts at 30, so from position 95 the distance is
  // -65; item 5 ends at 180, so the view must move by 180 - 100 = 80. The uniform axis stops on a
  // column boundary instead: three whole columns fit, column 3 becomes the first, and the distance
  // is 3 * 30 = 90.
  const Case cases[] = {
      {"visible", items, 2, 0, 2, 0, 100, 0},
      {"item mode, before", items, 1, 3, 5, 3, 100, -2},
      {"item mode, after: counts back", items, 7, 0, 2, 0, 100, 5},
      {"pixel mode, before", Axis(10, 1, 0, {30, 30, 30, 30, 30, 30, 30, 30, 30, 30}), 1, 3, 5, 95, 100, -65},
      {"pixel mode, after", Axis(10, 1, 0, {30, 30, 30, 30, 30, 30, 30, 30, 30, 30}), 5, 0, 3, 0, 100, 80},
      {"uniform pixels, whole columns", Axis(10, 1, 30), 5, 0, 3, 0, 100, 90},
      {"mode 0 never scrolls", Axis(10, 0, 30), 9, 0, 3, 0, 100, 0},
      {"unlimited never scrolls here", Axis(-1, 3, 30), 9, 0, 3, 0, 100, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GridEnsureVisibleDistance(c.axis, c.index, c.first, c.last, c.pos, c.length), c.d) << c.name;
  // Adds the extents of items 2, 3 and 4 to the origin; the end index 5 is left out, as the result
  // is where item 5 starts.
  EXPECT_EQ(GridSpanStart(100, 2, 5, [](int i) { return i * 10; }), 100 + 20 + 30 + 40);
}

// Removal takes the item count, mode, position, number to remove and whether the axis is the
// columns. It returns how many items went, or -1 when refused. Focus and ranges are changed in
// place, along the chosen axis only unless the focused item itself goes.
TEST(GridBaseRules, InsertAndRemoveKeepFocusAndRangesInStep) {
  // Three columns, remove from 1 to the end: two go; the focus on column 2 is reset and a
  // range over 0..2 shrinks to 0..0.
  IntPoint focus{2, 4};
  Ranges ranges{{0, 0, 2, 3}};
  // A number of -1 means everything from the position on, here columns 1 and 2.
  EXPECT_EQ(GridRemoveItems(3, 2, 1, -1, true, focus, ranges), 2);
  EXPECT_EQ(focus, (IntPoint{-1, -1}));
  EXPECT_EQ(ranges, (Ranges{{0, 0, 0, 3}}));

  // Removing everything clears both.
  focus = {1, 1};
  ranges = {{0, 0, 1, 1}, {2, 2, 2, 2}};
  EXPECT_EQ(GridRemoveItems(3, 2, 0, 3, true, focus, ranges), 3);
  EXPECT_EQ(focus, (IntPoint{-1, -1}));
  EXPECT_TRUE(ranges.empty());

  // Rows: a focus after the run moves down; a range wholly inside goes; bounds after move down;
  // a reversed range keeps its direction.
  focus = {3, 8};
  ranges = {{0, 2, 0, 3}, {0, 1, 5, 1}, {1, 9, 1, 4}};
  // Rows 2 and 3 go. The first range lies wholly in them and is dropped, row 1 is untouched, and
  // the reversed range 9 to 4 becomes 7 to 2 without being normalized.
  EXPECT_EQ(GridRemoveItems(10, 2, 2, 2, false, focus, ranges), 2);
  EXPECT_EQ(focus, (IntPoint{3, 6}));
  EXPECT_EQ(ranges, (Ranges{{0, 1, 5, 1}, {1, 7, 1, 2}}));

  // Refusals: unlimited axis, a negative count other than -1, a position past the end.
  focus = {1, 1};
  ranges = {{0, 0, 1, 1}};
  // The copy allows one check after all four calls that a refused removal changed neither the
  // ranges nor the focus.
  const Ranges before = ranges;
  EXPECT_EQ(GridRemoveItems(3, 3, 0, 1, true, focus, ranges), -1);
  EXPECT_EQ(GridRemoveItems(3, 2, 0, -2, true, focus, ranges), -1);
  EXPECT_EQ(GridRemoveItems(3, 2, 3, 1, true, focus, ranges), -1);
  EXPECT_EQ(GridRemoveItems(3, 2, -1, 1, true, focus, ranges), -1);
  EXPECT_EQ(ranges, before);
  EXPECT_EQ(focus, (IntPoint{1, 1}));

  // Inserting at the end (negative position) appends and moves nothing.
  int f = 2;
  ranges = {{0, 0, 2, 0}};
  GridInsertResult ins = GridInsertItems(3, 2, -1, 2, true, f, ranges);
  EXPECT_TRUE(ins.ok);
  EXPECT_EQ(ins.newCount, 5);
  EXPECT_EQ(ins.position, 3);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(ranges, (Ranges{{0, 0, 2, 0}}));
  // Inserting before moves what is at or after the position.
  ins = GridInsertItems(3, 2, 1, 2, true, f, ranges);
  // Two columns inserted at 1 push column 2 to 4. The range keeps its start at 0 while its end
  // moves, so a range spanning the insertion point grows over the new columns.
  EXPECT_EQ(f, 4);
  EXPECT_EQ(ranges, (Ranges{{0, 0, 4, 0}}));
  // Refused in turn: an unlimited mode, a negative number to insert, a negative item count, and a
  // new count of INT_MAX + 1, which an int cannot hold.
  EXPECT_FALSE(GridInsertItems(3, 3, 0, 1, true, f, ranges).ok);
  EXPECT_FALSE(GridInsertItems(3, 2, 0, -1, true, f, ranges).ok);
  EXPECT_FALSE(GridInsertItems(-1, 2, 0, 1, true, f, ranges).ok);
  EXPECT_FALSE(GridInsertItems(INT_MAX - 1, 2, 0, 2, true, f, ranges).ok);
}

// A column or row of -1 stands for the whole line, and -1 for both matches nothing. Plain
// selection needs one covering range; toggling selection needs an odd number of them.
TEST(GridBaseRules, SelectionQueries) {
  // The third range is reversed on both axes and covers columns 3 to 4 and rows 4 to 5, so cell
  // 3,5 must be found in it.
  const Ranges r{{0, 0, 2, 1}, {1, 1, 1, 3}, {4, 5, 3, 4}};
  struct Case {
    int column, row, count;
    bool plain, toggling;
  };
  // Cell 1,1 lies in two ranges, so it is selected plainly but not under toggling. Column 1 as a
  // whole also meets two ranges, yet is selected under toggling because cell 1,0 is covered once:
  // a line cannot be judged by the parity of its range count.
  const Case cases[] = {
      {0, 0, 1, true, true},  {1, 1, 2, true, false},   {1, 2, 1, true, true},
      {3, 5, 1, true, true},  {5, 5, 0, false, false},  {1, -1, 2, true, true},
      {-1, 1, 2, true, true}, {-1, 9, 0, false, false}, {-1, -1, 0, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountGridRangesAt(r, c.column, c.row), c.count) << c.column << "," << c.row;
    EXPECT_EQ(IsGridCellSelected(r, false, c.column, c.row), c.plain) << c.column << "," << c.row;
    EXPECT_EQ(IsGridCellSelected(r, true, c.column, c.row), c.toggling) << c.column << "," << c.row;
  }
  // Toggling: the same cell twice is unselected; a whole column is selected where some cell of
  // it is covered an odd number of times.
  const Ranges twice{{2, 2, 2, 2}, {2, 2, 2, 2}};
  EXPECT_FALSE(IsGridCellSelected(twice, true, 2, 2));
  EXPECT_FALSE(IsGridCellSelected(twice, true, 2, -1));
  EXPECT_TRUE(IsGridCellSelected(twice, false, 2, 2));
  const Ranges overlap{{0, 0, 0, 9}, {0, 0, 0, 9}, {0, 5, 0, 5}};
  // Row 5 is covered three times and the other rows twice, so one odd cell is enough for the
  // column.
  EXPECT_TRUE(IsGridCellSelected(overlap, true, 0, -1));
  const Ranges even{{0, 0, 0, 4}, {0, 5, 0, 9}, {0, 0, 0, 9}};
  // The first two ranges together cover the same ten rows as the third, so each cell is covered
  // exactly twice although the column meets three ranges.
  EXPECT_FALSE(IsGridCellSelected(even, true, 0, -1));
  EXPECT_FALSE(IsGridCellSelected({}, false, 0, 0));

  // Searching: down column 2 from the start, on from a row, backwards, and refusals.
  const Ranges s{{2, 3, 2, 4}, {0, 7, 5, 7}};
  // The third argument chooses between searching down a column and along a row, the fourth between
  // forwards and backwards. The starting cell is excluded, so going on from row 4 finds 7 and
  // going on from row 7 finds nothing. A start of -1 begins before the first cell, or after the
  // last one when searching backwards. The final two arguments are the column and row counts,
  // which is why column 6 of 6 is refused.
  EXPECT_EQ(FindGridSelectedCell(s, false, false, true, 2, -1, 6, 10), 3);
  EXPECT_EQ(FindGridSelectedCell(s, false, false, true, 2, 4, 6, 10), 7);
  EXPECT_EQ(FindGridSelectedCell(s, false, false, true, 2, 7, 6, 10), -1);
  EXPECT_EQ(FindGridSelectedCell(s, false, false, false, 2, -1, 6, 10), 7);
  EXPECT_EQ(FindGridSelectedCell(s, false, true, true, -1, 7, 6, 10), 0);
  EXPECT_EQ(FindGridSelectedCell(s, false, true, false, 3, 7, 6, 10), 2);
  EXPECT_EQ(FindGridSelectedCell(s, false, false, true, 6, -1, 6, 10), -1);
  EXPECT_EQ(FindGridSelectedCell(s, false, false, true, 1, -1, 6, 10), 7);
}

// A whole row or column under toggling ranges is answered from the ranges' spans; the answers
// are those of testing each cell of each covering range one by one.
TEST(GridBaseRules, TogglingLinesAnswerAsCellByCell) {
  // A fixed seed makes each run produce the same ranges, so a reported round can be reproduced.
  // The arithmetic is unsigned because its overflow is meant to wrap.
  uint32_t seed = 12345;
  const auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    // Uses the upper bits because the low bits of such a generator repeat after very short cycles.
    return int((seed >> 16) % uint32_t(n));
  };
  for (int round = 0; round < 300; ++round) {
    Ranges r;
    // Zero to six ranges on a 12 by 12 grid overlap often enough to mix odd and even cover. The
    // corners are drawn independently, so many ranges come out reversed, and braces fix the order
    // of the four draws.
    for (int k = next(7); k > 0; --k) r.push_back({next(12), next(12), next(12), next(12)});
    for (int line = 0; line < 12; ++line) {
      bool column = false, row = false;
      for (const IntRect& range : r) {
        // The loops below run upwards and need ordered bounds, while the functions under test
        // still get the ranges as drawn.
        const IntRect n = NormalizeGridRange(range);
        // Visiting only cells inside some range suffices, as an uncovered cell has count 0 and can
        // never be odd. A cell under several ranges is checked repeatedly without changing the
        // result.
        for (int i = n.top; i <= n.bottom; ++i)
          if (line >= n.left && line <= n.right && CountGridRangesAt(r, line, i) % 2) column = true;
        for (int i = n.left; i <= n.right; ++i)
          if (line >= n.top && line <= n.bottom && CountGridRangesAt(r, i, line) % 2) row = true;
      }
      EXPECT_EQ(IsGridCellSelected(r, true, line, -1), column) << round << " column " << line;
      EXPECT_EQ(IsGridCellSelected(r, true, -1, line), row) << round << " row " << line;
    }
  }
}

// The two flags ask for a split into single columns and into single rows. Pieces take the place of
// their range in the list, in ascending order even if the range was reversed.
TEST(GridBaseRules, SplittingRanges) {
  Ranges r{{0, 0, 0, 0}, {3, 1, 1, 2}};
  ASSERT_TRUE(SplitGridRanges(r, true, false));
  EXPECT_EQ(r, (Ranges{{0, 0, 0, 0}, {1, 1, 1, 2}, {2, 1, 2, 2}, {3, 1, 3, 2}}));
  ASSERT_TRUE(SplitGridRanges(r, false, true));
  // The single cell stays one range, and each of the three columns splits into two rows: 1 + 3 * 2
  // = 7.
  EXPECT_EQ(r.size(), 7u);
  EXPECT_EQ(r[1], (IntRect{1, 1, 1, 1}));
  EXPECT_EQ(r[2], (IntRect{1, 2, 1, 2}));
  // A split that would make millions of ranges is refused whole.
  Ranges big{{0, 0, INT_MAX - 1, 0}};
  // The range is INT_MAX columns wide. Refusal has to come before any change to the list, which
  // the next check confirms.
  EXPECT_FALSE(SplitGridRanges(big, true, true));
  EXPECT_EQ(big, (Ranges{{0, 0, INT_MAX - 1, 0}}));
}

// The state is a set of bits: 0x1 and 0x2 for a hovered column and row, 0x4 and 0x8 for a selected
// column and row, 0x10 and 0x20 for a focused column and row, and 0x40 for the grid having the
// focus. Each bit also needs its style flag, with separate flags for data cells and outer cells.
TEST(GridBaseRules, CellStateFlags) {
  const uint32_t hoverRowCol = kGridHoverData | kGridHoverCellData | kGridHoverRowData | kGridHoverColumnData;
  const GridHoverInfo dataHover{kGridAreaData, 2, 3};
  const GridHoverInfo rowHeaderHover{kGridAreaLeft, 0, 3};
  struct Case {
    const char* name;
    uint32_t ex;
    int code, column, row;
    GridHoverInfo hover;
    int state;
  };
  // Hover is matched per direction. Cell 5,3 shares only row 3 with the hovered cell 2,3 and gets
  // 0x2. The hovered cell itself depends on the cell flag alone: with just the row flag it gets 0,
  // not 0x2. Left and right headers of one row count as the same header, so hovering one lights
  // both.
  const Case cases[] = {
      {"the hovered cell", hoverRowCol, kGridAreaData, 2, 3, dataHover, 0x3},
      {"its row", hoverRowCol, kGridAreaData, 5, 3, dataHover, 0x2},
      {"its column", hoverRowCol, kGridAreaData, 2, 7, dataHover, 0x1},
      {"elsewhere", hoverRowCol, kGridAreaData, 1, 1, dataHover, 0},
      {"no cell highlight without 0x40", kGridHoverData | kGridHoverRowData, kGridAreaData, 2, 3, dataHover,
       0},
      {"a row header hovered lights its row", kGridHoverOuter | kGridHoverCellOuter | kGridHoverRowData,
       kGridAreaData, 4, 3, rowHeaderHover, 0x2},
      {"the hovered header itself", kGridHoverOuter | kGridHoverCellOuter, kGridAreaLeft, 0, 3,
       rowHeaderHover, 0x3},
      {"the right header of the same row", kGridHoverOuter | kGridHoverCellOuter, kGridAreaRight, 0, 3,
       rowHeaderHover, 0x3},
      {"a row header of a hovered data row", kGridHoverData | kGridHoverRowOuter, kGridAreaLeft, 0, 3,
       dataHover, 0x2},
      {"a column header of a hovered data column", kGridHoverData | kGridHoverColumnOuter, kGridAreaTop, 2, 1,
       dataHover, 0x1},
      {"a corner gets nothing", 0xFFFF, kGridAreaTopLeft, -1, -1, dataHover, 0},
  };
  for (const Case& c : cases) {
    GridCellStateInput in;
    in.styleEx = c.ex;
    in.code = c.code;
    in.column = c.column;
    in.row = c.row;
    in.hover = c.hover;
    EXPECT_EQ(GridCellState(in), c.state) << c.name;
  }
  // Selection and focus, with the focused flag.
  GridCellStateInput in;
  in.styleEx = kGridSelColumnData | kGridSelRowData | kGridFocusColumnData | kGridFocusRowData;
  in.column = 1;
  in.row = 2;
  in.focus = {1, 2};
  in.columnSelected = in.rowSelected = true;
  in.focused = true;
  // Column 1 and row 2 are both selected and focused, so both directions contribute, and the
  // focused flag adds 0x40.
  EXPECT_EQ(GridCellState(in), 0x4 | 0x8 | 0x10 | 0x20 | 0x40);
  in.styleEx = kGridSelRowOuter | kGridFocusColumnOuter;
  in.code = kGridAreaTop;  // a column header: row flags do not apply
  in.focused = false;
  // The selection flag is for rows and the focus flag for columns, so a column header takes only
  // 0x10. The same input as a row header takes only 0x8.
  EXPECT_EQ(GridCellState(in), 0x10);
  in.code = kGridAreaLeft;
  EXPECT_EQ(GridCellState(in), 0x8);
}

TEST(GridBaseRules, HitZonesAndEdges) {
  // Zone widths in pixels, one for each side. They are measured inwards, so the left zone covers x
  // from 100 to 102 and the right zone 157 to 159; x = 160 is already outside.
  const int zones[4] = {3, 3, 3, 3};
  const IntRect inner{100, 50, 160, 74};
  struct Case {
    int x, y, flags;
  };
  const Case cases[] = {{102, 60, kGridHitLeftZone},
                        {103, 60, 0},
                        {157, 60, kGridHitRightZone},
                        {156, 60, 0},
                        {130, 50, kGridHitTopZone},
                        {130, 73, kGridHitBottomZone},
                        {100, 50, kGridHitLeftZone | kGridHitTopZone},
                        {99, 60, 0},
                        {160, 60, 0}};
  for (const Case& c : cases) EXPECT_EQ(GridZoneFlags(inner, c.x, c.y, zones), c.flags) << c.x << "," << c.y;

  // Column 3's left zone is column 2's right zone; column 0's is cleared with clearStart.
  EXPECT_EQ(AdjustGridHitEdges(kGridAreaData | kGridHitLeftZone, 3, 5, true, false),
            (GridEdgeHit{kGridAreaData | kGridHitRightZone, 2, 5, true}));
  EXPECT_EQ(AdjustGridHitEdges(kGridAreaData | kGridHitLeftZone, 3, 5, false, true),
            (GridEdgeHit{kGridAreaData | kGridHitLeftZone, 3, 5, false}));
  // There is no cell before column 0 or row 0, so clearing removes both zone flags and leaves the
  // indices alone, and nothing counts as moved.
  EXPECT_EQ(AdjustGridHitEdges(kGridAreaData | kGridHitLeftZone | kGridHitTopZone, 0, 0, true, true),
            (GridEdgeHit{kGridAreaData, 0, 0, false}));
  EXPECT_EQ(AdjustGridHitEdges(kGridAreaTop | kGridHitTopZone, 4, 1, true, false),
            (GridEdgeHit{kGridAreaTop | kGridHitBottomZone, 4, 0, true}));
  // A corner is no cell: nothing moves.
  EXPECT_EQ(AdjustGridHitEdges(kGridAreaTopLeft, -1, -1, true, true),
            (GridEdgeHit{kGridAreaTopLeft, -1, -1, false}));

  EXPECT_TRUE(IsGridHitCell(kGridAreaData, 0, 0));
  EXPECT_FALSE(IsGridHitCell(kGridAreaData, -1, 0));
  EXPECT_FALSE(IsGridHitCell(kGridAreaTopLeft, 0, 0));
  bool rowHeader = false;
  // The flag is written for both kinds of header, true for left and right and false for top and
  // bottom; the last call shows that the pointer may be omitted.
  EXPECT_TRUE(IsGridOuterCell(kGridAreaRight, 0, 4, &rowHeader));
  EXPECT_TRUE(rowHeader);
  EXPECT_TRUE(IsGridOuterCell(kGridAreaBottom, 4, 0, &rowHeader));
  EXPECT_FALSE(rowHeader);
  EXPECT_FALSE(IsGridOuterCell(kGridAreaBottom, -1, 0));
}

// Virtual keys and scroll codes as the system numbers them.
constexpr int kTab = 0x09, kReturn = 0x0D, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
              kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;

// The key rules only decide: they return an action with its target, selection and scroll data, and
// leave applying it to the caller. Each case overrides part of a common base input.
TEST(GridBaseRules, KeyTargets) {
  GridKeyInput base;
  base.style = kGridSelectCells;
  base.columnCount = 30;
  base.rowCount = 200;
  base.horzBar = base.vertBar = true;
  base.focus = {3, 10};
  base.hasRanges = true;
  // The last range matches the focused cell, so Shift+Down can extend it from 3,10 to 3,11 by
  // moving its end.
  base.lastRange = {3, 10, 3, 10};
  base.firstFullRow = 5;
  base.lastFullRow = 20;

  struct Case {
    const char* name;
    int key, modifiers, repeat;
    uint32_t style;
    IntPoint focus;
    int firstFull, lastFull;
    bool scrolled;
    GridKeyResult want;
  };
  const GridKeyResult none;
  auto move = [](IntPoint t, GridKeySelect sel, IntRect range, bool col, bool row) {
    GridKeyResult r;
    r.action = GridKeyAction::kMove;
    r.target = t;
    r.select = sel;
    r.range = range;
    r.scrollColumn = col;
    r.scrollRow = row;
    return r;
  };
  // The same codes serve both directions: 0 and 1 go a line back or forward, 3 a page forward, 6
  // to the start and 7 to the end.
  auto scroll = [](bool horz, int code) {
    GridKeyResult r;
    r.action = GridKeyAction::kScroll;
    r.horz = horz;
    r.scrollCode = code;
    return r;
  };
  // Page Down from the last full row has no target until the view has moved. The caller scrolls,
  // then asks again with the new full rows and scrolled set, as the case after it does: with full
  // rows 20 to 35 the target becomes 35.
  GridKeyResult retry;
  retry.action = GridKeyAction::kScrollThenRetry;
  retry.scrollCode = 3;
  GridKeyResult tabBack;
  tabBack.action = GridKeyAction::kNextControl;
  tabBack.scrollCode = 1;
  GridKeyResult ret;
  ret.action = GridKeyAction::kReturn;
  const uint32_t cells = kGridSelectCells, rows = kGridSelectRows;
  // Repeats are applied in one step and clamped: 198 + 3 would be 201, so the target is 199, the
  // last of 200 rows. Already at 199, the key yields no action, not a move to the same place.
  // Without a focus, Down counts from row 0 and reaches row 1.
  const Case cases[] = {
      {"Shift+Down without 0x800", kDown, kGridKeyShift, 1, cells, {3, 10}, 5, 20, false, none},
      {"Shift+Down with 0x800 extends",
       kDown,
       kGridKeyShift,
       1,
       cells | kGridMultiRow,
       {3, 10},
       5,
       20,
       false,
       move({3, 11}, GridKeySelect::kExtendLast, {3, 10, 3, 11}, true, true)},
      {"Down x3",
       kDown,
       kGridKeyPlain,
       3,
       cells,
       {3, 10},
       5,
       20,
       false,
       move({3, 13}, GridKeySelect::kReplace, {3, 13, 3, 13}, true, true)},
      {"Down x3 clamped",
       kDown,
       kGridKeyPlain,
       3,
       cells,
       {3, 198},
       5,
       20,
       false,
       move({3, 199}, GridKeySelect::kReplace, {3, 199, 3, 199}, true, true)},
      {"Down at the last row", kDown, kGridKeyPlain, 1, cells, {3, 199}, 5, 20, false, none},
      {"Down without a focus lands on row 1",
       kDown,
       kGridKeyPlain,
       1,
       cells,
       {-1, -1},
       5,
       20,
       false,
       move({0, 1}, GridKeySelect::kReplace, {3, 1, 3, 1}, true, true)},
      {"Ctrl+Right scrolls a line", kRight, kGridKeyCtrl, 1, cells, {3, 10}, 5, 20, false, scroll(true, 1)},
      {"Left in whole-rows mode scrolls",
       kLeft,
       kGridKeyPlain,
       1,
       rows,
       {3, 10},
       5,
       20,
       false,
       scroll(true, 0)},
      {"Up without selection scrolls", kUp, kGridKeyPlain, 1, 0, {3, 10}, 5, 20, false, scroll(false, 0)},
      {"Page Down to the last full row",
       kNext,
       kGridKeyPlain,
       1,
       cells,
       {3, 10},
       5,
       20,
       false,
       move({3, 20}, GridKeySelect::kReplace, {3, 20, 3, 20}, true, true)},
      {"Page Down at the last full row scrolls first",
       kNext,
       kGridKeyPlain,
       1,
       cells,
       {3, 20},
       5,
       20,
       false,
       retry},
      {"... then moves",
       kNext,
       kGridKeyPlain,
       1,
       cells,
       {3, 20},
       20,
       35,
       true,
       move({3, 35}, GridKeySelect::kReplace, {3, 35, 3, 35}, true, true)},
      {"Ctrl+Page Down to the last row",
       kNext,
       kGridKeyCtrl,
       1,
       cells,
       {3, 10},
       5,
       20,
       false,
       move({3, 199}, GridKeySelect::kReplace, {3, 199, 3, 199}, true, true)},
      {"Page Up whole rows",
       kPrior,
       kGridKeyPlain,
       1,
       rows,
       {3, 10},
       5,
       20,
       false,
       move({3, 5}, GridKeySelect::kReplace, {3, 5, 3, 5}, false, true)},
      {"Page Down without selection scrolls",
       kNext,
       kGridKeyPlain,
       1,
       0,
       {3, 10},
       5,
       20,
       false,
       scroll(false, 3)},
      {"Ctrl+Home scrolls to the top",
       kHome,
       kGridKeyCtrl,
       1,
       cells,
       {3, 10},
       5,
       20,
       false,
       scroll(false, 6)},
      {"Home to column 0",
       kHome,
       kGridKeyPlain,
       1,
       cells,
       {3, 10},
       5,
       20,
       false,
       move({0, 10}, GridKeySelect::kReplace, {0, 10, 0, 10}, true, true)},
      {"End whole rows to the last row",
       kEnd,
       kGridKeyPlain,
       1,
       rows,
       {3, 10},
       5,
       20,
       false,
       move({3, 199}, GridKeySelect::kReplace, {3, 199, 3, 199}, false, true)},
      {"Ctrl+End whole rows scrolls right",
       kEnd,
       kGridKeyCtrl,
       1,
       rows,
       {3, 10},
       5,
       20,
       false,
       scroll(true, 7)},
      {"Home without selection scrolls left",
       kHome,
       kGridKeyPlain,
       1,
       0,
       {3, 10},
       5,
       20,
       false,
       scroll(true, 6)},
      {"Shift+Tab", kTab, kGridKeyShift, 1, cells, {3, 10}, 5, 20, false, tabBack},
      {"Return", kReturn, kGridKeyPlain, 1, cells, {3, 10}, 5, 20, false, ret},
  };
  for (const Case& c : cases) {
    GridKeyInput in = base;
    in.key = c.key;
    in.modifiers = c.modifiers;
    in.repeat = c.repeat;
    in.style = c.style;
    in.focus = c.focus;
    in.firstFullRow = c.firstFull;
    in.lastFullRow = c.lastFull;
    in.scrolled = c.scrolled;
    // In whole-rows mode the existing selection spans all 30 columns, so the base range of a
    // single cell would not fit.
    if (c.style == rows) in.lastRange = {0, 10, 29, 10};
    GridKeyResult want = c.want;
    if (c.style == rows && want.select == GridKeySelect::kReplace)
      want.range = {0, want.target.y, 29, want.target.y};
    EXPECT_EQ(GridKeyTarget(in), want) << c.name;
  }
  // Scrolls need their bar; other keys fall to the default handling.
  GridKeyInput in = base;
  in.key = kRight;
  in.modifiers = kGridKeyCtrl;
  in.horzBar = false;
  // Without the horizontal bar the key still belongs to the grid but does nothing, which differs
  // from kDefault for keys it does not handle.
  EXPECT_EQ(GridKeyTarget(in).action, GridKeyAction::kNone);
  in.key = 'A';
  EXPECT_EQ(GridKeyTarget(in).action, GridKeyAction::kDefault);
  in.key = kNext;
  in.modifiers = -1;  // Alt
  EXPECT_EQ(GridKeyTarget(in).action, GridKeyAction::kDefault);

  // An unlimited row axis: Up at row 0 and Down at the edge of the view scroll a line; Down
  // with the next row past the end of the data scrolls only while the data has more.
  in = base;
  // From here on one input is changed step by step, so each check inherits the settings above it.
  // The vertical bar is off, yet scrolls are still expected: the unlimited axis does not depend on
  // it.
  in.rowCount = -1;
  in.vertMode = 3;
  in.vertBar = false;
  in.lastVisibleRow = 12;
  in.key = kUp;
  in.focus = {3, 0};
  EXPECT_EQ(GridKeyTarget(in).action, GridKeyAction::kScroll);
  EXPECT_EQ(GridKeyTarget(in).scrollCode, 0);
  in.key = kDown;
  // The next row, 12, is the last visible one, so the view scrolls instead of the focus moving.
  // From row 5 the next row is 6, well inside the view, and the focus moves.
  in.focus = {3, 11};
  EXPECT_EQ(GridKeyTarget(in).action, GridKeyAction::kScroll);
  EXPECT_EQ(GridKeyTarget(in).scrollCode, 1);
  in.focus = {3, 5};
  EXPECT_EQ(GridKeyTarget(in).target, (IntPoint{3, 6}));
  in.nextRowPastEnd = true;
  EXPECT_EQ(GridKeyTarget(in).action, GridKeyAction::kScroll);
  // Both flags are needed to stop: a next row past the end still scrolls until the view is at the
  // end too.
  in.atVertEnd = true;
  EXPECT_EQ(GridKeyTarget(in).action, GridKeyAction::kNone);
  // Ctrl+Page Down there ends at the last fully visible row, not at INT_MAX.
  in.key = kNext;
  in.modifiers = kGridKeyCtrl;
  in.lastFullRow = 11;
  EXPECT_EQ(GridKeyTarget(in).target, (IntPoint{3, 11}));
}

}  // namespace
}  // namespace kv::toolkit
