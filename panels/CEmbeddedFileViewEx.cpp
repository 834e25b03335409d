/*
 * Collects a book's attached files into items, lists them, and writes one to disk when the reader
 * opens or saves it. Reload fills m_items from the name tree and then from the annotations, and
 * stores each item's pointer in its row; SelectedItem turns a row back into an item. Opening and
 * saving both go through FileOnDisk, which reuses the item's earlier file or has SaveToFolder
 * write a new one under the document's lock. Deleting an item deletes its file, so each Reload
 * also clears away what the panel wrote before.
 */
#include "panels/CEmbeddedFileViewEx.h"

#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "annotations/AnnotTextUtils.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/MultimediaFile.h"
#include "panels/AttachmentRules.h"
#include "panels/PanelsResource.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CDataExchange.h"
#include "platform/mfc/window/CFileDialog.h"
#include "services/files/FileUtils.h"
#include "shell/EngineSetup.h"
#include "shell/WindowHelpers.h"
#include "writer/update/EmbeddedFiles.h"

namespace {

const wchar_t kAttachmentPlacementSection[] = L"TavroReader-resizable-dialog-positions";
const wchar_t kAttachmentPlacementEntry[] = L"CEmbeddedFileViewEx-Saved-Position";
// The largest file an attachment is written as.
const long long kMaxWrittenBytes = 0x7FFFFFFFLL;
// Data moves 65536 bytes at a time, so memory use does not grow with the attachment.
const int kCopyBlock = 1 << 16;

// The fallback serves when the string table has no text for the id.
CString ResText(UINT id, const wchar_t* fallback) {
  CString text = LoadResString(id);
  return text.IsEmpty() ? CString(fallback) : text;
}

std::wstring Std(const CString& text) { return std::wstring(static_cast<LPCWSTR>(text)); }

bool FileExists(const CString& path) {
  if (path.IsEmpty()) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  return true;
}

// Folders count too, so SaveToFolder also steps past a name that a folder has taken.
bool AnyFileAt(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Copies the stream's decoded bytes into a new file of its own beside the target; its path, or
// empty when the stream fails, the file cannot be made or the data grows too large.
std::wstring WriteBeside(const std::wstring& folder, Stream* stream) {
  // Shared by all calls and raised atomically; together with the process id it keeps names apart
  // between threads and between running copies of the program.
  static LONG counter = 0;
  std::wstring partPath;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int tries = 0; tries < 100 && file == INVALID_HANDLE_VALUE; ++tries) {
    partPath = folder + L"\\~kvpart" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(::InterlockedIncrement(&counter)) + L".tmp";
    // CREATE_NEW fails rather than open a file that is already there, and the share mode of 0
    // keeps others out while the data is being written.
    file = ::CreateFileW(partPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    // Only a taken name is worth another try. Any other error, such as a folder without write
    // access, would meet the next name as well.
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return std::wstring();
  }
  if (file == INVALID_HANDLE_VALUE) return std::wstring();
  bool ok = true;
  long long total = 0;
  std::string block(kCopyBlock, '\0');
  stream->reset();
  for (;;) {
    const int n = stream->readBlock(&block[0], kCopyBlock);
    // Both the end of the data and a read error stop the loop here; the error code checked after
    // the loop tells them apart.
    if (n <= 0) break;
    total += n;
    DWORD written = 0;
    // The total is raised before the write, so the block that passes the limit is not written.
    // With full blocks, 32767 of them make 2147418112 bytes and pass, while the 32768th makes
    // 2147483648 and fails the copy.
    if (total > kMaxWrittenBytes || !::WriteFile(file, block.data(), DWORD(n), &written, nullptr) ||
        written != DWORD(n)) {
      ok = false;
      break;
    }
  }
  if (stream->getErrorCode() != 0) ok = false;
  stream->close();
  // A failed close counts as a failed write, so the file is then deleted like any other incomplete
  // one.
  if (!::CloseHandle(file)) ok = false;
  if (!ok) {
    ::DeleteFileW(partPath.c_str());
    return std::wstring();
  }
  return partPath;
}

}  // namespace

// --- items ---

EmbeddedFileItem::~EmbeddedFileItem() {
  DeleteSavedFile();
  m_stream.release();
}

void EmbeddedFileItem::Set(const CString& name, const CString& description, int size,
                           const CString& creationDate, const CString& modDate, int fromAnnot,
                           int sourceNumber, int page) {
  // Only the descriptive fields change here; the stream, the written file and the answer to the
  // warning stay as they are.
  m_name = name;
  m_description = description;
  m_size = size;
  m_creationDate = creationDate;
  m_modDate = modDate;
  m_fromAnnot = fromAnnot;
  m_sourceNumber = sourceNumber;
  m_page = page;
}

void EmbeddedFileItem::SetStream(PdfObject* stream) {
  m_stream.release();
  if (stream) {
    // The source is reset after the assignment, so the item is left as the one holder and the
    // caller has nothing to release. A null argument just drops the old stream.
    m_stream = *stream;
    *stream = PdfObject();
  }
}

void EmbeddedFileItem::DeleteSavedFile() {
  if (m_saved && !m_savedPath.IsEmpty()) ::DeleteFileW(m_savedPath);
  // Flag and path are cleared together, even when the delete fails, so FileOnDisk will have the
  // file written anew.
  m_saved = 0;
  m_savedPath.Empty();
}

CString EmbeddedFileItem::SaveToFolder(LPCWSTR folderArg) {
  DeleteSavedFile();
  // A null or empty argument selects the per-user folder. Trailing separators are then cut, so
  // "D:\out\" becomes "D:\out" and the paths below get exactly one backslash.
  std::wstring folder = folderArg && *folderArg ? folderArg : Std(GetEmbeddedFilesFolder());
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  if (folder.empty() || !m_stream.isStream() || !m_stream.getStream()) return CString();
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  // The folder must already exist; it is not made here.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return CString();

  // The name comes from the document, so it goes through safeAttachmentName before a path is built
  // from it.
  const std::wstring safe = kv::panels::safeAttachmentName(Std(m_name));
  // The data is first written under a temporary name in the same folder. The final name therefore
  // only ever appears on a complete file, and the move is a plain rename.
  const std::wstring part = WriteBeside(folder, m_stream.getStream());
  if (part.empty()) return CString();
  // The first free name takes the complete file; a name that another file took meanwhile is
  // never written over.
  for (int n = 1; n <= 1000; ++n) {
    const std::wstring path = folder + L"\\" + kv::panels::numberedAttachmentName(safe, n);
    // A path that would land outside the folder ends the search, and the temporary file is deleted
    // below.
    if (!kv::panels::pathInsideFolder(folder, path)) break;
    if (AnyFileAt(path)) continue;
    // Without the replace flag the move fails if the name was taken after the check above. That
    // error lets the loop go on to the next number; other errors end it.
    if (::MoveFileExW(part.c_str(), path.c_str(), 0)) {
      m_saved = 1;
      m_savedPath = path.c_str();
      return m_savedPath;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  ::DeleteFileW(part.c_str());
  return CString();
}

CString GetEmbeddedFilesFolder() {
  wchar_t appData[MAX_PATH] = {};
  // TRUE has the system create the application-data folder when it is missing. The results of the
  // two CreateDirectoryW calls are ignored because an existing folder is the usual case;
  // SaveToFolder checks that the folder is there.
  if (!::SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, TRUE) || !appData[0]) return CString();
  CString folder = CString(appData) + L"\\TavroReader";
  ::CreateDirectoryW(folder, nullptr);
  folder += L"\\EmbeddedFiles";
  ::CreateDirectoryW(folder, nullptr);
  return folder;
}

int ListEmbeddedFiles(std::vector<EmbeddedFileItem*>& items, EmbeddedFileList& list) {
  const int count = list.getCount();
  int added = 0;
  for (int i = 0; i < count; ++i) {
    PdfObject stream;
    if (!list.getFileStream(i, &stream) || !stream.isStream()) {
      stream.release();
      continue;
    }
    auto* item = new EmbeddedFileItem();
    // The last three values mark a name-tree entry: not from an annotation, its index in the tree
    // as source number, and no page.
    item->Set(PdfTextToCStringFree(list.getName(i)), PdfTextToCStringFree(list.getDescription(i)),
              list.getSize(i), PdfTextToCStringFree(list.getCreationDate(i)),
              PdfTextToCStringFree(list.getModDate(i)), 0, i, 0);
    item->SetStream(&stream);
    items.push_back(item);
    ++added;
  }
  return added;
}

int ListAttachmentAnnots(std::vector<EmbeddedFileItem*>& items, CPDFBook* book) {
  auto* editor = book ? dynamic_cast<CPDFAnnotEditor*>(book->annotEditor) : nullptr;
  PdfDocument* doc = book && book->IsOpen() ? book->GetPDFDoc() : nullptr;
  if (!editor || !doc || !doc->getCatalog()) return 0;
  int added = 0;
  for (int page = 1; page <= book->pageCount; ++page) {
    // Pages the engine has not loaded are passed over rather than loaded, so a later Reload can
    // list more files than an earlier one.
    if (!doc->getCatalog()->isPageLoaded(page)) continue;
    // A page that cannot be locked needs no unlock. After a successful lock the inner loop may
    // only use continue, since a return would skip UnlockPage.
    if (editor->LockPage(page) < 0) continue;
    const int count = editor->GetAnnotCount();
    for (int i = 0; i < count; ++i) {
      PdfAnnot* annot = editor->GetAnnot(i);
      if (!annot || (annot->flags & (annotFlagHidden | annotFlagFilteredOut))) continue;
      ByteString* subtype = editor->GetAnnotSubtype(i);
      if (!subtype || subtype->compare("FileAttachment") != 0) continue;
      LinkAction* action = annot->getAction(nullptr);
      if (!action || action->getKind() != actionFileAttachment) continue;
      MultimediaFile* file = static_cast<LinkFileAttachment*>(action)->getFile();
      if (!file || !file->hasEmbeddedStream()) continue;
      // The document's lock is taken for each annotation, inside the page lock, and covers copying
      // the stream and reading the texts. Reload gives up its own hold before it calls this
      // function.
      book->LockDocument();
      PdfObject copy;
      file->getStream()->copyTo(&copy);
      auto* item = new EmbeddedFileItem();
      // For an annotation the source number is its object number, which OnListClick and
      // OnBookNotify use to match items to annotations.
      item->Set(PdfTextToCString(file->getFileName()), PdfTextToCString(file->getDescription()),
                file->getSize(), PdfTextToCString(file->getCreationDate()),
                PdfTextToCString(file->getModDate()), 1, annot->ref.num, page);
      item->SetStream(&copy);
      book->UnlockDocument();
      items.push_back(item);
      ++added;
    }
    editor->UnlockPage();
  }
  return added;
}

void FreeEmbeddedFileItems(std::vector<EmbeddedFileItem*>& items) {
  // Each delete also removes the file the item wrote. Row data pointing at the items is dead
  // afterwards, which is why Reload empties the list first.
  for (EmbeddedFileItem* item : items) delete item;
  items.clear();
}

// --- the panel ---

std::function<bool(LPCWSTR, LPCWSTR)> CEmbeddedFileViewEx::s_shellOpen = [](LPCWSTR file,
                                                                            LPCWSTR parameters) {
  // ShellExecuteW reports success with a value above 32; a missing file, for example, gives 2.
  return reinterpret_cast<INT_PTR>(
             ::ShellExecuteW(nullptr, L"open", file, parameters, nullptr, SW_SHOWNORMAL)) > 32;
};

std::function<bool(CWnd*, LPCWSTR, LPCWSTR, LPCWSTR, CString*)> CEmbeddedFileViewEx::s_chooseSaveName =
    [](CWnd* parent, LPCWSTR initialPath, LPCWSTR filter, LPCWSTR extension, CString* chosen) {
      // The dialog itself asks before an existing file is chosen, so SaveAttachment can copy over
      // it without asking again.
      CFileDialog dialog(FALSE, extension, initialPath, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER,
                         filter, parent);
      if (dialog.DoModal() != IDOK) return false;
      *chosen = dialog.GetPathName();
      return true;
    };

// The buttons and the menu entries have separate ids but lead to the same handlers. Only the menu
// ids have update handlers; Reload switches the buttons.
BEGIN_MESSAGE_MAP(CEmbeddedFileViewEx, CSolResizableDialog)
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_NOTIFY(NM_CLICK, IDC_ATTACHMENT_LIST, OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_ATTACHMENT_LIST, OnListDblClick)
ON_COMMAND(IDC_ATTACHMENT_OPEN, OnOpen)
ON_COMMAND(ID_ATTACHMENT_OPEN, OnOpen)
ON_COMMAND(IDC_ATTACHMENT_SAVE, OnSave)
ON_COMMAND(ID_ATTACHMENT_SAVE, OnSave)
ON_UPDATE_COMMAND_UI(ID_ATTACHMENT_OPEN, OnUpdateHasSelection)
ON_UPDATE_COMMAND_UI(ID_ATTACHMENT_SAVE, OnUpdateHasSelection)
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
END_MESSAGE_MAP()

CEmbeddedFileViewEx::CEmbeddedFileViewEx(CWnd* pParent) : CSolResizableDialog(IDD_ATTACHMENT_VIEW, pParent) {}

// After OnDestroy the items are already gone; this covers a panel that gathered items without ever
// having a window.
CEmbeddedFileViewEx::~CEmbeddedFileViewEx() { FreeEmbeddedFileItems(m_items); }

void CEmbeddedFileViewEx::DoDataExchange(CDataExchange* pDX) {
  CSolResizableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ATTACHMENT_OPEN, m_btnOpen);
  DDX_Control(pDX, IDC_ATTACHMENT_SAVE, m_btnSave);
  DDX_Control(pDX, IDC_ATTACHMENT_LIST, m_list);
  DDX_Control(pDX, IDC_ATTACHMENT_OPTION, m_btnOption);
}

BOOL CEmbeddedFileViewEx::OnInitDialog() {
  CSolResizableDialog::OnInitDialog();
  if (HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_ATTACHMENT_WINDOW))) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  // The buttons' pictures come with the skin; without them the buttons keep their texts.
  m_btnOpen.SetIconFromResource(IDI_ATTACHMENT_OPEN);
  m_btnSave.SetIconFromResource(IDI_ATTACHMENT_SAVE);
  m_btnOption.SetIconFromResource(IDI_ATTACHMENT_OPTION, IDI_ATTACHMENT_OPTION);
  // The Option button drops the panel's menu down.
  m_btnOption.m_nTrackFlags |= 0x800;
  m_btnOption.m_menu.LoadMenu(IDM_ATTACHMENT_MENU);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, ResText(IDS_ATTACHMENT_NAME, L"Name"), LVCFMT_LEFT, 100);
  m_list.InsertColumn(1, ResText(IDS_ATTACHMENT_DESCRIPTION, L"Description"), LVCFMT_LEFT, 100);
  m_list.InsertColumn(2, ResText(IDS_ATTACHMENT_MODIFIED, L"Modified"), LVCFMT_LEFT, 100);
  m_list.InsertColumn(3, ResText(IDS_ATTACHMENT_SIZE, L"Size"), LVCFMT_LEFT, 100);
  SHFILEINFOW info = {};
  // The call is made for its return value, the system's small-icon list. Reload later puts indexes
  // into that list on the rows.
  m_systemImages = reinterpret_cast<HIMAGELIST>(::SHGetFileInfoW(
      L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
  // The system's list is shared: the list control must not destroy it.
  m_list.ModifyStyle(0, LVS_SHAREIMAGELISTS);
  if (m_systemImages) m_list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(m_systemImages));
  EnableToolTips(TRUE);
  // m_bSavePlacement is read only here, so it must be set before the dialog is created.
  if (m_bSavePlacement) EnableSaveRestore(kAttachmentPlacementSection, kAttachmentPlacementEntry, TRUE);
  CRect client;
  GetClientRect(&client);
  // Size messages that came before the controls were attached did nothing in LayoutList, so the
  // first layout is done here.
  LayoutList(client.Width(), client.Height());
  return TRUE;
}

