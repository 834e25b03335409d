/*
 * Runs the two icon lists through one dialog class, with m_board choosing between boards and
 * links. OnInitDialog lays out the controls, loads the icons from the host into m_model and fills
 * the list from its rows. List row i and model row i must stay the same icon, since ticks, renames
 * and deletions are matched by index. Ticks live in the list control and are copied into the model
 * before it acts on them. Changes to the icons themselves go out through m_pHost, which may be
 * null.
 */
#include "panels/CMyBoardDlg.h"

#include <commctrl.h>

#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CDC.h"
#include "shell/AppFolders.h"

namespace {

// Loads a strip of square pictures, cut by width: at size 26, a bitmap 52 pixels wide gives two
// images. Pure green becomes transparent. The list copies the pixels, and the local CBitmap frees
// the loaded one.
void LoadStrip(CImageList& list, int size, int count, const wchar_t* file) {
  list.Create(size, size, ILC_COLOR24 | ILC_MASK, count, 1);
  const CString path = GetResourcesFolder() + file;
  HBITMAP loaded = static_cast<HBITMAP>(
      ::LoadImageW(nullptr, path.GetString(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!loaded) return;  // the rows are drawn without pictures
  CBitmap bitmap;
  bitmap.Attach(loaded);
  list.Add(&bitmap, RGB(0, 255, 0));
}

const wchar_t kPageHeader[] = L"\xD398\xC774\xC9C0\xBC88\xD638";  // page number
const wchar_t kBoardNameHeader[] = L"\xD310\xC11C \xC774\xB984";  // board name
const wchar_t kLinkNameHeader[] = L"\xB9C1\xD06C \xC774\xB984";   // link name
const wchar_t kBoardDeleteQuestion[] =
    L"\xC120\xD0DD\xD55C \xD310\xC11C\xB97C \xC0AD\xC81C\xD558\xACA0\xC2B5\xB2C8\xAE4C?";
const wchar_t kLinkDeleteQuestion[] =
    L"\xC120\xD0DD\xD55C \xB9C8\xC774\xB9C1\xD06C\xB97C \xC0AD\xC81C\xD558\xACA0\xC2B5\xB2C8\xAE4C?";

}  // namespace

// --- the list

CMyBoardListCtrl::CMyBoardListCtrl(const wchar_t* iconFile) {
  LoadStrip(m_boxes, 26, 2, L"btn_selectbox_26.bmp");
  LoadStrip(m_icon, 32, 1, iconFile);
}

CMyBoardListCtrl::~CMyBoardListCtrl() = default;

// Takes the row count as a parameter because FillList sets the width while the list is still
// empty. A negative count uses the rows now present.
void CMyBoardListCtrl::SetNameColumnWidth(int count) {
  if (!m_hWnd) return;
  RECT client = {};
  ::GetClientRect(m_hWnd, &client);
  const long long rows = count < 0 ? GetItemCount() : count;
  SetColumnWidth(
      2, kv::panels::iconListNameColumnWidth(client.right - client.left, client.bottom - client.top, rows,
                                             ::GetSystemMetrics(SM_CXVSCROLL)));
}

void CMyBoardListCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC dc;
  // The DC belongs to the list control. It is only borrowed, and the Detach at the end keeps the
  // CDC destructor from deleting it.
  dc.Attach(item->hDC);
  const RECT row = item->rcItem;
  const bool focused = ::GetFocus() == m_hWnd;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  COLORREF background = ::GetSysColor(COLOR_WINDOW), text = ::GetSysColor(COLOR_MENUTEXT);
  // A selected row is highlighted while the list has the focus and drawn in the menu colour when
  // it has not.
  if (selected && focused) {
    background = ::GetSysColor(COLOR_HIGHLIGHT);
    text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (selected) {
    background = ::GetSysColor(COLOR_MENU);
  }
  dc.FillSolidRect(&row, background);
  if (focused && (item->itemState & ODS_FOCUS)) {
    RECT focus = row;
    ::InflateRect(&focus, -1, -1);
    ::DrawFocusRect(dc.GetSafeHdc(), &focus);
  }
  const int index = int(item->itemID);
  if (index >= 0) {
    // The item data is the page value that FillList stored with the row.
    const int page = int(item->itemData);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc.SetTextColor(text);
    const COLORREF oldBack = dc.SetBkColor(background);
    const int height = row.bottom - row.top;
    const int ticked = GetCheck(index) ? 1 : 0;
    // Without both box pictures the system draws the tick box in the same 26-pixel square. In a
    // row 50 high it starts (50 - 26) / 2 = 12 pixels down.
    if (m_boxes.GetImageCount() >= 2) {
      ::ImageList_Draw(m_boxes.GetSafeHandle(), ticked, dc.GetSafeHdc(), row.left + 12,
                       row.top + (height - 26) / 2, ILD_TRANSPARENT);
    } else {
      RECT box = {row.left + 12, row.top + (height - 26) / 2, row.left + 38, row.top + (height + 26) / 2};
      ::DrawFrameControl(dc.GetSafeHdc(), &box, DFC_BUTTON, DFCS_BUTTONCHECK | (ticked ? DFCS_CHECKED : 0));
    }
    const int width0 = GetColumnWidth(0), width1 = GetColumnWidth(1), width2 = GetColumnWidth(2);
    // With the starting widths of 40 and 100, column 1 begins 40 pixels from the row's left edge
    // and column 2 at 140.
    const int column1 = row.left + width0, column2 = column1 + width1;
    if (m_icon.GetImageCount() >= 1)
      ::ImageList_Draw(m_icon.GetSafeHandle(), 0, dc.GetSafeHdc(), column1 + 10, row.top + (height - 32) / 2,
                       ILD_TRANSPARENT);
    const UINT format = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_WORD_ELLIPSIS;
    RECT pageRect = {column1 + 47, row.top + 2, column2 - 1, row.bottom - 1};
    const std::wstring pageText = kv::panels::iconListPageText(page);
    ::DrawTextW(dc.GetSafeHdc(), pageText.c_str(), -1, &pageRect, format);
    RECT nameRect = {column2 + 5, row.top + 2, column2 + width2 - 1, row.bottom - 1};
    // The name is the text of column 0, the item's own label, which in-place editing works on,
    // though it is drawn in column 2.
    const CString name = GetItemText(index, 0);
    ::DrawTextW(dc.GetSafeHdc(), name.GetString(), -1, &nameRect, format);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
  }
  dc.Detach();
}

// --- the dialog

CIconListDlg::CIconListDlg(UINT templateId, UINT listId, bool board, int titleIcon, CWnd* parent)
    : CModelessDlg(templateId, parent, 1, titleIcon), m_listId(listId), m_board(board) {}

CIconListDlg::~CIconListDlg() = default;

BOOL CIconListDlg::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  m_checkAll.SubclassDlgItem(kCheckAllId, this);
  m_add.SubclassDlgItem(kAddId, this);
  m_delete.SubclassDlgItem(kDeleteId, this);
  // m_pList has to be set before the window is created. The derived constructors do it, as the
  // list is their member and doesn't exist yet while the base is constructed.
  m_pList->SubclassDlgItem(m_listId, this);
  RECT client = {};
  GetClientRect(&client);
  const int w = client.right - client.left;
  const int y = client.bottom - 38;
  m_checkAll.SetWindowPos(nullptr, client.left + 10, y, 106, 32, SWP_NOZORDER);
  // Both buttons are 72 wide and placed from the right: Delete ends 15 pixels before the edge, and
  // Add ends 8 pixels before Delete.
  m_delete.SetWindowPos(nullptr, w - 87, y, 72, 32, SWP_NOZORDER);
  m_add.SetWindowPos(nullptr, w - 167, y, 72, 32, SWP_NOZORDER);
  RECT listRect = {};
  m_pList->GetWindowRect(&listRect);
  ScreenToClient(&listRect);
  // The board list keeps its place from the template; the link list moves to the top-left corner.
  const int left = m_board ? listRect.left : 0, top = m_board ? listRect.top : 0;
  m_pList->SetWindowPos(nullptr, left, top, w, client.bottom - client.top - 42, SWP_NOZORDER);
  // Fixed owner drawing sends each row to DrawItem, so the check box style below serves to keep
  // the tick state.
  m_pList->ModifyStyle(0, LVS_NOCOLUMNHEADER | LVS_OWNERDRAWFIXED);
  m_pList->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | (m_board ? 0 : LVS_EX_REGIONAL));
  RECT listClient = {};
  m_pList->GetClientRect(&listClient);
  m_pList->InsertColumn(0, L"", LVCFMT_LEFT, 40);
  m_pList->InsertColumn(1, kPageHeader, LVCFMT_LEFT, 100);
  // The name column takes what the first two leave: 141 is 40 + 100 and one pixel spare.
  m_pList->InsertColumn(2, m_board ? kBoardNameHeader : kLinkNameHeader, LVCFMT_LEFT,
                        listClient.right - listClient.left - 141);
  LOGFONTW lf = {};
  lf.lfHeight = 18;
  lf.lfWeight = 700;
  wcscpy_s(lf.lfFaceName, L"KoPubDotum Bold");
  if (m_listFont.CreateFontIndirect(&lf))
    m_pList->SendMessage(WM_SETFONT, WPARAM(m_listFont.GetSafeHandle()), TRUE);
  LoadItems();
  FillList();
  return TRUE;
}

