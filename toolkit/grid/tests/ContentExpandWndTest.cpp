// The content-expand pop-up: clicks passed through to the host, the host's paint request and
// the face colour when it is not answered, hollow corner marks, activation over an earlier
// one, the flags that keep it shown, a dead host, and drops redirected to the host's target.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/window/COleDataObject.h"
#include "platform/mfc/window/COleDropTarget.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/grid/CSolContentExpandWnd.h"
#include "toolkit/grid/CSolRedirectOleDropTarget.h"
#include "toolkit/grid/tests/GridTestSupport.h"

namespace {

// A host that records the mouse messages it gets and may paint the item green.
class HostWnd : public CWnd {
public:
  bool paintItem = true;
  LRESULT answer = 0;
  struct Seen {
    UINT message;
    CPoint point;
  };
  std::vector<Seen> seen;
  int paintRequests = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CSolContentExpandWnd::g_nMsgPaintItemContent) {
      ++paintRequests;
      if (!paintItem) return 0;
      auto* pRequest = reinterpret_cast<CSolContentExpandPaintRequest*>(wParam);
      pRequest->m_pDC->FillSolidRect(&pRequest->m_rcItem, RGB(0, 160, 0));
      return 1;
    }
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
      seen.push_back({message, CPoint(short(LOWORD(lParam)), short(HIWORD(lParam)))});
      return answer;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

struct ExpandFixture : ::testing::Test {
  TestFrame frame{CRect(50, 50, 450, 350)};
  HostWnd host;
  CSolContentExpandWnd popup;
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(0, 0, 400, 300),
                              &frame.wnd, 1));
    ::SetCursorPos(150, 150);
  }
  void TearDown() override {
    popup.Deactivate();
    ::ReleaseCapture();
    if (host.m_hWnd) host.DestroyWindow();
  }
  CRect PopupScreenRect() const {
    CRect rc;
    ::GetWindowRect(popup.m_hWnd, &rc);
    return rc;
  }
};

