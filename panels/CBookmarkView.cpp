/*
 * Shows a book's user tags as rows whose item data is the raw tag pointer, and writes edits back
 * to three places: the tag manager, the document's bookmark item for the same page, and the book
 * view, which is notified. Handlers check for a view or an open book first, then go through
 * AddTag, DeleteRow, OnEndLabelEdit or OnColorChanged. Since the book can drop tags while rows
 * still point at them, HeldTag checks a pointer against the manager before it is read.
 * Notifications come in through OnBookNotify, which selects a row or refills the list. After
 * SetBook the rows are still the old ones until RefreshList runs.
 */
#include "panels/CBookmarkView.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "panels/BookmarkPanelRules.h"
#include "panels/PanelsResource.h"
#include "panels/document/CTavroBookmarkList.h"
#include "panels/document/CUserTagManager.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CDataExchange.h"
#include "reader/rules/PopupRules.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "shell/EngineSetup.h"
#include "shell/WindowHelpers.h"
#include "text/CPageViewInfo.h"
#include "toolkit/controls/popup/CSolPopupColorMenuWnd.h"

namespace {

// The reader's tool-bar colour button reports with this cookie; the panel's own with its id.
const LPARAM kReaderColorCookie = 32894;

// The list's face, and the installed faces that carry Hangul where it is missing, so that
// Korean titles never show as empty boxes.
const wchar_t kListFace[] = L"KoPubDotum Bold";
const wchar_t* const kHangulFaces[] = {L"Malgun Gothic", L"Gulim",        L"Dotum",
                                       L"NanumGothic",   L"NanumSquare",  L"Noto Sans CJK KR",
                                       L"UnDotum",       L"Baekmuk Gulim"};

// A missing resource and an empty one look the same here, and both give the fallback, so the panel
// has texts even without its string table.
CString ResString(UINT id, const wchar_t* fallback) {
  CString text = LoadResString(id);
  return text.IsEmpty() ? CString(fallback) : text;
}

// Shared icons are the system's to free (the window icons); the others the caller's.
HICON LoadPanelIcon(UINT id, int size, bool shared) {
  // The MFC resource module is asked first and the executable second, so an icon in a separate
  // resource module wins over the program's own.
  HINSTANCE modules[] = {AfxGetResourceHandle(), ::GetModuleHandleW(nullptr)};
  for (HINSTANCE module : modules)
    if (module)
      if (HICON icon = static_cast<HICON>(
              ::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, shared ? LR_SHARED : 0)))
        return icon;
  // Callers test for null and simply go without the icon.
  return nullptr;
}

}  // namespace

// The colour message is registered at run time, so it is mapped through the variable that holds
// its number and not through a constant.
BEGIN_MESSAGE_MAP(CBookmarkView, CModelessDlg)
ON_NOTIFY(NM_CLICK, IDC_BOOKMARK_LIST, OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_BOOKMARK_LIST, OnListDblClk)
ON_COMMAND(ID_BOOKMARK_EDIT, OnEditTitle)
ON_UPDATE_COMMAND_UI(ID_BOOKMARK_EDIT, OnUpdateEditTitle)
ON_COMMAND(IDC_BOOKMARK_ALL, OnAll)
ON_COMMAND(IDC_BOOKMARK_ADD, OnAdd)
ON_COMMAND(IDC_BOOKMARK_DELETE, OnDelete)
ON_NOTIFY(LVN_ENDLABELEDITW, IDC_BOOKMARK_LIST, OnEndLabelEdit)
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_NOTIFY(LVN_BEGINLABELEDITW, IDC_BOOKMARK_LIST, OnBeginLabelEdit)
ON_COMMAND(IDC_BOOKMARK_COLOR, OnColorButton)
ON_WM_CONTEXTMENU()
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_REGISTERED_MESSAGE(CSolPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally, OnColorChanged)
END_MESSAGE_MAP()

CBookmarkView::CBookmarkView(CWnd* pParent)
    : CModelessDlg(IDD_BOOKMARK_VIEW, pParent, kv::reader::kPopupCloseFlag, 4) {}

// The list control only borrows the font, so the font is released here and not in OnDestroy, where
// the list window still exists.
CBookmarkView::~CBookmarkView() {
  m_listFont.DeleteObject();
  m_images.DeleteImageList();
}

