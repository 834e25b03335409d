// Random sequences against tracked menus: opening, hovering, keys, clicks inside and outside,
// the wheel, cancelling messages, and a command that opens another menu while the first one
// is being torn down. Every sequence must leave no hook, no tracked menu and no popup object.
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "platform/mfc/window/CMenu.h"

namespace {

// The mnemonics O, M and R match letters in the test's key list, so a random key can choose Open,
// enter the sub-menu or choose Reopen.
HMENU MakeMenu() {
  HMENU hMenu = ::CreatePopupMenu();
  ::AppendMenuW(hMenu, MF_STRING, 100, L"&Open");
  ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
  // Once appended with MF_POPUP the sub-menu belongs to hMenu and is destroyed with it.
  HMENU hSub = ::CreatePopupMenu();
  ::AppendMenuW(hSub, MF_STRING, 110, L"&Inner");
  ::AppendMenuW(hSub, MF_STRING, 111, L"&Again");
  ::AppendMenuW(hMenu, MF_POPUP, UINT_PTR(hSub), L"&More");
  ::AppendMenuW(hMenu, MF_STRING, 101, L"&Reopen");
  ::AppendMenuW(hMenu, MF_STRING, 102, L"E&xit");
  return hMenu;
}

HWND g_hOwner = nullptr;

// The CMenu destroys the handle on return while the popup stays open, so the popup cannot rely on
// the handle afterwards.
void OpenMenu(int x, int y) {
  CMenu menu;
  menu.Attach(MakeMenu());
  auto* popup = new CSolPopupMenuWnd;
  // The popup is deleted here only when filling or tracking it fails; after a successful start it
  // must not be.
  if (!popup->UpdateFromMenu(g_hOwner, &menu, FALSE, TRUE, TRUE) ||
      !popup->TrackPopupMenu(0x8000 | 0x1000 | 0x0800, x, y))
    delete popup;
}

// The owner opens another menu from the command "Reopen".
LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Runs inside the owner's window procedure, so the new menu starts from within the delivery of
  // the old one's command.
  if (msg == WM_COMMAND && LOWORD(wParam) == 101) OpenMenu(300, 300);
  return ::DefWindowProcW(h, msg, wParam, lParam);
}

void Pump() {
  MSG msg;
  for (int i = 0; i < 50 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

TEST(PopupMenuStress, DISABLED_RandomSequencesLeaveNoHookAndNoPopup) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroPopupStressOwner";
  ::RegisterClassW(&wc);
  g_hOwner = ::CreateWindowExW(0, wc.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500,
                               400, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(g_hOwner, nullptr);
  // Taken before the first menu, so popups that other tests may have left do not count.
  const LONG liveBefore = CSolPopupMenuWnd::GetLiveCount();
  // The fixed seed makes a failing sequence repeatable.
  std::mt19937 rng(20261213);
  // Gives 0 to n - 1; n must be above zero.
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const UINT keys[] = {VK_DOWN, VK_UP,    VK_RIGHT, VK_LEFT, VK_RETURN, VK_ESCAPE,
                       VK_NEXT, VK_SPACE, 'M',      'R',     'O'};
  for (int sequence = 0; sequence < 1000; ++sequence) {
    OpenMenu(100 + pick(200), 100 + pick(200));
    const int steps = 1 + pick(12);
    for (int s = 0; s < steps; ++s) {
      // Read again at each step, because the step before may have closed or replaced the menus.
      CSolPopupMenuWnd* root = CSolPopupMenuWnd::GetRootMenu();
      CSolPopupMenuWnd* focus = CSolPopupMenuWnd::GetFocusMenu();
      if (!root) break;
      // The guards span both the handler and the Pump after it, either of which may close these
      // menus.
      CSolPopupMenuWnd::CBusy keepRoot(root), keepFocus(focus);
      BOOL pass = FALSE;
      // The inside point has x from 10 to 129 and y from 3 to 122; the outside point lies left of
      // the window, with x from -249 to -50.
      const CPoint inside(10 + pick(120), 3 + pick(120)), outside(-50 - pick(200), 400 + pick(100));
      switch (pick(9)) {
        // Two of the nine values lead to a key, so keys come up twice as often as any other
        // action.
        case 0:
        case 1:
          if (focus) focus->OnKeyDown(keys[pick(int(std::size(keys)))], 1, 0, pass);
          break;
        case 2:
          // Three moves in four use the inside point, and two clicks in three below.
          if (focus) focus->OnMouseMove(WM_MOUSEMOVE, pick(4) ? inside : outside, pass);
          break;
        case 3:
          if (focus)
            focus->OnMouseClick(pick(2) ? WM_LBUTTONUP : WM_RBUTTONDOWN, pick(3) ? inside : outside, pass);
          break;
        case 4:
          if (focus) focus->OnMouseWheel(WPARAM(MAKEWPARAM(0, pick(2) ? 120 : -120)), 0);
          break;
        case 5:
          if (root->m_hWnd) ::SendMessageW(root->m_hWnd, WM_CANCELMODE, 0, 0);
          break;
        case 6:
          if (focus && focus->m_hWnd) ::SendMessageW(focus->m_hWnd, WM_ACTIVATEAPP, FALSE, 0);
          break;
        case 7:
          // Opens a menu while another is still tracked.
          OpenMenu(pick(400), pick(400));
          break;
        default:
          break;  // only the messages already queued (timers included) are handled
      }
      Pump();
    }
    // About half of the sequences skip the cancel, so the next OpenMenu may meet a menu that is
    // still open.
    if (pick(2)) CSolPopupMenuWnd::CancelMenuTracking();
    Pump();
  }
  CSolPopupMenuWnd::CancelMenuTracking();
  Pump();
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_FALSE(CSolMenuTrackingState::Get().HooksInstalled());
  EXPECT_EQ(CSolPopupMenuWnd::GetLiveCount(), liveBefore);
  EXPECT_TRUE(::IsWindow(g_hOwner));
  ::DestroyWindow(g_hOwner);
}

}  // namespace
