/*
 * Runs a menu popup sized around one hosted child window, which is created right after the popup's
 * own window. Keys, wheel and mouse events reach the popup's handlers, which first check that the
 * popup is alive and that menu tracking is not busy. Input for the control is then either left to
 * its own windows or packed into a structure and sent to it with a registered message. Mouse
 * events that belong to neither the control nor the popup are offered to the parent popup, whose
 * answer decides whether this level stays open.
 */
#include "toolkit/controls/hosted/CSolPopupControlMenuWnd.h"

IMPLEMENT_DYNCREATE(CSolPopupControlMenuWnd, CSolPopupMenuWnd)

UINT CSolPopupControlMenuWnd::g_nMsgControlInputRetranslate =
    ::RegisterWindowMessageW(L"CSolPopupControlMenuWnd::g_nMsgControlInputRetranslate");
bool CSolPopupControlMenuWnd::g_bControlMenuShadows = false;

CSolPopupControlMenuWnd::CSolPopupControlMenuWnd()
    : m_nControlWidth(150), m_nControlHeight(100), m_nOptions(kOptionEscapeCloses), m_hWndControl(nullptr) {}

// The class switch starts off and can only withhold a shadow; the base class must allow it as
// well.
BOOL CSolPopupControlMenuWnd::IsShadowEnabled() const {
  return g_bControlMenuShadows && CSolPopupMenuWnd::IsShadowEnabled();
}

// The border counts on both sides, the shadow once. With a border of 2, a left area of 20 and a
// shadow of 4, the default 150 by 100 control needs 178 by 108.
CSize CSolPopupControlMenuWnd::MeasureMenu() {
  const int border = ControlBorderSize();
  return CSize(m_nControlWidth + m_nLeftAreaWidth + 2 * border + GetShadowSize(),
               m_nControlHeight + 2 * border + GetShadowSize());
}

// Must use the same border and left area as MeasureMenu, or the control would not fit the popup.
// With those numbers it lies at (22, 2, 172, 102).
CRect CSolPopupControlMenuWnd::GetChildControlRect() const {
  const int border = ControlBorderSize();
  CRect rc(0, 0, m_nControlWidth, m_nControlHeight);
  rc.OffsetRect(m_nLeftAreaWidth + border, border);
  return rc;
}

// Derived classes override this to return their control's window; the null here means no control.
HWND CSolPopupControlMenuWnd::CreateChildControl(const CRect&) { return nullptr; }

BOOL CSolPopupControlMenuWnd::CreateMenuWindow(HWND hWndParent) {
  if (!CSolPopupMenuWnd::CreateMenuWindow(hWndParent)) return FALSE;
  m_rcControl = GetChildControlRect();
  // A control that cannot be made leaves the popup showing without it.
  m_hWndControl = CreateChildControl(m_rcControl);
  return TRUE;
}

LRESULT CSolPopupControlMenuWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The handle is dropped before the base class begins to tear down, so no later input is sent to
  // a dying control.
  if (message == WM_CLOSE || message == WM_DESTROY) m_hWndControl = nullptr;
  return CSolPopupMenuWnd::WindowProc(message, wParam, lParam);
}

// Accepts the control and its descendants. A window without WS_CHILD, such as a popup the control
// opens, does not count.
BOOL CSolPopupControlMenuWnd::IsControlWindow(HWND hWnd) const {
  if (!hWnd || !HasLiveControl()) return FALSE;
  if (!(::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD)) return FALSE;
  return hWnd == m_hWndControl || ::IsChild(m_hWndControl, hWnd);
}

// A running animation blocks all input. A closing or rootless menu blocks the mouse and wheel but
// still lets keys through.
BOOL CSolPopupControlMenuWnd::TrackingBusy(bool bKeys) const {
  const CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  if (ts.m_pAnimatingMenu) return TRUE;
  return !bKeys && (ts.IsClosing() || !ts.m_pRootMenu);
}

