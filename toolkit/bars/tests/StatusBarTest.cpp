// The toolkit status bar on a frame, in process under Wine: default pane formats and no tips,
// a disabled pane without text, a text change painted in the toolkit's look at once, no grip
// for a maximised parent, a pane control that follows its pane, the bars' list on a right click.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolStatusControlBar.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/controls/tests/ControlsTestSupport.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

namespace statusbar_test {
namespace {

constexpr UINT kProgressPane = 1001, kDisabledPane = 1002;

// The frame comes from new, while the status bar is a member of the fixture and outlives its
// window, which goes with the frame in TearDown.
struct StatusFrame : ::testing::Test {
  CFrameWnd* pFrame = nullptr;
  CSolStatusControlBar status;
  HWND hProgress = nullptr;
  void SetUp() override {
    pFrame = new CFrameWnd;
    ASSERT_TRUE(
        pFrame->Create(nullptr, L"Status", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 620, 420)));
    ASSERT_TRUE(status.Create(pFrame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | SBARS_SIZEGRIP));
    // Sets the indexes used throughout: 0 is the separator, 1 the progress pane and 2 the disabled
    // one. Some calls take the index and others the ID.
    const UINT ids[] = {ID_SEPARATOR, kProgressPane, kDisabledPane};
    ASSERT_TRUE(status.SetIndicators(ids, 3));
    status.SetPaneText(1, L"          progress");
    status.SetPaneText(2, L"Disabled text");
    status.SetPaneStyle(2, SBPS_DISABLED);
    status.SetPaneWidth(1, 120);
    status.SetPaneWidth(2, 110);
    // A child of the status bar, not of the frame. The 10 × 10 size is provisional: the pane gives
    // the control its place once it is added.
    hProgress = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, status.m_hWnd,
                                  nullptr, nullptr, nullptr);
    ::SendMessageW(hProgress, PBM_SETPOS, 60, 0);
    ASSERT_TRUE(status.AddPaneControl(hProgress, kProgressPane, true));
    pFrame->RecalcLayout();
    ::SetWindowPos(pFrame->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpFor(60);
  }
  void TearDown() override {
    // If Create failed there is no window handle, and nothing is destroyed.
    if (::IsWindow(pFrame->m_hWnd)) pFrame->DestroyWindow();
    PumpFor(20);
  }
};

// Reads the screen itself, so a window lying over the bar would be read instead. That is why the
// fixture makes the frame topmost.
COLORREF ScreenPixel(HWND hWnd, POINT pt) {
  ::ClientToScreen(hWnd, &pt);
  HDC hdc = ::GetDC(nullptr);
  const COLORREF c = ::GetPixel(hdc, pt.x, pt.y);
  ::ReleaseDC(nullptr, hdc);
  return c;
}

TEST_F(StatusFrame, PaneDefaultsAndTips) {
  EXPECT_EQ(status.GetPaneDrawTextFlags(0), UINT(DT_SINGLELINE | DT_VCENTER));
  EXPECT_TRUE(status.GetPaneTipText(0).IsEmpty());
  EXPECT_EQ(status.GetPaneID(7), 0u);  // out of range
  // An index beyond the three panes gets the default format instead of failing.
  EXPECT_EQ(status.GetPaneDrawTextFlags(7), UINT(DT_SINGLELINE | DT_VCENTER));
  const CRect pane = status.GetPaneRect(1);
  TOOLINFOW ti = {};
  ti.cbSize = sizeof ti;
  EXPECT_EQ(status.OnToolHitTest(pane.CenterPoint(), &ti), INT_PTR(kProgressPane));
  EXPECT_EQ(ti.lpszText, LPSTR_TEXTCALLBACKW);  // no tip of its own
  // Takes the pane's ID, while the check below reads it back by index 1.
  status.SetPaneData(kProgressPane, DT_SINGLELINE | DT_CENTER | DT_VCENTER, L"Loading");
  EXPECT_EQ(status.GetPaneDrawTextFlags(1), UINT(DT_SINGLELINE | DT_CENTER | DT_VCENTER));
  // Cleared so that the value from the first call cannot be taken for the answer of the second.
  ti.lpszText = nullptr;
  status.OnToolHitTest(pane.CenterPoint(), &ti);
  // Has to stop the test on failure: LPSTR_TEXTCALLBACKW is a marker and not a pointer to text, so
  // comparing or freeing it would crash.
  ASSERT_NE(ti.lpszText, LPSTR_TEXTCALLBACKW);
  EXPECT_STREQ(ti.lpszText, L"Loading");
  // The caller owns the tip text and releases it with the C runtime's free.
  std::free(ti.lpszText);
}

TEST_F(StatusFrame, TextIsPaintedInTheToolkitLookAtOnce) {
  const COLORREF bk = g_PaintManager->GetColor(1000);
  status.SetPaneText(0, L"Ready");
  // Right after the call: nothing left to paint, and the pane's background is the toolkit's.
  RECT dirty;
  // No messages may be pumped between the text change and this check, or a late WM_PAINT would be
  // handled and hide the delay.
  EXPECT_FALSE(::GetUpdateRect(status.m_hWnd, &dirty, FALSE));
  const CRect pane = status.GetPaneRect(0);
  // Six pixels from the right end, clear of a word as short as this one.
  EXPECT_EQ(ScreenPixel(status.m_hWnd, {pane.right - 6, pane.top + 2}), bk);
  // A disabled pane shows no text: its inside is all background.
  const CRect disabled = status.GetPaneRect(2);
  HDC hdc = ::GetDC(nullptr);
  POINT origin = {disabled.left, disabled.top};
  ::ClientToScreen(status.m_hWnd, &origin);
  int inked = 0;
  // Without a reasonable width the loop below could run over nothing and pass.
  ASSERT_GT(disabled.Width(), 60);
  // Stops before the grip if it covers part of the pane. With a pane of 110 and the grip 100 from
  // its left, end is 96. The 4 pixel margins keep the pane's edges out of the count.
  const int end =
      std::min(disabled.Width(), int(status.GetGripRect().left - disabled.left)) - 4;  // before the grip
  for (int x = 4; x < end; ++x)
    for (int y = 4; y < disabled.Height() - 4; ++y)
      if (::GetPixel(hdc, origin.x + x, origin.y + y) != bk) ++inked;
  ::ReleaseDC(nullptr, hdc);
  EXPECT_EQ(inked, 0);
}

TEST_F(StatusFrame, GripOnlyForASizableParent) {
  CRect grip = status.GetGripRect();
  ASSERT_FALSE(grip.IsRectEmpty());
  POINT pt = grip.CenterPoint();
  ::ClientToScreen(status.m_hWnd, &pt);
  EXPECT_EQ(::SendMessageW(status.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)), HTBOTTOMRIGHT);
  pFrame->ShowWindow(SW_MAXIMIZE);
  PumpFor(60);
  EXPECT_TRUE(status.GetGripRect().IsRectEmpty());
  CRect client;
  status.GetClientRect(&client);
  // Close to the right end, where the grip would be if it were still there.
  pt = {client.right - 3, client.bottom / 2};
  ::ClientToScreen(status.m_hWnd, &pt);
  EXPECT_NE(::SendMessageW(status.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)), HTBOTTOMRIGHT);
}

