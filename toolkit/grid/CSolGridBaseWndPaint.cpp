// The grid base window's walk over its areas, which paints or hit-tests, and the default look.
#include "toolkit/grid/CSolGridBaseWnd.h"

#include <algorithm>
#include <climits>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CScrollBar.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/grid/CSolGridBaseWndImpl.h"

using kv::toolkit::ClampToInt;
using kv::toolkit::IntRect;
using namespace solgrid;

// ---- The walk ----------------------------------------------------------------------------------

void CSolGridBaseWnd::OnPaintContent(CDC& dc, BOOL bFocused) {
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc.SetTextColor(GetColor(COLOR_BTNTEXT));
  // The previous font is kept so it can be selected back before returning; otherwise the caller's
  // device context would leave here with the grid's own font still in it. A null result means the
  // selection failed, and then there is nothing to put back.
  const HGDIOBJ oldFont = ::SelectObject(dc.GetSafeHdc(), GetFont());
  WalkCells(&dc, bFocused, nullptr);
  if (oldFont) ::SelectObject(dc.GetSafeHdc(), oldFont);
  dc.SetTextColor(oldText);
  dc.SetBkMode(oldMode);
}

// One walk serves two jobs so that painting and hit testing agree on where each cell lies. A null
// pHit with a usable DC paints; a non-null pHit looks for the cell under pHit->m_pt and draws
// nothing. With neither, the call fails at once. Both jobs pass through PaintOrHitTestRow or
// PaintOrHitTestColumn and end in PaintOrHitTestCell.
BOOL CSolGridBaseWnd::WalkCells(CDC* pDC, BOOL bFocused, GridHitTestRecord* pHit) {
  const bool paint = pHit == nullptr && pDC && pDC->GetSafeHdc();
  if (!paint && !pHit) return FALSE;
  GetDataRect();
  const int order[9] = {rules::kGridAreaTop,        rules::kGridAreaBottom,      rules::kGridAreaLeft,
                        rules::kGridAreaRight,      rules::kGridAreaTopLeft,     rules::kGridAreaTopRight,
                        rules::kGridAreaBottomLeft, rules::kGridAreaBottomRight, rules::kGridAreaData};
  int hitArea = 0;
  // This first pass deals with areas as whole rectangles. Painting hands each visible one to
  // PaintArea before any cell is drawn, so cells land on top of it; a hit test only notes which
  // area holds the point.
  for (int code : order) {
    const CRect r = AreaRect(code);
    if (r.IsRectEmpty()) continue;
    if (paint) {
      if (pDC->RectVisible(&r)) PaintArea(*pDC, r, code);
    } else if (r.PtInRect(pHit->m_pt)) {
      hitArea = code;
    }
  }
  if (pHit) {
    // A point outside the areas leaves the record untouched. Otherwise the area code is stored
    // before any cell is looked for, so it survives even if the point lies past the last row or
    // column.
    if (!hitArea) return FALSE;
    pHit->m_nFlags = hitArea;
    // A corner holds no cell.
    if (rules::GridAreaHorzSide(hitArea) != 0 && rules::GridAreaVertSide(hitArea) != 0) return TRUE;
  }
  int fc, lc, ox, fr, lr, oy;
  GetVisibleColumnRange(fc, lc, ox);
  GetVisibleRowRange(fr, lr, oy);
  // The walk gives up only if both ranges are empty. With three columns and no rows, for example,
  // the top header must still be drawn, and its strips need nothing but the column range.
  if (lc < fc && lr < fr) return FALSE;
  // Despite its type this rectangle holds cell numbers, not pixels: first column, first row, last
  // column and last row, the last two inclusive. It is passed down unchanged to PaintCell.
  const CRect range(fc, fr, lc, lr);
  const DWORD style = GetScrollStyle();
  // Column by column when asked, but row by row over a horizontal pixel axis; row by row when
  // not asked, but column by column over a vertical pixel axis.
  const bool preferColumns = (style & rules::kGridPreferColumns) != 0;
  // The direction also picks the hooks for the data area: columns reach PaintColumnExtra and rows
  // reach PaintRowExtra, so an override of just one of them is skipped when the data is walked the
  // other way.
  const bool byColumns = preferColumns ? GetHorzScrollMode() > rules::kScrollPixels
                                       : GetVertScrollMode() <= rules::kScrollPixels;
  bool stop = false;
  int saved = 0;
  const auto clipTo = [&](const CRect& r) {
    if (!paint) return;
    // IntersectClipRect can only shrink the clip region, so the state is saved for each area and
    // restored by unclip. Without that, the next area would be clipped to its overlap with this
    // one and would vanish.
    saved = pDC->SaveDC();
    pDC->IntersectClipRect(&r);
  };
  const auto unclip = [&]() {
    if (paint && saved) pDC->RestoreDC(saved);
    saved = 0;
  };
  // Painting takes any area that shows in the clip region, while a hit test walks only the area
  // found in the first pass.
  const auto wanted = [&](int area) {
    const CRect r = AreaRect(area);
    if (r.IsRectEmpty()) return false;
    return paint ? pDC->RectVisible(&r) != FALSE : hitArea == area;
  };
  // Column strips of an area: data columns across the data rows, or outer columns.
  const auto columnStrips = [&](int area) -> bool {
    const CRect a = AreaRect(area);
    if (area == rules::kGridAreaData) {
      // The running position is 64-bit because a sum of extents can leave the int range; it is
      // clamped only when a rectangle is built, so the sum itself stays exact.
      int64_t x = ox;
      for (int c = fc; c <= lc && !stop; ++c) {
        int b, f;
        const int e = GetColumnExtent(c, b, f);
        // A column with zero extent draws nothing but still uses up its number, so c - fc is an
        // offset from the first visible column, not a count of the columns drawn.
        if (e != 0) {
          const CRect outer(ClampToInt(x), a.top, ClampToInt(x + e), a.bottom);
          // The inner rectangle drops the space before and after the column. With x = 10, e = 100,
          // b = 2 and f = 3, the outer one spans 10 to 110 and the inner one 12 to 107.
          const CRect inner(ClampToInt(x + b), a.top, ClampToInt(x + e - f), a.bottom);
          if (PaintOrHitTestColumn(pDC, pHit, outer, inner, c - fc, c, range, stop, area, bFocused))
            return true;
        }
        x += e;
        if (x > a.right) break;
      }
      return false;
    }
    const bool bNear = area == rules::kGridAreaLeft;
    const int n = std::min(bNear ? GetLeftOuterColumnCount() : GetRightOuterColumnCount(),
                           int(rules::kGridMaxOuterItems));
    int64_t x = a.left;
    for (int k = 0; k < n && !stop; ++k) {
      const int e = GetOuterColumnExtent(bNear, k, TRUE);
      const CRect strip(ClampToInt(x), a.top, ClampToInt(x + e), a.bottom);
      // Each outer column gets its own flag, so a row past the end met in one of them does not
      // keep the next from being walked.
      bool s = false;
      // Outer numbers travel in negative form, where 0 becomes -1 and 1 becomes -2, so the sign
      // alone tells an outer item from a data item. Outer strips have no extra space, hence the
      // same rectangle twice.
      if (PaintOrHitTestColumn(pDC, pHit, strip, strip, k, -1 - k, range, s, area, bFocused)) return true;
      x += e;
      if (x > a.right) break;
    }
    return false;
  };
  const auto rowStrips = [&](int area) -> bool {
    const CRect a = AreaRect(area);
    if (area == rules::kGridAreaData) {
      int64_t y = oy;
      for (int r = fr; r <= lr && !stop; ++r) {
        int b, f;
        const int e = GetRowExtent(r, b, f);
        if (e != 0) {
          const CRect outer(a.left, ClampToInt(y), a.right, ClampToInt(y + e));
          const CRect inner(a.left, ClampToInt(y + b), a.right, ClampToInt(y + e - f));
          if (PaintOrHitTestRow(pDC, pHit, outer, inner, r - fr, r, range, stop, area, bFocused)) return true;
        }
        y += e;
        if (y > a.bottom) break;
      }
      return false;
    }
    const bool bNear = area == rules::kGridAreaTop;
    const int n =
        std::min(bNear ? GetTopOuterRowCount() : GetBottomOuterRowCount(), int(rules::kGridMaxOuterItems));
    int64_t y = a.top;
    for (int k = 0; k < n; ++k) {
      const int e = GetOuterRowExtent(bNear, k, TRUE);
      const CRect strip(a.left, ClampToInt(y), a.right, ClampToInt(y + e));
      bool s = false;
      if (PaintOrHitTestRow(pDC, pHit, strip, strip, k, -1 - k, range, s, area, bFocused)) return true;
      y += e;
      if (y > a.bottom) break;
    }
    return false;
  };
  bool hit = false;
  if (wanted(rules::kGridAreaData)) {
    clipTo(m_rcData);
    hit = byColumns ? columnStrips(rules::kGridAreaData) : rowStrips(rules::kGridAreaData);
    unclip();
  }
  // Outer areas follow the data, each under its own clip. The two that share the data's walking
  // direction come last.
  const int outerOrder[4] = {byColumns ? rules::kGridAreaBottom : rules::kGridAreaRight,
                             byColumns ? rules::kGridAreaTop : rules::kGridAreaLeft,
                             byColumns ? rules::kGridAreaRight : rules::kGridAreaBottom,
                             byColumns ? rules::kGridAreaLeft : rules::kGridAreaTop};
  for (int area : outerOrder) {
    if (hit) break;
    if (!wanted(area)) continue;
    clipTo(AreaRect(area));
    const bool rowsArea = area == rules::kGridAreaTop || area == rules::kGridAreaBottom;
    hit = rowsArea ? rowStrips(area) : columnStrips(area);
    unclip();
  }
  // A hit test succeeds even without a cell under the point, since the area is known by now; the
  // caller must read the record to see whether a cell was found.
  return hit ? TRUE : (pHit != nullptr);
}

