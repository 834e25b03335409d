/*
 * Gives a bar its strip of the frame's client area and keeps its ties to the frame and the dock
 * bar. A bar joins its parent frame's list when it is created and leaves it in the destructor. On
 * WM_SIZEPARENT it settles any pending show or hide, asks CalcDynamicLayout for a size and cuts
 * that strip off the rectangle in the layout structure. What remains is for the next window, so
 * the order in which bars are asked decides which lies outermost. Idle updates find the frame that
 * handles the commands and pass it to OnUpdateCmdUI.
 */
#include "platform/mfc/window/CControlBar.h"

#include <algorithm>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CDockContext.h"
#include "platform/mfc/window/CFrameWnd.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_pDockSite(nullptr), m_pDockBar(nullptr), m_pDockContext(nullptr), m_dwDockStyle(0), m_nStateFlags(0),
      m_bAutoDelete(FALSE), m_cxLeftBorder(0), m_cxRightBorder(0), m_cyTopBorder(0), m_cyBottomBorder(0),
      m_dwStyle(0)
{
}

CControlBar::~CControlBar()
{
    // Done first, so that neither the dock bar nor the frame is left with a pointer to a freed
    // bar. The dock context is made by EnableDocking and owned by the bar.
    DetachFromDockSite();
    delete m_pDockContext;
    m_pDockContext = nullptr;
}

void CControlBar::DetachFromDockSite()
{
    if (m_pDockBar) {
        // The member is cleared before the call, so code reached from the dock bar already finds
        // this bar undocked.
        CDockBar* pDockBar = m_pDockBar;
        m_pDockBar = nullptr;
        // Only the entry goes: the dock bar must not lay out a bar that no longer exists.
        pDockBar->RemoveBarEntryOnly(this);
    }
    if (m_pDockSite) {
        m_pDockSite->RemoveControlBar(this);
        m_pDockSite = nullptr;
    }
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // A bar created in a frame belongs to that frame's bar list.
    CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    // A dock site set before creation is kept, and the bar is not added to a list again. With a
    // parent that is not a frame, m_pDockSite stays null.
    if (!m_pDockSite && pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        m_pDockSite = static_cast<CFrameWnd*>(pParent);
        m_pDockSite->AddControlBar(this);
    }
    return 0;
}

void CControlBar::OnDestroy()
{
    CWnd::OnDestroy();
}

void CControlBar::PostNcDestroy()
{
    // No member may be touched after this. A bar that lives on the stack or inside another object
    // must keep m_bAutoDelete FALSE.
    if (m_bAutoDelete)
        delete this;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    return CSize(0, 0);
}

