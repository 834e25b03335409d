// Scroll-bar controls docked in a scroll window's layout: the corner square left to the peer,
// companions at the ends that hide when the bar cannot hold them, a left bar without
// companions, and the bars serving the window's axes.
#include <windows.h>

#include <gtest/gtest.h>

#include "toolkit/grid/tests/GridTestSupport.h"

namespace {

CRect RectInParent(HWND hWnd) {
  CRect rc;
  ::GetWindowRect(hWnd, &rc);
  ::MapWindowPoints(nullptr, ::GetParent(hWnd), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

struct BarsFixture : ::testing::Test {
  TestFrame frame;
  CanvasScrollWnd wnd;
  CSolScrollBar bottom, right;
  CWnd startButton, endButton;
  int cx = ::GetSystemMetrics(SM_CXVSCROLL), cy = ::GetSystemMetrics(SM_CYHSCROLL);

  void SetUp() override {
    ASSERT_TRUE(wnd.CreateChild(&frame.wnd, CRect(0, 0, 400, 300), 0));
    // The bottom bar is made just before its right peer: the peer follows it in the z-order.
    ASSERT_TRUE(bottom.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 10, 10), &wnd, 1));
    ASSERT_TRUE(right.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 10, 10), &wnd, 2));
    wnd.bars[SB_HORZ] = &bottom;
    wnd.bars[SB_VERT] = &right;
    CRect rc;
    wnd.CalcClientLayout(rc, TRUE);
    wnd.UpdateScrollBars();
  }
  void TearDown() override {
    wnd.bars[0] = wnd.bars[1] = nullptr;
    if (wnd.m_hWnd) wnd.DestroyWindow();
  }
};

TEST_F(BarsFixture, TheBottomBarLeavesTheCornerSquareToItsRightPeer) {
  EXPECT_EQ(bottom.GetBarAlignment(), 1);
  EXPECT_EQ(right.GetBarAlignment(), 3);
  EXPECT_TRUE(bottom.Switch(CSolScrollBar::kYieldEndCorner));
  EXPECT_FALSE(bottom.Switch(CSolScrollBar::kYieldStartCorner));
  const CRect b = RectInParent(bottom.m_hWnd), r = RectInParent(right.m_hWnd);
  EXPECT_EQ(b, CRect(0, 300 - cy, 400 - cx, 300));
  EXPECT_EQ(r.left, 400 - cx);
  EXPECT_EQ(r.right, 400);
  EXPECT_LE(r.bottom, 300 - cy);
  // Neither bar covers the bottom-right square.
  const CPoint corner(400 - cx / 2, 300 - cy / 2);
  EXPECT_FALSE(b.PtInRect(corner));
  EXPECT_FALSE(r.PtInRect(corner));
  // The data area is what the bars leave.
  EXPECT_EQ(wnd.GetDataRect(), CRect(0, 0, 400 - cx, 300 - cy));
  // Both axes are served by the controls: the window's own bars stay off.
  EXPECT_FALSE(wnd.GetStyle() & (WS_HSCROLL | WS_VSCROLL));
  EXPECT_TRUE(wnd.IsScrollBarVisible(TRUE));
  ASSERT_TRUE(wnd.ScrollBy(0, 30, TRUE));
  EXPECT_EQ(right.GetScrollPos(), 30);
}

TEST_F(BarsFixture, WithoutCornerSharingTheBarRunsToTheEnd) {
  bottom.SetSwitch(CSolScrollBar::kNoCornerSharing, true);
  CRect rc;
  wnd.CalcClientLayout(rc, TRUE);
  EXPECT_EQ(RectInParent(bottom.m_hWnd).right, 400);
}

