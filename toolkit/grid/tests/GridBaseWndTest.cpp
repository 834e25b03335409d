// The grid base window on a real window: geometry kept in step by inserts and removals, the
// paint walk's cell states and default look probed on screen, hit testing with edges, the
// selection and focus operations, hovering with tips, resizing and selecting with the mouse
// (the inverted tracking line erased on every way out), and the keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <tuple>
#include <vector>

#include "GuiHarness.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/grid/CSolGridBaseWnd.h"
#include "toolkit/grid/rules/GridBaseRules.h"
#include "toolkit/grid/tests/GridTestSupport.h"

namespace grid_base_wnd_test {

namespace rules = kv::toolkit;

constexpr DWORD kOwnBars = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL;

// Pumps the queue until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > ms) return false;
    PumpMessages();
    ::Sleep(1);
  }
  return true;
}

struct PaintedCell {
  int column, row, area, state;
};

class TestGrid : public CSolGridBaseWnd {
public:
  std::vector<PaintedCell> painted;
  int applied = 0;
  int appliedExtent = -1;
  int appliedIndex = -1;
  BOOL appliedColumns = FALSE;
  int maxExtent = 0x7FFF;
  bool cancelWhileApplying = false;
  int pastEndRow = INT_MAX;  // rows from here on lie past the end of virtual data
  bool refuseFocus = false;
  int tooltips = 0;
  int expands = 0;
  DWORD expandTick = 0;
  DWORD tipTick = 0;

  void PaintCell(CDC& dc, int vc, int vr, int c, int r, const CRect& o, const CRect& i, const CRect& range,
                 int area, int state) override {
    painted.push_back({c, r, area, state});
    CSolGridBaseWnd::PaintCell(dc, vc, vr, c, r, o, i, range, area, state);
  }
  void ApplyTrackedExtent(BOOL bColumns, int index, int extent) override {
    ++applied;
    // A cancel sent from inside the cancel that finishes the resize is refused.
    if (cancelWhileApplying) SendMessage(WM_CANCELMODE);
    appliedColumns = bColumns;
    appliedIndex = index;
    appliedExtent = extent;
  }
  BOOL GetColumnExtentLimits(int, int& mn, int& mx) override {
    mn = 0;
    mx = maxExtent;
    return TRUE;
  }
  BOOL OnFocusChanging(const CPoint&, CPoint&, BOOL&, BOOL&, BOOL&, BOOL&) override { return !refuseFocus; }
  BOOL IsRowPastEnd(int nRow, LPARAM) override { return nRow >= pastEndRow; }
  BOOL IsVirtualAtBegin(BOOL bHorz) override {
    return AxisMode(bHorz) == 3 ? FALSE : CSolGridBaseWnd::IsVirtualAtBegin(bHorz);
  }
  BOOL IsVirtualAtEnd(BOOL bHorz) override {
    return AxisMode(bHorz) == 3 ? FALSE : CSolGridBaseWnd::IsVirtualAtEnd(bHorz);
  }
  BOOL ShowCellTooltip(const GridHitTestRecord&) override {
    ++tooltips;
    return TRUE;
  }
  BOOL ShowCellExpand(const GridHitTestRecord& rec, UINT nDelay) override {
    if (nDelay) {
      tipTick = ::GetTickCount();
      return CSolGridBaseWnd::ShowCellExpand(rec, nDelay);
    }
    ++expands;
    expandTick = ::GetTickCount();
    m_wndExpand.Activate(rec.m_rcInner, this, CSolContentExpandWnd::kResetFlags);
    return TRUE;
  }
  CRect Cell(int c, int r, int h = 0, int v = 0) {
    CRect o, i;
    int vc, vr;
    return GetCellRect(c, r, h, v, o, i, vc, vr) ? o : CRect(0, 0, 0, 0);
  }
};

// A grid of 30 × 200 cells with two top outer rows, one bottom, one left and one right.
struct GridFixture : ::testing::Test {
  TestFrame frame{CRect(40, 40, 560, 400)};
  TestGrid grid;
  void SetUp() override { Make(rules::kGridSelectCells | 0x000A); }
  void Make(DWORD style, int columns = 30, int rows = 200) {
    if (grid.m_hWnd) grid.DestroyWindow();
    ASSERT_TRUE(grid.Create(&frame.wnd, CRect(0, 0, 480, 320), 7, style, kOwnBars));
    grid.SetColumnCount(columns, FALSE);
    grid.SetRowCount(rows, FALSE);
    grid.SetTopOuterRowCount(2, FALSE);
    grid.SetBottomOuterRowCount(1, FALSE);
    grid.SetLeftOuterColumnCount(1, FALSE);
    grid.SetRightOuterColumnCount(1, FALSE);
    grid.UpdateScrollBars();
    grid.Redraw();
    grid.UpdateWindow();
    PumpMessages();
  }
  void Repaint() {
    grid.painted.clear();
    grid.InvalidateRect(nullptr, TRUE);
    grid.UpdateWindow();
  }
  int Press(UINT msg, CPoint pt, WPARAM keys = 0) {
    return int(grid.SendMessage(msg, keys, MAKELPARAM(pt.x, pt.y)));
  }
  static void SetKeys(bool ctrl, bool shift) {
    BYTE state[256];
    ::GetKeyboardState(state);
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_MENU] = 0;
    state[VK_LBUTTON] = state[VK_RBUTTON] = state[VK_MBUTTON] = 0;
    ::SetKeyboardState(state);
  }
  void TearDown() override { SetKeys(false, false); }
};

// The window's client area as painted, kept as a PNG in the screenshot folder for a look.
void Shot(CWnd& w, const wchar_t* name) {
  CRect rc;
  w.GetClientRect(&rc);
  kvgui::Image image;
  image.width = rc.Width();
  image.height = rc.Height();
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = image.width;
  bi.bmiHeader.biHeight = -image.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HDC wdc = ::GetDC(w.m_hWnd);
  const HDC mdc = ::CreateCompatibleDC(wdc);
  const HBITMAP bmp = ::CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = ::SelectObject(mdc, bmp);
  ::BitBlt(mdc, 0, 0, image.width, image.height, wdc, 0, 0, SRCCOPY);
  ::GdiFlush();
  const uint32_t* px = static_cast<const uint32_t*>(bits);
  image.pixels.assign(px, px + size_t(image.width) * size_t(image.height));
  for (uint32_t& p : image.pixels) p &= 0xFFFFFF;
  ::SelectObject(mdc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mdc);
  ::ReleaseDC(w.m_hWnd, wdc);
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/" + name);
}

