// A bar docked along one side of its frame: it takes its strip of the frame's client area when
// the frame lays out its children (WM_SIZEPARENT), and none while it is hidden, so that the
// frame can show and hide it with a menu command.
#pragma once

#include "platform/mfc/window/CWnd.h"

class CFrameWnd;

// Bar styles, kept in m_dwStyle (not in the window style).
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_TOP CBRS_ALIGN_TOP
#define CBRS_BOTTOM CBRS_ALIGN_BOTTOM
#define CBRS_ALL 0x0040FFFFL

class CControlBar : public CWnd
{
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    // The bar's size along and across its side; the base class has none.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    BOOL IsVisible() const;
    DWORD GetBarStyle() const { return m_dwStyle; }
    // Whether this bar is a frame's dock bar (the bar that holds docked bars); plain bars
    // answer FALSE.
    virtual BOOL IsDockBar() const { return FALSE; }

    // The frame the bar is docked to, null when it is not docked.
    CFrameWnd* m_pDockSite;
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }

    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);

protected:
    DWORD m_dwStyle;

    DECLARE_MESSAGE_MAP()
};
