/*
 * Lets a grid cell take its text from a list of items it owns, through a popup list box, the spin
 * buttons or the keys of an open editor. These paths end in SetCurSel, which moves the
 * current-item pointer and, when asked, copies the item's text into the string cell's text. Typed
 * text goes the other way: it is looked up to find its item. The current item is a pointer to one
 * of the owned items, so code that replaces the items must reset it too. Popup rows and items
 * share one index, on which measuring, drawing and choosing depend.
 */
#include "toolkit/grid/cells/CSolGridCellComboBox.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CImageList.h"
#include "toolkit/grid/CSolGridWnd.h"
#include "platform/mfc/window/CListBox.h"
#include "toolkit/grid/cells/GridCellEditing.h"
#include "toolkit/grid/cells/GridCellLists.h"
#include "toolkit/grid/data/GridDropDownRecord.h"
#include "toolkit/grid/data/ISolGridCellHost.h"
#include "toolkit/grid/rules/GridCellRules.h"
#include "toolkit/grid/cells/GridCellLoad.h"
#include "toolkit/grid/rules/GridValueForms.h"

// The base named here has to match the C++ base, because IsKindOf, which Assign relies on before
// its cast, walks this runtime chain. The 1 is the schema number that the archive checks when it
// reads an object.
IMPLEMENT_SERIAL(CSolGridCellComboBox, CSolGridCellString, 1)
IMPLEMENT_SOL_GRID_CELL_PLACEMENT(CSolGridCellComboBox)

using namespace kv::toolkit;

namespace {

// An image index that lies in the list.
bool InList(const CImageList* pList, INT nImage) {
  // The handle is tested before the count, so a list object with no image list attached counts as
  // having no images. The default index -1 fails here as well, which is how an item goes without
  // an image.
  return pList && pList->GetSafeHandle() && nImage >= 0 && nImage < pList->GetImageCount();
}

// The list's images' size when the index lies in it, else 0 x 0.
IntSize ImageSize(const CImageList* pList, INT nImage) {
  int cx = 0, cy = 0;
  if (!InList(pList, nImage) || !pList->GetIconSize(&cx, &cy)) return {0, 0};
  return {cx, cy};
}

COLORREF ListColor(const GridDropDownRecord& record, int nIndex) {
  // The grid's host may override system colors; without a grid window or a host the plain system
  // color is used.
  ISolGridCellHost* host = record.pWndGrid ? ISolGridCellHost::Of(*record.pWndGrid) : nullptr;
  return host ? host->GetHostColor(nIndex) : ::GetSysColor(nIndex);
}

void FillColor(HDC hDC, const RECT& rc, COLORREF color) {
  // An opaque ExtTextOut with no characters fills the rectangle in the background color, so no
  // brush has to be created and freed. The old color goes back because the DC belongs to the
  // caller.
  const COLORREF old = ::SetBkColor(hDC, color);
  ::ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
  ::SetBkColor(hDC, old);
}

}  // namespace

CSolGridCellComboBox::CSolGridCellComboBox(CSolGridDataProvider* pDataProvider)
    : CSolGridCellString(pDataProvider), m_bSpin(0), m_pImageList(nullptr), m_pCurItem(nullptr) {
  ModifyStyle(kDropDownButton, 0);
}

CSolGridCellComboBox::~CSolGridCellComboBox() {
  // The cell owns its items and its image list through raw pointers, so both have to be released
  // here.
  RemoveAllItems();
  delete m_pImageList;
}