TEST_F(GridFixture, InsertAndRemoveKeepFocusAndRangesInStep) {
  grid.SetColumnCount(3, FALSE);
  grid.SetFocusCell(nullptr, CPoint(2, 1), FALSE, FALSE, FALSE, FALSE);
  grid.SelectRange(CRect(0, 0, 2, 1), TRUE, FALSE, FALSE);
  EXPECT_EQ(grid.RemoveColumns(1, -1, TRUE), 2);
  EXPECT_EQ(grid.GetColumnCount(), 1);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(-1, -1));
  CRect r;
  ASSERT_TRUE(grid.GetSelectionRange(r, TRUE, 0));
  EXPECT_EQ(r, CRect(0, 0, 0, 1));
  EXPECT_EQ(grid.RemoveColumns(0, 1, TRUE), 1);
  EXPECT_EQ(grid.GetSelectionRangeCount(), 0);

  grid.SetColumnCount(3, FALSE);
  grid.SetFocusCell(nullptr, CPoint(2, 1), FALSE, FALSE, FALSE, FALSE);
  grid.SelectRange(CRect(0, 0, 2, 1), TRUE, FALSE, FALSE);
  EXPECT_TRUE(grid.InsertColumns(-1, 2, TRUE));
  EXPECT_EQ(grid.GetColumnCount(), 5);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(2, 1));
  ASSERT_TRUE(grid.GetSelectionRange(r, TRUE, 0));
  EXPECT_EQ(r, CRect(0, 0, 2, 1));

  // An unlimited column count is horizontal mode 3, where both refuse; 5 brings mode 2 back.
  grid.SetColumnCount(-1, TRUE);
  EXPECT_EQ(grid.GetHorzScrollMode(), 3);
  EXPECT_FALSE(grid.InsertColumns(0, 1, FALSE));
  EXPECT_EQ(grid.RemoveColumns(0, 1, FALSE), 0);
  grid.SetColumnCount(5, TRUE);
  EXPECT_EQ(grid.GetHorzScrollMode(), 2);
  // Other negative counts are refused.
  EXPECT_EQ(grid.SetColumnCount(-7, TRUE), 5);
  EXPECT_EQ(grid.GetColumnCount(), 5);
}

TEST_F(GridFixture, OuterExtentsAndTheAreas) {
  EXPECT_EQ(grid.GetOuterColumnExtent(TRUE, 0, TRUE), 60);
  EXPECT_EQ(grid.GetOuterRowExtent(TRUE, 1, TRUE), 24);
  CRect client;
  grid.GetClientRect(&client);
  const CRect data = grid.GetDataRect();
  EXPECT_EQ(data, CRect(60, 48, client.right - 60, client.bottom - 24));
  EXPECT_EQ(grid.m_rcTop, CRect(60, 0, client.right - 60, 48));
  EXPECT_EQ(grid.m_rcTopLeft, CRect(0, 0, 60, 48));
  EXPECT_EQ(grid.m_rcTopLeft.right, grid.m_rcLeft.right);
  EXPECT_EQ(grid.m_rcTopLeft.bottom, grid.m_rcTop.bottom);
  // Without data rows the outer columns take no width.
  grid.SetRowCount(0, TRUE);
  EXPECT_EQ(grid.GetOuterColumnExtent(TRUE, 0, TRUE), 0);
  EXPECT_EQ(grid.GetDataRect().left, 0);
  grid.SetRowCount(200, TRUE);
  // A fully visible column neither scrolls nor fails.
  const int pos = grid.GetScrollPos(SB_HORZ, FALSE);
  EXPECT_TRUE(grid.EnsureColumnVisible(1, TRUE));
  EXPECT_EQ(grid.GetScrollPos(SB_HORZ, FALSE), pos);
  // A column far to the right scrolls into view, whole.
  EXPECT_TRUE(grid.EnsureColumnVisible(20, TRUE));
  const CRect cell = grid.Cell(20, grid.GetVisibleItemRange().top);
  EXPECT_FALSE(cell.IsRectEmpty());
  EXPECT_LE(cell.right, grid.GetDataRect().right);
  EXPECT_FALSE(grid.EnsureColumnVisible(30, FALSE));
}

TEST_F(GridFixture, PaintingStatesAndTheWalkOrder) {
  // Empty: the areas' backgrounds only.
  grid.SetColumnCount(0, TRUE);
  grid.SetRowCount(0, TRUE);
  Repaint();
  EXPECT_TRUE(grid.painted.empty());
  Shot(grid, L"grid-base-empty.png");

  // Hover states of a data cell with extended 0x1 | 0x40 | 0x4 | 0x10.
  grid.SetColumnCount(30, FALSE);
  grid.SetRowCount(200, TRUE);
  grid.ModifyScrollStyleEx(0x1 | 0x40 | 0x4 | 0x10, 0, TRUE);
  grid.m_hover.m_nFlags = rules::kGridAreaData;
  grid.m_hover.m_nColumn = 2;
  grid.m_hover.m_nRow = 3;
  Repaint();
  int self = -1, row = -1, column = -1, other = -1;
  for (const PaintedCell& p : grid.painted) {
    if (p.area != rules::kGridAreaData) continue;
    const int s = p.state & ~rules::kGridStateFocused;
    if (p.column == 2 && p.row == 3)
      self = s;
    else if (p.row == 3)
      row = s;
    else if (p.column == 2)
      column = s;
    else
      other = s;
  }
  Shot(grid, L"grid-base-hover-states.png");
  EXPECT_EQ(self, 0x3);
  EXPECT_EQ(row, 0x2);
  EXPECT_EQ(column, 0x1);
  EXPECT_EQ(other, 0);
  grid.m_hover.Reset();

  // Style 0x100 in horizontal pixel mode still walks row by row: the first two data cells
  // painted share a row.
  grid.ModifyScrollStyle(0x100 | 0x1, 0x3, TRUE);
  Repaint();
  std::vector<PaintedCell> data;
  for (const PaintedCell& p : grid.painted)
    if (p.area == rules::kGridAreaData) data.push_back(p);
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(data[0].row, data[1].row);
  // In item modes the same style walks column by column.
  grid.ModifyScrollStyle(0x100 | 0x2, 0x3, TRUE);
  Repaint();
  data.clear();
  for (const PaintedCell& p : grid.painted)
    if (p.area == rules::kGridAreaData) data.push_back(p);
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(data[0].column, data[1].column);
}

