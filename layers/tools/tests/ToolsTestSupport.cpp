/*
 * Runs tool tests against a real book in a popup window, with the user's part played by queued
 * mouse messages and scripted answers. Open builds the window first, then the book, points the
 * book's view at the window and drops the notices this caused, so a test starts with an empty
 * notice log. Press drives one gesture through a tool; what the tool does comes back through the
 * host's command and notice logs, the numbering manager and the prompt log. Close has to run after
 * Open, even a failed one, because Open changes the global viewer preferences and installs the
 * prompts.
 */
#include "layers/tools/tests/ToolsTestSupport.h"

#include <windows.h>

#include "annotations/CTavroAnnotation.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/RefCountLock.h"
#include "tests/support/PdfFixture.h"

BEGIN_MESSAGE_MAP(CToolTestHost, CWnd)
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// The notice being sent, as a hook on the thread's sent messages sees it before the window
// does: within one thread only such a hook tells a sent message from a posted one.
WPARAM gToolSentCode = 0;
// These are globals because a hook procedure gets no object to keep them in; OnBookNotify reads
// them back when the message arrives.
LPARAM gToolSentValue = 0;
bool gToolSending = false;
HHOOK gToolHook = nullptr;
LRESULT CALLBACK SeeToolSent(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  // Windows calls a WH_CALLWNDPROC hook for sent messages only, so a posted notice reaches
  // OnBookNotify without having passed here.
  if (code == HC_ACTION && sent->message == kBookNotifyMessage) {
    gToolSentCode = sent->wParam;
    gToolSentValue = sent->lParam;
    gToolSending = true;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

struct NumberingManagerFactory : BookManagerFactory {
  BookAnnotManager* CreateAnnotManager() override { return new CNumberingAnnotManager(); }
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
};
NumberingManagerFactory gNumberingFactory;

}  // namespace

bool CToolTestHost::Make(int width, int height) {
  // The hook is set once for the thread and stays in place, so a second host finds gToolHook
  // filled and does not record each send twice.
  if (!gToolHook)
    gToolHook = ::SetWindowsHookExW(WH_CALLWNDPROC, SeeToolSent, nullptr, ::GetCurrentThreadId());
  return CreateEx(0, nullptr, L"tool host", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr) !=
         FALSE;
}

BOOL CToolTestHost::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // A null info means the command is to be carried out; with info given, the framework is only
  // looking for a handler, which must not be logged as a command.
  if (code == CN_COMMAND && !info) {
    commands.push_back(id);
    if (id == kToolHand) {
      stack.SetTool(kToolHand, nullptr, nullptr, stack.bookView);
    } else if (id == 57634 && book) {
      book->CopySelectedText();
    }
    return TRUE;
  }
  return CWnd::OnCmdMsg(id, code, extra, info);
}

LRESULT CToolTestHost::OnBookNotify(WPARAM code, LPARAM value) {
  if (code == kBookQueryScrollX) return scroll.x;
  if (code == kBookQueryScrollY) return scroll.y;
  // Packs y above x in 16 bits each: x 5 and y 3 give 3 * 65536 + 5 = 196613. The mask keeps the
  // sign bits of a negative x out of the y half.
  if (code == kBookQueryScroll) return (static_cast<LRESULT>(scroll.y) << 16) | (scroll.x & 0xFFFF);
  if (code == kBookQueryZoom) return 0;
  // The queries above return with the flag still set, so the flag alone does not prove a send;
  // code and value must match what the hook saw too. Clearing it afterwards keeps a later posted
  // notice with the same code and value from counting as sent.
  const bool sent = gToolSending && gToolSentCode == code && gToolSentValue == value;
  gToolSending = false;
  if (code == kBookInstallTool) {
    // An offered tool returns before the log, so installations do not show up in notices.
    stack.OfferTool(reinterpret_cast<CToolBase*>(value), stack.bookView);
    return 0;
  }
  if (code == kBookShowViewInfo && value)
    shownViews.push_back(*reinterpret_cast<const CPageViewInfo*>(value));
  // Logged before routing, so notices raised by the stack while it handles this one come after it
  // in the log.
  notices.push_back(ToolNotice{code, value, !sent});
  return routeToStack ? stack.OnViewNotify(code, value) : 0;
}

