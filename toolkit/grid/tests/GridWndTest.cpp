// The grid window over a data provider: where grid coordinates live in the provider, outer
// counts that edit their own block, counts from the provider, extents from header cells,
// sorting by header keys with the sort marks, and header drops that move or remove items while
// the focus and the ranges follow.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "toolkit/grid/CSolGridWnd.h"
#include "toolkit/grid/data/CSolGCE.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/data/CSolGridDataProviderMemory.h"
#include "toolkit/grid/data/tests/GridTestCells.h"
#include "toolkit/grid/rules/GridBaseRules.h"
#include "toolkit/grid/tests/GridTestSupport.h"

namespace grid_wnd_test {

namespace rules = kv::toolkit;

// Reads the provider pointer as it stands. GetDataProvider would make a provider on the first
// call, so a test that asks whether one exists yet has to go through this class.
class TestGridWnd : public CSolGridWnd {
public:
  CSolGridDataProvider* Provider() const { return m_pDataProvider; }
};

// A cell the provider holds at a provider position, marked with user data.
CSolGridCell* Mark(CSolGridDataProvider* provider, ULONG column, ULONG row, DWORD_PTR mark) {
  // A null result passes through unmarked, so a caller that uses the returned pointer or reads the
  // mark back relies on the position lying inside the provider's current totals.
  CSolGridCell* cell = provider->GetCell(column, row, RUNTIME_CLASS(CSolGridCell), false, true);
  if (cell) cell->SetUserData(mark);
  return cell;
}

// Three fresh grids are used because a provider, once made, stays: each one reaches the creation
// by a different route, namely the getter, a cell lookup on an empty grid and a change of an outer
// count.
TEST(GridWnd, TheProviderIsMadeOnFirstUse) {
  TestGridWnd a;
  EXPECT_EQ(a.Provider(), nullptr);
  EXPECT_NE(a.GetDataProvider(), nullptr);
  TestGridWnd b;
  b.GetCellAt(0, 0, 0, 0);
  EXPECT_NE(b.Provider(), nullptr);
  TestGridWnd c;
  c.SetTopOuterRowCount(1, FALSE);
  EXPECT_NE(c.Provider(), nullptr);
  EXPECT_EQ(c.GetGridStyle(), 0x1E0090u);
}

// A provider of virtual rows that says whether data follows and records the ranges it is asked
// to fetch, which it may refuse.
class VirtualRows : public CSolGridDataProviderMemory {
public:
  BOOL OnAtDataEnd(BOOL) override { return atEnd; }
  BOOL CacheVisibleRange(const CSolScrollItemCacheInfo& previous,
                         const CSolScrollItemCacheInfo& next) override {
    // The request is recorded before the answer is given, so refused ranges also end up in the
    // list.
    asked.emplace_back(previous, next);
    return refuse ? FALSE : TRUE;
  }
  BOOL atEnd = TRUE, refuse = FALSE;
  std::vector<std::pair<CSolScrollItemCacheInfo, CSolScrollItemCacheInfo>> asked;
};

// On a virtual axis the provider says whether more data follows, and the last row must be shown
// whole; it fetches what scrolls into view, without the parts of axes that are not virtual, and
// a refusal keeps the grid where it was.
TEST(GridWnd, VirtualRowsAskTheProvider) {
  // Declared ahead of the grids, so it is destroyed after them: locals go in reverse order, and
  // the parent window outlives the grid objects.
  TestFrame frame;
  // Rows of an extent that leaves the bottom one cut, rows made before the axis turns virtual.
  auto make = [&](TestGridWnd& grid, VirtualRows* rows, int count) {
    grid.SetDataProvider(rows);
    ASSERT_TRUE(grid.Create(&frame.wnd, CRect(0, 0, 300, 200), 1, rules::kGridSelectCells | 0x9,
                            WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
    ASSERT_TRUE(grid.InsertColumns(0, 2, FALSE));
    ASSERT_TRUE(grid.InsertRows(0, count, FALSE));
    const int height = grid.GetDataRect().Height();
    ASSERT_GT(height, 40);
    // The height must not be a multiple of the row extent, or no row would be cut. A height of 184
    // is 8 * 23, so 24 is taken and leaves 16 pixels for a partial row; a height of 200 keeps 23
    // and also leaves 16. The first height that both divide is 552, far above this window's 200.
    grid.SetDefaultRowExtent(height % 23 ? 23 : 24, FALSE);
    grid.SetVertScrollMode(rules::kScrollVirtual, TRUE);
    grid.UpdateScrollBars();
  };
  TestGridWnd grid;
  auto* rows = new VirtualRows;
  make(grid, rows, 50);
  EXPECT_TRUE(grid.IsVirtualAtEnd(TRUE)) << "the horizontal axis is not virtual";
  EXPECT_FALSE(grid.IsVirtualAtEnd(FALSE)) << "the bottom row is cut";
  // Both conditions are needed for the end: here the provider reports more data, and above it
  // reported none while the bottom row was cut. Either one alone gives FALSE.
  rows->atEnd = FALSE;
  EXPECT_FALSE(grid.IsVirtualAtEnd(FALSE));
  rows->atEnd = TRUE;

  // Setting up the grid has already made it ask for ranges. They are dropped so that what is
  // recorded next comes from the scroll message.
  ASSERT_FALSE(rows->asked.empty());
  rows->asked.clear();
  grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_FALSE(rows->asked.empty()) << "the new range is fetched";
  bool movedOne = false;
  // Emptying the horizontal part of a copy must change nothing, which proves that part was empty
  // already. One line down from the top should also ask for a range starting at row 1.
  for (const auto& [previous, next] : rows->asked) {
    CSolScrollItemCacheInfo h = next;
    h.EmptyH();
    EXPECT_EQ(h, next) << "the pixel axis is left out";
    movedOne = movedOne || next.m_nPosV == 1;
  }
  EXPECT_TRUE(movedOne);
  // The position is taken after the accepted scroll, so the refused one is compared with row 1 and
  // not with the starting point.
  const CPoint before = grid.GetScrollPosPair();
  rows->refuse = TRUE;
  grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(grid.GetScrollPosPair(), before) << "a refused range moves nothing";
  rows->refuse = FALSE;

  // Three rows leave the data's far corner empty: the end is shown.
  TestGridWnd few;
  // Three rows of at most 24 pixels take 72, well short of the 200-pixel window, and this provider
  // keeps its default answer that no data follows.
  make(few, new VirtualRows, 3);
  EXPECT_TRUE(few.IsVirtualAtEnd(FALSE));
}

// The provider holds one table with the outer blocks in front, so a data position is offset by the
// outer counts: column 2 + c and row 1 + r here.
TEST(GridWnd, GridCoordinatesMapBehindTheOuterBlocks) {
  TestGridWnd grid;
  ASSERT_TRUE(grid.InsertColumns(0, 3, FALSE));
  ASSERT_TRUE(grid.InsertRows(0, 4, FALSE));
  grid.SetLeftOuterColumnCount(2, FALSE);
  grid.SetTopOuterRowCount(1, FALSE);
  CSolGridDataProvider* provider = grid.GetDataProvider();
  EXPECT_EQ(provider->GetColumnTotal(), 5u);
  EXPECT_EQ(provider->GetRowTotal(), 5u);
  // Data row 3 is provider row 1 + 3.
  CSolGridCell* data = Mark(provider, 2, 4, 1);
  // Left outer column 1 keeps its number, while data row 3 becomes provider row 1 + 3 = 4. For the
  // top cell below it is the other way round: data column 2 becomes 2 + 2 = 4 and row 0 stays.
  CSolGridCell* left = Mark(provider, 1, 4, 2);
  CSolGridCell* top = Mark(provider, 4, 0, 3);
  EXPECT_EQ(grid.GetCellAt(0, 3, 0, 0), data);
  EXPECT_EQ(grid.GetLeftOuterCell(1, 3), left);
  EXPECT_EQ(grid.GetCell(2, 0), top);
  EXPECT_EQ(grid.GetCellAt(0, 3, -1, -1), nullptr) << "a corner names no cell";
  EXPECT_EQ(grid.GetCellAt(3, 0, 0, 0), nullptr) << "past the data columns";
  EXPECT_EQ(grid.GetCellAt(-1, 0, 0, 0), nullptr);
  EXPECT_EQ(grid.GetLeftOuterCell(2, 0), nullptr) << "past the left block";
}

// Provider rows run top block, bottom block, data. A changed outer count must insert or remove
// rows within its own block, or data rows would be lost or shifted into a header.
TEST(GridWnd, OuterCountsEditTheirOwnBlock) {
  TestGridWnd grid;
  ASSERT_TRUE(grid.InsertRows(0, 2, FALSE));
  ASSERT_TRUE(grid.InsertColumns(0, 1, FALSE));
  grid.SetTopOuterRowCount(2, FALSE);
  CSolGridDataProvider* provider = grid.GetDataProvider();
  ASSERT_EQ(provider->GetRowTotal(), 4u);
  // Marks 10 and 11 fall on the two top rows, 12 and 13 on the data rows.
  for (ULONG row = 0; row < 4; ++row) Mark(provider, 0, row, 10 + row);
  grid.SetTopOuterRowCount(1, FALSE);
  ASSERT_EQ(provider->GetRowTotal(), 3u);
  EXPECT_EQ(provider->GetCell(0, 0)->GetUserData(), 10u);
  EXPECT_EQ(provider->GetCell(0, 1)->GetUserData(), 12u) << "provider row 1 (the second top row) went";
  EXPECT_EQ(grid.GetRowCount(), 2);
  // The rows now run 10, two new ones, 12, 13, so data row 0 is found at provider row 1 + 2 = 3.
  grid.SetBottomOuterRowCount(2, FALSE);
  EXPECT_EQ(provider->GetRowTotal(), 5u);
  EXPECT_EQ(provider->GetCell(0, 3)->GetUserData(), 12u) << "bottom rows go after the top block";
  EXPECT_EQ(grid.GetCellAt(0, 0, 0, 0)->GetUserData(), 12u);
}

TEST(GridWnd, CountsFromTheProviderRefuseInserts) {
  TestGridWnd grid;
  ASSERT_TRUE(grid.InsertColumns(0, 3, FALSE));
  grid.SetLeftOuterColumnCount(1, FALSE);
  // The provider has 1 + 3 = 4 columns, so inserting at 4 appends. Its total becomes 6 behind the
  // grid's back, which gives 6 - 1 = 5 once the grid counts from it.
  grid.GetDataProvider()->InsertColumns(4, 2);
  EXPECT_EQ(grid.GetColumnCount(), 3) << "the stored count";
  grid.ModifyScrollStyleEx(rules::kGridCountsFromProvider, 0, FALSE);
  EXPECT_EQ(grid.GetColumnCount(), 5) << "the provider's total less the outer columns";
  EXPECT_FALSE(grid.InsertColumns(0, 1, FALSE));
  EXPECT_EQ(grid.RemoveColumns(0, 1, FALSE), 0);
}

TEST(GridWnd, ExtentsComeFromHeaderCells) {
  TestGridWnd grid;
  ASSERT_TRUE(grid.InsertColumns(0, 3, FALSE));
  ASSERT_TRUE(grid.InsertRows(0, 3, FALSE));
  grid.SetTopOuterRowCount(1, FALSE);
  CSolGridCell* header = grid.GetCell(1, 0, &CSolGCE<CSolGridCell>::classCSolGCE, TRUE);
  ASSERT_NE(header, nullptr);
  // The second argument picks the value: 0 the current extent, -1 the minimum, 1 the maximum. The
  // column's full extent adds the spacing on both sides, 50 + 2 + 3 = 55.
  header->SetExtent(50, 0);
  header->SetExtent(20, -1);
  header->SetExtent(90, 1);
  header->SetExtentSpacing(2, FALSE);
  header->SetExtentSpacing(3, TRUE);
  int before = -1, after = -1;
  EXPECT_EQ(grid.GetColumnExtent(1, before, after), 55);
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 3);
  EXPECT_EQ(grid.GetColumnExtent(0, before, after), grid.GetDefaultColumnExtent()) << "no header cell";
  int mn = 0, mx = 0;
  EXPECT_TRUE(grid.GetColumnExtentLimits(1, mn, mx));
  EXPECT_EQ(mn, 20);
  EXPECT_EQ(mx, 90);
  grid.ApplyTrackedExtent(TRUE, 1, 200);
  INT current = 0;
  header->GetExtent(current, 0);
  EXPECT_EQ(current, 90) << "clamped to the header's maximum";

  // With uniform columns a resize changes the default extent, so every column.
  grid.ModifyScrollStyle(rules::kGridUniformColumns, 0, FALSE);
  grid.ApplyTrackedExtent(TRUE, 2, 80);
  EXPECT_EQ(grid.GetDefaultColumnExtent(), 80);
  // Column 1 also reports 80, although its header cell was left with an extent of 90 and spacing
  // of its own.
  for (int column = 0; column < 3; ++column) EXPECT_EQ(grid.GetColumnExtent(column, before, after), 80);
  EXPECT_TRUE(grid.GetColumnExtentLimits(0, mn, mx));
  EXPECT_EQ(mn, 2);
  EXPECT_EQ(mx, 32767);
}

// Reads the column in the grid's current row order. A missing cell still adds an empty text, so
// the result has one entry per row and can be compared with a whole expected list.
std::vector<CString> ColumnTexts(CSolGridWnd& grid, int column) {
  std::vector<CString> texts;
  for (int row = 0; row < grid.GetRowCount(); ++row) {
    CString text;
    if (CSolGridCell* cell = grid.GetCellAt(column, row, 0, 0)) cell->GetText(text);
    texts.push_back(text);
  }
  return texts;
}

TEST(GridWnd, HeaderKeysSortAscendingThenDescendingWithTheirMarks) {
  TestGridWnd grid;
  ASSERT_TRUE(grid.InsertColumns(0, 2, FALSE));
  ASSERT_TRUE(grid.InsertRows(0, 3, FALSE));
  grid.SetTopOuterRowCount(1, FALSE);
  grid.SetLeftOuterColumnCount(1, FALSE);
  const LPCWSTR texts[] = {L"b", L"c", L"a"};
  for (int row = 0; row < 3; ++row)
    grid.GetCellAt(1, row, 0, 0, RUNTIME_CLASS(GridTestTextCell), TRUE)->SetText(texts[row], 0);
  grid.SetFocusCell(nullptr, CPoint(1, 0), FALSE, FALSE, FALSE, FALSE);

  CSolGridDataSortOrder byColumn1;
  byColumn1.Add(1, TRUE);
  ASSERT_TRUE(grid.SortBy(FALSE, byColumn1, FALSE, TRUE, FALSE));
  EXPECT_EQ(ColumnTexts(grid, 1), (std::vector<CString>{L"a", L"b", L"c"}));
  // This pointer is used again after the next two sorts, so the header cell object has to survive
  // them.
  CSolGridCell* header = grid.GetCell(1, 0);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetStyle() & 0x300000, 0x100000u) << "sorted, ascending";
  CSolGridDataSortOrder current;
  ASSERT_TRUE(grid.GetCurrentSortOrder(FALSE, current));
  ASSERT_EQ(current.GetCount(), 1);
  // With one left outer column, the provider's own index for this key would be 2.
  EXPECT_EQ(current.GetAt(0).index, 1) << "grid indexes, not the provider's";

  // The same order object is passed again; repeating the current key is what turns the direction
  // round.
  ASSERT_TRUE(grid.SortBy(FALSE, byColumn1, FALSE, TRUE, FALSE));
  EXPECT_EQ(ColumnTexts(grid, 1), (std::vector<CString>{L"c", L"b", L"a"}));
  EXPECT_EQ(header->GetStyle() & 0x300000, 0x300000u) << "sorted, descending";

  CSolGridDataSortOrder byColumn0;
  byColumn0.Add(0, TRUE);
  ASSERT_TRUE(grid.SortBy(FALSE, byColumn0, FALSE, TRUE, FALSE));
  EXPECT_EQ(header->GetStyle() & 0x300000, 0u) << "the old key's mark is cleared";
  CSolGridDataSortOrder twice;
  twice.Add(0, TRUE);
  twice.Add(0, TRUE);
  EXPECT_FALSE(grid.SortBy(FALSE, twice, FALSE, TRUE, FALSE)) << "an invalid order";
}

// Row 0 of each data column carries 100 plus its starting index, so the marks show where a column
// went. The grid has no window: the drops are given as ready-made hit records.
struct DropFixture : ::testing::Test {
  TestGridWnd grid;
  void SetUp() override {
    ASSERT_TRUE(grid.InsertColumns(0, 5, FALSE));
    ASSERT_TRUE(grid.InsertRows(0, 2, FALSE));
    grid.SetTopOuterRowCount(1, FALSE);
    grid.SetLeftOuterColumnCount(1, FALSE);
    for (int column = 0; column < 5; ++column)
      grid.GetCellAt(column, 0, 0, 0, RUNTIME_CLASS(CSolGridCell), TRUE)->SetUserData(100 + column);
  }
  static GridHitTestRecord Header(int column, bool farHalf) {
    GridHitTestRecord rec;
    rec.m_nColumn = column;
    rec.m_nRow = 0;
    rec.m_nFlags = rules::kGridAreaTop | (farHalf ? rules::kGridHitFarHalf : 0);
    return rec;
  }
  // The cell is used without a null check, so the column must exist and its row 0 cell must have
  // been made in SetUp.
  DWORD_PTR MarkAt(int column) { return grid.GetCellAt(column, 0, 0, 0)->GetUserData(); }
};

// The far half of column 2 means "before column 3". Taking column 0 out first shifts the rest
// left, so it lands at index 2 and the marks read 101, 102, 100, 103, 104.
TEST_F(DropFixture, ADropOnTheFarHalfMovesBeforeTheNextAndTheFocusAndRangesFollow) {
  grid.SetFocusCell(nullptr, CPoint(1, 1), FALSE, FALSE, FALSE, FALSE);
  // Selection rectangles include their right and bottom cells: this one is column 0, rows 0 to 1,
  // and it must come back as column 2 on both sides.
  grid.SelectRange(CRect(0, 0, 0, 1), TRUE, FALSE, FALSE);
  ASSERT_TRUE(grid.OnOuterCellDropped(Header(0, false), Header(2, true)));
  EXPECT_EQ(MarkAt(2), 100u) << "column 0 now stands before the old column 3";
  EXPECT_EQ(MarkAt(0), 101u);
  EXPECT_EQ(MarkAt(3), 103u);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(0, 1));
  CRect range;
  ASSERT_TRUE(grid.GetSelectionRange(range, TRUE, 0));
  EXPECT_EQ(range.left, 2);
  EXPECT_EQ(range.right, 2);
}

