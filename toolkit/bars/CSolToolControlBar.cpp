#include "toolkit/bars/CSolToolControlBar.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "platform/mfc/base/CCriticalSection.h"
#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

IMPLEMENT_DYNAMIC(CSolToolControlBar, CSolControlBar)

BEGIN_MESSAGE_MAP(CSolToolControlBar, CSolControlBar)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CSolToolControlBar::g_bMenuTracking = FALSE;
UINT CSolToolControlBar::g_nMsgContinueTrackMenu =
    ::RegisterWindowMessageW(L"CSolToolControlBar::g_nMsgContinueTrackMenu");

namespace {

// What the menus ask of the bars.
class CToolBarMenuLink : public CSolMenuBarLink {
public:
  BOOL IsBarTrackingMenus() const override { return CSolToolControlBar::g_bMenuTracking; }
  void SetBarTrackingMenus(BOOL bOn) override { CSolToolControlBar::g_bMenuTracking = bOn; }
  void CancelAllMenuTracking() override { CSolToolControlBar::CancelAllMenuTracking(); }
  // No bar has buttons of its own whose menu could be open.
  BOOL IsPointOnOpenButton(POINT) const override { return FALSE; }
};

// The first bar makes the bars known: controls recognise a tool bar by its class, and the
// menus reach the bars through the link (unless another is installed already).
void RegisterBars() {
  static CToolBarMenuLink link;
  CSolToolkitClasses::Get().pToolControlBar = RUNTIME_CLASS(CSolToolControlBar);
  if (!CSolMenuBarLink::Installed()) CSolMenuBarLink::Installed() = &link;
}

}  // namespace

CSolToolControlBar::CSolToolControlBar() {
  RegisterBars();
  m_dwStyle = CBRS_TOP;
  m_nBarFlags |= kFixedMode;
}

CSize CSolToolControlBar::CalcDynamicLayout(int, DWORD nMode) {
  return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

CSolToolControlBar::~CSolToolControlBar() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CSolToolControlBar::Create(LPCWSTR lpszName, CWnd* pParent, UINT nID, DWORD dwStyle) {
  if (!pParent || !pParent->GetSafeHwnd()) return FALSE;
  m_dwStyle = dwStyle & CBRS_ALL;
  const DWORD dwWindowStyle = (dwStyle & ~CBRS_ALL) | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  CRect rc(0, 0, 0, 0);
  return CreateEx(0, nullptr, lpszName, dwWindowStyle, rc, pParent, nID);
}

CSize CSolToolControlBar::CalcFixedLayout(BOOL, BOOL) {
  int cy = 0;
  if (GetSafeHwnd()) {
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(h)) continue;
      CRect rc;
      ::GetWindowRect(h, &rc);
      cy = std::max<int>(cy, rc.Height());
    }
  }
  CRect rcParent(0, 0, 0, 0);
  if (CWnd* pParent = GetParent()) pParent->GetClientRect(&rcParent);
  return CSize(rcParent.Width(), cy + 4);
}

INT_PTR CSolToolControlBar::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  if (!GetSafeHwnd()) return -1;
  const HWND hChild = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  if (!hChild || hChild == m_hWnd) return -1;
  const int nID = ::GetDlgCtrlID(hChild);
  if (nID <= 0 || nID == 0xFFFF) return -1;
  LPCWSTR profile = g_CmdManager.Get() ? g_CmdManager->GetProfileNameForWindow(m_hWnd) : nullptr;
  CSolCmdItem* pCmd = profile ? g_CmdManager->GetCommand(profile, UINT(nID)) : nullptr;
  if (!pCmd) return -1;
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
      auto* copy = static_cast<LPWSTR>(std::malloc(n * sizeof(wchar_t)));
      if (copy) {
        std::wmemcpy(copy, text.GetString(), n);
        pTI->lpszText = copy;
      }
    }
  }
  return nID;
}

void CSolToolControlBar::OnUpdateCmdUI(CFrameWnd* pTargetFrame, BOOL bDisableIfNoHndler) {
  if (!GetSafeHwnd()) return;
  CCmdTarget* pTarget = pTargetFrame;
  if (!m_pDockSite) pTarget = GetOwner();
  if (!pTarget || !(GetStyle() & WS_VISIBLE)) return;
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CSolToolControlBar::CancelAllMenuTracking() {
  {
    CSingleLock lock(&BarListLock(), TRUE);
    g_bMenuTracking = FALSE;
  }
  // The flag is clear first: the menu's own closing asks the bars to stop again.
  if (CSolPopupMenuWnd::IsMenuTracking()) CSolPopupMenuWnd::CancelMenuTracking();
}

void CSolToolControlBar::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, g_PaintManager->GetColor(COLOR_3DFACE, this));
}

BOOL CSolToolControlBar::OnEraseBkgnd(CDC*) { return TRUE; }