// The send is synchronous, so info may point at the caller's locals, and the control must not keep
// those pointers. A control that leaves the message to DefWindowProc answers 0, which reads as not
// handled.
LRESULT CSolPopupControlMenuWnd::Retranslate(ControlInputRetranslateInfo& info) {
  info.pPopup = this;
  return ::SendMessageW(m_hWndControl, g_nMsgControlInputRetranslate, reinterpret_cast<WPARAM>(&info), 0);
}

void CSolPopupControlMenuWnd::ReturnFocusToParent() {
  CSolPopupMenuWnd* pParent = GetParentPopup();
  if (!pParent) return;
  // The index is read before the item is released, so that the same item can be selected again
  // afterwards.
  const int nItem = pParent->GetCurIndex();
  pParent->SetFocusMenu();
  pParent->ReleaseCurrentItem(FALSE);
  if (nItem >= 0) pParent->SelectItem(nItem, FALSE, TRUE, TRUE);
}

BOOL CSolPopupControlMenuWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, BOOL& bPass) {
  if (!IsWindowAlive()) return TRUE;
  if (TrackingBusy(true)) return TRUE;
  // Escape is taken before the control can see it. It ends the whole menu from a top-level popup
  // but only steps back to the parent from a nested one. With the option off it goes to the
  // control like other keys.
  if ((m_nOptions & kOptionEscapeCloses) && nChar == VK_ESCAPE) {
    bPass = FALSE;
    if (!GetParentPopup())
      EndSequence(0, nullptr);
    else
      ReturnFocusToParent();
    return TRUE;
  }
  if (!HasLiveControl()) return FALSE;
  ControlInputRetranslateInfo info;
  info.nKind = kInputKey;
  info.nMessageOrFlags = nFlags;
  info.pPass = &bPass;
  info.nKey = nChar;
  info.nRepeat = nRepCnt;
  return Retranslate(info) != 0;
}

BOOL CSolPopupControlMenuWnd::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  if (!IsWindowAlive()) return TRUE;
  if (TrackingBusy(false)) return TRUE;
  // Without a control the wheel is consumed.
  if (!HasLiveControl()) return TRUE;
  MOUSEHOOKSTRUCTEX data = {};
  // Wheel coordinates are already in screen terms, so they are not converted. The whole wParam is
  // kept, with the delta in its high word: one notch up is 120 there, or 0x00780000.
  data.pt.x = int(short(LOWORD(lParam)));
  data.pt.y = int(short(HIWORD(lParam)));
  data.mouseData = DWORD(wParam);
  BOOL bPass = FALSE;
  ControlInputRetranslateInfo info;
  info.nKind = kInputWheel;
  info.pPass = &bPass;
  info.wHookMessage = WM_MOUSEWHEEL;
  info.pHookData = &data;
  return Retranslate(info) != 0;
}

// The part of a mouse message that belongs to the hosted control: over the control's own
// windows the message passes on to them, inside the popup it is retranslated to the control.
// Whether it was taken so, with the handler's answer in *result.
bool CSolPopupControlMenuWnd::RouteMouseToControl(int kind, UINT message, CPoint point, BOOL& bPass,
                                                  BOOL* result) {
  *result = FALSE;
  CPoint screen = point;
  ClientToScreen(&screen);
  // Focus and capture count as well as the window under the pointer, so a drag begun in the
  // control stays with it outside the popup.
  for (HWND h : {::WindowFromPoint(screen), ::GetFocus(), ::GetCapture()}) {
    if (IsControlWindow(h)) {
      // Passing the message on lets the control's window receive it directly, so nothing is
      // retranslated and *result stays FALSE.
      bPass = TRUE;
      return true;
    }
  }
  // False sends the caller on to the parent popup. Inside a popup without a control the event is
  // taken and nothing happens.
  if (!IsPointInWindow(point)) return false;
  if (!HasLiveControl()) return true;
  ControlInputRetranslateInfo info;
  info.nKind = kind;
  info.nMessageOrFlags = message;
  info.x = point.x;
  info.y = point.y;
  info.pPass = &bPass;
  *result = Retranslate(info) != 0;
  return true;
}