// The colour of a client pixel of a window, as painted.
COLORREF Pixel(CWnd& w, int x, int y) {
  const HDC dc = ::GetDC(w.m_hWnd);
  const COLORREF c = ::GetPixel(dc, x, y);
  ::ReleaseDC(w.m_hWnd, dc);
  return c;
}

TEST_F(GridFixture, SelectedCellsOfAnUnfocusedGridAndTheFocusRectangle) {
  grid.SelectRange(CRect(1, 1, 1, 1), TRUE, FALSE, TRUE);
  ::SetFocus(nullptr);
  Repaint();
  const CRect c = grid.Cell(1, 1);
  const COLORREF face = grid.GetColor(COLOR_BTNFACE);
  EXPECT_NE(Pixel(grid, c.CenterPoint().x, c.CenterPoint().y), face);
  Shot(grid, L"grid-base-unfocused-plain.png");
  grid.ModifyScrollStyle(rules::kGridSelectUnfocused, 0, TRUE);
  Repaint();
  EXPECT_EQ(Pixel(grid, c.CenterPoint().x, c.CenterPoint().y), face);
  Shot(grid, L"grid-base-unfocused-0x2000000.png");

  // In cells mode with grid lines the focus rectangle stops short of the line pixels.
  grid.ModifyScrollStyle(rules::kGridHorzLines | rules::kGridVertLines, rules::kGridSelectUnfocused, TRUE);
  grid.SetFocus();
  grid.SetFocusCell(nullptr, CPoint(2, 2), FALSE, FALSE, TRUE, TRUE);
  Repaint();
  const CRect f = grid.Cell(2, 2);
  Shot(grid, L"grid-base-focus-rect.png");
  const COLORREF line = grid.GetColor(COLOR_BTNFACE);
  for (int x = f.left; x < f.right; ++x) EXPECT_EQ(Pixel(grid, x, f.bottom - 1), line) << x;
  for (int y = f.top; y < f.bottom; ++y) EXPECT_EQ(Pixel(grid, f.right - 1, y), line) << y;
}

TEST_F(GridFixture, CornersArePaintedOnlyWhenAskedAndOpenWhileDataIsUnderThem) {
  const COLORREF face = grid.GetColor(COLOR_BTNFACE), light = grid.GetColor(COLOR_BTNHIGHLIGHT),
                 shadow = grid.GetColor(COLOR_BTNSHADOW);
  grid.ModifyScrollStyle(0x1 | 0x4, 0xF, TRUE);  // pixel modes, where corners can open
  const CRect tl = grid.m_rcTopLeft;
  Repaint();
  // Without extended 0x4000000 only the background shows there.
  EXPECT_EQ(Pixel(grid, tl.left, tl.top), face);
  EXPECT_EQ(Pixel(grid, tl.right - 1, tl.top + 5), face);
  Shot(grid, L"grid-base-corners-off.png");
  grid.ModifyScrollStyleEx(rules::kGridPaintCorners, 0, TRUE);
  Repaint();
  EXPECT_EQ(Pixel(grid, tl.left, tl.top), light);
  EXPECT_EQ(Pixel(grid, tl.right - 1, tl.top + 5), shadow);
  // Open corners, nothing scrolled: the edges facing the data are solid.
  grid.ModifyScrollStyleEx(rules::kGridOpenCorners, 0, TRUE);
  Repaint();
  for (int x = tl.left + 2; x < tl.right - 2; ++x) EXPECT_EQ(Pixel(grid, x, tl.bottom - 1), shadow) << x;
  // Scrolled down: the bottom edge is dotted while the right one stays solid.
  grid.ScrollBy(0, 50, TRUE);
  Repaint();
  EXPECT_NE(Pixel(grid, tl.left + 7, tl.bottom - 1), Pixel(grid, tl.left + 8, tl.bottom - 1));
  Shot(grid, L"grid-base-corners-open.png");
  EXPECT_EQ(Pixel(grid, tl.right - 1, tl.top + 7), shadow);
  EXPECT_EQ(Pixel(grid, tl.right - 1, tl.top + 8), shadow);
}

TEST_F(GridFixture, HitTestsWithEdgesAndHalves) {
  GridHitTestRecord rec(CPoint(5, 5));
  grid.HitTest(rec, TRUE, TRUE, TRUE);
  EXPECT_EQ(rec.m_nFlags, rules::kGridAreaTopLeft);
  EXPECT_TRUE(rec.IsEmpty());

  const int row = grid.GetVisibleItemRange().top + 1;
  const CRect c3 = grid.Cell(3, row);
  rec = GridHitTestRecord(CPoint(c3.left + 2, c3.top + 10));
  grid.HitTest(rec, FALSE, FALSE, FALSE);
  EXPECT_EQ(rec.m_nFlags, rules::kGridAreaData | rules::kGridHitLeftZone);
  EXPECT_EQ(rec.m_nColumn, 3);
  grid.HitTest(rec, TRUE, FALSE, FALSE);
  EXPECT_EQ(rec.m_nColumn, 2);
  EXPECT_EQ(rec.m_nFlags, rules::kGridAreaData | rules::kGridHitRightZone);
  EXPECT_EQ(rec.m_rcOuter, grid.Cell(2, row));

  const CRect c0 = grid.Cell(0, row);
  rec = GridHitTestRecord(CPoint(c0.left + 1, c0.top + 10));
  grid.HitTest(rec, TRUE, TRUE, FALSE);
  EXPECT_EQ(rec.m_nFlags, rules::kGridAreaData);

  // The second top outer row over column 1: outer number 1, its right half marked.
  const CRect h = grid.Cell(1, 1, 0, -1);
  rec = GridHitTestRecord(CPoint(h.right - 10, h.top + 10));
  grid.HitTest(rec, FALSE, FALSE, TRUE);
  EXPECT_EQ(rec.m_nFlags, rules::kGridAreaTop | rules::kGridHitFarHalf);
  EXPECT_EQ(rec.m_nColumn, 1);
  EXPECT_EQ(rec.m_nRow, 1);
}

