// The grid base window: its hit record, construction and destruction, and the window messages
// that are not the mouse's or the keys'.
#include "toolkit/grid/CSolGridBaseWnd.h"

#include <algorithm>
#include <climits>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CScrollBar.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/grid/CSolGridBaseWndImpl.h"

using kv::toolkit::ClampToInt;
using kv::toolkit::IntRect;
using namespace solgrid;

// ---- GridHitTestRecord -------------------------------------------------------------------------

bool GridHitTestRecord::IsEmpty() const { return !rules::IsGridHitCell(m_nFlags, m_nColumn, m_nRow); }
bool GridHitTestRecord::IsDataCell() const { return rules::IsGridDataCell(m_nFlags, m_nColumn, m_nRow); }
bool GridHitTestRecord::IsOuterCell(bool* pRowHeader) const {
  return rules::IsGridOuterCell(m_nFlags, m_nColumn, m_nRow, pRowHeader);
}
int GridHitTestRecord::GetHorzSide() const {
  return rules::GridAreaHorzSide(m_nFlags & rules::kGridAreaSides);
}
int GridHitTestRecord::GetVertSide() const {
  return rules::GridAreaVertSide(m_nFlags & rules::kGridAreaSides);
}

// Two records match when both hit a data cell, or both an outer cell, with the same indexes; outer
// cells must also lie on the same sides. Records that hit no cell never match, not even a record
// with itself. bRequireValid has an effect only together with bCompareRects.
bool GridHitTestRecord::IsSameCell(const GridHitTestRecord& a, const GridHitTestRecord& b, bool bCompareRects,
                                   bool bRequireValid, bool bCompareHalf) {
  if (bCompareRects) {
    if (a.m_rcInner != b.m_rcInner) return false;
    if (bRequireValid && a.m_rcInner.IsRectEmpty()) return false;
  }
  const bool aData = a.IsDataCell(), bData = b.IsDataCell();
  bool aRow = false, bRow = false;
  const bool aOuter = a.IsOuterCell(&aRow), bOuter = b.IsOuterCell(&bRow);
  if (aData != bData || aOuter != bOuter) return false;
  if (!aData && !aOuter) return false;
  if (aData && (a.m_nRow != b.m_nRow || a.m_nColumn != b.m_nColumn)) return false;
  if (aOuter) {
    if (a.GetHorzSide() != b.GetHorzSide() || a.GetVertSide() != b.GetVertSide()) return false;
    if (aRow ? (a.m_nRow != b.m_nRow || a.m_nColumn != b.m_nColumn)
             : (a.m_nColumn != b.m_nColumn || a.m_nRow != b.m_nRow))
      return false;
  }
  // The XOR leaves the bit set only when exactly one of the two records lies in the far half.
  if (bCompareHalf && ((a.m_nFlags ^ b.m_nFlags) & rules::kGridHitFarHalf)) return false;
  return true;
}

// ---- Construction ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CSolGridBaseWnd, CSolScrollItemWnd)

BEGIN_MESSAGE_MAP(CSolGridBaseWnd, CSolScrollWnd)
ON_WM_SETCURSOR()
ON_WM_CANCELMODE()
ON_WM_CAPTURECHANGED()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_MOUSEACTIVATE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MBUTTONDBLCLK()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_TIMER()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_ACTIVATEAPP()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(CSolContentExpandWnd::g_nMsgPaintItemContent, OnPaintItemContent)
END_MESSAGE_MAP()

CSolGridBaseWnd::CSolGridBaseWnd() {
  // These are shared system cursors, so the destructor leaves them alone and destroys only those
  // in m_hSpareCursors.
  m_hCursorArrow = ::LoadCursorW(nullptr, IDC_ARROW);
  m_hCursorSizeWE = ::LoadCursorW(nullptr, IDC_SIZEWE);
  m_hCursorSizeNS = ::LoadCursorW(nullptr, IDC_SIZENS);
  // The system's halftone: every second pixel, so that an inverted line shows on any colour.
  static const WORD kPattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  // CreateBitmap expects rows aligned to 16 bits, which is why each 8-pixel row takes a WORD. The
  // brush keeps its own copy of the pattern, so the bitmap can go at once.
  if (HBITMAP hBits = ::CreateBitmap(8, 8, 1, 1, kPattern)) {
    m_hHalftone = ::CreatePatternBrush(hBits);
    ::DeleteObject(hBits);
  }
}

CSolGridBaseWnd::~CSolGridBaseWnd() {
  for (HCURSOR& h : m_hSpareCursors)
    if (h) ::DestroyCursor(h);
  if (m_wndExpand.m_hWnd) m_wndExpand.DestroyWindow();
  if (m_wndToolTip.m_hWnd) m_wndToolTip.DestroyWindow();
  if (m_hHalftone) ::DeleteObject(m_hHalftone);
}

