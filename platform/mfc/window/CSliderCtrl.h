// A slider (track bar).
#pragma once

#include "platform/mfc/window/CWnd.h"

class CImageList;

// Holds no slider state besides the window from CWnd; what the getters return comes from the
// control at that moment.
class CSliderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    CSliderCtrl();
    ~CSliderCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetPos() const;
    void SetPos(int nPos);
    void GetRange(int& nMin, int& nMax) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    // Unlike SetPos, the range setters don't redraw unless asked, so several changes can be made
    // before one repaint.
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
    int GetLineSize() const;
    int SetLineSize(int nSize);
    int GetPageSize() const;
    int SetPageSize(int nSize);
    void SetTicFreq(int nFreq);
    BOOL SetTic(int nTic);
    void ClearTics(BOOL bRedraw = FALSE);
    void GetChannelRect(LPRECT lprc) const;
    void GetThumbRect(LPRECT lprc) const;
    // Limits here are narrower than those SetRange accepts, as the two share one message
    // parameter.
    void SetSelection(int nMin, int nMax);
    void ClearSel(BOOL bRedraw = FALSE);
};
