/*
 * Runs a frame window from creation to self-deletion. CreateEx leads to OnCreate, which builds the
 * view described by the creation context and lays out the bars; InitialUpdateFrame then picks the
 * active view, sends the first update and shows the frame. The active view steers focus,
 * background erasing, command routing and the title. Title and layout work can be put off in
 * m_nIdleFlags until the idle message arrives. Destruction ends in PostNcDestroy, which deletes
 * the object, so a frame that keeps this behaviour must come from new.
 */
#include "platform/mfc/window/CFrameWnd.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd()
    : m_pFloatingFrameClass(nullptr), m_bHelpMode(FALSE), m_bInRecalcLayout(FALSE), m_hMenuDefault(nullptr),
      m_hAccelTable(nullptr), m_bAutoMenuEnable(TRUE), m_nIDHelp(0), m_nIdleFlags(0), m_pViewActive(nullptr),
      m_nModalCount(0)
{
}

CFrameWnd::~CFrameWnd()
{
    // Bars that outlive the frame (members of other objects) must not reach back into it.
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (pBar->m_pDockSite == this)
            pBar->m_pDockSite = nullptr;
    }
    m_listControlBars.RemoveAll();
    // A menu attached to a window is destroyed by the system along with it, and OnDestroy clears
    // the handle in that case. What is left here is a menu that was swapped out or never attached;
    // IsMenu guards against a handle that has already gone.
    if (m_hMenuDefault && ::IsMenu(m_hMenuDefault) && (!m_hWnd || ::GetMenu(m_hWnd) != m_hMenuDefault))
        ::DestroyMenu(m_hMenuDefault);
    if (m_hAccelTable)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs)
{
    // LoadFrame passes a class of its own with the icon, so this default serves callers that named
    // none. A system colour stands in for a brush as its index plus one, since zero would mean no
    // brush.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
    // The style is changed before the window exists, so frames that show a document title put the
    // document's name first by default.
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    // CreateView takes this edge off again when the view brings its own.
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCWSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU hMenu = nullptr;
    if (lpszMenuName) {
        hMenu = ::LoadMenuW(AfxGetResourceHandle(), lpszMenuName);
        if (!hMenu) {
            // No window exists yet to trigger the self-deletion, so it is started by hand. As
            // after a failed CreateEx, the caller must not touch the frame once FALSE is returned.
            PostNcDestroy();
            return FALSE;
        }
    }
    m_strTitle = lpszWindowName ? lpszWindowName : L"";
    // A default position lets the system place the frame; its right and bottom are then
    // a size, or zero (rectDefault) for the system's size too.
    const bool byDefault = rect.left == CW_USEDEFAULT;
    // rectDefault gives CW_USEDEFAULT for both sizes; a default left with right 800 and bottom 600
    // gives 800 by 600; an ordinary rectangle 10, 20, 410, 320 gives 400 by 300. Both sizes test
    // rect.right, so width and height are either both left to the system or both explicit.
    const int cx = byDefault ? (rect.right > 0 ? rect.right : CW_USEDEFAULT) : rect.right - rect.left;
    const int cy = byDefault ? (rect.right > 0 ? rect.bottom : CW_USEDEFAULT) : rect.bottom - rect.top;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, hMenu, static_cast<LPVOID>(pContext))) {
        // Only the local handle is used, because the frame may already be deleted. Create does not
        // store the menu in m_hMenuDefault, so the destructor cannot free it.
        if (hMenu)
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    HINSTANCE hRes = AfxGetResourceHandle();
    CString strFull;
    strFull.LoadString(nIDResource);
    // A string "Editor\nDoc" leaves "Editor" as the title; a string without a line break is used
    // whole, and a missing one leaves the title empty.
    int nl = strFull.Find(L'\n');
    m_strTitle = nl >= 0 ? strFull.Left(nl) : strFull;

    HICON hIcon = ::LoadIconW(hRes, MAKEINTRESOURCEW(nIDResource));
    LPCWSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), hIcon);
    HMENU hMenu = ::LoadMenuW(hRes, MAKEINTRESOURCEW(nIDResource));
    // Stored before CreateEx so that the destructor can free the menu if the window never comes to
    // own it.
    m_hMenuDefault = hMenu;
    if (!CreateEx(0, lpszClass, m_strTitle.GetString(), dwDefaultStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, hMenu,
                  static_cast<LPVOID>(pContext)))
        return FALSE;  // the frame has deleted itself
    // Loaded only after creation succeeded, since on failure there is no object left to hold the
    // table.
    LoadAccelTable(MAKEINTRESOURCEW(nIDResource));
    // With a context, the code that passed it is expected to call InitialUpdateFrame, which can
    // send this message itself; sending it here as well would update the views twice.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCWSTR lpszResourceName)
{
    // A loaded table is not replaced: a second call returns FALSE and leaves the first in use.
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = ::LoadAcceleratorsW(AfxGetResourceHandle(), lpszResourceName);
    return m_hAccelTable != nullptr;
}

