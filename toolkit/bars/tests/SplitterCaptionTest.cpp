// Docked toolkit bars driven by synthetic mouse messages under Wine: row and in-row splitter
// drags, their cancellation by a key, the caption buttons' places and clicks, the strips of
// inner rings, and the cursors over the splitters.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolBarNcAreaButton.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/SolBarFrameServices.h"

namespace {

// The tests declare this before Docked. Locals are destroyed in reverse order, so the windows are
// gone before the application object.
class SplitterTestApp : public CWinApp {
public:
  SplitterTestApp() : CWinApp(L"KaviroSplitterTests") {}
};

// Handles what is queued now and does not wait for more.
void PumpSplitter() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// The bars delete themselves with their windows through m_bAutoDelete, and top is borrowed from
// the frame, so the destructor has just the frame to destroy.
struct Docked {
  CFrameWnd* frame = nullptr;
  CSolControlBar* a = nullptr;  // top, first row
  CSolControlBar* b = nullptr;  // top, second row
  CSolDockBar* top = nullptr;

  bool Make() {
    frame = new CFrameWnd;
    if (!frame->Create(nullptr, L"Splitters", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 700, 600)))
      return false;
    a = Bar(0x8401, L"First");
    b = Bar(0x8402, L"Second");
    // Looked up after both bars exist. A null here ends Make before anything is docked.
    top = static_cast<CSolDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
    if (!a || !b || !top) return false;
    frame->DockControlBar(a, AFX_IDW_DOCKBAR_TOP);
    // Docked without a rectangle, b gets a row of its own. A test that wants both bars in one row
    // passes a rectangle instead.
    frame->DockControlBar(b, AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    PumpSplitter();
    return true;
  }
  CSolControlBar* Bar(UINT id, const wchar_t* title) {
    auto* bar = new CSolControlBar;
    bar->m_bAutoDelete = TRUE;
    // Set before the window is created. Both directions get 18 because the caption can lie along
    // the top or down the left side, and the tests measure both.
    bar->m_nCaptionHeight = bar->m_nCaptionWidth = 18;
    if (!bar->Create(title, frame, id)) return nullptr;
    bar->EnableDocking(CBRS_ALIGN_ANY);
    return bar;
  }
  ~Docked() {
    if (frame && frame->m_hWnd) frame->DestroyWindow();
    PumpSplitter();
  }
};

CRect WindowRect(CWnd* wnd) {
  CRect r;
  wnd->GetWindowRect(&r);
  return r;
}

// Posts a move to the screen point and, unless a key follows, the release there; the bar's
// loop takes them once the press starts it.
void PostDrag(CWnd* bar, CPoint to, UINT after) {
  // WM_MOUSEMOVE and WM_LBUTTONUP carry client coordinates, unlike the non-client messages the
  // tests send, so the screen point is converted.
  POINT local = to;
  ::ScreenToClient(bar->m_hWnd, &local);
  bar->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(local.x, local.y));
  // after is itself the message to post: a release carries the point, and anything else is sent as
  // a key message with VK_ESCAPE.
  if (after == WM_LBUTTONUP)
    bar->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
  else
    bar->PostMessage(after, VK_ESCAPE, 0);
}

TEST(SplitterCaption, ARowSplitterDraggedDownMovesThicknessBetweenRows) {
  SplitterTestApp app;
  Docked d;
  ASSERT_TRUE(d.Make());
  const CRect a0 = WindowRect(d.a), b0 = WindowRect(d.b);
  ASSERT_GT(a0.Height(), 60);
  // Two pixels above the bottom edge, inside the strip that divides the two rows.
  const CPoint press(a0.left + 50, a0.bottom - 2);
  EXPECT_EQ(d.a->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(press.x, press.y)), HTBOTTOM);
  // Posted ahead of the press, because the press below runs the drag loop and does not return
  // before the drag is over.
  PostDrag(d.a, CPoint(press.x, press.y + 40), WM_LBUTTONUP);
  d.a->SendMessage(WM_NCLBUTTONDOWN, HTBOTTOM, MAKELPARAM(press.x, press.y));
  PumpSplitter();
  const CRect a1 = WindowRect(d.a), b1 = WindowRect(d.b);
  // What one row gains the other loses: two rows of 100 would become 140 and 60.
  EXPECT_EQ(a1.Height(), a0.Height() + 40);
  EXPECT_EQ(b1.Height(), b0.Height() - 40);
  // The loop has given the mouse back. A capture left behind would send later mouse input to this
  // bar.
  EXPECT_EQ(::GetCapture(), nullptr);

  // A key during the drag cancels it: every length stays.
  PostDrag(d.a, CPoint(press.x, press.y + 80), WM_KEYDOWN);
  const CPoint press2(a1.left + 50, a1.bottom - 2);
  d.a->SendMessage(WM_NCLBUTTONDOWN, HTBOTTOM, MAKELPARAM(press2.x, press2.y));
  PumpSplitter();
  EXPECT_EQ(WindowRect(d.a).Height(), a1.Height());
  EXPECT_EQ(WindowRect(d.b).Height(), b1.Height());
  EXPECT_EQ(d.a->m_nTrackFlags & CSolControlBar::kRowResizing, 0);
}