void CSolGridCellComboBox::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CSolGridCellString::Serialize(ar);
    // The order of these writes is the record layout, and the loading half below reads the fields
    // in the same order. The current item is written as an index, since a pointer would mean
    // nothing after loading.
    ar << DWORD(m_items.size());
    for (const ITEM_INFO* item : m_items)
      ar << item->strText << item->dwData << DWORD(item->nImageNormal) << DWORD(item->nImageSelected)
         << DWORD(item->nImageThird) << DWORD(item->nIndent);
    ar << DWORD(GetCurSel()) << DWORD(m_bSpin ? 1 : 0);
    const bool images = m_pImageList && m_pImageList->GetSafeHandle();
    ar << DWORD(images ? 1 : 0);
    if (images) m_pImageList->Write(&ar);
    return;
  }
  // Everything is read into a new cell first and taken over only when the record is whole.
  GridCellLoadGuard guard(*this);
  // The string cell's Serialize replaces m_strText as soon as its own part is read. A failure
  // later, in the items or images, would leave the new text beside the old items, so the old text
  // is kept for the handler.
  const CString oldText = m_strText;
  std::vector<std::unique_ptr<ITEM_INFO>> items;
  std::unique_ptr<CImageList> images;
  DWORD current = 0, spin = 0, flag = 0;
  try {
    CSolGridCellString::Serialize(ar);
    DWORD count = 0;
    ar >> count;
    // The count is checked before the reserve, so a damaged count ends as an archive exception and
    // not as a huge allocation. The throw lands in the handler below, which restores the cell and
    // passes it on.
    if (!GridComboItemCountFits(count, ar.GetBytesLeft()))
      AfxThrowArchiveException(CArchiveException::endOfFile);
    items.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
      auto item = std::make_unique<ITEM_INFO>();
      DWORD normal = 0, selected = 0, third = 0, indent = 0;
      ar >> item->strText >> item->dwData >> normal >> selected >> third >> indent;
      item->nImageNormal = INT(normal);
      item->nImageSelected = INT(selected);
      item->nImageThird = INT(third);
      item->nIndent = INT(indent);
      items.push_back(std::move(item));
    }
    ar >> current >> spin >> flag;
    // Only the value 1 announces an image list; with another value nothing more is read and the
    // cell ends up without one.
    if (flag == 1) {
      images = std::make_unique<CImageList>();
      if (!images->Read(&ar)) AfxThrowArchiveException(CArchiveException::genericException);
    }
  } catch (CException*) {
    guard.Restore();
    m_strText = oldText;
    throw;
  }
  // From here on nothing more is read from the archive. The old items go first, which also clears
  // the current-item pointer, and then each new item passes from its unique_ptr to the cell.
  RemoveAllItems();
  for (auto& item : items) m_items.push_back(item.release());
  // An index outside the loaded items becomes -1: with 3 items, a stored 5 gives no current item,
  // while 2 gives the last one.
  const INT index = GridComboCurrentIndex(INT(current), m_items.size());
  m_pCurItem = index >= 0 ? m_items[size_t(index)] : nullptr;
  m_bSpin = spin ? 1 : 0;
  delete m_pImageList;
  m_pImageList = images.release();
}

void CSolGridCellComboBox::Assign(const CSolGridCell& other) {
  CSolGridCellString::Assign(other);
  // Without this test a self-assignment would delete the very items it is about to copy.
  if (&other == this) return;
  RemoveAllItems();
  if (!other.IsKindOf(RUNTIME_CLASS(CSolGridCellComboBox))) return;
  const auto& source = static_cast<const CSolGridCellComboBox&>(other);
  for (const ITEM_INFO* item : source.m_items) {
    auto* copy = new ITEM_INFO(*item);
    m_items.push_back(copy);
    // The source's pointer refers to the source's own item, so the current item is carried over by
    // noting which copy was made from it.
    if (item == source.m_pCurItem) m_pCurItem = copy;
  }
  m_bSpin = source.m_bSpin;
  SetImageList(source.m_pImageList);
}

// The spin option only answers whether stepping is offered; Increment and Decrement do not test it
// and step whenever there are items.
BOOL CSolGridCellComboBox::CanIncrement() const { return m_bSpin != 0; }

BOOL CSolGridCellComboBox::CanDecrement() const { return m_bSpin != 0; }

// With 3 items, forward from 2 gives 0 and backward from 0 gives 2. With no current item (-1),
// forward gives 0 and backward gives 2. A single item steps to itself.
INT CSolGridCellComboBox::StepIndex(BOOL bBackward) const {
  const INT count = GetItemCount();
  if (count == 0) return -1;
  const INT current = GetCurSel();
  if (bBackward) return current <= 0 ? count - 1 : current - 1;
  return current < 0 || current >= count - 1 ? 0 : current + 1;
}

BOOL CSolGridCellComboBox::Step(BOOL bBackward) {
  const INT index = StepIndex(bBackward);
  if (index < 0) return FALSE;
  SetCurSel(index, TRUE);
  return TRUE;
}

