// A frame window: the main window that holds a view (and later bars), its menu and
// accelerators. Commands reach the frame first and are routed view, document, frame,
// application; the frame updates its menus' items through CCmdUI before they open,
// keeps its title after the active document, and deletes itself when destroyed.
#pragma once

#include "platform/mfc/base/CPtrList.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CWnd.h"

class CView;
class CDockBar;
class CMiniDockFrameWnd;
class CDocument;
class CCmdUI;
struct CCreateContext;

// Frame styles (in the class-specific low word of the window style).
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L

class CFrameWnd : public CWnd
{
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;

    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCWSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // Creates the frame from the resources with id nIDResource: the title (the string's
    // first line), the menu, the icon and the accelerators, all optional.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    virtual CView* GetActiveView() const;
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame();
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual void ActivateFrame(int nCmdShow = -1);
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(LPCWSTR lpszDocName);
    void DelayUpdateFrameTitle();
    void SetTitle(LPCWSTR lpszTitle);
    CString GetTitle() const;
    BOOL LoadAccelTable(LPCWSTR lpszResourceName);
    // The message text shows in the first pane of the status bar (the child AFX_IDW_STATUS_BAR);
    // without one it goes nowhere. An id loads the string of that id.
    void SetMessageText(LPCWSTR lpszText);
    void SetMessageText(UINT nID);
    virtual CWnd* GetMessageBar();
    // A control bar among the frame's children, by its id; null when there is none.
    CControlBar* GetControlBar(UINT nID);
    // Shows or hides a bar now (the layout follows at once) or, delayed, at the next idle
    // layout. A floating bar's frame shows with its first visible bar and hides with its last.
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);

    // Docking. EnableDocking makes a dock bar for each side asked for (top, bottom, left,
    // right) unless one exists, and floats bars in CMiniDockFrameWnd frames.
    void EnableDocking(DWORD dwDockStyle);
    // Docks a bar into the dock bar with the id (0: the first side the bar may dock to) at a
    // screen rectangle, or without one as a new last row.
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
    // Floats a bar in a floating frame at a screen point (an already floating bar's frame just
    // moves there).
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
    // A new, hidden floating frame of m_pFloatingFrameClass; null when it cannot be made.
    virtual CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle);
    // The frame's bar list: every bar created in the frame (docked, floating or not).
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    // Asks for a layout (and notification) at the next idle time: idle flags 0x0C.
    void DelayRecalcLayout(BOOL bNotify = TRUE);
    CPtrList m_listControlBars;
    CRuntimeClass* m_pFloatingFrameClass;
    // The frame is in context-help mode (the cursor asks which help to show).
    BOOL m_bHelpMode;
    // Set while RecalcLayout runs.
    BOOL m_bInRecalcLayout;
    virtual HACCEL GetDefaultAccelerator();
    void BeginModalState();
    void EndModalState();
    BOOL InModalState() const;

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    BOOL DestroyWindow() override;

    HMENU m_hMenuDefault;
    HACCEL m_hAccelTable;
    BOOL m_bAutoMenuEnable;  // commands without handlers show disabled
    UINT m_nIDHelp;
    CString m_strTitle;
    CRect m_rectBorder;
    int m_nIdleFlags;
    enum { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    // A menu command named after a bar shows or hides it and is checked while it shows; without
    // such a bar the command goes on along the route.
    afx_msg BOOL OnBarCheck(UINT nID);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);

protected:
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    // The floating frames of the frame's bars update their commands with the frame.
    void UpdateFloatingFrames(WPARAM wParam);
    int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    CView* m_pViewActive;
    int m_nModalCount;

    DECLARE_MESSAGE_MAP()
};
