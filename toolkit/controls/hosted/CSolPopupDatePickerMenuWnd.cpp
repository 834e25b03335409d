/*
 * Hosts a date picker inside a tracked popup menu. The popup's constructor works out the control
 * size from the picker's dimension, and CreateChildControl later builds the picker with the same
 * dimension and hands it the callbacks. Mouse input over the picker's own windows is let through
 * to them, and the rest takes the base class's routing. The picker's selection message comes back
 * to the popup, which offers it to the callback first and then to the command receiver.
 */
#include "toolkit/controls/hosted/CSolPopupDatePickerMenuWnd.h"

#include "toolkit/controls/datepicker/CSolDatePickerHeaderPopupWnd.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

IMPLEMENT_DYNCREATE(CSolPopupInplaceDatePicker, CSolDatePickerWnd)
IMPLEMENT_DYNCREATE(CSolPopupDatePickerMenuWnd, CSolPopupControlMenuWnd)

UINT CSolPopupInplaceDatePicker::g_nMsgPopupDatePickerInitContent =
    ::RegisterWindowMessageW(L"CSolPopupInplaceDatePicker::g_nMsgPopupDatePickerInitContent");

// Clicks do not activate the picker, so the active window stays as it was. On WM_CREATE the base
// runs first and a -1 ends the creation; then the font is set, and the content is filled by the
// callback or, if that is missing or returns false, by the command receiver.
LRESULT CSolPopupInplaceDatePicker::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  if (message != WM_CREATE) return CSolDatePickerWnd::WindowProc(message, wParam, lParam);
  const LRESULT result = CSolDatePickerWnd::WindowProc(message, wParam, lParam);
  if (result == -1) return result;
  ::SendMessageW(
      GetSafeHwnd(), WM_SETFONT,
      reinterpret_cast<WPARAM>(g_PaintManager->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle()), TRUE);
  if (!(m_pfnInitContent && m_pfnInitContent(this, m_pInitContentCookie))) {
    auto* pPopup = dynamic_cast<CSolPopupMenuWnd*>(CWnd::FromHandlePermanent(::GetParent(GetSafeHwnd())));
    const HWND hReceiver = pPopup ? pPopup->GetCmdReceiverHwnd() : nullptr;
    if (hReceiver)
      ::SendMessageW(hReceiver, g_nMsgPopupDatePickerInitContent, reinterpret_cast<WPARAM>(this),
                     m_lParamInitContent);
  }
  return result;
}

CSolPopupDatePickerMenuWnd::CSolPopupDatePickerMenuWnd(LPARAM lParamNotification, int nColumns, int nRows,
                                                       DWORD dwPickerWindowStyle, DWORD dwPickerStyle)
    : m_pExternalSelection(nullptr),
      m_lParamNotification(lParamNotification),
      m_nColumns(nColumns < 1 ? 1 : nColumns),
      m_nRows(nRows < 1 ? 1 : nRows),
      m_dwPickerWindowStyle(dwPickerWindowStyle),
      m_dwPickerStyle(dwPickerStyle) {
  // The control size is the size the picker needs for its dimension and style.
  CSolDatePickerWnd measure;
  // Equal minimum and maximum fix the dimension, as in the Create call of CreateChildControl. The
  // size is taken once, here, so changing m_nColumns or m_nRows later does not resize the popup.
  measure.SetDimension(m_nColumns, m_nRows, m_nColumns, m_nRows, FALSE);
  measure.ModifyDatePickerStyle(~DWORD(0), m_dwPickerStyle, FALSE);
  const CSize size = measure.CalcSizeForDimension(CSize(m_nColumns, m_nRows));
  m_nControlWidth = size.cx;
  m_nControlHeight = size.cy;
}

HWND CSolPopupDatePickerMenuWnd::CreateChildControl(const CRect& rect) {
  auto* pPicker = new CSolPopupInplaceDatePicker;
  // Everything is copied in before Create, because WM_CREATE arrives inside that call and already
  // uses the init callback and its LPARAM.
  pPicker->m_pExternalSelection = m_pExternalSelection;
  static_cast<SolPopupDatePickerCallbacks&>(*pPicker) = *this;
  pPicker->m_lParamInitContent = m_lParamNotification;
  if (!pPicker->Create(this, rect, UINT(-1), m_nColumns, m_nRows, m_nColumns, m_nRows, m_dwPickerWindowStyle,
                       m_dwPickerStyle, nullptr)) {
    delete pPicker;
    return nullptr;
  }
  // Set only after Create has succeeded; until then the failure path above owns the object and
  // deletes it.
  pPicker->m_bAutoDelete = TRUE;
  if (IsRightToLeft()) {
    pPicker->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    ::SetWindowPos(pPicker->GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return pPicker->GetSafeHwnd();
}

BOOL CSolPopupDatePickerMenuWnd::PassToPicker(CPoint point, BOOL& bPass) const {
  CPoint screen = point;
  ::ClientToScreen(GetSafeHwnd(), &screen);
  // WindowFromPoint needs screen coordinates. A child window passes if it is the control or lies
  // inside it; a window without WS_CHILD passes only as the header's popup, which is not a child
  // of the picker.
  const HWND hUnder = ::WindowFromPoint(screen);
  if (!hUnder) return FALSE;
  const bool child = (::GetWindowLongW(hUnder, GWL_STYLE) & WS_CHILD) != 0;
  bool pass = false;
  if (child)
    pass = HasLiveControl() && (hUnder == m_hWndControl || ::IsChild(m_hWndControl, hUnder));
  else
    pass = dynamic_cast<CSolDatePickerHeaderPopupWnd*>(CWnd::FromHandlePermanent(hUnder)) != nullptr;
  if (pass) bPass = TRUE;
  return pass;
}

BOOL CSolPopupDatePickerMenuWnd::OnMouseMove(UINT message, CPoint point, BOOL& bPass) {
  if (!IsWindowAlive()) return FALSE;
  if (TrackingBusy(false)) return TRUE;
  // FALSE together with bPass set leaves the input to the window under the pointer instead of
  // retranslating it.
  if (PassToPicker(point, bPass)) return FALSE;
  return CSolPopupControlMenuWnd::OnMouseMove(message, point, bPass);
}

BOOL CSolPopupDatePickerMenuWnd::OnMouseClick(UINT message, CPoint point, BOOL& bPass) {
  if (!IsWindowAlive()) return FALSE;
  if (TrackingBusy(false)) return TRUE;
  if (PassToPicker(point, bPass)) return FALSE;
  return CSolPopupControlMenuWnd::OnMouseClick(message, point, bPass);
}

// The wheel is consumed without effect and does not reach the base class's routing.
BOOL CSolPopupDatePickerMenuWnd::OnMouseWheel(WPARAM, LPARAM) { return TRUE; }

LRESULT CSolPopupDatePickerMenuWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CSolDatePickerWnd::g_nMsgSelectionNotification) {
    const auto* pRecord = reinterpret_cast<const CSolDatePickerWnd::SelectionNotification*>(wParam);
    // A callback that returns true ends the notification with 1. Otherwise the receiver gets the
    // same record and its answer goes back to the picker, or 0 if there is no receiver.
    if (m_pfnSelection && m_pfnSelection(pRecord, m_pSelectionCookie)) return 1;
    const HWND hReceiver = GetCmdReceiverHwnd();
    return hReceiver ? ::SendMessageW(hReceiver, message, wParam, lParam) : 0;
  }
  return CSolPopupControlMenuWnd::WindowProc(message, wParam, lParam);
}