// The exchange attaches the members to the template's controls. Until it has run their window
// handles are null, which is why many methods test m_list.m_hWnd first.
void CBookmarkView::DoDataExchange(CDataExchange* pDX) {
  CModelessDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BOOKMARK_COLOR, m_colorButton);
  DDX_Control(pDX, IDC_BOOKMARK_LIST, m_list);
  DDX_Control(pDX, IDC_BOOKMARK_DELETE, m_btnDelete);
  DDX_Control(pDX, IDC_BOOKMARK_ADD, m_btnAdd);
  DDX_Control(pDX, IDC_BOOKMARK_ALL, m_btnAll);
}

// This is the last call the window makes, so the object may delete itself here. The base goes
// first, because no member may be touched after the delete.
void CBookmarkView::PostNcDestroy() {
  CModelessDlg::PostNcDestroy();
  if (m_bCloseDestroys) delete this;
}

// The base call must come first: it runs the data exchange, and everything below needs the
// attached controls.
BOOL CBookmarkView::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  if (HICON bigIcon = LoadPanelIcon(IDI_BOOKMARK_WINDOW, ::GetSystemMetrics(SM_CXICON), true))
    SetIcon(bigIcon, TRUE);
  if (HICON smallIcon = LoadPanelIcon(IDI_BOOKMARK_WINDOW, ::GetSystemMetrics(SM_CXSMICON), true))
    SetIcon(smallIcon, FALSE);

  // The buttons sit on the bottom edge: 32 high and starting 38 above it, they leave 6 pixels
  // below. Delete starts at width - 82 and is 72 wide, so 10 remain to its right; Add starts at
  // width - 162 and ends at width - 90, 8 short of Delete.
  CRect client;
  GetClientRect(&client);
  const CString pictures = Pictures();
  const int width = client.right - client.left;
  SetSkinButtonImages(m_btnAll, 10, pictures + L"btn_popup_selectall_nor.png",
                      pictures + L"btn_popup_selectall_pre.png", client.bottom - 38, 106, 32, TRUE);
  SetSkinButtonImages(m_btnDelete, width - 82, pictures + L"btn_popup_delete_nor.png",
                      pictures + L"btn_popup_delete_pre.png", client.bottom - 38, 72, 32, TRUE);
  SetSkinButtonImages(m_btnAdd, width - 162, pictures + L"btn_popup_add_nor.png",
                      pictures + L"btn_popup_add_pre.png", client.bottom - 38, 72, 32, TRUE);

  m_colorButton.m_clrSelected = kv::panels::nextTagCycleColor();
  // The cookie comes back with the colour message, and OnColorChanged accepts the message by it.
  m_colorButton.m_nCookie = IDC_BOOKMARK_COLOR;
  // The automatic entry reports -1, which OnColorChanged turns into the next colour of the tag
  // cycle instead of using it as a colour.
  m_colorButton.m_clrDefault = COLORREF(-1);
  m_colorButton.m_strDefaultCaption = ResString(IDS_BOOKMARK_AUTOMATIC, L"Automatic");
  m_colorButton.SetStyleBit40(FALSE);
  m_colorButton.SetStyleBit02(FALSE);
  SetButtonFlatStyle(m_colorButton.m_hWnd, TRUE);

  // Taking 42 off the height leaves 4 pixels between a list that starts at the top and the
  // buttons, which begin 38 above the bottom.
  m_list.SetWindowPos(nullptr, 0, 0, width, client.bottom - client.top - 42,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_list.ModifyStyle(0, LVS_NOCOLUMNHEADER | LVS_OWNERDRAWFIXED);
  m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_REGIONAL);
  // Measured after the resize, because the title column is computed from it. The widths add up to
  // one less than the client: at 300 they are 40 + 48 + 211 = 299, so no horizontal scroll bar is
  // needed.
  CRect listClient;
  m_list.GetClientRect(&listClient);
  m_list.InsertColumn(0, L"", LVCFMT_LEFT, 40);
  m_list.InsertColumn(1, ResString(IDS_BOOKMARK_PAGE, L"Page"), LVCFMT_LEFT, 48);
  m_list.InsertColumn(2, ResString(IDS_BOOKMARK_TITLE, L"Title"), LVCFMT_LEFT, listClient.Width() - 89);
  m_images.Create(16, 16, ILC_COLORDDB | ILC_MASK, 2, 1);
  m_images.SetBkColor(RGB(255, 255, 255));
  if (HICON icon = LoadPanelIcon(IDI_BOOKMARK_LIST, 16, false)) {
    // The image list copies the icon, so this unshared one can be destroyed afterwards. It is
    // added twice, which gives indexes 0 and 1 the same picture; the rows use 0.
    m_images.Add(icon);
    m_images.Add(icon);
    ::DestroyIcon(icon);
  }
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  m_list.EnableToolTips(TRUE);

  // The face is found by name; where it is missing a face with Hangul stands in.
  CString face = kListFace;
  LOGFONTW found = {};
  if (!FindFontFamily(kListFace, &found)) {
    // The order is the preference, as the first installed face ends the search. If none is
    // installed the name stays as it was and Windows picks a substitute when the font is made.
    for (const wchar_t* candidate : kHangulFaces) {
      if (FindFontFamily(candidate, &found)) {
        face = found.lfFaceName;
        break;
      }
    }
  }
  LOGFONTW lf = {};
  // A positive height is the height of the whole character cell; a negative one would ask for the
  // height of the characters alone and give larger text.
  lf.lfHeight = 18;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_CHARACTER_PRECIS;
  lf.lfClipPrecision = CLIP_CHARACTER_PRECIS;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  m_listFont.CreateFontIndirect(&lf);
  m_list.SetFont(&m_listFont);
  return TRUE;
}