// The cell's text is set before the editor's. When the editor later completes with that text
// unchanged, OnEditorComplete sees no difference and keeps the item stepped to, even if an earlier
// item has the same text.
void CSolGridCellComboBox::StepInEditor(HWND hWndEditor, BOOL bBackward, BOOL bSelect) {
  const INT index = StepIndex(bBackward);
  if (index < 0) return;
  SetCurSel(index, TRUE);
  ::SetWindowTextW(hWndEditor, GetItemText(index));
  // The range 0 to -1 selects the whole text, so the next typed character replaces it.
  if (bSelect) ::SendMessageW(hWndEditor, EM_SETSEL, 0, LPARAM(-1));
}

// TRUE means the message was used up here. Without the spin option, double clicks and the arrow
// keys answer FALSE and are left to the editor's normal handling.
BOOL CSolGridCellComboBox::OnEditorPreTranslate(MSG& msg, HWND hWndEditor, CSolGridWnd& wndGrid,
                                                const GridHitTestRecord& htInfo) {
  if (msg.message == WM_LBUTTONDBLCLK) {
    if (!m_bSpin) return FALSE;
    StepInEditor(hWndEditor, FALSE, FALSE);
    CompleteCellEditor(hWndEditor, TRUE);
    return TRUE;
  }
  if (msg.message != WM_KEYDOWN) return FALSE;
  if (msg.wParam == VK_UP || msg.wParam == VK_DOWN) {
    if (!m_bSpin) return FALSE;
    StepInEditor(hWndEditor, msg.wParam == VK_UP, TRUE);
    return TRUE;
  }
  if (msg.wParam == VK_F4) {
    if ((GetStyle() & kDropDownButton) && IsButtonEnabled(1)) {
      // Completing the editor can run code that changes or destroys the windows involved. The hit
      // record is therefore copied and the grid's handle kept beforehand, and the button is
      // pressed only if that handle still names a window.
      const GridHitTestRecord rec = htInfo;
      const HWND hGrid = wndGrid.m_hWnd;
      CompleteCellEditor(hWndEditor, TRUE);
      if (::IsWindow(hGrid))
        OnButtonClick(wndGrid, 1, rec.m_rcOuter, rec.m_rcInner, rec.m_nVisibleColumn, rec.m_nVisibleRow,
                      rec.m_nColumn, rec.m_nRow, rec.GetHorzSide(), rec.GetVertSide());
    }
    // F4 is used up even when the cell has no usable drop-down button.
    return TRUE;
  }
  return FALSE;
}

void CSolGridCellComboBox::OnEditorComplete(HWND hWndEditor, CSolGridWnd& wndGrid,
                                            const GridHitTestRecord& htInfo, LPCWSTR lpszText,
                                            BOOL bSaveChanges) {
  // The comparison heeds case but the lookup does not: with an item "Red" and the cell's text
  // "Red", typing "red" still finds that item. The text is not set from the item, because the
  // string cell's handler that follows deals with the text as typed. Unchanged text skips the
  // lookup, which with duplicate texts would move the current item to the first match.
  if (bSaveChanges && m_strText.Compare(lpszText ? lpszText : L"") != 0) SetCurSel(FindItem(lpszText), FALSE);
  CSolGridCellString::OnEditorComplete(hWndEditor, wndGrid, htInfo, lpszText, bSaveChanges);
}

// Increment steps backward because it moves up the list, towards lower indexes, as the Up key
// does.
BOOL CSolGridCellComboBox::Increment() { return Step(TRUE); }

BOOL CSolGridCellComboBox::Decrement() { return Step(FALSE); }

CSize CSolGridCellComboBox::GetIconSize() const {
  // This has to pass the same tests as PaintIcon, so that space is reserved exactly when an image
  // can be drawn.
  if (!m_pCurItem || !InList(m_pImageList, m_pCurItem->nImageSelected)) return CSize(0, 0);
  int cx = 0, cy = 0;
  if (!m_pImageList->GetIconSize(&cx, &cy)) return CSize(0, 0);
  return CSize(cx, cy);
}

