#include "app/MainFrame.h"

// Before the window headers: the shell header they bring renames ExtractIcon.
// clang-format off
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
// clang-format on

#include <dde.h>

#include <string>
#include <vector>

#include "shell/AppGlobals.h"
#include "app/FrameRules.h"
#include "app/QuorrelDoc.h"
#include "app/QuorrelView.h"
#include "app/QuorrelViewPrint.h"
#include "shell/StartupTrace.h"
#include "shell/WindowHelpers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "panels/AnnotationPanel.h"
#include "panels/CPanelHost.h"
#include "panels/CSearchView.h"
#include "panels/PanelHostRules.h"
#include "panels/SidePanels.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWaitCursor.h"
#include "platform/mfc/window/CWinApp.h"
#include "resources/resource.h"
#include "services/files/FileUtils.h"

const wchar_t kMainFrameClassName[] = L"KaviroMainFrame";

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_CLOSE()
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_COMMAND(ID_OPEN_PENDING_DOCUMENT, OnOpenPendingURL)
ON_COMMAND(ID_SKIN_SHOW, OnSkinShow)
ON_COMMAND(ID_WINDOW_MINIMIZE, OnMinimize)
ON_UPDATE_COMMAND_UI(ID_WINDOW_MINIMIZE, OnUpdateMinimize)
ON_COMMAND(ID_WINDOW_MAXIMIZE, OnMaximizeRestore)
ON_UPDATE_COMMAND_UI(ID_WINDOW_MAXIMIZE, OnUpdateMaximizeRestore)
ON_COMMAND(ID_WINDOW_RESTORE, OnMaximizeRestore)
ON_UPDATE_COMMAND_UI(ID_WINDOW_RESTORE, OnUpdateMaximizeRestore)
ON_COMMAND_EX(ID_VIEW_ANNOTATION_BAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_ANNOTATION_BAR, OnUpdateControlBarMenu)
ON_MESSAGE(WM_DDE_INITIATE, OnDDEInitiate)
ON_MESSAGE(WM_DDE_EXECUTE, OnDDEExecute)
ON_MESSAGE(WM_DDE_TERMINATE, OnDDETerminate)
ON_COMMAND_EX(23368, OnPanelCommand)
ON_COMMAND_EX(23341, OnPanelCommand)
ON_COMMAND_EX(32864, OnPanelCommand)
ON_COMMAND_EX(32892, OnPanelCommand)
ON_COMMAND_EX(33157, OnPanelCommand)
ON_COMMAND_EX(33290, OnPanelCommand)
ON_COMMAND_EX(33327, OnPanelCommand)
ON_UPDATE_COMMAND_UI(23368, OnUpdatePanelCommand)
ON_UPDATE_COMMAND_UI(23341, OnUpdatePanelCommand)
ON_UPDATE_COMMAND_UI(32864, OnUpdatePanelCommand)
ON_UPDATE_COMMAND_UI(32892, OnUpdatePanelCommand)
ON_UPDATE_COMMAND_UI(33157, OnUpdatePanelCommand)
ON_UPDATE_COMMAND_UI(33290, OnUpdatePanelCommand)
ON_UPDATE_COMMAND_UI(33327, OnUpdatePanelCommand)
END_MESSAGE_MAP()

namespace {

// A stored rectangle that no screen could show is not applied.
bool PlausiblePlacement(const WINDOWPLACEMENT& p) {
  const RECT& r = p.rcNormalPosition;
  const LONG limit = 100000;
  return p.length == sizeof(WINDOWPLACEMENT) && r.right > r.left && r.bottom > r.top && r.left > -limit &&
         r.top > -limit && r.right < limit && r.bottom < limit;
}

}  // namespace

namespace {

// The shell-open conversation's application and topic atoms; 0 until EnableShellOpen.
ATOM gShellOpenApplication = 0;
ATOM gShellOpenTopic = 0;

}  // namespace

void EnableShellOpen(LPCWSTR applicationName) {
  if (gShellOpenApplication || !applicationName || !*applicationName) return;
  gShellOpenApplication = ::GlobalAddAtomW(applicationName);
  gShellOpenTopic = ::GlobalAddAtomW(L"System");
}

