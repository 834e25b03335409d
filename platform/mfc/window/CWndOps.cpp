// CWnd operations over the window's handle: styles, text, geometry, painting, timers,
// relatives, dialog-item helpers, scrolling and bar layout.
#include "platform/mfc/window/CWnd.h"

#include "platform/mfc/base/CException.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CRgn.h"
#include "platform/mfc/window/CDataExchange.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMenu.h"

#include <vector>

// Wraps the Win32 window calls as CWnd methods: most pass m_hWnd straight through and turn
// returned handles into objects with FromHandle. The parts with logic of their own are data
// exchange with rollback, style changes, centring, the layout of bars around a left-over window,
// the walks through parents, owners and descendants, and the scroll limit. RepositionBars and
// AfxRepositionWindow share one AFX_SIZEPARENTPARAMS, whose hDWP tells a real layout from a query.
// Several searches put a borrowed handle into a stack CWnd and must clear it before that object is
// destroyed.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

// The result only tells whether the message was queued; the handler runs later, so pointers to
// locals must not be passed.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

// For a window of this thread it behaves like SendMessage; for a window of another thread it
// returns without waiting.
BOOL CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendNotifyMessageW(m_hWnd, message, wParam, lParam);
}

// With no exchange defined there is nothing that can fail, so UpdateData succeeds.
void CWnd::DoDataExchange(CDataExchange*) {}

// Runs DoDataExchange in the given direction, TRUE for controls to variables. Failure is signalled
// by an exception, not a return value, so a failing field skips the fields after it and leads to
// Rollback.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    BOOL bOK = FALSE;
    try {
        DoDataExchange(&dx);
        // Reached only if no field threw, which makes this the one path to TRUE.
        bOK = TRUE;
    } catch (CUserException* e) {
        // Validation failed and was reported: the variables keep their old values and
        // the dialog stays open with the focus on the failing control.
        e->Delete();
        dx.Rollback();
    } catch (CException* e) {
        // Unlike a CUserException, this one has not been shown to the user yet. It is reported
        // before Delete, while the object still exists, and the catch order matters because
        // CUserException is the more derived class.
        e->ReportError();
        e->Delete();
        dx.Rollback();
    }
    return bOK;
}

// ---- styles and identity --------------------------------------------------------------

DWORD CWnd::GetStyle() const
{
    return DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const
{
    return DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
}

namespace {

// Removes first and adds second, so a bit in both masks ends up set. Style 0x50010000 with
// 0x00010000 removed and 0x00800000 added becomes 0x50800000. FALSE means that the style was
// already as wanted, and then nFlags has no effect either.
BOOL ModifyLong(HWND hWnd, int nStyleOffset, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD dwStyle = DWORD(::GetWindowLongW(hWnd, nStyleOffset));
    DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNewStyle)
        return FALSE;
    ::SetWindowLongW(hWnd, nStyleOffset, LONG(dwNewStyle));
    // Frame styles are cached by the system, so a caller passes SWP_FRAMECHANGED to make a new
    // border show. The fixed flags make the zero position and size irrelevant.
    if (nFlags != 0)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

}  // namespace

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}
// Returns the previous id, which is 0 both on failure and when the old id was 0.
int CWnd::SetDlgCtrlID(int nID)
{
    return int(::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID));
}
void CWnd::SetWindowText(LPCWSTR lpszString)
{
    ::SetWindowTextW(m_hWnd, lpszString);
}

// nMaxCount includes the terminating null, so longer text is cut to nMaxCount - 1 characters.
int CWnd::GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
    // The reported length leaves out the terminator. For "abc" n is 3: the buffer has 5 zeroed
    // elements and up to 4 are written, so the text ends in a null even if nothing is copied.
    int n = ::GetWindowTextLengthW(m_hWnd);
    std::vector<wchar_t> buf(size_t(n) + 2, L'\0');
    ::GetWindowTextW(m_hWnd, buf.data(), n + 1);
    rString = buf.data();
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthW(m_hWnd);
}