TEST_F(GridFixture, SelectionRangesFocusAndSearch) {
  grid.ModifyScrollStyle(rules::kGridMultiRange | rules::kGridToggleRanges, 0, FALSE);
  grid.SelectRange(CRect(4, 4, 4, 4), FALSE, FALSE, FALSE);
  grid.SelectRange(CRect(4, 4, 4, 4), FALSE, FALSE, FALSE);
  EXPECT_EQ(grid.GetSelectionRangeCount(), 2);
  EXPECT_FALSE(grid.IsCellSelected(4, 4));
  grid.ClearSelection(FALSE, FALSE);
  grid.ModifyScrollStyle(0, rules::kGridToggleRanges, FALSE);
  grid.SelectRange(CRect(4, 4, 4, 4), FALSE, FALSE, FALSE);
  grid.SelectRange(CRect(4, 4, 4, 4), FALSE, FALSE, FALSE);
  EXPECT_EQ(grid.GetSelectionRangeCount(), 1);
  EXPECT_TRUE(grid.IsCellSelected(4, 4));
  grid.ModifyScrollStyle(0, rules::kGridMultiRange, FALSE);
  grid.SelectRange(CRect(2, 7, 2, 9), FALSE, FALSE, FALSE);
  grid.SelectRange(CRect(1, 1, 1, 1), FALSE, FALSE, FALSE);
  EXPECT_EQ(grid.GetSelectionRangeCount(), 1);
  grid.SelectRange(CRect(2, 7, 2, 9), FALSE, FALSE, FALSE);
  EXPECT_EQ(grid.FindSelectedCell(FALSE, TRUE, 2, -1), 7);
  EXPECT_EQ(grid.FindSelectedCell(FALSE, TRUE, 3, -1), -1);

  grid.SetFocusCell(nullptr, CPoint(1, 1), FALSE, FALSE, TRUE, FALSE);
  grid.refuseFocus = true;
  BOOL cancelled = FALSE;
  CPoint old;
  EXPECT_FALSE(grid.SetFocusCell(&old, CPoint(5, 5), TRUE, TRUE, TRUE, TRUE, &cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(old, CPoint(1, 1));
  EXPECT_EQ(grid.GetFocusCell(), CPoint(1, 1));
  CRect r;
  grid.GetSelectionRange(r, TRUE, 0);
  EXPECT_EQ(r, CRect(1, 1, 1, 1));
}

// The pixels of a column band of the window.
std::vector<COLORREF> Band(CWnd& w, int x, int top, int bottom) {
  std::vector<COLORREF> v;
  const HDC dc = ::GetDC(w.m_hWnd);
  for (int y = top; y < bottom; ++y) v.push_back(::GetPixel(dc, x, y));
  ::ReleaseDC(w.m_hWnd, dc);
  return v;
}

TEST_F(GridFixture, ColumnResizeStartsAtEdgesAndErasesItsLineOnce) {
  const int row = grid.GetVisibleItemRange().top + 1;
  const CRect c1 = grid.Cell(1, row);
  CRect client;
  grid.GetClientRect(&client);
  // Without the style a press near the edge selects the cell.
  Press(WM_LBUTTONDOWN, CPoint(c1.right - 2, c1.top + 5), MK_LBUTTON);
  EXPECT_EQ(grid.m_nTrackState, 0);
  EXPECT_TRUE(grid.IsCellSelected(1, row));
  Press(WM_LBUTTONUP, CPoint(c1.right - 2, c1.top + 5));

  grid.ModifyScrollStyle(rules::kGridResizeDataColumns, 0, TRUE);
  grid.UpdateWindow();
  const std::vector<COLORREF> before = Band(grid, c1.left + 99, 0, client.bottom);
  const std::vector<COLORREF> start = Band(grid, c1.left - 1, 0, client.bottom);
  const std::vector<COLORREF> edge = Band(grid, c1.right - 1, 0, client.bottom);
  grid.maxExtent = 100;
  Press(WM_LBUTTONDOWN, CPoint(c1.right - 2, c1.top + 5), MK_LBUTTON);
  EXPECT_EQ(grid.m_nTrackState, CSolGridBaseWnd::kTrackColumnResize);
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZEWE));
  EXPECT_EQ(::GetCapture(), grid.m_hWnd);
  // Past the maximum the line stops at the maximum: 100 pixels.
  Press(WM_MOUSEMOVE, CPoint(c1.right + 200, c1.top + 5), MK_LBUTTON);
  EXPECT_EQ(grid.m_nTrackCurrent, 100);
  EXPECT_NE(Band(grid, c1.left + 99, 0, client.bottom), before);
  Press(WM_LBUTTONUP, CPoint(c1.right + 200, c1.top + 5));
  EXPECT_EQ(grid.m_nTrackState, 0);
  EXPECT_EQ(grid.applied, 1);
  EXPECT_EQ(grid.appliedIndex, 1);
  EXPECT_EQ(grid.appliedExtent, 100);
  EXPECT_EQ(Band(grid, c1.left + 99, 0, client.bottom), before);
  EXPECT_EQ(Band(grid, c1.left - 1, 0, client.bottom), start);
  EXPECT_EQ(Band(grid, c1.right - 1, 0, client.bottom), edge);

  // A press in column 1's left zone resizes column 0; ending where it began applies nothing.
  grid.applied = 0;
  Press(WM_LBUTTONDOWN, CPoint(c1.left + 1, c1.top + 5), MK_LBUTTON);
  EXPECT_EQ(grid.m_nTrackState, CSolGridBaseWnd::kTrackColumnResize);
  EXPECT_EQ(grid.m_tracking.m_nColumn, 0);
  Press(WM_MOUSEMOVE, CPoint(c1.left + 20, c1.top + 5), MK_LBUTTON);
  Press(WM_MOUSEMOVE, CPoint(c1.left + 1, c1.top + 5), MK_LBUTTON);
  Press(WM_LBUTTONUP, CPoint(c1.left + 1, c1.top + 5));
  EXPECT_EQ(grid.applied, 0);

  // Every other way out erases the line too: cancel mode, a right click, a hidden window.
  grid.cancelWhileApplying = true;
  for (int way = 0; way < 5; ++way) {
    grid.UpdateWindow();
    const std::vector<COLORREF> start = Band(grid, c1.left - 1, 0, client.bottom);
    const std::vector<COLORREF> moved = Band(grid, c1.right + 31, 0, client.bottom);
    Press(WM_LBUTTONDOWN, CPoint(c1.right - 2, c1.top + 5), MK_LBUTTON);
    Press(WM_MOUSEMOVE, CPoint(c1.right + 30, c1.top + 5), MK_LBUTTON);
    ASSERT_EQ(grid.m_nTrackState, CSolGridBaseWnd::kTrackColumnResize) << way;
    if (way == 0) grid.SendMessage(WM_CANCELMODE);
    if (way == 1) Press(WM_RBUTTONDOWN, CPoint(10, 10));
    if (way == 2) grid.ShowWindow(SW_HIDE);
    CWnd other;
    if (way == 3) {
      other.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &frame.wnd, 77);
      ::SetCapture(other.m_hWnd);
    }
    if (way == 4) grid.SendMessage(WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(grid.m_nTrackState, 0) << way;
    EXPECT_NE(::GetCapture(), grid.m_hWnd) << way;
    if (way == 2) {
      grid.ShowWindow(SW_SHOW);
      grid.UpdateWindow();
    }
    if (other.m_hWnd) {
      ::ReleaseCapture();
      other.DestroyWindow();
    }
    EXPECT_EQ(Band(grid, c1.left - 1, 0, client.bottom), start) << way;
    EXPECT_EQ(Band(grid, c1.right + 31, 0, client.bottom), moved) << way;
  }

  // Each of those ends applied the new extent once, re-entry refused.
  EXPECT_EQ(grid.applied, 5);
  grid.cancelWhileApplying = false;

  // Live: every move applies.
  grid.ModifyScrollStyle(rules::kGridLiveColumnResize, 0, FALSE);
  grid.applied = 0;
  Press(WM_LBUTTONDOWN, CPoint(c1.right - 2, c1.top + 5), MK_LBUTTON);
  Press(WM_MOUSEMOVE, CPoint(c1.right + 5, c1.top + 5), MK_LBUTTON);
  Press(WM_MOUSEMOVE, CPoint(c1.right + 9, c1.top + 5), MK_LBUTTON);
  Press(WM_LBUTTONUP, CPoint(c1.right + 9, c1.top + 5));
  EXPECT_EQ(grid.applied, 2);
}

