#include "app/QuorrelDoc.h"

#include <string>

#include "shell/AppGlobals.h"
#include "app/DocumentNameRules.h"
#include "shell/EngineSetup.h"
#include "shell/StartupTrace.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWaitCursor.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/DeferredProgressWindow.h"
#include "reader/skin/SkinFiles.h"
#include "resources/resource.h"
#include "services/files/FileUtils.h"
#include "services/settings/CPropertyMap.h"

IMPLEMENT_DYNCREATE(CQuorrelDoc, CDocument)

BEGIN_MESSAGE_MAP(CQuorrelDoc, CDocument)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_RELOAD, OnReload)
ON_COMMAND(ID_FILE_SAVE, OnSaveDisabled)
ON_COMMAND(ID_FILE_SAVE_AS, OnSaveDisabled)
ON_COMMAND(ID_FILE_SAVE_302, OnSaveDisabled)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateSave)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateSave)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_302, OnUpdateSave)
ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, OnUpdateDocumentCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_RELOAD, OnUpdateDocumentCommand)
END_MESSAGE_MAP()

namespace {

CString TextOf(const std::wstring& units) {
  // UTF-16 units: wchar_t is 16 bits in this build.
  return CString(units.c_str(), static_cast<int>(units.size()));
}

CString FileNameOf(const CString& path) {
  const int slash = path.ReverseFind(L'\\');
  return slash >= 0 ? path.Mid(slash + 1) : path;
}

// How long an open runs before its progress window shows.
const int kOpenProgressDelayMs = 500;

CString TitleText(LPCWSTR skinKey, UINT fallbackId) {
  CString text = GetSkinString(skinKey);
  if (text.IsEmpty()) text.LoadString(fallbackId);
  return text;
}

}  // namespace

CString DecodeUrlComponent(LPCWSTR text) {
  if (!text) return CString();
  // A query value is ASCII; other characters stay themselves through UTF-8.
  return TextOf(kv::app::decodeUrlComponent(CStringToUtf8(text)));
}

CString GetUrlQueryDocumentName(LPCWSTR url) {
  return url ? TextOf(kv::app::urlQueryDocumentName(url)) : CString();
}

CQuorrelDoc::CQuorrelDoc() : book(CPDFBook::Create()) {
  if (book->GetProperties()) {
    book->GetProperties()->SetBool(L"ZADIRIDIZ_ORODAR", true);
    book->GetProperties()->SetBool(L"CONTENT_READER", true);
  }
  book->SetBackgroundRendering(false);  // the view paints what it asked for at once
  book->SetRemembersLastSettings(false);
  book->SetPageTurnDirection(kTurnHorizontal);
  book->SetPageTurnMode(0);
}

CQuorrelDoc::~CQuorrelDoc() {
  delete book;
  book = nullptr;
}

BOOL CQuorrelDoc::IsModified() { return book ? book->IsModified() != 0 : CDocument::IsModified(); }

void CQuorrelDoc::SetModifiedFlag(BOOL bModified) {
  if (book) book->SetModified(bModified ? 1 : 0);
  CDocument::SetModifiedFlag(bModified);
}

BOOL CQuorrelDoc::SaveModified() { return TRUE; }

BOOL CQuorrelDoc::OnSaveDocument(LPCWSTR) { return FALSE; }

void CQuorrelDoc::NotifyBookView(WPARAM code) {
  if (book && book->GetBookView()) book->GetBookView()->Send(code, 0);
}

BOOL CQuorrelDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  if (book->IsOpen()) book->Close(false);
  NotifyBookView(kBookClosing);
  SetModifiedFlag(FALSE);
  SetTitle(L"");
  return TRUE;
}

// The view lets go of the book when an open fails or the book closes, and with it the book's
// host window; an open reports its failure only through a host. The next open is hosted by the
// document's view again, so that every failed open says why, not only the first.
void CQuorrelDoc::HostBookInView() {
  if (!book || !book->GetBookView() || book->GetBookView()->host) return;
  POSITION pos = GetFirstViewPosition();
  CView* view = pos ? GetNextView(pos) : nullptr;
  if (view && view->m_hWnd) book->GetBookView()->host = view->m_hWnd;
}

