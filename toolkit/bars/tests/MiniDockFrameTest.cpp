// The toolkit's floating frame under Wine: its own non-client zones with the hosted bar's
// caption buttons, the caption kept on the work area, the work-area size limit, the sizing loop
// (resizable bars and tool-bar-like bars sized from one edge), the bars list on a caption right
// click and the double-click toggle.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolBarNcAreaButton.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolMiniDockFrameWnd.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

namespace {

class MiniFrameApp : public CWinApp {
public:
  MiniFrameApp() : CWinApp(L"KaviroMiniFrameTests") {}
};

// Drains the queue once when ms is 0. Otherwise it goes on draining for about ms milliseconds, so
// timers and delayed messages get their turn. The signed difference keeps the end test right when
// the tick count wraps: with until at 5 and the count at 0xFFFFFFFB the difference is -10, and the
// loop goes on.
void MiniPump(int ms = 0) {
  const DWORD until = ::GetTickCount() + DWORD(ms);
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (ms) ::Sleep(5);
  } while (ms && int(::GetTickCount() - until) < 0);
}

// A frame that records the bars-menu notifications it receives.
class MiniSiteFrame : public CFrameWnd {
public:
  // The notification is answered here and not passed to the base class, and nothing is added to
  // the menu. The kinds are kept in order of arrival, so a test can compare the whole sequence.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CSolControlBar::g_nMsgConstructPopupMenu) {
      auto* pData = reinterpret_cast<CSolControlBar::POPUP_MENU_EVENT_DATA*>(wParam);
      kinds.push_back(pData->m_nEventKind);
      return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<int> kinds;
};

// A fixed-mode bar that shows its content while dragged and wraps six 30 × 24 cells into the
// width (or height) it is asked for, as a floating tool bar does.
class WrappingBar : public CSolControlBar {
public:
  // Starts as one row of six cells: 6 × 30 = 180 wide and 24 high.
  WrappingBar() {
    m_nBarFlags |= kFixedMode;
    m_nFloatWidth = 180;
    m_nFloatHeight = 24;
  }
  BOOL IsShowContentWhenDragging() const override { return TRUE; }
  // A negative length, or a mode without LM_COMMIT, gets the stored floating size. Otherwise
  // nLength is a height under LM_LENGTHY and a width without it. The result is returned and not
  // stored here, so m_nFloatWidth and m_nFloatHeight change only if the caller writes them.
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override {
    if (nLength < 0 || !(nMode & LM_COMMIT)) return CSize(m_nFloatWidth, m_nFloatHeight);
    int cols = 1;
    // From a height: the rows that fit, at least one, then six cells over them rounded up. A
    // height of 48 gives 2 rows and so 3 columns. From a width, 100 / 30 gives 3 columns.
    if (nMode & LM_LENGTHY)
      cols = (6 + std::max(1, nLength / 24) - 1) / std::max(1, nLength / 24);
    else
      cols = std::max(1, nLength / 30);
    cols = std::min(cols, 6);
    // Rounded up so that a last, partly filled row still counts: 4 columns need (6 + 3) / 4 = 2
    // rows.
    const int rows = (6 + cols - 1) / cols;
    return CSize(cols * 30, rows * 24);
  }
};

struct MiniSetup {
  // Declared first, so the application object exists before the windows and outlives them: the
  // destructor's body destroys the frame before the members go.
  MiniFrameApp app;
  MiniSiteFrame* frame = nullptr;
  CSolControlBar* bar = nullptr;

