// The grid base window's hit tests, focus, selection ranges, hover and tips.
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

// ---- Hit testing, focus and selection ---------------------------------------------------------

void CSolGridBaseWnd::HitTest(GridHitTestRecord& rec, BOOL bAdjustEdges, BOOL bClearStartEdges,
                              BOOL bMarkHalf) {
  // The point is the caller's input and must survive the reset, so it is set aside and put back.
  const CPoint pt = rec.m_pt;
  rec.Reset();
  rec.m_pt = pt;
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  WalkCells(nullptr, FALSE, &rec);
  if (!(rec.m_nFlags & (rules::kGridAreaData | rules::kGridAreaOuter))) return;
  const rules::GridEdgeHit e = rules::AdjustGridHitEdges(rec.m_nFlags, rec.m_nColumn, rec.m_nRow,
                                                         bAdjustEdges != FALSE, bClearStartEdges != FALSE);
  rec.m_nFlags = e.flags;
  // The edge adjustment can move the hit to another cell, for example when the point lies in a
  // resize zone. The rectangles then belong to the wrong cell and are fetched anew; if GetCellRect
  // fails, the record names the new cell but keeps the old rectangles.
  if (e.moved) {
    rec.m_nColumn = e.column;
    rec.m_nRow = e.row;
    CRect o, i;
    int vc = rec.m_nVisibleColumn, vr = rec.m_nVisibleRow;
    if (GetCellRect(e.column, e.row, rec.GetHorzSide(), rec.GetVertSide(), o, i, vc, vr)) {
      rec.m_rcOuter = o;
      rec.m_rcInner = i;
      rec.m_nVisibleColumn = vc;
      rec.m_nVisibleRow = vr;
    }
  }
  bool rowHeader = false;
  // Row headers are split into upper and lower halves, column headers into left and right ones.
  // With an inner rectangle from 100 to 150, an x of 125 already counts as the far half.
  if (bMarkHalf && rec.IsOuterCell(&rowHeader)) {
    const CRect& i = rec.m_rcInner;
    if (rowHeader ? pt.y >= i.top + i.Height() / 2 : pt.x >= i.left + i.Width() / 2)
      rec.m_nFlags |= rules::kGridHitFarHalf;
  }
}

// The default accepts each move. The new cell and the flags are references, so an override can
// redirect the focus or turn off scrolling, selecting or redrawing without refusing.
BOOL CSolGridBaseWnd::OnFocusChanging(const CPoint&, CPoint&, BOOL&, BOOL&, BOOL&, BOOL&) { return TRUE; }

BOOL CSolGridBaseWnd::SetFocusCell(CPoint* pOld, CPoint ptNew, BOOL bScrollColumn, BOOL bScrollRow,
                                   BOOL bSelect, BOOL bRedraw, BOOL* pCancelled) {
  const CPoint old = m_ptFocus;
  if (pOld) *pOld = old;
  if (pCancelled) *pCancelled = FALSE;
  if (!OnFocusChanging(old, ptNew, bScrollColumn, bScrollRow, bSelect, bRedraw)) {
    if (pCancelled) *pCancelled = TRUE;
    return FALSE;
  }
  // The focus is stored before selecting because SelectRange scrolls to m_ptFocus and would
  // otherwise bring the old cell into view. The selection is made without a redraw, as one follows
  // at the end, and a refused selection does not undo the move.
  m_ptFocus = ptNew;
  if (bSelect) SelectAtCell(ptNew, TRUE, FALSE, FALSE);
  if (bScrollColumn && ptNew.x >= 0) EnsureColumnVisible(ptNew.x, FALSE);
  if (bScrollRow && ptNew.y >= 0) EnsureRowVisible(ptNew.y, FALSE);
  OnFocusChanged(old, ptNew);
  if (bRedraw && m_hWnd) Redraw();
  return TRUE;
}

int CSolGridBaseWnd::GetSelectionRangeCount() { return int(m_ranges.size()); }