// For source column 2, the insertion points before 2 and before 3 both leave the order as it is.
// The three drops name these points from the left neighbour, the right neighbour and the column
// itself.
TEST_F(DropFixture, DropsBesideTheSourceMoveNothing) {
  EXPECT_FALSE(grid.OnOuterCellDropped(Header(2, false), Header(1, true)));
  EXPECT_FALSE(grid.OnOuterCellDropped(Header(2, false), Header(3, false)));
  EXPECT_FALSE(grid.OnOuterCellDropped(Header(2, false), Header(2, true)));
  for (int column = 0; column < 5; ++column) EXPECT_EQ(MarkAt(column), DWORD_PTR(100 + column));
}

TEST_F(DropFixture, ADropOutsideRemovesOnlyWhenAsked) {
  EXPECT_FALSE(grid.OnOuterCellDroppedOutside(Header(1, false)));
  EXPECT_EQ(grid.GetColumnCount(), 5);
  grid.ModifyGridStyleEx(CSolGridWnd::kDropOutsideRemovesColumn, 0, FALSE);
  EXPECT_TRUE(grid.OnOuterCellDroppedOutside(Header(1, false)));
  EXPECT_EQ(grid.GetColumnCount(), 4);
  EXPECT_EQ(MarkAt(1), 102u);
}

