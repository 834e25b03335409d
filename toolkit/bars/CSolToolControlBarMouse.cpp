// The tool bar's mouse: which button is under the pointer, hover with the capture, press and
// release (check boxes included), the buttons' menus and their moving from button to button,
// the cancelling of every bar's menu tracking, tips and context help.
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/bars/rules/ToolBarButtonRules.h"
#include "toolkit/controls/common/RectConversions.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

namespace {

// Leaves pt untouched when the cursor position cannot be read, so a caller must test the result or
// give pt a value first, as OnCancelMode does with (0, 0).
bool TbCursorInClient(const CWnd& wnd, CPoint& pt) {
  POINT p;
  if (!::GetCursorPos(&p)) return false;
  ::ScreenToClient(wnd.m_hWnd, &p);
  pt = p;
  return true;
}

}  // namespace

// ---- hit testing and tips -------------------------------------------------------------------

int CSolToolControlBar::HitTestButton(CPoint pt, DWORD dwStyleInclude, DWORD dwStyleExclude,
                                      bool bNearest) const {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return -1;
  // With the capture the bar also gets mouse messages for points where another window lies on top,
  // so a point inside a button's rectangle is not enough. A nearest-button search skips this test,
  // since it may start from a point off the bar.
  if (!bNearest && ::GetCapture() == m_hWnd) {
    POINT screen = pt;
    ::ClientToScreen(m_hWnd, &screen);
    if (::WindowFromPoint(screen) != m_hWnd) return -1;
  }
  std::vector<kv::toolkit::HitCandidate> candidates;
  for (int i = 0; i < GetButtonsCount(); ++i) {
    CSolBarButton* p = m_buttons[i];
    const DWORD style = p->GetStyle();
    if (!p->IsVisible() || (style & TBBS_HIDDEN)) continue;
    // A separator is left out when the button right after it is hidden: in the order A, separator,
    // hidden B, only A can be hit.
    if (p->IsSeparator() && i + 1 < GetButtonsCount() && (m_buttons[i + 1]->GetStyle() & TBBS_HIDDEN))
      continue;
    // The bits in dwStyleInclude must all be set, while one bit of dwStyleExclude is enough to
    // reject. HitTest passes 0 and TBBS_SEPARATOR to skip separators; OnLButtonDblClk passes 0 and
    // 0 to reach them too.
    if ((style & dwStyleInclude) != dwStyleInclude || (style & dwStyleExclude)) continue;
    // Each candidate carries its index in m_buttons, because skipped buttons shift positions in
    // this vector: with button 0 hidden, button 1 is stored first but keeps index 1.
    candidates.push_back({i, kv::toolkit::ToIntRect(p->GetRect())});
  }
  const int hit = kv::toolkit::HitTestCandidates(candidates, {pt.x, pt.y}, bNearest, IsOrientHorz());
  return hit;
}

int CSolToolControlBar::HitTest(CPoint pt) const { return HitTestButton(pt, 0, TBBS_SEPARATOR, false); }

INT_PTR CSolToolControlBar::ChildControlToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  const HWND hChild = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  if (!hChild || hChild == m_hWnd) return -1;
  const int nID = ::GetDlgCtrlID(hChild);
  // A child without a usable id cannot name a command. 0xFFFF is the 16-bit form of -1, the usual
  // id of static controls.
  if (nID <= 0 || nID == 0xFFFF) return -1;
  LPCWSTR profile = g_CmdManager.Get() ? g_CmdManager->GetProfileNameForWindow(m_hWnd) : nullptr;
  CSolCmdItem* pCmd = profile ? g_CmdManager->GetCommand(profile, UINT(nID)) : nullptr;
  if (!pCmd) return -1;
  // The tool-bar text stands in when the command has no tip text. Both may be empty; then lpszText
  // stays null but the id is still returned.
  const CString& text = pCmd->m_strTipText.IsEmpty() ? pCmd->m_strToolbarText : pCmd->m_strTipText;
  if (pTI) {
    pTI->hwnd = m_hWnd;
    pTI->uId = UINT_PTR(nID);
    CRect rc;
    ::GetWindowRect(hChild, &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    pTI->rect = rc;
    pTI->lpszText = nullptr;
    if (!text.IsEmpty()) {
      const size_t n = size_t(text.GetLength()) + 1;
      // MFC releases a tip text returned from a hit test with free, so it needs its own malloc
      // block, not a pointer into the command's string. The count includes the terminator: "Save"
      // takes 5 characters.
      auto* copy = static_cast<LPWSTR>(std::malloc(n * sizeof(wchar_t)));
      if (copy) {
        std::wmemcpy(copy, text.GetString(), n);
        pTI->lpszText = copy;
      } else {
        // Without memory for the copy, the tip control is told to ask for the text later through
        // its callback notification.
        pTI->lpszText = LPSTR_TEXTCALLBACKW;
      }
    }
  }
  return nID;
}

