/*
 * Runs the page commands of the thumbnail panel on two shared pieces of state: the strip's
 * selection of page numbers, counted from 1, and the book pointer. An editing command tests
 * permission and view, ends in-place editing in the view and then changes pages, mostly by handing
 * a BookPageEditor to a kv::panels rule. When the outcome is above zero, FinishChange marks the
 * book modified, informs the view, goes to the resulting page and lays the strip out again.
 * SetBook only stores the pointer, so Reload must follow for the strip to get the new book. The
 * strip lives from OnInitDialog to OnDestroy, which is why it is tested for null outside that
 * span.
 */
#include "panels/CPageThumbnailView.h"

#include <algorithm>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "panels/CThumbnailListCtrl.h"
#include "panels/PanelsResource.h"
#include "panels/ThumbnailRules.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CFileDialog.h"
#include "shell/AppGlobals.h"
#include "shell/WindowHelpers.h"

namespace {

// Section and entry name the stored window placement; with either one changed, placements saved
// earlier are no longer found.
const wchar_t kThumbPlacementSection[] = L"TavroReader-resizable-dialog-positions";
const wchar_t kThumbPlacementEntry[] = L"CPageThumbnailView-Saved-Position";
const wchar_t kExportTitle[] = L"페이지 내보내기";
const wchar_t kImportTitle[] = L"페이지 가져오기";
// CFileDialog form, with bars between description and pattern and two at the end. The
// protected-mode dialog in OnExportPages takes the same filter separated by NUL characters
// instead.
const wchar_t kPdfFilter[] = L"PDF File(*.pdf)|*.pdf||";

// The book's page operations as the command sequencing sees them.
class BookPageEditor : public kv::panels::PageEditor {
public:
  explicit BookPageEditor(CPDFBook* book) : book(book) {}
  int PageCount() override { return book->GetPageCount(); }
  int DeletePage(int page) override { return book->DeletePage(page); }
  int InsertBlankPage(int behind) override { return book->InsertBlankPage(behind); }
  int MovePage(int page, int behind) override { return book->MovePage(page, behind); }
  int CopyPage(int page, int behind) override { return book->CopyPage(page, behind); }
  int RotatePage(int page, int delta) override { return book->RotatePage(page, delta); }
  // Page numbers shift when pages are inserted, removed or moved. This call and the next let a
  // rule note a page by its object number and look up its position again later.
  int PageObjectNumber(int page) override { return book->GetPageObjectNumber(page); }
  int FindPageByObjectNumber(int number) override { return book->FindPageByObjectNumber(number); }

private:
  // Borrowed, not owned: each editor is a local of one command handler, used while the panel still
  // holds the book.
  CPDFBook* book;
};

bool RunFileDialog(CWnd* parent, bool open, LPCWSTR title, CString* path) {
  // Import accepts only a file that exists; export asks before replacing one.
  const DWORD flags = open ? OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_READONLY
                           : OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  // The default extension is appended when the user types none: "part" comes back as "part.pdf".
  CFileDialog dialog(open ? TRUE : FALSE, L"pdf", nullptr, flags, kPdfFilter, parent);
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return false;
  *path = dialog.GetPathName();
  // An empty path counts as cancelled, so callers have a single failure case.
  return !path->IsEmpty();
}

}  // namespace

// Import and export test this for an empty function first and then return as if the dialog was
// cancelled.
std::function<bool(CWnd*, bool, LPCWSTR, CString*)> CPageThumbnailView::s_chooseFile = RunFileDialog;

