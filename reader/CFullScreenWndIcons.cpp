// The page window's icons: inserting one where the pointer armed it, the windows placed by the
// page's origin, zoom and scroll, "icondatas.dat" of the book's configuration folder, opening an
// icon's target; the drawing layer's file; the modeless lesson-progress dialog.
#include <algorithm>
#include <cstdio>

#include "book/CPDFBook.h"
#include "reader/CFullScreenFrame.h"
#include "reader/CFullScreenWnd.h"
#include "reader/CSaveProgressDlg.h"
#include "reader/DrawLayerFile.h"
#include "reader/ReaderFrameParts.h"
#include "reader/skin/SkinFiles.h"
#include "services/files/FileUtils.h"

namespace {

// The length comes from the CString itself, so no search for a terminator is made and an empty
// string gives an empty wstring.
std::wstring IconWide(const CString& s) {
  return std::wstring(static_cast<LPCWSTR>(s), size_t(s.GetLength()));
}

// The largest "icondatas.dat" read: far above any pupil's icons, far below the memory.
constexpr LONGLONG kMaxIconFileBytes = 64LL * 1024 * 1024;

// True means the whole file is in bytes. A missing file, one over the limit or a short read gives
// false, and bytes may already have been resized by then, so its content counts only after true.
// An empty file is a success with no bytes.
bool ReadIconFile(const CString& path, std::vector<uint8_t>* bytes) {
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  // The size is checked before the buffer is allocated. The limit also keeps the size within the
  // DWORD that ReadFile takes.
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart <= kMaxIconFileBytes;
  if (ok) {
    bytes->resize(size_t(size.QuadPart));
    DWORD got = 0;
    ok = bytes->empty() ||
         (::ReadFile(file, bytes->data(), DWORD(bytes->size()), &got, nullptr) && got == bytes->size());
  }
  ::CloseHandle(file);
  return ok;
}

// Writes beside the file and replaces it only when the new one is whole; the system's error code
// otherwise (the old file stays).
DWORD ReplaceIconFile(const CString& path, const std::vector<uint8_t>& bytes) {
  const CString temp = path + L".new";
  // CREATE_ALWAYS truncates a ".new" file left behind by an interrupted save, so old bytes cannot
  // trail the new ones.
  HANDLE file = ::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError();
  DWORD written = 0;
  BOOL ok =
      ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
  // The error code is taken before the handle is closed, because later system calls may overwrite
  // the thread's last error.
  DWORD error = ok ? 0 : ::GetLastError();
  // The data is flushed before the rename, so that the real name does not come to stand for
  // content still in the cache. A write error found earlier is kept rather than replaced by the
  // flush error.
  if (!::FlushFileBuffers(file) && ok) error = ::GetLastError(), ok = FALSE;
  ::CloseHandle(file);
  // The rename has to follow CloseHandle: the temporary file was opened without sharing, and an
  // open handle would block the move.
  if (ok && !::MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = ::GetLastError();
    ok = FALSE;
  }
  if (!ok) ::DeleteFileW(temp);
  // A short write can leave the last error at 0, which the caller would take for success, so
  // ERROR_WRITE_FAULT is returned in that case.
  return ok ? 0 : (error ? error : ERROR_WRITE_FAULT);
}

// Trailing backslashes are trimmed before one is added, so "D:\Kit" and "D:\Kit\\" both give
// "D:\Kit\" and a file name can be appended directly.
CString CompanionBaseFolder() {
  CString base = gReaderApp.companionBase;
  base.TrimRight(L'\\');
  return base + L"\\";
}

// The quotes keep a path or title with spaces together as one command-line argument.
CString IconQuoted(const CString& s) { return L"\"" + s + L"\""; }

}  // namespace

// --- the view the icons are placed by

