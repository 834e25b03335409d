/*
 * Drives the common-controls progress bar: Create makes a window of that class, and the other
 * methods each send it one message. Range, position and step live in the control, not in this
 * object, so the window must exist before they are set or read.
 */
#include "platform/mfc/window/CProgressCtrl.h"

#include <vector>

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

CProgressCtrl::CProgressCtrl() = default;

CProgressCtrl::~CProgressCtrl() = default;

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(PROGRESS_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CProgressCtrl::SetRange(short nLower, short nUpper)
{
    // Both limits travel in one LPARAM, 16 bits each, whereas SetRange32 sends each limit in a
    // parameter of its own.
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper));
}
void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    SendMessage(PBM_SETRANGE32, WPARAM(nLower), nUpper);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    PBRANGE range = {};
    // FALSE only selects which limit the message returns; both arrive through the structure.
    SendMessage(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}

int CProgressCtrl::GetPos() const
{
    return int(SendMessage(PBM_GETPOS));
}
int CProgressCtrl::SetPos(int nPos)
{
    // The control answers with the position it had before the change.
    return int(SendMessage(PBM_SETPOS, WPARAM(nPos)));
}
int CProgressCtrl::OffsetPos(int nPos)
{
    return int(SendMessage(PBM_DELTAPOS, WPARAM(nPos)));
}
int CProgressCtrl::SetStep(int nStep)
{
    return int(SendMessage(PBM_SETSTEP, WPARAM(nStep)));
}
int CProgressCtrl::StepIt()
{
    return int(SendMessage(PBM_STEPIT));
}
COLORREF CProgressCtrl::SetBarColor(COLORREF clrBar)
{
    return COLORREF(SendMessage(PBM_SETBARCOLOR, 0, LPARAM(clrBar)));
}
COLORREF CProgressCtrl::SetBkColor(COLORREF clrNew)
{
    return COLORREF(SendMessage(PBM_SETBKCOLOR, 0, LPARAM(clrNew)));
}
BOOL CProgressCtrl::SetMarquee(BOOL fMarqueeMode, int nInterval)
{
    return BOOL(SendMessage(PBM_SETMARQUEE, fMarqueeMode, nInterval));
}
int CProgressCtrl::SetState(int iState)
{
    return int(SendMessage(PBM_SETSTATE, WPARAM(iState)));
}
