// The bars' context menus: the record that tells the frame before and after the toolkit fills
// a bar menu, the list of a frame's bars, and the right-button menus of a docked bar.
#include <algorithm>
#include <vector>

#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniDockFrameWnd.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/bars/rules/BarFilterRules.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"

// Builds and tracks the bars' context menus, letting the frame take part. A right click or
// OnContextMenu reaches TrackBarsContextMenu, which creates the popup and has BuildBarsPopupMenu
// fill it. That step sends the target frame a POPUP_MENU_EVENT_DATA record before and after the
// filling; a nonzero answer to the first replaces the default list of bars. A negative coordinate
// given to the record is replaced by the cursor position, or by (0, 0) if that can't be read.
CSolControlBar::POPUP_MENU_EVENT_DATA::POPUP_MENU_EVENT_DATA(WORD nEventKind, CSolPopupMenuWnd* pPopup,
                                                             CWnd* pSource, CPoint ptScreen,
                                                             UINT nSourceMessage, CObject* pSourceObject)
    : m_nEventKind(nEventKind),
      m_pPopup(pPopup),
      m_pSource(pSource),
      m_nSourceMessage(nSourceMessage),
      m_pSourceObject(pSourceObject),
      m_pTargetFrame(nullptr),
      m_bPost(0),
      m_ptScreen(ptScreen) {
  if (ptScreen.x < 0 || ptScreen.y < 0) {
    POINT pt;
    m_ptScreen = ::GetCursorPos(&pt) ? CPoint(pt) : CPoint(0, 0);
  }
}

bool CSolControlBar::POPUP_MENU_EVENT_DATA::IsControlBarMenuListNotification() const {
  return m_nEventKind <= 6 || m_nEventKind == 11 || m_nEventKind == 14;
}

bool CSolControlBar::POPUP_MENU_EVENT_DATA::NotifyTarget(bool bPost) {
  m_bPost = bPost ? 1 : 0;
  // The target is sought in order: a control bar's dock site, then the source's parent frame, then
  // its plain parent window. For a floating bar's mini dock frame the search goes one frame
  // further up, as the mini frame is not the one to ask.
  if (m_pSource && m_pSource->IsKindOf(RUNTIME_CLASS(CControlBar)))
    m_pTargetFrame = static_cast<CControlBar*>(m_pSource)->m_pDockSite;
  if (!m_pTargetFrame && m_pSource && m_pSource->m_hWnd) {
    CFrameWnd* pFrame = m_pSource->GetParentFrame();
    if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
      pFrame = pFrame->GetParentFrame();
      if (!pFrame) return false;
    }
    m_pTargetFrame = pFrame ? static_cast<CWnd*>(pFrame) : m_pSource->GetParent();
  }
  if (!m_pTargetFrame || !m_pTargetFrame->m_hWnd) return false;
  // SendMessage returns only after the target is done, so passing a pointer to a record on the
  // caller's stack works; the target must not keep it.
  return ::SendMessageW(m_pTargetFrame->m_hWnd, g_nMsgConstructPopupMenu, WPARAM(this), 0) != 0;
}

bool CSolControlBar::BuildBarsPopupMenu(CFrameWnd* pFrame, CSolPopupMenuWnd* pPopup, WORD nEventKind,
                                        CWnd* pSource, UINT nSourceMessage, CObject* pSourceObject) {
  if (!pFrame || !pFrame->m_hWnd || !pPopup) return false;
  POPUP_MENU_EVENT_DATA data(nEventKind, pPopup, pSource, CPoint(-1, -1), nSourceMessage, pSourceObject);
  if (!data.NotifyTarget(false)) {
    std::vector<CSolControlBar*> bars;
    EnumerateFrameBars(nullptr, pFrame, bars, kv::toolkit::kBarAll);
    for (CSolControlBar* pBar : bars)
      if (IsBarListed(pBar)) pBar->AppendToPanelsMenu(pPopup);
  }
  // Sent even when the target filled the menu itself, and its answer is ignored. True therefore
  // means the notifications ran, not that the menu has items.
  data.NotifyTarget(true);
  return true;
}