void CBookmarkView::OnDestroy() {
  // The book goes first, so that a notification arriving during the teardown finds no tags to read
  // or change.
  m_pBook = nullptr;
  m_list.m_pBook = nullptr;
  // The edit box belongs to the list and dies with it, so the wrapper lets go while the window
  // still exists.
  if (m_labelEdit.m_hWnd) m_labelEdit.UnsubclassWindow();
  // A list view destroys its image list with itself unless told that the list is shared. Detaching
  // it first keeps it from being freed twice.
  if (m_list.m_hWnd) m_list.SetImageList(nullptr, LVSIL_SMALL);
  m_images.DeleteImageList();
  CModelessDlg::OnDestroy();
}

// The base handler is not called, so the window lives on with its rows, ticks and colour and can
// simply be shown again.
void CBookmarkView::OnClose() { ShowWindow(SW_HIDE); }

void CBookmarkView::SetBook(CPDFBook* book) {
  // An edit open on the old book's tag writes nothing into the new one.
  if (book != m_pBook) CancelEdit();
  // CancelEdit has to run before this assignment, while the edit still belongs to the old book.
  // The rows keep the old book's tag pointers until the next refresh; HeldTag looks them up in the
  // new book's tags.
  m_pBook = book;
  m_list.m_pBook = book;
}

// A book can be set and yet be closed, so callers must test the result even when m_pBook is not
// null.
CUserTagManager* CBookmarkView::OpenTags() const {
  return m_pBook && m_pBook->IsOpen() ? m_pBook->GetUserTags() : nullptr;
}

bool CBookmarkView::HasView() const {
  if (!m_pBook || !m_pBook->GetBookView()) return false;
  HWND host = m_pBook->GetViewWindow();
  return host && ::IsWindow(host);
}

// Rows out of range give null too, so callers may pass on a row of -1 without a test of their own.
CPageViewInfo* CBookmarkView::HeldTag(int row) const {
  CUserTagManager* tags = OpenTags();
  if (!tags || !m_list.m_hWnd || row < 0 || row >= m_list.GetItemCount()) return nullptr;
  auto* tag = reinterpret_cast<CPageViewInfo*>(m_list.GetItemData(row));
  // Identity only: a row may point at a tag the book has already freed.
  return tags->FindTag(tag) >= 0 ? tag : nullptr;
}

// Action and index travel packed in one value, the form OnBookNotify takes apart again. Without a
// view nothing is sent.
void CBookmarkView::PostTagNotify(int action, int index) {
  if (CPDFBookView* view = m_pBook ? m_pBook->GetBookView() : nullptr)
    view->PostUserTagsChanged(LPARAM(kv::panels::tagNotifyValue(action, index)));
}