kv::reader::IconView CFullScreenWnd::IconViewNow(bool screen) {
  // Gathers in one structure what the placement rules need. With no book open just the zoom is
  // filled in. The screen flag adds the client area's screen origin, needed for placing windows;
  // InsertIcon leaves it out because its point is in client coordinates.
  kv::reader::IconView view;
  view.zoomPercent = GetZoomPercent();
  if (!IsBookOpen()) return view;
  // Page numbers start at 1 here, so a current page of 0 is raised to the first page.
  const int page = std::max(book->GetCurrentPage(), 1);
  book->GetDocumentSize(0, page, &view.pageWidth, &view.pageHeight);
  view.twoPages = book->GetViewMode() == kViewModeTwoPages;
  // The page's (or spread's) origin where the layout put it: the centring offsets of a page
  // smaller than the window and the layout's own margins both count, so that an icon keeps its
  // spot on the page at every zoom.
  int first = page, last = page;
  // In two-page view the origin is that of the spread's first page, even when the current page is
  // the second one.
  if (view.twoPages) book->GetSpreadPages(&first, &last);
  const RECT laid = book->GetPageLayoutRect(std::max(first, 1));
  view.originX = laid.left;
  view.originY = laid.top;
  view.scrollX = scrollX;
  view.scrollY = scrollY;
  if (screen && m_hWnd) {
    POINT origin = {0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    view.clientLeft = origin.x;
    view.clientTop = origin.y;
  }
  return view;
}

// Moves one icon's window and decides whether it shows. needLayers also demands active layers;
// raise brings a window to the top even if it is already visible. A record whose window could not
// be created is skipped.
void CFullScreenWnd::PlaceIconWindow(CIconData& icon, const kv::reader::IconView& view, bool needLayers,
                                     bool raise) {
  CSkinDlgEx* window = icon.window;
  if (!window || !window->m_hWnd) return;
  // When the view yields no point, the window keeps its last coordinates.
  if (const auto point = kv::reader::IconWindowPoint(view, icon.x, icon.y)) {
    window->m_x = point->x;
    window->m_y = point->y;
  }
  const bool visible = IsBookOpen() && book->IsPageVisible(icon.page);
  bool show = visible && (!needLayers || layersActive);
  if (show) {
    // The window is moved first, because IsInsideParent has to judge the new position: an icon
    // scrolled out of the page window is hidden by this test.
    window->UpdatePosition();
    show = window->IsInsideParent() != FALSE;
  }
  if (show) {
    // Shown above the frame's other owned windows (the frame may have been raised over it).
    if (!window->IsWindowVisible() || raise)
      window->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
  } else if (window->IsWindowVisible()) {
    window->ShowWindow(SW_HIDE);
  }
}

// The regular refresh: icons show just while the layers are active, and those already visible keep
// their place in the window order.
void CFullScreenWnd::UpdateIconWindows() {
  const kv::reader::IconView view = IconViewNow(true);
  if (view.zoomPercent > 0) gIconZoom = view.zoomPercent;
  for (CIconData& icon : icons) PlaceIconWindow(icon, view, true, false);
}

// Places the icons for a given zoom, which overrides the one read from the window. Unlike
// UpdateIconWindows it ignores whether the layers are active and raises the icons.
void CFullScreenWnd::RepositionIcons(int zoom) {
  if (zoom <= 0) return;
  gIconZoom = zoom;
  kv::reader::IconView view = IconViewNow(true);
  view.zoomPercent = zoom;
  for (CIconData& icon : icons) PlaceIconWindow(icon, view, false, true);
}

// iconZoom remembers the zoom the icons were last placed for, so repeated calls at the same zoom
// do no work. It is updated after the placing.
void CFullScreenWnd::IconsFollowZoom() {
  if (frameMode != 1 || icons.empty()) return;
  const int zoom = GetZoomPercent();
  if (zoom <= 0 || zoom == iconZoom) return;
  RepositionIcons(zoom);
  iconZoom = zoom;
}

void CFullScreenWnd::RefreshIconLists() {
  // The quick bar's my-link and blackboard lists reload from icons once the bar exists.
  ++iconListRefreshes;
}

// --- inserting, finding and removing

void CFullScreenWnd::InsertIcon(const CString& name, int type, const CString& text, int x, int y) {
  // x and y are client coordinates. The record stores the place worked out from them by the view,
  // while the window is created at the same point in screen coordinates.
  if (!IsBookOpen()) return;
  const kv::reader::IconView view = IconViewNow(false);
  const auto place = kv::reader::IconRecordPlaceAt(view, x, y);
  if (!place) return;  // a zoom of 0 places nothing
  if (type == 3) {
    // A drawing has one icon: the one placed before goes.
    for (auto it = icons.begin(); it != icons.end(); ++it) {
      if (it->text != text) continue;
      // The window pointer is saved before erase destroys the record. Erasing first also means
      // that a lookup by this window during its destruction finds nothing. The loop must stop
      // here, since erase invalidates the iterator.
      CSkinDlgEx* old = it->window;
      icons.erase(it);
      if (old && old->m_hWnd) old->DestroyWindow();
      break;
    }
  }
  CIconData icon;
  icon.Set(name, std::max(book->GetCurrentPage(), 1), type, text, nullptr, float(place->x), float(place->y));
  gIconZoom = view.zoomPercent;
  POINT screen = {x, y};
  ClientToScreen(&screen);
  auto* window = new CSkinDlgEx(name, icon.GetIconImagePath(), screen.x, screen.y, this);
  window->m_pHost = this;
  if (!window->Create(this)) {
    delete window;
    // The record is kept without a window, so the icon is still saved with the others; code that
    // uses the window tests for null.
    window = nullptr;
  } else {
    window->ShowWindow(SW_SHOWNOACTIVATE);
  }
  icon.window = window;
  icons.push_back(icon);
  iconZoom = view.zoomPercent;
  RefreshIconLists();
}

// The pointer points into the icons vector, so it holds only until an icon is added or removed.
CPageIconHost::Record* CFullScreenWnd::FindIconRecord(CSkinDlgEx* window) {
  for (CIconData& icon : icons)
    if (icon.window == window) return &icon;
  return nullptr;
}

// Drops the record and leaves the window alone. A null argument would match the records whose
// window could not be created.
void CFullScreenWnd::RemoveIconRecord(CSkinDlgEx* window) {
  icons.erase(
      std::remove_if(icons.begin(), icons.end(), [&](const CIconData& i) { return i.window == window; }),
      icons.end());
}

// Fills the geometry in screen terms and returns true. Without an open book, or under a parent
// that is not the reader's frame, it returns false and leaves the input untouched.
bool CFullScreenWnd::IconPageGeometry(kv::reader::IconPlaceInput& in) {
  if (!IsBookOpen() || !dynamic_cast<CFullScreenFrame*>(GetParent())) return false;
  const kv::reader::IconView view = IconViewNow(true);
  in.clientLeft = view.clientLeft;
  in.clientTop = view.clientTop;
  in.originX = view.originX;
  in.originY = view.originY;
  in.scrollX = view.scrollX;
  in.scrollY = view.scrollY;
  in.pageWidth = view.pageWidth;
  in.pageHeight = view.pageHeight;
  in.twoPages = view.twoPages;
  return true;
}

int CFullScreenWnd::SyncCurrentPageToView(const RECT& screen) {
  if (!IsBookOpen()) return 0;
  // The rectangle is converted as two points, from the screen to this window, because the book
  // works in the window's client coordinates. The result is the page that is current after the
  // sync, or 0 with no book.
  RECT client = screen;
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&client), 2);
  book->SyncCurrentPageToView(client);
  return book->GetCurrentPage();
}

