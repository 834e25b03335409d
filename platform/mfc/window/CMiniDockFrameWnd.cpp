/*
 * Makes, sizes and hides the floating window around a dock bar and sends caption clicks to the
 * docked bar's drag code. Create makes the frame at zero size, then the dock bar inside it;
 * RecalcLayout asks that bar for its size and fits the frame to it. Caption presses and double
 * clicks go to the bar's docking context when exactly one bar is docked and has one, and otherwise
 * take the normal frame handling.
 */
#include "platform/mfc/window/CMiniDockFrameWnd.h"

#include <algorithm>

#include "platform/mfc/window/CDockContext.h"

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
ON_WM_CLOSE()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONDBLCLK()
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE), m_pDeletedFlag(nullptr) {}

BOOL CMiniDockFrameWnd::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!CMiniFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // The bars draw their own edges.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle)
{
    bool deleted = false;
    // A failed creation can destroy the window, and through PostNcDestroy the object, before
    // CreateEx returns. The flag lives on the stack, so it can still be read then; once it is set
    // no member may be touched.
    m_pDeletedFlag = &deleted;
    const BOOL ok = CMiniFrameWnd::CreateEx(
        0, nullptr, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pParent);
    if (deleted)
        return FALSE;
    // The pointer must not outlive the local it points to: a later PostNcDestroy would write
    // through it.
    m_pDeletedFlag = nullptr;
    if (!ok) {
        delete this;
        return FALSE;
    }
    // The floating dock bar belongs to the docking frame, not to this one.
    if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        m_wndDockBar.m_pDockSite = static_cast<CFrameWnd*>(pParent);
    if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | (dwBarStyle & CBRS_ALL), AFX_IDW_DOCKBAR_FLOAT)) {
        // The window exists by now, so destroying it is what ends the object; a delete here would
        // be a second one.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

void CMiniDockFrameWnd::PostNcDestroy()
{
    if (m_pDeletedFlag)
        *m_pDeletedFlag = true;
    CMiniFrameWnd::PostNcDestroy();
}

void CMiniDockFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd || !m_wndDockBar.m_hWnd || m_bInRecalcLayout)
        return;
    // Resizing below can bring a new layout request; the guard makes that one return at once.
    m_bInRecalcLayout = TRUE;
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    m_wndDockBar.m_bLayoutQuery = FALSE;
    m_wndDockBar.m_rectLayout.SetRectEmpty();
    CSize size = m_wndDockBar.CalcFixedLayout(FALSE, TRUE);
    size.cx = std::max<LONG>(size.cx, 1);
    size.cy = std::max<LONG>(size.cy, 1);
    // The size wanted is that of the client area. If borders take 3 pixels at the sides and bottom
    // and the caption 20 on top, 100 by 30 grows to 106 by 53.
    CRect rc(0, 0, size.cx, size.cy);
    ::AdjustWindowRectEx(&rc, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndDockBar.MoveWindow(0, 0, size.cx, size.cy, TRUE);
    m_bInRecalcLayout = FALSE;
}

CControlBar* CMiniDockFrameWnd::SingleBar() const
{
    if (m_wndDockBar.GetDockedCount() != 1)
        return nullptr;
    for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); i++)
        if (CControlBar* pBar = m_wndDockBar.GetDockedControlBar(int(i)))
            return pBar;
    return nullptr;
}

void CMiniDockFrameWnd::OnClose()
{
    // Closing a floating frame hides its bars; the bars stay where they are.
    CFrameWnd* pSite = m_wndDockBar.m_pDockSite;
    for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); i++) {
        if (CControlBar* pBar = m_wndDockBar.GetDockedControlBar(int(i))) {
            if (pSite)
                pSite->ShowControlBar(pBar, FALSE, FALSE);
            else
                pBar->ShowWindow(SW_HIDE);
        }
    }
    // The base handler is not called, so the window survives and can be shown again.
    ShowWindow(SW_HIDE);
}

void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    CControlBar* pBar = nHitTest == HTCAPTION ? SingleBar() : nullptr;
    if (pBar && pBar->m_pDockContext) {
        pBar->m_pDockContext->StartDrag(point);
        return;
    }
    CMiniFrameWnd::OnNcLButtonDown(nHitTest, point);
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint point)
{
    CControlBar* pBar = nHitTest == HTCAPTION ? SingleBar() : nullptr;
    if (pBar && pBar->m_pDockContext) {
        pBar->m_pDockContext->ToggleDocking();
        return;
    }
    CMiniFrameWnd::OnNcLButtonDblClk(nHitTest, point);
}