// Attaching a window starts the counts over: -1 in a virtual scroll mode, 0 otherwise. Counts set
// before the window exists are lost.
void CSolGridBaseWnd::PreSubclassWindow() {
  m_rcData.SetRectEmpty();
  CSolScrollItemWnd::PreSubclassWindow();
  m_nColumnCount = GetHorzScrollMode() == rules::kScrollVirtual ? -1 : 0;
  m_nRowCount = GetVertScrollMode() == rules::kScrollVirtual ? -1 : 0;
}

BOOL CSolGridBaseWnd::OnCreateInit() {
  if (!CSolScrollItemWnd::OnCreateInit()) return FALSE;
  EnableToolTips(TRUE);
  // The tip window is made once. If it cannot be made, initialisation fails as a whole.
  if (!m_wndToolTip.m_hWnd && !m_wndToolTip.Create(this)) return FALSE;
  m_wndToolTip.Activate(TRUE);
  return TRUE;
}

BOOL CSolGridBaseWnd::PreTranslateMessage(MSG* pMsg) {
  // The tip control follows the mouse through relayed messages. It gets them before the base
  // class, which may consume the message.
  if (m_wndToolTip.m_hWnd) m_wndToolTip.RelayEvent(pMsg);
  return CSolScrollItemWnd::PreTranslateMessage(pMsg);
}

LRESULT CSolGridBaseWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && m_wndToolTip.m_hWnd) {
    const NMHDR* p = reinterpret_cast<const NMHDR*>(lParam);
    // Notification codes such as TTN_SHOW are negative while NMHDR::code is unsigned, so both are
    // compared as int. The tip is raised without activation, and the message still goes on to the
    // base class.
    if (p && p->hwndFrom == m_wndToolTip.m_hWnd && int(p->code) == int(TTN_SHOW))
      ::SetWindowPos(m_wndToolTip.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  }
  return CSolScrollItemWnd::WindowProc(message, wParam, lParam);
}

void CSolGridBaseWnd::PostNcDestroy() {
  HideExpandWindow();
  CSolScrollItemWnd::PostNcDestroy();
}

void CSolGridBaseWnd::OnDestroy() {
  // A grid going away mid-resize takes its line with it while it still has a window.
  AbandonResize();
  // Cleared before the capture is released: the release brings WM_CAPTURECHANGED, and
  // OnCaptureChanged would send WM_CANCELMODE for a tracking state still set.
  m_nTrackState = kTrackNone;
  for (UINT_PTR id : m_timers) KillTimer(id);
  if (CSolMouseCaptureSink::GetCapture() == m_hWnd) CSolMouseCaptureSink::ReleaseCapture();
  m_hover.Reset();
  CWnd::OnDestroy();
}

// ---- Messages ----------------------------------------------------------------------------------

void CSolGridBaseWnd::OnCancelMode() {
  Default();
  // The steps below can lead back here: destroying the editor moves the focus and releasing the
  // capture is announced, and both handlers may send WM_CANCELMODE. The bit stops the nested call.
  // It is cleared at the very end, so a return added in between would block every later cancel.
  if (m_nStateBits & kBitCancelling) return;
  m_nStateBits |= kBitCancelling;
  if (m_hWndEditor) {
    // The capture is given back while the editor still exists. IsWindow covers an editor that has
    // already been destroyed by other means.
    if (CSolMouseCaptureSink::GetCapture() == m_hWndEditor) CSolMouseCaptureSink::ReleaseCapture();
    if (::IsWindow(m_hWndEditor)) ::DestroyWindow(m_hWndEditor);
    m_hWndEditor = nullptr;
  }
  if (m_wndToolTip.m_hWnd) {
    m_wndToolTip.DelTool(this, 1);
    m_wndToolTip.Pop();
  }
  HideExpandWindow();
  // A resize gets its own ending first. Whatever tracking state is still set after that is then
  // cleared in general.
  if (m_nTrackState == kTrackColumnResize || m_nTrackState == kTrackRowResize)
    TrackResize(FALSE, TRUE, nullptr);
  if (m_nTrackState != kTrackNone) {
    m_nTrackState = kTrackNone;
    m_nTrackMin = m_nTrackMax = m_nTrackCurrent = 0;
    m_tracking.Reset();
  }
  CancelHover(TRUE);
  ReleaseOwnCapture();
  m_nStateBits &= BYTE(~kBitCancelling);
}

void CSolGridBaseWnd::OnCaptureChanged(CWnd* pWnd) {
  Default();
  // A capture change matters only during tracking, and only when the capture has really left the
  // grid. All cleanup is left to OnCancelMode.
  if (m_nTrackState != kTrackNone && CSolMouseCaptureSink::GetCapture() != m_hWnd) SendMessage(WM_CANCELMODE);
  (void)pWnd;
}

void CSolGridBaseWnd::OnSetFocus(CWnd* pOldWnd) {
  CWnd::OnSetFocus(pOldWnd);
  UpdateHover(nullptr);
  InvalidateContent(Switch2(kEraseOnRedraw));
}