void CToolTestHost::OnDestroy() {
  // The tool goes while the window handle still exists, since CWnd::OnDestroy comes after it.
  stack.DeleteTool();
  CWnd::OnDestroy();
}

int CNumberingAnnotManager::CreatePdfAnnot(BookAnnotEditor*, BookAnnotation* annot, int attachment, int) {
  auto* a = dynamic_cast<CTavroAnnotation*>(annot);
  if (!a) return 0;
  // The first annotation gets 900, the second 901. An annotation of another class returns 0 above
  // and uses up no number.
  a->objNum = next++;
  attachments.push_back(attachment);
  return a->objNum;
}

int CScriptedPrompts::RunSearchCopy(CWnd*) { return choice; }
void CScriptedPrompts::RunWebSearch(const CString& text, CWnd*) {
  log.push_back(L"web:" + std::wstring(static_cast<LPCWSTR>(text)));
}
void CScriptedPrompts::ShowMessage(const CString& text, CWnd*) {
  log.push_back(L"message:" + std::wstring(static_cast<LPCWSTR>(text)));
}
void CScriptedPrompts::ShowMessageDialog(const CString& text, int adjust, CWnd*) {
  adjustment = adjust;
  log.push_back(L"dialog:" + std::wstring(static_cast<LPCWSTR>(text)));
}
int CScriptedPrompts::Ask(const CString& text, const CString&, UINT, CWnd*) {
  log.push_back(L"ask:" + std::wstring(static_cast<LPCWSTR>(text)));
  return answer;
}
bool CScriptedPrompts::ChooseOpenFile(const CString& filter, DWORD options, CWnd*, CString* path) {
  log.push_back(L"file:" + std::wstring(static_cast<LPCWSTR>(filter)));
  fileOptions = options;
  // A cancelled dialog leaves *path untouched, but its filter and options have already been
  // recorded.
  if (file.empty()) return false;
  *path = file.c_str();
  return true;
}
INT_PTR CScriptedPrompts::RunAnnotProperties(AnnotPropertiesRequest* request) {
  log.push_back(L"properties");
  // The script gets the request itself, so it can change the values as a user would before it
  // returns the button.
  return properties ? properties(request) : IDCANCEL;
}

std::string TextDocument(int pages) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Objects 1 to 3 are the catalog, the page tree and the font; page i is object 10 + 2i and its
  // content 11 + 2i. Three pages give pages 12, 14, 16 and contents 13, 15, 17, so the numbers
  // never collide.
  for (int i = 1; i <= pages; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  f.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  // The widths are given: the tests run without the engine's font folders, where a base font
  // would have none.
  f.object(
      3,
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 "
      "/LastChar 126 /Widths [278 278 355 556 556 889 667 191 333 333 389 584 278 333 278 278 556 556 556 "
      "556 556 556 556 556 556 556 278 278 584 584 584 556 1015 667 667 722 722 667 611 778 722 278 500 "
      "667 556 833 722 778 667 778 722 667 611 722 667 944 667 667 611 278 278 278 469 556 333 556 556 "
      "500 556 556 278 556 556 222 222 500 222 833 556 556 556 556 333 500 278 556 500 722 500 500 500 "
      "334 260 334 584] >>");
  for (int i = 1; i <= pages; ++i) {
    // Td moves relative to the start of the current line, so 0 -40 puts the second line at y 250 -
    // 40 = 210.
    const std::string content = "BT /F1 14 Tf 30 250 Td (Alpha beta gamma delta) Tj 0 -40 Td (Page " +
                                std::to_string(i) + " second line) Tj ET";
    f.object(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " +
                             std::to_string(11 + 2 * i) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    f.stream(11 + 2 * i, "", content);
  }
  return f.finishClassic("/Root 1 0 R");
}

bool ToolTestBase::Open(const std::string& pdf, int viewMode) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  createRefCountLock();
  StartGdiplusOnce();
  // Saved before the first step that can fail, because Close writes this copy back in every case.
  savedPreferences = g_viewerPreferences;
  g_viewerPreferences.DeviceResolution = 96;
  if (!host.Make(600, 900)) return false;
  const std::string path = dir.write("tools.pdf", pdf);
  // The factory is in place for this one Create call, so books created later in the process do not
  // get the numbering manager.
  SetBookManagerFactory(&gNumberingFactory);
  book = CPDFBook::Create();
  SetBookManagerFactory(nullptr);
  const std::string folderPath = dir.path();
  // Each byte becomes one wide character, which is right for ASCII paths.
  std::wstring wide(path.begin(), path.end()), folder(folderPath.begin(), folderPath.end());
  if (book->pdf->Open(wide.c_str(), nullptr, folder.c_str(), 0) != 1) return false;
  // The document is opened directly on the engine object, so the page count is copied into the
  // book by hand before the page calls below need it.
  book->pageCount = book->pdf->GetPageCount();
  Internals(book).view->host = host.m_hWnd;
  book->SetViewMode(viewMode);
  book->SetZoom(100);
  book->GoToPage(1, false);
  book->InitWriter(false);
  manager = dynamic_cast<CNumberingAnnotManager*>(book->annotManager);
  editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
  if (!manager || !editor) return false;
  manager->LoadPageAnnots(editor, 0);
  host.book = book;
  host.stack.bookView = book->GetBookView();
  host.stack.toolId = kToolHand;
  book->GetBookView()->lastToolCommand = kToolHand;
  SetToolPrompts(&prompts);
  Pump();
  // Pumping first brings in the notices that the setup posted, so they are dropped along with the
  // sent ones.
  host.notices.clear();
  return true;
}

