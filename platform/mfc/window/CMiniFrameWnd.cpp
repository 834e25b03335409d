/*
 * Creates tool-window frames that float over their owner: Create goes through CreateEx, which
 * swaps the child style for popup and ends in CFrameWnd::Create.
 */
#include "platform/mfc/window/CMiniFrameWnd.h"

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

CMiniFrameWnd::CMiniFrameWnd() = default;

BOOL CMiniFrameWnd::Create(LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nID);
}

// The last argument goes unused: a popup has no child id.
BOOL CMiniFrameWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                             const RECT& rect, CWnd* pParentWnd, UINT)
{
    // Never a child: the frame floats over its owner.
    dwStyle = (dwStyle & ~WS_CHILD) | WS_POPUP;
    return CFrameWnd::Create(lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nullptr,
                             dwExStyle | WS_EX_TOOLWINDOW);
}