INT_PTR CSolToolControlBar::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  if (!GetSafeHwnd() || !ShowsButtonTips()) return -1;
  if (g_bButtonMenuOpen || CSolPopupMenuWnd::IsMenuTracking()) return -1;
  if (CSolBarButton* pButton = GetButton(HitTest(point))) {
    // An answer of -1 passes the question on: first the button, then a child control without a
    // place holder, then the base class.
    const INT_PTR id = pButton->OnToolHitTest(point, pTI);
    if (id != -1) return id;
  }
  // Controls placed on the bar without a place holder answer for their commands.
  const INT_PTR id = ChildControlToolHitTest(point, pTI);
  if (id != -1) return id;
  return CSolControlBar::OnToolHitTest(point, pTI);
}

int CSolToolControlBar::HelpHitTest(CPoint pt) {
  CSolBarButton* pButton = GetButton(HitTest(pt));
  if (!pButton) return -1;
  const int id = pButton->OnHelpHitTest(pt);
  // Separates "no button here" (-1) from "a button without a help id" (-2). Other values go
  // through unchanged, and RunHelpModeLoop accepts only those above 0.
  return id == -1 || id == -2 ? -2 : id;
}

// ---- hover and press ------------------------------------------------------------------------

bool CSolToolControlBar::UpdateHover(CPoint pt) {
  if (!m_hWnd) return false;
  // A negative coordinate makes the method read the real cursor position, so a caller without a
  // mouse message can pass (-1, -1) to have the hover worked out again.
  if (pt.x < 0 || pt.y < 0) {
    if (!TbCursorInClient(*this, pt)) return false;
  }
  // The handle is kept in a local because OnHover may destroy the bar; after that only this copy
  // may be tested, not the members.
  const HWND hWnd = m_hWnd;
  // Stays -1 when the bar's window is unrelated to the active one and no menu is tracking. The
  // code below then takes the highlight off the old button and sets no new one.
  int hit = -1;
  if (CSolPopupMenuWnd::AreWindowsRelated(m_hWnd, ::GetActiveWindow(), TRUE, TRUE, TRUE) ||
      CSolPopupMenuWnd::IsMenuTracking())
    hit = HitTest(pt);
  if (hit == m_nHoverButtonIndex) return false;
  if (CSolBarButton* pOld = GetButton(m_nHoverButtonIndex)) {
    const int old = m_nHoverButtonIndex;
    // Cleared before the button is told, because UpdateWindow paints at once and OnHover may call
    // back into the bar; both must already find no hovered button.
    m_nHoverButtonIndex = -1;
    pOld->SetHover(false);
    InvalidateButton(old);
    UpdateWindow();
    pOld->OnHover(pt, false);
    if (!::IsWindow(hWnd)) return true;
  }
  m_nHoverButtonIndex = -1;
  CSolBarButton* pNew = GetButton(hit);
  if (pNew && IsFrameInHelpMode(this)) {
    // In help mode a button is highlighted only if it can open a menu and its help hit test gives
    // -3. Others count as no button, though the old hover has already ended.
    if (!(pNew->CanTrackMenu() && pNew->OnHelpHitTest(pt) == -3)) pNew = nullptr;
  }
  if (!pNew) return true;
  if (g_bButtonMenuOpen && pNew->IsDisabled()) return true;
  m_nHoverButtonIndex = hit;
  pNew->SetHover(true);
  InvalidateButton(hit);
  UpdateWindow();
  pNew->OnHover(pt, true);
  return true;
}