TEST_F(StatusFrame, ThePaneControlFollowsItsPane) {
  // The first width is the one the frame was made with, and the second moves the panes, so a
  // control left at its old place fails.
  for (int width : {600, 420}) {
    pFrame->SetWindowPos(nullptr, 0, 0, width, 300, SWP_NOMOVE | SWP_NOZORDER);
    pFrame->RecalcLayout();
    PumpFor(40);
    CRect ctrl;
    ::GetWindowRect(hProgress, &ctrl);
    // The control's rectangle is in screen coordinates and the pane's in client ones, so they are
    // brought together before comparing.
    status.ScreenToClient(&ctrl);
    const CRect pane = status.GetPaneRect(1);
    const int edge = ::GetSystemMetrics(SM_CXEDGE);
    // One edge width is left free on all four sides: a pane from 100 to 220 with an edge of 2
    // gives a control from 102 to 218.
    EXPECT_EQ(ctrl, CRect(pane.left + edge, pane.top + edge, pane.right - edge, pane.bottom - edge)) << width;
  }
}

TEST_F(StatusFrame, RightClickShowsTheBarsList) {
  ASSERT_TRUE(FrameEnableDocking(pFrame, CBRS_ALIGN_ANY, true));
  ASSERT_TRUE(g_CmdManager->SetupProfile(L"StatusBarTest", pFrame->m_hWnd));
  // The same ID as the tool bar created below.
  CSolCmdItem* pCmd = g_CmdManager->AllocCommand(L"StatusBarTest", AFX_IDW_DOCKBAR_TOP + 0x42);
  ASSERT_NE(pCmd, nullptr);
  pCmd->m_strMenuText = L"Tools";
  CSolToolControlBar tools;
  ASSERT_TRUE(tools.Create(L"Tools", pFrame, AFX_IDW_DOCKBAR_TOP + 0x42));
  tools.EnableDocking(CBRS_ALIGN_ANY);
  pFrame->DockControlBar(&tools, AFX_IDW_DOCKBAR_TOP);
  pFrame->RecalcLayout();
  PumpFor(30);
  // Stays at -1 if the step never runs, which the last check tells apart from an empty menu's 0.
  int items = -1;
  // Has to be in place before the right click is sent. It counts the items and then cancels the
  // menu, which would otherwise stay open.
  TrackedMenuStep step([&](CSolPopupMenuWnd& menu) {
    items = menu.GetItemCount();
    CSolPopupMenuWnd::CancelMenuTracking();
  });
  CRect rc;
  status.GetWindowRect(&rc);
  ::SendMessageW(status.m_hWnd, WM_CONTEXTMENU, WPARAM(status.m_hWnd), MAKELPARAM(rc.left + 20, rc.top + 5));
  PumpFor(200);
  EXPECT_TRUE(step.Ran());
  EXPECT_GT(items, 0);
  // The bar is a local object, so its window is destroyed before the object goes out of scope and
  // while the frame still exists.
  tools.DestroyWindow();
  g_CmdManager->RemoveProfile(L"StatusBarTest", TRUE);
}

}  // namespace
}  // namespace statusbar_test
