// The item-scrolling window: its class, creation and subclassing, items per page, the visible
// range, the virtual axis's thumb and page steps, the visible-range requests, and the painting
// walk over rows and cells.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/grid/CSolScrollItemWnd.h"
#include "toolkit/grid/rules/ScrollRules.h"
#include "toolkit/grid/tests/GridTestSupport.h"

namespace {

// Items of 20 × 10 pixels; a total of items per axis in item mode; a record of what the
// walk painted and what was asked of the cache.
class ItemWnd : public CSolScrollItemWnd {
public:
  CSize items = CSize(8, 500);
  BOOL refuseCache = FALSE;
  BOOL initAnswer = TRUE;
  int cacheRequests = 0;
  CSolScrollItemCacheInfo lastRequest;
  std::vector<CPoint> cells;  // (column, row) of each painted cell
  bool virtualBegin = true, virtualEnd = false;

  CSize GetItemSize() override { return CSize(20, 10); }
  CSize GetScrollTotalSize() override {
    const CSize base = CSolScrollItemWnd::GetScrollTotalSize();
    return CSize(GetHorzScrollMode() == 3 ? base.cx : items.cx,
                 GetVertScrollMode() == 3 ? base.cy : items.cy);
  }
  int GetColumnExtent(int, int& nBefore, int& nAfter) override {
    nBefore = 1, nAfter = 1;
    return 20;
  }
  int GetRowExtent(int, int& nBefore, int& nAfter) override {
    nBefore = nAfter = 0;
    return 10;
  }
  BOOL PaintOrHitTestCell(CDC*, void*, int, int, int nColumn, int nRow, const CRect&, const CRect&,
                          const CRect&, bool&, bool&, LPARAM, BOOL) override {
    cells.push_back(CPoint(nColumn, nRow));
    return FALSE;
  }
  BOOL OnVirtualCacheRequest(const CSolScrollItemCacheInfo& n, const CSolScrollItemCacheInfo&) override {
    ++cacheRequests;
    lastRequest = n;
    return !refuseCache;
  }
  BOOL IsVirtualAtBegin(BOOL bHorz) override {
    return AxisMode(bHorz) == 3 ? virtualBegin : CSolScrollItemWnd::IsVirtualAtBegin(bHorz);
  }
  BOOL IsVirtualAtEnd(BOOL bHorz) override {
    return AxisMode(bHorz) == 3 ? virtualEnd : CSolScrollItemWnd::IsVirtualAtEnd(bHorz);
  }
  BOOL OnCreateInit() override { return initAnswer && CSolScrollItemWnd::OnCreateInit(); }
};

constexpr DWORD kOwnBars = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL;

TEST(ScrollItemWnd, CreatesAWindowOfItsClass) {
  TestFrame frame;
  ItemWnd wnd;
  ASSERT_TRUE(wnd.Create(&frame.wnd, CRect(0, 0, 200, 100), 5, 0x000A, kOwnBars));
  EXPECT_EQ(::FindWindowExW(frame.wnd.m_hWnd, nullptr, L"Solvane-ScrollItemWindow", nullptr), wnd.m_hWnd);
  EXPECT_EQ(wnd.GetHorzScrollMode(), 2);
  EXPECT_EQ(wnd.GetVertScrollMode(), 2);
  EXPECT_EQ(wnd.GetDlgCtrlID(), 5);
  wnd.DestroyWindow();
}

TEST(ScrollItemWnd, ARefusedInitFailsTheCreationWithoutThrowing) {
  TestFrame frame;
  ItemWnd wnd;
  wnd.initAnswer = FALSE;
  EXPECT_FALSE(wnd.Create(&frame.wnd, CRect(0, 0, 200, 100), 5, 0x000A, kOwnBars));
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(::FindWindowExW(frame.wnd.m_hWnd, nullptr, L"Solvane-ScrollItemWindow", nullptr), nullptr);
  // The same through the class library's creation, which subclasses while the window is made.
  ItemWnd other;
  other.initAnswer = FALSE;
  EXPECT_FALSE(other.CreateEx(0, nullptr, L"", WS_CHILD | 0x000A, CRect(0, 0, 50, 50), &frame.wnd, 6));
  EXPECT_EQ(other.m_hWnd, nullptr);
}

TEST(ScrollItemWnd, SubclassingTakesTheScrollStyleFromTheWindowStyle) {
  TestFrame frame;
  ASSERT_TRUE(CSolScrollItemWnd::RegisterScrollItemWndClass());
  const HWND h = ::CreateWindowExW(0, L"Solvane-ScrollItemWindow", L"", WS_CHILD | WS_VISIBLE | 0x0005, 0, 0,
                                   200, 100, frame.wnd.m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(h, nullptr);
  ItemWnd wnd;
  ASSERT_TRUE(wnd.SubclassWindow(h));
  EXPECT_EQ(wnd.GetHorzScrollMode(), 1);
  EXPECT_EQ(wnd.GetVertScrollMode(), 1);
  EXPECT_EQ(::GetWindowLongW(h, GWL_STYLE) & 0xFFFF, 0);
  EXPECT_TRUE(::GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE);
  wnd.DestroyWindow();
}

TEST(ScrollItemWnd, ItemsPerPageAndTheVisibleRange) {
  TestFrame frame;
  ItemWnd wnd;
  ASSERT_TRUE(wnd.Create(&frame.wnd, CRect(0, 0, 200, 105), 5, 0x000A, kOwnBars));
  const CRect data = wnd.GetDataRect();
  const CSize perPage = wnd.GetItemsPerPage(0);
  EXPECT_EQ(perPage, CSize(std::max(data.Width() / 20, 1), std::max(data.Height() / 10, 1)));
  EXPECT_EQ(wnd.GetScrollLineSize(1), CSize(1, 1));
  EXPECT_TRUE(wnd.ScrollBy(0, 495, TRUE));
  const CRect range = wnd.GetVisibleItemRange();
  EXPECT_EQ(range.bottom, 499);  // clamped to the last item
  EXPECT_EQ(range.top, wnd.GetScrollPosPair().y);
  wnd.DestroyWindow();
}

TEST(ScrollItemWnd, TheWalkPaintsTheVisibleRowsAndTheirCells) {
  TestFrame frame;
  ItemWnd wnd;
  wnd.items = CSize(3, 4);
  ASSERT_TRUE(wnd.Create(&frame.wnd, CRect(0, 0, 200, 100), 5, 0x000A, kOwnBars));
  wnd.cells.clear();
  wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Three columns in four rows, row by row.
  ASSERT_EQ(wnd.cells.size(), 12u);
  EXPECT_EQ(wnd.cells.front(), CPoint(0, 0));
  EXPECT_EQ(wnd.cells[3], CPoint(0, 1));
  EXPECT_EQ(wnd.cells.back(), CPoint(2, 3));
  // Pixel axes only: the walk paints nothing.
  wnd.ModifyScrollStyle(0x0005, 0x000F, TRUE);
  wnd.cells.clear();
  wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(wnd.cells.empty());
  wnd.DestroyWindow();
}

TEST(ScrollItemWnd, TheVirtualThumbShowsStartEndOrMiddle) {
  struct Case {
    bool begin, end;
    bool bar;
    int pos;
  };
  const Case cases[] = {{true, true, false, 0},
                        {true, false, true, 0},
                        {false, true, true, 0x7FFFFFFE},
                        {false, false, true, 0x3FFFFFFF}};
  for (const auto& c : cases) {
    TestFrame frame;
    ItemWnd wnd;
    wnd.virtualBegin = c.begin;
    wnd.virtualEnd = c.end;
    ASSERT_TRUE(wnd.Create(&frame.wnd, CRect(0, 0, 200, 100), 5, 0x000C, kOwnBars));
    EXPECT_EQ(wnd.IsScrollBarVisible(FALSE) != FALSE, c.bar) << c.begin << c.end;
    if (c.bar) {
      SCROLLINFO si = {sizeof(si), SIF_ALL};
      ASSERT_TRUE(::GetScrollInfo(wnd.m_hWnd, SB_VERT, &si));
      EXPECT_EQ(si.nMax, kv::toolkit::kMaxBarMaximum);
      // The system keeps a thumb asked for past the last page on the last page.
      const int lastPage = int(int64_t(si.nMax) - si.nPage + 1);
      EXPECT_EQ(si.nPos, std::min(c.pos, lastPage)) << c.begin << c.end << " min " << si.nMin << " page "
                                                    << si.nPage << " limit " << wnd.GetScrollLimit(SB_VERT);
    }
    wnd.DestroyWindow();
  }
}

TEST(ScrollItemWnd, PageDownOnAVirtualAxisNearTheEndStopsAtTheLimitWithoutWrapping) {
  TestFrame frame;
  ItemWnd wnd;
  wnd.virtualBegin = wnd.virtualEnd = false;
  ASSERT_TRUE(wnd.Create(&frame.wnd, CRect(0, 0, 200, 100), 5, 0x000C, kOwnBars));
  const int limit = wnd.GetScrollLimit(SB_VERT);
  ASSERT_GT(limit, 0x7FFF0000);
  ASSERT_TRUE(wnd.ScrollBy(0, limit - 2 - wnd.GetScrollPosPair().y, TRUE));
  EXPECT_TRUE(wnd.OnScrollCode(0xFF | (SB_PAGEDOWN << 8), 0, TRUE));
  EXPECT_EQ(wnd.GetScrollPosPair().y, limit);
  // Past the end the step stops at INT_MAX, which the clamp keeps on the limit (the item
  // window's ScrollBy answers TRUE for a move to where it is).
  wnd.OnScrollCode(0xFF | (SB_PAGEDOWN << 8), 0, TRUE);
  EXPECT_EQ(wnd.GetScrollPosPair().y, limit);
  // Without live tracking a virtual axis ends a track at once; the thumb's release goes to an end.
  EXPECT_FALSE(wnd.OnScrollCode(0xFF | (SB_THUMBTRACK << 8), 5, TRUE));
  wnd.SetSwitch2(CSolScrollWnd::kUse32BitScrollInfo, false);
  EXPECT_TRUE(wnd.OnScrollCode(0xFF | (SB_THUMBPOSITION << 8), 0, TRUE));
  EXPECT_EQ(wnd.GetScrollPosPair().y, 0);
  wnd.DestroyWindow();
}

TEST(ScrollItemWnd, ARefusedCacheRequestFreezesPositionAndCache) {
  TestFrame frame;
  ItemWnd wnd;
  ASSERT_TRUE(wnd.Create(&frame.wnd, CRect(0, 0, 200, 100), 5, 0x000A, kOwnBars));
  ASSERT_TRUE(wnd.ScrollBy(0, 10, TRUE));
  const CSolScrollItemCacheInfo before = wnd.m_cacheInfo;
  EXPECT_EQ(before.m_nPosV, 10);
  wnd.refuseCache = TRUE;
  EXPECT_FALSE(wnd.ScrollBy(0, 5, TRUE));
  EXPECT_EQ(wnd.GetScrollPosPair().y, 10);
  EXPECT_TRUE(wnd.m_cacheInfo.IsEqual(before, CSolScrollItemCacheInfo::kCmpAll));
  // Two moves to one place ask once.
  wnd.refuseCache = FALSE;
  wnd.cacheRequests = 0;
  EXPECT_TRUE(wnd.ScrollBy(0, 7, TRUE));
  EXPECT_TRUE(wnd.ScrollBy(0, 0, TRUE));
  EXPECT_EQ(wnd.cacheRequests, 1);
  EXPECT_EQ(wnd.lastRequest.m_nPosV, 17);
  // A reload always asks.
  EXPECT_TRUE(wnd.ReloadVisibleRange(-1, -1, FALSE));
  EXPECT_EQ(wnd.cacheRequests, 2);
  wnd.DestroyWindow();
}

TEST(ScrollItemWnd, BrushesByKind) {
  ItemWnd wnd;
  struct Case {
    int kind, member;
  };
  const Case cases[] = {{1, 1}, {-1, 3}, {2, 5}, {-2, 7}, {-3, 11}, {0, 9}, {42, 9}};
  for (const auto& c : cases) {
    EXPECT_EQ(wnd.GetBrush(c.kind), g_PaintManager->GetHalftoneBrush(c.member).GetSafeHandle()) << c.kind;
    wnd.m_dwScrollStyleEx = CSolScrollItemWnd::kUsePaintManager;
    EXPECT_EQ(wnd.GetBrush(c.kind), g_PaintManager->GetHalftoneBrush(c.member - 1).GetSafeHandle()) << c.kind;
    wnd.m_dwScrollStyleEx = 0;
  }
}

}  // namespace
