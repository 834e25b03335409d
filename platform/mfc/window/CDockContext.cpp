/*
 * Handles a control bar's dragging, resizing and switching between docked and floating. StartDrag
 * and StartResize run Track, a message loop of their own that holds the mouse capture and returns
 * only when the button is released or the action is cancelled. A drag moves only a rectangle;
 * after the drop FindDockTarget picks a dock bar for it, and the frame docks or floats the bar.
 * ToggleDocking uses the remembered places instead. The loop dispatches other messages, so the
 * bar's window is checked again afterwards.
 */
#include "platform/mfc/window/CDockContext.h"

#include <algorithm>
#include <windowsx.h>

#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniDockFrameWnd.h"

namespace {

struct DragSide
{
    UINT nID;
    DWORD dwAlign;
};
// The order decides ties: a rectangle touching both the top and left areas goes to the top if the
// bar allows it.
const DragSide kDragSides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
                               {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
                               {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                               {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};
// How far into the frame a dock bar's side catches a dragged bar.
constexpr int kCatchDepth = 24;

}  // namespace

CDockContext::CDockContext(CControlBar* pBar)
    : m_pBar(pBar), m_pDockSite(pBar ? pBar->m_pDockSite : nullptr), m_uMRUDockID(0),
      m_rectMRUDockPos(0, 0, 0, 0), m_dwMRUFloatStyle(CBRS_ALIGN_TOP), m_ptMRUFloatPos(0, 0),
      m_bDragging(FALSE)
{
}

CDockContext::~CDockContext() = default;

// The bar's present site comes first; the one noted at construction serves when the bar has none.
CFrameWnd* CDockContext::DockSite() const
{
    if (m_pBar && m_pBar->m_pDockSite)
        return m_pBar->m_pDockSite;
    return m_pDockSite;
}

// Calls fn with screen points for each mouse move and for the release, so fn has seen the final
// position before TRUE is returned. Escape, the right button, WM_CANCELMODE, lost capture or a
// destroyed window gives FALSE.
template <class Fn> BOOL CDockContext::Track(Fn fn)
{
    const HWND hWnd = m_pBar->m_hWnd;
    ::SetCapture(hWnd);
    BOOL bDone = FALSE, bCancel = FALSE;
    while (!bDone && !bCancel) {
        MSG msg;
        // WM_QUIT was taken from the queue here, so it is posted again for the outer message loop.
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(int(msg.wParam));
            bCancel = TRUE;
            break;
        }
        if (!::IsWindow(hWnd) || ::GetCapture() != hWnd) {
            bCancel = TRUE;
            break;
        }
        switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: {
            // These macros keep the sign, which matters once the captured pointer is left of or
            // above the window.
            POINT p = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            ::ClientToScreen(msg.hwnd, &p);
            fn(CPoint(p));
            if (msg.message == WM_LBUTTONUP)
                bDone = TRUE;
            break;
        }
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                bCancel = TRUE;
            break;
        case WM_RBUTTONDOWN:
        case WM_CANCELMODE:
            bCancel = TRUE;
            break;
        default:
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            break;
        }
    }
    // If another window has taken the capture meanwhile, it must keep it.
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    return bDone && !bCancel;
}

CDockBar* CDockContext::FindDockTarget(const CRect& rect, DWORD dwDockStyle) const
{
    CFrameWnd* pSite = DockSite();
    if (!pSite || !pSite->m_hWnd)
        return nullptr;
    for (const DragSide& side : kDragSides) {
        if (!(dwDockStyle & side.dwAlign))
            continue;
        CControlBar* p = pSite->GetControlBar(side.nID);
        if (!p || !p->IsKindOf(RUNTIME_CLASS(CDockBar)) || !p->m_hWnd)
            continue;
        // A dock bar catches a bar over its own area and a strip into the frame beside it
        // (an empty dock bar has no area of its own).
        CRect area;
        p->GetWindowRect(&area);
        switch (side.dwAlign) {
        case CBRS_ALIGN_TOP:
            // An empty top dock bar at y = 100 thus catches from 100 to 124; one thicker than 24
            // keeps its own area.
            area.bottom = std::max<LONG>(area.bottom, area.top + kCatchDepth);
            break;
        case CBRS_ALIGN_BOTTOM:
            area.top = std::min<LONG>(area.top, area.bottom - kCatchDepth);
            break;
        case CBRS_ALIGN_LEFT:
            area.right = std::max<LONG>(area.right, area.left + kCatchDepth);
            break;
        default:
            area.left = std::min<LONG>(area.left, area.right - kCatchDepth);
            break;
        }
        CRect hit;
        if (hit.IntersectRect(&area, &rect))
            return static_cast<CDockBar*>(p);
    }
    return nullptr;
}

