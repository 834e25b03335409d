#include "app/MainFrame.h"

#include "app/AppGlobals.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CWinApp.h"
#include "resources/resource.h"

const wchar_t kMainFrameClassName[] = L"KaviroMainFrame";

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_COMMAND(ID_OPEN_PENDING_DOCUMENT, OnOpenPendingDocument)
END_MESSAGE_MAP()

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  WNDCLASSW wc = {};
  HINSTANCE instance = AfxGetInstanceHandle();
  if (!::GetClassInfoW(instance, kMainFrameClassName, &wc)) {
    if (!::GetClassInfoW(instance, cs.lpszClass, &wc)) return TRUE;
    wc.hInstance = instance;
    wc.lpszClassName = kMainFrameClassName;
    wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME));
    if (!::RegisterClassW(&wc)) return TRUE;
  }
  cs.lpszClass = kMainFrameClassName;
  return TRUE;
}

void CMainFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  // A title given on the command line with a document is the caption while that document is open.
  if (!gDocumentTitle.IsEmpty()) {
    CDocument* doc = GetActiveDocument();
    if (!gPendingDocument.IsEmpty() || (doc && !doc->GetPathName().IsEmpty())) {
      CString caption;
      GetWindowText(caption);
      if (caption != gDocumentTitle) SetWindowText(gDocumentTitle);
      return;
    }
  }
  // Without a file the caption is the program's title alone, not an untitled document's.
  CDocument* doc = GetActiveDocument();
  if (!doc || doc->GetPathName().IsEmpty()) {
    UpdateFrameTitleForDocument(nullptr);
    return;
  }
  CFrameWnd::OnUpdateFrameTitle(bAddToTitle);
}

void CMainFrame::ShowMainWindow() {
  if (gSkinAtStart) {
    gSkinAtStart = 0;
    ShowWindow(SW_HIDE);
    PostMessage(WM_COMMAND, ID_SKIN_SHOW, 0);
    return;
  }
  ActivateFrame(SW_SHOWMAXIMIZED);
  if (!gPendingDocument.IsEmpty()) PostMessage(WM_COMMAND, ID_OPEN_PENDING_DOCUMENT, 0);
}

void CMainFrame::OnOpenPendingDocument() {
  if (gPendingDocument.IsEmpty()) return;
  const CString path = gPendingDocument;
  gPendingDocument.Empty();
  // Documents from the network open through the book's remote road (the main view's work).
  if (path.Left(7).CompareNoCase(L"http://") == 0 || path.Left(8).CompareNoCase(L"https://") == 0) return;
  AfxGetApp()->OpenDocumentFile(path);
}
