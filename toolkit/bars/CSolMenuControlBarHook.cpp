// The menu bar's watch over the frame, its top-level window, the MDI client and the active
// child: the keys of a window menu, the moves from one open menu to the next, and the toolkit
// system menus that replace the frame's and the child's.
#include <windows.h>

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "toolkit/bars/CSolBarMdiButtons.h"
#include "toolkit/bars/CSolMenuControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/bars/rules/MenuBarRules.h"
#include "toolkit/controls/edit/CSolComboBox.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

namespace {

using kv::toolkit::MenuBarKeyAction;

bool IsDocButton(const CSolBarButton* p) {
  return p && p->IsKindOf(RUNTIME_CLASS(CSolBarMdiDocButton)) &&
         !p->IsKindOf(RUNTIME_CLASS(CSolBarMdiRightButton));
}

// hAncestor is hWnd or one of its ancestors (parents and owners).
bool HasAncestor(HWND hWnd, HWND hAncestor) {
  // The climb takes at most 64 links, so a very long or circular chain ends in false. A null
  // hAncestor also gives false, because the loop stops before hWnd can equal it.
  for (int guard = 0; hWnd && guard < 64; ++guard) {
    if (hWnd == hAncestor) return true;
    HWND next = ::GetParent(hWnd);
    if (!next) next = ::GetWindow(hWnd, GW_OWNER);
    hWnd = next;
  }
  return false;
}

// Asks the focused window to leave its own mode, such as a dropped list or a mouse capture, before
// the bar opens a menu. While a toolkit menu is tracked, nothing is sent.
void CancelFocusMode() {
  if (CSolPopupMenuWnd::IsMenuTracking()) return;
  if (HWND hFocus = ::GetFocus()) ::SendMessageW(hFocus, WM_CANCELMODE, 0, 0);
}

}  // namespace

bool CSolMenuControlBar::IsFocusInDroppedCombo() const {
  HWND hFocus = ::GetFocus();
  // Two levels are tried because an editable combo box gives the focus to the edit control inside
  // it: the first pass sees the edit, the second its parent, the combo box.
  for (int i = 0; hFocus && i < 2; ++i, hFocus = ::GetParent(hFocus)) {
    wchar_t name[32] = {};
    ::GetClassNameW(hFocus, name, 31);
    CWnd* p = CWnd::FromHandlePermanent(hFocus);
    const bool combo = (p && p->IsKindOf(RUNTIME_CLASS(CComboBox))) || ::lstrcmpiW(name, L"ComboBox") == 0;
    // The two low style bits hold the combo box kind: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
    // CBS_DROPDOWNLIST 3. A simple combo box, whose list is permanently shown, therefore fails the
    // comparison.
    if (combo && (::GetWindowLongW(hFocus, GWL_STYLE) & 0x3) >= CBS_DROPDOWN &&
        ::SendMessageW(hFocus, CB_GETDROPPEDSTATE, 0, 0))
      return true;
  }
  return false;
}

// Brings the pressed look of the buttons into line with m_nHighlightIndex. In keyboard mode the
// look moves from the previous button to the current one; outside it the previous button is
// released and both indexes go back to -1. Callers that leave the mode must clear kKeyboardMode
// first, and must copy the index beforehand if they still need it.
void CSolMenuControlBar::UpdateKeyboardHighlight(bool bRedraw) {
  if (m_nHighlightIndex < 0 && m_nPrevHighlightIndex < 0) {
    m_nKeyFlags &= ~kKeyboardMode;
    return;
  }
  if (IsFocusInDroppedCombo()) ::SendMessageW(::GetFocus(), CB_SHOWDROPDOWN, FALSE, 0);
  if (IsKeyboardMode()) {
    // Moving from button 2 to button 3 arrives here with previous 2 and current 3: 2 is released,
    // 3 is pressed, and 3 becomes the previous index. A second call then finds 3 and 3 and
    // repaints nothing.
    if (m_nHighlightIndex == m_nPrevHighlightIndex) return;
    if (CSolBarButton* pOld = GetButton(m_nPrevHighlightIndex)) {
      pOld->ModifyStyle(0, TBBS_PRESSED | TBBS_CHECKED);
      if (bRedraw) InvalidateButton(m_nPrevHighlightIndex);
    }
    if (CSolBarButton* pNew = GetButton(m_nHighlightIndex)) {
      pNew->ModifyStyle(TBBS_PRESSED, 0);
      if (bRedraw) InvalidateButton(m_nHighlightIndex);
    }
    m_nPrevHighlightIndex = m_nHighlightIndex;
    if (m_hWnd) UpdateWindow();
    return;
  }
  if (CSolBarButton* pOld = GetButton(m_nPrevHighlightIndex)) {
    pOld->ModifyStyle(0, TBBS_PRESSED);
    if (bRedraw && m_hWnd) {
      InvalidateButton(m_nPrevHighlightIndex);
      UpdateWindow();
    }
  }
  m_nHighlightIndex = m_nPrevHighlightIndex = -1;
}

