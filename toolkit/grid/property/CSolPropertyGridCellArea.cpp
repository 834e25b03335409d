/*
 * Adapts a text cell to the rows of a property grid by changing its background, font, hit test and
 * editing. Most of these turn on one question, put to the grid itself: does this data row show a
 * category? The cell stores no answer, so it follows the grid when rows change. Whatever is not
 * special to such rows is left to the base class.
 */
#include "toolkit/grid/property/CSolPropertyGridCellArea.h"

#include "platform/mfc/gdi/CDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/grid/CSolGridBaseWnd.h"
#include "toolkit/grid/property/CSolPropertyGridWnd.h"
#include "toolkit/grid/rules/GridBaseRules.h"

IMPLEMENT_SERIAL(CSolPropertyGridCellArea, CSolGridCellStringDM, 1)
IMPLEMENT_SOL_GRID_CELL_PLACEMENT(CSolPropertyGridCellArea)

namespace rules = kv::toolkit;

CSolPropertyGridCellArea::CSolPropertyGridCellArea(CSolGridDataProvider* pDataProvider)
    : CSolGridCellStringDM(pDataProvider) {}

CSolPropertyGridCellArea::~CSolPropertyGridCellArea() = default;

BOOL CSolPropertyGridCellArea::IsCategoryRow(const CSolGridWnd& wndGrid, LONG nRowNo) {
  // The class test must come before the cast below; a grid of another kind has no category rows.
  if (nRowNo < 0 || !wndGrid.IsKindOf(RUNTIME_CLASS(CSolPropertyGridWnd))) return FALSE;
  return const_cast<CSolPropertyGridWnd&>(static_cast<const CSolPropertyGridWnd&>(wndGrid))
      .IsCategoryRow(int(nRowNo));
}

BOOL CSolPropertyGridCellArea::PaintBackground(CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo,
                                               LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType,
                                               INT nRowType, const RECT& rcCellExtra, const RECT& rcCell,
                                               const RECT& rcVisibleRange, DWORD dwAreaFlags,
                                               DWORD dwHelperPaintFlags) const {
  // Both types are 0 for a data cell. Outer rows have numbers of their own, so without this test
  // outer row 0 could be taken for data row 0.
  const bool data = nColType == 0 && nRowType == 0;
  CSolPaintManager* pm = g_PaintManager.Get();
  // Without a paint manager the system's button face colour stands in.
  const COLORREF back = pm ? pm->GetColor(1000, &wndGrid) : ::GetSysColor(COLOR_BTNFACE);
  const bool category = data && IsCategoryRow(wndGrid, nRowNo);
  // Filled before the base class paints, so that whatever the base draws lies on top.
  if (category) dc.FillSolidRect(&rcCell, back);
  // The first data column also paints the strip to its left, which no cell covers. If the client
  // area starts at 0 and the cell at 16, the strip is 16 wide and as high as the row. Without a
  // window there is no client area to measure.
  if (data && nColNo == 0 && wndGrid.m_hWnd) {
    CRect client;
    wndGrid.GetClientRect(&client);
    if (rcCell.left > client.left)
      dc.FillSolidRect(client.left, rcCell.top, rcCell.left - client.left, rcCell.bottom - rcCell.top, back);
  }
  const BOOL painted = CSolGridCellStringDM::PaintBackground(
      wndGrid, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType, rcCellExtra, rcCell,
      rcVisibleRange, dwAreaFlags, dwHelperPaintFlags);
  // A category row keeps the background it was given.
  return painted || category;
}

HFONT CSolPropertyGridCellArea::GetCellFont(const CSolGridWnd& wndGrid, LONG nVisibleColNo,
                                            LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType,
                                            INT nRowType, DWORD dwAreaFlags) const {
  // If there is no paint manager, a category row falls through to the base font.
  if (nColType == 0 && nRowType == 0 && IsCategoryRow(wndGrid, nRowNo))
    if (CSolPaintManager* pm = g_PaintManager.Get())
      return static_cast<HFONT>(pm->GetFont(CSolPaintManager::FONT_BOLD).GetSafeHandle());
  return CSolGridCellStringDM::GetCellFont(wndGrid, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType,
                                           nRowType, dwAreaFlags);
}

void CSolPropertyGridCellArea::HitTest(CSolGridWnd& wndGrid, GridHitTestRecord& htInfo,
                                       BOOL bMarkHalf) const {
  // The base class has to run first because it fills in the flags; clearing the two edge zones
  // earlier would be undone.
  CSolGridCellStringDM::HitTest(wndGrid, htInfo, bMarkHalf);
  if (htInfo.IsDataCell() && IsCategoryRow(wndGrid, htInfo.m_nRow))
    htInfo.m_nFlags &= ~(rules::kGridHitLeftZone | rules::kGridHitRightZone);
}

// Null means no editor window, whichever row is asked for.
HWND CSolPropertyGridCellArea::CreateEditor(CSolGridWnd&, const GridHitTestRecord&, LONG, LONG) {
  return nullptr;
}