// Type 3 starts the companion board program with three quoted arguments: text, name and the
// frame's title, as in "a" "b" "c". For other types the text itself is what gets started, and an
// empty text does nothing.
void CFullScreenWnd::OpenIconTarget(const Record& record) {
  ReaderFrameParts* parts = GetReaderFrameParts();
  if (record.type == 3) {
    CString title;
    if (CWnd* frame = GetParent()) frame->GetWindowText(title);
    parts->StartProgram(m_hWnd, CompanionBaseFolder() + kCompanionBoardProgram,
                        IconQuoted(record.text) + L" " + IconQuoted(record.name) + L" " + IconQuoted(title),
                        CString());
  } else if (!record.text.IsEmpty()) {
    parts->StartProgram(m_hWnd, record.text, CString(), CString());
  }
}

void CFullScreenWnd::DestroyIconWindows() {
  std::vector<CIconData> gone;
  // The list is emptied before the windows go, so a call back into this class during DestroyWindow
  // cannot change the vector being walked.
  gone.swap(icons);
  for (CIconData& icon : gone)
    if (icon.window && icon.window->m_hWnd) icon.window->DestroyWindow();
}

// --- "icondatas.dat"

CString CFullScreenWnd::IconDataPath() const { return GetConfigFolder() + L"icondatas.dat"; }

// Works in frame mode 1 alone. An empty icon list is written too, so that removed icons do not
// return on the next load. A failure shows a message with the system's text and returns FALSE.
BOOL CFullScreenWnd::SaveIconData() {
  if (frameMode != 1) return FALSE;
  std::vector<kv::reader::IconRecord> records;
  records.reserve(icons.size());
  for (const CIconData& icon : icons) records.push_back(icon.ToRecord());
  const CString path = IconDataPath();
  const DWORD error = ReplaceIconFile(path, kv::reader::WriteIconData(records));
  if (error == 0) return TRUE;
  // FormatMessageW allocates this buffer, which LocalFree releases below. It stays null if no text
  // is found, and the message then goes without the system's explanation.
  wchar_t* system = nullptr;
  ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<LPWSTR>(&system), 0, nullptr);
  CString text = L"An error occurred while writing " + path + L".";
  if (system) {
    text += L"\n";
    text += system;
    ::LocalFree(system);
  }
  GetReaderFrameParts()->LibraryMessage(text);
  return FALSE;
}

