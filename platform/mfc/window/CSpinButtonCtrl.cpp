/*
 * Wraps the system up-down control, passing each call on as a UDM_ message. Position and range
 * come in two forms: the older one packs values into 16-bit halves, which the methods here split
 * and sign-extend, and the 32-bit one passes them whole. The control keeps all state, including
 * the buddy window that shows the value.
 */
#include "platform/mfc/window/CSpinButtonCtrl.h"

#include <vector>

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

CSpinButtonCtrl::CSpinButtonCtrl() = default;

CSpinButtonCtrl::~CSpinButtonCtrl() = default;

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(UPDOWN_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CSpinButtonCtrl::GetPos() const
{
    // The low word is the position and a nonzero high word reports an error; both come back in one
    // value.
    return int(SendMessage(UDM_GETPOS));
}
int CSpinButtonCtrl::SetPos(int nPos)
{
    // The previous position is in the low word; going through short keeps its sign, so 0xFFFB
    // comes back as -5.
    return int(short(LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(nPos, 0)))));
}
int CSpinButtonCtrl::GetPos32(LPBOOL lpbError) const
{
    return int(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(lpbError)));
}
int CSpinButtonCtrl::SetPos32(int nPos)
{
    return int(SendMessage(UDM_SETPOS32, 0, nPos));
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    // The upper limit is in the low word and the lower one in the high word. For -10 to 10 the
    // control answers 0xFFF6000A, which splits into -10 and 10.
    DWORD r = DWORD(SendMessage(UDM_GETRANGE));
    lower = short(HIWORD(r));
    upper = short(LOWORD(r));
}

void CSpinButtonCtrl::SetRange(short nLower, short nUpper)
{
    // The upper limit goes first, matching the order that GetRange unpacks.
    SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower));
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    SendMessage(UDM_SETRANGE32, WPARAM(nLower), nUpper);
}
CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)));
}
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    // A null pWndBuddy sends a null handle; the answer is the previous buddy.
    return CWnd::FromHandle(reinterpret_cast<HWND>(
        SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr))));
}
int CSpinButtonCtrl::GetBase() const
{
    return int(SendMessage(UDM_GETBASE));
}
int CSpinButtonCtrl::SetBase(int nBase)
{
    return int(SendMessage(UDM_SETBASE, WPARAM(nBase)));
}
BOOL CSpinButtonCtrl::SetAccel(int nAccel, UDACCEL* pAccel)
{
    return BOOL(SendMessage(UDM_SETACCEL, WPARAM(nAccel), reinterpret_cast<LPARAM>(pAccel)));
}
UINT CSpinButtonCtrl::GetAccel(int nAccel, UDACCEL* pAccel) const
{
    return UINT(SendMessage(UDM_GETACCEL, WPARAM(nAccel), reinterpret_cast<LPARAM>(pAccel)));
}