TEST(SplitterCaption, CaptionButtonsSitAtTheCaptionsEndAndClickOnRelease) {
  SplitterTestApp app;
  Docked d;
  ASSERT_TRUE(d.Make());
  ASSERT_EQ(d.a->m_rcCaption.Height(), 18);
  // The tests rely on this order: Close, AutoHide, Menu.
  ASSERT_EQ(d.a->m_arrNcButtons.size(), 3u);
  CSolBarNcAreaButton* close = d.a->m_arrNcButtons[0];
  CSolBarNcAreaButton* autoHide = d.a->m_arrNcButtons[1];
  CSolBarNcAreaButton* menu = d.a->m_arrNcButtons[2];
  EXPECT_TRUE(close->OnQueryVisibility());
  EXPECT_EQ(close->m_rc.Width(), 12);
  EXPECT_EQ(close->m_rc.Height(), 12);
  // Buttons are laid out from the caption's end with a gap of 3. If Close spans 80 to 92, the next
  // button ends at 77.
  EXPECT_EQ(close->m_rc.right, d.a->m_rcCaption.right - 3);
  // AutoHide only where the dock bar has an auto-hide area; Menu only on floating fixed bars.
  EXPECT_FALSE(autoHide->OnQueryVisibility());
  EXPECT_FALSE(menu->OnQueryVisibility());
  // The frame merely stands in as a window that is not null. It is taken out again before the test
  // goes on.
  d.top->m_pAutoHideArea = d.frame;
  // The buttons have to be laid out again before AutoHide's place can be compared.
  d.a->NcButtonsReposition();
  EXPECT_TRUE(autoHide->OnQueryVisibility());
  EXPECT_EQ(autoHide->m_rc.right, close->m_rc.left - 3);

  // A caption down the left side: the second button 3 pixels below the first.
  d.a->m_nBarFlags &= ~CSolControlBar::kCaptionAlwaysAtTop;
  d.a->RecalcNcArea();
  EXPECT_EQ(d.a->m_rcCaption.Width(), 18);
  EXPECT_EQ(autoHide->m_rc.top, close->m_rc.bottom + 3);
  d.a->m_nBarFlags |= CSolControlBar::kCaptionAlwaysAtTop;
  d.top->m_pAutoHideArea = nullptr;
  // Puts the caption back along the top and recomputes the rectangles. The points below are made
  // from them, so they would be wrong if this were left out.
  d.a->RecalcNcArea();

  const CRect rw = WindowRect(d.a);
  // Button rectangles are relative to the bar window's corner, so the window's screen position is
  // added.
  const CPoint onClose(rw.left + close->m_rc.CenterPoint().x, rw.top + close->m_rc.CenterPoint().y);
  // Pressed over Close and released elsewhere: nothing is clicked.
  EXPECT_EQ(d.a->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(onClose.x, onClose.y)), HTMINBUTTON);
  const CPoint elsewhere(rw.left + 40, rw.top + 60);
  // A hit test goes before the release, as with a real mouse, so the bar has been asked about the
  // new point when the release arrives.
  d.a->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(elsewhere.x, elsewhere.y));
  d.a->SendMessage(WM_NCLBUTTONUP, HTCLIENT, MAKELPARAM(elsewhere.x, elsewhere.y));
  EXPECT_TRUE(d.a->IsWindowVisible());
  // Released over it: the bar hides.
  d.a->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(onClose.x, onClose.y));
  d.a->SendMessage(WM_NCLBUTTONUP, HTMINBUTTON, MAKELPARAM(onClose.x, onClose.y));
  EXPECT_FALSE(d.a->IsWindowVisible());
  // Both the window and the bar's own idea of being visible have to change.
  EXPECT_FALSE(d.a->IsVisible());
}