CMainFrame::CMainFrame() : placement{}, placementApplied(FALSE) {}

CMainFrame::~CMainFrame() = default;

LRESULT CMainFrame::OnDDEInitiate(WPARAM client, LPARAM atoms) {
  const ATOM application = static_cast<ATOM>(LOWORD(atoms)), topic = static_cast<ATOM>(HIWORD(atoms));
  if (!gShellOpenApplication || application != gShellOpenApplication || topic != gShellOpenTopic) return 0;
  // The answer carries atoms of its own, which the client deletes.
  wchar_t name[256] = {};
  ::GlobalGetAtomNameW(gShellOpenApplication, name, 256);
  const ATOM answerApplication = ::GlobalAddAtomW(name);
  const ATOM answerTopic = ::GlobalAddAtomW(L"System");
  ::SendMessageW(reinterpret_cast<HWND>(client), WM_DDE_ACK, reinterpret_cast<WPARAM>(m_hWnd),
                 MAKELPARAM(answerApplication, answerTopic));
  return 0;
}

LRESULT CMainFrame::OnDDEExecute(WPARAM client, LPARAM lParam) {
  UINT_PTR unused = 0, handle = 0;
  ::UnpackDDElParam(WM_DDE_EXECUTE, lParam, &unused, &handle);
  HGLOBAL commands = reinterpret_cast<HGLOBAL>(handle);
  std::vector<std::wstring> files;
  if (const auto* text = static_cast<const wchar_t*>(commands ? ::GlobalLock(commands) : nullptr)) {
    // The block may lack its terminator: it is read within its size only.
    const size_t units = ::GlobalSize(commands) / sizeof(wchar_t);
    files = kv::app::ddeOpenFiles(std::wstring_view(text, wcsnlen(text, units)));
    ::GlobalUnlock(commands);
  }
  ::FreeDDElParam(WM_DDE_EXECUTE, lParam);
  // The first file is opened the way a document named on the command line is, once the
  // conversation has its answer; the window comes forward.
  if (!files.empty()) {
    gPendingDocument = files.front().c_str();
    PostMessage(WM_COMMAND, ID_OPEN_PENDING_DOCUMENT, 0);
    if (IsIconic()) ShowWindow(SW_RESTORE);
    ::SetForegroundWindow(m_hWnd);
  }
  // The acknowledgement's status word: its top bit (fAck) says the command was carried out.
  const WORD status = files.empty() ? 0 : 0x8000;
  if (!::PostMessageW(reinterpret_cast<HWND>(client), WM_DDE_ACK, reinterpret_cast<WPARAM>(m_hWnd),
                      ::PackDDElParam(WM_DDE_ACK, status, reinterpret_cast<UINT_PTR>(commands))))
    ::GlobalFree(commands);
  return 0;
}

LRESULT CMainFrame::OnDDETerminate(WPARAM client, LPARAM) {
  ::PostMessageW(reinterpret_cast<HWND>(client), WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
  return 0;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  if (!cs.hMenu) {
    // The classic menu has an id of its own, apart from the template's other resources; a
    // language library may carry its own, the program's serves otherwise.
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_CLASSIC_MENU));
    if (!menu) menu = ::LoadMenuW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_CLASSIC_MENU));
    cs.hMenu = menu;
    m_hMenuDefault = menu;
  }
  WNDCLASSW wc = {};
  HINSTANCE instance = AfxGetInstanceHandle();
  if (!::GetClassInfoW(instance, kMainFrameClassName, &wc)) {
    if (!::GetClassInfoW(instance, cs.lpszClass, &wc)) return TRUE;
    wc.hInstance = instance;
    wc.lpszClassName = kMainFrameClassName;
    wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME));
    // Resizing repaints only what it uncovers.
    wc.style &= ~(CS_HREDRAW | CS_VREDRAW);
    if (!::RegisterClassW(&wc)) return TRUE;
  }
  cs.lpszClass = kMainFrameClassName;
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  ::SetClassLongPtrW(m_hWnd, GCL_STYLE, ::GetClassLongPtrW(m_hWnd, GCL_STYLE) & ~(CS_HREDRAW | CS_VREDRAW));
  statusBar.Create(this);
  WINDOWPLACEMENT stored = {};
  stored.length = sizeof(stored);
  if (LoadWindowPlacement(&stored) && PlausiblePlacement(stored)) placement = stored;
  placement.length = sizeof(placement);
  placement.showCmd = SW_SHOWMAXIMIZED;
  // The toolkit's menus opened for the frame read their commands through the application's
  // profile.
  g_CmdManager->AddProfileWindow(gCommandProfileName, m_hWnd);
  g_CmdManager->UpdateFromMenuResource(gCommandProfileName, IDR_MAINFRAME);
  CSolPopupMenuWnd::g_bShortMenus = FALSE;
  CSolPopupMenuWnd::g_bShadeRarelyUsed = FALSE;
  panels.reset(new CPanelHost(this));
  panels->SetMaker(&MakeSidePanel);
  InstallAnnotationNoteWindow();
  return 0;
}

