/*
 * Paints each row of an owner-drawn report list by hand and catches clicks on the row's check box
 * before the list sees them. MeasureItem fixes the row height and DrawItem lays out box, page and
 * title from the current column widths, so a width set by FitTitleColumn shows at the next paint.
 * Tick states live in the list control itself, where GetCheck and SetCheck reach them. m_pBook
 * decides whether page labels are looked up and whether a row's tag pointer is checked before it
 * is read.
 */
#include "panels/CColoredBookmarkListCtrl.h"

#include <commctrl.h>

#include <cstring>

#include "book/CPDFBook.h"
#include "panels/TagListRules.h"
#include "panels/document/CUserTagManager.h"
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CDC.h"
#include "shell/AppFolders.h"
#include "text/CPageViewInfo.h"

BEGIN_MESSAGE_MAP(CColoredBookmarkListCtrl, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_SETFONT, OnSetFont)
END_MESSAGE_MAP()

CColoredBookmarkListCtrl::CColoredBookmarkListCtrl() {
  m_checkImages.Create(28, 28, ILC_COLOR24 | ILC_MASK, 2, 1);
  const CString path = GetResourcesFolder() + L"btn_selectbox.bmp";
  HBITMAP loaded = static_cast<HBITMAP>(
      ::LoadImageW(nullptr, path.GetString(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (loaded) {
    CBitmap bitmap;
    bitmap.Attach(loaded);
    // Pure green becomes the transparent mask. The number of pictures follows from the bitmap's
    // width: 56 pixels give two, unticked at 0 and ticked at 1. With fewer than two,
    // HasBoxPictures is false and DrawBox uses the system's box.
    m_checkImages.Add(&bitmap, RGB(0, 255, 0));
  }
}

CColoredBookmarkListCtrl::~CColoredBookmarkListCtrl() = default;

BOOL CColoredBookmarkListCtrl::HasCheckedItem() {
  const int count = GetItemCount();
  // GetCheck gives -1 for a row without a box, so only values above zero count as ticked.
  for (int i = 0; i < count; ++i)
    if (GetCheck(i) > 0) return TRUE;
  return FALSE;
}

void CColoredBookmarkListCtrl::FitTitleColumn(int count) {
  if (count == -1) count = GetItemCount();
  CRect client;
  GetClientRect(&client);
  SetColumnWidth(2, kv::panels::tagTitleColumnWidth(client.Width(), client.Height(), count,
                                                    ::GetSystemMetrics(SM_CXVSCROLL)));
}

CString CColoredBookmarkListCtrl::PageText(int page) {
  // The lookup leaves the buffer as it was for a document without labels: zeroed first, the
  // number shows then.
  wchar_t label[10];
  memset(label, 0, sizeof label);
  int result = -1;
  if (m_pBook) result = m_pBook->GetPageLabel(page, label, 10);
  // Ends the text even if the lookup filled all ten places, so at most nine characters are used.
  label[9] = 0;
  return CString(kv::panels::tagPageText(page, m_pBook != nullptr, result, label).c_str());
}

void CColoredBookmarkListCtrl::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  lpMeasureItemStruct->itemHeight = kv::panels::kTagRowHeight;
}

void CColoredBookmarkListCtrl::DrawBox(CDC& dc, int state, const CRect& row) {
  if (state < 0) return;
  // Centres the 28-pixel square: a row from 100 to 150 gives (250 - 28) / 2 = 111, which leaves 11
  // pixels above and below.
  const int top = (row.top + row.bottom - 28) / 2;
  if (HasBoxPictures()) {
    m_checkImages.Draw(&dc, state, CPoint(row.left + 12, top), ILD_TRANSPARENT);
    return;
  }
  // Without the pictures: the system's check box, inset in the same 28-pixel square.
  RECT box = {row.left + 12 + 6, top + 6, row.left + 12 + 22, top + 22};
  ::DrawFrameControl(dc.GetSafeHdc(), &box, DFC_BUTTON, DFCS_BUTTONCHECK | (state ? DFCS_CHECKED : 0));
}

void CColoredBookmarkListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC dc;
  // The DC is borrowed from the list. The Detach at the end must be reached, or the wrapper would
  // take the list's DC with it when destroyed.
  dc.Attach(lpDrawItemStruct->hDC);
  const CRect row(lpDrawItemStruct->rcItem);
  const bool focused = ::GetFocus() == m_hWnd;
  const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
  COLORREF background, text;
  if (selected && focused) {
    background = ::GetSysColor(COLOR_HIGHLIGHT);
    text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (selected) {
    background = ::GetSysColor(COLOR_MENU);
    text = ::GetSysColor(COLOR_MENUTEXT);
  } else {
    background = ::GetSysColor(COLOR_WINDOW);
    text = ::GetSysColor(COLOR_MENUTEXT);
  }
  dc.FillSolidRect(&row, background);
  if (focused && (lpDrawItemStruct->itemState & ODS_FOCUS)) {
    CRect focus = row;
    focus.DeflateRect(1, 1);
    ::DrawFocusRect(dc.GetSafeHdc(), &focus);
  }
  // An itemID of 0xFFFFFFFF becomes -1 here, and then only the background and focus frame are
  // painted.
  const int item = int(lpDrawItemStruct->itemID);
  if (item >= 0) {
    const auto* tag = reinterpret_cast<const CPageViewInfo*>(lpDrawItemStruct->itemData);
    // A row can outlive its tag (the book rebuilt or dropped its tags before the panel refilled
    // the list): with a book only a tag it still holds is read.
    if (m_pBook) {
      CUserTagManager* tags = m_pBook->GetUserTags();
      // A tag the book no longer holds leaves the page text blank, while the title still shows
      // because it comes from the list's own text.
      if (!tags || tags->FindTag(tag) < 0) tag = nullptr;
    }
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc.SetTextColor(text);
    const COLORREF oldBack = dc.SetBkColor(background);
    DrawBox(dc, GetCheck(item), row);
    // The columns from the row's left edge (which follows the horizontal scroll).
    const int width0 = GetColumnWidth(0), width1 = GetColumnWidth(1), width2 = GetColumnWidth(2);
    CRect page(row.left + width0 + 10, row.top + 2, row.left + width0 + width1 - 1, row.bottom - 1);
    const CString pageText = tag ? PageText(tag->page) : CString();
    dc.DrawText(pageText, &page, DT_SINGLELINE | DT_VCENTER);
    CRect title(row.left + width0 + width1 + 5, row.top + 2, row.left + width0 + width1 + width2 - 1,
                row.bottom - 1);
    // The title is stored as column 0's text but painted in the place of column 2.
    const CString titleText = GetItemText(item, 0);
    dc.DrawText(titleText, &title, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
  }
  dc.Detach();
}

void CColoredBookmarkListCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  const DWORD style = GetStyle();
  if ((style & LVS_TYPEMASK) == LVS_REPORT && (style & LVS_OWNERDRAWFIXED) &&
      (GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
    const int item = HitTest(point);
    if (item >= 0 && GetCheck(item) != -1) {
      CRect row;
      GetItemRect(item, &row, LVIR_BOUNDS);
      // row.left moves with the horizontal scroll, so the hit area stays on the painted box.
      if (kv::panels::tagBoxHit(row.left, row.top, row.bottom, point.x, point.y)) {
        // The box toggles; the list never sees the click, so selection and focus stay.
        SetCheck(item, !GetCheck(item));
        return;
      }
    }
  }
  CListCtrl::OnLButtonDown(nFlags, point);
}

LRESULT CColoredBookmarkListCtrl::OnSetFont(WPARAM, LPARAM) {
  const LRESULT result = Default();
  // A size change makes the list ask for its row height again: the rows stay 50 pixels.
  CRect window;
  GetWindowRect(&window);
  WINDOWPOS pos = {};
  pos.hwnd = m_hWnd;
  pos.cx = window.Width();
  pos.cy = window.Height();
  // SWP_NOSIZE is left out on purpose of the message: the list takes it for a size change although
  // the window keeps its size and place.
  pos.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return result;
}
