// The scroll window with its own bars: bars from the content size, the wheel, scroll codes,
// clamping, disabling an axis, a window too small for bars, nesting of the bar update and the
// buffered painting shifted by the position.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/grid/rules/ScrollRules.h"
#include "toolkit/grid/tests/GridTestSupport.h"

namespace {

struct ScrollWndFixture : ::testing::Test {
  TestFrame frame;
  CanvasScrollWnd wnd;
  void SetUp() override {
    ASSERT_TRUE(wnd.CreateChild(&frame.wnd, CRect(0, 0, 300, 200)));
    wnd.UpdateScrollBars();
  }
  void TearDown() override {
    if (wnd.m_hWnd) wnd.DestroyWindow();
  }
};

TEST(ScrollWnd, TheBaseWindowHasNothingToScroll) {
  TestFrame frame;
  CSolScrollWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                           CRect(0, 0, 200, 150), &frame.wnd, 1));
  wnd.UpdateScrollBars();
  EXPECT_FALSE(wnd.IsScrollBarVisible(TRUE));
  EXPECT_FALSE(wnd.IsScrollBarVisible(FALSE));
  for (int code = 0; code < 8; ++code)
    EXPECT_FALSE(wnd.OnScrollCode(UINT(code) | (UINT(code) << 8), 0, TRUE));
  EXPECT_FALSE(wnd.OnMouseWheelScroll(0, -120, 10, 10));
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 0));
  wnd.DestroyWindow();
}

TEST_F(ScrollWndFixture, ContentLargerThanTheClientGetsBothBars) {
  EXPECT_TRUE(wnd.IsScrollBarVisible(TRUE));
  EXPECT_TRUE(wnd.IsScrollBarVisible(FALSE));
  CRect client;
  wnd.GetClientRect(&client);
  // The limit leaves one client's worth at the end.
  EXPECT_EQ(wnd.GetScrollLimit(SB_VERT), 3000 - client.Height());
  EXPECT_EQ(wnd.GetScrollLimit(SB_HORZ), 4000 - client.Width());
}

TEST_F(ScrollWndFixture, AWheelNotchScrollsThreeLinesCappedAtAPage) {
  const int lines = CSolPaintManager::GetWheelScrollLines();
  ASSERT_GE(lines, 2);
  ASSERT_TRUE(wnd.OnMouseWheelScroll(0, -120, 5, 5));
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 3 * lines));
  ASSERT_TRUE(wnd.OnMouseWheelScroll(0, 120, 5, 5));
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 0));
  wnd.page = CSize(5, 5);
  ASSERT_TRUE(wnd.OnMouseWheelScroll(0, -120, 5, 5));
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 5));
  // A huge delta still moves a page at most; a third of a notch up moves a line, not a page.
  ASSERT_TRUE(wnd.OnMouseWheelScroll(0, -32767, 5, 5));
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 10));
  EXPECT_TRUE(wnd.OnMouseWheelScroll(0, 40, 5, 5));
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 10 + kv::toolkit::WheelScrollAmount(40, lines, 3, 5)));
  EXPECT_GT(wnd.GetScrollPosPair().y, 5);
}

TEST_F(ScrollWndFixture, CtrlWheelDoesNothingAndShiftWheelScrollsHorizontally) {
  EXPECT_FALSE(wnd.OnMouseWheelScroll(MK_CONTROL, -120, 5, 5));
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 0));
  ASSERT_TRUE(wnd.OnMouseWheelScroll(MK_SHIFT, -120, 5, 5));
  EXPECT_GT(wnd.GetScrollPosPair().x, 0);
  EXPECT_EQ(wnd.GetScrollPosPair().y, 0);
  // Without a horizontal bar Shift+wheel does nothing.
  wnd.total = CSize(100, 3000);
  wnd.UpdateScrollBars();
  ASSERT_FALSE(wnd.IsScrollBarVisible(TRUE));
  EXPECT_FALSE(wnd.OnMouseWheelScroll(MK_SHIFT, -120, 5, 5));
  EXPECT_TRUE(wnd.OnMouseWheelScroll(0, -120, 5, 5));
}

TEST_F(ScrollWndFixture, ScrollCodesMoveAndClampAtTheLimit) {
  const int limit = wnd.GetScrollLimit(SB_VERT);
  EXPECT_TRUE(wnd.OnScrollCode(0xFF | (SB_LINEDOWN << 8), 0, TRUE));
  EXPECT_EQ(wnd.GetScrollPosPair().y, 3);
  EXPECT_TRUE(wnd.OnScrollCode(0xFF | (SB_BOTTOM << 8), 0, TRUE));
  EXPECT_EQ(wnd.GetScrollPosPair().y, limit);  // INT_MAX lands on the limit
  EXPECT_FALSE(wnd.OnScrollCode(0xFF | (SB_PAGEDOWN << 8), 0, TRUE));
  EXPECT_TRUE(wnd.OnScrollCode(0xFF | (SB_TOP << 8), 0, TRUE));
  EXPECT_EQ(wnd.GetScrollPosPair().y, 0);
  EXPECT_FALSE(wnd.OnScrollCode(0xFF | (SB_LINEUP << 8), 0, TRUE));
  EXPECT_TRUE(wnd.ScrollBy(INT_MAX, INT_MAX, TRUE));
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(wnd.GetScrollLimit(SB_HORZ), limit));
  EXPECT_TRUE(wnd.ScrollBy(INT_MIN, INT_MIN, TRUE));
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 0));
  // Asked without scrolling, nothing moves.
  EXPECT_TRUE(wnd.ScrollBy(0, 50, FALSE));
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 0));
}

