// The tracking of a popup menu tree: TrackPopupMenu and its internal show, the thread hooks
// that route input to the focus menu, keys, mouse moves and clicks, sub-popups with their
// delay, scrolling, expanding short menus, closing and delivering the command.
#include <algorithm>

#include "toolkit/controls/popup/CSolPopupColorMenuWnd.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/controls/popup/CSolSoundPlayer.h"
#include "toolkit/controls/popup/FrameServices.h"
#include "toolkit/controls/rules/PopupAnimationRules.h"
#include "toolkit/controls/rules/PopupMenuItemRules.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using namespace kv::toolkit;

namespace {

// Repaints at once what the owner's top-level window shows under a screen rectangle that a
// popup has just left.
void RepaintUnder(HWND hOwner, CRect rcScreen) {
  // EndSequence passes an empty rectangle when none of the levels had a live window; that case,
  // and an owner already destroyed, end here without touching the screen.
  if (!hOwner || !::IsWindow(hOwner) || rcScreen.IsRectEmpty()) return;
  // The root ancestor is redrawn, not just the owner, because a popup can lie over sibling windows
  // and the frame. RDW_UPDATENOW makes the painting finish before the call returns, which
  // ExpandMenu relies on when it captures the screen afterwards.
  const HWND hTop = ::GetAncestor(hOwner, GA_ROOT);
  ::MapWindowPoints(nullptr, hTop, reinterpret_cast<POINT*>(&rcScreen), 2);
  ::RedrawWindow(hTop, &rcScreen, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
}

}  // namespace

namespace {

// Time of the last key press that KeyboardHook let through to a menu. A press is measured against
// it to drop repeats that come too fast.
DWORD g_dwLastKey = 0;
// Non-null only while the one-shot release hook is installed; MouseHook tests it so that a second
// outside press does not install another.
HHOOK g_hEatReleaseHook = nullptr;

// Covers left, right and middle buttons in client and non-client areas. The extra X buttons are
// not listed, so the hooks let their messages go by untouched.
bool IsButtonMessage(WPARAM msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
    case WM_NCMBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

// Double-clicks answer false here although IsButtonMessage accepts them, so both mouse hooks
// handle them on the same path as releases.
bool IsButtonPress(WPARAM msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      return true;
    default:
      return false;
  }
}

// Menu items, the scroll buttons and the expand button act on this release and not on the press;
// OnMouseClick consumes presses over the menu without acting on them.
bool IsLeftRelease(UINT msg) { return msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP; }

// After a press outside every popup closed the menu, its release is swallowed: the press
// went on to the window under the cursor, the release of the menu's click does not.
LRESULT CALLBACK EatReleaseHook(int code, WPARAM wParam, LPARAM lParam) {
  // The hook serves one button message, whichever comes first, and removes itself before deciding.
  // If that message is a new press, the awaited release never came through here, and the press is
  // passed on so the user does not lose a click.
  if (code == HC_ACTION && IsButtonMessage(wParam)) {
    HHOOK hook = g_hEatReleaseHook;
    g_hEatReleaseHook = nullptr;
    if (hook) ::UnhookWindowsHookEx(hook);
    if (!IsButtonPress(wParam)) return 1;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Key input has two modes. With a live menu, presses go to its OnKeyDown; with the hook still
// installed but no usable menu, keys are swallowed, except that letting go of a modifier cancels
// tracking. A return of 1 swallows the key.
LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code != HC_ACTION) return ::CallNextHookEx(nullptr, code, wParam, lParam);
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  // Without a focus menu the root takes the input: keys must never be swallowed by a
  // tracked menu that nobody can close from the keyboard.
  CSolPopupMenuWnd* pFocus = ts.m_pFocusMenu ? ts.m_pFocusMenu : ts.m_pRootMenu;
  // Bit 31 of a keyboard hook's lParam is set when the key is going up.
  const bool release = (lParam & 0x80000000) != 0;
  if (ts.m_pRootMenu && !ts.IsClosing() && pFocus && pFocus->m_hWnd && ::IsWindow(pFocus->m_hWnd)) {
    // Menus act on presses alone, so releases are dropped before the window with the keyboard
    // focus can see them.
    if (release) return 1;
    const DWORD now = CSolPopupBaseWnd::Now();
    HWND hFocusWnd = ::GetFocus();
    const bool inEdit = hFocusWnd && ::GetParent(hFocusWnd) &&
                        dynamic_cast<CSolPopupMenuWnd*>(CWnd::FromHandlePermanent(::GetParent(hFocusWnd)));
    // With a filter of 50 ms, a press 30 ms after the last accepted one is swallowed, and
    // g_dwLastKey stays unchanged. The unsigned subtraction stays right when the tick count wraps.
    // Typing in an in-place edit is exempt, or fast typists would lose characters.
    if (!inEdit && now - g_dwLastKey < DWORD(CSolPopupMenuWnd::g_nKeyRepeatFilterMs)) return 1;
    g_dwLastKey = now;
    // OnKeyDown can close levels and destroy their windows, so root and focus menu are both held
    // by a guard until the call is over.
    CSolPopupMenuWnd::CBusy root(ts.m_pRootMenu), focus(pFocus);
    BOOL bPass = FALSE;
    // The arguments are the virtual key, the repeat count from the low word and the scan code with
    // its flags from the high word. A key that is neither consumed nor marked for passing is
    // swallowed as well.
    const BOOL consumed = pFocus->OnKeyDown(UINT(wParam), UINT(lParam & 0xFFFF), UINT(HIWORD(lParam)), bPass);
    if (!consumed && bPass) return ::CallNextHookEx(nullptr, code, wParam, lParam);
    return 1;
  }
  if (CSolMenuBarLink::IsTracking()) return 1;
  if (release) {
    const bool modifier = wParam == VK_MENU || wParam == VK_RMENU || wParam == VK_LMENU ||
                          wParam == VK_CONTROL || wParam == VK_RCONTROL || wParam == VK_LCONTROL ||
                          wParam == VK_SHIFT || wParam == VK_RSHIFT || wParam == VK_LSHIFT;
    // Bit 29 says that Alt was down. Such a release, or one of Alt, Ctrl or Shift itself, with no
    // live menu left to serve drops the leftover tracking state instead of leaving the keyboard
    // blocked.
    if ((lParam & 0x20000000) || modifier) {
      CSolPopupMenuWnd::CancelMenuTracking();
      return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
  }
  return 1;
}

// Mouse input goes to the focus menu first, in its client coordinates, and that menu may hand it
// up to its parents. What no level claims is treated as outside the tree. A return of 1 keeps the
// message from its window.
LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code != HC_ACTION) return ::CallNextHookEx(nullptr, code, wParam, lParam);
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  CSolPopupMenuWnd* pFocus = ts.m_pFocusMenu ? ts.m_pFocusMenu : ts.m_pRootMenu;
  // Unlike the keyboard hook, this one lets everything through when there is no live menu.
  if (!ts.m_pRootMenu || ts.IsClosing() || !pFocus || !pFocus->m_hWnd || !::IsWindow(pFocus->m_hWnd))
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  const auto* mh = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
  const CPoint ptScreen = mh->pt;
  CSolPopupMenuWnd* pRoot = ts.m_pRootMenu;
  CSolPopupMenuWnd::CBusy keepRoot(pRoot), keepFocus(pFocus);
  const HWND hFocus = pFocus->m_hWnd;
  CPoint pt = ptScreen;
  ::ScreenToClient(hFocus, &pt);
  BOOL bPass = FALSE;
  if (IsButtonMessage(wParam)) {
    // OnMouseClick has three answers: TRUE means handled, FALSE with bPass means the event belongs
    // to an in-place edit, and FALSE alone leaves it to the code below to find out whether the
    // click was outside.
    if (pFocus->OnMouseClick(UINT(wParam), pt, bPass)) return 1;
    // The handle was saved before the call because the click may have destroyed the window. The
    // root is compared again further down for the same reason: a handler may have ended tracking
    // or started another menu.
    if (!::IsWindow(hFocus)) return 1;
    if (bPass) return ::CallNextHookEx(nullptr, code, wParam, lParam);
    if (ts.m_pRootMenu != pRoot) return 1;
    // Climbs from the focus menu to the root. A click on one of these windows, or on a visible tip
    // of theirs, is swallowed and leaves the tree open.
    for (CSolPopupMenuWnd* p = pFocus; p; p = p->GetParentPopup()) {
      if (!p->m_hWnd) continue;
      CPoint ptp = ptScreen;
      ::ScreenToClient(p->m_hWnd, &ptp);
      if (p->IsPointInWindow(ptp)) return 1;
      const HWND hTip = p->GetTip().m_hWnd;
      if (hTip && ::IsWindowVisible(hTip) && ::WindowFromPoint(ptScreen) == hTip) return 1;
    }
    // The release of the press that opened a bar button's menu, on that button, is the bar's.
    if (wParam == WM_LBUTTONUP && CSolMenuBarLink::Installed() &&
        CSolMenuBarLink::Installed()->IsPointOnOpenButton(ptScreen))
      return ::CallNextHookEx(nullptr, code, wParam, lParam);
    // A click outside every open popup ends tracking.
    pRoot->CloseLevel(FALSE);
    // The press goes on to the window under the cursor, and its release is left to the one-shot
    // hook. When a release itself closed the menu, there is nothing more to wait for and it is
    // swallowed directly, if the setting asks for it.
    if (IsButtonPress(wParam)) {
      if (CSolPopupMenuWnd::g_bEatOutsideButtonUp && !g_hEatReleaseHook)
        g_hEatReleaseHook = ::SetWindowsHookExW(WH_MOUSE, EatReleaseHook, nullptr, ::GetCurrentThreadId());
      return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    return CSolPopupMenuWnd::g_bEatOutsideButtonUp ? 1 : ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  if (wParam == WM_MOUSEMOVE || wParam == WM_NCMOUSEMOVE) {
    // A FALSE answer covers both a move over a shown edit, which needs it for its cursor, and a
    // move outside the menus, so windows below still see the pointer.
    if (pFocus->OnMouseMove(UINT(wParam), pt, bPass)) return 1;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  if (wParam == WM_MOUSEWHEEL) {
    // The high word of mouseData holds the wheel delta, just as the high word of a WM_MOUSEWHEEL
    // wParam does, so OnMouseWheel can unpack it in the usual way. The focus menu gets the wheel
    // wherever the cursor is.
    const auto* mhx = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(lParam);
    pFocus->OnMouseWheel(WPARAM(mhx->mouseData), MAKELPARAM(ptScreen.x, ptScreen.y));
    return 1;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// Both hooks are limited to the calling thread, so the menu must be tracked on the thread that
// installs them. Each handle is tested first, which makes repeated installing harmless.
void CSolMenuTrackingState::InstallHooks(BOOL bInstall) {
  if (bInstall) {
    const DWORD tid = ::GetCurrentThreadId();
    if (!m_hMouseHook) m_hMouseHook = ::SetWindowsHookExW(WH_MOUSE, MouseHook, nullptr, tid);
    if (!m_hKeyboardHook) {
      m_hKeyboardHook = ::SetWindowsHookExW(WH_KEYBOARD, KeyboardHook, nullptr, tid);
      // Dated one second back so that the first key after opening is not taken for a repeat, as
      // long as the filter is no longer than 1000 ms.
      g_dwLastKey = CSolPopupBaseWnd::Now() - 1000;
    }
    return;
  }
  if (m_hMouseHook) ::UnhookWindowsHookEx(m_hMouseHook);
  if (m_hKeyboardHook) ::UnhookWindowsHookEx(m_hKeyboardHook);
  // Cleared handles let a later install set the hooks again.
  m_hMouseHook = m_hKeyboardHook = nullptr;
}

// ---- statics ----------------------------------------------------------------------------

BOOL CSolPopupMenuWnd::IsMenuTracking() { return CSolMenuTrackingState::Get().m_pRootMenu != nullptr; }

// Two windows are related when their parent chains meet, each window counting as part of its own
// chain. Two visible edits in one visible dialog are related: the walk from the first reaches the
// dialog, which is also an ancestor of the second. Hidden windows that are not popups do not count
// as a meeting point.
BOOL CSolPopupMenuWnd::AreWindowsRelated(HWND hWnd, HWND hWndOther, BOOL bRequireEnabled,
                                         BOOL bRequireVisible, BOOL bFailWhileTracking) {
  if (bFailWhileTracking && IsMenuTracking()) return FALSE;
  if (!hWnd || !hWndOther || !::IsWindow(hWnd) || !::IsWindow(hWndOther)) return FALSE;
  if (bRequireEnabled && (!::IsWindowEnabled(hWnd) || !::IsWindowEnabled(hWndOther))) return FALSE;
  // This tests each window's own style bit. IsWindowVisible would also fail for a window whose
  // parent is hidden.
  if (bRequireVisible && (!(::GetWindowLongW(hWnd, GWL_STYLE) & WS_VISIBLE) ||
                          !(::GetWindowLongW(hWndOther, GWL_STYLE) & WS_VISIBLE)))
    return FALSE;
  const auto visibleOrPopup = [](HWND h) {
    return (::GetWindowLongW(h, GWL_STYLE) & (WS_VISIBLE | WS_POPUP)) != 0;
  };
  // A window tree is finite, but a parent chain changed under us must still end: bound the
  // walks by a depth no real window tree reaches.
  constexpr int kMaxDepth = 1024;
  int depth = 0;
  for (HWND h = hWnd; h && depth < kMaxDepth; h = ::GetParent(h), ++depth) {
    if (!visibleOrPopup(h)) continue;
    if (h == hWndOther) return TRUE;
    int otherDepth = 0;
    for (HWND o = ::GetParent(hWndOther); o && otherDepth < kMaxDepth; o = ::GetParent(o), ++otherDepth)
      if (o == h && visibleOrPopup(o)) return TRUE;
  }
  return FALSE;
}

void CSolPopupMenuWnd::CancelMenuTracking() {
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  // A close already under way finishes by itself; resetting in the middle of it would enter the
  // same teardown twice.
  if (!ts.IsClosing()) ts.Reset();
}

CSolPopupMenuWnd* CSolPopupMenuWnd::GetRootMenu() { return CSolMenuTrackingState::Get().m_pRootMenu; }
CSolPopupMenuWnd* CSolPopupMenuWnd::GetFocusMenu() { return CSolMenuTrackingState::Get().m_pFocusMenu; }

// Empties the message queue without waiting, so the caller has to wait for messages itself. FALSE
// means WM_QUIT was met; it is posted again so that the outer message loop ends too.
BOOL CSolPopupMenuWnd::PassMessagesAndIdle(BOOL bRunIdle) {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(0);
      return FALSE;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // Idle work stops at the first FALSE and after 1000 rounds at the latest, so a handler that
  // keeps asking for more cannot hold the thread here.
  if (bRunIdle)
    for (LONG n = 0; n < 1000 && RunMenuThreadIdle(n); ++n) {
    }
  return TRUE;
}

// ---- tracking ---------------------------------------------------------------------------

BOOL CSolPopupMenuWnd::TrackPopupMenu(DWORD dwFlags, int x, int y, LPCRECT lpRectExclude, LPARAM lCookie,
                                      PCOMBINEDAREAPAINTER pfnPainter, int* pOutCommand, BOOL bCookieQuery) {
  // Cleared first, so a caller reads 0 after any failure or cancel.
  if (pOutCommand) *pOutCommand = 0;
  dwFlags = NormaliseTrackFlags(dwFlags, IsMenuFrameInHelpMode(m_hWndOwner));
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  // One root is tracked at a time. Another menu's tracking is reset before this one starts, but
  // while a close is running the new menu is refused.
  if (ts.m_pRootMenu) {
    if (ts.IsClosing()) return FALSE;
    if (ts.m_pRootMenu != this) ts.Reset();
  }
  // A window holding the capture would go on receiving the mouse. It loses the capture and is then
  // told by WM_CANCELMODE to drop its drag or selection mode; handles without a permanent window
  // object are left alone.
  if (HWND hCapture = ::GetCapture()) {
    if (CWnd::FromHandlePermanent(hCapture)) {
      ::ReleaseCapture();
      ::SendMessageW(hCapture, WM_CANCELMODE, 0, 0);
    }
  }
  const bool tracked = !(dwFlags & kTpmNoTracking);
  // Set for untracked menus too: CloseLevel reads it to decide whether the window is destroyed or
  // merely hidden.
  m_nMenuState |= kRoot;
  if (tracked) {
    ts.SetRootMenu(this);
    // EndSequence writes through this pointer. Without the modal loop this method returns while
    // the menu is still open, so the caller's variable has to outlive the tracking.
    ts.m_pOutCommand = pOutCommand;
  }
  m_dwTrackFlags = dwFlags;
  if (!(dwFlags & (kTpmHelpMode | kTpmNoTracking | kTpmNoCmdUI))) UpdateCmdUI();
  CSolPopupMenuWnd::CBusy keep(this);
  if (!TrackPopupMenuInternal(dwFlags, x, y, lpRectExclude, lCookie, pfnPainter, bCookieQuery)) {
    // The caller deletes the object: tracking lets go of it without deleting it.
    if (tracked && ts.m_pRootMenu == this) {
      ts.m_pRootMenu = nullptr;
      ts.m_pFocusMenu = ts.m_pAnimatingMenu = nullptr;
      ts.m_pOutCommand = nullptr;
      ts.InstallHooks(FALSE);
    }
    if (IsWindowAlive()) DestroyWindow();
    return FALSE;
  }
  // Without kTpmModalLoop the menu stays open after the return, and the hooks drive it from the
  // message loop that the application is already running.
  if (!(dwFlags & kTpmModalLoop) || !tracked) return TRUE;
  const HWND hWnd = m_hWnd;
  // The loop ends when another root takes over, tracking is reset, the window is destroyed or
  // WM_QUIT arrives. The handle was copied beforehand because m_hWnd can change once the window is
  // gone.
  while (ts.m_pRootMenu == this && ::IsWindow(hWnd)) {
    ::WaitMessage();
    if (!PassMessagesAndIdle(FALSE)) break;
  }
  // After a quit, or when the window vanished without its usual teardown, this menu may still be
  // registered as root. A tracking menu bar keeps charge of the state itself.
  if (ts.m_pRootMenu == this && !CSolMenuBarLink::IsTracking()) ts.Reset();
  return TRUE;
}

// Shared by roots and sub-popups: SelectItem calls it with the parent item's rectangle as
// lpRectExclude. The order matters: the owner may fill the menu first, then it is measured,
// placed, created, animated and shown, and only then does it take the input.
BOOL CSolPopupMenuWnd::TrackPopupMenuInternal(DWORD dwFlags, int x, int y, LPCRECT lpRectExclude,
                                              LPARAM lCookie, PCOMBINEDAREAPAINTER pfnPainter,
                                              BOOL bCookieQuery) {
  m_dwTrackFlags = dwFlags;
  const bool tracked = !IsNoTrackingMode();
  if (tracked && m_hWndOwner && ::IsWindow(m_hWndOwner)) {
    const bool root = (m_nMenuState & kRoot) && !m_pParent;
    // Pass 0 announces the whole menu and runs for a root alone; pass 1 announces one level and
    // runs for every tracked level. A sub-popup therefore starts at pass 1.
    for (int pass = root ? 0 : 1; pass < 2; ++pass) {
      // SendMessage returns after the owner has answered, so the structure can live on the stack
      // and its flags can be read at once.
      PREPAREDATA pd;
      pd.m_pPopup = this;
      pd.m_nFlags = pass == 1 ? 0x04 : 0;
      ::SendMessageW(m_hWndOwner, pass == 0 ? g_nMsgPrepareMenu : g_nMsgPrepareOneMenuLevel, WPARAM(&pd),
                     LPARAM(this));
      // In the answer, 0x02 cancels the show and 0x01 asks for the command states to be refreshed
      // because the owner changed the items.
      if (pd.m_nFlags & 0x02) return FALSE;
      if (pd.m_nFlags & 0x01) UpdateCmdUI();
    }
  }
  if (tracked) UpdateSystemCommandStates();
  ResetState();
  m_dwTrackFlags = dwFlags;
  // The arguments are stored after ResetState, so nothing it clears can wipe the values of this
  // show.
  m_lCookie = lCookie;
  m_pfnCombinedAreaPainter = pfnPainter;
  m_bCookieQuery = bCookieQuery;
  // A root starts short when short menus are on and kTpmShowAll is absent. A sub-popup opens
  // expanded when its parent is, so hidden items do not return one level down; under a short
  // parent it keeps the state it had.
  if (!m_pParent) {
    if (g_bShortMenus && !(dwFlags & kTpmShowAll))
      m_nMenuState &= ~kExpanded;
    else
      m_nMenuState |= kExpanded;
  } else if (m_pParent->m_nMenuState & kExpanded) {
    m_nMenuState |= kExpanded;
  }
  SyncItems();

  // A negative x or y asks for the cursor position, and both coordinates are then taken from it:
  // (-1, 200) does not keep the 200.
  if (x < 0 || y < 0) {
    POINT pt;
    if (!::GetCursorPos(&pt)) return FALSE;
    x = pt.x;
    y = pt.y;
  }
  m_nPopupFlags = 0;
  if (lpRectExclude) {
    m_rcExclude = *lpRectExclude;
    m_rcExclude.NormalizeRect();
    m_nPopupFlags |= kHasExclude;
    CSolPaintManager* pm = g_PaintManager.Get();
    if ((dwFlags & kTpmCombine) ||
        ((dwFlags & kTpmCombineDefault) && pm && pm->IsBarButtonBackgroundShared()))
      m_nPopupFlags |= kCombined;
  } else {
    // Without a rectangle to keep clear, a 6 by 6 square around the point stands in: (100, 200)
    // gives (97, 197, 103, 203). kHasExclude stays off, which tells the two cases apart.
    m_rcExclude = CRect(x - 3, y - 3, x + 3, y + 3);
  }
  // The size has to be known here because AlignTrackPoint needs it to find the corner.
  const CSize size = MeasureMenu();
  if (lpRectExclude) {
    int alignment = int(dwFlags & kTpmAlignMask);
    // In right-to-left layout a sub-popup looks at its root's alignment. Root values 4 and 6 turn
    // into 3 here, and the value is written back to the flags so that later placement from
    // m_dwTrackFlags agrees with it.
    if (m_pParent && IsRightToLeft()) {
      const CSolPopupMenuWnd* pRoot = this;
      while (pRoot->m_pParent) pRoot = pRoot->m_pParent;
      const int rootAlign = int(pRoot->m_dwTrackFlags & kTpmAlignMask);
      if (rootAlign == 4 || rootAlign == 6) {
        alignment = 3;
        m_dwTrackFlags = (m_dwTrackFlags & ~DWORD(kTpmAlignMask)) | 3;
      }
    }
    AlignTrackPoint(alignment, {m_rcExclude.left, m_rcExclude.top, m_rcExclude.right, m_rcExclude.bottom},
                    {size.cx, size.cy}, x, y);
  }
  m_ptTrack = CPoint(x, y);
  if (!CreateMenuWindow(m_hWndOwner)) return FALSE;
  if (dwFlags & kTpmSelectFirst) {
    const int first = NextMenuItem(LayoutItems(), LayoutState(), -1, 2);
    if (first >= 0) SelectItem(first, FALSE, FALSE, FALSE);
  }
  int kind = g_nDefAnimationKind;
  // Under a tracking menu bar, popups appear without an effect, as do untracked ones. "None" is
  // then turned into kAnimAtOnce, so StartAnimation has one path for all menus.
  if ((dwFlags & kTpmNoAnimation) || !tracked || CSolMenuBarLink::IsTracking()) kind = kAnimNone;
  m_nAnimationKind = kind == kAnimNone ? kAnimAtOnce : kind;
  m_nSoundEvent = CSolSoundPlayer::kEventShown;
  // The screen under the window is needed by the blending kinds and by the shadow.
  if (GetShadowSize() > 0 || (m_nAnimationKind != kAnimAtOnce && m_nAnimationKind != kAnimNone))
    CaptureScreenUnder();
  StartAnimation();
  // SetWindowRgn takes ownership of the region it receives. The window gets a copy, and m_hRgn
  // remains this object's to use and delete.
  if (m_hRgn) {
    HRGN hCopy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(hCopy, m_hRgn, nullptr, RGN_COPY);
    ::SetWindowRgn(m_hWnd, hCopy, FALSE);
  }
  ::ShowWindow(m_hWnd, SW_SHOWNA);
  // Showing sends messages whose handlers may destroy the window. The failure makes TrackPopupMenu
  // let go of the root.
  if (!IsWindowAlive()) return FALSE;
  if (!tracked) Repaint();
  // Taken last, so the hooks do not send input to a level before it is on the screen.
  if (tracked) SetFocusMenu();
  return TRUE;
}

// Ends the whole tree with a result: a command number, or 0 for a cancel. The levels disappear and
// the area below is repainted before anything is delivered, so a command that opens a dialog does
// not find the menu still in front.
void CSolPopupMenuWnd::EndSequence(int nCmdID, HWND hWndTarget) {
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  if (ts.m_pOutCommand) *ts.m_pOutCommand = nCmdID;
  CSolPopupMenuWnd* pRoot = this;
  while (pRoot->m_pParent) pRoot = pRoot->m_pParent;
  const bool deliver = !(pRoot->m_dwTrackFlags & kTpmNoDelivery);
  const HWND hOwner = pRoot->m_hWndOwner;
  CSolCmdItem* pCmd = nullptr;
  // A command registered for the owner's profile is looked up now and delivers itself below; an
  // unregistered one goes out as a plain WM_COMMAND.
  if (nCmdID && deliver) {
    if (LPCWSTR profile =
            g_CmdManager.Get() && hOwner ? g_CmdManager->GetProfileNameForWindow(hOwner) : nullptr)
      pCmd = g_CmdManager->GetCommand(profile, UINT(nCmdID));
  }
  if (!hWndTarget) hWndTarget = hOwner;
  CRect rcUnion(0, 0, 0, 0);
  // The rectangles are gathered before hiding so that one repaint serves all levels: (0, 0, 100,
  // 200) and (100, 20, 180, 120) join to (0, 0, 180, 200).
  for (CSolPopupMenuWnd* p = this; p; p = p->m_pParent) {
    if (!p->IsWindowAlive()) continue;
    CRect rc;
    ::GetWindowRect(p->m_hWnd, &rc);
    rcUnion.UnionRect(rcUnion, rc);
    p->HideTip();
    ::ShowWindow(p->m_hWnd, SW_HIDE);
  }
  RepaintUnder(hOwner, rcUnion);
  const bool tracked = !IsNoTrackingMode();
  // Posted, not sent: this code runs inside a hook and inside a method of one of the levels, which
  // must return before the windows are destroyed. A WM_COMMAND posted afterwards to the same
  // thread is taken from the queue after this close.
  if (pRoot->IsWindowAlive()) ::PostMessageW(pRoot->m_hWnd, WM_CLOSE, 0, 0);
  if (CSolMenuBarLink::IsTracking()) CSolMenuBarLink::Installed()->CancelAllMenuTracking();
  if (hWndTarget && ::IsWindow(hWndTarget) && tracked) {
    if (deliver && nCmdID) {
      if (pCmd)
        pCmd->Deliver(hWndTarget);
      else
        ::PostMessageW(hWndTarget, WM_COMMAND, WPARAM(UINT(nCmdID)), 0);
    }
    if (CSolSoundPlayer* pPlayer = CSolSoundPlayerHolder::Get())
      pPlayer->PlayMenuSound(CSolSoundPlayer::kEventCommand);
  }
}

// ---- tips ---------------------------------------------------------------------------------

BOOL CSolPopupMenuWnd::IsTipVisible() const {
  // A tip belongs to the level that has the input; one still showing on another level does not
  // count.
  return !IsNoTrackingMode() && IsWindowAlive() && CSolMenuTrackingState::Get().m_pFocusMenu == this &&
         m_tip.m_hWnd && ::IsWindowVisible(m_tip.m_hWnd);
}

// With bRestart, the menu is repainted if the tip had really been on the screen, but not during an
// animation, which paints its own frames.
void CSolPopupMenuWnd::HideTip(BOOL bRestart) {
  const bool wasVisible = m_tip.m_hWnd && ::IsWindowVisible(m_tip.m_hWnd);
  m_tip.HideTip();
  if (bRestart && wasVisible && IsAnimationDone() && IsWindowAlive()) Repaint();
}

// ---- focus, selection, levels ----------------------------------------------------------

void CSolPopupMenuWnd::SetFocusMenu() {
  if (IsNoTrackingMode()) return;
  CSolMenuTrackingState::Get().m_pFocusMenu = this;
}

void CSolPopupMenuWnd::ClearFocusMenu() {
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  // Input falls back to the level above. For a root this gives null, and the hooks then turn to
  // the root menu themselves.
  if (ts.m_pFocusMenu == this && !ts.IsClosing()) ts.m_pFocusMenu = m_pParent;
}

CSolPopupMenuWnd* CSolPopupMenuWnd::GetTrackedMenu() const {
  return CSolMenuTrackingState::Get().m_pRootMenu;
}

BOOL CSolPopupMenuWnd::IsPointInWindow(CPoint ptClient) const {
  if (!IsWindowAlive() || !::IsWindowVisible(m_hWnd)) return FALSE;
  CPoint pt = ptClient;
  ::ClientToScreen(m_hWnd, &pt);
  // WindowFromPoint makes this true only where the window is really on top: a point covered by an
  // overlapping sub-popup belongs to that sub-popup. In-place edits are child windows and count as
  // inside.
  HWND h = ::WindowFromPoint(pt);
  return h == m_hWnd || (h && ::IsChild(m_hWnd, h));
}

BOOL CSolPopupMenuWnd::ItemCoveringNotification::Notify() {
  // Owners hear nothing of item changes in help mode. Otherwise the structure goes by address in a
  // synchronous message, so callers can build it on the stack.
  if (!m_pPopup || m_pPopup->IsHelpMode()) return FALSE;
  const HWND hOwner = m_pPopup->m_hWndOwner;
  if (!hOwner || !::IsWindow(hOwner)) return FALSE;
  ::SendMessageW(hOwner, g_nMsgItemCoveringNotification, WPARAM(this), 0);
  return TRUE;
}

// Makes nIndex the current item, -1 meaning none, and on request opens its sub-popup and selects
// the first item there. FALSE means that the window was lost on the way or the sub-popup could not
// be shown; a disabled item still answers TRUE.
BOOL CSolPopupMenuWnd::SelectItem(int nIndex, BOOL bOpen, BOOL bRepaint, BOOL bSelectFirst) {
  if (nIndex != m_nCurIndex) {
    ReleaseCurrentItem(FALSE);
    // Releasing the old item calls the owner and may end the menu. A menu that has no window
    // handle yet passes this test.
    if (!IsWindowAlive() && m_hWnd) return FALSE;
    m_nCurIndex = nIndex;
    if (nIndex < 0) return TRUE;
    // Action 1 reports a selection; the last value holds 1 for opening and 2 for selecting the
    // first item, so a keyboard opening sends 3.
    ItemCoveringNotification n{this, nullptr, nIndex, 1, BYTE((bOpen ? 1 : 0) | (bSelectFirst ? 2 : 0))};
    n.Notify();
    if (m_hWnd && !IsWindowAlive()) return FALSE;
  }
  // Checked after the notification, since the owner may have changed the item list in its handler;
  // the reference below is taken only then.
  if (nIndex < 0 || nIndex >= GetItemCount()) return TRUE;
  MENUITEMDATA& item = m_items[size_t(nIndex)];
  bool marked = false;
  // A separator or a disabled item can become current but does not get the selected bit 0x01, and
  // without it no status text is shown and no sub-popup opens.
  if (item.IsEnabled() && item.IsDisplayed() && !item.IsSeparator()) {
    item.m_nStateA |= 0x01;
    marked = true;
    if (m_nMenuState & kScrolling)
      m_nScrollOffset =
          ScrollOffsetToShow(LayoutItems(), nIndex, m_nScrollOffset,
                             {m_rcContent.left, m_rcContent.top, m_rcContent.right, m_rcContent.bottom},
                             LayoutState(), Metrics());
  }
  UINT prompt = kIdleMessageId;
  if (marked && !item.IsPopup() && !item.IsSeparator()) {
    const UINT id = UINT(item.m_nCmdID);
    static const UINT kSys[][2] = {{0xF000, 0xEF00}, {0xF010, 0xEF01}, {0xF020, 0xEF02},
                                   {0xF030, 0xEF03}, {0xF040, 0xEF04}, {0xF050, 0xEF05},
                                   {0xF060, 0xEF06}, {0xF120, 0xEF12}, {0xF130, 0xEF13}};
    // System commands have their status texts under other numbers: 0xF060 becomes 0xEF06. One in
    // the range but not in the table keeps the idle text, and ordinary commands use their own
    // number.
    if (id >= 0xF000 && id <= 0xF1EF) {
      for (const auto& s : kSys)
        if (s[0] == id) prompt = s[1];
    } else {
      prompt = id;
    }
  }
  MenuFrameStatusMessage(m_hWndOwner, prompt);
  if (m_hWnd && !IsWindowAlive()) return FALSE;
  if (bRepaint) Repaint();
  if (!item.IsPopup() || !marked || !bOpen || !item.m_pPopup) return TRUE;
  if (item.IsInplaceEditVisible()) return TRUE;
  const bool inplace = item.IsInplaceEdit() != FALSE;
  CSolPopupMenuWnd* pSub = item.m_pPopup;
  if (!pSub->CanOpenAsSubMenu()) return TRUE;
  CRect rc;
  // The item's rectangle, widened by the left area and moved to screen coordinates, is both the
  // place where the sub-popup opens and the area it has to keep clear.
  GetItemRect(nIndex, rc, TRUE);
  rc.left -= m_nLeftAreaWidth;
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rc.left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rc.right));
  if (pSub->IsWindowAlive()) {
    ::ShowWindow(pSub->m_hWnd, SW_SHOWNA);
    pSub->Repaint();
  } else {
    // The parent link has to be in place before the call below, which reads it for the expanded
    // state, the alignment and the question of being a root. An owner set on the sub-popup earlier
    // is kept.
    pSub->m_pParent = this;
    pSub->m_hWndOwner = pSub->m_hWndOwner ? pSub->m_hWndOwner : m_hWndOwner;
    // Only these three flags are inherited. The parent's own placement, modal loop and selection
    // flags must not be applied a second time to the sub-popup.
    const DWORD flags = (m_dwTrackFlags & (kTpmNoDelivery | kTpmNoCmdUI | kTpmNoShadow)) |
                        ((item.m_nStateA & 0x08) ? kTpmCombineDefault : 0);
    if (!pSub->TrackPopupMenuInternal(flags, rc.right, rc.top, &rc, LPARAM(nIndex), nullptr, FALSE))
      return FALSE;
  }
  if (bSelectFirst && pSub->IsWindowAlive()) {
    const int first = pSub->GetNextItem(2);
    if (first >= 0) pSub->SelectItem(first, FALSE, TRUE, FALSE);
  }
  if (inplace) Repaint();
  return TRUE;
}

// Takes the current item back in order: tip, in-place edit, selected bit, notice to the owner,
// then its open sub-popup. The handlers called on the way can destroy the window, hence the checks
// between steps.
void CSolPopupMenuWnd::ReleaseCurrentItem(BOOL bRepaint) {
  if (!IsNoTrackingMode()) HideTip(TRUE);
  if (m_nCurIndex < 0 || m_nCurIndex >= GetItemCount()) {
    m_nCurIndex = -1;
    return;
  }
  const int index = m_nCurIndex;
  MENUITEMDATA& item = m_items[size_t(index)];
  if (item.IsInplaceEdit()) {
    item.SetDisplayText(nullptr);
    if (item.IsInplaceEditVisible()) {
      ::ShowWindow(item.m_hWndInplaceEdit, SW_HIDE);
      if (m_hWnd && !IsWindowAlive()) return;
    }
  }
  item.m_nStateA &= ~0x01;
  ItemCoveringNotification n{this, nullptr, index, 0, 0};
  n.Notify();
  if (m_hWnd && !IsWindowAlive()) return;
  m_nCurIndex = -1;
  // The item is looked up again by index, because the owner may have changed the list during the
  // notification and left the earlier reference dangling.
  if (index < GetItemCount() && m_items[size_t(index)].IsPopup() && m_items[size_t(index)].m_pPopup)
    m_items[size_t(index)].m_pPopup->CloseLevel(FALSE);
  MenuFrameStatusMessage(m_hWndOwner, kIdleMessageId);
  if (bRepaint) Repaint();
}

// Arms the delayed opening of a sub-popup, 500 ms after the pointer comes to its item; -1 cancels.
// Naming the item that is already pending leaves its timer running, so small movements do not
// postpone the opening.
void CSolPopupMenuWnd::SetPendingSubMenu(int nIndex) {
  if (m_nPendingIndex >= 0 && m_nPendingIndex != nIndex && IsWindowAlive())
    ::KillTimer(m_hWnd, kTimerSubMenu);
  if (nIndex < 0) {
    m_nPendingIndex = -1;
    return;
  }
  if (nIndex == m_nPendingIndex) return;
  m_nPendingIndex = nIndex;
  ItemCoveringNotification n{this, nullptr, nIndex, 2, 0x01};
  n.Notify();
  if (IsWindowAlive()) ::SetTimer(m_hWnd, kTimerSubMenu, 500, nullptr);
}

// Closes from the deepest level upwards: each open sub-popup does the same before this window
// goes. With bKeepWindow the selection and the sub-popups are dropped, but the window stays.
void CSolPopupMenuWnd::CloseLevel(BOOL bKeepWindow) {
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  const bool tracked = !IsNoTrackingMode();
  if (tracked) {
    HideTip();
    ClearFocusMenu();
  }
  for (MENUITEMDATA& item : m_items) {
    item.m_nStateA &= ~0x01;
    if (item.IsPopup() && item.m_pPopup && item.m_pPopup->IsWindowAlive()) item.m_pPopup->CloseLevel(FALSE);
  }
  m_nCurIndex = m_nHoverIndex = -1;
  if (bKeepWindow) return;
  if (IsWindowAlive()) {
    ::ShowWindow(m_hWnd, SW_HIDE);
    if (tracked) {
      SetPendingSubMenu(-1);
      ::KillTimer(m_hWnd, kTimerSubMenu);
    }
    const bool root = (m_nMenuState & kRoot) && !m_pParent;
    if (root && CSolMenuBarLink::IsTracking()) CSolMenuBarLink::Installed()->CancelAllMenuTracking();
    // An untracked level that is not a root is only hidden and keeps its window for the next show.
    if (tracked || root) {
      FreeWindowResources();
      DestroyWindow();  // a root's destruction ends tracking
    }
  }
  (void)ts;
}

BOOL CSolPopupMenuWnd::CanOpenAsSubMenu() const { return TRUE; }

// ---- keys ---------------------------------------------------------------------------------

BOOL CSolPopupMenuWnd::ActivateItem(int nIndex) {
  // Every path of this method answers TRUE: the key or click is used up even when the item can do
  // nothing.
  if (nIndex < 0 || nIndex >= GetItemCount()) return TRUE;
  MENUITEMDATA& item = m_items[size_t(nIndex)];
  if (item.IsSeparator() || !item.IsEnabled()) return TRUE;
  if (item.IsInplaceEdit()) {
    // An edit that cannot edit (or could not be made) does nothing; a popup item without
    // editing opens its sub-popup.
    if (item.IsInplaceEditAllowed()) {
      ShowInplaceEdit(nIndex);
      return TRUE;
    }
    if (!item.IsPopup()) return TRUE;
  }
  // A click callback runs with the menu left open, and the repaint shows what it changed. Help
  // mode goes past it to the command, so the owner can explain it.
  if (item.m_pfnClick && !item.IsPopup() && !IsHelpMode()) {
    item.m_pfnClick(this, nIndex);
    Repaint();
    return TRUE;
  }
  // A popup item whose sub-popup is a colour popup is a command of its own (the colour
  // button's last choice, for example): it executes.
  if (item.IsPopup() && !dynamic_cast<CSolPopupColorMenuWnd*>(item.m_pPopup)) {
    if (item.m_pPopup && !item.m_pPopup->IsWindowAlive()) {
      // Opening happens now, so the delayed opening is cancelled, or it would fire later for an
      // item that may no longer be current.
      SetPendingSubMenu(-1);
      SelectItem(nIndex, TRUE, TRUE, TRUE);
    }
    return TRUE;
  }
  // An execute callback that returns TRUE has dealt with the item and EndSequence is left out;
  // otherwise the tree closes and the command is delivered.
  if (item.m_pfnExecute && item.m_pfnExecute(this, nIndex)) return TRUE;
  EndSequence(item.m_nCmdID, item.m_hWndCmdTarget);
  return TRUE;
}

// TRUE means the key is used up. FALSE with bPass set lets KeyboardHook hand it on to the focused
// window, which is how typing reaches an in-place edit.
BOOL CSolPopupMenuWnd::OnKeyDown(UINT nChar, UINT, UINT, BOOL& bPass) {
  bPass = FALSE;
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  if (!IsWindowAlive()) return TRUE;
  // Keys during an opening animation or a close are discarded, so they cannot act on a menu that
  // is half shown.
  if (ts.IsClosing() || !ts.m_pRootMenu || ts.m_pAnimatingMenu) return TRUE;
  const bool ctrlDown = ::GetKeyState(VK_CONTROL) < 0, shiftDown = ::GetKeyState(VK_SHIFT) < 0;
  const HWND hFocusWnd = ::GetFocus();
  const int editItem = hFocusWnd && ::GetParent(hFocusWnd) == m_hWnd ? FindItemByEdit(hFocusWnd) : -1;
  // Holds while a child of this menu has the keyboard focus. Enter in the current item's edit is
  // let out of this branch to reach the VK_RETURN case, which passes it on as the commit.
  if (hFocusWnd && ::GetParent(hFocusWnd) == m_hWnd &&
      !(nChar == VK_RETURN && editItem >= 0 && editItem == m_nCurIndex)) {
    // Typing in an in-place edit: the menu keeps only Alt and Escape, and the clipboard
    // chords reach the edit as its messages (the hooks would otherwise turn them into
    // mnemonics).
    if (::GetKeyState(VK_MENU) < 0 || nChar == VK_MENU) {
      ::PostMessageW(m_hWnd, WM_CANCELMODE, 0, 0);
      return TRUE;
    }
    UINT editMessage = 0;
    if (nChar == VK_ESCAPE) {
      // The index is saved because the release resets it to -1. Selecting it again leaves the item
      // highlighted and the menu open: Escape ends the editing, and a second one closes the level.
      const int index = m_nCurIndex;
      ::SetFocus(m_hWnd);
      if (!IsWindowAlive()) return TRUE;
      ReleaseCurrentItem(FALSE);
      if (IsWindowAlive() && index >= 0) SelectItem(index, FALSE, TRUE, FALSE);
      return TRUE;
    }
    if ((ctrlDown && (nChar == VK_INSERT || nChar == 'C')))
      editMessage = WM_COPY;
    else if ((shiftDown && nChar == VK_INSERT) || (ctrlDown && nChar == 'V'))
      editMessage = WM_PASTE;
    else if ((shiftDown && nChar == VK_DELETE) || (ctrlDown && nChar == 'X'))
      editMessage = WM_CUT;
    else if (nChar == VK_DELETE)
      editMessage = CInPlaceEditWnd::g_nMsgDeleteSelection;
    else if (ctrlDown && nChar == 'A')
      editMessage = CInPlaceEditWnd::g_nMsgSelectAll;
    if (editMessage) {
      ::SendMessageW(hFocusWnd, editMessage, 0, 0);
      return TRUE;
    }
    bPass = TRUE;
    return FALSE;
  }
  // The arrows are swapped once here, so below VK_RIGHT means "into the sub-popup" and VK_LEFT
  // "back to the parent" in both directions of reading.
  if (IsRightToLeft()) {
    if (nChar == VK_LEFT)
      nChar = VK_RIGHT;
    else if (nChar == VK_RIGHT)
      nChar = VK_LEFT;
  }
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
  const bool barTracking = CSolMenuBarLink::IsTracking() != FALSE;
  switch (nChar) {
    case VK_RETURN: {
      if (m_nCurIndex < 0) return TRUE;
      const MENUITEMDATA& item = m_items[size_t(m_nCurIndex)];
      if (item.IsInplaceEditAllowed() && item.IsInplaceEditVisible()) {
        // The shown edit commits.
        if (::GetFocus() != item.m_hWndInplaceEdit) ::SetFocus(item.m_hWndInplaceEdit);
        bPass = TRUE;
        return FALSE;
      }
      return ActivateItem(m_nCurIndex);
    }
    case VK_RIGHT:
      // On a popup item the arrow opens the sub-popup with its first item selected. It is used up
      // even when that is already open and so does not move on to the next bar menu.
      if (m_nCurIndex >= 0 && m_items[size_t(m_nCurIndex)].IsPopup()) {
        MENUITEMDATA& item = m_items[size_t(m_nCurIndex)];
        if (item.m_pPopup && !item.m_pPopup->IsWindowAlive()) {
          SetPendingSubMenu(-1);
          SelectItem(m_nCurIndex, TRUE, TRUE, TRUE);
        }
        return TRUE;
      }
      if (m_nCurIndex < 0 && m_items.empty()) return TRUE;
      if (barTracking)
        ::PostMessageW(m_hWndOwner, IsRightToLeft() ? g_nMsgPopupPrev : g_nMsgPopupNext, 0, LPARAM(this));
      return TRUE;
    case VK_MENU:
      EndSequence(0, nullptr);
      return TRUE;
    case VK_ESCAPE:
      // Escape ends everything at the root; in a sub-popup it falls through and closes just this
      // level.
      if (!m_pParent) {
        EndSequence(0, nullptr);
        return TRUE;
      }
      [[fallthrough]];
    case VK_LEFT:
      if (m_pParent) {
        CSolPopupMenuWnd* pParent = m_pParent;
        const int index = pParent->m_nCurIndex;
        pParent->SetFocusMenu();
        // Releasing the parent's item is what closes this level. The index was read first because
        // the release clears it, and the item is then selected again without opening, so the
        // highlight stays.
        pParent->ReleaseCurrentItem(FALSE);
        if (pParent->IsWindowAlive()) pParent->SelectItem(index, FALSE, TRUE, FALSE);
        return TRUE;
      }
      if (barTracking)
        ::PostMessageW(m_hWndOwner, IsRightToLeft() ? g_nMsgPopupNext : g_nMsgPopupPrev, 0, LPARAM(this));
      return TRUE;
    case VK_SPACE:
      return TRUE;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (nChar == VK_DOWN && ctrl) {
        if ((m_nMenuState & kHasHidden) && !(m_nMenuState & kExpanded)) ExpandMenu();
        return TRUE;
      }
      const int kind = nChar == VK_UP ? 3 : nChar == VK_DOWN ? 2 : nChar == VK_PRIOR ? 4 : 5;
      const int target = GetNextItem(kind);
      // The movement came to the expand button. The menu grows and the walk goes on from the
      // previous item, so a newly shown item after it is found.
      if (target == kExpandItem) {
        const int previous = m_nCurIndex;
        ExpandMenu();
        if (!IsWindowAlive()) return TRUE;
        m_nCurIndex = -1;
        if (previous >= 0) SelectItem(previous, FALSE, FALSE, FALSE);
        const int next = GetNextItem(2);
        // From item 4, a next item 6 is taken. If the search wraps round to 0, item 4 stays
        // selected; with nothing selected before, the first found item is taken.
        SelectItem(next > previous ? next : (previous >= 0 ? previous : next), FALSE, TRUE, FALSE);
        return TRUE;
      }
      if (target >= 0) SelectItem(target, FALSE, TRUE, FALSE);
      return TRUE;
    }
    default:
      break;
  }
  // Chords with Shift or Ctrl are not mnemonics and go on to the focused window.
  if (shift || ctrl) {
    bPass = TRUE;
    return FALSE;
  }
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  wchar_t chars[4] = {};
  const int n = ::ToUnicodeEx(nChar, ::MapVirtualKeyW(nChar, MAPVK_VK_TO_VSC), keys, chars, 4, 0,
                              ::GetKeyboardLayout(0));
  // A dead key or a key without a character yields something other than one character and cannot
  // be a mnemonic.
  if (n != 1) {
    bPass = TRUE;
    return FALSE;
  }
  const int found = ItemFindByAccessChar(chars[0], m_nCurIndex);
  if (found < 0) {
    // The search found no item, yet the current one may itself have the letter, and it is then
    // activated. CharUpperW converts a single character when it is passed in place of a pointer.
    if (m_nCurIndex >= 0 && chars[0] != L'0' &&
        m_items[size_t(m_nCurIndex)].m_chMnemonic ==
            wchar_t(UINT_PTR(::CharUpperW(LPWSTR(UINT_PTR(chars[0]))))))
      return ActivateItem(m_nCurIndex);
    bPass = TRUE;
    return FALSE;
  }
  // A second search from the found item tells whether the letter is unique. If items 2 and 5 share
  // it, the search from 5 gives 2, so 5 is only selected and the next press moves on; a unique
  // letter activates its item at once.
  const int again = ItemFindByAccessChar(chars[0], found);
  SelectItem(found, FALSE, TRUE, FALSE);
  if (!IsWindowAlive()) return TRUE;
  if (again == found || again < 0) return ActivateItem(found);
  return TRUE;
}

// ---- mouse --------------------------------------------------------------------------------

BOOL CSolPopupMenuWnd::OnMouseWheel(WPARAM wParam, LPARAM) {
  if (!IsWindowAlive() || !(m_nMenuState & kScrolling)) return TRUE;
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  // One wheel message moves 20 pixels whatever the size of its delta. The offset is 0 at the top
  // and negative further down, so -10 plus 20 is held at 0.
  const int step = delta > 0 ? 20 : -20;
  m_nScrollOffset = std::clamp(m_nScrollOffset + step, GetMinScrollPos(), 0);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return TRUE;
}

// When a shown in-place edit lies under the point (client coordinates), its item becomes the
// current one and the answer is TRUE: the pointer event is the edit's.
BOOL CSolPopupMenuWnd::SelectShownEditAt(CPoint point) {
  CPoint ptScreen = point;
  ::ClientToScreen(m_hWnd, &ptScreen);
  const HWND hUnder = ::WindowFromPoint(ptScreen);
  const int editItem = hUnder && ::GetParent(hUnder) == m_hWnd ? FindItemByEdit(hUnder) : -1;
  if (editItem < 0) return FALSE;
  if (editItem != m_nCurIndex) {
    SetFocusMenu();
    SelectItem(editItem, FALSE, TRUE, FALSE);
  }
  return TRUE;
}

// TRUE means a level of the menu took the move. Selection follows the pointer, sub-popups open
// after a delay, and a pointer that has left this level is offered to the parents.
BOOL CSolPopupMenuWnd::OnMouseMove(UINT, CPoint point, BOOL& bPass) {
  bPass = FALSE;
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  if (ts.IsClosing() || !ts.m_pRootMenu || ts.m_pAnimatingMenu) return TRUE;
  if (!IsWindowAlive()) return TRUE;
  {
    // Over a shown edit: the edit gets the move (its cursor).
    if (SelectShownEditAt(point)) {
      bPass = TRUE;
      return FALSE;
    }
    const HWND hFocusWnd = ::GetFocus();
    // While an edit has the keyboard focus, moves elsewhere in the menu are used up without
    // effect, so a nudge of the mouse does not end the typing.
    if (hFocusWnd && ::GetParent(hFocusWnd) == m_hWnd && FindItemByEdit(hFocusWnd) >= 0) return TRUE;
  }
  if (!IsPointInWindow(point)) {
    // The point is converted through the screen into the parent's coordinates. The parent can pass
    // it further up in the same way, so the pointer may return to any level above.
    if (m_pParent && m_pParent->IsWindowAlive()) {
      CPoint ptParent = point;
      ::ClientToScreen(m_hWnd, &ptParent);
      ::ScreenToClient(m_pParent->m_hWnd, &ptParent);
      BOOL bParentPass = FALSE;
      if (m_pParent->IsPointInWindow(ptParent) &&
          m_pParent->OnMouseMove(WM_MOUSEMOVE, ptParent, bParentPass)) {
        m_nHoverIndex = -1;
        return TRUE;
      }
    }
    // Leaving the menu clears a highlight that the mouse made, recognised by m_nHoverIndex being
    // the same item. A keyboard selection stays, as does the parent item of a sub-popup in which
    // something is selected.
    if (ts.m_pFocusMenu == this && m_nCurIndex >= 0 && m_nCurIndex == m_nHoverIndex) {
      const MENUITEMDATA& item = m_items[size_t(m_nCurIndex)];
      const bool subHasCurrent = item.IsPopup() && item.m_pPopup && item.m_pPopup->m_nCurIndex >= 0;
      if (!subHasCurrent) ReleaseCurrentItem(TRUE);
    }
    m_nHoverIndex = -1;
    return FALSE;
  }
  const int hit = HitTest(point);
  if (hit == kExpandItem) {
    ReleaseCurrentItem(TRUE);
    if (g_bExpandOnHover && IsWindowAlive()) {
      SetFocusMenu();
      // The counter serves as a running flag: further moves on the button neither restart the
      // clock nor set the timer again.
      if (m_nExpandHoverCounter == 0) {
        m_nExpandHoverCounter = 1;
        m_dwExpandHoverStart = Now();
        ::SetTimer(m_hWnd, kTimerExpandHover, 30, nullptr);
      }
    }
    return TRUE;
  }
  if (hit == kScrollUpItem || hit == kScrollDownItem) {
    // Resting on a scroll button is enough to scroll. A speed other than 0 means the timer already
    // runs, and it must not be restarted with each move.
    if (m_nScrollSpeed == 0) OnScrollButtonPress(hit);
    return TRUE;
  }
  if (hit < 0) return TRUE;
  const MENUITEMDATA& item = m_items[size_t(hit)];
  if (item.IsSeparator() || !item.IsEnabled()) return TRUE;
  if (hit == m_nCurIndex) {
    // Back on the parent item of an open sub-popup: the focus comes back here.
    if (ts.m_pFocusMenu != this && item.IsPopup()) {
      // The sub-popup stays open but loses its own selection, so that only one level shows where
      // the input goes.
      if (item.m_pPopup) item.m_pPopup->ReleaseCurrentItem(TRUE);
      SetFocusMenu();
    }
    return TRUE;
  }
  SetPendingSubMenu(-1);
  SetFocusMenu();
  SelectItem(hit, FALSE, TRUE, FALSE);
  if (!IsWindowAlive()) return TRUE;
  m_nHoverIndex = hit;
  // SelectItem notified the owner, so the item is fetched again and the reference from before the
  // call is no longer used.
  const MENUITEMDATA& now = m_items[size_t(hit)];
  if (now.IsPopup()) {
    HideTip();
    if (now.m_pPopup && !now.m_pPopup->IsWindowAlive()) SetPendingSubMenu(hit);
    return TRUE;
  }
  CString status;
  if (CSolCmdItem* pCmd = GetItemCommand(now)) status = pCmd->GetStatusText();
  status.TrimLeft();
  // A command with no status text gets no tip, and the one of the item before is hidden.
  if (g_bItemTips && ts.m_pFocusMenu == this && !status.IsEmpty()) {
    CRect rc;
    GetItemRect(hit, rc, TRUE);
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rc.left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rc.right));
    m_tip.SetTipText(status);
    m_tip.ShowTipAt(this, rc);
  } else {
    HideTip();
  }
  return TRUE;
}

// Acts on the left release; other button messages over the menu are just used up. Outside this
// window FALSE is returned, unless a parent takes the release, and MouseHook then decides whether
// the whole tree closes.
BOOL CSolPopupMenuWnd::OnMouseClick(UINT message, CPoint point, BOOL& bPass) {
  bPass = FALSE;
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  if (ts.IsClosing() || !ts.m_pRootMenu || ts.m_pAnimatingMenu) return TRUE;
  if (!IsWindowAlive()) return TRUE;
  // A click in a shown edit is the edit's (caret, selection).
  if (SelectShownEditAt(point)) {
    bPass = TRUE;
    return FALSE;
  }
  if (!IsPointInWindow(point)) {
    if (!IsLeftRelease(message)) return FALSE;
    if (m_pParent && m_pParent->IsWindowAlive()) {
      CPoint ptParent = point;
      ::ClientToScreen(m_hWnd, &ptParent);
      ::ScreenToClient(m_pParent->m_hWnd, &ptParent);
      if (!m_pParent->IsPointInWindow(ptParent)) return FALSE;
      BOOL bParentPass = FALSE;
      CSolPopupMenuWnd* pParent = m_pParent;
      const BOOL consumed = pParent->OnMouseClick(message, ptParent, bParentPass);
      if (consumed && !bParentPass) {
        // If the parent's click made another item current, this sub-popup no longer belongs to the
        // selection and closes.
        if (IsWindowAlive() && pParent->m_nCurIndex >= 0 &&
            pParent->m_items[size_t(pParent->m_nCurIndex)].m_pPopup != this)
          CloseLevel(FALSE);
        return TRUE;
      }
      return FALSE;
    }
    return FALSE;
  }
  BOOL inEdit = FALSE, inDrop = FALSE;
  const int hit = HitTest(point, &inEdit, &inDrop);
  if (!IsLeftRelease(message)) return TRUE;
  if (hit == kScrollUpItem || hit == kScrollDownItem) {
    OnScrollButtonPress(hit);
    return TRUE;
  }
  if (hit == kExpandItem) {
    if ((m_nMenuState & kHasHidden) && !(m_nMenuState & kExpanded)) ExpandMenu();
    return TRUE;
  }
  // The point is in the window but on no item. A left release on the non-client border closes this
  // level; elsewhere the click is left to MouseHook, which swallows it because it lies in the
  // window.
  if (hit < 0) return message == WM_NCLBUTTONUP ? (CloseLevel(FALSE), TRUE) : FALSE;
  MENUITEMDATA& item = m_items[size_t(hit)];
  if (item.IsSeparator() || !item.IsEnabled()) {
    ReleaseCurrentItem(TRUE);
    SetFocusMenu();
    return TRUE;
  }
  // A click in the edit part starts editing where that is allowed. An item that cannot be edited
  // and is no popup is only selected, and its command does not run.
  if (item.IsInplaceEdit() && inEdit && !IsHelpMode() && (item.IsInplaceEditAllowed() || !item.IsPopup())) {
    SetFocusMenu();
    SelectItem(hit, FALSE, TRUE, FALSE);
    if (IsWindowAlive() && item.IsInplaceEditAllowed()) ShowInplaceEdit(hit);
    return TRUE;
  }
  if (item.IsPopup()) {
    if (item.m_pPopup && item.m_pPopup->IsWindowAlive() && ::IsWindowVisible(item.m_pPopup->m_hWnd))
      return TRUE;
    SetPendingSubMenu(-1);
    if (item.IsInplaceEdit() && (inDrop || inEdit)) {
      // The drop area opens the list below a shown edit: the edit goes first.
      ReleaseCurrentItem(TRUE);
      if (!IsWindowAlive()) return TRUE;
    }
    SelectItem(hit, TRUE, TRUE, FALSE);
    return TRUE;
  }
  SelectItem(hit, FALSE, FALSE, FALSE);
  if (!IsWindowAlive()) return TRUE;
  // The item was selected first without a repaint, since activating either repaints or closes the
  // menu. The check in between matters because the owner's handler may have ended the tracking.
  return ActivateItem(hit);
}

// ---- timers, scrolling and expanding -------------------------------------------------------

void CSolPopupMenuWnd::OnTimerSubMenu() {
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  // The timer is left running during an animation, so the opening is tried again at its next tick.
  if (ts.m_pAnimatingMenu) return;
  ::KillTimer(m_hWnd, kTimerSubMenu);
  const int index = m_nPendingIndex;
  m_nPendingIndex = -1;
  if (ts.IsClosing() || index < 0 || index >= GetItemCount()) return;
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  CRect rc;
  // The pointer may have moved on during the delay; the sub-popup opens only if it is still over
  // the item.
  if (GetItemRect(index, rc, FALSE) && rc.PtInRect(pt)) SelectItem(index, TRUE, TRUE, FALSE);
}

void CSolPopupMenuWnd::OnScrollButtonPress(int nIndex) {
  SetPendingSubMenu(-1);
  ReleaseCurrentItem(FALSE);
  if (!IsWindowAlive()) return;
  m_nCurIndex = -1;
  // Positive values move the offset towards 0, the top of the list; each timer tick of 15 ms then
  // moves it by 5 pixels.
  m_nScrollSpeed = nIndex == kScrollUpItem ? 5 : -5;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::SetTimer(m_hWnd, kTimerScroll, 15, nullptr);
  SetFocusMenu();
}

void CSolPopupMenuWnd::OnTimerScroll() {
  SetPendingSubMenu(-1);
  if (m_nCurIndex >= 0) ReleaseCurrentItem(TRUE);
  if (!IsWindowAlive()) return;
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  // The direction is read from the cursor at every tick, so leaving the button stops the scrolling
  // and crossing to the other one reverses it.
  m_nScrollSpeed = m_rcScrollUp.PtInRect(pt) ? 5 : m_rcScrollDown.PtInRect(pt) ? -5 : 0;
  bool stop = m_nScrollSpeed == 0;
  m_nScrollOffset += m_nScrollSpeed;
  if (m_nScrollOffset >= 1) {
    m_nScrollOffset = 0;
    stop = true;
  }
  // Stops exactly at the end: with a minimum of -42, a step from -40 to -45 is set back to -42 and
  // the timer ends.
  if (m_nScrollOffset < GetMinScrollPos()) {
    m_nScrollOffset = GetMinScrollPos();
    stop = true;
  }
  if (stop) {
    ::KillTimer(m_hWnd, kTimerScroll);
    m_nScrollSpeed = 0;
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CSolPopupMenuWnd::OnTimerExpandHover() {
  // The rest is measured on the clock: counting 50 per 30 ms tick up to 1500 would expand
  // after 0.9 s, not after the second and a half the setting promises.
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  const bool onButton = m_rcExpand.PtInRect(pt) != FALSE;
  // Leaving the button ends the rest; coming back starts a new one.
  if (onButton && Now() - m_dwExpandHoverStart < 1500) return;
  ::KillTimer(m_hWnd, kTimerExpandHover);
  // Back to 0, so the next move onto the button starts a new rest with its own start time.
  m_nExpandHoverCounter = 0;
  if ((m_nMenuState & kHasHidden) && !(m_nMenuState & kExpanded) &&
      !CSolMenuTrackingState::Get().m_pAnimatingMenu && onButton)
    ExpandMenu();
}

// Shows the hidden items in the existing window. If the size stays the same, a repaint is enough;
// otherwise the window is hidden, placed and shaped anew, and shown again with its effect.
void CSolPopupMenuWnd::ExpandMenu() {
  SetPendingSubMenu(-1);
  if (!IsWindowAlive() || CSolMenuTrackingState::Get().m_pAnimatingMenu) return;
  const CSize before = MeasureMenu();
  // The expand effect grows the items that were hidden until now.
  m_expandWasHidden.assign(m_items.size(), false);
  // Recorded before kExpanded is set, while the items still count as hidden; afterwards the effect
  // could not tell which ones are new.
  for (size_t i = 0; i < m_items.size(); ++i) m_expandWasHidden[i] = !ItemIsDisplayed(int(i));
  m_nMenuState |= kExpanded;
  SyncItems();
  const CSize after = MeasureMenu();
  if (before == after) {
    RecalcServiceRects();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  } else {
    CRect rcOld;
    ::GetWindowRect(m_hWnd, &rcOld);
    ::ShowWindow(m_hWnd, SW_HIDE);
    // The windows under the old shape paint themselves again before the screen under the
    // new one is taken, so that the expansion grows over them and not over a stale copy of
    // the short menu.
    RepaintUnder(m_hWndOwner, rcOld);
    if (!IsWindowAlive()) return;
    // The painting resources belong to the old size and are given up before the new rectangle is
    // worked out.
    FreeWindowResources();
    const CRect rc = CalcTrackRect();
    RecalcServiceRects();
    // An empty rectangle leaves no place for the expanded menu, so the level closes instead of
    // staying hidden but tracked.
    if (rc.IsRectEmpty()) {
      CloseLevel(FALSE);
      return;
    }
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                   SWP_NOACTIVATE | SWP_NOZORDER | SWP_HIDEWINDOW);
    if (m_hRgn) {
      HRGN hCopy = ::CreateRectRgn(0, 0, 0, 0);
      ::CombineRgn(hCopy, m_hRgn, nullptr, RGN_COPY);
      ::SetWindowRgn(m_hWnd, hCopy, FALSE);
    }
    m_nAnimationKind = g_bExpandEffect ? kAnimExpand : kAnimAtOnce;
    m_nSoundEvent = CSolSoundPlayer::kEventExpanded;
    // The window is still hidden here. A capture after the final SetWindowPos would contain the
    // menu itself.
    CaptureScreenUnder();
    StartAnimation();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  }
  if (m_hWndOwner && ::IsWindow(m_hWndOwner))
    ::SendMessageW(m_hWndOwner, g_nMsgNotifyMenuExpanded, 0, LPARAM(this));
}

// Appends to two lists that run in step: entry n of wasHidden belongs to entry n of rects. Items
// left out make these positions differ from item indexes, and an item beyond the recorded flags
// counts as shown before.
void CSolPopupMenuWnd::GetExpandEffectItems(std::vector<CRect>& rects, std::vector<bool>& wasHidden) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    CRect rc;
    if (!ItemIsDisplayed(i) || !GetItemRect(i, rc, FALSE) || rc.IsRectEmpty()) continue;
    rects.push_back(rc);
    wasHidden.push_back(size_t(i) < m_expandWasHidden.size() && m_expandWasHidden[size_t(i)]);
  }
}