// Without a host the model is loaded with an empty list, so the dialog still opens.
void CIconListDlg::LoadItems() {
  m_model.load(m_pHost ? m_pHost->ListIcons() : std::vector<kv::panels::ListIcon>(), m_board);
}

void CIconListDlg::FillList() {
  if (!m_pList->m_hWnd) return;
  // The model's rows are made first, with page labels asked from the host; the control is then
  // emptied and rebuilt from them.
  m_model.fill([this](int page) { return m_pHost ? m_pHost->PageLabel(page) : std::wstring(); });
  m_pList->DeleteAllItems();
  m_pList->SetNameColumnWidth(int(m_model.rows().size()));
  int index = 0;
  for (const auto& row : m_model.rows()) {
    const int item = m_pList->InsertItem(index++, row.text.c_str());
    if (item >= 0) m_pList->SetItemData(item, DWORD_PTR(row.pageData));
  }
}

void CIconListDlg::OnCheckAll() {
  // The model follows the list's boxes, which a click may have changed.
  auto& rows = m_model.rows();
  for (size_t i = 0; i < rows.size(); ++i) rows[i].ticked = m_pList->GetCheck(int(i)) != FALSE;
  m_model.checkAll();
  // The model's new ticks are written back to the list, where DrawItem reads them.
  for (size_t i = 0; i < rows.size(); ++i) m_pList->SetCheck(int(i), rows[i].ticked);
  m_pList->Invalidate();
}