TEST_F(GridFixture, ADestroyedGridDrawsNoLineAfterItsWindowIsGone) {
  grid.ModifyScrollStyle(rules::kGridResizeDataColumns, 0, TRUE);
  const int row = grid.GetVisibleItemRange().top + 1;
  const CRect c1 = grid.Cell(1, row);
  Press(WM_LBUTTONDOWN, CPoint(c1.right - 2, c1.top + 5), MK_LBUTTON);
  Press(WM_MOUSEMOVE, CPoint(c1.right + 30, c1.top + 5), MK_LBUTTON);
  ASSERT_EQ(grid.m_nTrackState, CSolGridBaseWnd::kTrackColumnResize);
  // The line is at the new extent: column 1's width plus 32, less one.
  const int x = c1.right + 31;
  grid.DestroyWindow();
  frame.wnd.InvalidateRect(nullptr, TRUE);
  frame.wnd.UpdateWindow();
  PumpMessages();
  // Where the grid was, the frame shows through evenly: no inverted pixels on the line.
  EXPECT_EQ(Pixel(frame.wnd, x, c1.top + 40), Pixel(frame.wnd, x + 1, c1.top + 40));
  EXPECT_EQ(Pixel(frame.wnd, x, c1.top + 41), Pixel(frame.wnd, x + 1, c1.top + 41));
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(GridFixture, ClicksWithSeveralRangesAndDrags) {
  grid.ModifyScrollStyle(
      rules::kGridMultiRange | rules::kGridMultiRow | rules::kGridMultiColumn | rules::kGridDragSelects, 0,
      TRUE);
  const int row = grid.GetVisibleItemRange().top + 1;
  const CRect a = grid.Cell(1, row), b = grid.Cell(3, row + 2);
  Press(WM_LBUTTONDOWN, a.CenterPoint(), MK_LBUTTON);
  EXPECT_EQ(grid.m_nTrackState, CSolGridBaseWnd::kTrackCells);
  Press(WM_MOUSEMOVE, b.CenterPoint(), MK_LBUTTON);
  Press(WM_LBUTTONUP, b.CenterPoint());
  EXPECT_EQ(grid.m_nTrackState, 0);
  ASSERT_EQ(grid.GetSelectionRangeCount(), 1);
  CRect r;
  grid.GetSelectionRange(r, FALSE, 0);
  EXPECT_EQ(r, CRect(1, row, 3, row + 2));
  EXPECT_EQ(grid.GetFocusCell(), CPoint(3, row + 2));

  SetKeys(true, false);
  const CRect c = grid.Cell(5, row);
  Press(WM_LBUTTONDOWN, c.CenterPoint(), MK_LBUTTON | MK_CONTROL);
  Press(WM_LBUTTONUP, c.CenterPoint(), MK_CONTROL);
  EXPECT_EQ(grid.GetSelectionRangeCount(), 2);
  SetKeys(false, true);
  const CRect d = grid.Cell(5, row + 3);
  Press(WM_LBUTTONDOWN, d.CenterPoint(), MK_LBUTTON | MK_SHIFT);
  Press(WM_LBUTTONUP, d.CenterPoint(), MK_SHIFT);
  grid.GetSelectionRange(r, FALSE, 1);
  EXPECT_EQ(r, CRect(5, row, 5, row + 3));
  SetKeys(false, false);
  Press(WM_LBUTTONDOWN, a.CenterPoint(), MK_LBUTTON);
  Press(WM_LBUTTONUP, a.CenterPoint());
  EXPECT_EQ(grid.GetSelectionRangeCount(), 1);

  // Whole rows from the left header, dragged over three headers.
  grid.ModifyScrollStyle(rules::kGridSelectRows | rules::kGridRowHeaderSelects, rules::kGridSelectMask, TRUE);
  const CRect h1 = grid.Cell(0, row, -1, 0), h2 = grid.Cell(0, row + 2, -1, 0);
  Press(WM_LBUTTONDOWN, h1.CenterPoint(), MK_LBUTTON);
  EXPECT_EQ(grid.m_nTrackState, CSolGridBaseWnd::kTrackRowHeaders);
  Press(WM_MOUSEMOVE, h2.CenterPoint(), MK_LBUTTON);
  // A key cancels the drag.
  grid.SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(grid.m_nTrackState, 0);
  grid.GetSelectionRange(r, TRUE, 0);
  EXPECT_EQ(r, CRect(0, row, 29, row + 2));

  // Losing the focus to the grid's own editor leaves tracking alone.
  Press(WM_LBUTTONDOWN, h1.CenterPoint(), MK_LBUTTON);
  CWnd editor;
  editor.CreateEx(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &grid, 9);
  grid.m_hWndEditor = editor.m_hWnd;
  grid.SendMessage(WM_KILLFOCUS, WPARAM(editor.m_hWnd), 0);
  EXPECT_EQ(grid.m_nTrackState, CSolGridBaseWnd::kTrackRowHeaders);
  grid.SendMessage(WM_CANCELMODE);
  EXPECT_EQ(grid.m_nTrackState, 0);
  EXPECT_EQ(grid.m_hWndEditor, nullptr);
}

TEST_F(GridFixture, KeysMoveTheFocusOrScroll) {
  grid.SetFocus();
  const auto press = [&](UINT key, bool ctrl, bool shift, UINT repeat = 1) {
    SetKeys(ctrl, shift);
    grid.SendMessage(WM_KEYDOWN, key, repeat);
    SetKeys(false, false);
  };
  const auto focusAt = [&](CPoint p) {
    grid.SetFocusCell(nullptr, p, TRUE, TRUE, TRUE, TRUE);
    grid.UpdateWindow();
  };
  // Shift+Down without multi-row spans changes nothing.
  focusAt(CPoint(2, 5));
  press(VK_DOWN, false, true);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(2, 5));
  // Down three times at once, clamped at the end, selecting only the new cell.
  press(VK_DOWN, false, false, 3);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(2, 8));
  EXPECT_EQ(grid.GetSelectionRangeCount(), 1);
  EXPECT_TRUE(grid.IsCellSelected(2, 8));
  focusAt(CPoint(2, 198));
  press(VK_DOWN, false, false, 3);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(2, 199));
  // Ctrl+Right scrolls a line and keeps the focus.
  focusAt(CPoint(2, 5));
  const int h = grid.GetScrollPos(SB_HORZ, FALSE);
  press(VK_RIGHT, true, false);
  EXPECT_EQ(grid.GetScrollPos(SB_HORZ, FALSE), h + 1);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(2, 5));
  // Page Down: to the last fully visible row, then a page further.
  grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
  focusAt(CPoint(2, 3));
  const int top = grid.GetScrollPos(SB_VERT, FALSE);
  press(VK_NEXT, false, false);
  const int lastFull = grid.GetFocusCell().y;
  EXPECT_GT(lastFull, 3);
  EXPECT_EQ(grid.GetScrollPos(SB_VERT, FALSE), top);
  EXPECT_LE(grid.Cell(2, lastFull).bottom, grid.GetDataRect().bottom);
  EXPECT_GT(grid.Cell(2, lastFull + 1).bottom, grid.GetDataRect().bottom);
  press(VK_NEXT, false, false);
  EXPECT_GT(grid.GetScrollPos(SB_VERT, FALSE), top);
  EXPECT_GT(grid.GetFocusCell().y, lastFull);
  // Ctrl+Home scrolls to the top and keeps the focus; Home moves to column 0.
  const CPoint f = grid.GetFocusCell();
  press(VK_HOME, true, false);
  EXPECT_EQ(grid.GetScrollPos(SB_VERT, FALSE), 0);
  EXPECT_EQ(grid.GetFocusCell(), f);
  press(VK_HOME, false, false);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(0, f.y));
  // No focus: Down lands on row 1.
  grid.ResetFocus(TRUE);
  press(VK_DOWN, false, false);
  EXPECT_EQ(grid.GetFocusCell().y, 1);
  EXPECT_EQ(grid.SendMessage(WM_GETDLGCODE), LRESULT(DLGC_WANTARROWS | DLGC_WANTALLKEYS));
}

