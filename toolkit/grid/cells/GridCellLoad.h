// What the cell kinds share while loading: the base fields as they were, put back when a later
// part of the record fails, so that a damaged archive leaves a cell as it was.
#pragma once

#include "toolkit/grid/data/CSolGridCell.h"

class GridCellLoadGuard {
public:
  explicit GridCellLoadGuard(CSolGridCell& cell)
      : m_cell(cell),
        m_dwStyle(cell.GetStyle()),
        m_dwStyleEx(cell.GetStyleEx()),
        m_nIconIndex(cell.GetIconIndex()),
        m_dwData(cell.GetUserData()) {}

  void Restore() {
    m_cell.ModifyStyle(m_dwStyle, ~DWORD(0));
    m_cell.ModifyStyleEx(m_dwStyleEx, ~DWORD(0));
    m_cell.SetIconIndex(m_nIconIndex);
    m_cell.SetUserData(m_dwData);
  }

private:
  CSolGridCell& m_cell;
  DWORD m_dwStyle;
  DWORD m_dwStyleEx;
  INT m_nIconIndex;
  DWORD_PTR m_dwData;
};