// Ends what the bar has going when a watched window is sized, deactivated or given a command:
// mouse capture, keyboard mode and an open button menu, in that order.
void CSolMenuControlBar::ResetCapture() {
  const HWND hCapture = ::GetCapture();
  if (hCapture) {
    CWnd* p = CWnd::FromHandlePermanent(hCapture);
    if (hCapture == m_hWnd || (p && p->IsKindOf(RUNTIME_CLASS(CSolControlBar)))) ::ReleaseCapture();
  }
  // The flag goes first, because UpdateKeyboardHighlight picks its releasing branch by it.
  m_nKeyFlags &= ~kKeyboardMode;
  UpdateKeyboardHighlight(true);
  if (g_bButtonMenuOpen) CancelAllMenuTracking();
}

// Returns TRUE when the message is used up and must not reach the hooked window.
// DispatchHookedMessage calls it after its own cases, with an MSG built from the hook's arguments.
// The general tests come first (bar alive, target enabled, activation changes, locked MDI state),
// and keys and mouse are looked at only when those let the message through.
BOOL CSolMenuControlBar::FilterHookedMessage(MSG* pMsg) {
  if (!m_hWnd || !::IsWindow(m_hWnd) || !pMsg) return FALSE;
  if (pMsg->message == WM_QUERYOPEN) {
    if (!IsStandalone()) PostRebuildButtons();
    return FALSE;
  }
  CWnd* pTarget = GetHookTargetWnd();
  if (!IsStandalone() && (!pTarget || !pTarget->m_hWnd || !::IsWindowEnabled(pTarget->m_hWnd))) return FALSE;
  switch (pMsg->message) {
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ACTIVATEAPP:
      // A change of activation or focus between the press and the release of Alt marks the Alt
      // sequence as interrupted; HandleKey passes this flag to DecideMenuBarKey with the next key.
      g_bAltKeyInterrupted = TRUE;
      return FALSE;
    default:
      break;
  }
  const bool locked = IsStretchedInRow() != FALSE;
  if (IsMdiMode() && (locked || IsOleInPlaceActive())) {
    if (pMsg->message == WM_COMMAND && HIWORD(pMsg->wParam) == 0) {
      const UINT id = LOWORD(pMsg->wParam);
      if ((id >= 0xE130 && id <= 0xE135) || id == 0xE150 || id == 0xE151) return TRUE;
    }
    switch (pMsg->message) {
      case WM_MDIACTIVATE:
      case WM_MDIRESTORE:
      case WM_MDINEXT:
      case WM_MDIMAXIMIZE:
      case WM_MDITILE:
      case WM_MDICASCADE:
      case WM_MDIICONARRANGE:
        return TRUE;
      default:
        break;
    }
  }
  CFrameWnd* pSite = IsStandalone() ? nullptr : GetDockSiteFrame();
  const bool preview = !IsStandalone() && !locked && pSite && IsFrameInPrintPreview(pSite);
  const bool dropped = IsFocusInDroppedCombo();
  switch (pMsg->message) {
    case WM_COMMAND:
      if (HIWORD(pMsg->wParam) == 0) g_bAltKeyInterrupted = (::GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
      return FALSE;
    case WM_CONTEXTMENU:
      return g_bButtonMenuOpen || IsKeyboardMode() || locked;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN;
      const bool consumed = HandleKey(pMsg, locked, preview, dropped);
      // Only a key press sets or clears the mark, since the WM_CHAR or WM_SYSCHAR made by
      // TranslateMessage follows the press. If a release could overwrite it, the mark might be
      // lost before the character arrives.
      if (down) m_bSwallowChar = consumed;
      return consumed;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
      // The character of a key the bar used (a mnemonic): the system would take it as a menu
      // key of its own and close the menu just opened.
      if (m_bSwallowChar) {
        m_bSwallowChar = false;
        return TRUE;
      }
      return FALSE;
    default:
      if (pMsg->message >= WM_LBUTTONDOWN && pMsg->message <= 0x20E && pMsg->message != WM_MOUSEMOVE &&
          IsKeyboardMode() && !locked) {
        m_nKeyFlags &= ~kKeyboardMode;
        UpdateKeyboardHighlight(true);
      }
      return FALSE;
  }
}

// Turns one key message into an action in three stages: the bar's state and the key are gathered
// into plain structures, DecideMenuBarKey chooses, and the rest carries the choice out. The result
// tells the caller whether the message is used up; for a mnemonic, HandleMnemonic gives that
// answer instead.
bool CSolMenuControlBar::HandleKey(MSG* pMsg, bool bLocked, bool bPreview, bool bDropped) {
  kv::toolkit::MenuBarKeyContext ctx;
  ctx.standalone = IsStandalone() != FALSE;
  ctx.mdiMode = IsMdiMode();
  ctx.keyboardMode = IsKeyboardMode();
  ctx.locked = bLocked;
  ctx.preview = bPreview;
  ctx.dropped = bDropped;
  ctx.altInterrupted = g_bAltKeyInterrupted != FALSE;
  ctx.buttonMenuTracked = g_bButtonMenuOpen != FALSE;
  ctx.hasButtons = GetButtonsCount() > 0;
  CWnd* pTarget = GetHookTargetWnd();
  const HWND hActive = ::GetActiveWindow();
  ctx.activeIsFrameOrNotPopup =
      (pTarget && hActive == pTarget->m_hWnd) || !(::GetWindowLongW(hActive, GWL_STYLE) & WS_POPUP);
  const HWND hChild = GetActiveMdiChild(nullptr);
  ctx.hasActiveChild = hChild != nullptr;
  ctx.docButtonFirst = GetButtonsCount() > 0 && IsDocButton(m_buttons[0]);
  kv::toolkit::MenuBarKey key;
  key.vk = UINT(pMsg->wParam);
  key.down = pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN;
  key.system = pMsg->message == WM_SYSKEYDOWN || pMsg->message == WM_SYSKEYUP;
  key.ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  key.shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  key.altHeld = (pMsg->lParam & (1 << 29)) != 0;
  const kv::toolkit::MenuBarKeyDecision d = kv::toolkit::DecideMenuBarKey(ctx, key);
  if (d.altInterrupted >= 0) g_bAltKeyInterrupted = d.altInterrupted != 0;
  // Runs before the action and leaves m_nHighlightIndex negative, so an action that follows it has
  // no highlighted button to work on.
  if (d.leaveKeyboardMode) {
    g_bButtonMenuKeyboardOpen = FALSE;
    m_nKeyFlags &= ~kKeyboardMode;
    UpdateKeyboardHighlight(true);
  }
  const HWND hBar = m_hWnd;
  switch (d.action) {
    case MenuBarKeyAction::kEnterKeyboardMode: {
      CancelFocusMode();
      g_bButtonMenuKeyboardOpen = FALSE;
      // Keyboard mode starts only when the foreground window is the frame, its root, or tied to
      // them through parents and owners, such as a floating window owned by the frame. With
      // another program in front, the key opens nothing.
      const HWND hFg = ::GetForegroundWindow();
      const HWND hFrame = pTarget ? pTarget->m_hWnd : nullptr;
      const HWND hTop = hFrame ? ::GetAncestor(hFrame, GA_ROOT) : nullptr;
      if (hFrame && (hFg == hFrame || hFg == hTop || HasAncestor(hFrame, hFg) || HasAncestor(hFg, hFrame) ||
                     HasAncestor(hFg, hTop)))
        TrackButtonMenu(0, false, false, false);
      break;
    }
    case MenuBarKeyAction::kLeaveKeyboardMode:
      m_nKeyFlags &= ~kKeyboardMode;
      UpdateKeyboardHighlight(true);
      break;
    case MenuBarKeyAction::kOpenFrameSystemMenu:
      OpenFrameSystemMenu(nullptr, true);
      break;
    case MenuBarKeyAction::kOpenDocButtonMenu:
      CancelFocusMode();
      CSolToolControlBar::TrackButtonMenu(0, false, false, false);
      break;
    case MenuBarKeyAction::kOpenChildSystemMenu:
      OpenChildSystemMenu(nullptr, true);
      break;
    case MenuBarKeyAction::kMnemonic:
      return HandleMnemonic(pMsg);
    case MenuBarKeyAction::kOpenHighlighted: {
      CSolBarButton* p = GetButton(m_nHighlightIndex);
      if (CSolPopupMenuWnd::IsMenuTracking() || !p) break;
      // The index is copied because UpdateKeyboardHighlight, called with keyboard mode off, sets
      // m_nHighlightIndex to -1 before the menu is opened.
      const int index = m_nHighlightIndex;
      if (p->CanTrackMenu()) {
        CancelFocusMode();
        m_nKeyFlags &= ~kKeyboardMode;
        UpdateKeyboardHighlight(false);
        CSolToolControlBar::TrackButtonMenu(index, true, false, (m_nOptions & kKeyboardSelectsFirst) != 0);
      } else if (key.vk == VK_RETURN && CSolCmdManager::IsValidCommandId(p->GetCmdID(true))) {
        p->OnClick(CPoint(0, 0), false);
      }
      break;
    }
    case MenuBarKeyAction::kMoveLeft:
    case MenuBarKeyAction::kMoveRight: {
      const int next =
          GetNextVisibleButton(m_nHighlightIndex, d.action == MenuBarKeyAction::kMoveRight, true);
      m_nHighlightIndex = kv::toolkit::WrapHighlightIndex(next, GetButtonsCount());
      UpdateKeyboardHighlight(true);
      break;
    }
    default:
      break;
  }
  (void)hBar;
  return d.consumed;
}

// Finds the button that answers a letter key, then opens its menu or delivers its command. The key
// is first turned into an upper-case character by the current keyboard layout, then looked up bar
// by bar, and the first match wins. MnemonicResult decides from what was found whether the key is
// used up.
bool CSolMenuControlBar::HandleMnemonic(MSG* pMsg) {
  const bool keyboardMode = IsKeyboardMode();
  BYTE state[256] = {};
  ::GetKeyboardState(state);
  const UINT vk = UINT(pMsg->wParam);
  const UINT scan = ::MapVirtualKeyW(vk, 0);
  HKL layout = ::GetKeyboardLayout(0);
  wchar_t buffer[8] = {};
  // With Ctrl left down, ToUnicodeEx gives control characters: Ctrl+F would come out as 6, not as
  // f, and would match no mnemonic.
  state[VK_MENU] = state[VK_CONTROL] = 0;  // the character of the key itself
  const int n = ::ToUnicodeEx(vk, scan, state, buffer, 7, 0, layout);
  // A dead key gives a negative count and a key without a character gives 0; both leave ch at 0,
  // which skips the search.
  wchar_t ch = n > 0 ? buffer[0] : 0;
  if (ch)
    ch = wchar_t(LOWORD(reinterpret_cast<UINT_PTR>(::CharUpperW(reinterpret_cast<LPWSTR>(UINT_PTR(ch))))));
  // Every bar that may answer: this one first, then the frame's other tool bars or the siblings.
  CArray<CSolToolControlBar*, CSolToolControlBar*> bars;
  bars.Add(this);
  CWnd* pParent = GetParent();
  CFrameWnd* pFrame = IsStandalone() ? nullptr : GetBarFrame();
  if (!pFrame && pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    pFrame = static_cast<CFrameWnd*>(pParent);
  if (pFrame) {
    for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
      auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
      if (pBar && pBar != this && pBar->m_hWnd && pBar->IsKindOf(RUNTIME_CLASS(CSolToolControlBar)))
        bars.Add(static_cast<CSolToolControlBar*>(pBar));
    }
  } else if (pParent) {
    for (HWND h = ::GetWindow(pParent->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      CWnd* p = CWnd::FromHandlePermanent(h);
      if (p && p != this && ::IsWindowVisible(h) && p->IsKindOf(RUNTIME_CLASS(CSolToolControlBar)))
        bars.Add(static_cast<CSolToolControlBar*>(p));
    }
  }
  int foundBar = -1, foundButton = -1;
  if (ch) {
    for (INT_PTR b = 0; b < bars.GetSize() && foundBar < 0; ++b) {
      const int i = bars[b]->FindButtonByMnemonic(ch);
      if (i >= 0) {
        foundBar = int(b);
        foundButton = i;
      }
    }
  }
  CSolToolControlBar* pFound = foundBar >= 0 ? bars[foundBar] : nullptr;
  CSolBarButton* pButton = pFound ? pFound->GetButton(foundButton) : nullptr;
  // Taken before the menu or command runs. Afterwards the code uses this value, other locals and a
  // null test on pButton, but does not look into the button again, since a command may rebuild the
  // buttons or close the window.
  const bool opensMenu = pButton && pButton->CanTrackMenu();
  if (pButton) {
    CancelFocusMode();
    m_nKeyFlags &= ~kKeyboardMode;
    UpdateKeyboardHighlight(true);
    if (opensMenu) {
      g_bButtonMenuKeyboardOpen = FALSE;
      pFound->CSolToolControlBar::TrackButtonMenu(foundButton, true, false,
                                                  (m_nOptions & kKeyboardSelectsFirst) != 0);
    } else {
      pButton->OnDeliverCmd();
    }
  }
  const kv::toolkit::MnemonicOutcome r = kv::toolkit::MnemonicResult(
      ch != 0, keyboardMode, pButton != nullptr, opensMenu, (::GetAsyncKeyState(VK_MENU) & 0x8000) != 0);
  if (r.altInterrupted >= 0) g_bAltKeyInterrupted = r.altInterrupted != 0;
  return r.consumed;
}

// Handles the step from an open menu to the next or previous one, which arrives as a message at
// the hooked frame or child. The state is gathered into MenuNavContext, the rules return up to two
// system menus to try in order, and a button menu serves as the last resort. True means the
// request was dealt with.
bool CSolMenuControlBar::OnPopupNavigation(HWND, bool bForward, bool bFromChild, LRESULT& lResult) {
  lResult = 0;
  kv::toolkit::MenuNavContext ctx;
  ctx.standalone = IsStandalone() != FALSE;
  ctx.mdiMode = IsMdiMode();
  ctx.hasActiveChild = GetActiveMdiChild(nullptr) != nullptr;
  ctx.hasMdiButtons = HasMdiButtons();
  ctx.locked = IsStretchedInRow() != FALSE;
  CFrameWnd* pSite = ctx.standalone ? nullptr : GetDockSiteFrame();
  ctx.preview = pSite && IsFrameInPrintPreview(pSite);
  ctx.systemMenuByBar = (m_nKeyFlags & kSystemMenuOpen) != 0;
  ctx.replaceFrameSystemMenu = (m_nOptions & kReplaceFrameSystemMenu) != 0;
  ctx.replaceChildSystemMenu = (m_nOptions & kReplaceChildSystemMenu) != 0;
  ctx.tracked = g_bButtonMenuOpen ? m_nMenuButtonIndex : -1;
  // Stepping forward from the last button is expected to wrap to the first visible one, and
  // stepping back from button 0 to the last: with five visible buttons, 4 leads to 0 and 0 leads
  // to 4.
  ctx.firstVisible = GetNextVisibleButton(GetButtonsCount() - 1, true, true);
  ctx.lastVisible = GetNextVisibleButton(0, false, true);
  if (GetButtonsCount() == 1) ctx.firstVisible = ctx.lastVisible = 0;
  ctx.nextVisible = ctx.tracked >= 0 || bFromChild ? GetNextVisibleButton(ctx.tracked, bForward, true) : -1;
  const kv::toolkit::MenuNavPlan plan = bFromChild ? kv::toolkit::PlanChildMenuMove(ctx, bForward)
                                                   : kv::toolkit::PlanFrameMenuMove(ctx, bForward);
  const HWND hBar = m_hWnd;
  for (kv::toolkit::MenuNavStep step : {plan.first, plan.second}) {
    if (step == kv::toolkit::MenuNavStep::kNone) continue;
    const BOOL opened = step == kv::toolkit::MenuNavStep::kOpenChildSystemMenu
                            ? OpenChildSystemMenu(nullptr, true)
                            : OpenFrameSystemMenu(nullptr, true);
    // Opening a menu runs window code that may destroy the bar, so its handle is tested before any
    // member is used again.
    if (!::IsWindow(hBar)) return true;
    if (opened) return true;
  }
  if (plan.passWhenNoneOpened) return false;
  if (plan.buttonWhenNoneOpened >= 0 && plan.buttonWhenNoneOpened != ctx.tracked)
    TrackButtonMenu(plan.buttonWhenNoneOpened, true, false, false);
  return true;
}

// Syncs the child's hook right after the client has handled a menu message, and ends the pending
// state only once the hook sits on the child that the client reports as active.
void CSolMenuControlBar::SettleMdiChildHook(HWND hWndClient) {
  SyncMdiChildHook();
  // A child still being made (not yet active, or not yet visible): the pending sync stays for it.
  const HWND hActive = HWND(::SendMessageW(hWndClient, WM_MDIGETACTIVE, 0, 0));
  if (hActive && hActive == m_hWndHooked) m_nOptions &= ~kSyncPending;
}

// Sorts each hooked message by its window into three parts: the MDI client, the hooked child, and
// the rest (frame, top-level window or standalone parent). Returning true stops a message, with
// lResult as the answer; calling CSolHookSink passes it on. In each part the special cases come
// first and filter is asked near the end, so a case that returns early bypasses the key handling.
bool CSolMenuControlBar::DispatchHookedMessage(LRESULT& lResult, HWND hWnd, UINT nMsg, WPARAM& wParam,
                                               LPARAM& lParam) {
  lResult = 0;
  // A bar whose window is gone or no longer maps to this object must not act, and while a bar is
  // being dragged the messages pass through untouched.
  if (!m_hWnd || !::IsWindow(m_hWnd) || CWnd::FromHandlePermanent(m_hWnd) != this || GetDraggedBar())
    return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
  const bool standalone = IsStandalone() != FALSE;
  const bool tracking = CSolPopupMenuWnd::IsMenuTracking() != FALSE;
  auto filter = [&]() {
    MSG msg = {hWnd, nMsg, wParam, lParam};
    return FilterHookedMessage(&msg) != FALSE;
  };
  auto openFrame = [&](bool cursor) -> bool {
    g_bButtonMenuKeyboardOpen = FALSE;
    if (IsStretchedInRow()) return true;
    POINT pt;
    ::GetCursorPos(&pt);
    return OpenFrameSystemMenu(cursor ? &pt : nullptr, false) != FALSE;
  };
  auto openChild = [&](bool cursor) -> bool {
    g_bButtonMenuKeyboardOpen = FALSE;
    if (IsStretchedInRow()) return true;
    POINT pt;
    ::GetCursorPos(&pt);
    return OpenChildSystemMenu(cursor ? &pt : nullptr, false) != FALSE;
  };

  // The MDI client.
  if (!standalone && hWnd == m_hWndMdiClient) {
    if (nMsg == WM_CONTEXTMENU) {
      CFrameWnd* pHelp = GetParentFrame();
      // An lParam of -1 means the context menu was asked for from the keyboard, with no cursor
      // position. No popup is built then, or in help mode, but the message is still used up.
      if (!IsFrameInHelpMode(pHelp ? static_cast<CWnd*>(pHelp) : this) && lParam != -1) {
        CWnd* pOwner = GetOwner();
        if (!pOwner) pOwner = GetParent();
        auto* pPopup = new CSolPopupMenuWnd;
        bool tracked = false;
        if (pOwner && pPopup->CreatePopupMenu(pOwner->m_hWnd) &&
            BuildBarsPopupMenu(GetDockSiteFrame(), pPopup, 6, this, WM_CONTEXTMENU, nullptr) &&
            pPopup->GetItemCount() > 0) {
          pOwner->SetFocus();
          // The casts to short keep the sign: on a monitor left of the primary one, a low word of
          // 0xFF38 is x = -200, not 65336.
          tracked = pPopup->TrackPopupMenu(0x800, short(LOWORD(lParam)), short(HIWORD(lParam))) != FALSE;
        }
        // Once TrackPopupMenu succeeds, the popup is no longer this function's to delete; on each
        // failing path it still is.
        if (!tracked) delete pPopup;
      }
      return true;
    }
    if (nMsg == WM_PARENTNOTIFY) {
      if (tracking) return true;
      // A child made or destroyed without the client's own messages (WS_EX_MDICHILD).
      const UINT event = LOWORD(wParam);
      if (event == WM_CREATE || event == WM_DESTROY) PostSyncMdiChildHook();
    }
    // The class library's children come through WM_MDICREATE and change their size through the
    // client without an activation message: those move the child's hook too.
    if (nMsg == WM_MDIDESTROY || nMsg == WM_MDIACTIVATE || nMsg == WM_MDINEXT || nMsg == WM_MDICREATE ||
        nMsg == WM_MDIMAXIMIZE || nMsg == WM_MDIRESTORE) {
      // Posted, not called, because the client has not yet acted on the message: which child is
      // active is settled only after it has passed through.
      PostSyncMdiChildHook();
      if (filter()) return true;
      return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
    }
    if (nMsg == WM_MDISETMENU) {
      // Detach gives the old menu up without destroying it, since WM_MDISETMENU must return its
      // handle to the sender. The bar holds the new one in its place.
      const HMENU hOld = m_documentMenu.Detach();
      if (wParam) m_documentMenu.Attach(HMENU(wParam));
      CFrameWnd* pFrame = GetBarFrame();
      if (IsOleInPlaceActive()) {
        if (pFrame) ::SetMenu(pFrame->m_hWnd, HMENU(wParam));
      } else {
        if (pFrame && ::GetMenu(pFrame->m_hWnd)) ::SetMenu(pFrame->m_hWnd, nullptr);
        PostRebuildButtons();
      }
      // The client gets zeros in place of the menu handles: the frame's menu has already been
      // dealt with above.
      CallPreviousWindowProc(0, 0);
      SettleMdiChildHook(hWnd);
      lResult = LRESULT(hOld);
      return true;
    }
    if (nMsg == WM_MDIREFRESHMENU) {
      CallPreviousWindowProc(0, 0);
      SettleMdiChildHook(hWnd);
      return true;
    }
    if (filter()) return true;
    return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
  }

  // The active MDI child.
  if (!standalone && hWnd == m_hWndHooked) {
    switch (nMsg) {
      case WM_SIZE:
      case WM_WINDOWPOSCHANGED:
      case WM_ACTIVATEAPP:
      case WM_SYSCOMMAND:
      case WM_COMMAND: {
        // The high word is 0 for a menu and 1 for an accelerator; larger values are control
        // notifications, which must not close menus.
        if (nMsg == WM_COMMAND && HIWORD(wParam) > 1) break;
        ResetCapture();
        CSolPopupMenuWnd::CancelMenuTracking();
        const bool frameChanged = nMsg == WM_WINDOWPOSCHANGED && lParam &&
                                  (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_FRAMECHANGED);
        if (nMsg != WM_SIZE && (nMsg != WM_WINDOWPOSCHANGED || frameChanged)) RemoveFrameMenu();
        if (nMsg == WM_WINDOWPOSCHANGED && !IsStretchedInRow()) {
          const bool maximized = ::IsZoomed(hWnd) != FALSE;
          if (frameChanged) {
            if (!maximized || (GetButtonsCount() > 0 && !IsDocButton(m_buttons[0]) && HasMdiButtons()))
              PostRebuildButtons();
          } else if (HasMdiButtons() && maximized != (FindGroupButton() >= 0)) {
            // A maximise or restore that did not change the frame still changes the buttons.
            PostRebuildButtons();
          }
        }
        return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
      }
      default:
        break;
    }
    if (nMsg == WM_PARENTNOTIFY && tracking) return true;
    // Another child becomes active (this one hears of it), or this one goes.
    if (nMsg == WM_MDIACTIVATE || nMsg == WM_DESTROY) PostSyncMdiChildHook();
    CFrameWnd* pSite = GetDockSiteFrame();
    if (pSite && IsFrameInPrintPreview(pSite)) {
      // Only input is kept from the child while the frame shows a preview: painting and
      // destruction go on, so that the child neither repaints for ever nor outlives its frame.
      const bool input = (nMsg >= WM_MOUSEFIRST && nMsg <= WM_MOUSELAST) ||
                         (nMsg >= WM_KEYFIRST && nMsg <= WM_KEYLAST) ||
                         (nMsg >= WM_NCMOUSEMOVE && nMsg <= WM_NCXBUTTONDBLCLK) || nMsg == WM_INITMENU ||
                         nMsg == WM_INITMENUPOPUP || nMsg == WM_MENUSELECT || nMsg == WM_CONTEXTMENU;
      if (input) return true;
      return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
    }
    const bool minimized = ::IsIconic(hWnd) != FALSE;
    const int hit = int(wParam);
    if ((nMsg == WM_NCLBUTTONDOWN && hit == HTCAPTION && minimized) ||
        (nMsg == WM_NCLBUTTONUP && hit == HTSYSMENU)) {
      if (openChild(false)) return true;
      return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
    }
    if ((nMsg == WM_NCRBUTTONDOWN && hit == HTCAPTION) ||
        (nMsg == WM_NCRBUTTONUP && (hit == HTCAPTION || hit == HTSYSMENU))) {
      if (openChild(true)) return true;
      return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
    }
    if (nMsg == WM_NCLBUTTONUP && hit == HTCAPTION && minimized) return true;
    if ((nMsg == WM_NCLBUTTONDOWN || nMsg == WM_NCRBUTTONDOWN) && hit == HTSYSMENU) {
      // The replacement menu opens on the release, so the press must not reach Windows, which
      // would open the native menu.
      if (m_nOptions & kReplaceChildSystemMenu) return true;
      return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
    }
    if (nMsg == CSolPopupMenuWnd::g_nMsgNotifyMenuClosed) {
      m_nKeyFlags &= ~kSystemMenuOpen;
      return true;
    }
    if (nMsg == CSolPopupMenuWnd::g_nMsgPopupNext || nMsg == CSolPopupMenuWnd::g_nMsgPopupPrev) {
      if (OnPopupNavigation(hWnd, nMsg == CSolPopupMenuWnd::g_nMsgPopupNext, true, lResult)) return true;
      return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
    }
    if (filter()) return true;
    return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
  }

  // The frame, its top-level window, or a standalone bar's parent.
  switch (nMsg) {
    case WM_SIZE:
    case WM_ACTIVATEAPP:
    case WM_SYSCOMMAND:
      ResetCapture();
      return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
    case WM_COMMAND:
      if (HIWORD(wParam) <= 1) ResetCapture();
      break;
    case WM_PARENTNOTIFY:
      if (tracking) return true;
      break;
    case WM_SHOWWINDOW:
      // A child's hook skipped while the frame (and so the bar) was hidden is owed now.
      if (wParam && IsMdiMode()) PostSyncMdiChildHook();
      break;
    default:
      break;
  }
  if (!standalone) {
    const int hit = int(wParam);
    CFrameWnd* pFrame = GetBarFrame();
    // The press is swallowed so that the native menu stays shut. It passes only when the frame's
    // menu is not replaced and the message is for the frame itself, not for a separate top-level
    // window.
    if ((nMsg == WM_NCLBUTTONDOWN || nMsg == WM_NCRBUTTONDOWN) && hit == HTSYSMENU) {
      if (!(m_nOptions & kReplaceFrameSystemMenu) && pFrame && hWnd == pFrame->m_hWnd)
        return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
      return true;
    }
    if ((nMsg == WM_NCLBUTTONUP && hit == HTSYSMENU) ||
        (nMsg == WM_NCRBUTTONUP && (hit == HTCAPTION || hit == HTSYSMENU)) ||
        (nMsg == WM_NCRBUTTONDOWN && hit == HTCAPTION)) {
      if (openFrame(nMsg != WM_NCLBUTTONUP)) return true;
      return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
    }
  }
  if (nMsg == CSolPopupMenuWnd::g_nMsgNotifyMenuClosed) {
    m_nKeyFlags &= ~kSystemMenuOpen;
    return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
  }
  if (nMsg == CSolPopupMenuWnd::g_nMsgNotifyMenuExpanded) {
    g_bButtonMenuKeyboardOpen = TRUE;
    return true;
  }
  if (nMsg == CSolPopupMenuWnd::g_nMsgPopupNext || nMsg == CSolPopupMenuWnd::g_nMsgPopupPrev) {
    if (OnPopupNavigation(hWnd, nMsg == CSolPopupMenuWnd::g_nMsgPopupNext, false, lResult)) return true;
    return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
  }
  if (!standalone && nMsg != WM_NCDESTROY && nMsg != WM_DESTROY) RemoveFrameMenu();
  if (filter()) return true;
  return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
}

// ---- system menus --------------------------------------------------------------------------

BOOL CSolMenuControlBar::OpenSystemMenuPopup(CWnd* pWnd, const POINT* pt, bool bSelectFirst,
                                             const RECT* pExclude, UINT nAlign, bool bFromButton) {
  m_nKeyFlags &= ~kKeyboardMode;
  UpdateKeyboardHighlight(true);
  // Both values are read before CancelAllMenuTracking, which ends the state they describe; they
  // are needed below for the tracking flags and for marking the button again.
  const BOOL wasOpen = g_bButtonMenuOpen;
  const int tracked = m_nMenuButtonIndex;
  CancelAllMenuTracking();
  if (!pWnd || !pWnd->m_hWnd || !::IsWindow(pWnd->m_hWnd)) return FALSE;
  const HWND hWnd = pWnd->m_hWnd;
  const HMENU hSys = ::GetSystemMenu(hWnd, FALSE);
  if (!hSys) return FALSE;
  auto* pPopup = new CSolPopupMenuWnd;
  CMenu menu;
  // CMenu destroys an attached menu in its destructor, and this one belongs to the window, so
  // Detach must run before menu goes out of scope on any path.
  menu.Attach(hSys);
  const BOOL filled = pPopup->UpdateFromMenu(hWnd, &menu, FALSE, TRUE, FALSE);
  menu.Detach();
  if (!filled) {
    delete pPopup;
    return FALSE;
  }
  const bool rtl = (::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  POINT p;
  if (pt) {
    p = *pt;
  } else {
    RECT rc;
    ::GetClientRect(hWnd, &rc);
    p = {rtl ? rc.right : rc.left, rc.top};
    ::ClientToScreen(hWnd, &p);
    // A maximised window has its frame off screen, so the client corner serves as it is. Otherwise
    // the point moves in by the frame width: in a left-to-right window with a frame of 4, corner
    // (100, 50) becomes (104, 54).
    if (!::IsZoomed(hWnd)) {
      const int frame = ::GetSystemMetrics(SM_CXFRAME);
      p.x += rtl ? -frame : frame;
      p.y += frame;
    }
  }
  // UINT(-1) stands for no alignment given. For a left-to-right window, with the first item
  // selected and a menu already open, the value grows from 0 to 4, 0x44 and 0x144.
  UINT align = nAlign == UINT(-1) ? 0 : nAlign;
  if ((align & 0x0F) == 0) align |= rtl ? 3 : 4;
  if (bSelectFirst) align |= 0x40;
  if (wasOpen) align |= 0x100;
  ::SetFocus(hWnd);
  g_bButtonMenuOpen = bSelectFirst ? wasOpen : FALSE;
  if (tracked >= 0) SetTrackedButton(tracked);
  CWnd* pSite = GetDockSiteFrame();
  if (!pSite) pSite = GetParent();
  if (pSite && pSite->m_hWnd)
    ::SendMessageW(pSite->m_hWnd, g_nMsgPrepareSystemMenu, WPARAM(pPopup), LPARAM(hWnd));
  if (rtl && !bFromButton) p.x += pPopup->GetShadowSize();
  const RECT exclude = pExclude ? *pExclude : RECT{p.x, p.y, p.x, p.y};
  if (!pPopup->TrackPopupMenu(align | 0x800 | (bFromButton ? 0x20 : 0), p.x, p.y, &exclude,
                              bFromButton ? LPARAM(static_cast<CSolToolControlBar*>(this)) : 0,
                              bFromButton ? &CSolToolControlBar::PaintTrackedButtonArea : nullptr, nullptr,
                              bFromButton)) {
    delete pPopup;
    CancelAllMenuTracking();
    return FALSE;
  }
  g_bButtonMenuOpen = TRUE;
  return TRUE;
}

// Opens the toolkit's copy of the frame's system menu, and returns FALSE if replacement is
// switched off, so that callers can let the native one through. A null pt places it by the
// window's corner. kSystemMenuOpen follows the outcome, and OnPopupNavigation reads it to tell
// whether the bar opened the menu.
BOOL CSolMenuControlBar::OpenFrameSystemMenu(const POINT* pt, bool bSelectFirst) {
  if (!(m_nOptions & kReplaceFrameSystemMenu)) return FALSE;
  CFrameWnd* pFrame = GetBarFrame();
  if (!pFrame || !pFrame->m_hWnd) return FALSE;
  g_bButtonMenuOpen = TRUE;
  SetTrackedButton(-1);
  // The bar's frame may itself be a child window; the system menu wanted is that of its top-level
  // window.
  const HWND hTop = ::GetAncestor(pFrame->m_hWnd, GA_ROOT);
  const BOOL opened = OpenSystemMenuPopup(CWnd::FromHandle(hTop ? hTop : pFrame->m_hWnd), pt, bSelectFirst,
                                          nullptr, UINT(-1), false);
  if (opened)
    m_nKeyFlags |= kSystemMenuOpen;
  else
    m_nKeyFlags &= ~kSystemMenuOpen;
  return opened;
}

BOOL CSolMenuControlBar::OpenChildSystemMenu(const POINT* pt, bool bSelectFirst) {
  if (!(m_nOptions & kReplaceChildSystemMenu) || !IsMdiMode()) return FALSE;
  // When a doc button comes first, its own menu stands in for the child's system menu.
  // kSystemMenuOpen is not touched here, since a button menu is tracked instead.
  if (GetButtonsCount() > 0 && IsDocButton(m_buttons[0])) {
    CancelFocusMode();
    return CSolToolControlBar::TrackButtonMenu(0, bSelectFirst, false, false);
  }
  const HWND hChild = GetActiveMdiChild(nullptr);
  CWnd* pChild = hChild ? CWnd::FromHandlePermanent(hChild) : nullptr;
  if (!pChild) return FALSE;
  g_bButtonMenuOpen = TRUE;
  SetTrackedButton(-1);
  const BOOL opened = OpenSystemMenuPopup(pChild, pt, bSelectFirst, nullptr, UINT(-1), false);
  if (opened)
    m_nKeyFlags |= kSystemMenuOpen;
  else
    m_nKeyFlags &= ~kSystemMenuOpen;
  return opened;
}