void CMainFrame::ShowMainWindow() {
  if (gSkinAtStart) {
    gSkinAtStart = 0;
    ShowWindow(SW_HIDE);
    PostMessage(WM_COMMAND, ID_SKIN_SHOW, 0);
    return;
  }
  if (!placementApplied) {
    // Without a stored placement the framework's rectangle stays, shown maximised.
    if (placement.rcNormalPosition.right > placement.rcNormalPosition.left)
      ::SetWindowPlacement(m_hWnd, &placement);
    placementApplied = TRUE;
  }
  ActivateFrame(SW_SHOWMAXIMIZED);
  if (!gPendingDocument.IsEmpty()) PostMessage(WM_COMMAND, ID_OPEN_PENDING_DOCUMENT, 0);
}

void CMainFrame::ActivateFrame(int nCmdShow) {
  if (!placementApplied) return;
  CFrameWnd::ActivateFrame(nCmdShow);
}

void CMainFrame::OnUpdateFrameTitle(BOOL) {
  // The caption is the frame's own: a title given on the command line, else the program's; the
  // document's name is never appended.
  if (!gDocumentTitle.IsEmpty()) {
    CString caption;
    GetWindowText(caption);
    if (caption != gDocumentTitle) SetWindowText(gDocumentTitle);
    return;
  }
  CString caption;
  GetWindowText(caption);
  if (caption.IsEmpty()) UpdateFrameTitleForDocument(nullptr);
}

void CMainFrame::OnSkinShow() {
  // A skin-mode start: the pupil reads the textbook in the reader, over the hidden classic window.
  // The document waiting to be opened opens first (the first show posts no open in skin mode).
  if (!gPendingDocument.IsEmpty()) OnOpenPendingURL();
  if (auto* view = dynamic_cast<CQuorrelView*>(GetActiveView())) view->OpenSkinReader();
}

