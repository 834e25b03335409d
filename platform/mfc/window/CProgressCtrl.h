// A progress bar.
#pragma once

#include "platform/mfc/window/CWnd.h"

class CImageList;

class CProgressCtrl : public CWnd
{
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl();
    ~CProgressCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // For limits outside -32768 to 32767 use SetRange32.
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int GetPos() const;
    int SetPos(int nPos);
    // Moves relative to the current position; a negative nPos goes back.
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();
    COLORREF SetBarColor(COLORREF clrBar);
    COLORREF SetBkColor(COLORREF clrNew);
    // Needs the PBS_MARQUEE style; nInterval is in milliseconds.
    BOOL SetMarquee(BOOL fMarqueeMode, int nInterval);
    // Takes a PBST_ value and returns the previous state.
    int SetState(int iState);
};
