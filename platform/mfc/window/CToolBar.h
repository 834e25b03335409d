// The frame's tool bar over the system's tool-bar control: a row of buttons named by command
// ids (ID_SEPARATOR makes a separator), their images taken in order from the control's image
// list, placed by the frame like the other bars.
#pragma once

#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/window/CControlBar.h"

#ifndef ID_SEPARATOR
#define ID_SEPARATOR 0
#endif

class CToolBar : public CControlBar
{
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    // Replaces the buttons: one per id, the n-th non-separator showing image n.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    int GetCount() const;
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    // A button's command id, its style (the control's style bits in the low word, its state
    // bits in the high word) and its image index; all zero for an index out of range.
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
};