TEST_F(ScrollWndFixture, AThumbTrackWithoutLiveTrackingWaitsForTheRelease) {
  wnd.thumbTrack = false;
  wnd.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 500), 0);
  EXPECT_EQ(wnd.GetScrollPosPair().y, 0);
  // The 32-bit records read the bar's own track position, which only a real drag sets: the
  // release with the position in the message lands when records are off.
  wnd.SetSwitch2(CSolScrollWnd::kUse32BitScrollInfo, false);
  wnd.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 500), 0);
  EXPECT_EQ(wnd.GetScrollPosPair().y, 500);
  wnd.thumbTrack = true;
  wnd.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 600), 0);
  EXPECT_EQ(wnd.GetScrollPosPair().y, 600);
}

TEST_F(ScrollWndFixture, DisablingAnAxisScrollsItBackToZeroFirst) {
  ASSERT_TRUE(wnd.ScrollBy(40, 70, TRUE));
  wnd.EnableScrollBarCtrl(SB_VERT, FALSE);
  // (The size change that hiding the bar causes shows it again for the tall content.)
  EXPECT_EQ(::GetScrollPos(wnd.m_hWnd, SB_VERT), 0);
  EXPECT_EQ(wnd.GetScrollPosPair().x, 40);
}

TEST_F(ScrollWndFixture, AWindowTooSmallForBarsLosesBoth) {
  wnd.total = CSize(100, 3000);
  wnd.UpdateScrollBars();
  ASSERT_TRUE(wnd.IsScrollBarVisible(FALSE));
  ASSERT_FALSE(wnd.IsScrollBarVisible(TRUE));
  // Lower than a horizontal bar: no room for bars at all.
  wnd.SetWindowPos(nullptr, 0, 0, 300, ::GetSystemMetrics(SM_CYHSCROLL) - 4, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(wnd.IsScrollBarVisible(FALSE));
  EXPECT_FALSE(wnd.IsScrollBarVisible(TRUE));
  wnd.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(wnd.IsScrollBarVisible(FALSE));
}

class NestingScrollWnd : public CanvasScrollWnd {
public:
  int calls = 0, maxDepth = 0;
  void UpdateScrollBars() override {
    ++calls;
    maxDepth = std::max(maxDepth, m_nUpdateDepth);
    CanvasScrollWnd::UpdateScrollBars();
  }
  CSize GetScrollTotalSize() override {
    // Each bar pass asks the bars to be updated again from inside.
    if (m_nUpdateDepth > 0 && calls < 50) UpdateScrollBars();
    return total;
  }
};

TEST(ScrollWnd, TheBarUpdateNestsAtMostOnce) {
  TestFrame frame;
  NestingScrollWnd wnd;
  ASSERT_TRUE(wnd.CreateChild(&frame.wnd, CRect(0, 0, 300, 200)));
  wnd.calls = 0;
  wnd.maxDepth = 0;
  wnd.UpdateScrollBars();
  EXPECT_LE(wnd.maxDepth, 2);
  EXPECT_EQ(wnd.m_nUpdateDepth, 0);
  wnd.DestroyWindow();
}

TEST_F(ScrollWndFixture, PaintingShiftsTheCanvasByThePosition) {
  ASSERT_TRUE(wnd.ScrollBy(0, 100, TRUE));
  wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(wnd.paintedOffset, CPoint(0, 100));
  // The stripe at content y 100 to 200 (blue) is now at the top of the window.
  CRect rc;
  wnd.GetClientRect(&rc);
  wnd.ClientToScreen(&rc);
  EXPECT_EQ(ScreenPixel(rc.left + 10, rc.top + 10), RGB(0, 0, 200));
  EXPECT_EQ(ScreenPixel(rc.left + 10, rc.top + 110), RGB(200, 200, 0));
  // Unbuffered, the same picture.
  wnd.SetSwitch(CSolScrollWnd::kBufferedPaint, false);
  wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(ScreenPixel(rc.left + 10, rc.top + 10), RGB(0, 0, 200));
}

TEST_F(ScrollWndFixture, APointOutsideIsBroughtIntoView) {
  CRect client;
  wnd.GetClientRect(&client);
  wnd.ScrollPointIntoView(10, client.Height() + 50);
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 50));
  wnd.ScrollPointIntoView(-20, -30);
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 20));
  wnd.ScrollPointIntoView(10, 10);  // inside: nothing
  EXPECT_EQ(wnd.GetScrollPosPair(), CPoint(0, 20));
}

TEST(ScrollWnd, TheCaptureSinkAnswersThePreviousHolder) {
  TestFrame frame;
  CanvasScrollWnd a, b;
  ASSERT_TRUE(a.CreateChild(&frame.wnd, CRect(0, 0, 100, 100)));
  ASSERT_TRUE(b.CreateChild(&frame.wnd, CRect(100, 0, 200, 100)));
  a.CSolMouseCaptureSink::SetCapture(a.m_hWnd);
  EXPECT_EQ(b.CSolMouseCaptureSink::SetCapture(b.m_hWnd), a.m_hWnd);
  EXPECT_EQ(::GetCapture(), b.m_hWnd);
  ::ReleaseCapture();
  a.DestroyWindow();
  b.DestroyWindow();
}

}  // namespace