BOOL CSolGridBaseWnd::GetSelectionRange(CRect& rc, BOOL bNormalize, int nIndex) {
  // A negative index asks for the box around all ranges, normalized whatever bNormalize says.
  // Ranges (1, 2, 3, 4) and (2, 0, 5, 1) give (1, 0, 5, 4). With no range, the result is -1
  // throughout and FALSE.
  if (nIndex < 0) {
    if (m_ranges.empty()) {
      rc.SetRect(-1, -1, -1, -1);
      return FALSE;
    }
    IntRect box = rules::NormalizeGridRange(m_ranges[0]);
    for (const IntRect& r0 : m_ranges) {
      const IntRect r = rules::NormalizeGridRange(r0);
      box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
             std::max(box.bottom, r.bottom)};
    }
    rc = ToCRect(box);
    return TRUE;
  }
  if (nIndex >= int(m_ranges.size())) {
    rc.SetRect(-1, -1, -1, -1);
    return FALSE;
  }
  rc = ToCRect(bNormalize ? rules::NormalizeGridRange(m_ranges[size_t(nIndex)]) : m_ranges[size_t(nIndex)]);
  return TRUE;
}

BOOL CSolGridBaseWnd::InsertSelectionRange(int nIndex, const CRect& rc, BOOL bRedraw) {
  if (!OnSelectionChanging()) return FALSE;
  // An index outside the list appends: with three ranges, both -1 and 7 insert at the end.
  // ReplaceSelectionRange and RemoveSelectionRange refuse such an index instead, before
  // OnSelectionChanging is asked.
  const size_t at = (nIndex < 0 || nIndex > int(m_ranges.size())) ? m_ranges.size() : size_t(nIndex);
  m_ranges.insert(m_ranges.begin() + ptrdiff_t(at), ToInt(rc));
  OnSelectionChanged();
  if (bRedraw && m_hWnd) Redraw();
  return TRUE;
}

BOOL CSolGridBaseWnd::ReplaceSelectionRange(int nIndex, const CRect& rc, BOOL bRedraw) {
  if (nIndex < 0 || nIndex >= int(m_ranges.size())) return FALSE;
  if (!OnSelectionChanging()) return FALSE;
  m_ranges[size_t(nIndex)] = ToInt(rc);
  OnSelectionChanged();
  if (bRedraw && m_hWnd) Redraw();
  return TRUE;
}

BOOL CSolGridBaseWnd::RemoveSelectionRange(int nIndex, BOOL bRedraw) {
  if (nIndex < 0 || nIndex >= int(m_ranges.size())) return FALSE;
  if (!OnSelectionChanging()) return FALSE;
  m_ranges.erase(m_ranges.begin() + nIndex);
  OnSelectionChanged();
  if (bRedraw && m_hWnd) Redraw();
  return TRUE;
}

BOOL CSolGridBaseWnd::SelectRange(const CRect& rc, BOOL bClearFirst, BOOL bReplaceLast, BOOL bRedraw) {
  if (!OnSelectionChanging()) return FALSE;
  const DWORD style = GetScrollStyle();
  // Without the multi-range style the list is emptied each time, so it holds a single range
  // afterwards. bReplaceLast then finds nothing to replace and the range is simply added.
  if (!(style & rules::kGridMultiRange) || bClearFirst) m_ranges.clear();
  const IntRect r = ToInt(rc);
  if (bReplaceLast && !m_ranges.empty()) {
    m_ranges.back() = r;
  } else {
    // Unless ranges toggle, an equal range is removed first, so selecting the same one twice moves
    // it to the end instead of storing it twice.
    if (!(style & rules::kGridToggleRanges))
      m_ranges.erase(std::remove(m_ranges.begin(), m_ranges.end(), r), m_ranges.end());
    m_ranges.push_back(r);
  }
  if (style & rules::kGridFocusFollowsRange)
    SetFocusCell(nullptr, CPoint(rc.right, rc.bottom), bRedraw, bRedraw, FALSE, bRedraw);
  // This scrolls even if bRedraw is FALSE, unlike the SetFocusCell call above, which passes
  // bRedraw as its scroll flags. That call also passes FALSE for bSelect, as it would otherwise
  // come back here through SelectAtCell.
  if (m_ptFocus.x >= 0) EnsureColumnVisible(m_ptFocus.x, FALSE);
  if (m_ptFocus.y >= 0) EnsureRowVisible(m_ptFocus.y, FALSE);
  OnSelectionChanged();
  if (bRedraw && m_hWnd) Redraw();
  return TRUE;
}

