/*
 * Wraps the system track bar. Each call becomes one or two TBM_ messages, and position, range,
 * line and page sizes, ticks and selection are held by the control, so the methods need a created
 * window and can be called in any order after that.
 */
#include "platform/mfc/window/CSliderCtrl.h"

#include <vector>

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

CSliderCtrl::CSliderCtrl() = default;

CSliderCtrl::~CSliderCtrl() = default;

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(TRACKBAR_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CSliderCtrl::GetPos() const
{
    return int(SendMessage(TBM_GETPOS));
}
void CSliderCtrl::SetPos(int nPos)
{
    // TRUE asks the control to redraw the thumb at its new place.
    SendMessage(TBM_SETPOS, TRUE, nPos);
}

void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}

int CSliderCtrl::GetRangeMin() const
{
    return int(SendMessage(TBM_GETRANGEMIN));
}
int CSliderCtrl::GetRangeMax() const
{
    return int(SendMessage(TBM_GETRANGEMAX));
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    // Sent without redraw so that the bar repaints at most once, with both ends in place. Two
    // messages also carry full 32-bit limits, where the single range message packs them into 16
    // bits each.
    SendMessage(TBM_SETRANGEMIN, FALSE, nMin);
    SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
}

void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw)
{
    SendMessage(TBM_SETRANGEMIN, bRedraw, nMin);
}
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw)
{
    SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
}
int CSliderCtrl::GetLineSize() const
{
    return int(SendMessage(TBM_GETLINESIZE));
}
int CSliderCtrl::SetLineSize(int nSize)
{
    // The answer is the previous line size, which lets a caller restore it.
    return int(SendMessage(TBM_SETLINESIZE, 0, nSize));
}
int CSliderCtrl::GetPageSize() const
{
    return int(SendMessage(TBM_GETPAGESIZE));
}
int CSliderCtrl::SetPageSize(int nSize)
{
    return int(SendMessage(TBM_SETPAGESIZE, 0, nSize));
}
void CSliderCtrl::SetTicFreq(int nFreq)
{
    // Takes effect only on a control created with TBS_AUTOTICKS.
    SendMessage(TBM_SETTICFREQ, WPARAM(nFreq));
}
BOOL CSliderCtrl::SetTic(int nTic)
{
    return BOOL(SendMessage(TBM_SETTIC, 0, nTic));
}
void CSliderCtrl::ClearTics(BOOL bRedraw)
{
    // The marks at both ends stay; the control draws those by itself.
    SendMessage(TBM_CLEARTICS, bRedraw);
}
void CSliderCtrl::GetChannelRect(LPRECT lprc) const
{
    SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(lprc));
}
void CSliderCtrl::GetThumbRect(LPRECT lprc) const
{
    SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(lprc));
}
void CSliderCtrl::SetSelection(int nMin, int nMax)
{
    // Both ends are packed into 16 bits each, so larger values are cut off. The control needs the
    // TBS_ENABLESELRANGE style to show a selection.
    SendMessage(TBM_SETSEL, TRUE, MAKELPARAM(nMin, nMax));
}
void CSliderCtrl::ClearSel(BOOL bRedraw)
{
    SendMessage(TBM_CLEARSEL, bRedraw);
}