void CBookmarkView::CancelEdit() {
  if (!m_list.m_hWnd || !m_list.SendMessage(LVM_GETEDITCONTROL)) return;
  // The end notification arrives inside the SendMessage call, so the flag needs to stand only
  // around it. Leaving it set would discard the reader's next title edit.
  m_bDiscardEdit = 1;
  m_list.SendMessage(LVM_CANCELEDITLABEL);
  m_bDiscardEdit = 0;
}

void CBookmarkView::StartEdit(int row) {
  if (row < 0) return;
  // The list view accepts the edit message only while it has the focus.
  m_list.SetFocus();
  m_list.SendMessage(LVM_EDITLABELW, WPARAM(row), 0);
}

BOOL CBookmarkView::RefreshList() {
  if (!m_list.m_hWnd) return FALSE;
  // The edit must end before its row is deleted, or its closing notification would refer to a row
  // that is gone.
  CancelEdit();
  m_list.DeleteAllItems();
  CUserTagManager* tags = OpenTags();
  if (!tags) {
    m_btnAdd.EnableWindow(FALSE);
    m_btnDelete.EnableWindow(FALSE);
    return FALSE;
  }
  const int count = tags->GetTagCount();
  // The list is empty at this point, so the number of rows to come is taken from the tags.
  m_list.FitTitleColumn(count);
  // The sorted index runs by descending page: each row goes in at the top, so the list ends by
  // ascending page.
  for (int position = 0; position < count; ++position) {
    CUserTagSortData* entry = tags->GetSortedTag(position);
    if (!entry || !entry->tag) continue;
    // With sorted tags on pages 9, 5 and 2, inserting each at row 0 ends as 2, 5, 9. The title
    // goes into column 0 because a list view edits the label there; OnBeginLabelEdit moves the box
    // over the title column.
    m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, 0, entry->tag->title.c_str(), 0, 0, 0,
                      LPARAM(entry->tag));
  }
  m_btnAdd.EnableWindow(TRUE);
  m_btnDelete.EnableWindow(TRUE);
  return TRUE;
}

int CBookmarkView::FindRow(CPageViewInfo* tag) {
  if (!m_list.m_hWnd) return -1;
  std::vector<kv::panels::TagRowInfo> rows;
  const int count = m_list.GetItemCount();
  rows.reserve(size_t(count > 0 ? count : 0));
  for (int row = 0; row < count; ++row) {
    CPageViewInfo* held = HeldTag(row);
    // A row whose tag the book has dropped gets page -1, so its freed tag is not read and it
    // cannot pass for the current page. The pointer itself serves only as an identity.
    rows.push_back({reinterpret_cast<const void*>(m_list.GetItemData(row)), held ? held->page : -1});
  }
  const int current = m_pBook ? m_pBook->GetCurrentPage() : 0;
  return kv::panels::findTagRow(rows, tag, current);
}