TEST_F(BarsFixture, CompanionsSitAtTheEndsAndHideWhenTheBarCannotHoldThem) {
  ASSERT_TRUE(startButton.CreateEx(0, L"BUTTON", L"<", WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 10), &wnd, 3));
  ASSERT_TRUE(endButton.CreateEx(0, L"BUTTON", L">", WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 10), &wnd, 4));
  bottom.m_hWndStartCompanion = startButton.m_hWnd;
  bottom.m_hWndEndCompanion = endButton.m_hWnd;
  CRect rc;
  wnd.CalcClientLayout(rc, TRUE);
  EXPECT_EQ(RectInParent(endButton.m_hWnd), CRect(400 - cx - 30, 300 - cy, 400 - cx, 300));
  EXPECT_EQ(RectInParent(startButton.m_hWnd), CRect(0, 300 - cy, 30, 300));
  EXPECT_EQ(RectInParent(bottom.m_hWnd), CRect(30, 300 - cy, 400 - cx - 30, 300));

  // Narrower than a companion and two arrows: the companions hide and the bar keeps its length.
  const int narrow = cx + 30 + 2 * ::GetSystemMetrics(SM_CXHSCROLL);
  wnd.SetWindowPos(nullptr, 0, 0, narrow, 300, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(endButton.IsWindowVisible());
  EXPECT_FALSE(startButton.IsWindowVisible());
  EXPECT_EQ(RectInParent(bottom.m_hWnd), CRect(0, 300 - cy, narrow - cx, 300));

  // Wide again: they come back.
  wnd.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(endButton.IsWindowVisible());
  EXPECT_TRUE(startButton.IsWindowVisible());

  // A Hide switch keeps its companion hidden.
  bottom.SetSwitch(CSolScrollBar::kHideEndCompanion, true);
  wnd.CalcClientLayout(rc, TRUE);
  EXPECT_FALSE(endButton.IsWindowVisible());
  EXPECT_EQ(RectInParent(bottom.m_hWnd).right, 400 - cx);
  bottom.m_hWndStartCompanion = bottom.m_hWndEndCompanion = nullptr;
  startButton.DestroyWindow();
  endButton.DestroyWindow();
}

TEST(ScrollBar, ALeftBarPlacesNoCompanion) {
  TestFrame frame;
  CanvasScrollWnd wnd;
  wnd.total = CSize(10, 10);  // nothing to scroll: the window shows no bars of its own
  ASSERT_TRUE(wnd.CreateChild(&frame.wnd, CRect(0, 0, 300, 200), 0));
  CSolScrollBar left;
  ASSERT_TRUE(left.Create(WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_LEFTALIGN, CRect(0, 0, 10, 10), &wnd, 1));
  EXPECT_EQ(left.GetBarAlignment(), 2);
  CWnd companion;
  ASSERT_TRUE(
      companion.CreateEx(0, L"BUTTON", L"x", WS_CHILD | WS_VISIBLE, CRect(100, 100, 130, 120), &wnd, 3));
  left.m_hWndEndCompanion = companion.m_hWnd;
  CRect rc;
  wnd.CalcClientLayout(rc, TRUE);
  const CRect placed = RectInParent(left.m_hWnd);
  EXPECT_EQ(placed, CRect(0, 0, ::GetSystemMetrics(SM_CXVSCROLL), 200))
      << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom;
  EXPECT_FALSE(companion.IsWindowVisible());
  EXPECT_EQ(rc.left, ::GetSystemMetrics(SM_CXVSCROLL));
  left.m_hWndEndCompanion = nullptr;
  companion.DestroyWindow();
  left.DestroyWindow();
  wnd.DestroyWindow();
}

TEST(ScrollBar, AnAutoDeleteBarGoesWithItsWindow) {
  TestFrame frame;
  auto* pBar = new CSolScrollBar;
  pBar->SetSwitch(CSolScrollBar::kAutoDelete, true);
  ASSERT_TRUE(pBar->Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 100, 17), &frame.wnd, 1));
  pBar->DestroyWindow();  // deletes the object: ASan would see a leak otherwise
}

}  // namespace