BOOL CEmbeddedFileViewEx::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // View and tool commands keep working while the panel has the focus.
  HWND host = m_pBook && m_pBook->GetBookView() ? m_pBook->GetViewWindow() : nullptr;
  // The view gets each command first and the panel handles what it leaves. Comparing the handles
  // keeps the panel from passing a command to itself without end.
  if (host && ::IsWindow(host) && host != m_hWnd)
    if (CWnd* window = CWnd::FromHandlePermanent(host))
      if (window->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CSolResizableDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CEmbeddedFileViewEx::OnDestroy() {
  if (m_list.m_hWnd) m_list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, 0);
  m_systemImages = nullptr;
  // Clearing the book first makes Reload take its no-book path: it empties the list, deletes the
  // items with their files and disables the buttons. This has to happen while the controls still
  // exist.
  m_pBook = nullptr;
  Reload();
  CSolResizableDialog::OnDestroy();
}

// Left empty so that WM_CLOSE does not end the panel; the empty OnOK and OnCancel do the same for
// Enter and Esc.
void CEmbeddedFileViewEx::OnClose() {}

bool CEmbeddedFileViewEx::HasOpenBook() const { return m_pBook && m_pBook->IsOpen(); }

bool CEmbeddedFileViewEx::HasView() const {
  if (!m_pBook || !m_pBook->GetBookView()) return false;
  HWND host = m_pBook->GetViewWindow();
  return host && ::IsWindow(host);
}