void CMainFrame::OnOpenPendingURL() {
  StartupMark("pending document");
  if (IsHttpURL(gPendingDocument)) {
    CWaitCursor wait;
    auto* doc = dynamic_cast<CQuorrelDoc*>(GetActiveDocument());
    if (!doc || !doc->SaveModified()) return;
    const BOOL wasModified = doc->IsModified();
    doc->SetModifiedFlag(FALSE);
    if (doc->OnOpenDocument(gPendingDocument)) {
      InitialUpdateFrame(doc, TRUE);
      return;
    }
    if (doc->IsModified())
      doc->OnNewDocument();
    else
      doc->SetModifiedFlag(wasModified);
    if (gPrintOnOpen) {
      gDirectPrintFailed = true;
      PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
    }
    return;
  }
  if (gPendingDocument.IsEmpty()) return;
  const CString path = gPendingDocument;
  gPendingDocument.Empty();
  // "/print" ends the program also when the document does not open (an open book ends it
  // after printing).
  const BOOL opened = AfxGetApp()->OpenDocumentFile(path) != nullptr;
  StartupMark("document opened in the frame");
  if (!opened && gPrintOnOpen) {
    gDirectPrintFailed = true;
    PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
  }
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    const HWND focus = ::GetFocus();
    wchar_t className[101] = {};
    if (focus) ::GetClassNameW(focus, className, 100);
    if (lstrcmpiW(className, L"RICHEDIT50W") == 0) return FALSE;
    if (lstrcmpiW(className, L"Edit") == 0) {
      CWnd* edit = CWnd::FromHandlePermanent(focus);
      if (edit && edit->PreTranslateMessage(pMsg)) return TRUE;
      const WPARAM key = pMsg->wParam;
      const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
      const bool shift = ::GetKeyState(VK_SHIFT) < 0;
      UINT command = 0;
      if (ctrl) {
        if (key == VK_INSERT || key == 'C')
          command = ID_EDIT_COPY;
        else if (key == 'V')
          command = ID_EDIT_PASTE;
        else if (key == 'X')
          command = ID_EDIT_CUT;
        else
          return FALSE;
      } else if (shift) {
        if (key == VK_INSERT)
          command = ID_EDIT_PASTE;
        else if (key == VK_DELETE)
          command = ID_EDIT_CUT;
        else
          return FALSE;
      } else {
        if (key != VK_END && key != VK_HOME && key != VK_LEFT && key != VK_RIGHT) return FALSE;
        ::SendMessageW(focus, WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
        return TRUE;
      }
      ::PostMessageW(focus, WM_COMMAND, command, 0);
      return TRUE;
    }
  }
  return CFrameWnd::PreTranslateMessage(pMsg);
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
  ++layoutDepth;
  CFrameWnd::RecalcLayout(bNotify);
  --layoutDepth;
  // A layout asked for inside another is done again once the outer one has finished.
  if (layoutDepth > 0) PostMessage(WM_COMMAND, ID_VIEW_REFRESH, 0);
}

void CMainFrame::OnClose() {
  // The print loop runs further up the stack and prints from this frame's view: it is cancelled
  // first, and the close comes again once the loop has ended.
  if (gPrinting) {
    gPrintCancelled = 1;
    PostMessage(WM_CLOSE);
    return;
  }
  CFrameWnd::OnClose();
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  // A window on no monitor takes the nearest one's work area.
  HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  if (!monitor || !::GetMonitorInfoW(monitor, &mi))
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &mi.rcWork, 0);
  const kv::app::FrameSizeLimits limits =
      kv::app::frameSizeLimits(mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top,
                               ::GetSystemMetrics(SM_CXDLGFRAME), ::GetSystemMetrics(SM_CYDLGFRAME));
  info->ptMaxPosition = {limits.maxPositionX, limits.maxPositionY};
  info->ptMaxSize = {limits.maxWidth, limits.maxHeight};
  info->ptMinTrackSize = {limits.minTrackWidth, limits.minTrackHeight};
}

BOOL CMainFrame::DestroyWindow() {
  WINDOWPLACEMENT current = {};
  current.length = sizeof(current);
  if (m_hWnd && ::GetWindowPlacement(m_hWnd, &current))
    AfxGetApp()->WriteProfileString(L"WindowPalcement", L"MainFrame",
                                    BytesToHex(reinterpret_cast<const BYTE*>(&current)));
  if (m_hWnd) g_CmdManager->RemoveProfileWindow(m_hWnd);
  // The panels go first: each keeps its placement as its window is destroyed.
  if (panels) panels->DestroyPanels();
  return CFrameWnd::DestroyWindow();
}

CPDFBook* CMainFrame::ActiveBook() {
  CView* view = GetActiveView();
  auto* doc = view ? dynamic_cast<CQuorrelDoc*>(view->GetDocument()) : nullptr;
  return doc ? doc->GetBook() : nullptr;
}

BOOL CMainFrame::OnPanelCommand(UINT id) {
  if (!panels) return FALSE;
  CPDFBook* book = ActiveBook();
  if (!book || !book->IsOpen()) return TRUE;
  panels->SetBook(book);
  panels->OnPanelCommand(id);
  return TRUE;
}

