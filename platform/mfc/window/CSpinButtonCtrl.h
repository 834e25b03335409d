// An up-down (spin) control.
#pragma once

#include "platform/mfc/window/CWnd.h"

class CImageList;

// Adds no data to CWnd: position, range, buddy and acceleration table are read from the control on
// each call.
class CSpinButtonCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl();
    ~CSpinButtonCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetPos() const;
    int SetPos(int nPos);
    int GetPos32(LPBOOL lpbError = nullptr) const;
    int SetPos32(int nPos);
    void GetRange(int& lower, int& upper) const;
    // Takes short because the message has 16 bits per limit; wider ranges need SetRange32.
    void SetRange(short nLower, short nUpper);
    void GetRange32(int& lower, int& upper) const;
    void SetRange32(int nLower, int nUpper);
    CWnd* GetBuddy() const;
    CWnd* SetBuddy(CWnd* pWndBuddy);
    int GetBase() const;
    int SetBase(int nBase);
    // pAccel points to nAccel entries, so the count must not exceed the array.
    BOOL SetAccel(int nAccel, UDACCEL* pAccel);
    UINT GetAccel(int nAccel, UDACCEL* pAccel) const;
};