int CEmbeddedFileViewEx::Reload() {
  // The rows go before the items, because each row holds a pointer to its item.
  if (m_list.m_hWnd) m_list.DeleteAllItems();
  FreeEmbeddedFileItems(m_items);
  if (!HasOpenBook()) {
    if (m_btnOpen.m_hWnd) m_btnOpen.EnableWindow(FALSE);
    if (m_btnSave.m_hWnd) m_btnSave.EnableWindow(FALSE);
    return 0;
  }
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(m_pBook->annotEditor);
  EmbeddedFileList list;
  list.doc = m_pBook->GetPDFDoc();
  list.updater = editor ? editor->GetUpdater() : nullptr;
  list.writer = editor ? editor->GetWriter() : nullptr;
  // The lock covers only the name tree, as ListAttachmentAnnots takes it by itself.
  m_pBook->LockDocument();
  ListEmbeddedFiles(m_items, list);
  m_pBook->UnlockDocument();
  ListAttachmentAnnots(m_items, m_pBook);

  // Without a window the items are still gathered and can be read through Items().
  if (!m_list.m_hWnd) return 1;
  const CString am = ResText(IDS_DATE_AM, L"AM"), pm = ResText(IDS_DATE_PM, L"PM");
  for (size_t i = 0; i < m_items.size(); ++i) {
    EmbeddedFileItem* item = m_items[i];
    // The shell picks the icon from the name alone, so the attachment need not exist on disk.
    SHFILEINFOW info = {};
    ::SHGetFileInfoW(item->m_name, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                     SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    const int row = m_list.InsertItem(int(i), item->m_name, info.iIcon);
    if (row < 0) continue;
    // The page is given only for files from annotations; name-tree files leave this column blank.
    m_list.SetItemText(row, 1,
                       item->m_fromAnnot ? kv::panels::attachmentPageText(item->m_page).c_str() : L"");
    m_list.SetItemText(row, 2,
                       kv::panels::formatPdfDisplayDate(Std(item->m_modDate), Std(am), Std(pm)).c_str());
    m_list.SetItemText(row, 3, kv::panels::attachmentSizeText(item->m_size).c_str());
    m_list.SetItemData(row, DWORD_PTR(item));
  }
  if (!m_items.empty()) {
    m_btnOpen.EnableWindow(TRUE);
    m_btnSave.EnableWindow(TRUE);
  }
  return 1;
}

EmbeddedFileItem* CEmbeddedFileViewEx::SelectedItem() {
  if (!m_list.m_hWnd) return nullptr;
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return nullptr;
  auto* item = reinterpret_cast<EmbeddedFileItem*>(m_list.GetItemData(row));
  // The pointer from the row is compared with the current items before anyone reads through it;
  // one that is not among them gives null.
  for (EmbeddedFileItem* known : m_items)
    if (known == item) return item;
  return nullptr;
}

CString CEmbeddedFileViewEx::FileOnDisk(EmbeddedFileItem* item, bool forOpen) {
  if (!item || !HasOpenBook()) return CString();
  m_pBook->LockDocument();
  CString path;
  // An earlier file is reused wherever it lies, so saving after opening takes the copy in the
  // per-user folder. If the file has since been deleted, it is written again.
  if (item->m_saved && FileExists(item->m_savedPath))
    path = item->m_savedPath;
  else
    path = item->SaveToFolder(forOpen ? GetEmbeddedFilesFolder() : GetTempFolder());
  m_pBook->UnlockDocument();
  return path;
}

bool CEmbeddedFileViewEx::OpenAttachment(EmbeddedFileItem* item) {
  // A null item gives an empty path, so the item is not touched below.
  const CString path = FileOnDisk(item, true);
  if (path.IsEmpty()) return false;
  if (!item->m_confirmed) {
    CString format =
        ResText(IDS_ATTACHMENT_WARNING,
                L"Attachment '% s'\nis harmful programs or macros that might harm your computer, and may "
                L"contain viruses.\nEnsure that only safe if the file to open the file. I open the file?");
    CString text;
    text.Format(format, static_cast<LPCWSTR>(item->m_name));
    const CString caption = ResText(IDS_ATTACHMENT_OPEN_CAPTION, L"Open File");
    // Declining still returns true, since false is kept for a file that could not be written.
    if (::MessageBoxW(m_hWnd, text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return true;
    // The answer lasts as long as the item. Reload makes new items, so the warning is asked again
    // after it.
    item->m_confirmed = 1;
  }
  // A PDF is handed to this program's own executable. The quotes keep a path such as C:\My
  // Files\a.pdf together as one argument.
  if (kv::panels::isPdfPath(Std(path))) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    CString parameters;
    parameters.Format(L"\"%s\"", static_cast<LPCWSTR>(path));
    s_shellOpen(self, parameters);
  } else {
    s_shellOpen(path, nullptr);
  }
  return true;
}

bool CEmbeddedFileViewEx::SaveAttachment(EmbeddedFileItem* item) {
  const CString path = FileOnDisk(item, false);
  if (path.IsEmpty()) return false;
  std::wstring lower;
  const std::wstring filter = kv::panels::attachmentSaveFilter(Std(path), &lower);
  // In Internet Explorer's protected mode the process cannot write to most folders itself, so IE's
  // own calls show the dialog and store the file. A null state means there is nothing to store.
  if (IsIEProtectedMode()) {
    wchar_t chosen[MAX_PATH] = {};
    HANDLE state = IEShowSaveDialog(m_hWnd, path, nullptr, lower.c_str(), filter.c_str(), 1, chosen);
    if (state) IESaveFile(state, path);
    return true;
  }
  CString chosen;
  // Cancelling also returns true, because the attachment itself could be written.
  if (!s_chooseSaveName(this, path, filter.c_str(), lower.c_str(), &chosen) || chosen.IsEmpty()) return true;
  ::CopyFileW(path, chosen, FALSE);
  return true;
}

void CEmbeddedFileViewEx::OnListClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  EmbeddedFileItem* item = SelectedItem();
  if (!item || !item->m_fromAnnot || !HasView()) return;
  // 0xFFFFFF stands for no known annotation. A known id fills the low 24 bits of the message
  // value: 0x12 is sent as 0x60000012.
  int id = 0xFFFFFF;
  if (auto* manager = dynamic_cast<CTavroAnnotManager*>(m_pBook->annotManager)) {
    const int known = manager->GetAnnotIdOf(item->m_sourceNumber);
    if (known >= 0) id = known & 0xFFFFFF;
  }
  ::SendMessageW(m_pBook->GetViewWindow(), kBookNotifyMessage, kBookAnnotsChanged, LPARAM(0x60000000 + id));
}

void CEmbeddedFileViewEx::OnListDblClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  if (HasView()) OpenAttachment(SelectedItem());
}

