// The name cell of every property-grid row, and the value cell of rows whose item has no value
// cell: a provider-text cell that fills category rows and the gutter of the boxes with the
// look's background, names categories in bold, keeps category rows from resizing columns and
// is never edited in place.
#pragma once

#include "toolkit/grid/cells/CSolGridCellString.h"

class CSolPropertyGridCellArea : public CSolGridCellStringDM {
  DECLARE_SERIAL(CSolPropertyGridCellArea)
public:
  explicit CSolPropertyGridCellArea(CSolGridDataProvider* pDataProvider = nullptr);
  ~CSolPropertyGridCellArea() override;

  BOOL PaintBackground(CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo,
                       LONG nRowNo, INT nColType, INT nRowType, const RECT& rcCellExtra, const RECT& rcCell,
                       const RECT& rcVisibleRange, DWORD dwAreaFlags,
                       DWORD dwHelperPaintFlags) const override;
  HFONT GetCellFont(const CSolGridWnd& wndGrid, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo,
                    LONG nRowNo, INT nColType, INT nRowType, DWORD dwAreaFlags) const override;
  void HitTest(CSolGridWnd& wndGrid, GridHitTestRecord& htInfo, BOOL bMarkHalf) const override;
  HWND CreateEditor(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, LONG nLastEditedColNo,
                    LONG nLastEditedRowNo) override;

  // Whether a data row of the grid shows a category (the grid being a property grid view).
  static BOOL IsCategoryRow(const CSolGridWnd& wndGrid, LONG nRowNo);
};