TEST(SplitterCaption, InnerRingsLoseTheStripsTowardsTheFrameAndSplittersShowSizeCursors) {
  SplitterTestApp app;
  Docked d;
  ASSERT_TRUE(d.Make());
  // Ring 0: every strip, the next splitter of a bar alone in its row included.
  EXPECT_FALSE(d.a->m_rcNextSplitter.IsRectEmpty());
  EXPECT_FALSE(d.a->m_rcRowSplitter.IsRectEmpty());
  CSolDockBar* ring1 = CSolDockBar::FindDockBar(d.frame, 1, AFX_IDW_DOCKBAR_TOP, true);
  ASSERT_NE(ring1, nullptr);
  // Moves b out of the ring it shares with a, so that the same bar can be checked in an inner
  // ring.
  ring1->DockControlBarAt(d.b, nullptr, false);
  d.frame->RecalcLayout();
  PumpSplitter();
  d.b->RecalcNcArea();
  EXPECT_TRUE(d.b->m_rcNextSplitter.IsRectEmpty());
  EXPECT_FALSE(d.b->m_rcRowSplitter.IsRectEmpty());

  const CRect rw = WindowRect(d.a);
  const CPoint onRow(rw.left + 50, rw.bottom - 2);
  const LRESULT code = d.a->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(onRow.x, onRow.y));
  ASSERT_EQ(code, HTBOTTOM);
  // The low word of lParam is the hit code and the high word the mouse message, so the cursor is
  // chosen from the code just returned.
  d.a->SendMessage(WM_SETCURSOR, WPARAM(d.a->m_hWnd), MAKELPARAM(code, WM_MOUSEMOVE));
  // System cursors are shared, so loading one again gives the same handle and the two can be
  // compared.
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZENS));

  CSolControlBar* side = d.Bar(0x8403, L"Side");
  ASSERT_NE(side, nullptr);
  d.frame->DockControlBar(side, AFX_IDW_DOCKBAR_LEFT);
  d.frame->RecalcLayout();
  PumpSplitter();
  const CRect rs = WindowRect(side);
  const CPoint onSide(rs.right - 2, rs.top + 60);
  const LRESULT sideCode = side->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(onSide.x, onSide.y));
  // On the left side the rows stand next to each other, so the row splitter runs down the bar's
  // right edge and sizes sideways.
  ASSERT_EQ(sideCode, HTRIGHT);
  side->SendMessage(WM_SETCURSOR, WPARAM(side->m_hWnd), MAKELPARAM(sideCode, WM_MOUSEMOVE));
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZEWE));
}

TEST(SplitterCaption, HidingAndShowingABarGivesItsLengthBack) {
  SplitterTestApp app;
  Docked d;
  ASSERT_TRUE(d.Make());
  // Both bars in one row.
  const CRect a0 = WindowRect(d.a);
  // Begins 5 pixels to the right of a with the same top and bottom, so b joins a's row.
  CRect beside(a0.right + 5, a0.top, a0.right + 105, a0.bottom);
  d.top->DockControlBarAt(d.b, &beside, false);
  d.frame->RecalcLayout();
  PumpSplitter();
  const int lengthB = d.b->m_nHorzLength;
  const int total = d.a->m_nHorzLength + d.b->m_nHorzLength;
  d.b->ShowBar(FALSE, FALSE);
  PumpSplitter();
  // The length of a hidden bar is kept aside for its return. With a at 400 and b at 200, hiding b
  // makes a 600 and keeps 200, and showing it gives 400 and 200 again.
  EXPECT_EQ(d.b->m_nPendingLength, lengthB);
  EXPECT_EQ(d.a->m_nHorzLength, total);  // the row's only visible bar takes it all
  d.b->ShowBar(TRUE, FALSE);
  PumpSplitter();
  EXPECT_EQ(d.b->m_nHorzLength, lengthB);
  EXPECT_EQ(d.a->m_nHorzLength + d.b->m_nHorzLength, total);
}

TEST(SplitterCaption, FramesOfAnySizeLayOutWithoutNegativeSizes) {
  SplitterTestApp app;
  Docked d;
  ASSERT_TRUE(d.Make());
  // The same bars go through all the sizes in turn, so lengths squeezed at 1 × 1 are the start for
  // the next layout. 32767 is the largest signed 16-bit value, and 660 × 560 is the size the frame
  // was made with.
  for (const CSize size : {CSize(1, 1), CSize(300, 200), CSize(32767, 32767), CSize(660, 560)}) {
    d.frame->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    d.frame->RecalcLayout();
    PumpSplitter();
    for (CSolControlBar* bar : {d.a, d.b}) {
      const CRect r = WindowRect(bar);
      EXPECT_GE(r.Width(), 0);
      EXPECT_GE(r.Height(), 0);
      EXPECT_GE(bar->m_nHorzLength, 0);
    }
  }
}

}  // namespace
