// The frame's side of docking: its bar list, its dock bars, docking and floating bars, showing
// and hiding them now or at the next idle layout.
#include <vector>

#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CDockContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniDockFrameWnd.h"

namespace {

// Pairs a dock bar's child id with the alignment bit that asks for that side.
struct DockSide
{
    UINT nID;
    DWORD dwAlign;
};
// The order in which sides are made and picked.
const DockSide kSides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
                           {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
                           {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                           {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};

}  // namespace

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // A bar is listed once at most, however often it is added.
    if (pBar && !m_listControlBars.Find(pBar))
        m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    if (POSITION pos = m_listControlBars.Find(pBar))
        m_listControlBars.RemoveAt(pos);
}

void CFrameWnd::DelayRecalcLayout(BOOL bNotify)
{
    // Flags are only added, so a request without notification does not cancel an earlier one that
    // asked for it.
    m_nIdleFlags |= idleLayout | (bNotify ? idleNotify : 0);
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    for (const DockSide& side : kSides) {
        // Sides that already have their bar are passed over, so a later call can add further
        // sides.
        if (!(dwDockStyle & side.dwAlign) || GetControlBar(side.nID))
            continue;
        auto* pDock = new CDockBar;
        if (!pDock->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | side.dwAlign,
                           side.nID)) {
            delete pDock;
            continue;
        }
        // Set only after creation succeeded; until then the bar is owned here and deleted by hand
        // on failure.
        pDock->m_bAutoDelete = TRUE;
    }
    m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    if (!pBar)
        return;
    CDockBar* pDock = nullptr;
    for (const DockSide& side : kSides) {
        // With an id, only that side matches and the bar's own dock style is not asked. With 0,
        // the first side in table order that the bar allows and that has a dock bar wins: a bar
        // allowing left and top goes to the top if that dock bar exists.
        if (nDockBarID ? side.nID != nDockBarID : !(pBar->m_dwDockStyle & side.dwAlign))
            continue;
        CControlBar* p = GetControlBar(side.nID);
        if (p && p->IsKindOf(RUNTIME_CLASS(CDockBar))) {
            pDock = static_cast<CDockBar*>(p);
            break;
        }
    }
    // If no side matched, pDock is null and the overload returns without changing anything.
    DockControlBar(pBar, pDock, lpRect);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect)
{
    if (!pBar || !pDockBar || !pDockBar->m_hWnd)
        return;
    // The first docking ties the bar to this frame and lists it; a bar that already has a site
    // keeps it.
    if (!pBar->m_pDockSite) {
        pBar->m_pDockSite = this;
        AddControlBar(pBar);
    }
    pDockBar->DockControlBar(pBar, lpRect);
}

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD dwStyle)
{
    CRuntimeClass* pClass = m_pFloatingFrameClass ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
    // Checked before the object is made, because the static_cast below depends on it.
    if (!pClass->IsDerivedFrom(RUNTIME_CLASS(CMiniDockFrameWnd)))
        return nullptr;
    CObject* pObject = pClass->CreateObject();
    if (!pObject)
        return nullptr;
    auto* pFrame = static_cast<CMiniDockFrameWnd*>(pObject);
    // A floating frame that fails to create has deleted itself.
    return pFrame->Create(this, dwStyle) ? pFrame : nullptr;
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    // A bar that already floats keeps its frame, and dwStyle is not used.
    if (pBar->IsFloating()) {
        if (CWnd* pMini = pBar->GetParentFrame())
            pMini->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    if (!pBar->m_pDockSite) {
        pBar->m_pDockSite = this;
        AddControlBar(pBar);
    }
    CDockContext* pContext = pBar->m_pDockContext;
    // The docked place is recorded before the move, since afterwards m_pDockBar and the window
    // rectangle belong to the floating frame.
    if (pContext && pBar->m_pDockBar) {
        pContext->m_uMRUDockID = UINT(pBar->m_pDockBar->GetDlgCtrlID());
        pBar->GetWindowRect(&pContext->m_rectMRUDockPos);
    }
    CMiniDockFrameWnd* pFrame = CreateFloatingFrame(dwStyle);
    // The bar has not been moved yet, so on failure it stays docked where it was.
    if (!pFrame)
        return;
    pFrame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CString title;
    pBar->GetWindowText(title);
    pFrame->SetWindowText(title.GetString());
    pFrame->m_wndDockBar.DockControlBar(pBar);
    pFrame->RecalcLayout();
    // A hidden bar gets a hidden frame, which ShowControlBar can reveal later.
    if (pBar->IsVisible())
        pFrame->ShowWindow(SW_SHOWNOACTIVATE);
    if (pContext) {
        pContext->m_ptMRUFloatPos = point;
        pContext->m_dwMRUFloatStyle = dwStyle;
    }
    // Closes the gap the bar left in this frame.
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    // The layout belongs to the frame the bar docks in, which need not be the one this was called
    // on.
    CFrameWnd* pFrame = pBar->GetDockingFrame();
    if (!pFrame)
        pFrame = this;
    if (bDelay) {
        pBar->DelayShow(bShow);
        pFrame->DelayRecalcLayout();
    } else {
        // Changes visibility only; the zero position and size are ignored because of the flags.
        pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE |
                               (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        pBar->DelayShow(bShow);  // nothing left pending
        pFrame->RecalcLayout();
    }
    if (pBar->IsFloating()) {
        CFrameWnd* pMini = pBar->GetParentFrame();
        if (pMini && pMini != pFrame && pMini->m_hWnd) {
            // With two bars in one floating frame, hiding the first leaves a count of 1 and the
            // frame stays; hiding the second gives 0 and the frame is hidden too.
            const int nVisible = pBar->m_pDockBar->GetDockedVisibleCount();
            if (bShow && nVisible > 0) {
                pMini->RecalcLayout();
                pMini->ShowWindow(SW_SHOWNOACTIVATE);
            } else if (!bShow && nVisible == 0) {
                pMini->ShowWindow(SW_HIDE);
            }
        }
    }
}

void CFrameWnd::UpdateFloatingFrames(WPARAM wParam)
{
    // The frames are collected first: an update may create or destroy bars.
    std::vector<HWND> frames;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (!pBar->m_hWnd || !pBar->IsFloating())
            continue;
        CFrameWnd* pMini = pBar->GetParentFrame();
        if (!pMini || pMini == this || !pMini->m_hWnd)
            continue;
        // Several bars can share a floating frame, which should get one update, not one for each
        // bar.
        bool seen = false;
        for (HWND h : frames)
            seen = seen || h == pMini->m_hWnd;
        if (!seen)
            frames.push_back(pMini->m_hWnd);
    }
    // Handles are kept instead of pointers so that each frame can be looked up again: one
    // destroyed by an earlier update is no longer found and is skipped.
    for (HWND h : frames) {
        CWnd* pMini = CWnd::FromHandlePermanent(h);
        if (pMini && ::IsWindow(h) && ::IsWindowVisible(h))
            pMini->SendMessageToDescendants(WM_IDLEUPDATECMDUI, wParam, 0, TRUE, TRUE);
    }
}