void CSolGridCellComboBox::PaintIcon(CSolCmdIcon*, const RECT& rcIcon, CSolGridWnd&, CDC& dc, LONG, LONG,
                                     LONG, LONG, INT, INT, const RECT&, const RECT&, const RECT&, DWORD,
                                     DWORD) const {
  if (!m_pCurItem || !InList(m_pImageList, m_pCurItem->nImageSelected) || !dc.RectVisible(&rcIcon)) return;
  ::ImageList_Draw(m_pImageList->GetSafeHandle(), m_pCurItem->nImageSelected, dc.GetSafeHdc(), rcIcon.left,
                   rcIcon.top, ILD_NORMAL);
}

// Each icon is newly created by the image list, so a caller that asks for one must destroy it.
// Outputs should be set to null beforehand, since an image outside the list leaves them untouched.
void CSolGridCellComboBox::GetItemIcons(INT nIndex, HICON* phNormal, HICON* phThird,
                                        HICON* phSelected) const {
  const ITEM_INFO* item = GetItem(nIndex);
  if (!item || !m_pImageList || !m_pImageList->GetSafeHandle()) return;
  const HIMAGELIST list = m_pImageList->GetSafeHandle();
  if (phNormal && InList(m_pImageList, item->nImageNormal))
    *phNormal = ::ImageList_GetIcon(list, item->nImageNormal, ILD_NORMAL);
  if (phThird && InList(m_pImageList, item->nImageThird))
    *phThird = ::ImageList_GetIcon(list, item->nImageThird, ILD_NORMAL);
  if (phSelected && InList(m_pImageList, item->nImageSelected))
    *phSelected = ::ImageList_GetIcon(list, item->nImageSelected, ILD_NORMAL);
}

INT CSolGridCellComboBox::GetItemIndent(INT nIndex) const {
  // An indent of 2 with the default unit of 10 gives 20; an index that names no item gives 0.
  const ITEM_INFO* item = GetItem(nIndex);
  return item ? item->nIndent * GetIndentUnit() : 0;
}

INT CSolGridCellComboBox::GetIndentUnit() const { return 10; }

INT CSolGridCellComboBox::AddItem(LPCWSTR lpszText, INT nImage) {
  // Items are allocated one by one, so pointers to them, the current item's included, stay valid
  // when the vector grows. Adding does not select: a cell with its first item still has no current
  // item.
  auto* item = new ITEM_INFO;
  item->strText = lpszText ? lpszText : L"";
  item->nImageNormal = item->nImageSelected = nImage;
  m_items.push_back(item);
  return INT(m_items.size()) - 1;
}

INT CSolGridCellComboBox::GetCurSel() const {
  // The index is searched for by pointer and not stored, so it tells items with equal texts apart.
  // The vector holds no null entries, so a null current item matches nothing and gives -1.
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i] == m_pCurItem) return INT(i);
  return -1;
}

BOOL CSolGridCellComboBox::SetCurSel(INT nIndex, BOOL bSetText) {
  // The check comes before any change, so a rejected index leaves both the current item and the
  // text alone.
  if (nIndex != -1 && !GetItem(nIndex)) return FALSE;
  m_pCurItem = nIndex == -1 ? nullptr : m_items[size_t(nIndex)];
  if (bSetText) SetText(m_pCurItem ? m_pCurItem->strText.GetString() : L"");
  return TRUE;
}

INT CSolGridCellComboBox::FindItem(LPCWSTR lpszText) const {
  if (!lpszText) return -1;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->strText.CompareNoCase(lpszText) == 0) return INT(i);
  return -1;
}

CSolGridCellComboBox::ITEM_INFO* CSolGridCellComboBox::GetItem(INT nIndex) const {
  return nIndex >= 0 && size_t(nIndex) < m_items.size() ? m_items[size_t(nIndex)] : nullptr;
}

// The pointer belongs to the item's string and is good only until that item is removed or its text
// changes.
LPCWSTR CSolGridCellComboBox::GetItemText(INT nIndex) const {
  const ITEM_INFO* item = GetItem(nIndex);
  return item ? item->strText.GetString() : nullptr;
}

void CSolGridCellComboBox::RemoveAllItems() {
  // Cleared together with the items, so that the current item cannot point at a deleted one.
  m_pCurItem = nullptr;
  for (ITEM_INFO* item : m_items) delete item;
  m_items.clear();
}

