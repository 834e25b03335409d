/*
 * Puts an MDI child's icon and its caption buttons into a menu bar. Both button classes find their
 * child through GetMdiChildHwnd: a stored handle while its window lives, otherwise the active
 * child of the MDI client. The document button turns that child into an icon, a command target and
 * a system menu popup. The caption group keeps no rectangles of its own: it asks the menu bar for
 * a fresh layout whenever it measures, paints or looks up a point. A click takes two OnClick
 * calls, the press and the release, linked by m_nPressedSub.
 */
#include "toolkit/bars/CSolBarMdiButtons.h"

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CMenu.h"
#include "toolkit/bars/CSolMenuControlBar.h"
#include "toolkit/bars/rules/MdiButtonRules.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

IMPLEMENT_DYNCREATE(CSolBarMdiDocButton, CSolBarButton)
IMPLEMENT_DYNCREATE(CSolBarMdiRightButton, CSolBarMdiDocButton)

namespace {

// Answers null for a missing bar or one that is not a menu bar, so callers must test the result.
// The run-time class check has to come first, because static_cast checks nothing itself.
CSolMenuControlBar* MenuBarOf(CSolToolControlBar* pBar) {
  return pBar && pBar->IsKindOf(RUNTIME_CLASS(CSolMenuControlBar)) ? static_cast<CSolMenuControlBar*>(pBar)
                                                                   : nullptr;
}

kv::toolkit::IntRect ToInt(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The sub-button kinds in the order a point is looked up and their rectangles in a layout.
kv::toolkit::MdiCaptionRects RectsOf(const CSolMenuControlBar::MdiButtonsLayout& l) {
  // Filled by position: close, maximise, restore, minimise, help. The rectangle table in
  // OnToolHitTest has another order, as it is indexed by hit code.
  return {ToInt(l.m_rcClose), ToInt(l.m_rcMaximize), ToInt(l.m_rcRestore), ToInt(l.m_rcMinimize),
          ToInt(l.m_rcHelp)};
}

}  // namespace

// ---- the document button -------------------------------------------------------------------

CSolBarMdiDocButton::CSolBarMdiDocButton(CSolToolControlBar* pBar, UINT nCmdID, DWORD dwStyle)
    : CSolBarButton(pBar, nCmdID, dwStyle & ~DWORD(TBBS_DISABLED)), m_hWndMdiChild(nullptr) {}

CSolBarMdiDocButton::~CSolBarMdiDocButton() { m_icon.Empty(); }

// The disabled bit is masked on writing as well as here, because IsDisabled tests m_dwStyle
// directly and does not go through GetStyle.
DWORD CSolBarMdiDocButton::GetStyle() const { return CSolBarButton::GetStyle() & ~DWORD(TBBS_DISABLED); }

void CSolBarMdiDocButton::SetStyle(DWORD dwStyle) {
  // For example, 0x00040001 is passed on as 0x00000001: the separator bit stays, the disabled bit
  // goes.
  CSolBarButton::SetStyle(dwStyle & ~DWORD(TBBS_DISABLED));
}

void CSolBarMdiDocButton::ModifyStyle(DWORD dwAdd, DWORD dwRemove) {
  // Putting the bit into dwRemove also asks the base to clear one that is already set, even when
  // the caller changes nothing else.
  CSolBarButton::ModifyStyle(dwAdd & ~DWORD(TBBS_DISABLED), dwRemove | TBBS_DISABLED);
}

HWND CSolBarMdiDocButton::GetMdiChildHwnd() const {
  // A stored child is answered even while hidden; only the active child found below has to be
  // visible. A stored handle whose window is gone falls through to the active child.
  if (m_hWndMdiChild && ::IsWindow(m_hWndMdiChild)) return m_hWndMdiChild;
  CSolMenuControlBar* pBar = MenuBarOf(m_pBar);
  if (!pBar || !pBar->m_hWnd) return nullptr;
  HWND hClient = nullptr;
  CFrameWnd* pFrame = pBar->GetDockSiteFrame();
  // An MDI frame knows its client window; with another kind of frame, or none, the bar searches
  // for one itself.
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
    hClient = static_cast<CMDIFrameWnd*>(pFrame)->m_hWndMDIClient;
  else
    hClient = pBar->FindMdiClient();
  if (!hClient || !::IsWindow(hClient)) return nullptr;
  // This answers the active child whether or not it is maximised; the lParam that could report
  // that state is left 0.
  const HWND hChild = HWND(::SendMessageW(hClient, WM_MDIGETACTIVE, 0, 0));
  if (!hChild || !::IsWindowVisible(hChild)) return nullptr;
  return hChild;
}

HWND CSolBarMdiDocButton::SetMdiChildHwnd(HWND hWnd) {
  const HWND old = m_hWndMdiChild;
  // Setting the same handle again keeps the cached icon.
  if (old != hWnd) {
    m_hWndMdiChild = hWnd;
    m_icon.Empty();
  }
  return old;
}

void CSolBarMdiDocButton::LoadMdiChildIcon(HWND hWndChild, CSolCmdIcon& icon) {
  icon.Empty();
  if (!hWndChild || !::IsWindow(hWndChild)) return;
  // Each source is asked only while none before it gave an icon. The class icons come last because
  // all windows of the class share them.
  HICON hIcon = HICON(::SendMessageW(hWndChild, CSolControlBar::g_nMsgQueryIcon, 0, 0));
  if (!hIcon) hIcon = HICON(::SendMessageW(hWndChild, WM_GETICON, ICON_SMALL, 0));
  if (!hIcon) hIcon = HICON(::SendMessageW(hWndChild, WM_GETICON, ICON_BIG, 0));
  if (!hIcon) hIcon = HICON(::GetClassLongPtrW(hWndChild, GCLP_HICONSM));
  if (!hIcon) hIcon = HICON(::GetClassLongPtrW(hWndChild, GCLP_HICON));
  if (!hIcon) return;
  CSolCmdIcon wrapped(hIcon, FALSE);
  icon.AssignScaled(wrapped, 16, 16);
  wrapped.Empty();
}

CSolCmdIcon* CSolBarMdiDocButton::GetCmdIcon() const {
  // The cache counts only for a stored child that is still alive. Without one the icon is loaded
  // again at each call, since the active child may have changed.
  if (m_hWndMdiChild && ::IsWindow(m_hWndMdiChild) && !m_icon.IsEmpty()) return &m_icon;
  const HWND hChild = GetMdiChildHwnd();
  if (!hChild) return nullptr;
  // A stored handle that differs from hChild belongs to a dead window, as a live one would have
  // been answered. Forgetting it keeps a later window that reuses the handle value from being
  // taken for the child.
  if (hChild != m_hWndMdiChild) m_hWndMdiChild = nullptr;
  LoadMdiChildIcon(hChild, m_icon);
  return m_icon.IsEmpty() ? nullptr : &m_icon;
}

CWnd* CSolBarMdiDocButton::GetCmdTargetWnd() const {
  const HWND hChild = GetMdiChildHwnd();
  if (!hChild) return nullptr;
  // Without a permanent object FromHandle answers a temporary one, so callers must not keep the
  // pointer beyond the current message.
  if (CWnd* p = CWnd::FromHandlePermanent(hChild)) return p;
  return CWnd::FromHandle(hChild);
}

CSize CSolBarMdiDocButton::CalculateLayout(CDC*, CSize, bool) {
  CSolCmdIcon* pIcon = GetCmdIcon();
  const bool hasIcon = pIcon && !pIcon->IsEmpty();
  const CSize s = hasIcon ? pIcon->GetSize() : CSize(16, 16);
  const kv::toolkit::IntSize r = kv::toolkit::MdiDocButtonSize(hasIcon, {s.cx, s.cy});
  return CSize(r.cx, r.cy);
}

bool CSolBarMdiDocButton::InsertToPopupMenu(CSolPopupMenuWnd* pPopup) {
  const HWND hChild = GetMdiChildHwnd();
  // FALSE fetches the child's own system menu instead of resetting it; the menu still belongs to
  // the window.
  HMENU hSys = hChild ? ::GetSystemMenu(hChild, FALSE) : nullptr;
  if (!pPopup || !hSys) return false;
  CString text;
  if (!g_ResourceManager->LoadString(text, 30003) || text.IsEmpty()) text = L"Active document";
  CSolCmdIcon* pIcon = GetCmdIcon();
  // Position -1 appends, and the new item's popup is then fetched at GetItemCount() - 1, so
  // nothing may be inserted in between.
  if (!pPopup->ItemInsert(UINT(-1), -1, text, pIcon && !pIcon->IsEmpty() ? pIcon->GetIcon() : nullptr))
    return false;
  CSolPopupMenuWnd* pSub = pPopup->ItemGetPopup(pPopup->GetItemCount() - 1);
  bool filled = false;
  if (pSub) {
    CMenu menu;
    // The CMenu only borrows the handle: without the Detach below, its destructor would destroy
    // the child's system menu.
    menu.Attach(hSys);
    filled = pSub->UpdateFromMenu(m_pBar->m_hWnd, &menu, FALSE) != FALSE;
    menu.Detach();
    pSub->SetCmdTargetToAllItems(hChild);
  }
  pPopup->ItemInsert(0, -1);
  return filled;
}

UINT CSolBarMdiDocButton::OnTrackPopup(CPoint pt, bool bSelectAny, bool bExtra) {
  if (!IsBarAlive() || m_pBar->IsStretchedInRow()) return UINT(-1);
  CSolMenuControlBar* pBar = MenuBarOf(m_pBar);
  if (!pBar) return CSolBarButton::OnTrackPopup(pt, bSelectAny, bExtra);
  const int index = pBar->GetButtonIndex(this);
  // A request for the menu that is already open ends here, before the cancel below would close it.
  if (CSolToolControlBar::g_bButtonMenuOpen && index == pBar->GetMenuButtonIndex()) return UINT(-1);
  CSolToolControlBar::CancelAllMenuTracking();
  if (pBar->IsFloating())
    if (CFrameWnd* pFrame = pBar->GetParentFrame()) pFrame->BringWindowToTop();
  const HWND hChild = GetMdiChildHwnd();
  if (!hChild) return UINT(-1);
  const bool rtl = (::GetWindowLongW(hChild, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  UINT align = 4;
  // A left dock gives 1 and a right dock 3, swapped when the child is laid out right to left; the
  // bottom gives 6 and everything else keeps 4. bExtra then adds 0x8000, so a bottom dock ends
  // with 0x8006.
  switch (pBar->GetDockBarID()) {
    case AFX_IDW_DOCKBAR_LEFT:
      align = rtl ? 3 : 1;
      break;
    case AFX_IDW_DOCKBAR_RIGHT:
      align = rtl ? 1 : 3;
      break;
    case AFX_IDW_DOCKBAR_BOTTOM:
      align = 6;
      break;
    default:
      break;
  }
  if (bExtra) align |= 0x8000;
  CRect rc = m_rect;
  pBar->ClientToScreen(&rc);
  const POINT centre = rc.CenterPoint();
  pBar->SetTrackedButton(index);
  // The handle is kept because the bar may be destroyed while the popup opens. In that case
  // neither pBar nor this button, which the bar owns, may be touched afterwards.
  const HWND hBar = pBar->m_hWnd;
  const BOOL opened = pBar->OpenSystemMenuPopup(CWnd::FromHandle(hChild), &centre, true, &rc, align, true);
  if (!::IsWindow(hBar)) return UINT(-1);
  if (opened)
    pBar->m_nKeyFlags |= CSolMenuControlBar::kSystemMenuOpen;
  else
    pBar->m_nKeyFlags &= ~CSolMenuControlBar::kSystemMenuOpen;
  CSolToolControlBar::g_bButtonMenuOpen = TRUE;
  return UINT(-1);
}

// ---- the caption-button group --------------------------------------------------------------

CSolBarMdiRightButton::CSolBarMdiRightButton(CSolToolControlBar* pBar, UINT nCmdID, DWORD dwStyle)
    : CSolBarMdiDocButton(pBar, nCmdID, dwStyle) {}

CSize CSolBarMdiRightButton::CalculateLayout(CDC*, CSize sizeDefault, bool bHorz) {
  CSolMenuControlBar* pBar = MenuBarOf(m_pBar);
  CSolMenuControlBar::MdiButtonsLayout layout;
  // Without a layout the flags go in as 0, so the size rule sees a group with no parts.
  const bool valid = pBar && pBar->GetMdiButtonsLayout(layout, this, bHorz);
  const kv::toolkit::IntSize s = kv::toolkit::MdiCaptionButtonLayoutSize(
      valid ? layout.m_nFlags : 0, {layout.m_cxTotal, layout.m_cyTotal}, {sizeDefault.cx, sizeDefault.cy},
      bHorz);
  m_size = CSize(s.cx, s.cy);
  return m_size;
}

int CSolBarMdiRightButton::HitSubButton(CPoint pt) const {
  CSolMenuControlBar* pBar = MenuBarOf(m_pBar);
  if (!pBar) return 0;
  // No caller passes a direction, so it comes from kVerticalLayout. Paint uses its bHorz instead;
  // the two must agree for a click to land on the part that was drawn.
  const bool horz = !(m_nFlags & kVerticalLayout);
  CSolMenuControlBar::MdiButtonsLayout layout;
  if (!pBar->GetMdiButtonsLayout(layout, const_cast<CSolBarMdiRightButton*>(this), horz)) return 0;
  layout.LayoutRects(m_rect, horz);
  return int(kv::toolkit::HitMdiCaption(RectsOf(layout), {pt.x, pt.y}));
}

void CSolBarMdiRightButton::Paint(CDC* pDC, bool bHorz) {
  CSolMenuControlBar* pBar = MenuBarOf(m_pBar);
  if (!pDC || !pBar || !IsVisible() || m_rect.IsRectEmpty()) return;
  CSolMenuControlBar::MdiButtonsLayout layout;
  if (!pBar->GetMdiButtonsLayout(layout, this, bHorz)) return;
  layout.LayoutRects(m_rect, bHorz);
  // The start value lies far off the bar: if GetCursorPos fails, no part is drawn hot or pressed.
  POINT cursor = {-32000, -32000};
  if (::GetCursorPos(&cursor)) pBar->ScreenToClient(&cursor);
  using H = kv::toolkit::MdiCaptionHit;
  const struct {
    const CRect* rc;
    H hit;
  } parts[] = {{&layout.m_rcHelp, H::kHelp},
               {&layout.m_rcRestore, H::kRestore},
               {&layout.m_rcMinimize, H::kMinimize},
               {&layout.m_rcMaximize, H::kMaximize},
               {&layout.m_rcClose, H::kClose}};
  for (const auto& part : parts) {
    if (part.rc->IsRectEmpty()) continue;
    const bool inside = part.rc->PtInRect(cursor) != FALSE;
    // Hover and pressed are states of the whole group; combining them with the cursor test limits
    // them to one part. With the cursor over close, only close is drawn pressed.
    CSolPaintManager::PaintPushButtonData data(this, bHorz, *part.rc, L"", nullptr, true, IsHover() && inside,
                                               IsPressed() && inside, false, !IsDisabled(), false, false,
                                               false, 0, nullptr, false,
                                               kv::toolkit::MdiCaptionCommand(part.hit), false);
    g_PaintManager->PaintPushButton(*pDC, data);
  }
}

void CSolBarMdiRightButton::OnClick(CPoint pt, bool bDown) {
  CSolMenuControlBar* pBar = MenuBarOf(m_pBar);
  if (!pBar || pBar->IsStretchedInRow()) return;
  const int sub = HitSubButton(pt);
  if (bDown) {
    // A press between the parts stores 0, which also wipes an earlier press that never got its
    // release.
    m_nPressedSub = sub;
    return;
  }
  // Only a release on the sub-button the press started on acts.
  const int pressed = m_nPressedSub;
  // Cleared before the exits below, so one press serves at most one release. A press on 5 (close)
  // released on 3 (minimise) does nothing.
  m_nPressedSub = 0;
  if (sub == 0 || sub != pressed) return;
  const HWND hChild = GetMdiChildHwnd();
  if (!hChild) return;
  const kv::toolkit::MdiCaptionClick click =
      kv::toolkit::MdiCaptionClickAction(kv::toolkit::MdiCaptionHit(sub));
  // Restoring is asked of the MDI client, the child's parent, with the child in wParam; system
  // commands go to the child itself. Both are posted, so they are handled after this click and not
  // within it.
  if (click.mdiRestore) {
    ::PostMessageW(::GetParent(hChild), WM_MDIRESTORE, WPARAM(hChild), 0);
  } else if (click.sysCommand) {
    POINT screen = pt;
    pBar->ClientToScreen(&screen);
    ::PostMessageW(hChild, WM_SYSCOMMAND, click.sysCommand, MAKELPARAM(screen.x, screen.y));
  }
  if (click.hideButtons) {
    SetVisible(false);
    if (pBar->GetButtonsCount() > 0) {
      CSolBarButton* pFirst = pBar->GetButton(0);
      // The caption group derives from the document button, so the first class test alone would
      // accept both; the second one excludes the group.
      if (pFirst && pFirst->IsVisible() && pFirst->IsKindOf(RUNTIME_CLASS(CSolBarMdiDocButton)) &&
          !pFirst->IsKindOf(RUNTIME_CLASS(CSolBarMdiRightButton)))
        pFirst->SetVisible(false);
    }
    pBar->Invalidate();
  }
}

bool CSolBarMdiRightButton::InsertToPopupMenu(CSolPopupMenuWnd* pPopup) {
  CSolMenuControlBar* pBar = MenuBarOf(m_pBar);
  CSolMenuControlBar::MdiButtonsLayout layout;
  if (!pPopup || !pBar || !pBar->GetMdiButtonsLayout(layout, this, true)) return false;
  const HWND hChild = layout.m_pWndMdiChild->m_hWnd;
  const int count = pPopup->GetItemCount();
  // Id 0 marks a separator. One is added only after a real item, so it never comes first or
  // doubled here.
  if (count > 0 && pPopup->ItemGetCmdID(count - 1) != 0) pPopup->ItemInsert(0, -1);
  using namespace kv::toolkit::mdibtn;
  if (layout.m_nFlags & kHelp) pPopup->ItemInsert(SC_CONTEXTHELP, -1, nullptr, nullptr, hChild);
  if (layout.m_nFlags & kMinimizeRestore) {
    pPopup->ItemInsert(SC_MINIMIZE, -1, nullptr, nullptr, hChild);
    pPopup->ItemInsert(SC_RESTORE, -1, nullptr, nullptr, hChild);
  }
  // Restore is already listed when kMinimizeRestore is set, so this entry is then SC_MAXIMIZE;
  // with kMaximize alone it is SC_RESTORE.
  if (layout.m_nFlags & kMaximize)
    pPopup->ItemInsert((layout.m_nFlags & kMinimizeRestore) ? SC_MAXIMIZE : SC_RESTORE, -1, nullptr, nullptr,
                       hChild);
  if (layout.m_nFlags & kClose) pPopup->ItemInsert(SC_CLOSE, -1, nullptr, nullptr, hChild);
  return true;
}

INT_PTR CSolBarMdiRightButton::OnToolHitTest(CPoint pt, TOOLINFOW* pTI) {
  const int sub = HitSubButton(pt);
  if (sub == 0) return -1;
  const UINT tipId = kv::toolkit::MdiCaptionTipId(kv::toolkit::MdiCaptionHit(sub));
  if (pTI) {
    CSolMenuControlBar* pBar = MenuBarOf(m_pBar);
    const bool horz = !(m_nFlags & kVerticalLayout);
    CSolMenuControlBar::MdiButtonsLayout layout;
    if (pBar && pBar->GetMdiButtonsLayout(layout, this, horz)) {
      layout.LayoutRects(m_rect, horz);
      // Indexed by hit code: 1 help, 2 restore, 3 minimise, 4 maximise, 5 close. Code 0 has
      // already returned, so the null entry is not read.
      const CRect* rects[] = {
          nullptr,          &layout.m_rcHelp, &layout.m_rcRestore, &layout.m_rcMinimize, &layout.m_rcMaximize,
          &layout.m_rcClose};
      pTI->rect = *rects[sub];
    }
    CString text;
    g_ResourceManager->LoadString(text, tipId);
    SetToolInfoText(pTI, text);
  }
  return INT_PTR(tipId);
}

// Null skips the filling of the tool info; the tip's string id doubles as the help hit, and -1
// still means no part.
int CSolBarMdiRightButton::OnHelpHitTest(CPoint pt) { return int(OnToolHitTest(pt, nullptr)); }