CSize CControlBar::CalcDynamicLayout(int, DWORD nMode)
{
    // The length is ignored and only two mode bits are passed on, so a derived bar that overrides
    // just CalcFixedLayout is still sized correctly by OnSizeParent.
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

BOOL CControlBar::IsVisible() const
{
    // The hide request is tested first because the window keeps WS_VISIBLE until the layout
    // carries the request out.
    if (!m_hWnd || (m_nStateFlags & delayHide))
        return FALSE;
    return (GetStyle() & WS_VISIBLE) != 0 || (m_nStateFlags & delayShow) != 0;
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    if (!m_pDockContext)
        m_pDockContext = new CDockContext(this);
}

BOOL CControlBar::IsFloating() const
{
    return m_pDockBar && m_pDockBar->m_bFloating;
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    if (m_pDockSite)
        return m_pDockSite;
    return GetParentFrame();
}

void CControlBar::DelayShow(BOOL bShow)
{
    // Dropping both bits first makes the last request win and keeps them from being set together.
    // Hiding and then showing a visible bar ends with no bit set and nothing to do.
    m_nStateFlags &= ~(delayHide | delayShow);
    const BOOL bVisible = m_hWnd && (GetStyle() & WS_VISIBLE) != 0;
    if (bShow && !bVisible)
        m_nStateFlags |= delayShow;
    else if (!bShow && bVisible)
        m_nStateFlags |= delayHide;
}

DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout)
{
    BOOL bVisible = m_hWnd && (GetStyle() & WS_VISIBLE) != 0;
    if (m_nStateFlags & (delayHide | delayShow)) {
        const BOOL bShow = (m_nStateFlags & delayShow) != 0;
        bVisible = bShow;
        // A layout query only looks; a layout that moves windows carries the show out.
        if (!lpLayout || lpLayout->hDWP) {
            // Cleared before SetWindowPos, which sends messages before it returns, so code reached
            // from them finds no request pending.
            m_nStateFlags &= ~(delayHide | delayShow);
            if (m_hWnd)
                ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                               SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE |
                                   (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        }
    }
    // WS_VISIBLE (0x10000000) lies outside CBRS_ALL (0x0040FFFF), so the two kinds of style can
    // share one value.
    return (m_dwStyle & CBRS_ALL) | (bVisible ? WS_VISIBLE : 0);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CControlBar::DoPaint(CDC* pDC)
{
    if (!pDC)
        return;
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
}

void CControlBar::CalcInsideRect(CRect& rect, BOOL) const
{
    if (m_dwStyle & CBRS_BORDER_LEFT)
        rect.left += m_cxLeftBorder;
    if (m_dwStyle & CBRS_BORDER_TOP)
        rect.top += m_cyTopBorder;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        rect.right -= m_cxRightBorder;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        rect.bottom -= m_cyBottomBorder;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // This looks at the real window style, not IsVisible, so a bar waiting to be shown gets no
    // updates until a layout has shown it.
    if (!m_hWnd || !(GetStyle() & WS_VISIBLE))
        return 0;
    // Commands go to the owner when it is a frame, else to the frame the bar lives in.
    CWnd* pOwner = GetOwner();
    CFrameWnd* pTarget = pOwner && pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd))
                             ? static_cast<CFrameWnd*>(pOwner)
                             : GetParentFrame();
    if (pTarget)
        OnUpdateCmdUI(pTarget, BOOL(wParam));
    return 0;
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!layout)
        return 0;
    DWORD dwStyle = RecalcDelayShow(layout);
    // Returning before the rectangle is touched leaves a hidden bar's strip to the others.
    if (!(dwStyle & WS_VISIBLE))
        return 0;
    // A bar without a side takes the top, as bars always did before they could dock.
    if (!(dwStyle & CBRS_ALIGN_ANY))
        dwStyle |= CBRS_ALIGN_TOP;
    DWORD dwMode = layout->bStretch ? LM_STRETCH : 0;
    // A floating bar of dynamic size is measured as horizontal whatever its side; the others
    // follow the side they lie on.
    if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING))
        dwMode |= LM_HORZ | LM_MRUWIDTH;
    else if (dwStyle & CBRS_ORIENT_HORZ)
        dwMode |= LM_HORZ | LM_HORZDOCK;
    else
        dwMode |= LM_VERTDOCK;
    const CSize size = CalcDynamicLayout(-1, dwMode);
    // The lower limit of 0 matters when earlier bars have used up the frame: std::clamp below
    // needs an upper bound that is not less than its lower one.
    const LONG availX = std::max<LONG>(layout->rect.right - layout->rect.left, 0);
    const LONG availY = std::max<LONG>(layout->rect.bottom - layout->rect.top, 0);
    const LONG cx = std::clamp<LONG>(size.cx, 0, availX);
    const LONG cy = std::clamp<LONG>(size.cy, 0, availY);
    // The bar starts with all the remaining area and one edge is pulled in. In an area 800 by 600,
    // a top bar 30 high gets (0, 0, 800, 30) and rect.top becomes 30; a left bar 50 wide asked
    // next gets (0, 30, 50, 600).
    CRect r(layout->rect);
    if (dwStyle & CBRS_ORIENT_HORZ) {
        // Heights of horizontal bars add up, while the total width only has to fit the widest.
        layout->sizeTotal.cy += cy;
        layout->sizeTotal.cx = std::max<LONG>(layout->sizeTotal.cx, cx);
        if (dwStyle & CBRS_ALIGN_TOP) {
            r.bottom = r.top + cy;
            layout->rect.top += cy;
        } else {
            r.top = r.bottom - cy;
            layout->rect.bottom -= cy;
        }
    } else {
        layout->sizeTotal.cx += cx;
        layout->sizeTotal.cy = std::max<LONG>(layout->sizeTotal.cy, cy);
        if (dwStyle & CBRS_ALIGN_LEFT) {
            r.right = r.left + cx;
            layout->rect.left += cx;
        } else {
            r.left = r.right - cx;
            layout->rect.right -= cx;
        }
    }
    AfxRepositionWindow(layout, m_hWnd, &r);
    return 0;
}