// The window uses the font without owning it, so the font must outlive its use by the window.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), bRedraw);
}

CFont* CWnd::GetFont() const
{
    // WM_GETFONT yields a null handle when the control uses the system font.
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}
BOOL CWnd::SetMenu(CMenu* pMenu)
{
    // A null pMenu removes the menu. The menu that was attached before is not destroyed by this
    // call and stays the caller's concern.
    return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr);
}
void CWnd::DrawMenuBar()
{
    ::DrawMenuBar(m_hWnd);
}
// With bRevert TRUE the system menu goes back to its default and the call yields a null handle;
// use FALSE to get a menu for editing.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    // The reply is the icon that was set before; the window does not free it.
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                                                  reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // The four special objects are recognised by address, because they stand for constants and not
    // for real windows. A null pWndInsertAfter leaves hAfter null, which equals HWND_TOP, so pass
    // SWP_NOZORDER to keep the order.
    HWND hAfter = nullptr;
    if (pWndInsertAfter == &wndTop)
        hAfter = HWND_TOP;
    else if (pWndInsertAfter == &wndBottom)
        hAfter = HWND_BOTTOM;
    else if (pWndInsertAfter == &wndTopMost)
        hAfter = HWND_TOPMOST;
    else if (pWndInsertAfter == &wndNoTopMost)
        hAfter = HWND_NOTOPMOST;
    else if (pWndInsertAfter)
        hAfter = pWndInsertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, hAfter, x, y, cx, cy, nFlags);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint)
{
    // Turns corners into a size: (10, 20, 110, 70) becomes position 10, 20 with width 100 and
    // height 50.
    MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const
{
    // The system rejects the structure if length is not set. SetWindowPlacement does not fill it
    // in, so there the caller must.
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    return ::GetWindowPlacement(m_hWnd, lpwndpl);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl)
{
    return ::SetWindowPlacement(m_hWnd, lpwndpl);
}

// Centres over the given window, or else over the parent of a child or the owner of a top-level
// window, and then keeps the result inside the allowed area. Top-level windows work in screen
// coordinates and are held in a monitor's work area; children work in the parent's client
// coordinates.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    DWORD dwStyle = GetStyle();
    HWND hWndCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
    if (!hWndCenter)
        hWndCenter = (dwStyle & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    RECT rcDlg;
    ::GetWindowRect(m_hWnd, &rcDlg);
    RECT rcArea;
    RECT rcCenter;
    if (!(dwStyle & WS_CHILD)) {
        if (hWndCenter) {
            DWORD centerStyle = DWORD(::GetWindowLongW(hWndCenter, GWL_STYLE));
            // A hidden or minimized owner has no useful place on screen, so the window is centred
            // in the work area instead.
            if (!(centerStyle & WS_VISIBLE) || (centerStyle & WS_MINIMIZE))
                hWndCenter = nullptr;
        }
        // Chosen by the owner where there is one, so that a dialog opens on the same monitor as
        // its owner.
        HMONITOR mon = ::MonitorFromWindow(hWndCenter ? hWndCenter : m_hWnd, MONITOR_DEFAULTTONEAREST);
        MONITORINFO mi = {sizeof(mi)};
        ::GetMonitorInfoW(mon, &mi);
        // The work area leaves out the taskbar.
        rcArea = mi.rcWork;
        if (hWndCenter)
            ::GetWindowRect(hWndCenter, &rcCenter);
        else
            rcCenter = rcArea;
    } else {
        // SetWindowPos places a child relative to its parent's client area, so both rectangles are
        // brought into that system, also when the centring window is not the parent.
        HWND hParent = ::GetParent(m_hWnd);
        ::GetClientRect(hParent, &rcArea);
        ::GetClientRect(hWndCenter, &rcCenter);
        ::MapWindowPoints(hWndCenter, hParent, reinterpret_cast<POINT*>(&rcCenter), 2);
    }
    int w = rcDlg.right - rcDlg.left;
    int h = rcDlg.bottom - rcDlg.top;
    // A centre area from 0 to 1000 and a width of 300 give x = 500 - 150 = 350.
    int x = (rcCenter.left + rcCenter.right) / 2 - w / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - h / 2;
    // Right and bottom are corrected before left and top, so a window too large for the area keeps
    // its top-left corner visible. In an area from 0 to 800 with width 1000, x starts at -100,
    // goes to -200 and ends at 0.
    if (x + w > rcArea.right)
        x = rcArea.right - w;
    if (x < rcArea.left)
        x = rcArea.left;
    if (y + h > rcArea.bottom)
        y = rcArea.bottom - h;
    if (y < rcArea.top)
        y = rcArea.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}
// Returns whether the window was visible before, not whether the call worked.
BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}
// TRUE needs the visible style on all parents as well; a window merely covered by others still
// counts as visible.
BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}
// Nonzero means that the window was disabled before the call.
BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}
BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    // Descendants at any depth count; the window itself does not.
    return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd);
}