void CMainFrame::OnUpdatePanelCommand(CCmdUI* pCmdUI) {
  CPDFBook* book = ActiveBook();
  pCmdUI->Enable(panels && book && book->IsOpen());
  const int kind = kv::panels::panelOfCommand(int(pCmdUI->m_nID));
  pCmdUI->SetCheck(panels && kind >= 0 && panels->IsShown(kv::panels::PanelKind(kind)));
}

void CMainFrame::OpenRequestedPanels() {
  if (panelRequestsDone || !panels) return;
  panelRequestsDone = true;
  // The command line's requests, in the order of its switches' table.
  static const struct {
    int request;
    kv::panels::PanelKind kind;
  } kRequests[] = {{0, kv::panels::kPanelOutline},
                   {1, kv::panels::kPanelBookmarks},
                   {2, kv::panels::kPanelThumbnails},
                   {3, kv::panels::kPanelSearch}};
  for (const auto& r : kRequests)
    if (gPanelRequest[r.request] > 0 && !panels->IsShown(r.kind))
      panels->OnPanelCommand(UINT(kv::panels::panelCommand(r.kind)));
}

void CMainFrame::OnMinimize() {
  if (!IsIconic()) ShowWindow(SW_MINIMIZE);
}

void CMainFrame::OnUpdateMinimize(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsIconic()); }

void CMainFrame::OnMaximizeRestore() { ShowWindow(IsZoomed() ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED); }

void CMainFrame::OnUpdateMaximizeRestore(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

LRESULT CMainFrame::OnBookNotify(WPARAM code, LPARAM value) {
  CView* view = GetActiveView();
  if (!view) return 0;
  auto* doc = dynamic_cast<CQuorrelDoc*>(view->GetDocument());
  CPDFBook* book = doc ? doc->GetBook() : nullptr;
  if (panels) {
    panels->SetBook(book);
    panels->OnBookNotify(code, value);
    if (code == kBookAttached && book && book->IsOpen()) OpenRequestedPanels();
  }
  switch (code) {
    case kBookDocCommand:
      if (value < 0) PostMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
      break;
    case kBookDownloadState:
      if (value == kDownloadComplete) SetMessageText(L"");
      break;
    case kBookDownloadProgress:
      if (value) SetMessageText(reinterpret_cast<LPCWSTR>(value));
      break;
    case kBookAttached:
      SetMessageText(L"");
      view->SetFocus();
      // "/s:": the search panel opens once with the text and looks first at the start page
      // (after the view took the focus, which would put the frame over a panel shown before).
      if (panels && book && book->IsOpen() && !gInitialSearchText.IsEmpty()) {
        const CString text = gInitialSearchText;
        gInitialSearchText.Empty();
        if (!panels->IsShown(kv::panels::kPanelSearch))
          panels->OnPanelCommand(UINT(kv::panels::panelCommand(kv::panels::kPanelSearch)));
        if (CSearchView* search = SearchViewOf(panels->Panel(kv::panels::kPanelSearch)))
          search->Search(text, book->GetCurrentPage());
      }
      if (gPrintOnOpen) {
        // "/print": the book prints at once, without a dialog, and the program ends. A print
        // the document forbids is refused before the print runs: it failed all the same.
        gDirectPrintFailed = true;
        SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
      }
      break;
    case kBookPendingOpened:
      if (book) {
        if (value > 0) gStartPage = static_cast<int>(value);
        if (auto* mainView = dynamic_cast<CQuorrelView*>(view)) mainView->SetBook(book);
        doc->SetPathName(book->GetFilePath(), TRUE);
      }
      break;
    case kBookEnterReader:
      // The reader hides this window: its place now is the one to keep.
      if (placementApplied) {
        placement.length = sizeof(placement);
        ::GetWindowPlacement(m_hWnd, &placement);
      }
      break;
    case kBookReaderTakeOver:
      ShowMainWindow();
      if (book && doc) doc->SetTitle(book->GetDisplayName());
      break;
    case kBookStructureChanged:
      SetMessageText(L"");
      view->SetFocus();
      if (auto* mainView = dynamic_cast<CQuorrelView*>(view)) mainView->RelayoutKeepPage(-1);
      break;
    default:
      break;
  }
  return 1;
}
