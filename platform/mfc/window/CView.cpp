/*
 * Implements the window that shows a document: it joins the document on creation, repaints on
 * updates, tracks activation in its frame and prints. Screen and paper share one drawing path,
 * with OnPaint and OnPrint both ending in OnDraw after OnPrepareDC. Printing is a fixed sequence
 * run by OnFilePrint: prepare, begin, the page loop, end. Commands that the view does not handle
 * pass on to its document. The object deletes itself after its window is gone, so views must be
 * created with new.
 */
#include "platform/mfc/window/CView.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CPrintInfo.h"
#include "platform/mfc/window/CCommandLineInfo.h"
#include "platform/mfc/window/CFileDialog.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/gdi/CDC.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() : m_pDocument(nullptr) {}

CView::~CView()
{
    // Leaves the document's view list, so that the document is not left with a pointer to a
    // deleted view.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCTW& cs)
{
    // Fills in a class only when a derived view or the caller has not chosen one; CS_DBLCLKS is
    // what makes double-click messages arrive.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // Swaps the thin border for a sunken client edge, clearing the old bit so that the two are not
    // drawn together.
    if (cs.style & WS_BORDER) {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~WS_BORDER;
    }
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The creation parameter is taken to be a CCreateContext, so nothing else may be passed there.
    // Without a context or document the view is still created, unattached.
    auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (pContext && pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // Done before the base handler, while the parent frame can still be found, so the frame does
    // not keep a dying view as active.
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    // The last message has been handled by now; no member may be touched after this.
    delete this;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // No print information is passed for the screen, so the page test in OnPrepareDC is skipped.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, void* pInfo)
{
    // Without a page count (the maximum page left at 0xFFFF) only the first page is printed.
    if (auto* info = static_cast<CPrintInfo*>(pInfo))
        info->m_bContinuePrinting = info->GetMaxPage() != 0xFFFF || info->m_nCurPage == 1;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo)
{
    return DoPreparePrinting(pInfo);
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

// Leaves a printer device context in pInfo, or returns FALSE. Preview and direct printing skip the
// dialog; otherwise the dialog opens with the document's page range and the user may change it.
BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CWinApp* app = AfxGetApp();
    if (!pInfo || !pInfo->m_pPD || !app)
        return FALSE;
    PRINTDLGW& pd = pInfo->m_pPD->m_pd;
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        // An existing device context is kept, as when OnFilePrint has already opened the printer
        // named on the command line.
        if (!pd.hDC) {
            if (!app->GetPrinterDeviceDefaults(&pd))
                return FALSE;  // no printer installed
            if (!pInfo->m_pPD->CreatePrinterDC())
                return FALSE;
        }
        pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
        pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
    } else {
        pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
        pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
        if (app->DoPrintDialog(pInfo->m_pPD) != IDOK)
            return FALSE;
        // The dialog may be accepted without supplying a device context, so one is then created
        // from its settings.
        if (!pd.hDC && !pInfo->m_pPD->CreatePrinterDC())
            return FALSE;
    }
    return TRUE;
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    const MSG* msg = GetCurrentMessage();
    // The same handler serves both print commands; the id in the current message tells them apart.
    if (msg && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT) {
        CWinApp* app = AfxGetApp();
        if (CCommandLineInfo* cmd = app ? app->m_pCmdInfo : nullptr) {
            if (cmd->m_nShellCommand == CCommandLineInfo::FilePrintTo) {
                // Setting the context here makes DoPreparePrinting skip the default printer.
                info.m_pPD->m_pd.hDC =
                    ::CreateDCW(cmd->m_strDriverName, cmd->m_strPrinterName, cmd->m_strPortName, nullptr);
                if (!info.m_pPD->m_pd.hDC)
                    return;
            }
        }
        info.m_bDirect = TRUE;
    }
    // Cancelling stops before OnBeginPrinting, so OnEndPrinting is not called either.
    if (!OnPreparePrinting(&info))
        return;
    CDC dc;
    dc.Attach(info.m_pPD->m_pd.hDC);
    dc.m_bPrinting = TRUE;
    OnBeginPrinting(&dc, &info);
    CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
    DOCINFOW doc = {};
    doc.cbSize = sizeof(doc);
    doc.lpszDocName = title;
    bool failed = ::StartDocW(dc.m_hDC, &doc) <= 0;
    if (!failed) {
        UINT last = info.GetToPage();
        // A reversed range still prints its first page: from 3 to 1 becomes 3 to 3.
        if (last < info.GetFromPage())
            last = info.GetFromPage();
        for (info.m_nCurPage = info.GetFromPage(); info.m_nCurPage <= last; ++info.m_nCurPage) {
            // Asked before StartPage, so that a document ending here does not send out an empty
            // page.
            OnPrepareDC(&dc, &info);
            if (!info.m_bContinuePrinting)
                break;
            info.m_rectDraw.SetRect(0, 0, ::GetDeviceCaps(dc.m_hDC, HORZRES),
                                    ::GetDeviceCaps(dc.m_hDC, VERTRES));
            if (::StartPage(dc.m_hDC) <= 0) {
                failed = true;
                break;
            }
            // Runs again once the page is open, so the settings are in force when OnPrint draws.
            OnPrepareDC(&dc, &info);
            OnPrint(&dc, &info);
            if (::EndPage(dc.m_hDC) <= 0) {
                failed = true;
                break;
            }
            if (info.m_nCurPage == 0xFFFF)
                break;
        }
        // A page failure discards the job, while running out of pages counts as a normal end.
        if (failed)
            ::AbortDoc(dc.m_hDC);
        else
            ::EndDoc(dc.m_hDC);
    }
    // Also reached when StartDoc fails, so each OnBeginPrinting has its matching call.
    OnEndPrinting(&dc, &info);
    // Lets go of the handle so that the local CDC does not delete it; it stays recorded in the
    // print dialog data.
    dc.Detach();
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

// A view passed as sender does not repaint itself; a null sender, as from OnInitialUpdate, matches
// no view, so the view repaints.
void CView::OnUpdate(CView* pSender, LPARAM, CObject*)
{
    if (pSender != this)
        Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    if (bActivate && pActivateView == this) {
        CFrameWnd* pFrame = GetParentFrame();
        // Take the focus only inside the active window, never from another program.
        if (pFrame && ::GetActiveWindow() == pFrame->GetTopLevelParent()->m_hWnd)
            SetFocus();
    }
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // If the base handler refuses activation, the active view is left as it was.
    if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT)
        return nResult;
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame && pFrame->GetActiveView() != this)
        pFrame->SetActiveView(this);
    return nResult;
}

// Lets the frame start the first update by message, without needing to know the view's type.
LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The view gets the first chance at a command, so its handler wins over one in the document
    // for the same id.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return FALSE;
}