int CWnd::GetClassName(LPWSTR lpszClassName, int nMaxCount) const
{
    return ::GetClassNameW(m_hWnd, lpszClassName, nMaxCount);
}

// ---- geometry ---------------------------------------------------------------------

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    ::GetWindowRect(m_hWnd, lpRect);
}
void CWnd::GetClientRect(LPRECT lpRect) const
{
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}

// A RECT is laid out as two points, left-top and right-bottom, so it is converted corner by
// corner.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

// A null pwndTo maps to screen coordinates.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}

// With a count of exactly 2 the system treats the points as a rectangle and keeps left below right
// when a mirrored window is involved.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

// After success the system owns the region: the caller must not use or delete hRgn any more.
int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw)
{
    return ::SetWindowRgn(m_hWnd, hRgn, bRedraw);
}
// Copies into a region that the caller must have created beforehand.
int CWnd::GetWindowRgn(HRGN hRgn) const
{
    return ::GetWindowRgn(m_hWnd, hRgn);
}

// Moves one window during a layout, in parent client coordinates. With a layout that has an hDWP
// the move is only queued until EndDeferWindowPos; with no layout it happens at once.
void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect)
{
    HWND hWndParent = ::GetParent(hWnd);
    if (lpLayout && !lpLayout->hDWP)
        return;  // a query: nothing moves
    RECT rectOld;
    ::GetWindowRect(hWnd, &rectOld);
    ::MapWindowPoints(nullptr, hWndParent, reinterpret_cast<POINT*>(&rectOld), 2);
    // A window already in place is left alone, which avoids needless repainting.
    if (::EqualRect(&rectOld, lpRect))
        return;
    // DeferWindowPos may return a different handle, so the result must replace the stored one for
    // the next window to use.
    if (lpLayout)
        lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, hWnd, nullptr, lpRect->left, lpRect->top,
                                          lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                                          SWP_NOACTIVATE | SWP_NOZORDER);
    else
        ::SetWindowPos(hWnd, nullptr, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                       lpRect->bottom - lpRect->top, SWP_NOACTIVATE | SWP_NOZORDER);
}

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    // Zeroed first, so sizeTotal starts at 0 by 0 and hDWP is null until set below.
    AFX_SIZEPARENTPARAMS layout = {};
    layout.bStretch = bStretch;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    // 8 is only a starting size; the system enlarges the list as needed. A null handle marks the
    // layout as a query, in which AfxRepositionWindow moves nothing.
    layout.hDWP = (nFlags & reposQuery) ? nullptr : ::BeginDeferWindowPos(8);

    // Each bar takes its side of the free rectangle, in Z order; the left-over window
    // gets what remains.
    HWND hWndLeftOver = nullptr;
    for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        // The left-over id is tested first, so it may lie within the bar range without being laid
        // out as a bar. Windows without a permanent object are passed over.
        UINT nIDC = UINT(::GetDlgCtrlID(hChild));
        if (nIDC == nIDLeftOver)
            hWndLeftOver = hChild;
        else if (nIDC >= nIDFirst && nIDC <= nIDLast && FromHandlePermanent(hChild))
            ::SendMessageW(hChild, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }

    if (nFlags & reposQuery) {
        if (lpRectParam) {
            // With bStretch the answer is the space the bars leave; without it, the total size
            // they ask for, placed at the origin.
            if (bStretch) {
                *lpRectParam = layout.rect;
            } else {
                lpRectParam->left = lpRectParam->top = 0;
                lpRectParam->right = layout.sizeTotal.cx;
                lpRectParam->bottom = layout.sizeTotal.cy;
            }
        }
        // Queries leave before the left-over window is touched, and there is no deferred list to
        // close.
        return;
    }
    // lpRectParam is input here, as a border on each side: 2, 2, 2, 2 turns (0, 0, 400, 300) into
    // (2, 2, 398, 298).
    if (lpRectParam && (nFlags & reposExtra)) {
        layout.rect.left += lpRectParam->left;
        layout.rect.top += lpRectParam->top;
        layout.rect.right -= lpRectParam->right;
        layout.rect.bottom -= lpRectParam->bottom;
    }
    if (hWndLeftOver) {
        CWnd* pLeftOver = FromHandle(hWndLeftOver);
        // Adjusts the free space from a client rectangle to a window rectangle before placing, so
        // the window's own borders are taken into account.
        pLeftOver->CalcWindowRect(&layout.rect);
        AfxRepositionWindow(&layout, hWndLeftOver, &layout.rect);
    }
    // Applies the queued moves together, so that the bars do not visibly shift one after another.
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}