// Both rotate commands share the update handler of duplicate, so a change to its condition affects
// all three menu entries.
BEGIN_MESSAGE_MAP(CPageThumbnailView, CSolResizableDialog)
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_CONTEXTMENU()
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_COMMAND(ID_THUMB_ENLARGE, OnEnlarge)
ON_COMMAND(ID_THUMB_REDUCE, OnReduce)
ON_COMMAND(ID_THUMB_PRINT_PAGES, OnPrintPages)
ON_COMMAND(ID_THUMB_INSERT_BLANK, OnInsertBlank)
ON_COMMAND(ID_THUMB_DELETE, OnDeletePages)
ON_COMMAND(ID_THUMB_EXPORT, OnExportPages)
ON_COMMAND(ID_THUMB_IMPORT, OnImportPages)
ON_COMMAND(ID_THUMB_DUPLICATE, OnDuplicatePages)
ON_COMMAND(ID_THUMB_SWAP, OnSwapPages)
ON_COMMAND(ID_THUMB_ROTATE_RIGHT, OnRotateRight)
ON_COMMAND(ID_THUMB_ROTATE_LEFT, OnRotateLeft)
ON_COMMAND(ID_THUMB_MOVE_HERE, OnMoveHere)
ON_UPDATE_COMMAND_UI(ID_THUMB_ENLARGE, OnUpdateEnlarge)
ON_UPDATE_COMMAND_UI(ID_THUMB_REDUCE, OnUpdateReduce)
ON_UPDATE_COMMAND_UI(ID_THUMB_PRINT_PAGES, OnUpdatePrintPages)
ON_UPDATE_COMMAND_UI(ID_THUMB_INSERT_BLANK, OnUpdateInsertBlank)
ON_UPDATE_COMMAND_UI(ID_THUMB_DELETE, OnUpdateDeletePages)
ON_UPDATE_COMMAND_UI(ID_THUMB_EXPORT, OnUpdateExportPages)
ON_UPDATE_COMMAND_UI(ID_THUMB_IMPORT, OnUpdateImportPages)
ON_UPDATE_COMMAND_UI(ID_THUMB_DUPLICATE, OnUpdateDuplicatePages)
ON_UPDATE_COMMAND_UI(ID_THUMB_SWAP, OnUpdateSwapPages)
ON_UPDATE_COMMAND_UI(ID_THUMB_ROTATE_RIGHT, OnUpdateDuplicatePages)
ON_UPDATE_COMMAND_UI(ID_THUMB_ROTATE_LEFT, OnUpdateDuplicatePages)
ON_UPDATE_COMMAND_UI(ID_THUMB_MOVE_HERE, OnUpdateMoveHere)
END_MESSAGE_MAP()

CPageThumbnailView::CPageThumbnailView(CWnd* pParent) : CSolResizableDialog(IDD_PAGE_THUMB_VIEW, pParent) {}

// OnDestroy leaves the pointer null, so this acts only when the panel goes without having passed
// through it. The strip's window is destroyed before the object that handles its messages is
// deleted.
CPageThumbnailView::~CPageThumbnailView() {
  if (m_pStrip) {
    if (m_pStrip->GetSafeHwnd()) m_pStrip->DestroyWindow();
    delete m_pStrip;
  }
}

void CPageThumbnailView::DoDataExchange(CDataExchange* pDX) {
  CSolResizableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PAGE_THUMB_OPTION, m_btnOption);
}

BOOL CPageThumbnailView::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches m_btnOption to its control; the button calls
  // below depend on that.
  CSolResizableDialog::OnInitDialog();
  if (HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PAGE_THUMB_WINDOW))) {
    SendMessage(WM_SETICON, ICON_BIG, LPARAM(icon));
    SendMessage(WM_SETICON, ICON_SMALL, LPARAM(icon));
  }
  // The button's picture comes with the skin; without it the button keeps its text.
  m_btnOption.SetIconFromResource(IDI_PAGE_THUMB_OPTION, IDI_PAGE_THUMB_OPTION);
  m_btnOption.m_nTrackFlags |= 0x800;
  m_btnOption.m_menu.LoadMenu(IDM_PAGE_THUMB_MENU);
  CRect client, button;
  GetClientRect(&client);
  m_btnOption.GetWindowRect(&button);
  // The button's rectangle is in screen coordinates, but only its height is used, so it needs no
  // conversion. A button 24 pixels high puts the strip's top at 33.
  client.top += button.Height() + 9;
  m_pStrip = new CThumbnailListCtrl;
  if (m_pStrip->Create(nullptr, L"Tavro_TumbnailList", WS_CHILD | WS_VISIBLE, client, this,
                       CThumbnailListCtrl::kControlId))
    AddAnchor(m_pStrip->m_hWnd, 0, 0, 100, 100);
  ShowSizeGrip(TRUE);
  // The flag is read only here, so it has to be set before the dialog is created.
  if (m_bSavePlacement) EnableSaveRestore(kThumbPlacementSection, kThumbPlacementEntry, TRUE);
  return TRUE;
}

