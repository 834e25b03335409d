/*
 * Draws the toolkit's frame over the system's combo box and adds hover repainting, a tooltip and
 * completion from the list while typing. WindowProc is the hub: WM_PAINT goes through PaintCombo
 * to PaintFrame, while focus changes and presses call PaintFrame directly to redraw at once. Hover
 * runs on a timer, and two bits of m_nFlags tell whether it is running and whether a repaint is
 * due. Completion needs a fixed order: PreTranslateMessage arms it on a key press, and the edit
 * notification reflected to OnChildNotify then carries it out.
 */
#include "toolkit/controls/edit/CSolComboBox.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/controls/common/SolToolBarTip.h"
#include "toolkit/controls/common/SolToolTip.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/controls/rules/EditRules.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using namespace kv::toolkit;

IMPLEMENT_DYNCREATE(CSolComboBox, CComboBox)

CSolComboBox::CSolComboBox() { EnableToolTips(TRUE); }

CSolComboBox::~CSolComboBox() {
  if (m_tooltip.GetSafeHwnd()) m_tooltip.DestroyWindow();
}

// Called from both PreSubclassWindow and WM_CREATE. While a combo is being created its edit part
// does not exist at the first call, so the second finds it; for an existing control the first call
// is enough. The handle test makes a repeated call do nothing, and a drop-down list, which has no
// edit part, ends at the null child.
void CSolComboBox::SubclassEditPart() {
  if (m_editHook.GetSafeHwnd() || !GetSafeHwnd()) return;
  HWND hChild = ::GetWindow(m_hWnd, GW_CHILD);
  if (hChild == nullptr) return;
  // Read once, at subclassing: a later change of kEditMenu does not reach the hook through this
  // method.
  m_editHook.m_nEditFlags = (m_nFlags & kEditMenu) ? 0x01 : 0x00;
  m_editHook.SubclassWindow(hChild);
}

void CSolComboBox::PreSubclassWindow() {
  CComboBox::PreSubclassWindow();
  SubclassEditPart();
}

void CSolComboBox::PaintFrame(BOOL bPushed, BOOL bHover, CDC* pDC) {
  // The order of the tests decides the look. Capture cancels the hover passed in, but focus in the
  // combo or its edit part is tested last and turns it on again, so a focused combo is drawn hot
  // with the pointer elsewhere.
  if (::GetCapture() != nullptr) bHover = FALSE;
  if (::SendMessageW(m_hWnd, CB_GETDROPPEDSTATE, 0, 0)) bPushed = TRUE;
  const BOOL bEnabled = IsWindowEnabled();
  if (!bEnabled) bHover = bPushed = FALSE;
  HWND hFocus = ::GetFocus();
  if (hFocus && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus))) bHover = TRUE;
  CRect rc;
  GetClientRect(&rc);
  CSolPaintManager::PaintComboFrameData data(this, rc, bHover != FALSE, bPushed != FALSE, bEnabled != FALSE);
  if (pDC) {
    g_PaintManager->PaintComboFrame(*pDC, data);
    return;
  }
  if (CDC* pOwn = GetDC()) {
    g_PaintManager->PaintComboFrame(*pOwn, data);
    ReleaseDC(pOwn);
  }
}

void CSolComboBox::PaintCombo(BOOL bPushed, BOOL bHover) {
  const DWORD dwStyle = GetStyle();
  if (dwStyle & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    // Default repeats the message being handled, so PaintCombo must run inside WM_PAINT. The
    // system paints and asks the owner for the items, and the frame is added afterwards on a DC of
    // its own.
    Default();
    PaintFrame(bPushed, bHover, nullptr);
    return;
  }
  CPaintDC dcPaint(this);
  CSolPaintManager::ExcludeChildAreas(dcPaint.GetSafeHdc(), m_hWnd);
  CRect rc;
  GetClientRect(&rc);
  // Declared after dcPaint and so destroyed before it, while the paint DC it was built on still
  // exists.
  CSolMemoryDC dc(&dcPaint, &rc);
  // The system's own drawing goes into the buffer first; the toolkit frame goes over it.
  CComboBox::DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  PaintFrame(bPushed, bHover, &dc);
}