BOOL CSolGridBaseWnd::PaintOrHitTestRow(CDC* pDC, void* pHit, const CRect& rcOuter, const CRect& rcInner,
                                        int nRowIndex, int nRow, const CRect& rcRange, bool& bStop,
                                        LPARAM lParam, BOOL bFocused) {
  GridHitTestRecord* hit = static_cast<GridHitTestRecord*>(pHit);
  // Only data rows can lie past the end; outer rows are negative here and were already limited by
  // their count. Setting bStop ends the whole row walk, as later rows would lie past the end too.
  if (nRow >= 0 && IsRowPastEnd(nRow, lParam)) {
    bStop = true;
    return FALSE;
  }
  if (rcOuter.IsRectEmpty() || (GetColumnCount() == 0 && GetRowCount() == 0)) return FALSE;
  if (hit ? !rcOuter.PtInRect(hit->m_pt) : !(pDC && pDC->RectVisible(&rcOuter))) return FALSE;
  // The hook runs only while painting and only if the row has space around its cells, that is, if
  // the two rectangles differ. It is called with FALSE before the cells and with TRUE after them.
  const bool extra = rcOuter != rcInner && !hit && pDC;
  if (extra) PaintRowExtra(FALSE, *pDC, rcOuter, rcInner, nRow, int(lParam));
  const CRect d = GetDataRect();
  int fc, lc, ox;
  // Outer rows take their columns from the same visible range and offset as data rows, which keeps
  // the headers lined up with the data below or above them.
  GetVisibleColumnRange(fc, lc, ox);
  const int vSide = rules::GridAreaVertSide(int(lParam));
  int64_t x = ox;
  BOOL result = FALSE;
  for (int c = fc; c <= lc; ++c) {
    int b, f;
    const int e = GetColumnExtent(c, b, f);
    const int64_t x2 = x + e;
    // A cell must overlap the data rectangle to count. With d.left = 50, a column from 30 to 70 is
    // taken although partly hidden, while one from 10 to 50 is skipped because its right edge is
    // exclusive.
    if (x2 > d.left && x < d.right && e > 0) {
      CRect outer(ClampToInt(x), rcOuter.top, ClampToInt(x2), rcOuter.bottom);
      CRect inner(ClampToInt(x + b), rcInner.top, ClampToInt(x2 - f), rcInner.bottom);
      // AdjustCellRects may change both rectangles, so the cell is painted or tested with what it
      // leaves in them. It gets the plain row number, with the negative form undone, and the side
      // to tell header rows from data.
      AdjustCellRects(c, nRow < 0 ? -1 - nRow : nRow, 0, vSide, outer, inner);
      bool stopRow = false;
      if (PaintOrHitTestCell(pDC, pHit, c - fc, nRowIndex, c, nRow, outer, inner, rcRange, stopRow, bStop,
                             lParam, bFocused)) {
        result = TRUE;
        // The loop is left with a break, not a return, so the closing PaintRowExtra call is
        // reached whatever ended it.
        break;
      }
      if (stopRow || bStop) break;
    }
    if (x2 >= d.right) break;
    x = x2;
  }
  if (extra) PaintRowExtra(TRUE, *pDC, rcOuter, rcInner, nRow, int(lParam));
  return result;
}