void CSolGridCellComboBox::SetImageList(CImageList* pImageList) {
  // The duplicate is made before the old list is deleted, so the cell's own list may be passed in.
  // If duplicating fails, the cell ends with no image list and does not keep the old one.
  CImageList* copy = nullptr;
  if (pImageList && pImageList->GetSafeHandle()) {
    copy = new CImageList;
    if (!copy->Create(pImageList)) {
      delete copy;
      copy = nullptr;
    }
  }
  delete std::exchange(m_pImageList, copy);
}

// Returns the previous value, so a caller can put it back later.
BYTE CSolGridCellComboBox::SetOptionFlag(BYTE bSpin) { return std::exchange(m_bSpin, bSpin); }

void CSolGridCellComboBox::GetDropDownListSize(CSize& size, GridDropDownRecord& record, HWND) const {
  // No list box exists yet when the size is asked for, so the margins are requested with an empty
  // wrapper object.
  CListBox none;
  const CSize m = GetListItemMargins(none, record);
  std::vector<GridListItemMeasure> measures;
  for (INT i = 0; i < GetItemCount(); ++i) {
    GridListItemMeasure measure;
    measure.text = MeasureListText(m_items[size_t(i)]->strText);
    measure.indent = GetItemIndent(i);
    if (m_pImageList && m_pImageList->GetSafeHandle()) {
      int cx = 0, cy = 0;
      m_pImageList->GetIconSize(&cx, &cy);
      // The images in one list share a size, so it is read once per item and counts only for
      // indexes that lie in the list. The selected image is not measured.
      if (InList(m_pImageList, m_items[size_t(i)]->nImageNormal)) measure.normalImage = {cx, cy};
      if (InList(m_pImageList, m_items[size_t(i)]->nImageThird)) measure.thirdImage = {cx, cy};
    }
    measures.push_back(measure);
  }
  const IntSize s = GridComboListSize(measures, {int(m.cx), int(m.cy)});
  size = CSize(s.cx, s.cy);
}

BOOL CSolGridCellComboBox::OnDropDownListInit(CListBox& wndListBox, GridDropDownRecord& record) {
  // Rows are added in item order, and the later handlers use a row number directly as an item
  // index. The list box must therefore not sort its strings.
  for (const ITEM_INFO* item : m_items)
    wndListBox.SetItemData(wndListBox.AddString(item->strText.GetString()), item->dwData);
  wndListBox.SetCurSel(GetCurSel());
  // Read back from the list box, so the record holds the row that was really selected, or -1 for
  // none.
  record.nInit = wndListBox.GetCurSel();
  return TRUE;
}

BOOL CSolGridCellComboBox::MeasureListItem(CListBox& wndListBox, GridDropDownRecord& record,
                                           LPMEASUREITEMSTRUCT pMIS) {
  if (!(wndListBox.GetStyle() & LBS_HASSTRINGS)) return FALSE;
  // Without a structure to fill, the call only answers that this cell measures its own items.
  if (!pMIS) return TRUE;
  const INT index = INT(pMIS->itemID);
  CString text;
  // An item id of all ones turns into -1 and is treated as no row: it is measured with an empty
  // text and no images.
  const bool valid = index >= 0 && index < wndListBox.GetCount();
  if (valid) wndListBox.GetText(index, text);
  GridListItemMeasure measure;
  measure.text = MeasureListText(text);
  if (const ITEM_INFO* item = valid ? GetItem(index) : nullptr) {
    measure.normalImage = ImageSize(m_pImageList, item->nImageNormal);
    measure.thirdImage = ImageSize(m_pImageList, item->nImageThird);
  }
  const CSize m = GetListItemMargins(wndListBox, record);
  const IntSize size = GridComboListItemSize(measure, valid && !text.IsEmpty(), {int(m.cx), int(m.cy)});
  pMIS->itemWidth = UINT(size.cx);
  pMIS->itemHeight = UINT(size.cy);
  return TRUE;
}