// ---- painting --------------------------------------------------------------------

CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint)
{
    // Belongs in WM_PAINT handling and must be paired with EndPaint on the same structure.
    return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
}
void CWnd::EndPaint(LPPAINTSTRUCT lpPaint)
{
    ::EndPaint(m_hWnd, lpPaint);
}
// Each successful call needs a matching ReleaseDC, made from the same thread.
CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

CDC* CWnd::GetDCEx(CRgn* prgnClip, DWORD flags)
{
    return CDC::FromHandle(::GetDCEx(m_hWnd, static_cast<HRGN>(prgnClip->GetSafeHandle()), flags));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    // A null pDC gives 0, the same as a context that was not released.
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}
// A null rectangle marks the whole client area. Painting waits for the next WM_PAINT; UpdateWindow
// forces it.
void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
    ::InvalidateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()), bErase);
}

void CWnd::ValidateRect(LPCRECT lpRect)
{
    ::ValidateRect(m_hWnd, lpRect);
}
void CWnd::ValidateRgn(CRgn* pRgn)
{
    ::ValidateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()));
}
// Sends WM_PAINT directly, past the queue, and does nothing when the update region is empty.
void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, static_cast<HRGN>(prgnUpdate->GetSafeHandle()), flags);
}

// Ask before BeginPaint, which validates the region and so leaves an empty rectangle.
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase)
{
    return ::GetUpdateRect(m_hWnd, lpRect, bErase);
}

int CWnd::GetUpdateRgn(CRgn* pRgn, BOOL bErase)
{
    return ::GetUpdateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()), bErase);
}

// Switching drawing back on does not repaint what changed meanwhile; follow it with Invalidate or
// RedrawWindow.
void CWnd::SetRedraw(BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, WM_SETREDRAW, bRedraw, 0);
}

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect)
{
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags)
{
    return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip,
                            static_cast<HRGN>(prgnUpdate->GetSafeHandle()), lpRectUpdate, flags);
}