void CEmbeddedFileViewEx::OnOpen() {
  if (HasView()) OpenAttachment(SelectedItem());
}

void CEmbeddedFileViewEx::OnSave() {
  if (HasView()) SaveAttachment(SelectedItem());
}

void CEmbeddedFileViewEx::OnUpdateHasSelection(CCmdUI* pCmdUI) { pCmdUI->Enable(SelectedItem() != nullptr); }

LRESULT CEmbeddedFileViewEx::OnBookNotify(WPARAM code, LPARAM value) {
  if (!m_pBook || !m_hWnd) return 0;
  if (code != kBookAnnotChosen) return 1;
  // The top byte is the kind of event and the low 24 bits the id: 0x90000012 splits into
  // 0x90000000 and 18.
  const DWORD flags = DWORD(value) & 0xFF000000u;
  const int id = int(DWORD(value) & 0xFFFFFF);
  if (flags == 0x10000000u || flags == 0x20000000u) {
    Reload();
  } else if (flags == 0x90000000u) {
    // An id of 0xFFFFFF becomes -1, the value for no source number. Other ids are compared with
    // the annotations' object numbers.
    const int number = id == 0xFFFFFF ? -1 : id;
    for (EmbeddedFileItem* item : m_items)
      if (item->m_fromAnnot && item->m_sourceNumber == number) {
        OpenAttachment(item);
        break;
      }
  }
  return 0;
}