bool CSolControlBar::AppendToPanelsMenu(CSolPopupMenuWnd* pPopup) {
  if (!pPopup || !(m_nBarFlags & kListInPanelsMenu) || !m_hWnd) return false;
  // The bar's own control ID serves as the item's command ID.
  return pPopup->ItemInsert(UINT(GetDlgCtrlID()), -1) != FALSE;
}

void CSolControlBar::OnUpdateBarCommand(CCmdUI* pCmdUI, bool bForce) {
  if (!pCmdUI) return;
  pCmdUI->Enable(TRUE);
  if (bForce || IsFixedDockStyle()) pCmdUI->SetCheck(m_hWnd && (GetStyle() & WS_VISIBLE) ? 1 : 0);
}

void CSolControlBar::RemoveFromBarList(CSolControlBar* pBar) {
  // The lock covers both the search and the erase, and is released on return. A bar that isn't in
  // the list is no error.
  CSingleLock lock(&BarListLock(), TRUE);
  std::vector<CSolControlBar*>& list = BarListForUpdate();
  auto it = std::find(list.begin(), list.end(), pBar);
  if (it != list.end()) list.erase(it);
}

// False means the click was not taken and the caller passes it to the base class. True means it
// was dealt with, even if no menu could be shown.
bool CSolControlBar::TrackBarsContextMenu(WORD nKind) {
  CFrameWnd* pFrame = GetDockSiteFrame();
  if (IsStandalone() || !pFrame || IsFrameInHelpMode(pFrame)) return false;
  POINT pt;
  if (!::GetCursorPos(&pt)) return true;
  CWnd* pOwner = GetOwner();
  if (!pOwner) pOwner = GetParent();
  auto* pPopup = new CSolPopupMenuWnd;
  if (!pPopup->CreatePopupMenu(pOwner ? pOwner->m_hWnd : nullptr)) {
    delete pPopup;
    return true;
  }
  // Kept in a local because the frame's handlers may destroy the bar while the menu is built;
  // IsWindow can then be asked without reading the member again.
  const HWND hWnd = m_hWnd;
  if (!BuildBarsPopupMenu(pFrame, pPopup, nKind, this, WM_RBUTTONUP, nullptr) ||
      pPopup->GetItemCount() == 0 || !::IsWindow(hWnd)) {
    delete pPopup;
    return true;
  }
  if (nKind == 1) {
    if (HWND hChild = ::GetWindow(hWnd, GW_CHILD)) ::SetFocus(hChild);
  } else if (pOwner && pOwner->m_hWnd) {
    ::SetFocus(pOwner->m_hWnd);
  }
  // The popup is deleted here only if tracking fails to start, as on the earlier failure paths;
  // after success this method leaves it alone.
  if (!pPopup->TrackPopupMenu(0x0800, pt.x, pt.y, nullptr, 0, nullptr, nullptr, FALSE)) delete pPopup;
  return true;
}

void CSolControlBar::OnContextMenu(CWnd*, CPoint point) {
  // From the keyboard (-1, -1) the menu opens at the cursor like a right click's.
  CPoint client = point;
  // OnRButtonUp expects client coordinates. The menu itself opens at the cursor, so the converted
  // point matters only if the base handler gets the click.
  if (point.x != -1 || point.y != -1) ScreenToClient(&client);
  OnRButtonUp(0, client);
}

void CSolControlBar::OnRButtonUp(UINT nFlags, CPoint point) {
  if (!TrackBarsContextMenu(1)) CControlBar::OnRButtonUp(nFlags, point);
}

void CSolControlBar::OnNcRButtonUp(UINT nHitTest, CPoint point) {
  if (!TrackBarsContextMenu(2)) CControlBar::OnNcRButtonUp(nHitTest, point);
}
