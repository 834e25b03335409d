// The MDI tab strip over a class-library MDI frame: items follow creation, activation and
// destruction of the children, a second view reads "Title:2", the close button closes the
// child and not the frame, and the right button selects only through the context menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/mfc/window/CMDIFrameWnd.h"
#include "toolkit/controls/tests/ControlsTestSupport.h"
#include "toolkit/controls/tab/CSolTabMdiWnd.h"

using namespace kv::toolkit;

namespace {

CMDIChildWnd* NewChild(CMDIFrameWnd* pFrame, LPCWSTR title, int nWindow = 0) {
  auto* pChild = new CMDIChildWnd;
  pChild->m_nWindow = nWindow;
  if (!pChild->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 150), pFrame))
    return nullptr;
  pChild->SetWindowText(title);
  return pChild;
}

struct MdiSetup {
  MdiSetup() {
    pFrame = new CMDIFrameWnd;
    pFrame->Create(nullptr, L"MDI tabs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400));
    tabs.Create(pFrame, CRect(0, 0, 600, 30), AFX_IDW_PANE_FIRST + 1, WS_CHILD,
                kTabCloseButton | kTabCloseEnabled);
  }
  ~MdiSetup() {
    tabs.DestroyWindow();
    if (::IsWindow(hFrame())) pFrame->DestroyWindow();
  }
  HWND hFrame() const { return pFrame->m_hWnd; }
  CMDIFrameWnd* pFrame;
  CSolTabMdiWnd tabs;
};

TEST(TabMdi, ItemsFollowTheChildren) {
  MdiSetup s;
  PumpFor(50);
  EXPECT_EQ(s.tabs.GetItemCount(), 0);
  EXPECT_FALSE(s.tabs.IsWindowVisible());  // nothing to show
  CMDIChildWnd* pFirst = NewChild(s.pFrame, L"Report");
  CMDIChildWnd* pSecond = NewChild(s.pFrame, L"Report", 2);
  ASSERT_TRUE(pFirst && pSecond);
  PumpFor(80);
  ASSERT_EQ(s.tabs.GetItemCount(), 2);
  EXPECT_TRUE(s.tabs.IsWindowVisible());
  const int nSecond = s.tabs.FindItemByWindow(pSecond->m_hWnd);
  EXPECT_EQ(s.tabs.GetSelection(), nSecond);
  EXPECT_STREQ(s.tabs.GetItem(nSecond)->GetText(), L"Report:2");
  EXPECT_STREQ(s.tabs.GetItem(s.tabs.FindItemByWindow(pFirst->m_hWnd))->GetText(), L"Report");

  // Activation through the MDI client selects; a click on an item activates its child.
  s.pFrame->MDIActivate(pFirst);
  PumpFor(30);
  EXPECT_EQ(s.tabs.GetSelection(), s.tabs.FindItemByWindow(pFirst->m_hWnd));
  s.tabs.RecalcLayout();
  const CRect rc = s.tabs.GetItemRect(nSecond);
  const LPARAM at = MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y);
  s.tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  s.tabs.SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_EQ(s.pFrame->MDIGetActive(), pSecond);

  // Destruction removes the item.
  pFirst->MDIDestroy();
  PumpFor(50);
  EXPECT_EQ(s.tabs.GetItemCount(), 1);
  EXPECT_EQ(s.tabs.FindItemByWindow(pSecond->m_hWnd), 0);
}