BOOL CSolToolControlBar::OnMouseMoveTracking(UINT, CPoint point) {
  // TRUE means the move is used up, so OnMouseMove does not pass it to the base class. A menu that
  // was not opened from a bar button thus freezes hover and press here.
  if (CSolPopupMenuWnd::IsMenuTracking() && !g_bButtonMenuOpen) return TRUE;
  if (IsResizingOrDragging()) return FALSE;
  if (CSolBarButton* pPressed = GetButton(m_nCapturedButtonIndex)) {
    DWORD style = pPressed->GetStyle();
    if (::GetCapture() == m_hWnd) {
      // While the button is held, its pressed look follows the pointer: sliding off raises it,
      // sliding back presses it again. If the capture is gone, the press ends instead.
      if (HitTest(point) == m_nCapturedButtonIndex)
        style |= TBBS_PRESSED;
      else
        style &= ~DWORD(TBBS_PRESSED);
    } else {
      m_nCapturedButtonIndex = -1;
      style &= ~DWORD(TBBS_PRESSED);
    }
    // The index is looked up from the pointer because the lost-capture branch has just set
    // m_nCapturedButtonIndex to -1.
    SetButtonStyle(GetButtonIndex(pPressed), style);
    UpdateWindow();
    return TRUE;
  }
  const bool handled = UpdateHover(point);
  if (!m_hWnd || !::IsWindow(m_hWnd)) return handled;
  // The capture is given up only when no button is hovered, pressed or showing its menu and the
  // pointer is over another window. Releasing it earlier would cut a press or hover short.
  if (::GetCapture() == m_hWnd && m_nHoverButtonIndex < 0 && m_nMenuButtonIndex < 0 &&
      m_nCapturedButtonIndex < 0) {
    POINT screen;
    if (!::GetCursorPos(&screen)) return FALSE;
    if (::WindowFromPoint(screen) != m_hWnd) ::ReleaseCapture();
  }
  return handled;
}

void CSolToolControlBar::OnMouseMove(UINT nFlags, CPoint point) {
  if (!OnMouseMoveTracking(nFlags, point)) CSolControlBar::OnMouseMove(nFlags, point);
}

void CSolToolControlBar::OnLButtonDown(UINT nFlags, CPoint point) {
  if (IsResizingOrDragging()) {
    CSolControlBar::OnLButtonDown(nFlags, point);
    return;
  }
  // The click activates the bar's frame unless the focus is already in the active window.
  const HWND hFocus = ::GetFocus();
  if (!hFocus || !CSolPopupMenuWnd::AreWindowsRelated(m_hWnd, ::GetActiveWindow(), TRUE, TRUE, TRUE)) {
    CWnd* pTarget = IsStandalone() ? GetParent() : static_cast<CWnd*>(GetDockSiteFrame());
    if (!pTarget) pTarget = this;
    if (pTarget->m_hWnd) ::SetFocus(pTarget->m_hWnd);
  }
  const HWND hWnd = m_hWnd;
  m_nCapturedButtonIndex = HitTest(point);
  CSolBarButton* pButton = GetButton(m_nCapturedButtonIndex);
  if (!pButton) {
    m_nCapturedButtonIndex = -1;
    CSolControlBar::OnLButtonDown(nFlags, point);
    return;
  }
  const int index = m_nCapturedButtonIndex;
  UpdateButtonCmdUI(index);
  // The command update runs handlers that may destroy the bar or change its buttons, so both the
  // window and the button at this index are checked before going on.
  if (!::IsWindow(hWnd) || GetButton(index) != pButton) return;
  // Pressing the button whose menu is already tracked does nothing here. A disabled button still
  // takes the press if it can track a menu.
  if (index != m_nMenuButtonIndex && (!pButton->IsDisabled() || pButton->CanTrackMenu())) {
    pButton->ModifyStyle(TBBS_PRESSED, 0);
    pButton->SetPressedHighlight();
    InvalidateButton(index);
    UpdateWindow();
    pButton->OnClick(point, true);
    if (!::IsWindow(hWnd)) return;
    const bool ctrlVisible =
        pButton->GetCtrl() && pButton->GetCtrl()->m_hWnd && (pButton->GetCtrl()->GetStyle() & WS_VISIBLE);
    // The capture serves to follow the press until the release. It is not taken when the click
    // opened a menu, when the button shows its own control, or when the button has left its place.
    if (!g_bButtonMenuOpen && !ctrlVisible && GetButton(index) == pButton) {
      CSolMouseCaptureSink::SetCapture(m_hWnd);
      // Set again because OnClick or the capture change may have led to OnCancelMode, which resets
      // the index to -1.
      m_nCapturedButtonIndex = index;
      return;
    }
  }
  m_nCapturedButtonIndex = -1;
}

