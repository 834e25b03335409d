// The search panel's owner-drawn result list: page rows in bold, hit rows with the words around
// the hit and the hit itself in blue. Three arrays run parallel to the rows: the match's span in
// the snippet (characters before it, its length), its pixel widths (measured once, when the row
// is added, so painting measures nothing) and the right-to-left flag. A row whose span or pixel
// entry is 0 is drawn plain.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/mfc/window/CListCtrl.h"

class CSearchResultListCtrl : public CListCtrl {
public:
  CSearchResultListCtrl() = default;
  ~CSearchResultListCtrl() override = default;

  // Appends a row: its two texts, item data and the three entries.
  int AddRow(LPCWSTR column0, LPCWSTR column1, DWORD_PTR data, uint32_t span, uint32_t pixels,
             uint32_t rightToLeft);
  // Deletes every row and empties the arrays.
  void ClearResults();
  // The entries of a row (0 outside the rows).
  uint32_t SpanAt(int row) const;
  uint32_t PixelsAt(int row) const;
  uint32_t RightToLeftAt(int row) const;
  // The width of a text in the list's font (LVM_GETSTRINGWIDTH).
  int TextWidth(LPCWSTR text, int length);

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  int m_nColumns = 2;

protected:
  DECLARE_MESSAGE_MAP()

private:
  std::vector<uint32_t> m_spans;
  std::vector<uint32_t> m_pixels;
  std::vector<uint32_t> m_rightToLeft;
};
