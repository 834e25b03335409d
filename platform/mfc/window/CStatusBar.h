// The frame's status bar over the system's status control: a row of panes named by indicator
// ids, the first of which stretches and shows the frame's message text (SetMessageText).
#pragma once

#include <vector>

#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/window/CControlBar.h"

#ifndef ID_SEPARATOR
#define ID_SEPARATOR 0
#endif

class CStatusBar : public CControlBar
{
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id; an id other than ID_SEPARATOR starts with its string resource as text.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    BOOL SetPaneText(int nIndex, LPCWSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    int GetCount() const { return int(m_ids.size()); }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

    afx_msg void OnSize(UINT nType, int cx, int cy);

protected:
    void UpdatePanes();

    std::vector<UINT> m_ids;
    std::vector<int> m_widths;  // fixed panes after the first

    DECLARE_MESSAGE_MAP()
};