void CDockContext::StartDrag(CPoint pt)
{
    CFrameWnd* pSite = DockSite();
    if (!m_pBar || !m_pBar->m_hWnd || !pSite)
        return;
    CRect start;
    // A floating bar is dragged by its whole frame, so the frame's rectangle is the one that
    // moves.
    if (m_pBar->IsFloating() && m_pBar->GetParentFrame())
        m_pBar->GetParentFrame()->GetWindowRect(&start);
    else
        m_pBar->GetWindowRect(&start);
    // Keeps the grabbed point under the pointer: grabbed 10 right of and 5 below the corner, a
    // pointer at (300, 205) puts the corner at (290, 200).
    const CPoint offset(pt.x - start.left, pt.y - start.top);
    CRect rect = start;
    m_bDragging = TRUE;
    const BOOL bDropped =
        Track([&](CPoint p) { rect = CRect(CPoint(p.x - offset.x, p.y - offset.y), start.Size()); });
    m_bDragging = FALSE;
    if (!bDropped || !::IsWindow(m_pBar->m_hWnd))
        return;
    // Holding Ctrl at the drop skips the search, so the bar floats even over a dock bar.
    CDockBar* pTarget = ::GetKeyState(VK_CONTROL) < 0 ? nullptr : FindDockTarget(rect, m_pBar->m_dwDockStyle);
    if (pTarget) {
        if (pTarget == m_pBar->m_pDockBar && rect == start)
            return;  // dropped where it was
        pSite->DockControlBar(m_pBar, pTarget, &rect);
        pSite->RecalcLayout();
    } else {
        pSite->FloatControlBar(m_pBar, rect.TopLeft(), m_dwMRUFloatStyle);
    }
}

void CDockContext::StartResize(int nHitTest, CPoint pt)
{
    if (!m_pBar || !m_pBar->m_hWnd || !m_pBar->IsFloating())
        return;
    CFrameWnd* pMini = m_pBar->GetParentFrame();
    if (!pMini)
        return;
    CRect start;
    m_pBar->GetWindowRect(&start);
    const bool left = nHitTest == HTLEFT || nHitTest == HTTOPLEFT || nHitTest == HTBOTTOMLEFT;
    const bool right = nHitTest == HTRIGHT || nHitTest == HTTOPRIGHT || nHitTest == HTBOTTOMRIGHT;
    const bool top = nHitTest == HTTOP || nHitTest == HTTOPLEFT || nHitTest == HTTOPRIGHT;
    const bool bottom = nHitTest == HTBOTTOM || nHitTest == HTBOTTOMLEFT || nHitTest == HTBOTTOMRIGHT;
    // Width and height are asked for separately, LM_LENGTHY marking the length as a height; a
    // corner asks for both, height last. Lengths are kept at 1 or more.
    auto apply = [&](int cx, int cy) {
        if (left || right)
            m_pBar->CalcDynamicLayout(std::max(cx, 1), LM_HORZ | LM_COMMIT);
        if (top || bottom)
            m_pBar->CalcDynamicLayout(std::max(cy, 1), LM_HORZ | LM_LENGTHY | LM_COMMIT);
        pMini->RecalcLayout();
    };
    m_bDragging = TRUE;
    const BOOL bDone = Track([&](CPoint p) {
        const int dx = p.x - pt.x, dy = p.y - pt.y;
        // Left and top edges grow against the pointer's direction: moving the left edge by -30
        // adds 30 to the width.
        apply(start.Width() + (right ? dx : left ? -dx : 0), start.Height() + (bottom ? dy : top ? -dy : 0));
    });
    m_bDragging = FALSE;
    // The sizes were committed during the drag, so cancelling has to ask for the starting size
    // again.
    if (!bDone && ::IsWindow(m_pBar->m_hWnd))
        apply(start.Width(), start.Height());
}

void CDockContext::ToggleDocking()
{
    CFrameWnd* pSite = DockSite();
    if (!m_pBar || !m_pBar->m_hWnd || !pSite)
        return;
    if (m_pBar->IsFloating()) {
        UINT nID = m_uMRUDockID;
        // With no remembered dock bar, the first side in kDragSides that the bar allows is used;
        // if it allows none, it stays floating.
        if (!nID)
            for (const DragSide& side : kDragSides)
                if (!nID && (m_pBar->m_dwDockStyle & side.dwAlign))
                    nID = side.nID;
        if (!nID)
            return;
        pSite->DockControlBar(m_pBar, nID, m_rectMRUDockPos.IsRectEmpty() ? nullptr : &m_rectMRUDockPos);
        pSite->RecalcLayout();
        return;
    }
    CPoint pt = m_ptMRUFloatPos;
    // (0, 0) stands for no remembered position; a bar at (100, 50) then floats at (120, 70).
    if (pt.x == 0 && pt.y == 0) {
        CRect r;
        m_pBar->GetWindowRect(&r);
        pt = CPoint(r.left + 20, r.top + 20);
    }
    pSite->FloatControlBar(m_pBar, pt, m_dwMRUFloatStyle);
}
