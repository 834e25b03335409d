/*
 * Scrolls a document that is larger than its window. SetScrollSizes turns the logical sizes into
 * pixels, UpdateBars turns those and the client area into scroll-bar ranges, and bar messages and
 * the mouse wheel end in OnScrollBy, which clamps the target, shifts the window contents and
 * stores the new position. That position is kept only in the window's own scroll bars, in pixels.
 * OnPrepareDC reads it back to place the origin for drawing, so scrolling and painting agree
 * without a copy in a member.
 */
#include "platform/mfc/window/CScrollView.h"

#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CScrollBar.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() : m_nMapMode(MM_TEXT), m_bInsideUpdate(FALSE) {}
CScrollView::~CScrollView() = default;

// Converts through a screen DC, so it works before the view has a window. In the metric and
// English modes y grows upwards and a height comes out negative, hence the absolute values.
CSize CScrollView::LogicalToDevice(SIZE size) const
{
    if (m_nMapMode == MM_TEXT)
        return CSize(size);
    HDC hDC = ::GetDC(nullptr);
    ::SetMapMode(hDC, m_nMapMode);
    POINT pts[2] = {{0, 0}, {size.cx, size.cy}};
    ::LPtoDP(hDC, pts, 2);
    ::ReleaseDC(nullptr, hDC);
    return CSize(std::abs(pts[1].x - pts[0].x), std::abs(pts[1].y - pts[0].y));
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    // Negative totals count as empty, which keeps the range computed in UpdateBars from going
    // below zero.
    m_totalLog = CSize(std::max<LONG>(sizeTotal.cx, 0), std::max<LONG>(sizeTotal.cy, 0));
    m_totalDev = LogicalToDevice(m_totalLog);
    m_pageDev = LogicalToDevice(sizePage);
    m_lineDev = LogicalToDevice(sizeLine);
    // Defaults: a tenth of the total per page and a tenth of a page per line.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    // Pages are settled first because lines derive from them: a total of 1000 pixels gives a page
    // of 100 and a line of 10. A total of 50 gives a page of 5 and a line of 0, raised to 1 so
    // that the arrows still move.
    if (m_lineDev.cx == 0)
        m_lineDev.cx = std::max<LONG>(m_pageDev.cx / 10, 1);
    if (m_lineDev.cy == 0)
        m_lineDev.cy = std::max<LONG>(m_pageDev.cy / 10, 1);
    // Without a window the sizes are only stored; OnSize applies them later.
    if (m_hWnd) {
        UpdateBars();
        Invalidate(TRUE);
    }
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

// In modes where y grows upwards, a view scrolled down reports a negative logical y.
CPoint CScrollView::GetScrollPosition() const
{
    CPoint pt = GetDeviceScrollPosition();
    if (m_nMapMode != MM_TEXT) {
        HDC hDC = ::GetDC(nullptr);
        ::SetMapMode(hDC, m_nMapMode);
        ::DPtoLP(hDC, &pt, 1);
        ::ReleaseDC(nullptr, hDC);
    }
    return pt;
}

// Gives pixel sizes with the defaults already filled in, so page and line can differ from what
// SetScrollSizes was passed.
void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

void CScrollView::ScrollToPosition(POINT pt)
{
    if (m_nMapMode != MM_TEXT) {
        HDC hDC = ::GetDC(nullptr);
        ::SetMapMode(hDC, m_nMapMode);
        ::LPtoDP(hDC, &pt, 1);
        ::ReleaseDC(nullptr, hDC);
        // Accepts the upward-growing modes' y with either sign, since the bar's positions start at
        // 0.
        pt.y = std::abs(pt.y);
    }
    ScrollToDevicePosition(pt);
}

void CScrollView::ScrollToDevicePosition(POINT ptDev)
{
    CPoint old = GetDeviceScrollPosition();
    int xMax = GetScrollLimit(SB_HORZ);
    int yMax = GetScrollLimit(SB_VERT);
    ptDev.x = std::clamp<LONG>(ptDev.x, 0, std::max(xMax, 0));
    ptDev.y = std::clamp<LONG>(ptDev.y, 0, std::max(yMax, 0));
    SetScrollPos(SB_HORZ, ptDev.x);
    SetScrollPos(SB_VERT, ptDev.y);
    // The contents move against the scroll direction: going from 0 to 50 shifts them by -50. old
    // must therefore be read before the positions are set.
    ScrollWindow(old.x - ptDev.x, old.y - ptDev.y);
}

void CScrollView::OnPrepareDC(CDC* pDC, void* pInfo)
{
    pDC->SetMapMode(m_nMapMode);
    CPoint ptVpOrg(0, 0);
    // With the view scrolled down 200 pixels the origin is at y = -200, so document pixel 200
    // lands on the top edge of the client area. Printing keeps the origin at 0, as the scroll
    // position means nothing on paper.
    if (!pDC->IsPrinting())
        ptVpOrg = -GetDeviceScrollPosition();
    pDC->SetViewportOrg(ptVpOrg);
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::UpdateBars()
{
    // Setting the ranges can show or hide a bar, which resizes the client area and re-enters
    // through OnSize; the flag stops that recursion.
    if (m_bInsideUpdate || !m_hWnd)
        return;
    m_bInsideUpdate = TRUE;
    // Two passes: showing one bar takes room and may call for the other.
    for (int pass = 0; pass < 2; ++pass) {
        // Read again in each pass, because the pass before may have changed the client area.
        CRect client;
        GetClientRect(&client);
        SCROLLINFO si = {};
        si.cbSize = sizeof(si);
        si.fMask = SIF_PAGE | SIF_RANGE;
        si.nMin = 0;
        // The range is inclusive: a total of 1000 gives nMax 999, and with a client width of 300
        // the last position is 999 - 299 = 700. When the page covers the whole range, the system
        // hides the bar.
        si.nMax = m_totalDev.cx > 0 ? m_totalDev.cx - 1 : 0;
        si.nPage = UINT(std::max<LONG>(client.Width(), 0));
        ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
        si.nMax = m_totalDev.cy > 0 ? m_totalDev.cy - 1 : 0;
        si.nPage = UINT(std::max<LONG>(client.Height(), 0));
        ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
    }
    CPoint pos = GetDeviceScrollPosition();
    m_bInsideUpdate = FALSE;
    ScrollToDevicePosition(pos);  // clamps after a resize
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar && pScrollBar->m_hWnd)
        return;  // a scroll-bar control of our own, not the window's bar
    // 0xFF in the high byte leaves the vertical position alone: a right-arrow click, code 1,
    // becomes 0xFF01.
    OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar && pScrollBar->m_hWnd)
        return;
    OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // 3 stands if the system setting can't be read.
    UINT lines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // Multiplying before dividing keeps partial notches: with 3 lines of 10 pixels a delta of 120
    // gives -30, and a delta of 40 still gives -10. Turning the wheel forward is positive and
    // scrolls up, hence the sign.
    int dy = -zDelta * int(lines) * int(m_lineDev.cy) / WHEEL_DELTA;
    return OnScrollBy(CSize(0, dy), TRUE);
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    // Low byte: horizontal code, high byte: vertical code; 0xFF for none.
    CPoint pt = GetDeviceScrollPosition();
    int x = pt.x;
    int y = pt.y;
    // One switch serves both axes because the system's left and right codes have the same values
    // as the up and down ones.
    auto apply = [&](BYTE code, int& value, int page, int line, int bar) {
        switch (code) {
        case SB_TOP:
            value = 0;
            break;
        case SB_BOTTOM:
            // Any value past the end will do, as OnScrollBy clamps it. The difference taken below
            // can't overflow, since positions aren't negative.
            value = INT_MAX;
            break;
        case SB_LINEUP:
            value -= line;
            break;
        case SB_LINEDOWN:
            value += line;
            break;
        case SB_PAGEUP:
            value -= page;
            break;
        case SB_PAGEDOWN:
            value += page;
            break;
        case SB_THUMBTRACK: {
            // The message carries only 16 bits of the thumb position; nTrackPos has all 32, which
            // documents taller than 65535 pixels need.
            SCROLLINFO si = {};
            si.cbSize = sizeof(si);
            si.fMask = SIF_TRACKPOS;
            ::GetScrollInfo(m_hWnd, bar, &si);
            value = si.nTrackPos;
            (void)nPos;
            break;
        }
        // Covers 0xFF and the codes that end a drag; tracking has already moved the view by then.
        default:
            break;
        }
    };
    apply(LOBYTE(nScrollCode), x, m_pageDev.cx, m_lineDev.cx, SB_HORZ);
    apply(HIBYTE(nScrollCode), y, m_pageDev.cy, m_lineDev.cy, SB_VERT);
    return OnScrollBy(CSize(x - pt.x, y - pt.y), bDoScroll);
}