void CSolGridBaseWnd::OnKillFocus(CWnd* pNewWnd) {
  // Focus moving to the grid's own editor does not count as losing it. WM_CANCELMODE would destroy
  // the very editor that is receiving the focus.
  if (pNewWnd && m_hWndEditor && pNewWnd->m_hWnd == m_hWndEditor) return;
  CWnd::OnKillFocus(pNewWnd);
  SendMessage(WM_CANCELMODE);
  InvalidateContent(Switch2(kEraseOnRedraw));
}

int CSolGridBaseWnd::OnMouseActivate(CWnd*, UINT, UINT) { return m_nMouseActivate; }

// In a dialog this brings Tab, Enter and Escape to the grid as well, in place of the dialog's own
// navigation.
UINT CSolGridBaseWnd::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTALLKEYS; }

void CSolGridBaseWnd::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case kTimerHoverRetry:
      // The timer is left running while a menu is tracked, so the hover update is tried again on
      // the next tick.
      if (CSolPopupMenuWnd::IsMenuTracking()) return;
      KillTimer(kTimerHoverRetry);
      UpdateHover(nullptr);
      return;
    case kTimerTipDelay: {
      // Works as a one-shot: it is stopped first. The watch on an older pop-up is stopped too, and
      // a new one starts below if a pop-up appears.
      KillTimer(kTimerTipDelay);
      KillTimer(kTimerExpandWatch);
      const bool quiet = !KeyDown(VK_MENU) && !KeyDown(VK_CONTROL) && !KeyDown(VK_SHIFT) &&
                         !KeyDown(VK_LBUTTON) && !KeyDown(VK_RBUTTON) && !KeyDown(VK_MBUTTON);
      if ((GetScrollStyleEx() & rules::kGridTipsAny) && m_nTrackState == kTrackNone && quiet &&
          !IsHoverSuspended() && !CSolPopupMenuWnd::IsMenuTracking() &&
          CSolPopupMenuWnd::AreWindowsRelated(m_hWnd, ::GetActiveWindow(), TRUE, TRUE, TRUE)) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        // The mouse may have moved since the delay began, so the cell under the cursor is looked
        // up afresh. The pop-up is shown only if it is still the cell kept in m_tip; the
        // rectangles and the half of the cell do not matter here.
        GridHitTestRecord rec(pt);
        HitTest(rec, FALSE, TRUE, FALSE);
        if (GridHitTestRecord::IsSameCell(rec, m_tip, false, false, false)) {
          ShowCellExpand(rec, 0);
          // ShowCellExpand may show nothing, so the window is tested before the watch starts at 20
          // ms intervals.
          if (m_wndExpand.m_hWnd) SetTimer(kTimerExpandWatch, 20);
          return;
        }
      }
      // Reached when a condition fails or the cell has changed: the hover is dropped, but not
      // while a resize or other tracking is under way.
      if (m_nTrackState == kTrackNone) CancelHover(TRUE);
      return;
    }
    case kTimerExpandWatch: {
      CPoint pt;
      ::GetCursorPos(&pt);
      // The pop-up stays for as long as it is the window under the cursor. On the first tick when
      // it is not, the watch ends and the pop-up is hidden.
      if (m_wndExpand.m_hWnd && ::WindowFromPoint(pt) == m_wndExpand.m_hWnd) return;
      KillTimer(kTimerExpandWatch);
      HideExpandWindow();
      return;
    }
    case kTimerButtonRepeat:
      return;
    default:
      CWnd::OnTimer(nIDEvent);
  }
}

void CSolGridBaseWnd::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  // Emptied before the base call, whose default handling sends WM_SIZE and so runs OnSize inside
  // it. Nothing in there then meets the rectangle of the old size.
  m_rcData.SetRectEmpty();
  CWnd::OnWindowPosChanged(lpwndpos);
  if (!(GetStyle() & WS_VISIBLE)) SendMessage(WM_CANCELMODE);
  KeepFocusInVirtualRange(TRUE);
}

void CSolGridBaseWnd::OnSize(UINT nType, int cx, int cy) {
  m_rcData.SetRectEmpty();
  CSolScrollWnd::OnSize(nType, cx, cy);
  // A grid that is not visible keeps no editor, tip or tracking: WM_CANCELMODE ends them all in
  // one place.
  if (!(GetStyle() & WS_VISIBLE)) SendMessage(WM_CANCELMODE);
  KeepFocusInVirtualRange(TRUE);
}

void CSolGridBaseWnd::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  if (!bShow) SendMessage(WM_CANCELMODE);
}

void CSolGridBaseWnd::OnActivateApp(BOOL bActive, DWORD dwThreadID) {
  CWnd::OnActivateApp(bActive, dwThreadID);
  // Switching to another application cancels in the same way as hiding the grid or losing the
  // focus.
  if (!bActive) SendMessage(WM_CANCELMODE);
}

// wParam is the address of the CSolContentExpandPaintRequest that the pop-up's OnPaint sends. It
// is valid only during this call, and an answer of 0 makes the pop-up fill itself with the button
// face colour.
LRESULT CSolGridBaseWnd::OnPaintItemContent(WPARAM wParam, LPARAM) {
  return PaintExpandWindow(wParam) ? 1 : 0;
}