BOOL CPageThumbnailView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // View and tool commands keep working while the panel has the focus.
  HWND host = HasView() ? m_pBook->GetViewWindow() : nullptr;
  // The comparison with the panel's own window prevents endless recursion into this method. The
  // permanent lookup yields only an existing C++ window object, since a temporary wrapper would
  // not have the view's message map. A command the view handles never reaches the panel.
  if (host && host != m_hWnd)
    if (CWnd* window = CWnd::FromHandlePermanent(host))
      if (window->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CSolResizableDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Both book pointers are cleared before the strip's window goes, so messages sent during its
// destruction find no book. The null strip pointer then turns later calls such as Reload into
// no-ops and keeps the destructor from deleting twice.
void CPageThumbnailView::OnDestroy() {
  m_pBook = nullptr;
  if (m_pStrip) {
    m_pStrip->m_pBook = nullptr;
    if (m_pStrip->GetSafeHwnd()) m_pStrip->DestroyWindow();
    delete m_pStrip;
    m_pStrip = nullptr;
  }
  CSolResizableDialog::OnDestroy();
}

// Hiding keeps the strip with its selection and scroll position for the next time the panel is
// shown.
void CPageThumbnailView::OnClose() { ShowWindow(SW_HIDE); }

// Selection and mark are page numbers of what was shown before, so they are dropped even if the
// book is the same. Layout comes before scrolling, so that the scroll works on the new extent.
// Without a strip window nothing happens.
void CPageThumbnailView::Reload() {
  if (!m_pStrip || !m_pStrip->GetSafeHwnd()) return;
  if (m_pStrip->m_pBook != m_pBook) m_pStrip->m_pBook = m_pBook;
  m_pStrip->m_selection.clear();
  m_pStrip->m_markedPage = 0;
  m_pStrip->RecalcLayout();
  m_pStrip->ScrollToPosition(CPoint(0, 0));
  m_pStrip->Invalidate(TRUE);
}

bool CPageThumbnailView::HasOpenBook() const { return m_pBook && m_pBook->IsOpen(); }

// A view object alone is not enough: its window handle may be null or belong to a window already
// destroyed.
bool CPageThumbnailView::HasView() const {
  if (!m_pBook || !m_pBook->GetBookView()) return false;
  HWND host = m_pBook->GetViewWindow();
  return host && ::IsWindow(host);
}

// True implies a strip and an open book, so handlers that passed this test use both pointers
// without checking again.
bool CPageThumbnailView::Editable() const { return m_pStrip && HasOpenBook() && m_pBook->CanModify(); }

// A missing strip counts as an empty selection.
int CPageThumbnailView::SelectionSize() const { return m_pStrip ? int(m_pStrip->m_selection.size()) : 0; }

// Makes the result independent of the order in which pages were picked; OnInsertBlank relies on it
// when it takes element 0.
void CPageThumbnailView::SortSelection() {
  if (m_pStrip) kv::panels::sortSelection(m_pStrip->m_selection);
}

// Without a book or a view the message is dropped silently.
void CPageThumbnailView::SendToView(WPARAM code, LPARAM value) {
  if (CPDFBookView* view = m_pBook ? m_pBook->GetBookView() : nullptr) view->Send(code, value);
}

// Callers must have passed Editable, as the book is used unchecked. The view hears of the new
// structure before it is asked to go to a page in it.
void CPageThumbnailView::FinishChange(int page) {
  m_pBook->SetModified(true);
  SendToView(kBookStructureChanged, 1);
  // Deleting the last of 10 pages with 10 as the wanted page goes to 9. The inner maximum keeps
  // the upper bound from falling below 1, for which std::clamp is undefined.
  m_pBook->GoToPage(std::clamp(page, 1, std::max(1, m_pBook->GetPageCount())), true);
  if (m_pStrip && m_pStrip->GetSafeHwnd()) {
    // The page set changed: selected pages past the end are gone.
    auto& selection = m_pStrip->m_selection;
    const uint32_t count = uint32_t(m_pBook->GetPageCount());
    // With 8 pages left, a selection of 3, 9 and 10 becomes just 3. Only the range is tested: a
    // number that remains may now stand for a different page.
    selection.erase(std::remove_if(selection.begin(), selection.end(), [&](uint32_t p) { return p > count; }),
                    selection.end());
    m_pStrip->RecalcLayout();
    m_pStrip->Invalidate(TRUE);
  }
  // The view took the focus for the change: its frame may have come over the panel.
  if (GetSafeHwnd() && IsWindowVisible())
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CPageThumbnailView::OnContextMenu(CWnd* pWnd, CPoint point) {
  (void)pWnd;
  if (m_pStrip && m_pStrip->GetSafeHwnd()) {
    CRect client;
    m_pStrip->GetClientRect(&client);
    m_pStrip->ClientToScreen(&client);
    // A menu opened from the keyboard reports (-1, -1), which normally lies outside the strip and
    // so gets the default handling.
    if (client.PtInRect(point)) {
      CPoint at = point;
      m_pStrip->ScreenToClient(&at);
      // Hit testing works in coordinates of the whole page list: a click 40 pixels below the
      // strip's top, scrolled down by 1000, tests at 1040.
      at += m_pStrip->GetScrollPosition();
      // Kept in a member because the menu command arrives later, without the click position;
      // OnMoveHere and its update handler read it.
      m_contextPage = m_pStrip->HitTest(at.x, at.y);
      TrackMenuPopup(m_contextPage > 0 ? IDM_PAGE_THUMB_PAGE_MENU : IDM_PAGE_THUMB_MENU, this, point.x,
                     point.y);
      return;
    }
  }
  Default();
}

LRESULT CPageThumbnailView::OnBookNotify(WPARAM code, LPARAM value) {
  // Other codes are ignored, and the answer is 1 either way.
  if (code == kMoveSelectedPages) MovePages(int(value));
  return 1;
}

// --- Sizes ---

void CPageThumbnailView::OnEnlarge() {
  if (m_pStrip) m_pStrip->SetThumbnailSize(m_pStrip->GetThumbnailSize() + kv::panels::kThumbSizeStep);
}

void CPageThumbnailView::OnReduce() {
  if (m_pStrip) m_pStrip->SetThumbnailSize(m_pStrip->GetThumbnailSize() - kv::panels::kThumbSizeStep);
}

void CPageThumbnailView::OnUpdateEnlarge(CCmdUI* pCmdUI) {
  // Stays enabled below the maximum even if less than a full step is left.
  pCmdUI->Enable(m_pStrip && m_pStrip->GetThumbnailSize() < kv::panels::kThumbSizeMax);
}

void CPageThumbnailView::OnUpdateReduce(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pStrip && m_pStrip->GetThumbnailSize() > kv::panels::kThumbSizeMin);
}

// --- Printing, export and import ---

void CPageThumbnailView::OnUpdatePrintPages(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pStrip && HasOpenBook() && m_pBook->CanPrint() && SelectionSize() > 0);
}