TEST(TabMdi, TheCloseButtonClosesTheChildNotTheFrame) {
  MdiSetup s;
  CMDIChildWnd* pChild = NewChild(s.pFrame, L"Closing");
  NewChild(s.pFrame, L"Staying");
  PumpFor(80);
  ASSERT_EQ(s.tabs.GetItemCount(), 2);
  s.pFrame->MDIActivate(pChild);
  PumpFor(30);
  HWND hChild = pChild->m_hWnd;
  s.tabs.RecalcLayout();
  const CRect rcClose = s.tabs.GetButtonRect(kTabHitClose);
  ASSERT_FALSE(rcClose.IsRectEmpty());
  const LPARAM at = MAKELPARAM(rcClose.CenterPoint().x, rcClose.CenterPoint().y);
  // The pointer comes to the button first, as a person's does: the hover holds the capture
  // that the press then takes again.
  s.tabs.SendMessage(WM_MOUSEMOVE, 0, at);
  s.tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  s.tabs.SendMessage(WM_LBUTTONUP, 0, at);
  PumpFor(50);
  EXPECT_FALSE(::IsWindow(hChild));
  EXPECT_TRUE(::IsWindow(s.hFrame()));
  EXPECT_EQ(s.tabs.GetItemCount(), 1);
}

// The frame's print preview as the bars would report it.
class PreviewTabs : public CSolTabMdiWnd {
public:
  BOOL IsFrameInPrintPreview() override { return preview; }
  BOOL preview = FALSE;
};

// The non-client widths of a window: left, top, right, bottom.
CRect Border(HWND hWnd) {
  CRect rcWindow, rcClient;
  ::GetWindowRect(hWnd, &rcWindow);
  ::GetClientRect(hWnd, &rcClient);
  ::MapWindowPoints(hWnd, nullptr, reinterpret_cast<POINT*>(&rcClient), 2);
  return CRect(rcClient.left - rcWindow.left, rcClient.top - rcWindow.top, rcWindow.right - rcClient.right,
               rcWindow.bottom - rcClient.bottom);
}

TEST(TabMdi, TheClientHasNoBorderTowardTheStripAndGetsItBackWhenPreviewHidesIt) {
  auto* pFrame = new CMDIFrameWnd;
  ASSERT_TRUE(
      pFrame->Create(nullptr, L"MDI borders", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
  PreviewTabs tabs;
  ASSERT_TRUE(tabs.Create(pFrame, CRect(0, 0, 600, 30), AFX_IDW_PANE_FIRST + 1, WS_CHILD, kTabTop));
  ASSERT_TRUE(NewChild(pFrame, L"One"));
  PumpFor(80);
  ASSERT_TRUE(tabs.IsWindowVisible());
  const HWND hClient = pFrame->m_hWndMDIClient;
  EXPECT_EQ(Border(hClient), CRect(2, 0, 2, 2));
  // The strip's own frame is open toward the client.
  EXPECT_EQ(Border(tabs.m_hWnd), CRect(2, 2, 2, 0));
  // The client lies right below the strip.
  CRect rcStrip, rcClient;
  tabs.GetWindowRect(&rcStrip);
  ::GetWindowRect(hClient, &rcClient);
  EXPECT_EQ(rcClient.top, rcStrip.bottom);

  tabs.preview = TRUE;
  tabs.UpdateVisibility();
  PumpFor(30);
  EXPECT_FALSE(tabs.IsWindowVisible());
  EXPECT_EQ(Border(hClient), CRect(2, 2, 2, 2));
  tabs.DestroyWindow();
  pFrame->DestroyWindow();
}

TEST(TabMdi, ARightPressDoesNotSelectButTheContextMenuThatFollowsDoes) {
  MdiSetup s;
  CMDIChildWnd* pFirst = NewChild(s.pFrame, L"One");
  NewChild(s.pFrame, L"Two");
  PumpFor(80);
  const int nFirst = s.tabs.FindItemByWindow(pFirst->m_hWnd);
  ASSERT_NE(s.tabs.GetSelection(), nFirst);
  s.tabs.RecalcLayout();
  const CRect rc = s.tabs.GetItemRect(nFirst);
  const LPARAM at = MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y);
  s.tabs.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
  EXPECT_NE(s.tabs.GetSelection(), nFirst);
  CPoint screen = rc.CenterPoint();
  s.tabs.ClientToScreen(&screen);
  s.tabs.SendMessage(WM_CONTEXTMENU, WPARAM(s.tabs.m_hWnd), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(s.tabs.GetSelection(), nFirst);
  EXPECT_EQ(s.pFrame->MDIGetActive(), pFirst);
}

}  // namespace