namespace {

// Whether the path names a file (not a folder) in the system's temporary folder, both read as
// full long paths.
bool IsHandedOverCopy(const CString& path) {
  if (path.IsEmpty()) return false;
  const DWORD attributes = ::GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  auto longFull = [](const wchar_t* p) {
    wchar_t full[MAX_PATH] = {}, longer[MAX_PATH] = {};
    const DWORD n = ::GetFullPathNameW(p, MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return std::wstring();
    const DWORD m = ::GetLongPathNameW(full, longer, MAX_PATH);
    return m > 0 && m < MAX_PATH ? std::wstring(longer) : std::wstring(full);
  };
  wchar_t temp[MAX_PATH] = {};
  const DWORD t = ::GetTempPathW(MAX_PATH, temp);
  if (t == 0 || t >= MAX_PATH) return false;
  const std::wstring folder = longFull(temp), file = longFull(path);
  return !folder.empty() && !file.empty() && kv::app::pathLiesInFolder(file, folder);
}

}  // namespace

BOOL CQuorrelDoc::OnOpenDocument(LPCWSTR lpszPathName) {
  CWaitCursor wait;
  if (book->IsOpen()) NotifyBookView(kBookClosing);
  HostBookInView();
  const CString path = lpszPathName ? lpszPathName : L"";
  CWnd* mainWindow = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
  BOOL opened = FALSE;
  if (IsHttpURL(gPendingDocument)) {
    const CString title = TitleText(L"IDS_TITLE_DOWNLOADING", IDS_TITLE_DOWNLOADING);
    opened = book->OpenURL(gPendingDocument, gCookie, true, title, mainWindow ? mainWindow->m_hWnd : nullptr,
                           gFastOpenMode, gTempDocumentMode) != 0;
    gFastOpenMode = 0;
    if (opened) {
      const CString name = GetUrlQueryDocumentName(gPendingDocument);
      if (!name.IsEmpty()) gDocumentTitle = name;
      if (!gDocumentTitle.IsEmpty()) book->SetDocumentName(gDocumentTitle);
      SetPathName(book->GetFilePath(), FALSE);
    } else {
      book->Close(false);
    }
  } else {
    const CString title = TitleText(L"IDS_TITLE_DOC_OPENING", IDS_TITLE_DOC_OPENING);
    StartupMark("document open begins");
    // The window comes only when the open is slow: a local book usually opens in a few tens of
    // milliseconds, and a window flashing up and away meanwhile would cost more than the open.
    CDeferredProgressWindow progress(mainWindow, title, kOpenProgressDelayMs);
    CString message;
    message.Format(L"[%s]",
                   static_cast<LPCWSTR>(gDocumentTitle.IsEmpty() ? FileNameOf(path) : gDocumentTitle));
    progress.SetMessage(message);
    progress.SetPosition(10, 100);
    progress.SetPosition(40, 100);
    if (!path.IsEmpty()) {
      if (gOpenInMemory) {
        opened = book->OpenFromStream(path, gDocumentTitle) != 0;
        book->SetOpenPassword(L"");
      } else {
        opened = book->Open(path) != 0;
      }
    }
    StartupMark("book opened");
    if (opened) {
      if (!gDocumentTitle.IsEmpty()) book->SetDocumentName(gDocumentTitle);
      opened = CDocument::OnOpenDocument(path);
    }
    progress.SetPosition(90, 100);
    progress.SetPosition(100, 100);
  }
  StartupMark("document open ends");
  gPendingDocument.Empty();
  gDocumentTitle.Empty();
  if (gOpenInMemory) {
    // A launcher hands over a temporary copy, which the open has read whole: that one file goes
    // once the book is open. A file anywhere else is the user's own (a .Tavro book, a document),
    // and a failed open leaves everything where it was.
    if (opened && IsHandedOverCopy(path)) ::DeleteFileW(path);
    gOpenInMemory = 0;
  }
  if (!opened) {
    if (book->IsOpen()) book->Close(false);
    NotifyBookView(kBookOpenFailed);
    SetTitle(L"");
  }
  return opened;
}

void CQuorrelDoc::SetPathName(LPCWSTR lpszPathName, BOOL bAddToMRU) {
  CString path = lpszPathName ? lpszPathName : L"";
  if (book && !book->GetOpenSource().IsEmpty()) {
    // A downloaded document is named by its local copy and never enters the recent files.
    path = book->GetFilePath();
    bAddToMRU = FALSE;
  }
  if (path.IsEmpty()) {
    ClearPathName();
    return;
  }
  CDocument::SetPathName(path, bAddToMRU);
}

void CQuorrelDoc::SetTitle(LPCWSTR lpszTitle) {
  if (book && book->IsOpen() && !book->GetDisplayName().IsEmpty()) {
    CDocument::SetTitle(book->GetDisplayName());
    return;
  }
  CDocument::SetTitle(lpszTitle);
}

void CQuorrelDoc::OnFileClose() {
  if (!SaveModified()) return;
  OnNewDocument();
}

void CQuorrelDoc::OnReload() {
  const CString path = GetPathName();
  if (!SaveModified()) return;
  OnNewDocument();
  if (!path.IsEmpty() && AfxGetApp()) AfxGetApp()->OpenDocumentFile(path);
}

void CQuorrelDoc::OnSaveDisabled() {}

void CQuorrelDoc::OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CQuorrelDoc::OnUpdateDocumentCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(book && book->IsOpen()); }
