// The cell base's drop-down list: a list-box popup under the cell, filled, drawn and measured
// by the cell, whose choice becomes the cell's text when the cell accepts it.
#include <algorithm>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CListBox.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/controls/hosted/CSolPopupListBoxMenuWnd.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/data/GridDropDownRecord.h"
#include "toolkit/grid/data/ISolGridCellHost.h"
#include "toolkit/grid/rules/GridCellRules.h"

namespace {

// Every popup callback gets the GridDropDownRecord that ShowDropDownList set as its cookie, and
// the record leads back to the cell. A missing record, cell or list box yields false before
// anything is dereferenced. A code other than a selection change or an accepted selection is
// treated as a cancel.
bool OnSelection(CSolPopupInplaceListBox* pListBox, LPVOID pCookie, int nCode) {
  auto* record = static_cast<GridDropDownRecord*>(pCookie);
  if (!record || !record->pCell || !pListBox) return false;
  switch (nCode) {
    case SolPopupListBoxCallbacks::kSelChange:
      return record->pCell->OnDropDownListSelChange(*pListBox, *record) != FALSE;
    case SolPopupListBoxCallbacks::kSelEndOK:
      return record->pCell->OnDropDownListSelEnd(*pListBox, *record) != FALSE;
    default:
      return record->pCell->OnDropDownListCancel(*pListBox, *record) != FALSE;
  }
}

bool OnInitContent(CSolPopupInplaceListBox* pListBox, LPVOID pCookie) {
  auto* record = static_cast<GridDropDownRecord*>(pCookie);
  return record && record->pCell && pListBox && record->pCell->OnDropDownListInit(*pListBox, *record);
}

bool OnDrawItem(CSolPopupInplaceListBox* pListBox, LPVOID pCookie, DRAWITEMSTRUCT* pDis) {
  auto* record = static_cast<GridDropDownRecord*>(pCookie);
  return record && record->pCell && pListBox && record->pCell->DrawListItem(*pListBox, *record, pDis);
}

bool OnMeasureItem(CSolPopupInplaceListBox* pListBox, LPVOID pCookie, MEASUREITEMSTRUCT* pMis) {
  auto* record = static_cast<GridDropDownRecord*>(pCookie);
  return record && record->pCell && pListBox && record->pCell->MeasureListItem(*pListBox, *record, pMis);
}

// Without a grid in the record, or without a host for that grid, the system colour of the same
// index is used, so items can still be drawn.
COLORREF Color(const GridDropDownRecord& record, int nIndex) {
  ISolGridCellHost* host = record.pWndGrid ? ISolGridCellHost::Of(*record.pWndGrid) : nullptr;
  return host ? host->GetHostColor(nIndex) : ::GetSysColor(nIndex);
}

// An item's text measured in the paint manager's normal font on a screen context.
SIZE MeasureItemText(const CString& text) {
  // Empty text returns 0 by 0 without touching a device context. If the paint manager does not
  // exist, the context's default font does the measuring.
  SIZE size = {0, 0};
  if (text.IsEmpty()) return size;
  const HDC hDC = ::GetDC(nullptr);
  HFONT font =
      g_PaintManager.Get()
          ? static_cast<HFONT>(g_PaintManager->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle())
          : nullptr;
  const HGDIOBJ old = font ? ::SelectObject(hDC, font) : nullptr;
  RECT rc = {0, 0, 0, 0};
  ::DrawTextW(hDC, text.GetString(), text.GetLength(), &rc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // The old font goes back before the context is released, because a font must not stay selected
  // in a shared screen context.
  if (old) ::SelectObject(hDC, old);
  ::ReleaseDC(nullptr, hDC);
  size.cx = rc.right - rc.left;
  size.cy = rc.bottom - rc.top;
  return size;
}

}  // namespace

// Opens the list under the cell and returns TRUE if the grid window died on the way; otherwise the
// result is FALSE, or that of OnDropDownListDone after an accepted choice. The popup keeps the
// address of the record as its cookie, so the record must outlive the tracking.
BOOL CSolGridCell::ShowDropDownList(GridDropDownRecord& record) {
  if (!record.pWndGrid) return FALSE;
  ISolGridCellHost* host = ISolGridCellHost::Of(*record.pWndGrid);
  CWnd* wnd = host ? host->GetHostWnd() : nullptr;
  const HWND hGrid = wnd ? wnd->GetSafeHwnd() : nullptr;
  if (!hGrid) return FALSE;
  // The focus moves to the cell only for a data cell, where both types are 0, and only if it is
  // elsewhere. Moving it can end with the grid window destroyed, hence the window test before
  // anything else uses hGrid.
  if (record.nColType == 0 && record.nRowType == 0) {
    const CPoint focus = host->GetHostFocusCell();
    if (focus.x != record.nColNo || focus.y != record.nRowNo)
      host->SetHostFocusCell(record.nColNo, record.nRowNo);
    if (!::IsWindow(hGrid)) return TRUE;
  }
  auto* popup = new CSolPopupListBoxMenuWnd(0, record.dwListBoxStyle);
  // Until TrackPopupMenu succeeds, the popup belongs to this function, which deletes it on both
  // failure paths. After a successful call it is no longer deleted here.
  if (!popup->CreatePopupMenu(hGrid)) {
    delete popup;
    return FALSE;
  }
  // The callbacks and cookies are in place before the size is asked for, since GetDropDownListSize
  // is given the popup's window and tracking relies on them.
  popup->m_pfnSelection = &OnSelection;
  popup->m_pSelectionCookie = &record;
  popup->m_pfnInitContent = &OnInitContent;
  popup->m_pInitContentCookie = &record;
  popup->m_pfnDrawItem = &OnDrawItem;
  popup->m_pfnMeasureItem = &OnMeasureItem;
  popup->m_pItemCookie = &record;
  CSize size(0, 0);
  GetDropDownListSize(size, record, popup->GetSafeHwnd());
  const int margin = g_PaintManager.Get() ? g_PaintManager->GetMenuBorderSize() : 2;
  popup->m_nControlWidth =
      kv::toolkit::GridDropDownWidth(int(size.cx), int(record.rcCell.right - record.rcCell.left), margin);
  popup->m_nControlHeight = int(size.cy);
  // The cell rectangle is in grid client coordinates, while the popup is placed on the screen.
  // Passing 2 points converts both corners in one call.
  CRect screen(record.rcCell);
  ::MapWindowPoints(hGrid, nullptr, reinterpret_cast<POINT*>(&screen), 2);
  const CPoint centre = screen.CenterPoint();
  // A failed tracking still reports TRUE if the grid window has vanished meanwhile, so both exits
  // tell the caller about a dead window in the same way.
  if (!popup->TrackPopupMenu(0x84, centre.x, centre.y, &screen)) {
    delete popup;
    return !::IsWindow(hGrid);
  }
  if (!::IsWindow(hGrid)) return TRUE;
  // Bit 1 is set by OnDropDownListSelEnd. If the list closes without an accepted item the bit
  // stays clear, and OnDropDownListDone is not called.
  if (!(record.dwState & 1)) return FALSE;
  return OnDropDownListDone(record);
}

BOOL CSolGridCell::OnDropDownListInit(CListBox& wndListBox, GridDropDownRecord& record) {
  record.nInit = wndListBox.GetCurSel();
  return TRUE;
}

BOOL CSolGridCell::OnDropDownListSelChange(CListBox& wndListBox, GridDropDownRecord& record) {
  record.nSelChange = wndListBox.GetCurSel();
  return FALSE;
}

// The accepted bit and the index are recorded before any test, so a choice counts as made even
// when its text cannot be stored. Each path returns FALSE; the outcome travels in the record
// instead.
BOOL CSolGridCell::OnDropDownListSelEnd(CListBox& wndListBox, GridDropDownRecord& record) {
  record.dwState |= 1;
  record.nChosen = wndListBox.GetCurSel();
  // Without LBS_HASSTRINGS the items have no text to fetch, and GetCurSel gives -1 when nothing is
  // selected. In either case the cell keeps its text.
  if (!(wndListBox.GetStyle() & LBS_HASSTRINGS) || wndListBox.GetCount() <= 0 || record.nChosen < 0 ||
      record.nChosen >= wndListBox.GetCount())
    return FALSE;
  CString text;
  wndListBox.GetText(record.nChosen, text);
  // The text is stored only if ParseText returns exactly S_OK; another success code such as
  // S_FALSE is refused too. The host then hears first that the text was stored and afterwards that
  // the value changed.
  if (text.IsEmpty() || ParseText(text.GetString()) != S_OK) return FALSE;
  SetText(text.GetString(), 0);
  if (ISolGridCellHost* host = record.pWndGrid ? ISolGridCellHost::Of(*record.pWndGrid) : nullptr) {
    host->OnCellTextStored(this);
    host->OnCellValueChanged(this, record.nColNo, record.nRowNo, record.nColType, record.nRowType,
                             wndListBox.GetSafeHwnd());
  }
  return FALSE;
}

// FALSE means the item was not drawn here, which is the answer for a list without strings. TRUE
// with nothing painted covers an item number out of range, such as the -1 Windows sends for an
// empty list.
BOOL CSolGridCell::DrawListItem(CListBox& wndListBox, GridDropDownRecord& record, LPDRAWITEMSTRUCT pDIS) {
  if (!(wndListBox.GetStyle() & LBS_HASSTRINGS)) return FALSE;
  if (!pDIS || int(pDIS->itemID) < 0 || int(pDIS->itemID) >= wndListBox.GetCount()) return TRUE;
  const HDC hDC = pDIS->hDC;
  const bool selected = (pDIS->itemState & ODS_SELECTED) != 0;
  const HBRUSH fill = ::CreateSolidBrush(Color(record, selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::FillRect(hDC, &pDIS->rcItem, fill);
  ::DeleteObject(fill);
  CString text;
  wndListBox.GetText(int(pDIS->itemID), text);
  if (!text.IsEmpty()) {
    const CSize m = GetListItemMargins(wndListBox, record);
    // The margins apply on both sides: an item of 0..100 by 0..20 with margins of 3 and 1 leaves
    // 3..97 by 1..19 for the text.
    RECT rc = pDIS->rcItem;
    ::InflateRect(&rc, -int(m.cx), -int(m.cy));
    const int mode = ::SetBkMode(hDC, TRANSPARENT);
    const COLORREF old = ::SetTextColor(hDC, Color(record, selected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    ::DrawTextW(hDC, text.GetString(), text.GetLength(), &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SetTextColor(hDC, old);
    ::SetBkMode(hDC, mode);
  }
  // DrawFocusRect inverts pixels, so a second call on the same spot would erase the frame. The
  // fresh fill above makes each drawing start without one.
  if (selected) ::DrawFocusRect(hDC, &pDIS->rcItem);
  return TRUE;
}

BOOL CSolGridCell::MeasureListItem(CListBox& wndListBox, GridDropDownRecord& record,
                                   LPMEASUREITEMSTRUCT pMIS) {
  if (!(wndListBox.GetStyle() & LBS_HASSTRINGS)) return FALSE;
  if (!pMIS) return TRUE;
  CString text;
  // An item number out of range leaves the text empty, and the size rule is told that there is no
  // text, so it still supplies a size from the zero measurement and the margins.
  const bool valid = int(pMIS->itemID) >= 0 && int(pMIS->itemID) < wndListBox.GetCount();
  if (valid) wndListBox.GetText(int(pMIS->itemID), text);
  const SIZE measured = MeasureItemText(text);
  const CSize m = GetListItemMargins(wndListBox, record);
  const kv::toolkit::IntSize size = kv::toolkit::GridBaseListItemSize(
      {int(measured.cx), int(measured.cy)}, valid && !text.IsEmpty(), {int(m.cx), int(m.cy)});
  pMIS->itemWidth = UINT(size.cx);
  pMIS->itemHeight = UINT(size.cy);
  return TRUE;
}