BOOL CSolPopupControlMenuWnd::OnMouseMove(UINT message, CPoint point, BOOL& bPass) {
  if (!IsWindowAlive()) return FALSE;
  if (TrackingBusy(false)) return TRUE;
  BOOL routed = FALSE;
  if (RouteMouseToControl(kInputMouseMove, message, point, bPass, &routed)) return routed;
  CPoint screen = point;
  ClientToScreen(&screen);
  CSolPopupMenuWnd* pParent = GetParentPopup();
  if (!pParent || !pParent->IsWindowAlive()) return FALSE;
  CPoint ptParent = screen;
  ::ScreenToClient(pParent->GetSafeHwnd(), &ptParent);
  BOOL bParentPass = FALSE;
  // The parent gets the move in its own client coordinates. If it takes the move without passing
  // it on, this level closes.
  if (pParent->OnMouseMove(message, ptParent, bParentPass) && !bParentPass) {
    CloseLevel(FALSE);
    return TRUE;
  }
  return FALSE;
}

BOOL CSolPopupControlMenuWnd::OnMouseClick(UINT message, CPoint point, BOOL& bPass) {
  if (!IsWindowAlive()) return FALSE;
  if (TrackingBusy(false)) return TRUE;
  BOOL routed = FALSE;
  if (RouteMouseToControl(kInputMouseButton, message, point, bPass, &routed)) return routed;
  CPoint screen = point;
  ClientToScreen(&screen);
  CSolPopupMenuWnd* pParent = GetParentPopup();
  if (!pParent || !pParent->IsWindowAlive()) {
    // With no parent, a left or right release outside is swallowed and the popup stays; other
    // button messages close it.
    if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) return TRUE;
    CloseLevel(FALSE);
    return FALSE;
  }
  CPoint ptParent = screen;
  ::ScreenToClient(pParent->GetSafeHwnd(), &ptParent);
  BOOL inEdit = FALSE;
  const int hit = pParent->HitTest(ptParent, &inEdit, nullptr);
  if (hit >= 0 && pParent->ItemGetPopup(hit) == this) {
    // A click on the item that opened this popup keeps it open; on the item's edit it goes
    // back to the edit (the list closes with the release of the item).
    if (!inEdit) return TRUE;
    // Releasing and selecting items can destroy the parent's window, so its handle is kept and
    // tested after each step before the parent is used again.
    const HWND hParent = pParent->GetSafeHwnd();
    pParent->SetFocusMenu();
    pParent->ReleaseCurrentItem(FALSE);
    if (!::IsWindow(hParent)) return TRUE;
    pParent->SelectItem(hit, FALSE, TRUE, TRUE);
    if (!::IsWindow(hParent)) return TRUE;
    // The item is fetched only after the selection has changed, so the reference does not have to
    // survive those calls.
    CSolPopupMenuWnd::MENUITEMDATA& item = pParent->GetItem(hit);
    if (item.IsInplaceEdit() && item.m_hWndInplaceEdit && ::IsWindow(item.m_hWndInplaceEdit)) {
      CRect rcItem;
      pParent->GetItemRect(hit, rcItem, TRUE);
      // A hidden edit is placed and shown before it gets the focus; a visible one keeps its
      // position.
      if (!::IsWindowVisible(item.m_hWndInplaceEdit)) {
        const CRect rcEdit = item.GetEditRect(rcItem, pParent->IsRightToLeft());
        ::SetWindowPos(item.m_hWndInplaceEdit, nullptr, rcEdit.left, rcEdit.top, rcEdit.Width(),
                       rcEdit.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      }
      ::SetFocus(item.m_hWndInplaceEdit);
    }
    return TRUE;
  }
  BOOL bParentPass = FALSE;
  if (!pParent->OnMouseClick(message, ptParent, bParentPass) || bParentPass) return FALSE;
  // The parent's handler may already have closed this popup, so tracking is cancelled only while
  // its window is alive.
  if (IsWindowAlive()) CSolPopupMenuWnd::CancelMenuTracking();
  return TRUE;
}