void CPageThumbnailView::OnPrintPages() {
  // Repeats the update handler's conditions, because a command can also arrive without the menu
  // having been opened.
  if (!m_pStrip || !HasOpenBook() || !m_pBook->CanPrint() || SelectionSize() == 0) return;
  SortSelection();
  // WM_COMMAND cannot carry the ranges, so they travel in a global that must be filled before the
  // command is posted. Posting lets this handler return before printing starts.
  gPrintPageRanges = kv::panels::pageRunPairs(m_pStrip->m_selection, m_pBook->GetPageCount());
  if (HasView()) ::PostMessageW(m_pBook->GetViewWindow(), WM_COMMAND, ID_FILE_PRINT, 0);
}

void CPageThumbnailView::OnUpdateExportPages(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pStrip && HasOpenBook() && m_pBook->CanCopy() && SelectionSize() > 0);
}

void CPageThumbnailView::OnExportPages() {
  if (!m_pStrip || !HasOpenBook() || !m_pBook->CanCopy() || SelectionSize() == 0 || !HasView()) return;
  SortSelection();
  const std::vector<int> ranges = kv::panels::pageRunPairs(m_pStrip->m_selection, m_pBook->GetPageCount());
  // The vector is flat with two numbers for each run: pages 2, 3, 4 and 7 form two runs, hence
  // four numbers and a count of 2.
  const int count = int(ranges.size() / 2);
  if (count == 0) return;
  // In protected mode the process may not write to the place the user chose. The pages go to a
  // temporary file, which the browser's broker then stores there.
  if (IsIEProtectedMode()) {
    wchar_t chosen[MAX_PATH] = {};
    HANDLE state = IEShowSaveDialog(m_pBook->GetViewWindow(), L"", nullptr, L"pdf",
                                    L"PDF File(*.pdf)\0*.pdf\0\0", 1, chosen);
    if (!state) return;
    // The temporary name is derived from the source path, or from the file path when the book has
    // no source path.
    CString key = m_pBook->GetSourcePath();
    if (key.IsEmpty()) key = m_pBook->GetFilePath();
    const CString temp = m_pBook->GetTempFilePath(key, L"pdf");
    // A state once obtained must be ended by exactly one of these two calls; failing to get a
    // temporary path or extracting no pages leads to the cancel.
    if (!temp.IsEmpty() && m_pBook->ExtractPages(ranges.data(), count, temp) > 0)
      IESaveFile(state, temp);
    else
      IECancelSaveFile(state);
    return;
  }
  CString path;
  if (!s_chooseFile || !s_chooseFile(this, false, kExportTitle, &path)) return;
  m_pBook->ExtractPages(ranges.data(), count, path);
}