void CEmbeddedFileViewEx::OnSize(UINT nType, int cx, int cy) {
  CSolResizableDialog::OnSize(nType, cx, cy);
  LayoutList(cx, cy);
}

void CEmbeddedFileViewEx::LayoutList(int cx, int cy) {
  // Size messages can arrive before DoDataExchange has attached the controls.
  if (!m_list.m_hWnd || !m_btnOption.m_hWnd) return;
  CRect option;
  m_btnOption.GetWindowRect(&option);
  const int top = option.Height() + 9;
  // The list starts 9 pixels below a button's height. With a 23-pixel button and a client height
  // of 200 it starts at 32 and is 168 tall; a client area shorter than that gives height 0, not a
  // negative one.
  m_list.MoveWindow(0, top, cx, cy > top ? cy - top : 0, TRUE);
  // Percentages that add up to 100: a width of 400 gives 160, 60, 120 and 60. Division rounds
  // down, so the columns together never exceed the width.
  static const int shares[4] = {40, 15, 30, 15};
  for (int i = 0; i < 4; ++i) m_list.SetColumnWidth(i, cx * shares[i] / 100);
}

void CEmbeddedFileViewEx::OnContextMenu(CWnd* pWnd, CPoint point) {
  CRect client;
  if (m_list.m_hWnd) {
    m_list.GetClientRect(&client);
    // The point arrives in screen coordinates, so the list's area is converted to match before the
    // test.
    m_list.ClientToScreen(&client);
    if (client.PtInRect(point)) {
      TrackMenuPopup(IDM_ATTACHMENT_MENU, this, point.x, point.y);
      return;
    }
  }
  Default();
}