void CSolComboBox::StartHover() {
  const HWND hActive = ::GetActiveWindow();
  // Hover starts only if the active window is the combo's root or root owner, or if this thread
  // has no active window.
  const bool related = hActive == nullptr || ::GetAncestor(m_hWnd, GA_ROOT) == hActive ||
                       ::GetAncestor(m_hWnd, GA_ROOTOWNER) == hActive;
  if (!related) return;
  // With the timer running, a move only marks a repaint as due, so a burst of moves costs one
  // repaint at the next tick.
  if (m_nFlags & kTimerRunning) {
    m_nFlags |= kRepaintPending;
    return;
  }
  if (m_nFlags & kRepaintPending) return;
  m_nFlags |= kRepaintPending | kTimerRunning;
  SetTimer(m_nHoverTimerId, m_nHoverInterval);
}

void CSolComboBox::OnHoverTimer(BOOL bTick) {
  POINT pt;
  ::GetCursorPos(&pt);
  CRect rc;
  GetWindowRect(&rc);
  // Inside the window the timer keeps running, because a later tick is what notices that the
  // pointer has left. A tick with no move since the last one repaints nothing.
  if (rc.PtInRect(pt)) {
    if (m_nFlags & kRepaintPending) {
      m_nFlags &= BYTE(~kRepaintPending);
      ++m_nHoverRepaints;
      Invalidate();
      UpdateWindow();
    }
    return;
  }
  // A move can arrive after the pointer has left (queued, or relayed from the edit part). Were a
  // move's immediate run to repaint and stop the timer here, the next move would start it again
  // and repaint again: a stream of such moves would repaint on every move. The tick does it.
  if (!bTick) return;
  m_nFlags &= BYTE(~kRepaintPending);
  ++m_nHoverRepaints;
  Invalidate();
  UpdateWindow();
  KillTimer(m_nHoverTimerId);
  m_nFlags &= BYTE(~kTimerRunning);
  // A focused combo box elsewhere keeps its hot frame fresh.
  HWND hFocus = ::GetFocus();
  CSolComboBox* pFocused = nullptr;
  if (hFocus) {
    pFocused = dynamic_cast<CSolComboBox*>(CWnd::FromHandlePermanent(hFocus));
    // In a combo with an edit part the focus sits on that child, so the first cast fails and its
    // parent is tried.
    if (!pFocused) pFocused = dynamic_cast<CSolComboBox*>(CWnd::FromHandlePermanent(::GetParent(hFocus)));
  }
  if (pFocused && pFocused->GetSafeHwnd()) {
    pFocused->m_nFlags |= kRepaintPending;
    if (!(pFocused->m_nFlags & kTimerRunning)) {
      pFocused->m_nFlags |= kTimerRunning;
      pFocused->SetTimer(pFocused->m_nHoverTimerId, pFocused->m_nHoverInterval);
    }
  }
}

BOOL CSolComboBox::SetTooltipText(LPCWSTR lpszText, BOOL bActivate) {
  return SolSetToolTipText(m_tooltip, this, lpszText, bActivate, GetMultiLineTipWidth(lpszText));
}

void CSolComboBox::ActivateTooltip(BOOL bActivate) {
  if (m_tooltip.GetSafeHwnd()) m_tooltip.Activate(bActivate);
}

INT_PTR CSolComboBox::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  auto* self = const_cast<CSolComboBox*>(this);
  const BOOL bShowing = m_tooltip.GetSafeHwnd() && ::IsWindowVisible(m_tooltip.GetSafeHwnd());
  // A result of -1 tells MFC that there is no tool here, so its own tip does not appear beside
  // this one.
  if (SolToolBarHitTest(*this, GetParent(), point, pTI, bShowing,
                        [self](LPCWSTR text) { self->SetTooltipText(text, TRUE); }))
    return -1;
  return CComboBox::OnToolHitTest(point, pTI);
}

