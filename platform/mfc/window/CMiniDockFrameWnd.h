// The small frame a bar floats in: a tool-window caption over a floating dock bar (id
// AFX_IDW_DOCKBAR_FLOAT) that holds the bar. The frame fits itself around the bars, closing it
// hides them, dragging its caption drags the bar and a double click docks it back.
#pragma once

#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CMiniFrameWnd.h"

class CMiniDockFrameWnd : public CMiniFrameWnd
{
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
    CMiniDockFrameWnd();

    // Creates the hidden frame owned by the docking frame pParent, with its floating dock bar
    // of bar style dwBarStyle. On failure the object has deleted itself.
    virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
    // Lays out the floating dock bar and sizes the frame around it.
    void RecalcLayout(BOOL bNotify = TRUE) override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

    CDockBar m_wndDockBar;

    afx_msg void OnClose();
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);

protected:
    void PostNcDestroy() override;
    // The single bar a caption drag or double click acts on, null with none or several.
    CControlBar* SingleBar() const;

    bool* m_pDeletedFlag;

    DECLARE_MESSAGE_MAP()
};
