#include "platform/mfc/window/CRectTracker.h"

#include <windows.h>

#include <algorithm>

#include "platform/mfc/window/CWnd.h"

CRectTracker::CRectTracker(LPCRECT rect, UINT style) : m_rect(rect ? *rect : CRect()), m_nStyle(style) {}

void CRectTracker::OnChangedRect(const CRect&) {}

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
            if (p.x != m_rect.right || p.y != m_rect.bottom) {
                const CRect old = m_rect;
                m_rect.right = p.x;
                m_rect.bottom = p.y;
                OnChangedRect(old);
            }
            if (msg.message == WM_LBUTTONUP)
                break;
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            cancelled = true;
            break;
        } else if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) {
            // Keys other than Escape do nothing while the mouse is tracked.
        } else {
            ::DispatchMessageW(&msg);
        }
    }
    if (::GetCapture() == hwnd)
        ::ReleaseCapture();
    if (cancelled)
        return FALSE;
    return m_rect != start;
}
