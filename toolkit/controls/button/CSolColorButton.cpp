#include "toolkit/controls/button/CSolColorButton.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CFileDialog.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

IMPLEMENT_DYNCREATE(CSolColorButton, CSolButton)

CSolColorButton::CSolColorButton() = default;
CSolColorButton::~CSolColorButton() = default;

UINT CSolColorButton::MsgNotifyColorChanged() {
  static const UINT n = ::RegisterWindowMessageW(L"CSolPopupColorMenuWnd::g_nMsgNotifyColorChanged");
  return n;
}
UINT CSolColorButton::MsgNotifyColorChangedFinally() {
  static const UINT n = ::RegisterWindowMessageW(L"CSolPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally");
  return n;
}
UINT CSolColorButton::MsgNotifyCustColor() {
  static const UINT n = ::RegisterWindowMessageW(L"CSolPopupColorMenuWnd::g_nMsgNotifyCustColor");
  return n;
}

void CSolColorButton::OnClick(BOOL bSelectFirstItem, BOOL bDropDownPart) {
  if (!(m_nOptions & kSplitDropDown) || bDropDownPart) {
    TrackButtonMenu(bSelectFirstItem);
    return;
  }
  if (HWND hParent = ::GetParent(m_hWnd))
    ::SendMessageW(hParent, MsgNotifyColorChangedFinally(), WPARAM(m_clrSelected), LPARAM(m_nCookie));
}

BOOL CSolColorButton::TrackButtonMenu(BOOL) {
  // The colour popup is a toolkit popup menu; until it is built the click opens nothing.
  return TRUE;
}

HICON CSolColorButton::CreateColorIcon() { return CSolPaintManager::CreateSolidColorIcon(m_clrSelected); }

void CSolColorButton::RenderFace(CDC& dc, BOOL bTransparent, BOOL bCombined) {
  // The swatch stands where the icon would: a fresh 16 x 16 icon of the selected colour.
  HICON hSwatch = CreateColorIcon();
  HICON hHover = m_hIconHover, hNormal = m_hIconNormal;
  m_hIconHover = m_hIconNormal = hSwatch;
  CSolButton::RenderFace(dc, bTransparent, bCombined);
  m_hIconHover = hHover;
  m_hIconNormal = hNormal;
  if (hSwatch) ::DestroyIcon(hSwatch);
}

INT_PTR CSolColorButton::RunCustomColorDialog(COLORREF& clr) {
  CColorDialog dlg(clr, CC_FULLOPEN, this);
  const INT_PTR nResult = dlg.DoModal();
  if (nResult == IDOK) clr = dlg.GetColor();
  return nResult;
}

LRESULT CSolColorButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MsgNotifyColorChanged()) {
    HWND hParent = ::GetParent(m_hWnd);
    return hParent ? ::SendMessageW(hParent, message, wParam, lParam) : 0;
  }
  if (message == MsgNotifyColorChangedFinally()) {
    // The popup's "no colour" (-1) is no colour the swatch can show.
    m_clrSelected = COLORREF(wParam) == COLORREF(-1) ? 0 : COLORREF(wParam);
    PaintNow();
    HWND hParent = ::GetParent(m_hWnd);
    return hParent ? ::SendMessageW(hParent, message, wParam, lParam) : 0;
  }
  if (message == MsgNotifyCustColor()) {
    if (m_bUseSystemColorDialog) {
      COLORREF clr = m_clrSelected;
      HWND hWnd = m_hWnd;
      if (RunCustomColorDialog(clr) == IDOK && ::IsWindow(hWnd)) {
        m_clrSelected = clr;
        if (HWND hParent = ::GetParent(hWnd))
          ::SendMessageW(hParent, MsgNotifyColorChangedFinally(), clr, lParam);
        PaintNow();
      }
    }
    return 0;
  }
  return CSolButton::WindowProc(message, wParam, lParam);
}