// Tab and Shift+Tab in a dialog: the grid asks its parent for the next or previous control and
// the dialog moves the focus there.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(GridBaseWnd, TabMovesTheFocusBetweenTheControlsOfADialog) {
  struct alignas(4) Template {
    DLGTEMPLATE t;
    WORD menu, cls, title;
  } tmpl = {};
  tmpl.t.style = WS_POPUP | WS_VISIBLE;
  tmpl.t.cx = 200;
  tmpl.t.cy = 150;
  const HWND hDlg = ::CreateDialogIndirectW(::GetModuleHandleW(nullptr), &tmpl.t, nullptr, PlainDialogProc);
  ASSERT_TRUE(hDlg);
  const HINSTANCE hInst = ::GetModuleHandleW(nullptr);
  const HWND before = ::CreateWindowExW(0, L"BUTTON", L"a", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 20,
                                        hDlg, HMENU(1), hInst, nullptr);
  TestGrid grid;
  ASSERT_TRUE(grid.Create(CWnd::FromHandle(hDlg), CRect(0, 30, 300, 200), 2, rules::kGridSelectCells | 0xA,
                          kOwnBars | WS_TABSTOP));
  const HWND after = ::CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 210, 40, 20,
                                       hDlg, HMENU(3), hInst, nullptr);
  ::SetForegroundWindow(hDlg);
  BYTE state[256];
  ::GetKeyboardState(state);
  state[VK_SHIFT] = 0;
  ::SetKeyboardState(state);
  grid.SetFocus();
  grid.SendMessage(WM_KEYDOWN, VK_TAB, 1);
  PumpMessages();
  EXPECT_EQ(::GetFocus(), after);
  grid.SetFocus();
  state[VK_SHIFT] = 0x80;
  ::SetKeyboardState(state);
  grid.SendMessage(WM_KEYDOWN, VK_TAB, 1);
  PumpMessages();
  EXPECT_EQ(::GetFocus(), before);
  state[VK_SHIFT] = 0;
  ::SetKeyboardState(state);
  grid.DestroyWindow();
  ::DestroyWindow(hDlg);
}