BOOL CSolComboBox::PreTranslateMessage(MSG* pMsg) {
  // The tooltip sees the pointer's messages, except while a toolkit menu is tracked.
  // Its one tool lies over the combo's client area, so the edit part's pointer messages are
  // relayed as the combo's own.
  if (GetSafeHwnd() && !CSolPopupMenuWnd::IsMenuTracking()) {
    if (!m_tooltip.GetSafeHwnd() && m_tooltip.Create(this)) m_tooltip.Activate(FALSE);
    if (m_tooltip.GetSafeHwnd()) {
      // Relayed as a copy, since the base class must still get the message with its own window and
      // coordinates.
      MSG relayed = *pMsg;
      if (relayed.hwnd != m_hWnd && ::IsChild(m_hWnd, relayed.hwnd) && relayed.message >= WM_MOUSEFIRST &&
          relayed.message <= WM_MOUSELAST) {
        // The casts keep the sign: with the button held the pointer can be left of the edit part,
        // and 0xFFFB must read as -5, not 65531.
        POINT pt = {short(LOWORD(relayed.lParam)), short(HIWORD(relayed.lParam))};
        ::MapWindowPoints(relayed.hwnd, m_hWnd, &pt, 1);
        relayed.hwnd = m_hWnd;
        relayed.lParam = MAKELPARAM(pt.x, pt.y);
      }
      m_tooltip.RelayEvent(&relayed);
    }
  }
  SolToolBarTipOnMessage(*this, *pMsg);
  if (pMsg->message == WM_MOUSEMOVE) {
    const DWORD type = GetStyle() & 0x3;
    if (pMsg->hwnd == m_hWnd || (type != CBS_SIMPLE && pMsg->hwnd == ::GetWindow(m_hWnd, GW_CHILD)))
      StartHover();
  }
  if (m_nFlags & kAutoComplete) {
    // Returning TRUE ends the message here, so characters typed with Alt go no further while
    // completion is on.
    if (pMsg->message == WM_SYSCHAR) return TRUE;
    // The key press arrives before the text changes, so the bit set here describes the key behind
    // the coming edit notification.
    if (pMsg->message == WM_KEYDOWN) {
      if (KeyArmsAutoComplete(UINT(pMsg->wParam)))
        m_nFlags |= kArmed;
      else
        m_nFlags &= BYTE(~kArmed);
    }
  } else {
    m_nFlags &= BYTE(~kArmed);
  }
  return CComboBox::PreTranslateMessage(pMsg);
}

void CSolComboBox::AutoComplete() {
  CString text;
  GetWindowText(text);
  const int nTyped = text.GetLength();
  const DWORD sel = DWORD(::SendMessageW(m_hWnd, CB_GETEDITSEL, 0, 0));
  const int start = int(short(LOWORD(sel))), end = int(short(HIWORD(sel)));
  // The search runs over the whole list for an item beginning with the typed text, and a hit
  // replaces the edit text. With "ap" typed and "apple" in the list the edit then holds "apple"
  // while nTyped is still 2, which is why text and selection are read beforehand.
  const bool found = ::SendMessageW(m_hWnd, CB_SELECTSTRING, WPARAM(-1),
                                    reinterpret_cast<LPARAM>(text.GetString())) != CB_ERR;
  const AutoCompleteStep step = AutoCompleteAfterEdit(nTyped, start, end, found);
  if (step.restoreTypedText) SetWindowText(text);
  if (step.select)
    ::SendMessageW(m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(step.select->first, step.select->second));
}

