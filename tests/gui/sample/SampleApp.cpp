// A small single-document program on the class-library layer, driven by the GUI tests:
// a frame with a bar and a view from a template; Count goes to the view, Person (a modal
// dialog with data exchange) and Reset to the document; Reset and its bar button are
// disabled at idle time while the count is 0; the view paints with CPaintDC.
#include "SampleIds.h"

#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CCommandLineInfo.h"
#include "platform/mfc/window/CDialog.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CSingleDocTemplate.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/gdi/CDC.h"

namespace {

class CPersonDlg : public CDialog {
public:
  CPersonDlg() : CDialog(IDD_PERSON) {}
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, m_name);
    DDV_MaxChars(pDX, m_name, 40);
    DDX_Check(pDX, IDC_BOLD, m_bold);
  }
  CString m_name;
  int m_bold = 0;
};

class CSampleDoc : public CDocument {
  DECLARE_DYNCREATE(CSampleDoc)
public:
  BOOL OnNewDocument() override {
    if (!CDocument::OnNewDocument()) return FALSE;
    m_count = 0;
    m_bold = 0;
    m_name.Empty();
    return TRUE;
  }
  afx_msg void OnPerson() {
    CPersonDlg dlg;
    dlg.m_name = m_name;
    dlg.m_bold = m_bold;
    if (dlg.DoModal() != IDOK) return;
    m_name = dlg.m_name;
    m_bold = dlg.m_bold;
    if (!m_name.IsEmpty()) SetTitle(m_name.GetString());
    SetModifiedFlag(FALSE);
    UpdateAllViews(nullptr);
  }
  afx_msg void OnReset() {
    m_count = 0;
    UpdateAllViews(nullptr);
  }
  afx_msg void OnUpdateReset(CCmdUI* pCmdUI) { pCmdUI->Enable(m_count > 0); }
  int m_count = 0;
  int m_bold = 0;
  CString m_name;
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CSampleDoc, CDocument)
BEGIN_MESSAGE_MAP(CSampleDoc, CDocument)
ON_COMMAND(ID_EDIT_PERSON, OnPerson)
ON_COMMAND(ID_EDIT_RESET, OnReset)
ON_UPDATE_COMMAND_UI(ID_EDIT_RESET, OnUpdateReset)
END_MESSAGE_MAP()

// The picture the tests check: white; a 100 x 50 box at (10, 10), red when the person
// is bold and blue otherwise; one 15 x 15 green square per count at (10 + 20 i, 80).
class CSampleView : public CView {
  DECLARE_DYNCREATE(CSampleView)
public:
  CSampleDoc* Doc() const { return static_cast<CSampleDoc*>(GetDocument()); }
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override {
    CView::PreCreateWindow(cs);
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;  // the picture starts at the client's corner
    return TRUE;
  }
  void OnDraw(CDC* pDC) override {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(255, 255, 255));
    CSampleDoc* pDoc = Doc();
    if (!pDoc) return;
    pDC->FillSolidRect(10, 10, 100, 50, pDoc->m_bold ? RGB(255, 0, 0) : RGB(0, 0, 255));
    for (int i = 0; i < pDoc->m_count && i < 20; ++i)
      pDC->FillSolidRect(10 + 20 * i, 80, 15, 15, RGB(0, 160, 0));
  }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }  // OnDraw covers everything
  afx_msg void OnCount() {
    Doc()->m_count++;
    Doc()->UpdateAllViews(nullptr);
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CSampleView, CView)
BEGIN_MESSAGE_MAP(CSampleView, CView)
ON_WM_ERASEBKGND()
ON_COMMAND(ID_VIEW_COUNT, OnCount)
END_MESSAGE_MAP()

// A bar of command buttons, kept up to date at idle time like a tool bar.
class CCommandBar : public CWnd {
public:
  // The buttons' clicks go the frame's command route, as a tool bar's do.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    CFrameWnd* pFrame = GetParentFrame();
    return pFrame && pFrame->SendMessage(WM_COMMAND, wParam, lParam);
  }
  afx_msg LRESULT OnIdleUpdate(WPARAM wParam, LPARAM) {
    if (CFrameWnd* pFrame = GetParentFrame()) UpdateDialogControls(pFrame, BOOL(wParam));
    return 0;
  }
  afx_msg LRESULT OnSizeParent(WPARAM, LPARAM lParam) {
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    CRect r(layout->rect);
    r.bottom = r.top + 32;
    AfxRepositionWindow(layout, m_hWnd, &r);
    layout->rect.top += 32;
    return 0;
  }
  afx_msg BOOL OnEraseBkgnd(CDC* pDC) {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class CSampleFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CSampleFrame)
public:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    m_bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, IDC_BAR);
    m_count.Create(L"Count", WS_CHILD | WS_VISIBLE, CRect(4, 4, 84, 28), &m_bar, ID_VIEW_COUNT);
    m_reset.Create(L"Reset", WS_CHILD | WS_VISIBLE, CRect(88, 4, 168, 28), &m_bar, ID_EDIT_RESET);
    RecalcLayout();
    return 0;
  }
  CCommandBar m_bar;
  CButton m_count;
  CButton m_reset;
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CSampleFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CSampleFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

class CSampleApp : public CWinApp {
public:
  CSampleApp() : CWinApp(L"Sample") {}
  BOOL InitInstance() override {
    AddDocTemplate(new CSingleDocTemplate(IDR_SAMPLE, RUNTIME_CLASS(CSampleDoc), RUNTIME_CLASS(CSampleFrame),
                                          RUNTIME_CLASS(CSampleView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) return FALSE;
    m_pMainWnd->SetWindowPos(nullptr, 40, 40, 480, 320, SWP_NOZORDER);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSampleApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
END_MESSAGE_MAP()

CSampleApp theApp;

}  // namespace
