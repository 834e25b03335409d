#include "platform/mfc/window/CRectTracker.h"

#include <windows.h>

#include <algorithm>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CWnd.h"

namespace {

// The in-place border width of the profile, which sizes the handles and the minimum band; it is
// read once (the profile is a file under Wine and the registry elsewhere).
int InPlaceBorderWidth()
{
    static const int width = [] {
        const UINT value = ::GetProfileIntW(L"windows", L"oleinplaceborderwidth", 4);
        // A hostile profile must not give a minimum no screen can hold.
        return static_cast<int>(std::min<UINT>(value, 64));
    }();
    return width;
}

// The corner moves away from the start by at least minimum in each direction.
LONG AtLeastFrom(LONG start, LONG corner, LONG minimum)
{
    const long long distance = static_cast<long long>(corner) - start;
    if ((distance < 0 ? -distance : distance) >= minimum)
        return corner;
    return distance < 0 ? start - minimum : start + minimum;
}

}  // namespace

CRectTracker::CRectTracker()
    : m_sizeMin(2 * InPlaceBorderWidth(), 2 * InPlaceBorderWidth()), m_nHandleSize(InPlaceBorderWidth())
{
}

CRectTracker::CRectTracker(LPCRECT rect, UINT style) : CRectTracker()
{
    if (rect)
        m_rect = *rect;
    m_nStyle = style;
}

void CRectTracker::OnChangedRect(const CRect&) {}

void CRectTracker::DrawTrackerRect(LPCRECT rect, CWnd*, CDC* dc, CWnd*)
{
    if (!rect || !dc || !dc->m_hDC)
        return;
    CRect band(rect);
    band.NormalizeRect();
    // A frame of no width or height still shows as a line.
    if (band.right == band.left)
        ++band.right;
    if (band.bottom == band.top)
        ++band.bottom;
    ::DrawFocusRect(dc->m_hDC, &band);
}

void CRectTracker::AdjustRect(int, LPRECT rect)
{
    if (!rect)
        return;
    rect->right = AtLeastFrom(rect->left, rect->right, m_sizeMin.cx);
    rect->bottom = AtLeastFrom(rect->top, rect->bottom, m_sizeMin.cy);
}

UINT CRectTracker::GetHandleMask() const
{
    // A rectangle too small for handles on its sides shows only its corners.
    CRect r = m_rect;
    r.NormalizeRect();
    UINT mask = 0x0F;
    const int size = GetHandleSize();
    if (r.Width() > 3 * size)
        mask |= 0x50;  // top and bottom
    if (r.Height() > 3 * size)
        mask |= 0xA0;  // right and left
    return mask;
}

int CRectTracker::GetHandleSize(LPCRECT) const
{
    return m_nHandleSize;
}

BOOL CRectTracker::TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert)
{
    if (!wnd || !wnd->m_hWnd)
        return FALSE;
    HWND hwnd = wnd->m_hWnd;
    m_rect = CRect(point.x, point.y, point.x, point.y);
    const CRect start = m_rect;
    ::SetCapture(hwnd);
    if (::GetCapture() != hwnd)
        return FALSE;
    CDC dc;
    dc.Attach(::GetDC(hwnd));
    bool drawn = false;
    CRect drawnRect;
    auto eraseBand = [&] {
        if (drawn)
            DrawTrackerRect(&drawnRect, wnd, &dc, wnd);
        drawn = false;
    };
    bool cancelled = false;
    for (;;) {
        MSG msg;
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            // A quit message belongs to the loop outside: post it again for it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            cancelled = true;
            break;
        }
        if (::GetCapture() != hwnd) {
            cancelled = true;
            ::DispatchMessageW(&msg);
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            CPoint p(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            if (msg.hwnd != hwnd) {
                ::ClientToScreen(msg.hwnd, &p);
                ::ScreenToClient(hwnd, &p);
            }
            if (!allowInvert) {
                p.x = std::max(p.x, m_rect.left);
                p.y = std::max(p.y, m_rect.top);
            }
            CRect next(m_rect.left, m_rect.top, p.x, p.y);
            // The start itself is no band: only a corner that moved is held to the minimum.
            if (p != CPoint(start.left, start.top))
                AdjustRect(4, &next);
            if (next != m_rect) {
                const CRect old = m_rect;
                eraseBand();
                m_rect = next;
                OnChangedRect(old);
                if (m_rect != start && dc.m_hDC) {
                    drawnRect = m_rect;
                    DrawTrackerRect(&drawnRect, wnd, &dc, wnd);
                    drawn = true;
                }
            }
            if (msg.message == WM_LBUTTONUP)
                break;
        } else if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
            cancelled = true;
            break;
        } else if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) {
            // Keys other than Escape do nothing while the mouse is tracked.
        } else {
            ::DispatchMessageW(&msg);
        }
    }
    eraseBand();
    if (dc.m_hDC)
        ::ReleaseDC(hwnd, dc.Detach());
    if (::GetCapture() == hwnd)
        ::ReleaseCapture();
    if (cancelled) {
        m_rect = start;
        return FALSE;
    }
    return m_rect != start;
}
