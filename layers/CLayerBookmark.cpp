/*
 * Turns the book's user tags into clickable, hoverable tabs and moves them to and from bookmark
 * files. Changes are announced through PostTagEvent, which asks the book view to post a user-tags
 * notification; OnViewNotify receives that kind of notification, rewrites the side file where the
 * event calls for it and then runs AutoSave. Attaching a book, or completing its download, runs
 * the other way: files are imported and the tags mirrored into the document's bookmark list. The
 * tag manager belongs to the book, so it is fetched afresh through Tags() and tested for null.
 * Files and the protected-mode save go through the replaceable set in gDialogs.
 */
#include "layers/CLayerBookmark.h"

#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <string>

#include "annotations/AnnotFolders.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/rules/ReadingRules.h"
#include "panels/document/CUserTagManager.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CFileDialog.h"
#include "platform/mfc/window/CWnd.h"
#include "services/files/FileUtils.h"
#include "services/settings/ViewerPreferences.h"
#include "shell/EngineSetup.h"
#include "shell/WindowHelpers.h"
#include "text/CPageViewInfo.h"

BEGIN_MESSAGE_MAP(CLayerBookmark, CLayerBase)
ON_COMMAND(CLayerBookmark::kShowAll, OnShowAll)
ON_UPDATE_COMMAND_UI(CLayerBookmark::kShowAll, OnUpdateShowAll)
ON_COMMAND(CLayerBookmark::kHideAll, OnHideAll)
ON_UPDATE_COMMAND_UI(CLayerBookmark::kHideAll, OnUpdateHideAll)
ON_COMMAND(CLayerBookmark::kExport, OnExport)
ON_UPDATE_COMMAND_UI(CLayerBookmark::kExport, OnUpdateExport)
ON_COMMAND(CLayerBookmark::kImport, OnImport)
ON_UPDATE_COMMAND_UI(CLayerBookmark::kImport, OnUpdateImport)
END_MESSAGE_MAP()