BOOL CWnd::Print(CDC* pDC, DWORD dwFlags) const
{
    // Asks the window to draw itself into pDC; dwFlags holds the PRF_ bits that pick the parts.
    return pDC ? BOOL(::SendMessageW(m_hWnd, WM_PRINT, reinterpret_cast<WPARAM>(pDC->m_hDC), dwFlags))
               : FALSE;
}

// ---- timers, capture, focus ------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    // Using an id that is already active on this window replaces that timer. With a null lpfnTimer
    // the ticks come as WM_TIMER and so reach OnTimer.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    // WM_TIMER messages already in the queue are not removed, so OnTimer may still run once for a
    // stopped timer.
    return ::KillTimer(m_hWnd, nIDEvent);
}
CWnd* CWnd::SetCapture()
{
    // The result is the window that had the capture before, not this one; SetFocus and
    // SetActiveWindow below answer in the same way.
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* PASCAL CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}
CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* PASCAL CWnd::GetFocus()
{
    // Sees only the calling thread's focus, while GetForegroundWindow may return a window of
    // another process.
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* PASCAL CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}
CWnd* PASCAL CWnd::GetForegroundWindow()
{
    return FromHandle(::GetForegroundWindow());
}
BOOL CWnd::SetForegroundWindow()
{
    // The system may refuse, for example when the calling process is in the background.
    return ::SetForegroundWindow(m_hWnd);
}
CWnd* PASCAL CWnd::GetDesktopWindow()
{
    return FromHandle(::GetDesktopWindow());
}
CWnd* PASCAL CWnd::WindowFromPoint(POINT point)
{
    // Takes screen coordinates, whereas ChildWindowFromPoint takes client coordinates of this
    // window.
    return FromHandle(::WindowFromPoint(point));
}

CWnd* PASCAL CWnd::FindWindow(LPCWSTR lpszClassName, LPCWSTR lpszWindowName)
{
    return FromHandle(::FindWindowW(lpszClassName, lpszWindowName));
}

CWnd* CWnd::ChildWindowFromPoint(POINT point, UINT nFlags) const
{
    return FromHandle(::ChildWindowFromPointEx(m_hWnd, point, nFlags));
}

// ---- relatives ---------------------------------------------------------------------

CWnd* CWnd::GetParent() const
{
    // For a popup the system returns the owner here, not a parent.
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd()));
}

CWnd* CWnd::GetOwner() const
{
    // An owner set by SetOwner comes first; otherwise the parent serves as owner.
    return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent();
}

void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    // This is the framework's own record and leaves the system's owner as it is. Null goes back to
    // the parent.
    m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr;
}