HACCEL CFrameWnd::GetDefaultAccelerator()
{
    return m_hAccelTable;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // lpCreateParams is the last argument given to CreateEx. The cast is unchecked, so whoever
    // creates a frame must pass a CCreateContext or null there.
    return OnCreateHelper(lpcs, static_cast<CCreateContext*>(lpcs->lpCreateParams));
}

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    // Returning -1 from WM_CREATE makes the system destroy the window, and CreateEx then reports
    // failure.
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    // The view was created with an empty rectangle; this layout gives it its first real size, so
    // it has to follow OnCreateClient.
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // A frame without a view class is valid and counts as success; only a view that was asked for
    // and could not be made stops the creation.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    // The class check comes before the object is made because the cast below relies on it.
    if (!pContext || !pContext->m_pNewViewClass ||
        !pContext->m_pNewViewClass->IsDerivedFrom(RUNTIME_CLASS(CWnd)))
        return nullptr;
    auto* pView = static_cast<CWnd*>(pContext->m_pNewViewClass->CreateObject());
    if (!pView)
        return nullptr;
    // A view that fails to create deletes itself (PostNcDestroy).
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID,
                       pContext))
        return nullptr;
    // One sunken edge is enough: the view's.
    if (pView->GetExStyle() & WS_EX_CLIENTEDGE)
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    // The view is not made active here; InitialUpdateFrame later finds it by its pane id.
    return pView;
}

void CFrameWnd::OnDestroy()
{
    if (m_hMenuDefault && ::GetMenu(m_hWnd) == m_hMenuDefault)
        m_hMenuDefault = nullptr;  // destroyed with the window
    CWnd::OnDestroy();
}

BOOL CFrameWnd::DestroyWindow()
{
    return CWnd::DestroyWindow();
}

void CFrameWnd::PostNcDestroy()
{
    // Must stay the last step: no member may be touched after it, here or in a caller.
    delete this;
}