void CPageThumbnailView::OnUpdateImportPages(CCmdUI* pCmdUI) { pCmdUI->Enable(Editable()); }

void CPageThumbnailView::OnImportPages() {
  if (!Editable() || !HasView()) return;
  SendToView(kBookEndInPlaceEdit, 0);
  CString path;
  if (!s_chooseFile || !s_chooseFile(this, true, kImportTitle, &path)) return;
  // Exactly one selected page serves as anchor; with none or several it is the current page. With
  // page 4 as anchor the imported pages start at 5, which is where the book goes.
  const int anchor = SelectionSize() == 1 ? int(m_pStrip->m_selection[0]) : m_pBook->GetCurrentPage();
  if (m_pBook->InsertPagesFromFile(anchor, path) > 0) FinishChange(anchor + 1);
}

// --- Editing ---

void CPageThumbnailView::OnUpdateInsertBlank(CCmdUI* pCmdUI) {
  pCmdUI->Enable(Editable() && SelectionSize() == 1);
}

void CPageThumbnailView::OnInsertBlank() {
  if (!Editable() || !HasView() || SelectionSize() == 0) return;
  SortSelection();
  SendToView(kBookEndInPlaceEdit, 0);
  BookPageEditor editor(m_pBook);
  const kv::panels::PageEditResult r =
      kv::panels::insertBlankPageBehind(editor, int(m_pStrip->m_selection[0]));
  if (r.done > 0) FinishChange(r.goTo);
}

void CPageThumbnailView::OnUpdateDeletePages(CCmdUI* pCmdUI) {
  pCmdUI->Enable(Editable() && m_pBook->GetPageCount() > 1 && SelectionSize() > 0);
}