int CBookmarkView::SelectRow(int row) {
  // FindRow's -1 for no match ends here: the selection stays as it was and the result is 0.
  if (row < 0 || !m_list.m_hWnd) return 0;
  if (row >= m_list.GetItemCount()) return -1;
  for (int selected = m_list.GetNextItem(-1, LVNI_SELECTED); selected >= 0;
       selected = m_list.GetNextItem(selected, LVNI_SELECTED))
    m_list.SetItemState(selected, 0, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(row, TRUE);
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return row;
}

int CBookmarkView::AddTagForPage(int page) {
  if (!m_pBook) return -1;
  CUserTagManager* tags = OpenTags();
  if (!tags) return -1;
  if (page < 1) page = m_pBook->GetCurrentPage();
  // A page holds at most one tag; a second request creates nothing and returns -1.
  if (tags->FindTagByPage(page) >= 0) return -1;
  CPageViewInfo* tag = CPageViewInfo::Create();
  tag->page = page;
  // The lookup writes nothing for a document without labels: the zeroed buffer and its answer
  // then give the page number.
  wchar_t label[10];
  memset(label, 0, sizeof label);
  const int result = m_pBook->GetPageLabel(page, label, 10);
  // The terminator is forced, so a label that fills the buffer is cut to 9 characters and the
  // title helper does not read past the end.
  label[9] = 0;
  CString title;
  // A translated format must keep exactly one %d, since a single number is passed to it.
  title.Format(ResString(IDS_BOOKMARK_PAGE_FORMAT, L"Page %d"),
               kv::panels::tagTitleNumber(page, result, label, 10));
  const int row = AddTag(title, tag);
  if (row < 0) delete tag;
  return row;
}

int CBookmarkView::AddTag(const wchar_t* title, CPageViewInfo* tag) {
  CUserTagManager* tags = OpenTags();
  if (!tags || !tag || tags->FindTagByPage(tag->page) >= 0) return -1;
  // This is the manager's index, which the notification carries. It is unrelated to the row, which
  // is known only after the refresh below.
  const int index = tags->AddTag(tag, title, GetTagColor());
  CTavroBookmarkList* list = m_pBook->GetBookmarkList();
  if (list) {
    // The document may already have a bookmark for the page; that one is updated, so the page does
    // not get two.
    if (list->FindItemByPage(tag->page) < 0)
      tags->AddToBookmarkList(list, tag);
    else
      tags->UpdateBookmarkItem(list, tag);
  }
  m_pBook->SetModified(true);
  tags->SetModified(true);
  PostTagNotify(kv::panels::kTagAdded, index);
  // The refresh replaces all the rows, so finding, selecting and editing the new row must follow
  // it, in that order.
  RefreshList();
  const int row = FindRow(tag);
  SelectRow(row);
  StartEdit(row);
  return row;
}

int CBookmarkView::DeleteRow(int row) {
  if (!m_list.m_hWnd) return -1;
  if (row < 0) {
    row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return row;
  }
  if (row >= m_list.GetItemCount()) return -1;
  // Read before the row is deleted, because the item data goes with the row.
  auto* tag = reinterpret_cast<CPageViewInfo*>(m_list.GetItemData(row));
  m_list.DeleteItem(row);
  CUserTagManager* tags = OpenTags();
  const int index = tags ? tags->FindTag(tag) : -1;
  if (index < 0) {
    // The book no longer holds the tag: it freed it with the others it dropped, so the row goes
    // without touching the document or the pointer.
    return row;
  }
  if (CTavroBookmarkList* list = m_pBook->GetBookmarkList()) {
    // The tag's page leads to the document's bookmark, so this step must precede RemoveTag, after
    // which the tag is no longer the book's to read.
    const int item = list->FindItemByPage(tag->page);
    if (item >= 0) {
      list->RemoveItem(item);
      m_pBook->SetModified(true);
    }
  }
  tags->RemoveTag(index);
  tags->SetModified(true);
  // The removed position now names another tag or none, so the notification goes out without an
  // index.
  PostTagNotify(kv::panels::kTagsDeleted, kv::panels::kNoTagIndex);
  m_list.FitTitleColumn(-1);
  return index;
}

void CBookmarkView::OnAdd() {
  if (!HasView() || !OpenTags()) return;
  int first = 0, last = 0;
  m_pBook->GetSpreadPages(&first, &last);
  const int mode = m_pBook->GetViewMode(), count = m_pBook->GetPageCount();
  const int page =
      kv::panels::addTagPage(kv::panels::shownSpreadFirst(first, last, mode, count), mode, count);
  // AddTagForPage would refuse a tagged page silently; asking here first lets the reader be told.
  if (OpenTags()->FindTagByPage(page) >= 0) {
    CommonMessageBox(ResString(IDS_BOOKMARK_BOOKED, L"Booked."), L"", 0, this);
    return;
  }
  AddTagForPage(page);
}

// The rows are walked from the last to the first because each deletion moves the later ones up.
// With rows 1 and 3 ticked, 3 goes first and 1 keeps its number; going upwards, the second would
// have become row 2.
void CBookmarkView::OnDelete() {
  if (!HasView() || !m_list.HasCheckedItem()) return;
  if (CommonMessageBox(ResString(IDS_BOOKMARK_DELETE_QUESTION, L"Do you want to delete selected bookmarks?"),
                       L"", 4, this) != IDYES)
    return;
  // The question ran a message loop: the list may have been emptied meanwhile.
  for (int row = m_list.GetItemCount() - 1; row >= 0; --row)
    if (m_list.GetCheck(row) > 0) DeleteRow(row);
}

void CBookmarkView::OnAll() {
  if (!HasView()) return;
  // Decided once before the loop, since the first SetCheck would change the answer. With 2 of 5
  // rows ticked the button clears them, and the next press ticks all 5.
  const BOOL tick = !m_list.HasCheckedItem();
  const int count = m_list.GetItemCount();
  for (int row = 0; row < count; ++row) m_list.SetCheck(row, tick);
}

void CBookmarkView::OnListClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  if (!HasView()) return;
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  const void* tag = reinterpret_cast<const void*>(m_list.GetItemData(row));
  // The view is given the manager's index, not the row, which follows page order. The row number
  // stands in only when the tag is not found among the sorted entries.
  int index = row;
  if (CUserTagManager* tags = OpenTags()) {
    for (int position = 0; position < tags->GetTagCount(); ++position) {
      CUserTagSortData* entry = tags->GetSortedTag(position);
      if (entry && entry->tag == tag) {
        index = entry->index;
        break;
      }
    }
  }
  PostTagNotify(kv::panels::kTagGoTo, index);
  ::SetFocus(m_pBook->GetViewWindow());
}