TEST_F(GridFixture, HoverTipsAndTheDelayedExpandWindow) {
  grid.ModifyScrollStyleEx(0x1 | 0x2 | 0x40 | 0x80 | rules::kGridExpandData | rules::kGridTipTop, 0, TRUE);
  frame.wnd.SetForegroundWindow();
  frame.wnd.SetActiveWindow();
  PumpMessages();
  const int row = grid.GetVisibleItemRange().top + 1;
  const CRect cell = grid.Cell(2, row);
  CPoint screen = cell.CenterPoint();
  grid.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  Press(WM_MOUSEMOVE, cell.CenterPoint());
  EXPECT_EQ(grid.m_hover.m_nColumn, 2);
  EXPECT_EQ(::GetCapture(), grid.m_hWnd);
  // The expand window follows 200 ms later, within a timer tick.
  const DWORD start = ::GetTickCount();
  PumpUntil([&] { return grid.expands > 0; }, 2000);
  ASSERT_EQ(grid.expands, 1);
  EXPECT_GE(grid.expandTick - grid.tipTick, 200u - 20u);
  EXPECT_LE(grid.expandTick - grid.tipTick, 200u + 60u);
  (void)start;
  EXPECT_TRUE(grid.m_wndExpand.IsActive());

  // Onto a tooltip-enabled top outer cell: the expand window goes, the tooltip comes.
  const CRect header = grid.Cell(2, 0, 0, -1);
  screen = header.CenterPoint();
  grid.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  Press(WM_MOUSEMOVE, header.CenterPoint());
  EXPECT_FALSE(grid.m_wndExpand.IsActive());
  EXPECT_EQ(grid.tooltips, 1);

  // Leaving the grid cancels the hover and gives the mouse back.
  ::SetCursorPos(5, 5);
  CPoint outside(5, 5);
  grid.ScreenToClient(&outside);
  ::SetCapture(grid.m_hWnd);
  Press(WM_MOUSEMOVE, outside);
  EXPECT_TRUE(grid.m_hover.IsEmpty());
  EXPECT_NE(::GetCapture(), grid.m_hWnd);
}

// The keys again, as a person sends them: through SendInput with the modifiers held, so that
// the grid reads them from the thread's own key state.
void SendChord(WORD vk, bool ctrl, bool shift) {
  std::vector<INPUT> in;
  const auto key = [&](WORD k, bool up) {
    INPUT i = {};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
  };
  if (ctrl) key(VK_CONTROL, false);
  if (shift) key(VK_SHIFT, false);
  key(vk, false);
  key(vk, true);
  if (shift) key(VK_SHIFT, true);
  if (ctrl) key(VK_CONTROL, true);
  ::SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 150) {
    PumpMessages();
    ::Sleep(5);
  }
}

TEST_F(GridFixture, KeysSentAsInput) {
  frame.wnd.SetForegroundWindow();
  grid.SetFocus();
  PumpMessages();
  ASSERT_EQ(::GetFocus(), grid.m_hWnd);
  struct Case {
    const char* name;
    WORD key;
    bool ctrl, shift;
    CPoint from;  // (-1, -1): no focus
    CPoint to;    // (-2, -2): the focus stays and the view scrolls
  };
  const Case cases[] = {
      {"Shift+Down without spans", VK_DOWN, false, true, CPoint(2, 5), CPoint(2, 5)},
      {"Down", VK_DOWN, false, false, CPoint(2, 5), CPoint(2, 6)},
      {"Up", VK_UP, false, false, CPoint(2, 5), CPoint(2, 4)},
      {"Right", VK_RIGHT, false, false, CPoint(2, 5), CPoint(3, 5)},
      {"Home", VK_HOME, false, false, CPoint(2, 5), CPoint(0, 5)},
      {"End", VK_END, false, false, CPoint(2, 5), CPoint(29, 5)},
      {"Ctrl+Page Down", VK_NEXT, true, false, CPoint(2, 5), CPoint(2, 199)},
      {"Down without a focus", VK_DOWN, false, false, CPoint(-1, -1), CPoint(0, 1)},
      {"Ctrl+Right", VK_RIGHT, true, false, CPoint(2, 5), CPoint(-2, -2)},
  };
  for (const Case& c : cases) {
    grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
    grid.SendMessage(WM_HSCROLL, SB_LEFT, 0);
    if (c.from.x < 0) {
      grid.ResetFocus(TRUE);
      grid.ClearSelection(FALSE, TRUE);
    } else
      grid.SetFocusCell(nullptr, c.from, TRUE, TRUE, TRUE, TRUE);
    const int pos = grid.GetScrollPos(SB_HORZ, FALSE);
    SendChord(c.key, c.ctrl, c.shift);
    if (c.to.x == -2) {
      EXPECT_EQ(grid.GetFocusCell(), c.from) << c.name;
      EXPECT_EQ(grid.GetScrollPos(SB_HORZ, FALSE), pos + 1) << c.name;
      continue;
    }
    EXPECT_EQ(grid.GetFocusCell(), c.to) << c.name;
    if (c.to != c.from) {
      EXPECT_EQ(grid.GetSelectionRangeCount(), 1) << c.name;
      EXPECT_TRUE(grid.IsCellSelected(c.to.x, c.to.y)) << c.name;
    }
  }
}

TEST_F(GridFixture, HoverWaitsForAToolkitMenuAndTheTooltipIsRaisedWhenShown) {
  grid.ModifyScrollStyleEx(0x1 | 0x40, 0, TRUE);
  frame.wnd.SetForegroundWindow();
  PumpMessages();
  const CRect cell = grid.Cell(2, grid.GetVisibleItemRange().top + 1);
  CPoint screen = cell.CenterPoint();
  grid.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  // While a toolkit popup menu is tracked the hover waits, retrying every 10 ms.
  CSolPopupMenuWnd menu;
  CSolMenuTrackingState::Get().m_pRootMenu = &menu;
  Press(WM_MOUSEMOVE, cell.CenterPoint());
  EXPECT_TRUE(grid.m_hover.IsEmpty());
  PumpUntil([] { return false; }, 60);
  EXPECT_TRUE(grid.m_hover.IsEmpty());
  CSolMenuTrackingState::Get().m_pRootMenu = nullptr;
  EXPECT_TRUE(PumpUntil([&] { return !grid.m_hover.IsEmpty(); }, 1000));
  EXPECT_EQ(grid.m_hover.m_nColumn, 2);
  grid.SendMessage(WM_CANCELMODE);

  // TTN_SHOW raises the tooltip window above a top-most window made after it.
  ASSERT_TRUE(grid.m_wndToolTip.m_hWnd);
  const HWND tip = grid.m_wndToolTip.m_hWnd;
  // The other window shares the tooltip's band (top-most or not).
  const DWORD band = DWORD(::GetWindowLongW(tip, GWL_EXSTYLE)) & WS_EX_TOPMOST;
  const HWND other = ::CreateWindowExW(band | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                       20, 20, nullptr, nullptr, nullptr, nullptr);
  ::ShowWindow(tip, SW_SHOWNOACTIVATE);
  ::SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  const auto above = [&](HWND a, HWND b) {
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      if (h == a) return true;
      if (h == b) return false;
    }
    return false;
  };
  ASSERT_TRUE(above(other, tip));
  NMHDR hdr = {tip, 0, UINT(TTN_SHOW)};
  grid.SendMessage(WM_NOTIFY, 0, LPARAM(&hdr));
  PumpMessages();
  EXPECT_TRUE(above(tip, other));
  ::ShowWindow(tip, SW_HIDE);
  ::DestroyWindow(other);
}