  // Makes the frame with one bar docked on the left and stops with false at the first step that
  // fails. A bar passed in has to come from new, since it is given m_bAutoDelete and nothing here
  // deletes it.
  bool Build(CSolControlBar* pBar = nullptr) {
    frame = new MiniSiteFrame;
    if (!frame->Create(nullptr, L"Floating frames", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                       CRect(20, 20, 620, 460)))
      return false;
    MiniPump();
    // Has to come before the bar is docked below, which names the frame's left dock bar by its ID.
    if (!FrameEnableDocking(frame, CBRS_ALIGN_ANY, true)) return false;
    bar = pBar ? pBar : new CSolControlBar;
    bar->m_bAutoDelete = TRUE;
    if (!bar->Create(L"Panel", frame, 1001,
                     WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC))
      return false;
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(bar, AFX_IDW_DOCKBAR_LEFT);
    frame->RecalcLayout();
    MiniPump(20);
    return true;
  }
  // Needs a successful Build. The mini frame is looked up after the pump and may be null, which
  // callers check before they use it.
  CSolMiniDockFrameWnd* Float(CPoint at) {
    frame->FloatControlBar(bar, at, CBRS_ALIGN_TOP);
    MiniPump(30);
    return bar->GetHostingMiniFrame();
  }
  // The closing pump handles what the destruction left in the queue, so the next test does not
  // start with this one's messages.
  ~MiniSetup() {
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    MiniPump();
  }
};

// The work area of the primary monitor, in screen coordinates.
CRect WorkArea() {
  RECT rc;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0);
  return CRect(rc);
}

// Takes screen coordinates, as WM_NCHITTEST does, and asks the window directly, so the real cursor
// need not be there.
LRESULT HitAt(CWnd* wnd, int x, int y) { return wnd->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(x, y)); }

CRect WindowRectOf(CWnd* wnd) {
  CRect rc;
  wnd->GetWindowRect(&rc);
  return rc;
}

// Runs the sizing loop from a border: the cursor is put at the target first, and a key posted
// behind the move ends the loop with the size reached.
void SizeFrom(CSolMiniDockFrameWnd* mini, UINT hit, CPoint from, CPoint to) {
  ::SetCursorPos(to.x, to.y);
  // The message carries no position: the target is known only from the cursor set above. The move
  // is queued ahead of the key, so the size follows the cursor before the loop ends.
  mini->PostMessage(WM_MOUSEMOVE, 0, 0);
  mini->PostMessage(WM_KEYDOWN, VK_SHIFT, 0);
  // Does not return until the sizing loop is over, which is why the move and the key are posted
  // beforehand. Posted after this line, they would come too late to end the loop.
  mini->SendMessage(WM_NCLBUTTONDOWN, hit, MAKELPARAM(from.x, from.y));
  MiniPump(20);
}