void CBookmarkView::OnListDblClk(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // The first click of the pair has already run OnListClick, which gives the focus to the book's
  // window; StartEdit takes it back for the edit.
  OnEditTitle();
}

void CBookmarkView::OnEditTitle() {
  if (!HasView() || m_list.GetSelectedCount() != 1) return;
  StartEdit(m_list.GetNextItem(-1, LVNI_SELECTED));
}

void CBookmarkView::OnUpdateEditTitle(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_list.m_hWnd && m_list.GetSelectedCount() == 1);
}

void CBookmarkView::OnBeginLabelEdit(NMHDR*, LRESULT* pResult) {
  *pResult = FALSE;
  HWND edit = reinterpret_cast<HWND>(m_list.SendMessage(LVM_GETEDITCONTROL));
  if (!edit) return;
  // The box covers the title column wherever the list would put it.
  CRect title;
  if (m_list.GetItemCount() > 0 && m_list.GetSubItemRect(0, 2, LVIR_BOUNDS, title)) {
    // Only the horizontal place is taken, and it is the same in each row, so row 0 will do. If the
    // rectangle cannot be had, the values of the last edit are used again.
    m_labelLeft = title.left;
    m_labelWidth = m_list.GetColumnWidth(2);
  }
  // The wrapper can hold one window at a time, so it must leave an earlier edit box before it
  // takes the new one.
  if (m_labelEdit.m_hWnd) m_labelEdit.UnsubclassWindow();
  m_labelEdit.m_left = m_labelLeft;
  m_labelEdit.m_width = m_labelWidth;
  m_labelEdit.SubclassWindow(edit);
}

void CBookmarkView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR);
  const int row = info->item.iItem;
  // The row's tag only while the book holds it: a book that closed or changed its tags since
  // the edit began gets nothing written.
  CPageViewInfo* tag = m_bDiscardEdit ? nullptr : HeldTag(row);
  // A cancelled edit arrives with null text. An unchanged title is skipped as well, so the
  // document is not marked modified for nothing.
  if (tag && info->item.pszText && tag->title != info->item.pszText) {
    tag->SetTitle(info->item.pszText);
    CTavroBookmarkList* list = m_pBook->GetBookmarkList();
    const int item = list ? list->FindItemByPage(tag->page) : -1;
    if (item >= 0) {
      list->SetItemTitle(item, tag->title.c_str());
      m_pBook->SetModified(true);
    }
    // The zero result makes the list view drop the typed text, so the row is given the new title
    // here.
    m_list.SetItemText(row, 0, tag->title.c_str());
    if (HasView()) {
      m_pBook->GetUserTags()->SetModified(true);
      PostTagNotify(kv::panels::kTagChanged, row);
    }
  }
  if (m_labelEdit.m_hWnd) m_labelEdit.UnsubclassWindow();
}