CWnd* CWnd::GetParentOwner() const
{
    HWND hWnd = m_hWnd;
    // Climbs until a window without WS_CHILD, which may be this window itself.
    while (hWnd && (::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    return FromHandle(hWnd);
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND hWnd = m_hWnd;
    HWND hParent = hWnd;
    // Children climb to their parent, other windows to their owner. A button in a dialog owned by
    // a frame goes button, dialog, frame.
    while ((hParent = (::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD)
                          ? ::GetParent(hWnd)
                          : ::GetWindow(hWnd, GW_OWNER)) != nullptr)
        hWnd = hParent;
    return FromHandle(hWnd);
}

CWnd* CWnd::GetTopLevelOwner() const
{
    HWND hWnd = m_hWnd;
    HWND hOwner;
    // Follows owners only. A child window has no owner, so it comes back as itself.
    while ((hOwner = ::GetWindow(hWnd, GW_OWNER)) != nullptr)
        hWnd = hOwner;
    return FromHandle(hWnd);
}

CFrameWnd* CWnd::GetParentFrame() const
{
    if (!m_hWnd)
        return nullptr;
    // Starts above this window, so a frame never gets itself. The permanent map is required
    // because only a real object can answer IsKindOf for its class.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd* pWnd = FromHandlePermanent(h);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(pWnd);
    }
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    if (!m_hWnd)
        return nullptr;
    CFrameWnd* pFrame = IsKindOf(RUNTIME_CLASS(CFrameWnd))
                            ? const_cast<CFrameWnd*>(static_cast<const CFrameWnd*>(this))
                            : GetParentFrame();
    // Each round moves to the next enclosing frame; the last one found is the result.
    while (pFrame) {
        CFrameWnd* pNext = pFrame->GetParentFrame();
        if (!pNext)
            break;
        pFrame = pNext;
    }
    return pFrame;
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}
CWnd* CWnd::GetTopWindow() const
{
    return FromHandle(::GetTopWindow(m_hWnd));
}
CWnd* CWnd::GetNextWindow(UINT nFlag) const
{
    return FromHandle(::GetWindow(m_hWnd, nFlag));
}
CWnd* CWnd::GetLastActivePopup() const
{
    return FromHandle(::GetLastActivePopup(m_hWnd));
}

// Looks for the id among the direct children first, then depth first through each child's subtree,
// so a near match wins over a deep one in another branch.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    HWND hChild = ::GetDlgItem(m_hWnd, nID);
    if (hChild) {
        if (::GetTopWindow(hChild) != nullptr) {
            // Not a control but a window with children: it may be a nested pane.
            CWnd wnd;
            wnd.m_hWnd = hChild;
            // A child with children may hold another window with the same id; that inner one is
            // preferred, and the child itself is the fallback.
            CWnd* pFound = wnd.GetDescendantWindow(nID, bOnlyPerm);
            wnd.m_hWnd = nullptr;
            if (pFound)
                return pFound;
        }
        // With bOnlyPerm a direct child without an object gives null here, without trying the
        // other branches.
        return bOnlyPerm ? FromHandlePermanent(hChild) : FromHandle(hChild);
    }
    for (hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        CWnd wnd;
        wnd.m_hWnd = hChild;
        CWnd* pFound = wnd.GetDescendantWindow(nID, bOnlyPerm);
        // The handle must go before wnd is destroyed, on the found path too, so the clearing comes
        // ahead of the return.
        wnd.m_hWnd = nullptr;
        if (pFound)
            return pFound;
    }
    return nullptr;
}

CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    // Without a usable parent, the main window stands in.
    HWND hWnd = pParent ? pParent->m_hWnd : nullptr;
    if (!hWnd) {
        CWnd* pMain = AfxGetMainWnd();
        hWnd = pMain ? pMain->m_hWnd : nullptr;
    }
    // The top-level window that will be disabled while the modal window runs.
    HWND hWndTop = hWnd;
    // First leave the child level, then follow owners to the outermost window.
    while (hWndTop && (::GetWindowLongW(hWndTop, GWL_STYLE) & WS_CHILD))
        hWndTop = ::GetParent(hWndTop);
    if (hWndTop) {
        HWND hOwner;
        while ((hOwner = ::GetWindow(hWndTop, GW_OWNER)) != nullptr)
            hWndTop = hOwner;
    }
    if (pWndTop) {
        *pWndTop = (hWndTop && ::IsWindowEnabled(hWndTop) && hWndTop != hWnd) ? hWndTop : nullptr;
    }
    // With no parent named, the most recently active popup becomes the owner, so the new window
    // opens above a dialog that is already showing.
    if (!pParent && hWndTop)
        hWnd = ::GetLastActivePopup(hWndTop);
    return FromHandle(hWnd);
}

// ---- dialog items ------------------------------------------------------------------

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
void CWnd::GetDlgItem(int nID, HWND* phWnd) const
{
    *phWnd = ::GetDlgItem(m_hWnd, nID);
}
void CWnd::SetDlgItemText(int nID, LPCWSTR lpszString)
{
    ::SetDlgItemTextW(m_hWnd, nID, lpszString);
}

