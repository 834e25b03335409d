/*
 * Draws search results in two columns and colours the match inside each snippet. AddRow stores a
 * row's texts in the list control and its packed span, packed widths and direction flag in vectors
 * at the same index; DrawItem reads them back while painting. Rows must therefore be added through
 * AddRow and emptied through ClearResults, or the entries would belong to other rows.
 */
#include "panels/CSearchResultListCtrl.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/mfc/gdi/CDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

BEGIN_MESSAGE_MAP(CSearchResultListCtrl, CListCtrl)
END_MESSAGE_MAP()

namespace {

const COLORREF kMatchColor = RGB(0, 0, 255);

}  // namespace

int CSearchResultListCtrl::AddRow(LPCWSTR column0, LPCWSTR column1, DWORD_PTR data, uint32_t span,
                                  uint32_t pixels, uint32_t rightToLeft) {
  // The item count as index appends the row. If the insertion fails, the negative result is
  // returned before the arrays are touched, so they stay in step.
  const int row = InsertItem(LVIF_TEXT | LVIF_PARAM, GetItemCount(), column0, 0, 0, 0, LPARAM(data));
  if (row < 0) return row;
  SetItemText(row, 1, column1);
  const size_t at = size_t(row);
  // The list keeps its rows in insertion order; the arrays follow it.
  m_spans.insert(m_spans.begin() + long(std::min(at, m_spans.size())), span);
  m_pixels.insert(m_pixels.begin() + long(std::min(at, m_pixels.size())), pixels);
  m_rightToLeft.insert(m_rightToLeft.begin() + long(std::min(at, m_rightToLeft.size())), rightToLeft);
  return row;
}

void CSearchResultListCtrl::ClearResults() {
  // Without a window there are no items to delete, but the arrays are emptied all the same.
  if (m_hWnd) DeleteAllItems();
  m_spans.clear();
  m_pixels.clear();
  m_rightToLeft.clear();
}

uint32_t CSearchResultListCtrl::SpanAt(int row) const {
  return row >= 0 && size_t(row) < m_spans.size() ? m_spans[size_t(row)] : 0;
}

uint32_t CSearchResultListCtrl::PixelsAt(int row) const {
  return row >= 0 && size_t(row) < m_pixels.size() ? m_pixels[size_t(row)] : 0;
}

uint32_t CSearchResultListCtrl::RightToLeftAt(int row) const {
  return row >= 0 && size_t(row) < m_rightToLeft.size() ? m_rightToLeft[size_t(row)] : 0;
}

int CSearchResultListCtrl::TextWidth(LPCWSTR text, int length) {
  if (!m_hWnd || length <= 0) return 0;
  // The message measures a NUL-terminated text: the piece is copied out.
  std::wstring piece(text, size_t(length));
  return int(SendMessage(LVM_GETSTRINGWIDTHW, 0, LPARAM(piece.c_str())));
}

// Paints the background and focus frame first, then either two plain bold cells or a snippet in
// three pieces. The DC belongs to the list, so each way out detaches it and the full path also
// restores its colours, mode and font.
void CSearchResultListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC dc;
  dc.Attach(lpDrawItemStruct->hDC);
  const CRect row(lpDrawItemStruct->rcItem);
  const bool focused = ::GetFocus() == m_hWnd;
  const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
  COLORREF background = ::GetSysColor(COLOR_WINDOW), text = ::GetSysColor(COLOR_MENUTEXT);
  // A selected row takes the highlight colours only while the list has the focus; otherwise it
  // gets the menu colours, so the selection stays visible but subdued.
  if (selected && focused) {
    background = ::GetSysColor(COLOR_HIGHLIGHT);
    text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (selected) {
    background = ::GetSysColor(COLOR_MENU);
    text = ::GetSysColor(COLOR_MENUTEXT);
  }
  dc.FillSolidRect(&row, background);
  if (focused && (lpDrawItemStruct->itemState & ODS_FOCUS)) {
    CRect focus = row;
    focus.top += 1;
    focus.bottom -= 1;
    focus.right -= 1;
    focus.left -= row.Height();
    dc.DrawFocusRect(&focus);
  }
  const int item = int(lpDrawItemStruct->itemID);
  // An itemID of -1 means there is no item to draw. Nothing has been selected into the DC yet, so
  // detaching is enough.
  if (item < 0) {
    dc.Detach();
    return;
  }
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldBack = dc.SetBkColor(background);
  const COLORREF oldText = dc.SetTextColor(text);
  HGDIOBJ oldFont = nullptr;
  const uint32_t span = SpanAt(item), pixels = PixelsAt(item);
  // The cells: the row cut at the column widths, 2 pixels in on either side.
  int left = row.left;
  CRect cells[2];
  for (int column = 0; column < 2; ++column) {
    const int width = GetColumnWidth(column);
    cells[column] = CRect(left + 2, row.top, left + width - 2, row.bottom);
    left += width;
  }
  if (span == 0 || pixels == 0) {
    if (HGDIOBJ bold = g_PaintManager->GetFont(CSolPaintManager::FONT_BOLD).GetSafeHandle())
      oldFont = ::SelectObject(dc.GetSafeHdc(), bold);
    for (int column = 0; column < m_nColumns && column < 2; ++column) {
      const CString cell = GetItemText(item, column);
      dc.DrawText(cell, &cells[column], DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
  } else {
    const CString snippet = GetItemText(item, 1);
    const int length = snippet.GetLength();
    // The low word counts the characters before the match and the high word its length. 0x00030005
    // on a 10 character snippet gives 5 before, 3 matched and 2 after. Both are clamped to the
    // text, so the pointers below stay inside it.
    const int before = std::min(int(LOWORD(span)), length);
    const int match = std::min(int(HIWORD(span)), length - before);
    // The widths are packed the same way: 0x00180028 means 40 pixels before the match and 24 for
    // the match.
    const int beforeWidth = LOWORD(pixels), matchWidth = HIWORD(pixels);
    LPCWSTR chars = snippet.GetString();
    CRect cell = cells[1];
    if (RightToLeftAt(item)) {
      // Right-to-left text starts at the right edge, so each drawn piece moves the cell's right
      // side inwards. Only the last piece may end in an ellipsis, since the earlier ones have to
      // keep their measured widths.
      const UINT flags = DT_RTLREADING | DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
      dc.DrawText(chars, before, &cell, flags);
      cell.right -= beforeWidth;
      dc.SetTextColor(kMatchColor);
      dc.DrawText(chars + before, match, &cell, flags);
      cell.right -= matchWidth;
      dc.SetTextColor(text);
      dc.DrawText(chars + before + match, length - before - match, &cell, flags | DT_WORD_ELLIPSIS);
    } else {
      const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
      dc.DrawText(chars, before, &cell, flags);
      // Left-to-right pieces advance the left edge instead: with widths 40 and 24 the match starts
      // 40 pixels in and the rest 64 pixels in.
      cell.left += beforeWidth;
      dc.SetTextColor(kMatchColor);
      dc.DrawText(chars + before, match, &cell, flags);
      cell.left += matchWidth;
      dc.SetTextColor(text);
      dc.DrawText(chars + before + match, length - before - match, &cell, flags | DT_WORD_ELLIPSIS);
    }
  }
  // oldFont is set only when the bold font was selected, so snippet rows skip this.
  if (oldFont) ::SelectObject(dc.GetSafeHdc(), oldFont);
  dc.SetTextColor(oldText);
  dc.SetBkColor(oldBack);
  dc.SetBkMode(oldMode);
  dc.Detach();
}