void CIconListDlg::OnAdd() {
  if (!m_pHost) return;
  if (m_board)
    m_pHost->AddBoard();
  else
    m_pHost->AddLink();
  Invalidate();
}

void CIconListDlg::OnDelete() {
  auto& rows = m_model.rows();
  // Boxes are clicked in the list, so their state is read back before the model is asked whether
  // anything is ticked.
  for (size_t i = 0; i < rows.size(); ++i) rows[i].ticked = m_pList->GetCheck(int(i)) != FALSE;
  if (!m_model.anyTicked() || !m_pHost) return;
  if (m_pHost->AskDelete(this, m_board ? kBoardDeleteQuestion : kLinkDeleteQuestion) != IDYES) return;
  // Row numbers are noted before deleteTicked changes the model. With rows 1 and 3 ticked, gone is
  // {3, 1}: removing row 3 first leaves row 1 where it was, while the other order would shift row
  // 3 to 2.
  std::vector<size_t> gone;
  for (size_t i = rows.size(); i-- > 0;)
    if (rows[i].ticked) gone.push_back(i);
  m_model.deleteTicked([this](const void* window) { m_pHost->RemoveIcon(window); });
  for (size_t i : gone) m_pList->DeleteItem(int(i));  // from the last to the first
  // Fewer rows may no longer need a scroll bar, so the name column is measured again.
  m_pList->SetNameColumnWidth();
}

void CIconListDlg::OnRename() {
  if (!m_pHost || !m_pHost->HasBookView()) return;
  if (m_pList->GetSelectedCount() != 1) return;
  const int row = m_pList->GetSelectionMark();
  if (row < 0) return;
  // LVM_EDITLABELW needs the list to have the focus already.
  m_pList->SetFocus();
  m_pList->SendMessage(LVM_EDITLABELW, WPARAM(row), 0);
}

BOOL CIconListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kCheckAllId:
      OnCheckAll();
      return TRUE;
    case kAddId:
      OnAdd();
      return TRUE;
    case kDeleteId:
      OnDelete();
      return TRUE;
    case kRenameCommand:
      OnRename();
      return TRUE;
  }
  return CModelessDlg::OnCommand(wParam, lParam);
}

BOOL CIconListDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || header->idFrom != m_listId) return CModelessDlg::OnNotify(wParam, lParam, pResult);
  switch (header->code) {
    case NM_CLICK: {
      *pResult = 0;
      const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
      const int row = click->iItem;
      // A click below the last row arrives with item -1 and does nothing.
      if (row < 0 || row >= m_pList->GetItemCount()) return TRUE;
      // A click on the box only ticks it.
      if (click->ptAction.x >= 12 && click->ptAction.x < 52) return TRUE;
      // The stored page number travels as decimal text, so 4 becomes "4".
      if (m_pHost) m_pHost->GoToPageText(std::to_wstring(int(m_pList->GetItemData(row))));
      m_pList->SetFocus();
      return TRUE;
    }
    case NM_DBLCLK:
      *pResult = 0;
      OnRename();
      return TRUE;
    // A result of 0 lets the edit begin.
    case LVN_BEGINLABELEDITW:
      *pResult = 0;
      return TRUE;
    case LVN_ENDLABELEDITW: {
      *pResult = 0;  // the list does not take the text itself
      const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
      const int row = info->item.iItem;
      // The text is null when the edit was cancelled.
      if (info->item.pszText && row >= 0 && m_pHost) {
        const std::wstring text = info->item.pszText;
        // The row takes the new name only if the model accepts it; the host is told through the
        // callback.
        if (m_model.endRename(size_t(row), text, [this](const void* window, const std::wstring& name) {
              m_pHost->RenameIcon(window, name);
            }))
          m_pList->SetItemText(row, 0, text.c_str());
      }
      return TRUE;
    }
  }
  return CModelessDlg::OnNotify(wParam, lParam, pResult);
}

void CIconListDlg::PostNcDestroy() {
  // Another dialog may already be stored there, so the pointer is cleared only if it is this one.
  // The dialog must be made with new.
  if (m_ppOwnerPointer && *m_ppOwnerPointer == this) *m_ppOwnerPointer = nullptr;
  delete this;
}