int CWnd::GetDlgItemText(int nID, LPWSTR lpStr, int nMaxCount) const
{
    return int(::GetDlgItemTextW(m_hWnd, nID, lpStr, nMaxCount));
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // A missing control gives an empty string and 0, the same as a control without text.
    HWND hItem = ::GetDlgItem(m_hWnd, nID);
    rString.Empty();
    if (!hItem)
        return 0;
    int n = ::GetWindowTextLengthW(hItem);
    std::vector<wchar_t> buf(size_t(n) + 2, L'\0');
    ::GetWindowTextW(hItem, buf.data(), n + 1);
    rString = buf.data();
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    // The number 0 is also what a failed conversion returns; lpTrans tells the two apart.
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}
UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    // Gives the BST_ state, so a three-state button can also answer 2, BST_INDETERMINATE.
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    // A null pWndCtl starts the search from the beginning of the dialog.
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

// ---- scrolling -------------------------------------------------------------------

CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    // A class that uses separate scroll bar controls overrides this.
    return nullptr;  // the window's own scroll bars
}

int CWnd::GetScrollPos(int nBar) const
{
    return ::GetScrollPos(m_hWnd, nBar);
}
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    // Returns the previous position, not the new one.
    return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw);
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
{
    ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    // The mask argument replaces whatever the caller had in fMask.
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    // Here fMask must already be set by the caller, as only the size is filled in.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    // The system call returns the current position, which may well be 0, so it cannot serve as a
    // success flag.
    return TRUE;
}

// The highest position the user can scroll to: a page covers several units, so the last positions
// are out of reach. A range of 0 to 99 with a page of 10 gives 99 - 9 = 90.
int CWnd::GetScrollLimit(int nBar)
{
    SCROLLINFO info = {};
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE))
        return 0;
    int limit = info.nMax;
    if (info.nPage > 1)
        limit -= int(info.nPage) - 1;
    // A page larger than the range would fall below the minimum: 0 to 5 with a page of 10 gives
    // -4, raised to 0.
    return limit < info.nMin ? info.nMin : limit;
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
    ::ShowScrollBar(m_hWnd, int(nBar), bShow);
}

BOOL CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable)
{
    return ::EnableScrollBar(m_hWnd, UINT(nBar), bEnable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

// ---- misc --------------------------------------------------------------------------

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const
{
    // The child control under the point, with its id as the tool.
    HWND hChild = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    // The search returns this window itself when the point hits no child, and that is no tool.
    if (!hChild || hChild == m_hWnd)
        return -1;
    int id = ::GetDlgCtrlID(hChild);
    if (id == 0 || id == IDC_STATIC)
        return -1;
    if (pTI) {
        pTI->hwnd = m_hWnd;
        // The handle identifies the tool, which TTF_IDISHWND declares; the flag is added so that
        // the caller's other flags survive.
        pTI->uId = reinterpret_cast<UINT_PTR>(hChild);
        pTI->uFlags |= TTF_IDISHWND;
        // The tooltip asks for its text by notification when it is about to show.
        pTI->lpszText = LPSTR_TEXTCALLBACKW;
    }
    return id;
}

void CWnd::WinHelp(DWORD_PTR, UINT) {}

BOOL CWnd::FlashWindow(BOOL bInvert)
{
    return ::FlashWindow(m_hWnd, bInvert);
}

// Records the choice in m_nFlags and returns the earlier setting, so a caller can restore it.
BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    BOOL old = (m_nFlags & WF_TOOLTIPS) != 0;
    if (bEnable)
        m_nFlags |= WF_TOOLTIPS;
    else
        m_nFlags &= ~WF_TOOLTIPS;
    return old;
}

// Once accepted, dropped files arrive as WM_DROPFILES, handled by OnDropFiles when the class maps
// it.
void CWnd::DragAcceptFiles(BOOL bAccept)
{
    ::DragAcceptFiles(m_hWnd, bAccept);
}