BOOL CSolGridBaseWnd::SelectAtCell(CPoint cell, BOOL bClearFirst, BOOL bReplaceLast, BOOL bRedraw) {
  const uint32_t g = rules::GridGranularity(GetScrollStyle());
  CRect r(cell.x, cell.y, cell.x, cell.y);
  const bool virt =
      GetHorzScrollMode() == rules::kScrollVirtual || GetVertScrollMode() == rules::kScrollVirtual;
  // Without a granularity there is nothing to select. A whole column needs at least one row and a
  // whole row one column, or the range would run from 0 to -1. A virtual axis skips this test and
  // selects just the given cell.
  if (g == 0 || (!virt && g == rules::kGridSelectColumns && GetRowCount() <= 0) ||
      (!virt && g == rules::kGridSelectRows && GetColumnCount() <= 0)) {
    if (bRedraw && m_hWnd) Redraw();
    return FALSE;
  }
  // The range spans the full column with inclusive ends: column 3 in a grid of 10 rows gives (3,
  // 0, 3, 9).
  if (!virt && g == rules::kGridSelectColumns) r = CRect(cell.x, 0, cell.x, GetRowCount() - 1);
  if (!virt && g == rules::kGridSelectRows) r = CRect(0, cell.y, GetColumnCount() - 1, cell.y);
  return SelectRange(r, bClearFirst, bReplaceLast, bRedraw);
}

BOOL CSolGridBaseWnd::ClearSelection(BOOL bSelectFocus, BOOL bRedraw) {
  if (!OnSelectionChanging()) return FALSE;
  // SelectAtCell asks OnSelectionChanging a second time. The ranges are gone by then, so a refusal
  // at that point leaves the selection empty.
  m_ranges.clear();
  if (bSelectFocus && m_ptFocus.x >= 0 && m_ptFocus.y >= 0)
    SelectAtCell(m_ptFocus, TRUE, FALSE, FALSE);
  else
    OnSelectionChanged();
  if (bRedraw && m_hWnd) Redraw();
  return TRUE;
}

int CSolGridBaseWnd::CountRangesAt(int nColumn, int nRow) {
  return rules::CountGridRangesAt(m_ranges, nColumn, nRow);
}

BOOL CSolGridBaseWnd::IsCellSelected(int nColumn, int nRow) {
  return rules::IsGridCellSelected(m_ranges, (GetScrollStyle() & rules::kGridToggleRanges) != 0, nColumn,
                                   nRow);
}

int CSolGridBaseWnd::FindSelectedCell(BOOL bAlongRow, BOOL bForward, int nColumn, int nRow) {
  return rules::FindGridSelectedCell(m_ranges, (GetScrollStyle() & rules::kGridToggleRanges) != 0,
                                     bAlongRow != FALSE, bForward != FALSE, nColumn, nRow, GetColumnCount(),
                                     GetRowCount());
}

// This works on the stored ranges directly: no OnSelectionChanging, no OnSelectionChanged and no
// redraw.
BOOL CSolGridBaseWnd::SplitSelectionRanges(BOOL bColumns, BOOL bRows) {
  return rules::SplitGridRanges(m_ranges, bColumns != FALSE, bRows != FALSE);
}

// ---- Hover and tips ----------------------------------------------------------------------------

void CSolGridBaseWnd::HideExpandWindow() {
  if (m_wndExpand.m_hWnd) m_wndExpand.Deactivate();
  // Forgetting the cell matters as much as hiding the window: UpdateHover compares against m_tip
  // and would not start the delay again for the same cell.
  m_tip.Reset();
}

// The default only starts the delay timer. Called without a delay it shows nothing and returns
// FALSE, leaving the window itself to an override.
BOOL CSolGridBaseWnd::ShowCellExpand(const GridHitTestRecord&, UINT nDelay) {
  if (nDelay) {
    SetTimer(kTimerTipDelay, nDelay);
    return TRUE;
  }
  return FALSE;
}

