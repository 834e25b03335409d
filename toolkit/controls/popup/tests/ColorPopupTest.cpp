/*
 * Drives the colour popup by calling its key and mouse handlers directly, and checks both the
 * colour it writes through the out pointer and the messages it posts to its owner. A Listener
 * supplies the owner window and must exist before Track opens a popup on it. Track returns once
 * the opening animation is over. Posted messages reach the static s_posted list only when Pump
 * runs, so the tests pump before they read it. The tests do not delete a tracked popup themselves.
 */
#include "toolkit/controls/popup/CSolPopupColorMenuWnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/NamedColors.h"

namespace {

// A notify window that records the colour popup's posted messages.
struct Listener {
  struct Posted {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  Listener() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KaviroColorPopupTestOwner";
    ::RegisterClassW(&wc);
    hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300,
                             200, nullptr, nullptr, wc.hInstance, nullptr);
    // The list is static and shared by the tests, so each new owner starts it empty.
    s_posted.clear();
  }
  ~Listener() {
    // The tracking ends while the owner window still exists; this also covers a test that a failed
    // ASSERT left early.
    CSolPopupMenuWnd::CancelMenuTracking();
    ::DestroyWindow(hWnd);
  }
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == CSolPopupColorMenuWnd::g_nMsgNotifyColorChanged ||
        msg == CSolPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally ||
        msg == CSolPopupColorMenuWnd::g_nMsgNotifyCustColor)
      s_posted.push_back({msg, wParam, lParam});
    return ::DefWindowProcW(h, msg, wParam, lParam);
  }
  static void Pump() {
    MSG msg;
    // The limit keeps a window that goes on producing messages from holding the test for ever.
    // Nothing is translated, because the tests pass keys straight to OnKeyDown.
    for (int i = 0; i < 200 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) ::DispatchMessageW(&msg);
  }
  static bool WaitShown() {
    // Waits at most 400 times 10 ms, about 4 seconds; FALSE at the end means the popup was still
    // animating.
    for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      Pump();
    }
    return CSolMenuTrackingState::Get().m_pAnimatingMenu == nullptr;
  }
  HWND hWnd;
  static inline std::vector<Posted> s_posted;
};

// Uses EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that has a
// result; the popup is handed back even when a step failed.
CSolPopupColorMenuWnd* Track(Listener& l, COLORREF* pOut, COLORREF initial = COLORREF(-1),
                             BYTE buttons = 0x03) {
  auto* popup = new CSolPopupColorMenuWnd;
  EXPECT_TRUE(popup->CreatePopupMenu(l.hWnd));
  popup->m_pOutColor = pOut;
  // Comes back as the lParam of the colour notifications.
  popup->m_lNotifyCookie = 77;
  popup->m_clrInitial = initial;
  popup->m_nButtonFlags = buttons;
  EXPECT_TRUE(popup->TrackPopupMenu(0x8000, 200, 200));
  EXPECT_TRUE(Listener::WaitShown());
  return popup;
}

