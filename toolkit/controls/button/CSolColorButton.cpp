#include "toolkit/controls/button/CSolColorButton.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CFileDialog.h"
#include "toolkit/controls/color/CSolColorDlg.h"
#include "toolkit/controls/popup/CSolPopupColorMenuWnd.h"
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

BOOL CSolColorButton::TrackButtonMenu(BOOL bSelectFirstItem) {
  DWORD dwFlags = m_nTrackFlags;
  BOOL bInControlBar = FALSE;
  const HWND hOwner = FindMenuOwner(dwFlags, bInControlBar);
  // Inside control bars the popup reports to the window above them, else to the button,
  // which passes the colours on to its parent.
  const HWND hTarget = bInControlBar && hOwner ? hOwner : m_hWnd;
  auto* pPopup = new CSolPopupColorMenuWnd;
  pPopup->SetLeftAreaWidth(m_nMenuLeftAreaWidth);
  pPopup->m_lNotifyCookie = m_nCookie;
  if (!pPopup->CreatePopupMenu(hTarget)) {
    delete pPopup;
    return TRUE;
  }
  pPopup->m_nButtonFlags = BYTE((m_bShowDefault ? 0x01 : 0) | (m_bShowCustom ? 0x02 : 0));
  pPopup->m_clrDefault = m_clrDefault;
  pPopup->m_clrInitial = m_clrSelected;
  if (!m_strDefaultCaption.IsEmpty()) pPopup->m_strDefaultText = m_strDefaultCaption;
  if (!m_strCustomCaption.IsEmpty()) pPopup->m_strCustomText = m_strCustomCaption;
  // Inside a bar the bars' own menu tracking ends before the focus moves.
  if (bInControlBar)
    if (CSolMenuBarLink* pLink = CSolMenuBarLink::Installed()) pLink->CancelAllMenuTracking();
  ::SetFocus(hTarget);
  CRect rc;
  GetWindowRect(&rc);
  dwFlags |= 0x20 | (bSelectFirstItem ? 0x40 : 0);
  if (!pPopup->TrackPopupMenu(dwFlags, rc.CenterPoint().x, rc.CenterPoint().y, &rc,
                              reinterpret_cast<LPARAM>(m_hWnd), &CSolButton::PaintCombinedButtonArea)) {
    delete pPopup;
    return TRUE;
  }
  // Opened from a bar, the popup takes part in the bars' menu tracking.
  if (bInControlBar)
    if (CSolMenuBarLink* pLink = CSolMenuBarLink::Installed()) pLink->SetBarTrackingMenus(TRUE);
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
  if (m_bUseSystemColorDialog) {
    CColorDialog dlg(clr, CC_FULLOPEN, this);
    const INT_PTR nResult = dlg.DoModal();
    if (nResult == IDOK) clr = dlg.GetColor();
    return nResult;
  }
  // The toolkit's own dialog starts from the selected colour as both the initial and the new one.
  CSolColorDlg dlg(clr, clr, this);
  const INT_PTR nResult = dlg.DoModal();
  if (nResult == IDOK) clr = dlg.m_clrNew;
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
    COLORREF clr = m_clrSelected;
    HWND hWnd = m_hWnd;
    // The button may be destroyed while the modal dialog runs: touch nothing of it then.
    if (RunCustomColorDialog(clr) == IDOK && ::IsWindow(hWnd)) {
      m_clrSelected = clr;
      if (HWND hParent = ::GetParent(hWnd))
        ::SendMessageW(hParent, MsgNotifyColorChangedFinally(), clr, lParam);
      PaintNow();
    }
    return 0;
  }
  return CSolButton::WindowProc(message, wParam, lParam);
}