void ToolTestBase::Close() {
  SetKeys(false, false);
  SetToolPrompts(nullptr);
  // The tool and then the layers are deleted while the book and the window they were given still
  // exist.
  if (host.m_hWnd) host.stack.DeleteTool();
  host.stack.DeleteLayers();
  if (book) {
    // Rendering must have finished before the book is deleted under it; clearing the view's host
    // then keeps the deletion from notifying the window.
    book->WaitRenderIdle();
    Internals(book).view->host = nullptr;
    delete book;
    book = nullptr;
  }
  host.book = nullptr;
  if (host.m_hWnd) host.DestroyWindow();
  g_viewerPreferences = savedPreferences;
}

void ToolTestBase::Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

// Only the calling thread's key table changes; 0x80 is the bit for a key held down. Press and
// Close reset both keys so that no modifier leaks into the next gesture.
void ToolTestBase::SetKeys(bool ctrl, bool shift) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

BOOL ToolTestBase::Press(CToolBase* tool, POINT at, const std::vector<POINT>& moves, bool shift, bool ctrl) {
  // Queued before the press, so a tool that reads messages inside OnLButtonDown finds the whole
  // drag waiting. The release falls on the last move, or on the press point for a plain click.
  for (const POINT& p : moves) host.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  const POINT up = moves.empty() ? at : moves.back();
  host.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  SetKeys(ctrl, shift);
  // The page under the press becomes current, as the page windows do before the tool sees it.
  const RECT press = {at.x, at.y, at.x, at.y};
  book->SyncCurrentPageToView(press);
  const BOOL taken = tool->OnLButtonDown(MK_LBUTTON, at);
  SetKeys(false, false);
  // Delivers whatever the tool left in the queue, together with notices posted during the gesture,
  // so the logs are complete when Press returns.
  Pump();
  return taken;
}

POINT ToolTestBase::OnPage(int page, double x, double y) {
  return book->PageToViewPoint(page, static_cast<float>(x), static_cast<float>(y));
}

std::vector<CTavroAnnotation*> ToolTestBase::Annots(int page) {
  std::vector<CTavroAnnotation*> list;
  for (int i = 0; i < manager->GetAnnotCount(page); ++i) list.push_back(manager->GetAnnot(i, page));
  return list;
}

std::vector<ToolNotice> ToolTestBase::Codes(WPARAM code) {
  std::vector<ToolNotice> found;
  for (const ToolNotice& n : host.notices)
    if (n.code == code) found.push_back(n);
  return found;
}