BOOL CSolComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Leaving early also skips the base class, so a reflected CBN_EDITUPDATE handler in a message
  // map does not run while completion is on.
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_EDITUPDATE && (m_nFlags & kAutoComplete)) {
    if (m_nFlags & kArmed) AutoComplete();
    return FALSE;  // the parent still hears of the change
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CSolComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT l = CComboBox::WindowProc(message, wParam, lParam);
      SubclassEditPart();
      return l;
    }
    case WM_PAINT: {
      const DWORD ex = GetExStyle();
      // Sunken and raised borders would surround the toolkit's frame. They are removed before any
      // rectangle is read, since that changes the client area.
      if (ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME))
        ModifyStyleEx(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME, 0, SWP_FRAMECHANGED);
      POINT pt;
      ::GetCursorPos(&pt);
      CRect rc;
      GetWindowRect(&rc);
      PaintCombo(FALSE, rc.PtInRect(pt));
      return 0;
    }
    case WM_ERASEBKGND:
      return TRUE;
    case WM_TIMER:
      if (wParam == m_nHoverTimerId) {
        OnHoverTimer();
        return 0;
      }
      break;
    case WM_MOUSEMOVE: {
      const bool bWasRunning = (m_nFlags & kTimerRunning) != 0;
      StartHover();
      // Only the move that started the timer repaints at once. A move already seen by
      // PreTranslateMessage finds the timer running and leaves the repaint to the tick.
      if (!bWasRunning && (m_nFlags & kTimerRunning)) OnHoverTimer(FALSE);
      break;
    }
    case WM_SETFOCUS: {
      const LRESULT l = CComboBox::WindowProc(message, wParam, lParam);
      PaintFrame(FALSE, TRUE, nullptr);
      return l;
    }
    case WM_KILLFOCUS: {
      const LRESULT l = CComboBox::WindowProc(message, wParam, lParam);
      // The list closes before the frame is drawn, because PaintFrame shows a dropped combo as
      // pushed.
      if (::SendMessageW(m_hWnd, CB_GETDROPPEDSTATE, 0, 0)) ::SendMessageW(m_hWnd, CB_SHOWDROPDOWN, FALSE, 0);
      PaintFrame(FALSE, FALSE, nullptr);
      return l;
    }
    case WM_ENABLE:
      // A disabled combo keeps its edit part enabled but read-only, so that its text stays
      // readable and selectable.
      if (m_editHook.GetSafeHwnd()) ::SendMessageW(m_editHook.m_hWnd, EM_SETREADONLY, !wParam, 0);
      Invalidate();
      {
        const LRESULT l = CComboBox::WindowProc(message, wParam, lParam);
        // Must follow the base call, in which the system disables the edit part along with the
        // combo.
        if (m_editHook.GetSafeHwnd()) ::EnableWindow(m_editHook.m_hWnd, TRUE);
        return l;
      }
    case WM_LBUTTONDOWN: {
      const DWORD type = GetStyle() & 0x3;
      if (type == CBS_DROPDOWN || type == CBS_DROPDOWNLIST) {
        // The parent's WM_CANCELMODE handling may destroy this combo. The handle is kept in a
        // local so that the test below touches no member of an object that may be gone.
        HWND hWnd = m_hWnd;
        if (HWND hParent = ::GetParent(hWnd)) ::SendMessageW(hParent, WM_CANCELMODE, 0, 0);
        if (!::IsWindow(hWnd) || CWnd::FromHandlePermanent(hWnd) != this)
          return 0;  // gone with the parent's mode
        // The press toggles the list: the state read here is inverted for both the frame and the
        // posted request, which takes effect only after this message has returned.
        const BOOL bDropped = BOOL(::SendMessageW(hWnd, CB_GETDROPPEDSTATE, 0, 0));
        ::SetFocus(hWnd);
        PaintFrame(!bDropped, TRUE, nullptr);
        ::PostMessageW(hWnd, CB_SHOWDROPDOWN, !bDropped, 0);
        return 0;
      }
      break;
    }
    case WM_LBUTTONUP:
      Invalidate();
      break;
    default:
      break;
  }
  return CComboBox::WindowProc(message, wParam, lParam);
}