namespace {

BookmarkFileDialogs gProgramDialogs;
// Starts at the program's own set and returns to it on a null in SetBookmarkFileDialogs, so
// callers use it without a null test.
BookmarkFileDialogs* gDialogs = &gProgramDialogs;

// The string resource, or the text when the program has none.
CString ResourceText(UINT id, LPCWSTR fallback) {
  CString text;
  if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
  return text;
}

std::string Utf8Path(const CString& path) { return CStringToUtf8(path); }

// An empty path counts as missing without asking the system. Only the existence of attributes is
// tested, so a folder of that name also answers true.
bool FileExists(const CString& path) {
  return !path.IsEmpty() && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

CString DocumentKeyOf(const CString& text) {
  wchar_t key[64] = {};
  PercentEncodeURL(text, key);
  return CString(key);
}

}  // namespace

bool BookmarkFileDialogs::ChooseSaveFile(CWnd* owner, const CString& title, const CString& filter,
                                         const CString& extension, CString* path) {
  CFileDialog dialog(FALSE, extension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, owner);
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return false;
  *path = dialog.GetPathName();
  return true;
}

bool BookmarkFileDialogs::ChooseOpenFiles(CWnd* owner, const CString& title, const CString& filter,
                                          const CString& extension, std::vector<CString>* paths) {
  CFileDialog dialog(TRUE, extension, nullptr,
                     OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, filter,
                     owner);
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return false;
  // The dialog allows several files, so the choice is walked by position until it becomes null.
  // Names are appended to paths, which is not cleared first.
  POSITION at = dialog.GetStartPosition();
  while (at) paths->push_back(dialog.GetNextPathName(at));
  return true;
}

bool BookmarkFileDialogs::IsProtectedMode() { return IsIEProtectedMode() != FALSE; }

HANDLE BookmarkFileDialogs::ShowProtectedSaveDialog(HWND owner, const CString& filter,
                                                    const CString& extension, LPWSTR path) {
  return IEShowSaveDialog(owner, L"", nullptr, extension, filter, 1, path);
}

int BookmarkFileDialogs::SaveProtectedFile(HANDLE state, LPCWSTR path) { return IESaveFile(state, path); }

int BookmarkFileDialogs::CancelProtectedSave(HANDLE state) { return IECancelSaveFile(state); }

void SetBookmarkFileDialogs(BookmarkFileDialogs* dialogs) { gDialogs = dialogs ? dialogs : &gProgramDialogs; }

BookmarkFileDialogs* GetBookmarkFileDialogs() { return gDialogs; }

// Only a null book gives an empty path here. Whether the document came from an address at all is
// for the caller to check, as OnViewNotify does before loading.
CString GetUrlBookmarkPath(CPDFBook* book) {
  if (!book) return CString();
  const std::wstring path =
      kv::layers::UrlBookmarkPath(static_cast<LPCWSTR>(GetAnnotationDataFolder()),
                                  static_cast<LPCWSTR>(DocumentKeyOf(book->GetOpenSource())));
  return CString(path.c_str());
}

// Unmodified tags answer 0 before any path is built, so calling this repeatedly writes nothing
// until the tags change again.
int SaveUrlBookmarks(CPDFBook* book) {
  CUserTagManager* tags = book ? book->GetUserTags() : nullptr;
  if (!book || !book->IsOpen() || !tags || !tags->GetModified()) return 0;
  tags->ExportToFile(Utf8Path(GetUrlBookmarkPath(book)).c_str());
  tags->SetModified(false);
  return 1;
}

// True means the file was there and was handed to the tag manager; the number of tags it yielded
// is not reported. The tags' modified flag is not touched here.
bool LoadUrlBookmarks(CPDFBook* book) {
  CUserTagManager* tags = book ? book->GetUserTags() : nullptr;
  if (!book || !book->IsOpen() || !tags) return false;
  const CString path = GetUrlBookmarkPath(book);
  if (!FileExists(path)) return false;
  tags->ImportFromFile(Utf8Path(path).c_str());
  return true;
}

CLayerBookmark::CLayerBookmark(LPCWSTR, CPDFBook* book, CWnd* host) : CLayerBase(L"BOOKMARK", book, host) {}

CUserTagManager* CLayerBookmark::Tags() const { return book ? book->GetUserTags() : nullptr; }

bool CLayerBookmark::BookOpen() const { return book && book->IsOpen(); }

void CLayerBookmark::PostTagEvent(unsigned int value) {
  if (bookView) bookView->PostUserTagsChanged(static_cast<LPARAM>(value));
}

void CLayerBookmark::Repaint() {
  // The layer can hold a host whose window does not exist yet or is already gone, so the handle is
  // tested as well as the pointer.
  if (host && host->m_hWnd) host->Invalidate(TRUE);
}

BOOL CLayerBookmark::OnLButtonDown(UINT, POINT point) {
  // Without an open book the press is reported as taken, so the stack offers it to no later layer.
  // Over an open book a press beside the tabs answers FALSE and travels on.
  if (!BookOpen()) return TRUE;
  CPageViewInfo* tag = book->HitTestUserTag(point.x, point.y);
  if (!tag) return FALSE;
  book->TurnToPage(tag->page);
  CUserTagManager* tags = Tags();
  // The event carries the tag's position in the manager's list, not its pointer; -1 stands in when
  // there is no manager.
  PostTagEvent(kv::layers::TagClickValue(tags ? tags->FindTag(tag) : -1));
  return TRUE;
}

int CLayerBookmark::OnToolHitTest(POINT point, tagTOOLINFOW* info) {
  if (!BookOpen()) return -1;
  CPageViewInfo* tag = book->HitTestUserTag(point.x, point.y);
  if (!tag) return -1;
  if (info) {
    info->hwnd = host ? host->m_hWnd : nullptr;
    info->uId = reinterpret_cast<UINT_PTR>(tag);
    // uId holds a tag's address and not a window handle, so the flag that would make the tooltip
    // read it as one has to be cleared.
    info->uFlags = (info->uFlags & ~static_cast<UINT>(TTF_IDISHWND)) | 0x80;
    info->lpszText = _wcsdup(tag->title.c_str());
    const kv::layers::TipRect r = kv::layers::TagTipRect(point.x, point.y);
    info->rect = RECT{r.left, r.top, r.right, r.bottom};
  }
  return static_cast<int>(reinterpret_cast<INT_PTR>(tag));
}

CString CLayerBookmark::GetSideFilePath() {
  if (!book) return CString();
  const std::wstring name = kv::layers::SideFileName(static_cast<LPCWSTR>(book->GetFilePath()));
  if (name.empty()) return CString();
  return GetConfigFolder() + name.c_str();
}

// Writes whatever the tags are now and leaves their modified flag set, because the side file is
// only a copy: AutoSave must still see that the document itself needs saving.
void CLayerBookmark::SaveSideFile(const CString& path) {
  CUserTagManager* tags = Tags();
  if (!BookOpen() || !tags || path.IsEmpty()) return;
  tags->ExportToFile(Utf8Path(path).c_str());
}

// An empty path skips the import but still synchronises, while a path to a missing file stops
// before either. The reload event and repaint follow only a real change: 0 tags added and 2 list
// entries changed gives 2 and goes on, 0 and 0 returns silently.
void CLayerBookmark::LoadBookmarkFile(const CString& path) {
  CUserTagManager* tags = Tags();
  if (!BookOpen() || !tags) return;
  int added = 0;
  if (!path.IsEmpty()) {
    // A file that cannot be read imports nothing and leaves the bookmark list as it is.
    if (!FileExists(path)) return;
    added = tags->ImportFromFile(Utf8Path(path).c_str());
  }
  const int changed = tags->SyncToBookmarkList(book->GetBookmarkList());
  if (added + changed <= 0) return;
  // A bare synchronisation brings in nothing from outside the document, so only an import marks
  // the tags and the document as modified.
  if (!path.IsEmpty()) {
    tags->SetModified(true);
    book->SetModified(true);
  }
  PostTagEvent(kv::layers::kTagsReloaded);
  Repaint();
}

// The book is used without a null test, which holds because Tags() is null whenever the book is.
// The document is marked modified before the switch, so a Save there runs with the flag set.
void CLayerBookmark::AutoSave() {
  CUserTagManager* tags = Tags();
  if (!tags) return;
  if (tags->GetModified()) book->SetModified(true);
  const bool hasUrl = !book->GetOpenSource().IsEmpty();
  const CString file = book->GetFilePath();
  // The order of the conditions matters: protected mode is queried last, and only when autosaving
  // is on, the tags have changed and the document has no address.
  const bool protectedMode =
      g_viewerPreferences.AutoSaveBookmark && tags->GetModified() && !hasUrl && gDialogs->IsProtectedMode();
  const DWORD attributes = file.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(file);
  // A document without a path, or whose file cannot be queried, counts as read-only, so the
  // decision below never takes it for a writable local file.
  const bool readOnly = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  switch (kv::layers::TagAutoSaveOf(g_viewerPreferences.AutoSaveBookmark != 0, tags->GetModified(), hasUrl,
                                    protectedMode, readOnly)) {
    case kv::layers::TagAutoSave::SaveDocument:
      if (BookOpen()) book->Save(file);
      break;
    case kv::layers::TagAutoSave::SaveUrlFile:
      SaveUrlBookmarks(book);
      break;
    default:
      break;
  }
  // Tags still modified here were not cleared by any save above, so the document is marked once
  // more, whatever the save did to its own flag.
  if (tags->GetModified()) book->SetModified(true);
}

// Answers 0 on every path, because a non-zero answer would end the notification's journey through
// the stack and hide it from the layers behind.
LRESULT CLayerBookmark::OnViewNotify(WPARAM code, LPARAM value) {
  if (!book) return 0;
  switch (code) {
    case kBookShowPage:
    case kBookPageChanged:
      PostTagEvent(kv::layers::kNoTagIndex);
      break;
    case kBookDownloadState:
      // Other download states are ignored; the completed one continues into the attach case, since
      // the files could not be read in while the download was running.
      if (value != kDownloadCompleteDelivered) break;
      [[fallthrough]];
    case kBookAttached:
      PostTagEvent(kv::layers::kNoTagIndex);
      // While an addressed document is still downloading, only the reset event is sent. The import
      // waits for the completed download state, which comes through this same case.
      if (!book->GetOpenSource().IsEmpty() && book->GetStreamState() == kBookStreamDownloading) break;
      // The address file is imported first, so that the synchronisation in LoadBookmarkFile also
      // covers its tags. With an empty side path that call still does the mirroring.
      if (!book->GetOpenSource().IsEmpty()) LoadUrlBookmarks(book);
      LoadBookmarkFile(GetSideFilePath());
      break;
    case kBookUserTagsChanged: {
      CUserTagManager* tags = Tags();
      if (!tags) break;
      const unsigned int v = static_cast<unsigned int>(value);
      if (kv::layers::TagEventKind(v) == kv::layers::kTagShowPage &&
          kv::layers::TagEventIndex(v) != kv::layers::kNoTagIndex) {
        // The event names the tag by index, and the list may no longer have it, so a null tag
        // leaves the page as it is.
        if (CPageViewInfo* tag = tags->GetTag(static_cast<int>(kv::layers::TagEventIndex(v))))
          book->GoToPage(tag->page, true);
      } else if (kv::layers::TagEventRewritesSideFile(v)) {
        SaveSideFile(GetSideFilePath());
        Repaint();
      }
      // Runs for both branches and after the side file is written; AutoSave decides from the tags'
      // modified flag whether there is anything to do.
      if (BookOpen()) AutoSave();
      break;
    }
    default:
      break;
  }
  return 0;
}

void CLayerBookmark::OnShowAll() {
  CUserTagManager* tags = Tags();
  if (!tags) return;
  // The switch is set even with no tags, so tags added later follow it; only the repaint is spared
  // when there is nothing to show.
  tags->SetDrawTags(true);
  if (tags->GetTagCount() > 0) Repaint();
}

void CLayerBookmark::OnUpdateShowAll(CCmdUI* ui) {
  CUserTagManager* tags = Tags();
  ui->Enable(BookOpen() && tags && !tags->GetDrawTags());
}

void CLayerBookmark::OnHideAll() {
  CUserTagManager* tags = Tags();
  if (!tags) return;
  tags->SetDrawTags(false);
  if (tags->GetTagCount() > 0) Repaint();
}

void CLayerBookmark::OnUpdateHideAll(CCmdUI* ui) {
  CUserTagManager* tags = Tags();
  ui->Enable(tags && tags->GetDrawTags());
}

void CLayerBookmark::OnExport() {
  CUserTagManager* tags = Tags();
  if (!tags || tags->GetTagCount() <= 0) return;
  const CString title = ResourceText(2641, L"Export Bookmarks");
  const CString filter = ResourceText(2642, L"Tavro Reader Bookmark File(*.bmk)|*.bmk||");
  const CString extension = ResourceText(2643, L"bmk");
  // In protected mode the chosen target is not written directly. The tags go to a temporary file,
  // and the broker, which holds the user's choice in state, copies it to the target.
  if (gDialogs->IsProtectedMode()) {
    wchar_t chosen[MAX_PATH + 1] = {};
    HANDLE state =
        gDialogs->ShowProtectedSaveDialog(host ? host->m_hWnd : nullptr, filter, extension, chosen);
    if (!state) return;
    const CString key = book->GetOpenSource().IsEmpty() ? book->GetFilePath() : book->GetOpenSource();
    const CString temporary = book->GetTempFilePath(key, L".bmk");
    // Once the dialog has given a state, it must be finished one way or the other: saved when the
    // export reports success, cancelled when it does not.
    if (tags->ExportToFile(Utf8Path(temporary).c_str()))
      gDialogs->SaveProtectedFile(state, temporary);
    else
      gDialogs->CancelProtectedSave(state);
    return;
  }
  CString path;
  if (!gDialogs->ChooseSaveFile(host, title, filter, extension, &path) || path.IsEmpty()) return;
  tags->ExportToFile(Utf8Path(path).c_str());
}

void CLayerBookmark::OnUpdateExport(CCmdUI* ui) {
  CUserTagManager* tags = Tags();
  ui->Enable(tags && tags->GetTagCount() > 0);
}

void CLayerBookmark::OnImport() {
  CUserTagManager* tags = Tags();
  if (!BookOpen() || !tags) return;
  const CString title = ResourceText(2644, L"Import Bookmarks");
  const CString filter = ResourceText(2645, L"Tavro Reader Bookmark Files(*.bmk)|*.bmk||");
  const CString extension = ResourceText(2646, L"bmk");
  std::vector<CString> paths;
  int added = 0;
  // Cancelling leaves the list empty and added at 0, but the synchronisation below still runs and
  // can change the document. Two files bringing 3 and 0 tags with nothing to synchronise give 3,
  // which marks both the tags and the document modified.
  if (gDialogs->ChooseOpenFiles(host, title, filter, extension, &paths))
    for (const CString& path : paths) added += tags->ImportFromFile(Utf8Path(path).c_str());
  const int changed = tags->SyncToBookmarkList(book->GetBookmarkList());
  if (added + changed <= 0) return;
  tags->SetModified(true);
  book->SetModified(true);
  PostTagEvent(kv::layers::kTagsReloaded);
  Repaint();
}

void CLayerBookmark::OnUpdateImport(CCmdUI* ui) { ui->Enable(TRUE); }