// ---- window procedure --------------------------------------------------------------------

LRESULT CSolPopupMenuWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Timers and other handlers can close the menu from inside its own window procedure; the guard
  // covers the object until the message is done.
  CSolPopupMenuWnd::CBusy keep(this);
  if (message == g_nMsgPopupDrawLeftArea) {
    // The left area is the owner's to paint (a button that opened the menu passes it on to
    // its parent).
    const HWND hReceiver = GetCmdReceiverHwnd();
    return hReceiver && ::IsWindow(hReceiver) ? ::SendMessageW(hReceiver, message, wParam, lParam) : 0;
  }
  switch (message) {
    case WM_CANCELMODE:
      // An untracked menu has no tracking to cancel and stays open.
      if (IsNoTrackingMode()) return 0;
      CSolMenuTrackingState::Get().Reset();
      if (CSolMenuBarLink::IsTracking()) CSolMenuBarLink::Installed()->CancelAllMenuTracking();
      return 0;
    case WM_TIMER:
      if (wParam == kTimerSubMenu) {
        OnTimerSubMenu();
        return 0;
      }
      if (wParam == kTimerScroll) {
        OnTimerScroll();
        return 0;
      }
      if (wParam == kTimerExpandHover) {
        OnTimerExpandHover();
        return 0;
      }
      break;
    case WM_ACTIVATEAPP:
      // Switching to another application closes the menu, as the thread's hooks see no clicks made
      // there.
      if (!wParam) CloseLevel(FALSE);
      return 0;
    case WM_SHOWWINDOW: {
      const LRESULT r = CSolPopupBaseWnd::WindowProc(message, wParam, lParam);
      if (wParam && IsNoTrackingMode()) Repaint();
      return r;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // MouseHook has already done the work for these messages, so the base class does not get to
      // handle them a second time.
      return 0;
    case WM_DESTROY:
      DestroyInplaceEdits();
      break;
    case WM_SETCURSOR:
      if (HWND(wParam) == m_hWnd && LOWORD(lParam) == HTCLIENT) {
        if (IsHelpMode()) {
          ::SetCursor(::LoadCursorW(nullptr, IDC_HELP));
          return TRUE;
        }
        POINT pt;
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        BOOL inEdit = FALSE;
        const int hit = HitTest(pt, &inEdit, nullptr);
        // The text cursor appears only where a click would start editing; an item with a click
        // callback keeps the normal one.
        if (hit >= 0 && inEdit && m_items[size_t(hit)].IsInplaceEditAllowed() &&
            !m_items[size_t(hit)].m_pfnClick) {
          ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
          return TRUE;
        }
      }
      break;
    default:
      break;
  }
  return CSolPopupBaseWnd::WindowProc(message, wParam, lParam);
}

// Last step of a window's life, reached however it was destroyed. Every level withdraws from the
// focus and animation state; only the tracked root goes on to tell the owner and end the tracking.
void CSolPopupMenuWnd::PostNcDestroy() {
  FreeWindowResources();
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  if (ts.m_pFocusMenu == this) ts.m_pFocusMenu = m_pParent;
  if (ts.m_pAnimatingMenu == this) ts.m_pAnimatingMenu = nullptr;
  const bool root = (m_nMenuState & kRoot) && !m_pParent && !IsNoTrackingMode();
  if (!root || ts.m_pRootMenu != this) return;
  if (m_hWndOwner && ::IsWindow(m_hWndOwner))
    ::SendMessageW(m_hWndOwner, g_nMsgNotifyMenuClosed, 0, LPARAM(this));
  // When the destruction is itself part of a reset, IsClosing is true and the reset under way does
  // the rest.
  if (!ts.IsClosing()) ts.Reset();
}