TEST_F(GridFixture, DragsInEachSelectionState) {
  const int top = grid.GetVisibleItemRange().top;
  struct Case {
    const char* name;
    DWORD style;
    bool header;  // press and move over the top outer row instead of data cells
    int state;
    CRect range;  // normalised
  };
  const DWORD drag = rules::kGridDragSelects;
  const Case cases[] = {
      {"column headers",
       rules::kGridSelectCells | rules::kGridMultiColumn | rules::kGridColumnHeaderSelects | drag, true, 2,
       CRect(2, 0, 5, 199)},
      {"whole rows", rules::kGridSelectRows | rules::kGridMultiRow | drag, false, 3,
       CRect(0, top + 4, 29, top + 7)},
      {"whole columns", rules::kGridSelectColumns | rules::kGridMultiColumn | drag, false, 4,
       CRect(2, 0, 5, 199)},
      {"cells across rows", rules::kGridSelectCells | rules::kGridMultiRow | drag, false, 5,
       CRect(2, top + 4, 2, top + 7)},
      {"cells across columns", rules::kGridSelectCells | rules::kGridMultiColumn | drag, false, 6,
       CRect(2, top + 4, 5, top + 4)},
  };
  for (const Case& c : cases) {
    grid.ModifyScrollStyle(c.style, 0xFFFFFFF0u, TRUE);
    grid.ClearSelection(FALSE, TRUE);
    grid.UpdateWindow();
    const CRect from = c.header ? grid.Cell(2, 0, 0, -1) : grid.Cell(2, top + 4);
    const CRect to = c.header ? grid.Cell(5, 0, 0, -1) : grid.Cell(5, top + 7);
    Press(WM_LBUTTONDOWN, from.CenterPoint(), MK_LBUTTON);
    EXPECT_EQ(grid.m_nTrackState, c.state) << c.name;
    Press(WM_MOUSEMOVE, to.CenterPoint(), MK_LBUTTON);
    Press(WM_LBUTTONUP, to.CenterPoint());
    EXPECT_EQ(grid.m_nTrackState, 0) << c.name;
    CRect r;
    ASSERT_EQ(grid.GetSelectionRangeCount(), 1) << c.name;
    grid.GetSelectionRange(r, TRUE, 0);
    EXPECT_EQ(r, c.range) << c.name;
    EXPECT_EQ(::GetCapture(), nullptr) << c.name;
  }
}

TEST_F(GridFixture, TheFocusStaysInsideVirtualData) {
  grid.SetRowCount(-1, TRUE);
  ASSERT_EQ(grid.GetVertScrollMode(), 3);
  grid.pastEndRow = 5;
  grid.SetFocusCell(nullptr, CPoint(1, 8), FALSE, FALSE, FALSE, FALSE);
  grid.KeepFocusInVirtualRange(TRUE);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(1, 4));
  // Nothing left before it: the focus goes.
  grid.pastEndRow = 0;
  grid.KeepFocusInVirtualRange(TRUE);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(-1, -1));
}

TEST_F(GridFixture, HoverCaptureIsGivenBackOnEveryWayOut) {
  grid.ModifyScrollStyleEx(0x1 | 0x40, 0, TRUE);
  frame.wnd.SetForegroundWindow();
  PumpMessages();
  const CRect cell = grid.Cell(2, grid.GetVisibleItemRange().top + 1);
  CPoint screen = cell.CenterPoint();
  grid.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  for (int way = 0; way < 2; ++way) {
    Press(WM_MOUSEMOVE, cell.CenterPoint());
    const HWND hGrid = grid.m_hWnd;
    ASSERT_EQ(::GetCapture(), hGrid) << way;
    if (way == 0) grid.SendMessage(WM_CANCELMODE);
    if (way == 1) grid.DestroyWindow();
    EXPECT_EQ(::GetCapture(), nullptr) << way;
    EXPECT_TRUE(grid.m_hover.IsEmpty()) << way;
  }
}

TEST_F(GridFixture, CountsAndExtentsFromCallersAreBounded) {
  // A zero default extent never divides; the page is still at least one item.
  grid.SetDefaultRowExtent(0, TRUE);
  grid.SetDefaultColumnExtent(0, TRUE);
  EXPECT_GE(grid.GetItemsPerPage(1).cy, 1);
  Repaint();
  // 100,000 rows of 32,767 pixels in pixel mode: the total is clamped, not wrapped.
  grid.SetDefaultColumnExtent(60, FALSE);
  grid.ModifyScrollStyle(0x5, 0xF, TRUE);
  grid.SetRowCount(100000, FALSE);
  grid.SetDefaultRowExtent(32767, TRUE);
  EXPECT_EQ(grid.GetScrollTotalSize().cy, INT_MAX);
  EXPECT_EQ(grid.GetRowsHeight(100000), INT_MAX);
  Repaint();
  grid.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  Repaint();
  EXPECT_FALSE(grid.painted.empty());
  // A wild outer count with outer extents of 0 (no data columns) is walked only so far.
  grid.SetColumnCount(0, FALSE);
  grid.SetTopOuterRowCount(1000000000, TRUE);
  Repaint();
  GridHitTestRecord rec(CPoint(10, 10));
  grid.HitTest(rec, TRUE, TRUE, TRUE);
  // Without data columns the top rows take no height: the point is in the left column.
  EXPECT_EQ(rec.GetVertSide(), 0);
}

}  // namespace grid_base_wnd_test