TEST(ColorPopup, ArrowKeysWrapAndStartAtCellZero) {
  Listener l;
  COLORREF out = 0;
  CSolPopupColorMenuWnd* popup = Track(l, &out);
  BOOL pass = FALSE;
  struct Step {
    UINT key;
    int want;
  };
  popup->OnKeyDown(VK_RIGHT, 1, 0, pass);  // no hot cell: cell 0
  EXPECT_EQ(popup->GetHotIndex(), 0);
  // Seven steps from cell 0 reach cell 7, the end of the first row of eight.
  for (int i = 0; i < 7; ++i) popup->OnKeyDown(VK_RIGHT, 1, 0, pass);
  EXPECT_EQ(popup->GetHotIndex(), 7);
  popup->OnKeyDown(VK_RIGHT, 1, 0, pass);  // right from 7 wraps to 0
  EXPECT_EQ(popup->GetHotIndex(), 0);
  popup->OnKeyDown(VK_UP, 1, 0, pass);  // up from 0 wraps to 32
  popup->OnKeyDown(VK_RIGHT, 1, 0, pass);
  EXPECT_EQ(popup->GetHotIndex(), 33);
  popup->OnKeyDown(VK_DOWN, 1, 0, pass);  // down from 33 wraps to 1
  EXPECT_EQ(popup->GetHotIndex(), 1);
  // The last move ended on cell 1, so the newest message must carry that cell's colour and the
  // cookie.
  Listener::Pump();
  ASSERT_FALSE(Listener::s_posted.empty());
  EXPECT_EQ(Listener::s_posted.back().msg, CSolPopupColorMenuWnd::g_nMsgNotifyColorChanged);
  EXPECT_EQ(Listener::s_posted.back().wParam, WPARAM(kv::toolkit::kNamedColors[1].color));
  EXPECT_EQ(Listener::s_posted.back().lParam, 77);
  // Return writes the colour of the hot cell to the out pointer, posts the final message and ends
  // the tracking.
  popup->OnKeyDown(VK_RETURN, 1, 0, pass);
  Listener::Pump();
  EXPECT_EQ(out, COLORREF(kv::toolkit::kNamedColors[1].color));
  EXPECT_EQ(Listener::s_posted.back().msg, CSolPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
}

TEST(ColorPopup, CustomButtonPostsOnlyWhenChosen) {
  Listener l;
  COLORREF out = 0;
  CSolPopupColorMenuWnd* popup = Track(l, &out);
  const CPoint custom = popup->GetCustomButtonRect().CenterPoint();
  BOOL pass = FALSE;
  popup->OnMouseMove(WM_MOUSEMOVE, custom, pass);
  EXPECT_EQ(popup->GetHotIndex(), kv::toolkit::kColorHotCustom);
  Listener::Pump();
  // Hovering makes the button hot but tells the owner nothing.
  EXPECT_TRUE(Listener::s_posted.empty());
  // From the default button an arrow key goes to cell 0.
  popup->OnMouseMove(WM_MOUSEMOVE, popup->GetDefaultButtonRect().CenterPoint(), pass);
  EXPECT_EQ(popup->GetHotIndex(), kv::toolkit::kColorHotDefault);
  popup->OnKeyDown(VK_LEFT, 1, 0, pass);
  EXPECT_EQ(popup->GetHotIndex(), 0);
  popup->OnMouseClick(WM_LBUTTONUP, custom, pass);
  Listener::Pump();
  // The click on the custom button stores -2 instead of a real colour, and its message carries 0
  // in wParam.
  EXPECT_EQ(out, COLORREF(-2));
  ASSERT_FALSE(Listener::s_posted.empty());
  EXPECT_EQ(Listener::s_posted.back().msg, CSolPopupColorMenuWnd::g_nMsgNotifyCustColor);
  EXPECT_EQ(Listener::s_posted.back().wParam, 0u);
}

TEST(ColorPopup, InitialColourAndSize) {
  Listener l;
  COLORREF out = 0;
  CSolPopupColorMenuWnd* popup = Track(l, &out, RGB(1, 2, 3), 0);
  // RGB(1, 2, 3) is expected to match no cell, which gives -1.
  EXPECT_EQ(popup->GetSelectedIndex(), -1);
  CRect rc;
  ::GetWindowRect(popup->m_hWnd, &rc);
  const int b = g_PaintManager.Get()->GetMenuBorderSize(), s = popup->GetShadowSize();
  // With button flags 0 the content is 160 by 100; the border counts on both sides, the shadow
  // once. A border of 3 and a shadow of 4 would give 160 + 6 + 4 = 170.
  EXPECT_EQ(rc.Width(), 160 + 2 * b + s);
  EXPECT_EQ(rc.Height(), 100 + 2 * b + s);
  // From here on the first popup is no longer used.
  CSolPopupMenuWnd::CancelMenuTracking();
  CSolPopupColorMenuWnd* second = Track(l, &out, COLORREF(kv::toolkit::kNamedColors[33].color));
  EXPECT_EQ(second->GetSelectedIndex(), 33);
  EXPECT_EQ(second->GetCellRect(9).Width(), 16);
}

}  // namespace