// This mirrors PaintOrHitTestRow with the axes swapped: left and right come from the strip, top
// and bottom from each visible row. A change to one of the two usually belongs in the other as
// well, or the result would depend on the walking direction.
BOOL CSolGridBaseWnd::PaintOrHitTestColumn(CDC* pDC, void* pHit, const CRect& rcOuter, const CRect& rcInner,
                                           int nColumnIndex, int nColumn, const CRect& rcRange, bool& bStop,
                                           LPARAM lParam, BOOL bFocused) {
  GridHitTestRecord* hit = static_cast<GridHitTestRecord*>(pHit);
  if (nColumn >= 0 && IsColumnPastEnd(nColumn, lParam)) {
    bStop = true;
    return FALSE;
  }
  if (rcOuter.IsRectEmpty() || (GetColumnCount() == 0 && GetRowCount() == 0)) return FALSE;
  if (hit ? !rcOuter.PtInRect(hit->m_pt) : !(pDC && pDC->RectVisible(&rcOuter))) return FALSE;
  const bool extra = rcOuter != rcInner && !hit && pDC;
  if (extra) PaintColumnExtra(FALSE, *pDC, rcOuter, rcInner, nColumn, int(lParam));
  const CRect d = GetDataRect();
  int fr, lr, oy;
  GetVisibleRowRange(fr, lr, oy);
  const int hSide = rules::GridAreaHorzSide(int(lParam));
  int64_t y = oy;
  BOOL result = FALSE;
  for (int r = fr; r <= lr; ++r) {
    int b, f;
    const int e = GetRowExtent(r, b, f);
    const int64_t y2 = y + e;
    if (y2 > d.top && y < d.bottom && e > 0) {
      CRect outer(rcOuter.left, ClampToInt(y), rcOuter.right, ClampToInt(y2));
      CRect inner(rcInner.left, ClampToInt(y + b), rcInner.right, ClampToInt(y2 - f));
      AdjustCellRects(nColumn < 0 ? -1 - nColumn : nColumn, r, hSide, 0, outer, inner);
      bool stopColumn = false;
      if (PaintOrHitTestCell(pDC, pHit, nColumnIndex, r - fr, nColumn, r, outer, inner, rcRange, stopColumn,
                             bStop, lParam, bFocused)) {
        result = TRUE;
        break;
      }
      if (stopColumn || bStop) break;
    }
    if (y2 >= d.bottom) break;
    y = y2;
  }
  if (extra) PaintColumnExtra(TRUE, *pDC, rcOuter, rcInner, nColumn, int(lParam));
  return result;
}