void CSolToolControlBar::OnLButtonUp(UINT nFlags, CPoint point) {
  if ((m_nCapturedButtonIndex < 0 && m_nHoverButtonIndex < 0) || IsResizingOrDragging()) {
    CSolControlBar::OnLButtonUp(nFlags, point);
    return;
  }
  const HWND hWnd = m_hWnd;
  CSolBarButton* pHover = GetButton(m_nHoverButtonIndex);
  const int hoverIndex = m_nHoverButtonIndex;
  // Both this index and the captured one must be -1 before ReleaseCapture below. That call sends
  // WM_CAPTURECHANGED, and OnCaptureChanged would otherwise send WM_CANCELMODE in the middle of
  // the release.
  m_nHoverButtonIndex = -1;
  if (CSolBarButton* pPressed = GetButton(m_nCapturedButtonIndex)) {
    const int index = m_nCapturedButtonIndex;
    const DWORD before = pPressed->GetStyle();
    pPressed->ClearPressedHighlight();
    InvalidateButton(index);
    m_nCapturedButtonIndex = -1;
    // Tested while the bar still holds the capture, so that HitTestButton also rejects a point
    // covered by another window. Only a release over the pressed button counts as a click.
    const bool over = HitTest(point) == index;
    const DWORD after = kv::toolkit::StyleAfterRelease(before, over);
    if (over) {
      UpdateButtonCmdUI(index);
      if (!::IsWindow(hWnd)) return;
    }
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (over && GetButton(index) == pPressed) {
      pPressed->OnClick(point, false);
      if (!::IsWindow(hWnd)) return;
    }
    // A button that left the bar meanwhile gets nothing more.
    if (GetButton(index) == pPressed && !g_bButtonMenuOpen) {
      // The new style, worked out from the one before the release, is stored after the click; the
      // update that follows lets the command's handler have the last word. With a menu open, the
      // style is left to the menu tracking.
      SetButtonStyle(index, after);
      UpdateButtonCmdUI(index);
      if (!::IsWindow(hWnd)) return;
    }
  }
  if (pHover && GetButton(hoverIndex) == pHover) {
    pHover->SetHover(false);
    pHover->OnHover(point, false);
    if (!::IsWindow(hWnd)) return;
    InvalidateButton(hoverIndex);
  }
  UpdateWindow();
}

void CSolToolControlBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (IsResizingOrDragging()) {
    CSolControlBar::OnLButtonDblClk(nFlags, point);
    return;
  }
  CSolBarButton* pButton = GetButton(HitTestButton(point, 0, 0, false));
  if (!pButton) {
    if (IsFloating()) CSolControlBar::OnLButtonDblClk(nFlags, point);
    return;
  }
  // Double-clicking a separator toggles docking on a docked bar and does nothing on a floating
  // one. Empty space goes to the base class only when the bar floats.
  if (pButton->IsSeparator()) {
    if (!IsFloating()) ToggleDocking();
    return;
  }
  const LPARAM lParam = MAKELPARAM(point.x, point.y);
  const HWND hWnd = m_hWnd;
  ::SendMessageW(hWnd, WM_LBUTTONUP, nFlags, lParam);
  if (::IsWindow(hWnd)) ::SendMessageW(hWnd, WM_LBUTTONDOWN, nFlags, lParam);
}

void CSolToolControlBar::OnCancelMode() {
  CSolControlBar::OnCancelMode();
  bool changed = false;
  if (CSolBarButton* pPressed = GetButton(m_nCapturedButtonIndex)) {
    // The button whose menu is open keeps its pressed style; SetTrackedButton or
    // CancelAllMenuTracking takes it off when the tracking ends.
    if (m_nCapturedButtonIndex != m_nMenuButtonIndex)
      SetButtonStyle(m_nCapturedButtonIndex, pPressed->GetStyle() & ~DWORD(TBBS_PRESSED));
    pPressed->ClearPressedHighlight();
    m_nCapturedButtonIndex = -1;
    changed = true;
  }
  if (CSolBarButton* pHover = GetButton(m_nHoverButtonIndex)) {
    pHover->SetHover(false);
    m_nHoverButtonIndex = -1;
    CPoint pt(0, 0);
    TbCursorInClient(*this, pt);
    pHover->OnHover(pt, false);
    changed = true;
  }
  // Also drops an index that no longer matches a button. With both at -1, the ReleaseCapture below
  // does not make OnCaptureChanged send WM_CANCELMODE again.
  m_nCapturedButtonIndex = m_nHoverButtonIndex = -1;
  if (!changed || !m_hWnd || !::IsWindow(m_hWnd)) return;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Invalidate(TRUE);
  UpdateWindow();
}