// Closing can be refused by a modal state, by the application's save prompt or by the document.
// Otherwise it ends in closing the documents or in destroying just this frame.
void CFrameWnd::OnClose()
{
    if (m_nModalCount > 0)
        return;  // a modal window above us decides
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        // Closing the main window closes every document first, asking to save each.
        if (!pApp->SaveAllModified())
            return;
        pApp->CloseAllDocuments(FALSE);
        // The frame may be deleted by now, so the test goes through the local pApp and reads no
        // member of the frame.
        if (!pApp->m_pMainWnd)
            return;  // closing the documents destroyed the frame
    } else if (CDocument* pDoc = GetActiveDocument()) {
        if (!pDoc->CanCloseFrame(this))
            return;
        // A document that does not delete itself may live on without views, so only the frame is
        // destroyed.
        if (pDoc->m_bAutoDelete) {
            // The document's last frame: closing the document destroys it.
            BOOL bOtherFrame = FALSE;
            POSITION pos = pDoc->GetFirstViewPosition();
            // One view in another frame is enough to keep the document open. Several views inside
            // this frame, such as split panes, do not count as another frame.
            while (pos) {
                CView* pView = pDoc->GetNextView(pos);
                if (pView->GetParentFrame() != this) {
                    bOtherFrame = TRUE;
                    break;
                }
            }
            if (!bOtherFrame) {
                // Return at once afterwards: closing the document destroys this frame, and the
                // DestroyWindow below would run on a deleted object.
                pDoc->OnCloseDocument();
                return;
            }
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimized frame has no useful client area, and laying out in it would squash the bars and
    // the view. Restoring sends another WM_SIZE.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving child windows can send messages that lead back here; the flag turns such nested calls
    // into no-ops.
    if (m_bInRecalcLayout || !m_hWnd)
        return;
    m_bInRecalcLayout = TRUE;
    // This layout satisfies any request still waiting, so the next idle pass need not repeat it. A
    // waiting title update is kept.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    // The range 0 to 0xFFFF takes in every 16-bit child id, and AFX_IDW_PANE_FIRST names the pane
    // that gets the space the bars leave.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // Hands the keyboard on to the view, since the frame itself has nothing to type into.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC)
{
    // The view covers the client area: erasing under it only flickers.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        return TRUE;
    return CWnd::OnEraseBkgnd(pDC);
}

CView* CFrameWnd::GetActiveView() const
{
    return m_pViewActive;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    // While the old view is told it loses activation, GetActiveView returns null, so commands sent
    // from its handler skip both views. A view set from inside that handler is overwritten by
    // pViewNew afterwards.
    m_pViewActive = nullptr;
    if (pViewOld && bNotify)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    m_pViewActive = pViewNew;
    if (pViewNew && bNotify)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* pView = GetActiveView();
    return pView ? pView->GetDocument() : nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 means "make it usable without changing more than needed": a hidden frame is shown and a
    // minimized one restored. A frame already visible keeps -1, so it is neither shown again nor
    // brought to the top.
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1) {
        ShowWindow(nCmdShow);
        BringWindowToTop();
    }
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* pView = GetActiveView();
    if (!pView) {
        CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
            pView = static_cast<CView*>(pWnd);
            // Set without notice because the activation call further down tells the view once the
            // frame is on screen.
            SetActiveView(pView, FALSE);
        }
    }
    if (bMakeVisible) {
        // Views get their first update before the frame is shown.
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        int nCmdShow = -1;
        CWinApp* pApp = AfxGetApp();
        if (pApp && pApp->m_pMainWnd == this) {
            nCmdShow = pApp->m_nCmdShow;
            pApp->m_nCmdShow = -1;  // only the first frame uses the start-up state
        }
        ActivateFrame(nCmdShow);
        // Old and new view are the same here: the view learns that it is active although no other
        // view lost that state.
        if (pView)
            pView->OnActivateView(TRUE, pView, pView);
    }
    if (pDoc)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // Frames without FWS_ADDTOTITLE keep whatever caption they were given.
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* pDoc = GetActiveDocument();
    if (bAddToTitle && pDoc)
        UpdateFrameTitleForDocument(pDoc->GetTitle().GetString());
    else
        UpdateFrameTitleForDocument(nullptr);
}

// With title "Editor" and document "Report", the prefix style gives "Report - Editor" and
// otherwise "Editor - Report". A null or empty name gives just "Editor".
void CFrameWnd::UpdateFrameTitleForDocument(LPCWSTR lpszDocName)
{
    CString title;
    if (lpszDocName && *lpszDocName) {
        if (GetStyle() & FWS_PREFIXTITLE) {
            title = lpszDocName;
            title += L" - ";
            title += m_strTitle;
        } else {
            title = m_strTitle;
            title += L" - ";
            title += lpszDocName;
        }
    } else {
        title = m_strTitle;
    }
    CString current;
    GetWindowText(current);
    // Setting an unchanged caption would still repaint it, and this can run at idle time.
    if (current != title)
        SetWindowText(title.GetString());
}

void CFrameWnd::DelayUpdateFrameTitle()
{
    // Only a bit is set, so any number of requests before the next idle message cost one update.
    m_nIdleFlags |= idleTitle;
}

void CFrameWnd::SetTitle(LPCWSTR lpszTitle)
{
    // Changes only the stored title; the caption follows at the next title update.
    m_strTitle = lpszTitle ? lpszTitle : L"";
}

CString CFrameWnd::GetTitle() const
{
    return m_strTitle;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    if (m_nIdleFlags & idleLayout)
        RecalcLayout(m_nIdleFlags & idleNotify);
    // Cleared before the floating frames are updated, so a request raised during their update
    // waits for the next idle message and is not lost.
    m_nIdleFlags = 0;
    UpdateFloatingFrames(wParam);
    return 0;
}

// A nonzero wParam is a string id and wins over lParam, which is otherwise a text pointer. With
// both zero the bar is emptied.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    CWnd* pBar = GetMessageBar();
    if (!pBar)
        return 0;
    CString text;
    if (wParam)
        text.LoadString(UINT(wParam));
    else if (lParam)
        text = reinterpret_cast<LPCWSTR>(lParam);
    pBar->SetWindowText(text);
    // Paints straight away, so the text shows even if the caller goes on with long work and no
    // messages are handled.
    pBar->UpdateWindow();
    return 0;
}