BOOL CSolGridCellComboBox::DrawListItem(CListBox& wndListBox, GridDropDownRecord& record,
                                        LPDRAWITEMSTRUCT pDIS) {
  if (!(wndListBox.GetStyle() & LBS_HASSTRINGS)) return FALSE;
  // A list box sends an id of -1 when it is empty; there is nothing to draw, but the message still
  // counts as handled.
  if (!pDIS || int(pDIS->itemID) < 0 || int(pDIS->itemID) >= wndListBox.GetCount()) return TRUE;
  const INT index = INT(pDIS->itemID);
  const HDC hDC = pDIS->hDC;
  const bool selected = (pDIS->itemState & ODS_SELECTED) != 0;
  // The whole row is filled first, which also wipes the focus rectangle and highlight of an
  // earlier state.
  FillColor(hDC, pDIS->rcItem, ListColor(record, COLOR_WINDOW));
  RECT area = pDIS->rcItem;
  area.left += GetItemIndent(index);
  HICON icon = nullptr;
  if (selected)
    GetItemIcons(index, nullptr, nullptr, &icon);
  else
    GetItemIcons(index, &icon, nullptr, nullptr);
  if (icon) {
    ICONINFO info = {};
    int cx = 0, cy = 0;
    // The size is needed to center the icon and to place the text after it. GetIconInfo hands out
    // copies of both bitmaps, which have to be deleted below or each redraw would leak them.
    if (::GetIconInfo(icon, &info)) {
      BITMAP bm = {};
      if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof bm, &bm)) {
        cx = bm.bmWidth;
        cy = bm.bmHeight;
      } else if (info.hbmMask && ::GetObjectW(info.hbmMask, sizeof bm, &bm)) {
        cx = bm.bmWidth;
        // An icon without a color bitmap keeps two masks stacked in one bitmap, so a 16 x 32 mask
        // means an icon 16 high.
        cy = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
      }
      if (info.hbmColor) ::DeleteObject(info.hbmColor);
      if (info.hbmMask) ::DeleteObject(info.hbmMask);
    }
    // In a row 20 high an icon of 16 starts 2 below the top. With a width of 16, the text area
    // then moves right by 1 + 16 + 3 = 20.
    const int top = area.top + ((area.bottom - area.top) - cy) / 2;
    ::DrawIconEx(hDC, area.left + 1, top, icon, 0, 0, 0, nullptr, DI_NORMAL);
    ::DestroyIcon(icon);
    area.left += 1 + cx + 3;
  }
  const CSize m = GetListItemMargins(wndListBox, record);
  ::InflateRect(&area, -int(m.cx), -int(m.cy));
  CString text;
  wndListBox.GetText(index, text);
  if (selected) {
    RECT band = area;
    // The highlight follows the text: in an area from 20 to 100, a text 40 wide gives a band up to
    // 63, while one 90 wide is cut off at 100.
    band.right = std::min<LONG>(area.right, area.left + MeasureListText(text).cx + 3);
    if (band.right > band.left) FillColor(hDC, band, ListColor(record, COLOR_HIGHLIGHT));
  }
  if (!text.IsEmpty()) {
    // Transparent mode keeps the text from painting its own background over the highlight band.
    const int mode = ::SetBkMode(hDC, TRANSPARENT);
    const COLORREF old =
        ::SetTextColor(hDC, ListColor(record, selected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    const UINT format =
        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (text.Find(L'\t') >= 0 ? DT_EXPANDTABS : 0);
    ::DrawTextW(hDC, text.GetString(), text.GetLength(), &area, format);
    ::SetTextColor(hDC, old);
    ::SetBkMode(hDC, mode);
  }
  if (selected) ::DrawFocusRect(hDC, &pDIS->rcItem);
  return TRUE;
}

BOOL CSolGridCellComboBox::OnDropDownListSelEnd(CListBox& wndListBox, GridDropDownRecord& record) {
  record.dwState |= 1;
  // The choice is recorded even when it is refused below, so the record may hold -1 for no
  // selection.
  record.nChosen = wndListBox.GetCurSel();
  if (!(wndListBox.GetStyle() & LBS_HASSTRINGS) || wndListBox.GetCount() <= 0 || record.nChosen < 0 ||
      record.nChosen >= wndListBox.GetCount())
    return FALSE;
  SetCurSel(record.nChosen, TRUE);
  // The host is told only after the item and text have changed, so it finds the new value when it
  // asks the cell.
  if (ISolGridCellHost* host = record.pWndGrid ? ISolGridCellHost::Of(*record.pWndGrid) : nullptr) {
    host->OnCellTextStored(this);
    host->OnCellValueChanged(this, record.nColNo, record.nRowNo, record.nColType, record.nRowType,
                             wndListBox.GetSafeHwnd());
  }
  return FALSE;
}