// Both walks meet here. TRUE means the cell under the point was found and ends the walk; painting
// answers FALSE so that the walk goes on to the next cell.
BOOL CSolGridBaseWnd::PaintOrHitTestCell(CDC* pDC, void* pHit, int nColumnIndex, int nRowIndex, int nColumn,
                                         int nRow, const CRect& rcOuter, const CRect& rcInner,
                                         const CRect& rcRange, bool& bStopRow, bool& bStopAll, LPARAM lParam,
                                         BOOL bFocused) {
  const int area = int(lParam);
  if (rcOuter.IsRectEmpty()) return FALSE;
  if (nColumn >= 0 && IsColumnPastEnd(nColumn, lParam)) {
    bStopRow = true;
    return FALSE;
  }
  if (nRow >= 0 && IsRowPastEnd(nRow, lParam)) {
    bStopAll = true;
    return FALSE;
  }
  // Outer numbers come back from their negative walking form.
  const int column = nColumn < 0 ? -1 - nColumn : nColumn;
  const int row = nRow < 0 ? -1 - nRow : nRow;
  if (GridHitTestRecord* hit = static_cast<GridHitTestRecord*>(pHit)) {
    if (!rcOuter.PtInRect(hit->m_pt)) return FALSE;
    // The area code replaces whatever the flags held, and the resize zone bits are added
    // afterwards. The zones are measured against the inner rectangle, though the hit itself is
    // decided by the outer one.
    hit->m_nFlags = area;
    hit->m_nColumn = column;
    hit->m_nRow = row;
    hit->m_nVisibleColumn = nColumnIndex;
    hit->m_nVisibleRow = nRowIndex;
    hit->m_rcOuter = rcOuter;
    hit->m_rcInner = rcInner;
    int zones[4];
    GetResizeZones(zones);
    hit->m_nFlags |= rules::GridZoneFlags(ToInt(rcInner), hit->m_pt.x, hit->m_pt.y, zones);
    return TRUE;
  }
  if (!pDC || !pDC->RectVisible(&rcOuter)) return FALSE;
  rules::GridCellStateInput in;
  in.styleEx = GetScrollStyleEx();
  in.code = area;
  in.column = column;
  in.row = row;
  // Hover comes from the record UpdateHover stored last, not from the current pointer position, so
  // a repaint shows the hover state the grid has already announced.
  in.hover = {m_hover.m_nFlags, m_hover.m_nColumn, m_hover.m_nRow};
  in.focus = {m_ptFocus.x, m_ptFocus.y};
  const bool rowHeader = rules::GridAreaHorzSide(area) != 0;
  const bool colHeader = rules::GridAreaVertSide(area) != 0;
  // Selection is looked up only when a style asks for this area to show it, so a grid without
  // those styles skips the search for each cell.
  if ((area == rules::kGridAreaData && (in.styleEx & rules::kGridSelColumnData)) ||
      (colHeader && (in.styleEx & rules::kGridSelColumnOuter)))
    in.columnSelected = IsCellSelected(column, -1) != FALSE;
  if ((area == rules::kGridAreaData && (in.styleEx & rules::kGridSelRowData)) ||
      (rowHeader && (in.styleEx & rules::kGridSelRowOuter)))
    in.rowSelected = IsCellSelected(-1, row) != FALSE;
  in.focused = bFocused != FALSE;
  PaintCell(*pDC, nColumnIndex, nRowIndex, column, row, rcOuter, rcInner, rcRange, area,
            rules::GridCellState(in));
  return FALSE;
}