void CFrameWnd::SetMessageText(LPCWSTR lpszText)
{
    // Must be sent, not posted: the pointer only has to live until the call returns.
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText ? lpszText : L""));
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SendMessage(WM_SETMESSAGESTRING, nID);
}

CWnd* CFrameWnd::GetMessageBar()
{
    if (!m_hWnd)
        return nullptr;
    HWND hBar = ::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR);
    // Gives null for a status bar window that has no permanent object attached.
    return hBar ? CWnd::FromHandlePermanent(hBar) : nullptr;
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    if (!m_hWnd || nID == 0)
        return nullptr;
    // Docked bars are children of their dock bars and floating ones of their floating frames:
    // the bar list knows them all.
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (pBar->m_hWnd && UINT(::GetDlgCtrlID(pBar->m_hWnd)) == nID)
            return pBar;
    }
    // Fallback for bars that are direct children but were not entered in the list. Other child
    // windows may share the id, so the class is checked before the cast.
    for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (UINT(::GetDlgCtrlID(hChild)) != nID)
            continue;
        CWnd* pWnd = CWnd::FromHandlePermanent(hChild);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)))
            return static_cast<CControlBar*>(pWnd);
    }
    return nullptr;
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* pBar = GetControlBar(nID);
    if (!pBar)
        return FALSE;
    // Flips the current state and applies it at once, not at idle time.
    ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    if (CControlBar* pBar = GetControlBar(pCmdUI->m_nID)) {
        pCmdUI->SetCheck(pBar->IsVisible() ? 1 : 0);
        return;
    }
    pCmdUI->ContinueRouting();
}

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || !pMenu)
        return;
    // Each item asks the command route whether it is enabled, checked or renamed.
    CCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = UINT(pMenu->GetMenuItemCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        state.m_nID = pMenu->GetMenuItemID(int(state.m_nIndex));
        if (state.m_nID == 0)
            continue;  // separator
        // GetMenuItemID returns -1 for an item that opens a submenu.
        if (state.m_nID == UINT(-1)) {
            state.m_pSubMenu = pMenu->GetSubMenu(int(state.m_nIndex));
            state.m_nID = 0;  // popups are not updated themselves
            state.m_pSubMenu = nullptr;
            continue;
        }
        state.m_pSubMenu = nullptr;
        // Automatic disabling of items without a handler is limited to ids below 0xF000; the
        // remaining items still get their update call.
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        // An update handler may have removed items.
        UINT nCount = UINT(pMenu->GetMenuItemCount());
        if (nCount < state.m_nIndexMax) {
            // If the handler for item 3 of 6 removes that item, 5 remain, the index drops to 2 and
            // the loop steps on to 3, where the next item now sits. Removing item 0 wraps the
            // unsigned index, and the loop's increment brings it back to 0.
            state.m_nIndex -= (state.m_nIndexMax - nCount);
            while (state.m_nIndex < nCount && pMenu->GetMenuItemID(int(state.m_nIndex)) == state.m_nID)
                state.m_nIndex++;
        }
        // Taken again after each item, so items a handler appended are visited too.
        state.m_nIndexMax = nCount;
    }
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL hAccel = GetDefaultAccelerator();
        // A match is sent to this frame as a command and the key message is used up; without a
        // table the key goes on as normal input.
        return hAccel && ::TranslateAcceleratorW(m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The route: the active view (which passes on to its document), the frame itself,
    // then the application.
    CView* pView = GetActiveView();
    // The first taker ends the route, so a view's handler hides one for the same id in the frame
    // or the application.
    if (pView && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Commands from a control bar or a menu go the whole route; notifications from
    // child controls too (the view is a child like any other).
    return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::BeginModalState()
{
    // Calls nest: only the first disables the window and only the matching last EndModalState
    // enables it again. While the count is above zero, OnClose does nothing.
    if (m_nModalCount++ == 0)
        EnableWindow(FALSE);
}

void CFrameWnd::EndModalState()
{
    // An unmatched call is ignored, so the count cannot fall below zero.
    if (m_nModalCount > 0 && --m_nModalCount == 0)
        EnableWindow(TRUE);
}

BOOL CFrameWnd::InModalState() const
{
    return m_nModalCount > 0;
}
