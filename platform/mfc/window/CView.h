// A view: the child window of a frame that shows a document. The view is first on the
// command route and passes what it does not handle to its document. It paints through
// OnDraw (after OnPrepareDC), hears of document changes through OnUpdate, and deletes
// itself when its window is destroyed.
#pragma once

#include "platform/mfc/window/CWnd.h"

class CDocument;
class CFrameWnd;
struct CPrintInfo;

class CView : public CWnd
{
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnPrepareDC(CDC* pDC, void* pInfo = nullptr);
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);

    // Printing. The print commands (ID_FILE_PRINT with the print dialog, ID_FILE_PRINT_DIRECT
    // without it, as the shell's print commands send it) run OnFilePrint: OnPreparePrinting
    // (which calls DoPreparePrinting for the dialog or the default printer), OnBeginPrinting,
    // for each page OnPrepareDC and OnPrint while m_bContinuePrinting stays set, and
    // OnEndPrinting. A view maps the commands to OnFilePrint or runs its own loop.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The printer context: the default printer's without a dialog (direct printing), else the
    // one the print dialog returns, its from and to pages preset to the minimum and maximum.
    // FALSE when there is no printer or the user cancels.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    afx_msg void OnFilePrint();

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);

protected:
    CDocument* m_pDocument;
    friend class CDocument;

    DECLARE_MESSAGE_MAP()
};