void CSolToolControlBar::OnCaptureChanged(CWnd* pWnd) {
  if ((m_nCapturedButtonIndex >= 0 || m_nHoverButtonIndex >= 0) && (!pWnd || pWnd->m_hWnd != m_hWnd))
    SendMessage(WM_CANCELMODE);
  CSolControlBar::OnCaptureChanged(pWnd);
}

// ---- menus ----------------------------------------------------------------------------------

void CSolToolControlBar::SetTrackedButton(int nIndex) {
  if (!m_hWnd) return;
  // The old button is restored before the new one is marked, so the bar has at most one tracked
  // button. An index without a button, such as -1, just ends the tracking look.
  if (CSolBarButton* pOld = GetButton(m_nMenuButtonIndex)) {
    pOld->SetStyle(kv::toolkit::StyleWhenTracked(pOld->GetStyle(), false));
    pOld->ClearPressedHighlight();
    InvalidateButton(m_nMenuButtonIndex);
  }
  m_nMenuButtonIndex = -1;
  if (CSolBarButton* pNew = GetButton(nIndex)) {
    m_nMenuButtonIndex = nIndex;
    pNew->SetStyle(kv::toolkit::StyleWhenTracked(pNew->GetStyle(), true));
    pNew->SetPressedHighlight();
    InvalidateButton(nIndex);
  }
  UpdateWindow();
}

void CSolToolControlBar::CancelAllMenuTracking() {
  g_bButtonMenuOpen = FALSE;
  {
    // Under the lock nothing is sent: each bar's tracked button only changes its state and
    // asks to be painted, so no handler runs while the list is held and no bar destroyed
    // meanwhile is reached.
    CSingleLock lock(&BarListLock(), TRUE);
    const std::vector<CSolControlBar*>& list = BarListForUpdate();
    for (size_t i = 0; i < list.size(); ++i) {
      CSolControlBar* p = list[i];
      // The list holds every kind of control bar, so the class is checked before the cast.
      if (!p->m_hWnd || !::IsWindow(p->m_hWnd) || !p->IsKindOf(RUNTIME_CLASS(CSolToolControlBar))) continue;
      auto* pBar = static_cast<CSolToolControlBar*>(p);
      if (CSolBarButton* pButton = pBar->GetButton(pBar->m_nMenuButtonIndex)) {
        pButton->SetStyle(kv::toolkit::StyleWhenTracked(pButton->GetStyle(), false));
        pButton->ClearPressedHighlight();
        pBar->InvalidateButton(pBar->m_nMenuButtonIndex);
      }
      pBar->m_nMenuButtonIndex = -1;
    }
  }
  // Done after the block has released the lock, because ending a menu can run handlers, which must
  // not happen while the list is held.
  if (CSolPopupMenuWnd::IsMenuTracking()) CSolPopupMenuWnd::CancelMenuTracking();
}

bool CSolToolControlBar::TrackButtonMenu(int nIndex, bool bSelectAny, bool bDelayed, bool bExtra) {
  if (g_bButtonMenuOpen && nIndex == m_nMenuButtonIndex) return true;
  if (!EnsureVisible()) return false;
  CSolBarButton* pButton = GetButton(nIndex);
  if (!pButton || (pButton->GetStyle() & (TBBS_DISABLED | TBBS_HIDDEN)) || !pButton->CanTrackMenu())
    return false;
  CPoint pt;
  if (!TbCursorInClient(*this, pt)) return false;
  // The delayed form only posts a request, so true does not yet mean an open menu. For index 3
  // with bExtra set it posts (3, 1), which OnTrackButtonMenu turns into TrackButtonMenu(3, true,
  // false, true); bSelectAny is not carried over.
  if (bDelayed)
    PostMessage(g_nMsgTrackButtonMenu, WPARAM(nIndex), LPARAM(bExtra ? 1 : 0));
  else
    pButton->OnTrackPopup(pt, bSelectAny, bExtra);
  return true;
}