void CFullScreenWnd::LoadIconData() {
  if (frameMode != 1) return;
  std::vector<uint8_t> bytes;
  // An unreadable or missing file returns before the present icons are destroyed.
  if (!ReadIconFile(IconDataPath(), &bytes)) return;
  // The file's icons replace what the window showed (a book attached again reads it again).
  DestroyIconWindows();
  const kv::reader::IconDataRead read = kv::reader::ReadIconData(bytes.data(), bytes.size());
  // What was read before any damage is kept.
  const kv::reader::IconView view = IconViewNow(true);
  if (view.zoomPercent > 0) gIconZoom = view.zoomPercent;
  for (const kv::reader::IconRecord& record : read.icons) {
    CIconData icon = CIconData::FromRecord(record);
    const auto point = kv::reader::IconWindowPoint(view, icon.x, icon.y);
    // Without a point the window is created at 0, 0, and a later placement moves it. The record is
    // kept even if Create fails.
    auto* window =
        new CSkinDlgEx(icon.name, icon.GetIconImagePath(), point ? point->x : 0, point ? point->y : 0, this);
    window->m_pHost = this;
    if (!window->Create(this)) {
      delete window;
      window = nullptr;
    }
    icon.window = window;
    icons.push_back(icon);
    // The window is shown here if its page is visible and it lies inside the page window;
    // otherwise it waits hidden for UpdateIconWindows or RepositionIcons.
    if (window && IsBookOpen() && book->IsPageVisible(icon.page) && window->IsInsideParent())
      window->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
  }
  if (view.zoomPercent > 0) iconZoom = view.zoomPercent;
}

// --- the drawing layer's file

CString CFullScreenWnd::CreateFolderPath(const CString& path) {
  // No value means the path is refused and an empty string is returned. An empty list means there
  // is nothing to make below the configuration folder, so that folder is the result.
  const auto levels = kv::reader::FolderLevelsToMake(IconWide(GetConfigFolder()), IconWide(path));
  if (!levels) return CString();
  for (const std::wstring& level : *levels)
    if (::GetFileAttributesW(level.c_str()) == INVALID_FILE_ATTRIBUTES)
      ::CreateDirectoryW(level.c_str(), nullptr);
  return levels->empty() ? GetConfigFolder() : CString(levels->back().c_str());
}

// With save set, writes the layer to the path chosen by the last load. Otherwise it chooses the
// path for the present document and loads it. Save before loading for another document, because
// the load replaces drawFilePath.
void CFullScreenWnd::SyncDrawLayerFile(BOOL save) {
  if (frameMode < 1 || frameMode > 3 || !drawLayer) return;
  if (save) {
    if (!drawFilePath.IsEmpty()) drawLayer->SaveToFile(drawFilePath);
    return;
  }
  const CString document = book ? book->GetFilePath() : CString();
  const auto choice = kv::reader::ChooseDrawFilePath(frameMode, IconWide(GetConfigFolder()),
                                                     IconWide(gSkinFolder), IconWide(document));
  if (!choice) return;  // a document outside the skin folder leaves the layer alone
  if (frameMode != 1 && CreateFolderPath(CString(choice->folder.c_str())).IsEmpty()) return;
  drawFilePath = choice->path.c_str();
  drawLayer->LoadFromFile(drawFilePath);
  // The snapshot follows the load, so it holds the loaded drawing and not the content before it.
  drawLayer->SaveUndoSnapshot();
}

// --- the lesson-progress dialog

int CFullScreenWnd::ShownSpreadFirstPage() {
  // Returns 0 with no open book, and falls back to the current page when the book reports no
  // spread.
  if (!IsBookOpen()) return 0;
  int first = 0, last = 0;
  book->GetSpreadPages(&first, &last);
  return first > 0 ? first : book->GetCurrentPage();
}

void CFullScreenWnd::ShowProgressPanel() {
  if (!book) return;
  // The dialog is created once and reused. On failure the pointer returns to null, so the next
  // call tries again.
  if (!progressPanel) {
    progressPanel = new CSaveProgressDlg(book, 0, this);
    if (!progressPanel->Create(CSaveProgressDlg::kTemplateId, this)) {
      delete progressPanel;
      progressPanel = nullptr;
      return;
    }
    RECT page, dialog;
    GetWindowRect(&page);
    progressPanel->GetWindowRect(&dialog);
    const int w = dialog.right - dialog.left, h = dialog.bottom - dialog.top;
    // Centres the dialog on the page window: with edges at 100 and 900 and a dialog 300 wide, left
    // is (100 + 900 - 300) / 2 = 350, which leaves 250 on both sides.
    progressPanel->SetWindowPos(nullptr, (page.left + page.right - w) / 2, (page.top + page.bottom - h) / 2,
                                0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // The window may have been given another book since the dialog was made, so the pointer is
    // renewed before the records are loaded again.
    progressPanel->book = book;
    progressPanel->LoadRecords();
  }
  progressPanel->ShowWindow(SW_SHOW);
}