TEST(MiniDockFrame, AFloatingBarSitsInTheToolkitsFrameWithItsOwnZonesAndCaptionButtons) {
  MiniSetup s;
  ASSERT_TRUE(s.Build());
  CSolMiniDockFrameWnd* mini = s.Float(CPoint(200, 150));
  ASSERT_NE(mini, nullptr);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so zero means that neither is set and the
  // zones below are the frame's own work.
  EXPECT_EQ(mini->GetStyle() & WS_CAPTION, 0u);
  EXPECT_EQ(mini->GetControlBar(), s.bar);

  const CRect w = WindowRectOf(mini);
  CRect client;
  mini->GetClientRect(&client);
  mini->ClientToScreen(&client);
  const int cx = ::GetSystemMetrics(SM_CXFRAME), cy = ::GetSystemMetrics(SM_CYFRAME);
  const int cap = ::GetSystemMetrics(SM_CYSMCAPTION);
  // The client area is inset by the sizing border on the sides, with the small caption added at
  // the top. With a 4 pixel border and an 18 pixel caption the top inset is 22.
  EXPECT_EQ(client.left - w.left, cx);
  EXPECT_EQ(client.top - w.top, cy + cap);
  EXPECT_EQ(w.bottom - client.bottom, cy);
  EXPECT_EQ(w.TopLeft(), CPoint(200, 150));

  const int midX = (w.left + w.right) / 2, midY = (w.top + w.bottom) / 2;
  EXPECT_EQ(HitAt(mini, midX, w.top), HTTOP);
  // Two pixels along the top edge still count as the corner, while the middle of the same edge is
  // plain HTTOP.
  EXPECT_EQ(HitAt(mini, w.left + 2, w.top), HTTOPLEFT);
  EXPECT_EQ(HitAt(mini, w.left, midY), HTLEFT);
  // The right and bottom of a rectangle lie just outside it, so the last pixel that belongs to the
  // window is one less in both directions.
  EXPECT_EQ(HitAt(mini, w.right - 1, w.bottom - 1), HTBOTTOMRIGHT);
  EXPECT_EQ(HitAt(mini, w.left + 20, w.top + cy + 2), HTCAPTION);
  EXPECT_EQ(HitAt(mini, midX, midY + 10), HTCLIENT);
  EXPECT_EQ(HitAt(mini, w.left - 5, midY), HTNOWHERE);

  // The bar's close button is in the frame's caption; its click hides the bar.
  CSolBarNcAreaButton* close = nullptr;
  // There is no break, so the last button that is visible and has a place would win if there were
  // several.
  for (CSolBarNcAreaButton* p : s.bar->m_arrNcButtons)
    if (p->OnQueryVisibility() && !p->m_rc.IsRectEmpty()) close = p;
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(mini->GetCaptionRect().PtInRect(close->m_rc.CenterPoint()));
  // The button's rectangle is relative to the frame window's corner, so that corner is added to
  // get the screen point the messages need.
  const CPoint button = close->m_rc.CenterPoint() + w.TopLeft();
  const LRESULT code = HitAt(mini, button.x, button.y);
  EXPECT_NE(code, HTCAPTION);
  EXPECT_NE(code, HTCLIENT);
  // No press is sent first: the release over the button is what clicks it. The hit code goes along
  // as Windows would send it.
  mini->SendMessage(WM_NCLBUTTONUP, WPARAM(code), MAKELPARAM(button.x, button.y));
  MiniPump(20);
  EXPECT_FALSE(s.bar->IsWindowVisible());

  // While a bar is dragged the frame answers nowhere.
  s.bar->m_nTrackFlags |= CSolControlBar::kDragging;
  // The same point answered HTTOP above, so the dragging flag alone makes the difference.
  EXPECT_EQ(HitAt(mini, midX, w.top), HTNOWHERE);
  s.bar->m_nTrackFlags &= ~CSolControlBar::kDragging;
}