// This version answers for the grid as a whole from its style and ignores the cell, which is
// passed along for overrides.
BOOL CSolGridBaseWnd::IsGridLineShown(BOOL bHorizontal, int, int, int) {
  return (GetScrollStyle() & (bHorizontal ? rules::kGridHorzLines : rules::kGridVertLines)) != 0;
}

void CSolGridBaseWnd::PaintRowExtra(BOOL, CDC&, const CRect&, const CRect&, int, int) {}
void CSolGridBaseWnd::PaintColumnExtra(BOOL, CDC&, const CRect&, const CRect&, int, int) {}

// The default look covers background, selection, focus marks and grid lines, but no text. It fills
// the outer rectangle, so the space around a cell takes its colour too. The order matters, as
// later steps draw over earlier ones.
void CSolGridBaseWnd::PaintCell(CDC& dc, int, int nVisibleRow, int nColumn, int nRow, const CRect& rcOuter,
                                const CRect&, const CRect&, int nArea, int nState) {
  const CRect& r = rcOuter;
  if (r.IsRectEmpty()) return;
  const HDC h = dc.GetSafeHdc();
  const bool drag = (nState & (rules::kGridStateDragColumn | rules::kGridStateDragRow)) != 0;
  const auto fillDrag = [&]() {
    CRect m = r;
    // The dragged item leaves one pixel free on its far side, so neighbouring cells remain
    // distinguishable: a column from 10 to 60 is filled from 10 to 59.
    if (nState & rules::kGridStateDragColumn) --m.right;
    if (nState & rules::kGridStateDragRow) --m.bottom;
    dc.FillSolidRect(&m, GetColor(COLOR_3DDKSHADOW));
  };
  if (nArea & rules::kGridAreaOuter) {
    if (drag) return fillDrag();
    // Focus wins over selection and selection over hover, so a cell with several states gets one
    // brush. Outer cells use negative numbers and data cells positive ones; zero means no state,
    // which here gives a raised edge.
    int brush = 0;
    if (nState & (rules::kGridStateFocusColumn | rules::kGridStateFocusRow))
      brush = -3;
    else if (nState & (rules::kGridStateSelColumn | rules::kGridStateSelRow))
      brush = -2;
    else if (nState & (rules::kGridStateHoverColumn | rules::kGridStateHoverRow))
      brush = -1;
    if (brush) {
      ::FillRect(h, &r, GetBrush(brush));
    } else {
      dc.FillSolidRect(r.left, r.top, r.Width(), 1, GetColor(COLOR_BTNHIGHLIGHT));
      dc.FillSolidRect(r.left, r.top, 1, r.Height(), GetColor(COLOR_BTNHIGHLIGHT));
      dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, GetColor(COLOR_BTNSHADOW));
      dc.FillSolidRect(r.right - 1, r.top, 1, r.Height(), GetColor(COLOR_BTNSHADOW));
    }
    return;
  }
  // Both stay false during a drag, so no grid lines are drawn across the drag fill.
  bool hLines = false, vLines = false;
  if (drag) {
    fillDrag();
  } else {
    int brush = 0;
    if (nState & (rules::kGridStateFocusColumn | rules::kGridStateFocusRow))
      brush = 3;
    else if (nState & (rules::kGridStateSelColumn | rules::kGridStateSelRow))
      brush = 2;
    else if (nState & (rules::kGridStateHoverColumn | rules::kGridStateHoverRow))
      brush = 1;
    if (brush) ::FillRect(h, &r, GetBrush(brush));
    hLines = IsGridLineShown(TRUE, nColumn, nRow, nArea) != FALSE;
    vLines = IsGridLineShown(FALSE, nColumn, nRow, nArea) != FALSE;
    const bool focused = (nState & rules::kGridStateFocused) != 0;
    // This fill lies over the state brush chosen above. Without the focus, the selection shows
    // only if the style asks for it, and then in the button face colour.
    if ((focused || (GetScrollStyle() & rules::kGridSelectUnfocused)) && IsCellSelected(nColumn, nRow))
      dc.FillSolidRect(&r, GetColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  }
  const uint32_t g = rules::GridGranularity(GetScrollStyle());
  if (g != 0 && !drag && (nColumn == m_ptFocus.x || nRow == m_ptFocus.y)) {
    const COLORREF line = GetColor(COLOR_BTNTEXT);
    if (g == rules::kGridSelectCells && nColumn == m_ptFocus.x && nRow == m_ptFocus.y) {
      const COLORREF oldText = dc.SetTextColor(GetColor(COLOR_HIGHLIGHTTEXT));
      const COLORREF oldBk = dc.SetBkColor(GetColor(COLOR_HIGHLIGHT));
      // The rectangle gives up the pixels the grid lines will take at the right and bottom; they
      // are drawn last and would otherwise cover its edges.
      CRect f = r;
      if (vLines) --f.right;
      if (hLines) --f.bottom;
      DrawFocusRect(dc, f);
      dc.SetTextColor(oldText);
      dc.SetBkColor(oldBk);
    } else if (g == rules::kGridSelectColumns && nColumn == m_ptFocus.x) {
      // Without horizontal lines the side bars reach one pixel beyond the cell at both ends, so
      // they join from row to row: a cell from 40 to 60 gets bars from 39 to 61.
      const int ext = hLines ? 0 : 1;
      dc.FillSolidRect(r.left, r.top - ext, 1, r.Height() + 2 * ext, line);
      dc.FillSolidRect(r.right - 1 - (vLines ? 1 : 0), r.top - ext, 1, r.Height() + 2 * ext, line);
      // The frame around a focused column is built cell by cell: every cell adds the two sides,
      // and only the first visible row closes the top.
      if (nVisibleRow == 0) dc.FillSolidRect(r.left, r.top, r.Width(), 1, line);
      if (nRow == GetRowCount() - 1) dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, line);
    } else if (g == rules::kGridSelectRows && nRow == m_ptFocus.y) {
      dc.FillSolidRect(r.left, r.top, r.Width(), 1, line);
      dc.FillSolidRect(r.left, r.bottom - 1 - (hLines ? 1 : 0), r.Width(), 1, line);
      int fc, lc, ox;
      GetVisibleColumnRange(fc, lc, ox);
      if (nColumn == fc) dc.FillSolidRect(r.left, r.top, 1, r.Height(), line);
      if (nColumn == GetColumnCount() - 1) dc.FillSolidRect(r.right - 1, r.top, 1, r.Height(), line);
    }
  }
  const COLORREF grid = GetColor(COLOR_BTNFACE);
  if (hLines) {
    // With adjoining cells this repeats the bottom line of the cell above: rows 0 to 20 and 20 to
    // 40 both draw at 19. The vertical lines work the same way.
    dc.FillSolidRect(r.left, r.top - 1, r.Width(), 1, grid);
    dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, grid);
  }
  if (vLines) {
    dc.FillSolidRect(r.left - 1, r.top, 1, r.Height(), grid);
    dc.FillSolidRect(r.right - 1, r.top, 1, r.Height(), grid);
  }
}