// Drop targets are found from pixel positions, so this test needs a created window with its layout
// settled, unlike the drops above.
TEST(GridWnd, DropTargetsOnARealWindow) {
  TestFrame frame{CRect(40, 40, 560, 400)};
  TestGridWnd grid;
  ASSERT_TRUE(grid.Create(&frame.wnd, CRect(0, 0, 480, 320), 7, rules::kGridSelectCells,
                          WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
  ASSERT_TRUE(grid.InsertColumns(0, 4, FALSE));
  ASSERT_TRUE(grid.InsertRows(0, 4, FALSE));
  grid.SetTopOuterRowCount(2, FALSE);
  grid.SetLeftOuterColumnCount(1, FALSE);
  grid.UpdateScrollBars();
  grid.UpdateWindow();
  PumpMessages();
  CRect outer, inner;
  int vc = 0, vr = 0;
  // The last index before the rectangles tells the areas apart: -1 takes row 1 of the top block,
  // the source's own row, and 0 further down takes data row 1.
  ASSERT_TRUE(grid.GetCellRect(2, 1, 0, -1, outer, inner, vc, vr));
  GridHitTestRecord source;
  source.m_nColumn = 0;
  source.m_nRow = 1;
  source.m_nFlags = rules::kGridAreaTop;
  GridHitTestRecord target;
  grid.HitTestDropTarget(source, target, inner.right - 2, inner.top + 2);
  EXPECT_EQ(target.m_nColumn, 2);
  EXPECT_TRUE(target.m_nFlags & rules::kGridHitFarHalf);
  // The same record is passed in while it still holds the hit on column 2, so a miss has to clear
  // it.
  grid.HitTestDropTarget(source, target, inner.left + 2, inner.top - 3);  // header row 0: another row
  EXPECT_TRUE(target.IsEmpty());
  ASSERT_TRUE(grid.GetCellRect(2, 1, 0, 0, outer, inner, vc, vr));
  grid.HitTestDropTarget(source, target, inner.left + 2, inner.top + 2);  // a data cell
  EXPECT_TRUE(target.IsEmpty());
  grid.DestroyWindow();
}

}  // namespace grid_wnd_test
