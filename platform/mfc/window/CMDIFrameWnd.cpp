/*
 * Implements the frame and child windows of a multiple-document interface. The frame creates an
 * MDICLIENT window and keeps its handle; activation and switching between children go through
 * messages to that client. A child is created with the client as its parent, so it finds its frame
 * two parents up and is closed by asking the client. Both classes replace the default window
 * procedure with the system's MDI versions.
 */
#include "platform/mfc/window/CMDIFrameWnd.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

CMDIFrameWnd::CMDIFrameWnd() : m_hWndMDIClient(nullptr) {}
CMDIFrameWnd::~CMDIFrameWnd() = default;

// No window menu is named in ccs, so the client lists no children in a menu. Returning FALSE
// reports that the client could not be made.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    CLIENTCREATESTRUCT ccs = {};
    ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
    m_hWndMDIClient = ::CreateWindowExW(
        WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL, 0, 0, 0, 0,
        m_hWnd, HMENU(INT_PTR(AFX_IDW_PANE_FIRST)), ::GetModuleHandleW(nullptr), &ccs);
    return m_hWndMDIClient != nullptr;
}

// The frame version of the default procedure needs the client handle, which is null for messages
// that arrive before OnCreateClient stores it.
LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefFrameProcW(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// Without a client this returns before writing pbMaximized, so callers should set their variable
// first. The cast also gives null for a window that is not a CMDIChildWnd.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    if (!m_hWndMDIClient)
        return nullptr;
    BOOL bMaximized = FALSE;
    HWND hWnd = reinterpret_cast<HWND>(
        ::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&bMaximized)));
    if (pbMaximized)
        *pbMaximized = bMaximized;
    return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(hWnd));
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    if (m_hWndMDIClient && pWndActivate)
        ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pWndActivate->m_hWnd), 0);
}

void CMDIFrameWnd::MDINext()
{
    if (m_hWndMDIClient)
        ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 0);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* pActive = MDIGetActive();
    return pActive ? static_cast<CFrameWnd*>(pActive) : this;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The children's system-menu keys (Ctrl+F4, Ctrl+F6) first.
    if (m_hWndMDIClient && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
        ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
        return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
}

CMDIChildWnd::CMDIChildWnd() : m_nWindow(0) {}
CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    if (!pParentWnd || !pParentWnd->m_hWndMDIClient)
        return FALSE;
    CWnd client;
    client.m_hWnd = pParentWnd->m_hWndMDIClient;
    const BOOL bOk = CFrameWnd::Create(lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, &client,
                                       nullptr, WS_EX_MDICHILD, pContext);
    // The temporary only lends the client's handle to Create. Clearing it before the destructor
    // runs leaves the client window with the frame.
    client.m_hWnd = nullptr;
    return bOk;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    HWND hClient = ::GetParent(m_hWnd);
    return hClient ? dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(hClient))) : nullptr;
}

// The client is asked to destroy the child so that its own list and activation stay right. No
// member is touched after the send, because the window is gone by then.
BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND hClient = ::GetParent(m_hWnd);
    if (!hClient)
        return CFrameWnd::DestroyWindow();
    ::SendMessageW(hClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
    return TRUE;
}

void CMDIChildWnd::MDIDestroy()
{
    if (HWND hClient = ::GetParent(m_hWnd))
        ::SendMessageW(hClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIActivate()
{
    if (HWND hClient = ::GetParent(m_hWnd))
        ::SendMessageW(hClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// The MDI child version is needed for maximizing, sizing and system-menu keys to work within the
// client.
LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefMDIChildProcW(m_hWnd, message, wParam, lParam);
}