// Returns whether the position would change, so a call with bDoScroll FALSE only asks. At 690 with
// a limit of 700, a step of 30 goes to 700 and shifts the contents by -10.
BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    CPoint pt = GetDeviceScrollPosition();
    long xMax = std::max(GetScrollLimit(SB_HORZ), 0);
    long yMax = std::max(GetScrollLimit(SB_VERT), 0);
    long x = std::clamp<long>(long(pt.x) + sizeScroll.cx, 0, xMax);
    long y = std::clamp<long>(long(pt.y) + sizeScroll.cy, 0, yMax);
    if (x == pt.x && y == pt.y)
        return FALSE;
    if (bDoScroll) {
        ScrollWindow(int(pt.x - x), int(pt.y - y));
        SetScrollPos(SB_HORZ, int(x));
        SetScrollPos(SB_VERT, int(y));
    }
    return TRUE;
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush)
{
    CRect client;
    GetClientRect(&client);
    CPoint scroll = GetDeviceScrollPosition();
    // The document's rectangle in client pixels; what the client area has beyond its right and
    // bottom edges gets painted.
    CRect inside(-scroll.x, -scroll.y, m_totalDev.cx - scroll.x, m_totalDev.cy - scroll.y);
    // Device coordinates: drawn before the origin is shifted.
    int saved = pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    if (inside.right < client.right)
        pDC->FillRect(CRect(inside.right, client.top, client.right, client.bottom), pBrush);
    // Stops at the document's right edge, because the right-hand strip already covers the corner.
    // A 200 by 100 document in a 300 by 300 client fills x 200 to 300 at full height, then x 0 to
    // 200 from y 100 down.
    if (inside.bottom < client.bottom)
        pDC->FillRect(CRect(client.left, inside.bottom, std::min(inside.right, client.right), client.bottom),
                      pBrush);
    pDC->RestoreDC(saved);
}