LRESULT CSolToolControlBar::OnTrackButtonMenu(WPARAM wParam, LPARAM lParam) {
  CWnd* pCheck = nullptr;
  if (IsStandalone()) {
    pCheck = GetOwner();
    if (!pCheck) pCheck = GetParent();
  } else {
    pCheck = GetDockSiteFrame();
  }
  // The request was posted, so things may have changed since: it is dropped if the owner or frame
  // is now disabled, as under a modal dialog, or if the bar has no buttons left.
  if ((pCheck && pCheck->m_hWnd && !::IsWindowEnabled(pCheck->m_hWnd)) || GetButtonsCount() == 0) return 0;
  const int index = int(wParam);
  CSolBarButton* pButton = GetButton(index);
  if (!pButton) {
    CancelAllMenuTracking();
    return 0;
  }
  // A menu is opened only while menu tracking is still going on, as when moving from one button to
  // the next. Otherwise the request ends all tracking and frees the capture.
  if (pButton->CanTrackMenu() && CSolPopupMenuWnd::IsMenuTracking()) {
    TrackButtonMenu(index, true, false, lParam != 0);
    return 0;
  }
  CancelAllMenuTracking();
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  return 0;
}

// ---- context help ---------------------------------------------------------------------------

int CSolToolControlBar::RunHelpModeLoop(CSolToolControlBar* pBar) {
  CFrameWnd* pSite = pBar ? pBar->GetDockSiteFrame() : nullptr;
  // -3 means that nothing was chosen. The flag refuses a second loop inside the first, and the
  // guard below clears it on every way out.
  if (!pSite || !IsFrameInHelpMode(pSite) || g_bInHelpModeLoop) return -3;
  const HWND hSite = pSite->m_hWnd, hBar = pBar->m_hWnd;
  struct Guard {
    Guard() { g_bInHelpModeLoop = TRUE; }
    ~Guard() { g_bInHelpModeLoop = FALSE; }
  } guard;
  for (;;) {
    MSG msg;
    // Messages are looked at without being removed. A branch that uses one removes it itself; the
    // rest reach GetMessageW at the bottom and are dispatched normally. The end of help mode is
    // checked only when the queue is empty, before waiting.
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!::IsWindow(hSite) || !::IsWindow(hBar) || !IsFrameInHelpMode(CWnd::FromHandle(hSite))) return -3;
      ::WaitMessage();
      continue;
    }
    CWnd* pWnd = CWnd::FromHandlePermanent(msg.hwnd);
    auto* pControlBar =
        pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? static_cast<CSolControlBar*>(pWnd) : nullptr;
    // The halves are sign-extended because client coordinates can be negative: 0xFFFB becomes -5.
    const CPoint pt(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
    if (msg.message == WM_LBUTTONDOWN && pControlBar) {
      const int id = pControlBar->HelpHitTest(pt);
      // A click without a help id is not consumed; it falls through and is dispatched as a normal
      // press.
      if (id > 0) {
        ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
        return id;
      }
    } else if (msg.message == WM_MOUSEMOVE && pControlBar &&
               pControlBar->IsKindOf(RUNTIME_CLASS(CSolToolControlBar))) {
      if (static_cast<CSolToolControlBar*>(pControlBar)->OnMouseMoveTracking(UINT(msg.wParam), pt)) {
        ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
        continue;
      }
    } else if (msg.message == WM_COMMAND && (msg.wParam < 0x10000 || HIWORD(msg.wParam) == 1)) {
      ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
      return int(LOWORD(msg.wParam));
    } else if (msg.message == WM_SYSCOMMAND) {
      ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
      UINT code = UINT(msg.wParam);
      switch (code) {
        case 0xF000:
        case 0xF010:
        case 0xF020:
        case 0xF030:
        case 0xF040:
        case 0xF050:
        case 0xF060:
        case 0xF120:
        case 0xF130:
          // Maps the listed codes to consecutive help ids, one per step of 16: 0xF000 gives
          // 0x1EF00, 0xF060 gives 0x1EF06 and 0xF120 gives 0x1EF12.
          code = (code - 0xF000) / 16 + 0x1EF00;
          break;
        default:
          break;
      }
      return int(code);
    }
    // GetMessageW returns 0 for WM_QUIT, which it has then taken from the queue. It is posted
    // again so that the program's outer message loop ends too.
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(int(msg.wParam));
      return -3;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}