TEST(MiniDockFrame, TheCaptionStaysOnTheWorkAreaAndTheSizeWithinIt) {
  MiniSetup s;
  ASSERT_TRUE(s.Build());
  CSolMiniDockFrameWnd* mini = s.Float(CPoint(200, 150));
  ASSERT_NE(mini, nullptr);
  const CRect work = WorkArea();
  const int cap = ::GetSystemMetrics(SM_CYSMCAPTION);

  mini->SetWindowPos(nullptr, 250, work.top - 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  MiniPump(10);
  // A window asked to go 120 pixels above the work area stops with its top at the edge.
  EXPECT_EQ(WindowRectOf(mini).top, work.top);
  mini->SetWindowPos(nullptr, 250, work.bottom - 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  MiniPump(10);
  // One caption height stays in view at the bottom. With a work area ending at 1000 and a caption
  // of 18, a top of 996 is moved up to 982.
  EXPECT_EQ(WindowRectOf(mini).top, work.bottom - cap);
  // The bar remembers the corrected place, not the one asked for.
  EXPECT_EQ(s.bar->m_ptFloatPos, CPoint(250, work.bottom - cap));
  mini->SetWindowPos(nullptr, 250, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  MiniPump(10);
  // A place that is already inside is left alone.
  EXPECT_EQ(WindowRectOf(mini).top, 200);
  // Left on no monitor at all: back onto the work area, whole.
  mini->SetWindowPos(nullptr, work.right + 3000, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  MiniPump(10);
  const CRect back = WindowRectOf(mini);
  EXPECT_EQ(back.right, work.right);
  EXPECT_EQ(back.top, 200);

  mini->SetWindowPos(nullptr, 0, 0, work.Width() + 400, work.Height() + 300,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  MiniPump(10);
  // Just an upper bound: the frame may settle on less than the work area.
  EXPECT_LE(WindowRectOf(mini).Width(), work.Width());
  EXPECT_LE(WindowRectOf(mini).Height(), work.Height());
  // Zeroed first, so the limits read back below can only come from the frame's handler.
  MINMAXINFO info = {};
  mini->SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&info));
  EXPECT_EQ(info.ptMaxTrackSize.x, work.Width());
  EXPECT_EQ(info.ptMaxTrackSize.y, work.Height());
}

TEST(MiniDockFrame, TheSizingLoopFollowsTheCursorAndAKeyEndsItWithTheSizeReached) {
  MiniSetup s;
  ASSERT_TRUE(s.Build());
  CSolMiniDockFrameWnd* mini = s.Float(CPoint(200, 150));
  ASSERT_NE(mini, nullptr);
  mini->SetForegroundWindow();
  MiniPump(10);
  const CRect before = WindowRectOf(mini);
  const int midY = (before.top + before.bottom) / 2;
  SizeFrom(mini, HTRIGHT, CPoint(before.right - 1, midY), CPoint(before.right + 60, midY));
  EXPECT_FALSE(mini->IsResizing());
  CRect after = WindowRectOf(mini);
  EXPECT_EQ(after.left, before.left);
  // The press is at right - 1 and the target at right + 60, a travel of 61, yet the width grows by
  // 60: the edge is put at the cursor, not shifted by the travel. A right edge at 400 ends at 460.
  EXPECT_EQ(after.Width(), before.Width() + 60);
  CRect client;
  mini->GetClientRect(&client);
  // The stored floating width is that of the client area, without the frame's borders.
  EXPECT_EQ(s.bar->m_nFloatWidth, client.Width());

  // From the left edge the right one stays; not below the bar's minimum.
  const CRect mid = after;
  // The target lies 300 pixels beyond the edge that stays, so following the cursor blindly would
  // give a negative width. The height did not change, so midY still meets the left border.
  SizeFrom(mini, HTLEFT, CPoint(mid.left, midY), CPoint(mid.right + 300, midY));
  after = WindowRectOf(mini);
  EXPECT_EQ(after.right, mid.right);
  EXPECT_GE(after.Width(), s.bar->GetMinWidth());
  EXPECT_LT(after.Width(), mid.Width());
}

TEST(MiniDockFrame, AToolBarLikeBarSizesFromEdgesOnlyAndFromTheLeftKeepsItsRight) {
  MiniSetup s;
  ASSERT_TRUE(s.Build(new WrappingBar));
  CSolMiniDockFrameWnd* mini = s.Float(CPoint(200, 150));
  ASSERT_NE(mini, nullptr);
  const CRect w = WindowRectOf(mini);
  // The corner points that gave diagonal codes on the resizable bar give plain top or bottom here,
  // so the bar is sized in one direction at a time.
  EXPECT_EQ(HitAt(mini, w.left + 1, w.top), HTTOP);
  EXPECT_EQ(HitAt(mini, w.left, w.bottom - 2), HTBOTTOM);
  EXPECT_EQ(HitAt(mini, w.right - 1, w.bottom - 1), HTBOTTOM);
  EXPECT_EQ(HitAt(mini, w.left, (w.top + w.bottom) / 2), HTLEFT);

  // Narrowing from the left wraps the cells into two rows; the right edge stays.
  const int midY = (w.top + w.bottom) / 2;
  SizeFrom(mini, HTLEFT, CPoint(w.left, midY), CPoint(w.left + 80, midY));
  const CRect after = WindowRectOf(mini);
  EXPECT_EQ(after.right, w.right);
  // 80 pixels off 180 leave 100, which holds 3 columns of 30, so the width becomes 90 and six
  // cells take 2 rows of 24, or 48. The left edge thus ends 10 pixels to the right of the cursor,
  // and m_ptFloatPos follows it.
  EXPECT_EQ(s.bar->m_nFloatWidth, 90);
  EXPECT_EQ(s.bar->m_nFloatHeight, 48);
  EXPECT_EQ(s.bar->m_ptFloatPos, after.TopLeft());
}

TEST(MiniDockFrame, ARightClickOnTheCaptionListsTheBarsAndOnTheBorderNot) {
  MiniSetup s;
  ASSERT_TRUE(s.Build());
  constexpr wchar_t kProfile[] = L"MiniDockFrameTest";
  ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, s.frame->m_hWnd));
  // The command has the same ID as the bar that Build creates.
  g_CmdManager->AllocCommand(kProfile, 1001)->m_strMenuText = L"Panel";
  CSolMiniDockFrameWnd* mini = s.Float(CPoint(200, 150));
  ASSERT_NE(mini, nullptr);
  const CRect w = WindowRectOf(mini);
  mini->SendMessage(WM_NCRBUTTONDOWN, HTLEFT, MAKELPARAM(w.left, w.top + 40));
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_TRUE(s.frame->kinds.empty());
  mini->SendMessage(WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(w.left + 20, w.top + 8));
  EXPECT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  // Compares the whole sequence, so a missing, extra or different notification fails as well.
  EXPECT_EQ(s.frame->kinds, (std::vector<int>{5, 5}));
  // The right click returned with the menu still open, so it has to be closed before the profile
  // and the frame go.
  CSolPopupMenuWnd::CancelMenuTracking();
  MiniPump(20);
  // The command manager is shared by the whole process, so the profile would otherwise stay for
  // later tests.
  g_CmdManager->RemoveProfile(kProfile, TRUE);
}

TEST(MiniDockFrame, ADoubleClickFloatsADockedBarAtItsLastPlaceAndDoesNotDockItBack) {
  MiniSetup s;
  ASSERT_TRUE(s.Build());
  EXPECT_FALSE(s.bar->IsFloating());
  // Set by hand to a place the bar has never been, so a match below shows that the double click
  // reads this field.
  s.bar->m_ptFloatPos = CPoint(333, 222);
  s.bar->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(30, 30));
  MiniPump(20);
  ASSERT_TRUE(s.bar->IsFloating());
  CSolMiniDockFrameWnd* mini = s.bar->GetHostingMiniFrame();
  ASSERT_NE(mini, nullptr);
  EXPECT_EQ(WindowRectOf(mini).TopLeft(), CPoint(333, 222));
  const CRect w = WindowRectOf(mini);
  mini->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(w.left + 20, w.top + 8));
  MiniPump(20);
  EXPECT_TRUE(s.bar->IsFloating());
  // The same frame object, so the second double click did not even float the bar anew.
  EXPECT_EQ(s.bar->GetHostingMiniFrame(), mini);

  // Floating the only bar of a floating frame moves that frame.
  CSolControlBar::DraggingState state;
  state.flags = 0;
  state.mode = kv::toolkit::dock_mode::kFloat;
  state.bar = s.bar;
  // Left, top, right, bottom. Just the top left corner, 150 and 120, is checked below.
  state.rc = {150, 120, 350, 300};
  EXPECT_TRUE(s.bar->ApplyDraggingState(state, true));
  MiniPump(20);
  // An unchanged pointer shows that the existing frame was moved and no second one made.
  EXPECT_EQ(s.bar->GetHostingMiniFrame(), mini);
  EXPECT_EQ(WindowRectOf(mini).TopLeft(), CPoint(150, 120));
  EXPECT_EQ(s.bar->m_ptFloatPos, CPoint(150, 120));
}

}  // namespace