void CPageThumbnailView::OnDeletePages() {
  if (!Editable() || !HasView() || SelectionSize() == 0) return;
  SortSelection();
  SendToView(kBookEndInPlaceEdit, 0);
  BookPageEditor editor(m_pBook);
  // Removing page 3 turns the old page 5 into 4, so page numbers read before this call must not be
  // reused after it. The returned goTo is already in the new numbering.
  const kv::panels::PageEditResult r =
      kv::panels::deleteSelectedPages(editor, m_pStrip->m_selection, m_pBook->GetCurrentPage());
  if (r.done > 0) FinishChange(r.goTo);
}

void CPageThumbnailView::OnUpdateDuplicatePages(CCmdUI* pCmdUI) {
  pCmdUI->Enable(Editable() && m_pBook->GetPageCount() > 0 && SelectionSize() > 0);
}

void CPageThumbnailView::OnDuplicatePages() {
  if (!Editable() || !HasView() || SelectionSize() == 0) return;
  SortSelection();
  SendToView(kBookEndInPlaceEdit, 0);
  BookPageEditor editor(m_pBook);
  const kv::panels::PageEditResult r =
      kv::panels::duplicateSelectedPages(editor, m_pStrip->m_selection, m_pBook->GetCurrentPage());
  if (r.done > 0) FinishChange(r.goTo);
}

// The delta is in degrees, positive to the right. Page count and order stay the same, yet
// FinishChange still runs so that view and strip are refreshed.
void CPageThumbnailView::Rotate(int delta) {
  if (!Editable() || !HasView() || SelectionSize() == 0) return;
  SortSelection();
  SendToView(kBookEndInPlaceEdit, 0);
  BookPageEditor editor(m_pBook);
  const kv::panels::PageEditResult r =
      kv::panels::rotateSelectedPages(editor, m_pStrip->m_selection, m_pBook->GetCurrentPage(), delta);
  if (r.done > 0) FinishChange(r.goTo);
}

void CPageThumbnailView::OnRotateRight() { Rotate(90); }

void CPageThumbnailView::OnRotateLeft() { Rotate(-90); }

void CPageThumbnailView::OnUpdateSwapPages(CCmdUI* pCmdUI) {
  pCmdUI->Enable(Editable() && m_pBook->GetPageCount() > 1 && SelectionSize() == 2);
}

void CPageThumbnailView::OnSwapPages() {
  // Fewer or more than two pages leave no defined pair to exchange.
  if (!Editable() || !HasView() || SelectionSize() != 2) return;
  SortSelection();
  SendToView(kBookEndInPlaceEdit, 0);
  BookPageEditor editor(m_pBook);
  const kv::panels::PageEditResult r =
      kv::panels::swapSelectedPages(editor, m_pStrip->m_selection, m_pBook->GetCurrentPage());
  if (r.done > 0) FinishChange(r.goTo);
}

void CPageThumbnailView::OnUpdateMoveHere(CCmdUI* pCmdUI) {
  pCmdUI->Enable(Editable() && SelectionSize() > 0 && m_contextPage > 0);
}

void CPageThumbnailView::OnMoveHere() {
  // Takes the same route as a move notification from elsewhere, so both end in MovePages.
  if (m_contextPage > 0) SendMessage(kBookNotifyMessage, kMoveSelectedPages, m_contextPage);
}

void CPageThumbnailView::MovePages(int target) {
  if (!Editable() || !HasView() || SelectionSize() == 0) return;
  SortSelection();
  SendToView(kBookEndInPlaceEdit, 0);
  int first = 0, last = 0;
  m_pBook->GetSpreadPages(&first, &last);
  // When the book reports no spread, the current page stands in as the page the rule starts from.
  if (first <= 0) first = m_pBook->GetCurrentPage();
  BookPageEditor editor(m_pBook);
  const kv::panels::PageEditResult r =
      kv::panels::moveSelectedPages(editor, m_pStrip->m_selection, target, first);
  if (r.done > 0) FinishChange(r.goTo);
}