void CSolGridBaseWnd::InvalidateHoverArea(const GridHitTestRecord& rec) {
  if (!m_hWnd) return;
  const DWORD ex = GetScrollStyleEx();
  CRect client;
  GetClientRect(&client);
  bool any = false;
  // Column hover changes cells over the full height of the window, headers included, so a whole
  // strip is invalidated; row hover does the same across the width. The single cell is used only
  // if neither strip was.
  if (ex & (rules::kGridHoverColumnData | rules::kGridHoverColumnOuter)) {
    InvalidateRect(CRect(rec.m_rcOuter.left, client.top, rec.m_rcOuter.right, client.bottom), TRUE);
    any = true;
  }
  if (ex & (rules::kGridHoverRowData | rules::kGridHoverRowOuter)) {
    InvalidateRect(CRect(client.left, rec.m_rcOuter.top, client.right, rec.m_rcOuter.bottom), TRUE);
    any = true;
  }
  if (!any && (((ex & rules::kGridHoverCellData) && rec.IsDataCell()) ||
               ((ex & rules::kGridHoverCellOuter) && rec.IsOuterCell())))
    InvalidateRect(&rec.m_rcInner, TRUE);
}

void CSolGridBaseWnd::OnHoverChanged(const GridHitTestRecord& oldRec, const GridHitTestRecord& newRec, BOOL,
                                     BOOL bLeft) {
  // Tips are taken down before the style and same-cell tests, since a grid may show tips without
  // any hover style. CancelHover relies on this when it passes the same record twice.
  if (bLeft) {
    if (m_wndToolTip.m_hWnd) m_wndToolTip.DelTool(this, 1);
    HideExpandWindow();
  }
  const DWORD ex = GetScrollStyleEx();
  if (!(ex & (rules::kGridHoverData | rules::kGridHoverOuter))) return;
  if (GridHitTestRecord::IsSameCell(oldRec, newRec, false, false, false)) return;
  if (!oldRec.IsEmpty() && !oldRec.m_rcInner.IsRectEmpty()) {
    InvalidateHoverArea(oldRec);
    // Capture taken for hovering is given back here, but not while tracking is under way, because
    // the drag needs it.
    if (CSolMouseCaptureSink::GetCapture() == m_hWnd && m_nTrackState == kTrackNone)
      CSolMouseCaptureSink::ReleaseCapture();
  }
  if (!newRec.IsEmpty() && !newRec.m_rcInner.IsRectEmpty()) {
    InvalidateHoverArea(newRec);
    // Holding the capture tells the grid when the pointer leaves.
    if (CSolMouseCaptureSink::GetCapture() != m_hWnd) CSolMouseCaptureSink::SetCapture(m_hWnd);
  }
}

void CSolGridBaseWnd::CancelHover(BOOL bReleaseCapture) {
  if (m_hWnd)
    for (UINT_PTR id : m_timers) KillTimer(id);
  if (m_wndToolTip.m_hWnd) m_wndToolTip.DelTool(this, 1);
  HideExpandWindow();
  if (!m_hover.IsEmpty()) {
    const GridHitTestRecord old = m_hover;
    OnHoverChanged(old, old, FALSE, TRUE);
    InvalidateHoverArea(old);
    // The record is emptied before the cursor is set, so the cursor is chosen for no hit at all.
    m_hover.Reset();
    if (m_hWnd) SetCursorForHit(m_hover);
  }
  if (bReleaseCapture && m_hWnd && CSolMouseCaptureSink::GetCapture() == m_hWnd)
    CSolMouseCaptureSink::ReleaseCapture();
}

