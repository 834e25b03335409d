#include "toolkit/controls/dialog/CSolResizableDialog.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CMenu.h"
#include "toolkit/controls/dialog/SolControlBarRouting.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/dialog/SolSystemMenu.h"

CSolControlBarRouting*& CSolControlBarRouting::Installed() {
  static CSolControlBarRouting* s_pRouting = nullptr;
  return s_pRouting;
}

namespace {

// The dialogs' system menu as a toolkit popup menu: filled from the window's own system
// menu through the command manager, so that a chosen command reaches the dialog as the
// WM_SYSCOMMAND it stands for.
class CSolSystemMenuPopupMenus : public CSolSystemMenuPopups {
public:
  BOOL IsMenuTracking() override { return CSolPopupMenuWnd::IsMenuTracking(); }
  void CancelMenuTracking() override { CSolPopupMenuWnd::CancelMenuTracking(); }
  int GetShadowSize() override {
    const CSolPopupMenuWnd probe;
    return probe.GetShadowSize();
  }
  BOOL TrackSystemMenu(CWnd* pOwner, HMENU hSysMenu, UINT nFlags, int x, int y) override {
    if (pOwner == nullptr || !pOwner->GetSafeHwnd() || hSysMenu == nullptr) return FALSE;
    auto* pPopup = new CSolPopupMenuWnd;
    // The menu belongs to the window: borrowed for the fill, never destroyed here.
    CMenu menu;
    menu.Attach(hSysMenu);
    const BOOL bFilled = pPopup->CreatePopupMenu(pOwner->m_hWnd) &&
                         pPopup->UpdateFromMenu(pOwner->m_hWnd, &menu, FALSE, TRUE, FALSE);
    menu.Detach();
    const CRect rcExclude(x, y, x, y);
    if (!bFilled || !pPopup->TrackPopupMenu(nFlags, x, y, &rcExclude)) {
      delete pPopup;
      return FALSE;
    }
    return TRUE;
  }
};

CSolSystemMenuPopupMenus g_systemMenuPopups;

// Installed with the dialogs themselves: every program that has a resizable dialog has the
// popup menus too.
const bool g_bSystemMenuInstalled = [] {
  if (CSolSystemMenuPopups::Installed() == nullptr) CSolSystemMenuPopups::Installed() = &g_systemMenuPopups;
  return true;
}();

}  // namespace

IMPLEMENT_DYNCREATE(CSolResizableDialog, CSolResDlg)

CSolResizableDialog::CSolResizableDialog() { m_nStateFlags |= kGripShown; }

CSolResizableDialog::CSolResizableDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CSolResizableDialogBase(nIDTemplate, pParentWnd) {
  m_nStateFlags |= kGripShown;
}

CSolResizableDialog::~CSolResizableDialog() = default;

void CSolResizableDialog::PreSubclassWindow() {
  CSolResizableDialogBase::PreSubclassWindow();
  m_bIdleUpdate = TRUE;
  EnableToolTips(TRUE);
}

BOOL CSolResizableDialog::PreTranslateMessage(MSG* pMsg) {
  CSolControlBarRouting* pBars = CSolControlBarRouting::Installed();
  if (pBars && GetSafeHwnd()) {
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
      const DWORD dwStyle = GetStyle();
      if ((dwStyle & WS_CHILD) && (dwStyle & WS_VISIBLE)) {
        CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
        if (pParent && pBars->IsControlBarWindow(pParent) && pParent->PreTranslateMessage(pMsg)) return TRUE;
      }
    }
    if (pBars->ChildBarsPreTranslateMessage(this, pMsg)) return TRUE;
  }
  return CSolResizableDialogBase::PreTranslateMessage(pMsg);
}

LRESULT CSolResizableDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) m_bIdleUpdate = FALSE;
  BOOL bIdle = FALSE;
  if (m_bIdleUpdate) {
    if (CWinApp* pApp = AfxGetApp()) {
      MSG msg = CWnd::GetCurrentMessageRecord();
      msg.message = message;
      bIdle = pApp->IsIdleMessage(&msg);
    }
  }
  HWND hWnd = m_hWnd;
  const LRESULT lResult = CSolResizableDialogBase::WindowProc(message, wParam, lParam);
  // The window may be gone now (destroyed by the message): then nothing is forwarded.
  if (bIdle && !m_bForwarding && ::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this &&
      m_bIdleUpdate) {
    if (CSolControlBarRouting* pBars = CSolControlBarRouting::Installed()) {
      m_bForwarding = TRUE;
      pBars->ChildBarsIdleUpdate(this, TRUE);
      m_bForwarding = FALSE;
    }
  }
  return lResult;
}

void CSolResizableDialog::OnOK() {
  if (GetStyle() & WS_CHILD) return;
  CSolResizableDialogBase::OnOK();
}

void CSolResizableDialog::OnCancel() {
  if (GetStyle() & WS_CHILD) return;
  CSolResizableDialogBase::OnCancel();
}
