#include "toolkit/bars/CSolControlBar.h"

#include "toolkit/controls/dialog/SolControlBarRouting.h"

IMPLEMENT_DYNAMIC(CSolControlBar, CControlBar)

BEGIN_MESSAGE_MAP(CSolControlBar, CControlBar)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

CSolControlBar* BarOf(HWND hWnd) {
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? static_cast<CSolControlBar*>(pWnd) : nullptr;
}

// What the resizable dialogs ask of the bars around and inside them.
class CBarRouting : public CSolControlBarRouting {
public:
  BOOL IsControlBarWindow(CWnd* pWnd) override {
    return pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CSolControlBar));
  }
  BOOL ChildBarsPreTranslateMessage(CWnd* pWnd, MSG* pMsg) override {
    return CSolControlBar::ChildBarsPreTranslateMessage(pWnd, pMsg);
  }
  void ChildBarsIdleUpdate(CWnd* pWnd, BOOL bDisableIfNoHndler) override {
    CSolControlBar::ChildBarsIdleUpdate(pWnd, bDisableIfNoHndler);
  }
};

}  // namespace

CSolControlBar::CSolControlBar() {
  // The first bar makes the bars known to the dialogs (unless another routing is installed).
  static CBarRouting routing;
  if (!CSolControlBarRouting::Installed()) CSolControlBarRouting::Installed() = &routing;
}

CSolControlBar::~CSolControlBar() = default;

BOOL CSolControlBar::ChildBarsPreTranslateMessage(CWnd* pParent, MSG* pMsg) {
  if (!pParent || !pMsg || !::IsWindow(pParent->GetSafeHwnd())) return FALSE;
  const HWND hParent = pParent->m_hWnd;
  for (HWND hChild = ::GetWindow(hParent, GW_CHILD); hChild && ::IsWindow(hParent);) {
    // The next sibling is taken first: a bar may go away while it handles the message.
    const HWND hNext = ::GetWindow(hChild, GW_HWNDNEXT);
    if (CSolControlBar* pBar = BarOf(hChild))
      if (pBar->PreTranslateMessage(pMsg)) return TRUE;
    hChild = hNext;
  }
  return FALSE;
}

void CSolControlBar::ChildBarsIdleUpdate(CWnd* pParent, BOOL bDisableIfNoHndler) {
  if (!pParent || !::IsWindow(pParent->GetSafeHwnd())) return;
  const HWND hParent = pParent->m_hWnd;
  for (HWND hChild = ::GetWindow(hParent, GW_CHILD); hChild && ::IsWindow(hParent);) {
    const HWND hNext = ::GetWindow(hChild, GW_HWNDNEXT);
    if (CSolControlBar* pBar = BarOf(hChild)) pBar->IdleUpdateCmdUI(bDisableIfNoHndler);
    hChild = hNext;
  }
}

bool CSolControlBar::IdleUpdateCmdUI(BOOL bDisableIfNoHndler) {
  if (m_bDestroying) return true;
  if (!::IsWindow(GetSafeHwnd())) return false;
  m_bDestroying = true;
  const HWND hWnd = m_hWnd;
  OnUpdateCmdUI(GetDockSiteFrame(), bDisableIfNoHndler);
  // The update may have destroyed the bar: then the object is not touched again.
  if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this) m_bDestroying = false;
  return true;
}

void CSolControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CSolControlBar::OnDestroy() {
  m_bDestroying = true;
  CControlBar::OnDestroy();
}