// Only corners are drawn here, and only if the style asks for it; the other areas are left to
// their cells.
void CSolGridBaseWnd::PaintArea(CDC& dc, const CRect& rc, int nArea) {
  const bool corner = rules::GridAreaHorzSide(nArea) != 0 && rules::GridAreaVertSide(nArea) != 0;
  const DWORD ex = GetScrollStyleEx();
  if (!corner || !(ex & rules::kGridPaintCorners) || rc.IsRectEmpty()) return;
  const COLORREF light = GetColor(COLOR_BTNHIGHLIGHT), dark = GetColor(COLOR_BTNSHADOW);
  dc.FillSolidRect(&rc, GetColor(COLOR_BTNFACE));
  if (!(ex & rules::kGridOpenCorners)) {
    dc.FillSolidRect(rc.left, rc.top, rc.Width(), 1, light);
    dc.FillSolidRect(rc.left, rc.top, 1, rc.Height(), light);
    dc.FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, dark);
    dc.FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), dark);
    return;
  }
  const int h = rules::GridAreaHorzSide(nArea), v = rules::GridAreaVertSide(nArea);
  // Data scrolled out of view on a side: a pixel axis whose position is past the start (the
  // bNear side) or before the end (the far side).
  const auto scrolledAway = [&](bool bHorz, bool nearSide) {
    // Only a pixel axis with a visible scroll bar counts; otherwise the edge stays solid. At the
    // far side, a position of 80 with a limit of 100 gives a dotted edge, and a position of 100 a
    // solid one.
    if (AxisMode(bHorz) != rules::kScrollPixels || !IsScrollBarVisible(bHorz)) return false;
    const int pos = GetScrollPos(bHorz ? SB_HORZ : SB_VERT, FALSE);
    return nearSide ? pos > 0 : pos < GetScrollLimit(bHorz ? SB_HORZ : SB_VERT);
  };
  const auto line = [&](int x, int y, int w, int hgt, bool dotted) {
    if (!dotted) return dc.FillSolidRect(x, y, w, hgt, dark);
    // A dotted line sets every second pixel along its longer side, so a length of 5 gives dots at
    // 0, 2 and 4.
    for (int i = 0; i < std::max(w, hgt); i += 2)
      dc.FillSolidRect(w > hgt ? x + i : x, w > hgt ? y : y + i, 1, 1, dark);
  };
  // The edges away from the data: a 3-D edge.
  if (v < 0) dc.FillSolidRect(rc.left, rc.top, rc.Width(), 1, light);
  if (h < 0) dc.FillSolidRect(rc.left, rc.top, 1, rc.Height(), light);
  if (v > 0) dc.FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, dark);
  if (h > 0) dc.FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), dark);
  // The edges facing the data: solid, or dotted while data is scrolled under them.
  if (v < 0) line(rc.left, rc.bottom - 1, rc.Width(), 1, scrolledAway(false, true));
  // A corner below the data faces it with its top edge, so that edge depends on the vertical axis
  // and its far end.
  if (v > 0) line(rc.left, rc.top, rc.Width(), 1, scrolledAway(false, false));
  if (h < 0) line(rc.right - 1, rc.top, 1, rc.Height(), scrolledAway(true, true));
  if (h > 0) line(rc.left, rc.top, 1, rc.Height(), scrolledAway(true, false));
}