LRESULT CBookmarkView::OnColorChanged(WPARAM color, LPARAM cookie) {
  // The reader's tool-bar button counts as well: a colour picked there recolours the selected tags
  // and becomes the colour of new ones.
  if (cookie != IDC_BOOKMARK_COLOR && cookie != kReaderColorCookie) return 0;
  if (COLORREF(color) == COLORREF(-1))
    m_colorButton.m_clrSelected = kv::panels::nextTagCycleColor();
  else
    m_colorButton.m_clrSelected = COLORREF(color);
  const unsigned int current = GetTagColor();
  const int count = m_list.m_hWnd ? m_list.GetItemCount() : 0;
  for (int row = 0; row < count; ++row) {
    if (!(m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    CPageViewInfo* tag = HeldTag(row);
    // Tags that already have the colour are passed over, so picking the same colour again marks
    // nothing as modified.
    if (!tag || tag->tagColor == current) continue;
    tag->tagColor = current;
    CTavroBookmarkList* list = m_pBook->GetBookmarkList();
    const int item = list ? list->FindItemByPage(tag->page) : -1;
    if (item >= 0) {
      // The document's bookmark takes each component as a fraction from 0 to 1: RGB(255, 128, 0)
      // becomes 1.0, about 0.502 and 0.0.
      list->SetItemColor(item, GetRValue(current) / 255.0, GetGValue(current) / 255.0,
                         GetBValue(current) / 255.0);
      m_pBook->SetModified(true);
    }
    if (HasView()) {
      m_pBook->GetUserTags()->SetModified(true);
      PostTagNotify(kv::panels::kTagChanged, row);
    }
  }
  if (m_list.m_hWnd) m_list.Invalidate(TRUE);
  if (m_colorButton.m_hWnd) m_colorButton.Invalidate();
  return 0;
}

void CBookmarkView::OnColorButton() {
  // Pressing the button moves on to the next cycle colour for new tags; the selected tags change
  // only when OnColorChanged runs.
  m_colorButton.m_clrSelected = kv::panels::nextTagCycleColor();
  Invalidate();
}

void CBookmarkView::OnContextMenu(CWnd* pWnd, CPoint point) {
  CRect list;
  if (m_list.m_hWnd) {
    m_list.GetClientRect(&list);
    // The message brings the point in screen coordinates, so the list's rectangle is converted
    // before the test. Points outside the list get the default handling.
    m_list.ClientToScreen(&list);
  }
  if (m_list.m_hWnd && list.PtInRect(point)) {
    TrackMenuPopup(IDM_BOOKMARK_MENU, this, point.x, point.y);
    return;
  }
  Default();
}

LRESULT CBookmarkView::OnBookNotify(WPARAM code, LPARAM value) {
  if (!m_pBook || !m_hWnd) return 0;
  // A result of 1 means that the panel has a book and a window, even when the code is not one it
  // acts on.
  if (code != kBookUserTagsChanged) return 1;
  const uint32_t v = uint32_t(value);
  switch (kv::panels::tagNotifyAction(v)) {
    case kv::panels::kTagSelect: {
      const int index = kv::panels::tagNotifyIndex(v);
      CUserTagManager* tags = OpenTags();
      if (index < 0) {
        // An index below 0 names no tag, and the null makes FindRow look for the row on the
        // current page.
        SelectRow(FindRow(nullptr));
      } else if (tags) {
        // The index counts in the manager's order, so it is turned into the tag first and then
        // into that tag's row.
        SelectRow(FindRow(tags->GetTag(index)));
      }
      break;
    }
    case kv::panels::kTagRefill:
      RefreshList();
      break;
    default:
      break;
  }
  return 1;
}

BOOL CBookmarkView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // View and tool commands keep working while the panel has the focus: the window that shows
  // the book answers first.
  HWND host = m_pBook && m_pBook->GetBookView() ? m_pBook->GetViewWindow() : nullptr;
  // The comparison with the panel's own window prevents endless recursion. The permanent lookup
  // finds only a window that already has its own CWnd object, so the call reaches the real class's
  // handlers and not those of a temporary wrapper.
  if (host && ::IsWindow(host) && host != m_hWnd)
    if (CWnd* window = CWnd::FromHandlePermanent(host))
      if (window->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Reached when the host did not handle the command, so the panel's own handlers see only what
  // the host leaves over.
  return CModelessDlg::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