TEST_F(ExpandFixture, AClickReachesTheHostAtTheSameScreenPointAndHidesThePopup) {
  ASSERT_TRUE(popup.Activate(CRect(80, 80, 200, 120), &host, CSolContentExpandWnd::kResetFlags));
  ASSERT_TRUE(popup.IsActive());
  const HWND hPopup = popup.m_hWnd;
  EXPECT_EQ(::GetCapture(), hPopup);
  EXPECT_EQ(::FindWindowExW(nullptr, nullptr, L"Solvane-ContentExpandWnd", nullptr), popup.m_hWnd);
  // A move is not passed on and leaves the pop-up shown.
  popup.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(host.seen.empty());
  EXPECT_TRUE(popup.IsActive());
  // A press is passed on with the cursor's point in the host's coordinates.
  ::SetCursorPos(50 + 100, 50 + 90);
  popup.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  ASSERT_EQ(host.seen.size(), 1u);
  EXPECT_EQ(host.seen[0].message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(host.seen[0].point, CPoint(100, 90));
  EXPECT_FALSE(popup.IsActive());
  EXPECT_FALSE(::IsWindow(hPopup));
  EXPECT_EQ(popup.m_dwExpandFlags, DWORD(CSolContentExpandWnd::kResetFlags));
  EXPECT_NE(::GetCapture(), hPopup);
}

TEST_F(ExpandFixture, FlagsThatKeepThePopupShownAnswerForTheHostOrTheDefault) {
  using W = CSolContentExpandWnd;
  host.answer = 77;
  ASSERT_TRUE(
      popup.Activate(CRect(80, 80, 200, 120), &host, W::kResetFlags | W::kStayShown | W::kReturnHostAnswer));
  EXPECT_EQ(popup.SendMessage(WM_RBUTTONDOWN, 0, 0), 77);
  EXPECT_TRUE(popup.IsActive());
  ASSERT_TRUE(popup.Activate(CRect(80, 80, 200, 120), &host, W::kResetFlags | W::kStayShown));
  EXPECT_EQ(popup.SendMessage(WM_RBUTTONDOWN, 0, 0), 0);
  // With the default handling after the redirect, the window's own answer comes back.
  ASSERT_TRUE(
      popup.Activate(CRect(80, 80, 200, 120), &host,
                     W::kResetFlags | W::kStayShown | W::kReturnHostAnswer | W::kDefaultAfterRedirect));
  EXPECT_EQ(popup.SendMessage(WM_RBUTTONDOWN, 0, 0), 0);
  EXPECT_TRUE(popup.IsActive());
  EXPECT_EQ(host.seen.size(), 3u);
  // Mouse activation answered from bits 24 to 26.
  ASSERT_TRUE(
      popup.Activate(CRect(80, 80, 200, 120), &host, W::kResetFlags | W::kAnswerMouseActivate | 0x03000000));
  EXPECT_EQ(popup.SendMessage(WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
}

TEST_F(ExpandFixture, TheHostPaintsTheItemOrThePopupShowsTheFaceColour) {
  ASSERT_TRUE(popup.Activate(CRect(80, 80, 200, 120), &host, CSolContentExpandWnd::kResetFlags));
  popup.UpdateWindow();
  EXPECT_GE(host.paintRequests, 1);
  CRect rc = PopupScreenRect();
  EXPECT_EQ(ScreenPixel(rc.left + 10, rc.top + 10), RGB(0, 160, 0));
  popup.Deactivate();
  host.paintItem = false;
  ASSERT_TRUE(popup.Activate(CRect(80, 80, 200, 120), &host, CSolContentExpandWnd::kResetFlags));
  popup.UpdateWindow();
  rc = PopupScreenRect();
  EXPECT_EQ(ScreenPixel(rc.left + 10, rc.top + 10), g_PaintManager->GetColor(COLOR_BTNFACE, &popup));
}

TEST_F(ExpandFixture, AHollowPopupWithCornerMarksShowsOnlyTheCorners) {
  using W = CSolContentExpandWnd;
  host.UpdateWindow();
  const COLORREF under = ScreenPixel(50 + 140, 50 + 110);
  ASSERT_TRUE(popup.Activate(CRect(80, 80, 200, 140), &host,
                             W::kResetFlags | W::kMarks | W::kHollow | W::kNoCapture));
  popup.UpdateWindow();
  const CRect rc = PopupScreenRect();
  EXPECT_EQ(rc.Width(), 120 + 24);
  EXPECT_EQ(rc.Height(), 60 + 24);
  // The window region holds the four marks and nothing of the item.
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(popup.m_hWnd, static_cast<HRGN>(region.GetSafeHandle())), ERROR);
  const CPoint inside[] = {
      {2, 2}, {rc.Width() - 3, 2}, {2, rc.Height() - 3}, {rc.Width() - 3, rc.Height() - 3}};
  for (const CPoint& p : inside) EXPECT_TRUE(region.PtInRegion(p)) << p.x << "," << p.y;
  EXPECT_FALSE(region.PtInRegion(rc.Width() / 2, rc.Height() / 2));
  EXPECT_FALSE(region.PtInRegion(rc.Width() / 2, 5));
  // On screen: red at a corner, not the pop-up's face in the middle.
  EXPECT_EQ(ScreenPixel(rc.left + 2, rc.top + 2), RGB(255, 0, 0));
  EXPECT_EQ(ScreenPixel(50 + 140, 50 + 110), under);  // the host's own pixel under the hollow
  EXPECT_EQ(host.paintRequests, 0);
}

TEST_F(ExpandFixture, ActivatingAgainHidesTheEarlierPopupAndRepaintsItsHost) {
  using W = CSolContentExpandWnd;
  ASSERT_TRUE(
      popup.Activate(CRect(10, 10, 50, 30), &host, W::kResetFlags | W::kInvalidateHost | W::kNoCapture));
  const HWND hFirst = popup.m_hWnd;
  host.ValidateRect(nullptr);
  ASSERT_TRUE(popup.Activate(CRect(100, 100, 150, 130), &host, W::kResetFlags | W::kNoCapture));
  EXPECT_FALSE(::IsWindow(hFirst));
  CRect pending;
  EXPECT_TRUE(host.GetUpdateRect(&pending));
  EXPECT_NE(::GetCapture(), popup.m_hWnd);
}

TEST_F(ExpandFixture, AMarkerWithoutDecorationsShowsNothing) {
  ASSERT_TRUE(popup.Activate(CRect(100, 100, 100, 140), &host, CSolContentExpandWnd::kNoCapture));
  CRgn region;
  region.CreateRectRgn(0, 0, 1, 1);
  const int kind = ::GetWindowRgn(popup.m_hWnd, static_cast<HRGN>(region.GetSafeHandle()));
  EXPECT_EQ(kind, NULLREGION);
  // With dots, a 30-pixel line: a 3-pixel-wide column of dots at 3, 11, 19 and 27 from its top
  // (a dot's 4 × 4 ellipse around (x, y) covers the pixels x - 2 to x + 1).
  ASSERT_TRUE(popup.Activate(CRect(100, 100, 100, 130), &host, CSolContentExpandWnd::kDots | 0x2000));
  EXPECT_TRUE(popup.m_nState & CSolContentExpandWnd::kStateVertical);
  EXPECT_EQ(PopupScreenRect().Width(), 3);
  ASSERT_NE(::GetWindowRgn(popup.m_hWnd, static_cast<HRGN>(region.GetSafeHandle())), ERROR);
  CRect box;
  region.GetRgnBox(&box);
  for (int y : {3, 11, 19, 27})
    EXPECT_TRUE(region.PtInRegion(1, y - 1))
        << y << " box " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
  for (int y : {7, 15, 23}) EXPECT_FALSE(region.PtInRegion(1, y)) << y;
}

TEST_F(ExpandFixture, APopupWhoseHostDiesHidesOnItsNextMessage) {
  ASSERT_TRUE(popup.Activate(CRect(10, 10, 50, 30), &host, CSolContentExpandWnd::kResetFlags));
  ASSERT_TRUE(popup.IsActive());
  host.DestroyWindow();
  // The pop-up is owned by the top-level frame, so it outlives its child host.
  ASSERT_TRUE(popup.IsActive());
  popup.SendMessage(WM_MOUSEMOVE, 0, 0);
  EXPECT_FALSE(popup.IsActive());
}

// A drop target that records what the redirected drop brought.
class RecordingTarget : public COleDropTarget {
public:
  CWnd* enterWnd = nullptr;
  CWnd* dropWnd = nullptr;
  int drops = 0;
  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject*, DWORD, CPoint) override {
    enterWnd = pWnd;
    return DROPEFFECT_COPY;
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
  BOOL OnDrop(CWnd* pWnd, COleDataObject*, DROPEFFECT, CPoint) override {
    dropWnd = pWnd;
    ++drops;
    return TRUE;
  }
};

TEST_F(ExpandFixture, DropsOnThePopupArriveAtTheHostsTargetWithTheOverrideWindow) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  RecordingTarget target;
  CWnd overrideWnd;
  ASSERT_TRUE(overrideWnd.CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 5, 5), &frame.wnd, 9));
  ASSERT_TRUE(popup.Activate(CRect(80, 80, 200, 120), &host, CSolContentExpandWnd::kResetFlags | 0x2000,
                             &target, &overrideWnd));
  ASSERT_NE(popup.m_pDropTarget, nullptr);
  IDropTarget* pDrop = popup.m_pDropTarget->GetDropTargetInterface();
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  const POINTL pt = {150, 150};
  ASSERT_EQ(pDrop->DragEnter(nullptr, 0, pt, &effect), S_OK);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
  EXPECT_EQ(target.enterWnd, &overrideWnd);
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(pDrop->Drop(nullptr, 0, pt, &effect), S_OK);
  EXPECT_EQ(target.drops, 1);
  EXPECT_EQ(target.dropWnd, &overrideWnd);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
  popup.Deactivate();
  EXPECT_EQ(popup.m_pDropTarget, nullptr);
  overrideWnd.DestroyWindow();
  ::OleUninitialize();
}

}  // namespace
