/*
 * Drives the system tooltip control by message, with the control holding the registered tools. A
 * tool is identified by a window and id pair, which FillInToolInfo turns into the structure the
 * control expects; adding, changing, querying and deleting by pair all go through it. Create must
 * succeed first, and the owner then relays mouse messages so that the control can time its tips.
 */
#include "platform/mfc/window/CToolTipCtrl.h"

#include "platform/mfc/base/AfxApp.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

CToolTipCtrl::CToolTipCtrl() = default;
CToolTipCtrl::~CToolTipCtrl() = default;

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    return CreateEx(pParentWnd, dwStyle, 0);
}

BOOL CToolTipCtrl::CreateEx(CWnd* pParentWnd, DWORD dwStyle, DWORD dwStyleEx)
{
    // The parent may be null; its handle becomes the popup's owner window, and the MFC owner is
    // recorded only once creation has succeeded.
    BOOL ok =
        CWnd::CreateEx(dwStyleEx, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr);
    if (ok)
        SetOwner(pParentWnd);
    return ok;
}

// Builds the key for a tool. With id 0 the window itself is the tool: its handle is the id and its
// parent is the containing window. With another id, the tool is an area inside pWnd. The control
// matches on hwnd and uId, so later calls must pass the same pair as AddTool.
void CToolTipCtrl::FillInToolInfo(TTTOOLINFOW& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    ti = {};
    ti.cbSize = sizeof(ti);
    HWND hWnd = pWnd ? pWnd->m_hWnd : nullptr;
    if (nIDTool == 0) {
        ti.hwnd = ::GetParent(hWnd);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hWnd);
    } else {
        ti.hwnd = hWnd;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // An area tool without a rectangle covers the whole client area. A whole-window tool needs
    // none, so its rectangle stays zero.
    if (lpRectTool)
        ti.rect = *lpRectTool;
    else if (nIDTool != 0 && pWnd)
        pWnd->GetClientRect(&ti.rect);
    // The structure's text field is not const, hence the cast. With the default
    // LPSTR_TEXTCALLBACKW the control asks the tool's hwnd for the text when it is needed.
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    return BOOL(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    else if (nIDTool != 0 && pWnd)
        pWnd->GetClientRect(&ti.rect);
    // The text is a string resource id here, so the control also needs the module to load it from.
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = MAKEINTRESOURCEW(nIDText);
    return BOOL(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCWSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // The rectangle is dereferenced unchecked, so it must not be null; it is in client coordinates
    // of the tool's window.
    ti.rect = *lpRect;
    SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CToolTipCtrl::GetToolInfo(TTTOOLINFOW& toolInfo, CWnd* pWnd, UINT_PTR nIDTool) const
{
    // Overwrites whatever the caller had put in the structure before asking the control.
    FillInToolInfo(toolInfo, pWnd, nIDTool);
    return BOOL(SendMessage(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&toolInfo)));
}

void CToolTipCtrl::SetToolInfo(LPTTTOOLINFOW lpToolInfo)
{
    // The structure goes through unchanged, so cbSize, hwnd and uId must already name the tool.
    SendMessage(TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
}
int CToolTipCtrl::GetToolCount() const
{
    return int(SendMessage(TTM_GETTOOLCOUNT));
}
void CToolTipCtrl::Activate(BOOL bActivate)
{
    SendMessage(TTM_ACTIVATE, bActivate);
}
void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg));
}
void CToolTipCtrl::SetDelayTime(UINT nDelay)
{
    // TTDT_AUTOMATIC derives the initial, reshow and autopop times from this one value in
    // milliseconds.
    SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, nDelay);
}
void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime)
{
    // dwDuration is the TTDT_ selector, not a time. The milliseconds travel in the low word: 500
    // is sent as 0x01F4.
    SendMessage(TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0));
}
int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    // Returns the previous width; -1 means no limit, and setting a width lets long text wrap.
    return int(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth));
}
void CToolTipCtrl::SetTipBkColor(COLORREF clr)
{
    SendMessage(TTM_SETTIPBKCOLOR, clr);
}
void CToolTipCtrl::SetTipTextColor(COLORREF clr)
{
    SendMessage(TTM_SETTIPTEXTCOLOR, clr);
}
BOOL CToolTipCtrl::SetTitle(UINT uIcon, LPCWSTR lpstrTitle)
{
    return BOOL(SendMessage(TTM_SETTITLEW, uIcon, reinterpret_cast<LPARAM>(lpstrTitle)));
}
void CToolTipCtrl::Pop()
{
    SendMessage(TTM_POP);
}
void CToolTipCtrl::Popup()
{
    SendMessage(TTM_POPUP);
}
void CToolTipCtrl::Update()
{
    SendMessage(TTM_UPDATE);
}
void CToolTipCtrl::TrackActivate(LPTTTOOLINFOW lpToolInfo, BOOL bActivate)
{
    SendMessage(TTM_TRACKACTIVATE, bActivate, reinterpret_cast<LPARAM>(lpToolInfo));
}
void CToolTipCtrl::TrackPosition(int xPos, int yPos)
{
    // Screen coordinates, 16 bits each: x 100 and y 50 are packed as 0x00320064.
    SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(xPos, yPos));
}
