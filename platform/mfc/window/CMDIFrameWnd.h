// Frames of a multiple-document interface: the frame keeps an MDI client window in the place
// its layout leaves for the pane, and its children are MDI child frames whose active one the
// frame reports. The frame's and the children's default handling are the system's MDI ones.
#pragma once

#include "platform/mfc/window/CFrameWnd.h"

// The command id of the first child in the window menu.
#ifndef AFX_IDM_FIRST_MDICHILD
#define AFX_IDM_FIRST_MDICHILD 0xFF00
#endif

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd
{
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // The MDI client, made with the frame (id AFX_IDW_PANE_FIRST).
    HWND m_hWndMDIClient;

    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    void MDINext();
    CFrameWnd* GetActiveFrame() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CMDIChildWnd : public CFrameWnd
{
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // A child of the frame's MDI client.
    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CMDIFrameWnd* pParentWnd, CCreateContext* pContext = nullptr);
    CMDIFrameWnd* GetMDIFrame() const;
    // Through the MDI client, so that it and whatever hooks it see the child go.
    BOOL DestroyWindow() override;
    void MDIDestroy();
    void MDIActivate();

    // The number of this window among the views of its document (1, 2, ...); 0 or less when
    // the document has only this one.
    int m_nWindow;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
