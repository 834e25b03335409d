// Cells for the grid data tests: one that keeps its text in its own buffer, as the text kinds
// do, so that cells compare by text.
#pragma once

#include "platform/mfc/base/CString.h"
#include "toolkit/grid/data/CSolGridCell.h"

class GridTestTextCell : public CSolGridCell {
  DECLARE_DYNCREATE(GridTestTextCell)
public:
  explicit GridTestTextCell(CSolGridDataProvider* pDataProvider = nullptr) : CSolGridCell(pDataProvider) {}
  GridTestTextCell(const GridTestTextCell& other) : CSolGridCell(other.GetDataProvider()) { Assign(other); }
  void GetText(CString& strText) const override { strText = m_strText; }
  void SetText(LPCWSTR lpszText, DWORD) override { m_strText = lpszText ? lpszText : L""; }
  // Without an own buffer the cell compares through its VARIANT.
  LPCWSTR GetTextBuffer() const override { return m_bOwnBuffer ? m_strText.GetString() : nullptr; }
  void Assign(const CSolGridCell& other) override;

  CString m_strText;
  bool m_bOwnBuffer = true;
};

GridTestTextCell Text(LPCWSTR text, bool ownBuffer = true);