BOOL CSolGridBaseWnd::UpdateHover(const CPoint* pPoint) {
  if (!m_hWnd) return FALSE;
  const bool wasCell = !m_hover.IsEmpty();
  if (IsHoverSuspended()) return FALSE;
  if (CSolPopupMenuWnd::IsMenuTracking()) {
    // While a menu is open the hover stays as it is, and a short timer is set to try again.
    SetTimer(kTimerHoverRetry, 10);
    return FALSE;
  }
  if (!CSolPopupMenuWnd::AreWindowsRelated(m_hWnd, ::GetActiveWindow(), TRUE, TRUE, TRUE)) {
    CancelHover(TRUE);
    return wasCell;
  }
  CPoint pt;
  if (pPoint) {
    pt = *pPoint;
  } else {
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
  }
  CPoint screen = pt;
  ClientToScreen(&screen);
  const HWND under = ::WindowFromPoint(screen);
  // The tooltip and the expand window can lie over the cell they describe, so a pointer above them
  // still counts as being on the grid. Otherwise showing one would cancel the hover that opened
  // it.
  if (under != m_hWnd && under != m_wndToolTip.m_hWnd && under != m_wndExpand.m_hWnd) {
    CancelHover(TRUE);
    return wasCell;
  }
  const DWORD ex = GetScrollStyleEx();
  if (!(ex & (rules::kGridHoverData | rules::kGridHoverOuter | rules::kGridTipsAny))) return FALSE;
  GridHitTestRecord rec(pt);
  HitTest(rec, FALSE, TRUE, FALSE);
  if (!wasCell && rec.IsEmpty()) return FALSE;
  if (ex & rules::kGridTipsAny) {
    if (m_nTrackState == kTrackNone) {
      if (rec.IsEmpty()) {
        HideExpandWindow();
      } else if (!GridHitTestRecord::IsSameCell(rec, m_hover, false, false, false)) {
        const int h = rec.GetHorzSide(), v = rec.GetVertSide();
        // The area picks the pair of style bits to test. A corner matches none of the cases and
        // keeps zero, so it gets neither kind of tip. If both bits are set, expanding wins.
        DWORD expand = 0, tip = 0;
        if (h < 0 && v == 0) expand = rules::kGridExpandLeft, tip = rules::kGridTipLeft;
        if (h > 0 && v == 0) expand = rules::kGridExpandRight, tip = rules::kGridTipRight;
        if (v < 0 && h == 0) expand = rules::kGridExpandTop, tip = rules::kGridTipTop;
        if (v > 0 && h == 0) expand = rules::kGridExpandBottom, tip = rules::kGridTipBottom;
        if (rec.IsDataCell()) expand = rules::kGridExpandData, tip = rules::kGridTipData;
        if (expand & ex) {
          // The delay is started once for each cell; without this test, further moves within the
          // cell could keep restarting the 200 ms timer.
          if (!GridHitTestRecord::IsSameCell(m_tip, rec, false, false, false)) {
            m_tip = rec;
            ShowCellExpand(rec, 200);
          }
        } else if (tip & ex) {
          HideExpandWindow();
          ShowCellTooltip(rec);
        }
      }
    } else {
      if (m_wndToolTip.m_hWnd) m_wndToolTip.DelTool(this, 1);
      HideExpandWindow();
    }
  }
  if (!(ex & (rules::kGridHoverData | rules::kGridHoverOuter))) return FALSE;
  const GridHitTestRecord old = m_hover;
  if (!rec.IsEmpty() && GridHitTestRecord::IsSameCell(rec, old, false, false, false)) {
    OnHoverChanged(old, rec, FALSE, FALSE);
  } else {
    // The old cell is left before the new one is entered, so the tips of the old cell are gone by
    // the time an override hears of the new one.
    if (wasCell) OnHoverChanged(old, rec, FALSE, TRUE);
    if ((rec.IsDataCell() && (ex & rules::kGridHoverData)) ||
        (rec.IsOuterCell() && (ex & rules::kGridHoverOuter)))
      OnHoverChanged(old, rec, TRUE, FALSE);
  }
  // The new record is stored only after the notices, which compare it with the old one.
  // InvalidateRect merely queues the painting, so PaintOrHitTestCell finds the new hover when the
  // paint message arrives.
  m_hover = rec;
  // The cursor needs a second hit test with edge adjustment, which may name a neighbouring cell
  // near a border. The hover keeps the cell actually under the pointer.
  GridHitTestRecord edge(pt);
  HitTest(edge, TRUE, TRUE, FALSE);
  SetCursorForHit(edge);
  return TRUE;
}
