// The grid base window's mouse: clicks and drags that select, resizing at cell edges with its
// tracking line, and the pending cell drag.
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

// ---- Mouse -------------------------------------------------------------------------------------

int CSolGridBaseWnd::ModifierClass() const {
  // Alt wins over the other keys and gives -1. Ctrl with Shift gives both bits, which equals
  // neither single-key constant, so the callers' == tests treat that pair as a case of its own.
  if (KeyDown(VK_MENU)) return -1;
  const bool c = KeyDown(VK_CONTROL), s = KeyDown(VK_SHIFT);
  return (c ? rules::kGridKeyCtrl : 0) | (s ? rules::kGridKeyShift : 0);
}

void CSolGridBaseWnd::TakeCapture() {
  if (CSolMouseCaptureSink::GetCapture() != m_hWnd) CSolMouseCaptureSink::SetCapture(m_hWnd);
}

void CSolGridBaseWnd::ReleaseOwnCapture() {
  // The test keeps the grid from ending a capture that another window holds.
  if (CSolMouseCaptureSink::GetCapture() == m_hWnd) CSolMouseCaptureSink::ReleaseCapture();
}

// Hit tests the real pointer position and sets the cursor directly. Windows sends no WM_SETCURSOR
// while the mouse is captured, so a change of tracking state has to update the cursor itself.
void CSolGridBaseWnd::RefreshCursor() {
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  GridHitTestRecord rec(pt);
  HitTest(rec, TRUE, TRUE, FALSE);
  SetCursorForHit(rec);
}

namespace {

// Which resize a record's zone starts, if any: 8 a column (index out), 9 a row.
int ResizeKind(CSolGridBaseWnd& w, const GridHitTestRecord& rec, int& index) {
  const DWORD style = w.GetScrollStyle();
  // A resize needs a resize style, a cell on both axes and a hit in one of the edge zones.
  if (!(style & rules::kGridResizeAny) || rec.m_nColumn < 0 || rec.m_nRow < 0 ||
      !(rec.m_nFlags & rules::kGridHitZones))
    return 0;
  const bool vZone = (rec.m_nFlags & (rules::kGridHitTopZone | rules::kGridHitBottomZone)) != 0;
  const bool hZone = (rec.m_nFlags & (rules::kGridHitLeftZone | rules::kGridHitRightZone)) != 0;
  int mn, mx;
  // In a data cell the row edge is tried first, so a corner resizes the row. If the style or the
  // row's limits forbid that, the column edge still gets its chance.
  if (rec.IsDataCell()) {
    if (vZone && (style & rules::kGridResizeDataRows) && w.GetRowExtentLimits(rec.m_nRow, mn, mx)) {
      index = rec.m_nRow;
      return CSolGridBaseWnd::kTrackRowResize;
    }
    if (hZone && (style & rules::kGridResizeDataColumns) && w.GetColumnExtentLimits(rec.m_nColumn, mn, mx)) {
      index = rec.m_nColumn;
      return CSolGridBaseWnd::kTrackColumnResize;
    }
    return 0;
  }
  bool rowHeader = false;
  // A header resizes along its own axis only: row headers change rows, the other outer cells
  // change columns.
  if (!rec.IsOuterCell(&rowHeader)) return 0;
  if (rowHeader && vZone && (style & rules::kGridResizeOuterRows) &&
      w.GetRowExtentLimits(rec.m_nRow, mn, mx)) {
    index = rec.m_nRow;
    return CSolGridBaseWnd::kTrackRowResize;
  }
  if (!rowHeader && hZone && (style & rules::kGridResizeOuterColumns) &&
      w.GetColumnExtentLimits(rec.m_nColumn, mn, mx)) {
    index = rec.m_nColumn;
    return CSolGridBaseWnd::kTrackColumnResize;
  }
  return 0;
}

}  // namespace

// The tracking state outranks the hit: a resize keeps its sizing cursor wherever the pointer goes,
// and the other tracking states leave the current cursor alone.
BOOL CSolGridBaseWnd::SetCursorForHit(const GridHitTestRecord& rec) {
  HCURSOR h = nullptr;
  if (m_nTrackState == kTrackColumnResize) {
    if (!m_hCursorSizeWE) m_hCursorSizeWE = ::LoadCursorW(nullptr, IDC_SIZEWE);
    h = m_hCursorSizeWE;
  } else if (m_nTrackState == kTrackRowResize) {
    if (!m_hCursorSizeNS) m_hCursorSizeNS = ::LoadCursorW(nullptr, IDC_SIZENS);
    h = m_hCursorSizeNS;
  } else if (m_nTrackState != kTrackNone) {
    return TRUE;
  } else {
    int index = 0;
    const int kind = ResizeKind(*this, rec, index);
    h = kind == kTrackColumnResize ? m_hCursorSizeWE
        : kind == kTrackRowResize  ? m_hCursorSizeNS
                                   : m_hCursorArrow;
  }
  // SetCursor with a null handle removes the pointer from the screen, hence the fallback to an
  // arrow.
  if (!h) h = m_hCursorArrow ? m_hCursorArrow : ::LoadCursorW(nullptr, IDC_ARROW);
  ::SetCursor(h);
  return TRUE;
}

BOOL CSolGridBaseWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest == HTCLIENT) {
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    GridHitTestRecord rec(pt);
    HitTest(rec, TRUE, TRUE, FALSE);
    if (SetCursorForHit(rec)) return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// nKind is 1 for a press, 0 for a release, 2 for a double click and 3 for the second notice that
// OnLButtonDown gives before a plain press selects. Releases leave the expand window alone. FALSE
// tells the caller to go on with its own handling.
BOOL CSolGridBaseWnd::OnMouseClick(int, int nKind, UINT, int, int) {
  if (nKind >= 1 && nKind <= 3 && m_wndExpand.m_hWnd) SendMessage(WM_CANCELMODE);
  return FALSE;
}

// Runs for key presses and releases alike, so either one sends WM_CANCELMODE while the expand
// window exists.
BOOL CSolGridBaseWnd::OnKeyEvent(BOOL, UINT, UINT, UINT) {
  if (m_wndExpand.m_hWnd) SendMessage(WM_CANCELMODE);
  return FALSE;
}

// Without limits for the row or column the resize is refused before any state changes, and
// OnLButtonDown goes on to treat the press as a click.
bool CSolGridBaseWnd::StartResize(const GridHitTestRecord& rec, BOOL bColumn, CPoint point) {
  int mn = 0, mx = 0;
  if (!(bColumn ? GetColumnExtentLimits(rec.m_nColumn, mn, mx) : GetRowExtentLimits(rec.m_nRow, mn, mx)))
    return false;
  m_nTrackMin = mn;
  m_nTrackMax = mx;
  m_nTrackCurrent = bColumn ? rec.m_rcInner.Width() : rec.m_rcInner.Height();
  // The record and the state must be set before the calls below: RefreshCursor picks the cursor by
  // the state, and TrackResize returns FALSE unless the state is one of the two resizes.
  m_tracking = rec;
  m_nTrackState = bColumn ? kTrackColumnResize : kTrackRowResize;
  RefreshCursor();
  TakeCapture();
  TrackResize(TRUE, FALSE, &point);
  return true;
}

// Tries the meanings of a press in a fixed order: cancel old tracking, notify OnMouseClick, start
// a resize, prepare a cell drag, then select by header, by whole row or column, or by cell. The
// first that applies ends the handling.
void CSolGridBaseWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_nTrackState != kTrackNone) {
    SendMessage(WM_CANCELMODE);
    // If the cancel did not end the tracking, the press is dropped rather than started on top of
    // it.
    if (m_nTrackState != kTrackNone) return;
  }
  if ((m_nMouseActivate == MA_ACTIVATE || m_nMouseActivate == MA_ACTIVATEANDEAT) && ::GetFocus() != m_hWnd)
    SetFocus();
  if (OnMouseClick(1, 1, nFlags, point.x, point.y)) return;
  GridHitTestRecord rec(point);
  HitTest(rec, TRUE, TRUE, FALSE);
  int index = 0;
  const int kind = ResizeKind(*this, rec, index);
  if (kind && StartResize(rec, kind == kTrackColumnResize, point)) return;
  // The first record was made to find resize edges. A press that starts no resize is hit tested
  // afresh with other options, and this record serves the rest of the method.
  rec = GridHitTestRecord(point);
  HitTest(rec, FALSE, FALSE, FALSE);
  // PrepareCellDrag may already have moved the focus and changed the selection. TRUE leaves the
  // press undecided until OnMouseMove starts the drag or OnLButtonUp makes it a click.
  if (PrepareCellDrag(rec)) {
    m_nTrackState = kTrackCellDrag;
    TakeCapture();
    return;
  }
  const DWORD style = GetScrollStyle();
  const uint32_t g = rules::GridGranularity(style);
  if (g == 0 || (rec.m_nColumn < 0 && rec.m_nRow < 0) || (rec.m_nFlags & rules::kGridAreaSides) == 0xF) {
    Default();
    return;
  }
  const int mods = ModifierClass();
  // Older ranges survive only with the multi-range style and exactly Ctrl or exactly Shift. Ctrl
  // with Shift, or Alt, clears them like a plain press.
  const BOOL bClear =
      !((style & rules::kGridMultiRange) && (mods == rules::kGridKeyCtrl || mods == rules::kGridKeyShift));
  if (mods == rules::kGridKeyPlain && OnMouseClick(1, 3, nFlags, point.x, point.y)) return;
  const int cols = GetColumnCount(), rows = GetRowCount();
  const bool shiftOnly = mods == rules::kGridKeyShift;
  bool rowHeader = false;
  // A drag starts only if the style allows both drag selection and several items along the axis in
  // question. Otherwise the press is complete once its selection is made.
  const auto startDrag = [&](int state, DWORD span) {
    if ((style & rules::kGridDragSelects) && (style & span)) {
      m_nTrackState = state;
      m_tracking = rec;
      TakeCapture();
      RefreshCursor();
    }
  };
  if (rec.IsOuterCell(&rowHeader)) {
    if (rowHeader && (style & rules::kGridRowHeaderSelects) && cols > 0 &&
        (g == rules::kGridSelectRows || (g == rules::kGridSelectCells && (style & rules::kGridMultiRow)))) {
      const bool left = rec.GetHorzSide() < 0;
      // The range runs towards the clicked header, so left may exceed right. With 5 columns, a
      // left header at row 3 gives (4, 3, 0, 3) and a right one (0, 3, 4, 3). Top stays the anchor
      // row, and bottom is the end that moves.
      CRect range(left ? cols - 1 : 0, rec.m_nRow, left ? 0 : cols - 1, rec.m_nRow);
      // Shift moves the end of the last range and keeps its anchor: rows 2 to 5 with a press on
      // row 8 become 2 to 8, and a press on row 0 gives 2 to 0, a backward range. No drag follows.
      if (shiftOnly && (style & rules::kGridMultiRow) && !m_ranges.empty()) {
        CRect last = ToCRect(m_ranges.back());
        if (last.bottom != rec.m_nRow) {
          last.bottom = rec.m_nRow;
          SetFocusCell(nullptr, CPoint(m_ptFocus.x, rec.m_nRow), FALSE, FALSE, FALSE, FALSE);
          ReplaceSelectionRange(int(m_ranges.size()) - 1, last, TRUE);
          EnsureRowVisible(rec.m_nRow, TRUE);
        }
        return;
      }
      // With the focus-follows-range style the focus is not set here. Otherwise it moves to the
      // pressed row and keeps its column.
      if (!(style & rules::kGridFocusFollowsRange))
        SetFocusCell(nullptr, CPoint(m_ptFocus.x, rec.m_nRow), FALSE, FALSE, FALSE, FALSE);
      SelectRange(range, bClear, FALSE, TRUE);
      EnsureRowVisible(rec.m_nRow, TRUE);
      startDrag(kTrackRowHeaders, rules::kGridMultiRow);
      return;
    }
    if (!rowHeader && (style & rules::kGridColumnHeaderSelects) && rows > 0 &&
        (g == rules::kGridSelectColumns ||
         (g == rules::kGridSelectCells && (style & rules::kGridMultiColumn)))) {
      const bool top = rec.GetVertSide() < 0;
      // Mirrors the row headers: with 10 rows, a top header at column 2 gives (2, 9, 2, 0). Here
      // left is the anchor column and right the moving end.
      CRect range(rec.m_nColumn, top ? rows - 1 : 0, rec.m_nColumn, top ? 0 : rows - 1);
      if (shiftOnly && (style & rules::kGridMultiColumn) && !m_ranges.empty()) {
        CRect last = ToCRect(m_ranges.back());
        if (last.right != rec.m_nColumn) {
          last.right = rec.m_nColumn;
          SetFocusCell(nullptr, CPoint(rec.m_nColumn, m_ptFocus.y), FALSE, FALSE, FALSE, FALSE);
          ReplaceSelectionRange(int(m_ranges.size()) - 1, last, TRUE);
          EnsureColumnVisible(rec.m_nColumn, TRUE);
        }
        return;
      }
      if (!(style & rules::kGridFocusFollowsRange))
        SetFocusCell(nullptr, CPoint(rec.m_nColumn, m_ptFocus.y), FALSE, FALSE, FALSE, FALSE);
      SelectRange(range, bClear, FALSE, TRUE);
      EnsureColumnVisible(rec.m_nColumn, TRUE);
      startDrag(kTrackColumnHeaders, rules::kGridMultiColumn);
      return;
    }
    Default();
    return;
  }
  if (!rec.IsDataCell()) {
    Default();
    return;
  }
  const CPoint cell(rec.m_nColumn, rec.m_nRow);
  if (g == rules::kGridSelectColumns || g == rules::kGridSelectRows) {
    const bool byColumns = g == rules::kGridSelectColumns;
    const DWORD span = byColumns ? rules::kGridMultiColumn : rules::kGridMultiRow;
    // With cell drag enabled, PrepareCellDrag has already applied a plain press, and a Ctrl press
    // on a cell now selected. Returning keeps the same press from being applied twice.
    if ((style & span) && IsCellDragEnabled()) {
      if (mods == rules::kGridKeyPlain) return;
      if (mods == rules::kGridKeyCtrl && !bClear && IsCellSelected(cell.x, cell.y)) return;
    }
    if (shiftOnly && (style & span) && !m_ranges.empty()) {
      CRect last = ToCRect(m_ranges.back());
      (byColumns ? last.right : last.bottom) = byColumns ? cell.x : cell.y;
      SetFocusCell(nullptr, cell, FALSE, FALSE, FALSE, FALSE);
      ReplaceSelectionRange(int(m_ranges.size()) - 1, last, TRUE);
      byColumns ? EnsureColumnVisible(cell.x, TRUE) : EnsureRowVisible(cell.y, TRUE);
      return;
    }
    if (!(style & rules::kGridFocusFollowsRange)) SetFocusCell(nullptr, cell, FALSE, FALSE, FALSE, FALSE);
    // The lower bound of 0 keeps the range's end from becoming -1 when the other axis counts no
    // items.
    SelectRange(byColumns ? CRect(cell.x, 0, cell.x, std::max(rows - 1, 0))
                          : CRect(0, cell.y, std::max(cols - 1, 0), cell.y),
                bClear, FALSE, TRUE);
    byColumns ? EnsureColumnVisible(cell.x, TRUE) : EnsureRowVisible(cell.y, TRUE);
    startDrag(byColumns ? kTrackColumns : kTrackRows, span);
    return;
  }
  // Cells.
  if (bClear) {
    // A clearing press goes through SetFocusCell alone; no range call follows it here.
    SetFocusCell(nullptr, cell, TRUE, TRUE, TRUE, TRUE);
  } else {
    const DWORD spans = style & (rules::kGridMultiRow | rules::kGridMultiColumn);
    if (spans && IsCellDragEnabled()) {
      if (mods == rules::kGridKeyPlain) return;
      if (mods == rules::kGridKeyCtrl && IsCellSelected(cell.x, cell.y)) return;
    }
    if (shiftOnly && spans && !m_ranges.empty()) {
      CRect last = ToCRect(m_ranges.back());
      const CRect before = last;
      // Only the axes that may span several items are extended. With multi-row alone, a range from
      // (2, 1) to (2, 4) and a press on (5, 7) give (2, 1) to (2, 7).
      if (style & rules::kGridMultiRow) last.bottom = cell.y;
      if (style & rules::kGridMultiColumn) last.right = cell.x;
      // An unchanged range ends the press here, before the focus moves or a drag starts.
      if (last == before) return;
      SetFocusCell(nullptr, cell, FALSE, FALSE, FALSE, FALSE);
      ReplaceSelectionRange(int(m_ranges.size()) - 1, last, TRUE);
    } else {
      if (!(style & rules::kGridFocusFollowsRange)) SetFocusCell(nullptr, cell, TRUE, TRUE, FALSE, FALSE);
      SelectAtCell(cell, FALSE, FALSE, TRUE);
    }
  }
  if (style & rules::kGridDragSelects) {
    const bool r = (style & rules::kGridMultiRow) != 0, c = (style & rules::kGridMultiColumn) != 0;
    // The allowed spans pick the drag: both give a free block, one gives a drag along that axis,
    // and neither gives no tracking at all.
    const int state = r && c ? kTrackCells : r ? kTrackCellRows : c ? kTrackCellColumns : kTrackNone;
    if (state != kTrackNone) {
      m_nTrackState = state;
      m_tracking = rec;
      TakeCapture();
      RefreshCursor();
    }
  }
}

// Moves the end of the last range to the item under the pointer, by the rule of the current
// tracking state. A point that the state does not accept leaves the selection as it was. The early
// return is needed because back() on an empty list is undefined.
void CSolGridBaseWnd::ExtendDrag(CPoint point) {
  if (m_ranges.empty()) return;
  GridHitTestRecord rec(point);
  HitTest(rec, FALSE, FALSE, FALSE);
  const DWORD style = GetScrollStyle();
  CRect last = ToCRect(m_ranges.back());
  const CRect before = last;
  bool rowHeader = false;
  const bool outer = rec.IsOuterCell(&rowHeader);
  const bool followFocus = !(style & rules::kGridFocusFollowsRange);
  CPoint focus = m_ptFocus;
  switch (m_nTrackState) {
    case kTrackRowHeaders:
    case kTrackRows:
      // A header drag counts only while the pointer is over row headers, a row drag only over data
      // cells.
      if (!(m_nTrackState == kTrackRowHeaders ? (outer && rowHeader && GetColumnCount() > 0)
                                              : rec.IsDataCell()) ||
          rec.m_nRow < 0)
        return;
      last.bottom = rec.m_nRow;
      // Without multi-row the anchor moves along with the end, so the range stays one row high.
      if (!(style & rules::kGridMultiRow)) last.top = rec.m_nRow;
      focus =
          CPoint(m_nTrackState == kTrackRows && rec.m_nColumn >= 0 ? rec.m_nColumn : m_ptFocus.x, rec.m_nRow);
      break;
    case kTrackColumnHeaders:
    case kTrackColumns:
      if (!(m_nTrackState == kTrackColumnHeaders ? (outer && !rowHeader && GetRowCount() > 0)
                                                 : rec.IsDataCell()) ||
          rec.m_nColumn < 0)
        return;
      last.right = rec.m_nColumn;
      if (!(style & rules::kGridMultiColumn)) last.left = rec.m_nColumn;
      focus =
          CPoint(rec.m_nColumn, m_nTrackState == kTrackColumns && rec.m_nRow >= 0 ? rec.m_nRow : m_ptFocus.y);
      break;
    case kTrackCellRows:
      // Dragging cells along one axis also accepts that axis's headers, since only the row is read
      // from the hit.
      if (!(rec.IsDataCell() || (outer && rowHeader)) || rec.m_nRow < 0) return;
      last.bottom = rec.m_nRow;
      focus = CPoint(m_ptFocus.x, rec.m_nRow);
      break;
    case kTrackCellColumns:
      if (!(rec.IsDataCell() || (outer && !rowHeader)) || rec.m_nColumn < 0) return;
      last.right = rec.m_nColumn;
      focus = CPoint(rec.m_nColumn, m_ptFocus.y);
      break;
    case kTrackCells:
      if (!rec.IsDataCell()) return;
      last.right = rec.m_nColumn;
      last.bottom = rec.m_nRow;
      focus = CPoint(rec.m_nColumn, rec.m_nRow);
      break;
    default:
      return;
  }
  // Moves within the same item end here, so the focus and selection calls run only when the range
  // changes.
  if (last == before) return;
  if (followFocus) SetFocusCell(nullptr, focus, FALSE, FALSE, FALSE, FALSE);
  SelectRange(last, FALSE, TRUE, TRUE);
}

// The tracking state decides what a move means: hovering, resizing, waiting for a cell drag, or
// extending a selection.
void CSolGridBaseWnd::OnMouseMove(UINT nFlags, CPoint point) {
  switch (m_nTrackState) {
    case kTrackNone: {
      // With the mouse captured, moves arrive even when the pointer is over another window. The
      // hover ends then, unless that window is the grid's own tooltip or expand window.
      if (CSolMouseCaptureSink::GetCapture() == m_hWnd) {
        CPoint screen = point;
        ClientToScreen(&screen);
        const HWND under = ::WindowFromPoint(screen);
        if (under != m_hWnd && under != m_wndToolTip.m_hWnd && under != m_wndExpand.m_hWnd) {
          CancelHover(TRUE);
          return;
        }
      }
      if (!UpdateHover(&point)) CWnd::OnMouseMove(nFlags, point);
      return;
    }
    case kTrackColumnResize:
    case kTrackRowResize:
      TrackResize(FALSE, FALSE, &point);
      return;
    case kTrackCellDrag: {
      GridHitTestRecord rec(point);
      HitTest(rec, FALSE, FALSE, FALSE);
      const CSize d = GetDragStartDistance();
      // Leaving the cell starts the drag at once; inside it, either axis must exceed the distance.
      // With a distance of 4, a move of 4 pixels still waits and one of 5 starts.
      if (GridHitTestRecord::IsSameCell(rec, m_dragStart, false, false, false) &&
          std::abs(point.x - m_dragStart.m_pt.x) <= d.cx && std::abs(point.y - m_dragStart.m_pt.y) <= d.cy)
        return;
      // The capture taken at the press is given up before OnCellDragStart takes over.
      ReleaseOwnCapture();
      OnCellDragStart(m_dragStart);
      return;
    }
    default:
      ExtendDrag(point);
      return;
  }
}

void CSolGridBaseWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  // The button came up before the drag began, so the press was a click after all, and its
  // selection is settled from m_dragStart, the cell that was pressed.
  if (IsCellDragEnabled() && m_nTrackState == kTrackCellDrag) {
    SendMessage(WM_CANCELMODE);
    const GridHitTestRecord& rec = m_dragStart;
    const int mods = ModifierClass();
    const CPoint cell(rec.m_nColumn, rec.m_nRow);
    // The press kept a selection that already held this cell, so that it could be dragged whole. A
    // plain click now reduces it to the cell.
    if (mods == rules::kGridKeyPlain) {
      SetFocusCell(nullptr, cell, FALSE, FALSE, FALSE, FALSE);
      SelectAtCell(cell, TRUE, FALSE, TRUE);
    } else if (mods == rules::kGridKeyCtrl && (GetScrollStyle() & rules::kGridMultiRange) &&
               IsCellSelected(cell.x, cell.y)) {
      SelectAtCell(cell, FALSE, FALSE, TRUE);
      EnsureColumnVisible(cell.x, TRUE);
      EnsureRowVisible(cell.y, TRUE);
    }
    return;
  }
  if (m_nTrackState != kTrackNone) {
    // Other tracking ends through WM_CANCELMODE, and OnMouseClick gets no release notice for it.
    SendMessage(WM_CANCELMODE);
    return;
  }
  if (!OnMouseClick(1, 0, nFlags, point.x, point.y)) Default();
}

void CSolGridBaseWnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (!OnMouseClick(1, 2, nFlags, point.x, point.y)) Default();
}

// Shared by the right button (2) and the middle one (4). During tracking such an event only
// cancels, and is reported to nobody.
void CSolGridBaseWnd::OtherButton(int nButton, int nKind, UINT nFlags, CPoint point) {
  if (m_nTrackState != kTrackNone) {
    SendMessage(WM_CANCELMODE);
    return;
  }
  if (!OnMouseClick(nButton, nKind, nFlags, point.x, point.y)) Default();
}

void CSolGridBaseWnd::OnRButtonDown(UINT f, CPoint p) { OtherButton(2, 1, f, p); }
void CSolGridBaseWnd::OnRButtonUp(UINT f, CPoint p) { OtherButton(2, 0, f, p); }
void CSolGridBaseWnd::OnRButtonDblClk(UINT f, CPoint p) { OtherButton(2, 2, f, p); }
void CSolGridBaseWnd::OnMButtonDown(UINT f, CPoint p) { OtherButton(4, 1, f, p); }
void CSolGridBaseWnd::OnMButtonUp(UINT f, CPoint p) { OtherButton(4, 0, f, p); }
void CSolGridBaseWnd::OnMButtonDblClk(UINT f, CPoint p) { OtherButton(4, 2, f, p); }

// Returns TRUE when the press should wait as a possible drag. Shift and Alt presses are refused,
// as is a point outside the data cells. On the other paths the focus moves to the cell, and the
// selection may change, whatever the answer.
BOOL CSolGridBaseWnd::PrepareCellDrag(const GridHitTestRecord& rec) {
  const int mods = ModifierClass();
  if (!IsCellDragEnabled() || !rec.IsDataCell() || mods < 0 || (mods & rules::kGridKeyShift) ||
      rules::GridGranularity(GetScrollStyle()) == 0)
    return FALSE;
  m_dragStart = rec;
  const CPoint cell(rec.m_nColumn, rec.m_nRow);
  SetFocusCell(nullptr, cell, FALSE, FALSE, FALSE, TRUE);
  // A selected cell keeps the whole selection, so that a drag can carry more than the pressed
  // cell.
  if (IsCellSelected(cell.x, cell.y)) return TRUE;
  const bool ctrl = mods == rules::kGridKeyCtrl;
  const bool spans = (GetScrollStyle() & (rules::kGridMultiRow | rules::kGridMultiColumn)) != 0;
  SelectAtCell(cell, !(ctrl && spans), FALSE, TRUE);
  // A Ctrl press that has just selected its cell is complete and starts no drag. A plain one may
  // drag, provided that something is now selected.
  return !ctrl && !m_ranges.empty();
}

// ---- Resizing ----------------------------------------------------------------------------------

void CSolGridBaseWnd::InvertTrackLine(int nExtent) {
  if (!m_hWnd || !::IsWindow(m_hWnd) || !m_hHalftone) return;
  const bool column = m_nTrackState == kTrackColumnResize;
  const CRect& c = m_tracking.m_rcInner;
  GetDataRect();
  CRect line;
  if (column) {
    // The line lies on the cell's last pixel: with the left edge at 100, an extent of 60 draws at
    // 159. Extent 0 marks the pixel before the cell, at 99, except for column 0, which uses its
    // own left edge.
    const int x = (m_tracking.m_nColumn == 0 && nExtent == 0) ? c.left : c.left + nExtent - 1;
    // The line crosses the header areas too, where they are not empty.
    const int top = m_rcTop.IsRectEmpty() ? m_rcData.top : m_rcTop.top;
    const int bottom = m_rcBottom.IsRectEmpty() ? m_rcData.bottom : m_rcBottom.bottom;
    line = CRect(x, top, x + 1, bottom);
  } else {
    const int y = (m_tracking.m_nRow == 0 && nExtent == 0) ? c.top : c.top + nExtent - 1;
    const int left = m_rcLeft.IsRectEmpty() ? m_rcData.left : m_rcLeft.left;
    const int right = m_rcRight.IsRectEmpty() ? m_rcData.right : m_rcRight.right;
    line = CRect(left, y, right, y + 1);
  }
  // DCX_LOCKWINDOWUPDATE allows drawing even while LockWindowUpdate holds the window.
  const HDC hdc =
      ::GetDCEx(m_hWnd, nullptr, DCX_CACHE | DCX_CLIPCHILDREN | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  if (!hdc) return;
  // PATINVERT inverts with the brush, so drawing the same line a second time restores the pixels.
  // The erasing in AbandonResize and TrackResize depends on this.
  const HGDIOBJ old = ::SelectObject(hdc, m_hHalftone);
  ::PatBlt(hdc, line.left, line.top, line.Width(), line.Height(), PATINVERT);
  ::SelectObject(hdc, old);
  ::ReleaseDC(m_hWnd, hdc);
}

// Erases the fixed line and the moving one by inverting them again. The flag matters, since
// inverting lines that are not shown would draw them. The tracking state and record must still be
// in place, because InvertTrackLine works out the position from them.
void CSolGridBaseWnd::AbandonResize() {
  if (!m_bLineShown) return;
  InvertTrackLine(0);
  InvertTrackLine(m_nLineExtent);
  m_bLineShown = false;
}

// Serves the start, each move and the end of a resize. In live mode each new extent is applied at
// once; otherwise only the line moves, and the extent is applied at the end.
BOOL CSolGridBaseWnd::TrackResize(BOOL bStart, BOOL bFinish, const CPoint* pPoint) {
  const bool column = m_nTrackState == kTrackColumnResize;
  if (!column && m_nTrackState != kTrackRowResize) return FALSE;
  const bool live =
      (GetScrollStyle() & (column ? rules::kGridLiveColumnResize : rules::kGridLiveRowResize)) != 0;
  const CRect& c = m_tracking.m_rcInner;
  const int index = column ? m_tracking.m_nColumn : m_tracking.m_nRow;
  if (bFinish) {
    // Every end of a resize erases its lines, once.
    AbandonResize();
    // Live mode has applied its last extent already, and an unchanged size needs no call.
    if (m_nTrackCurrent != (column ? c.Width() : c.Height()) && !live)
      ApplyTrackedExtent(column, index, m_nTrackCurrent);
    return TRUE;
  }
  CPoint pt;
  if (pPoint) {
    pt = *pPoint;
  } else {
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
  }
  // Keeps the gap between the pointer and the cell's far edge, so the edge does not jump to the
  // pointer. For a cell from 100 to 160 grabbed at 157 the gap is 3; with the pointer at 177 the
  // extent is 177 - (100 - 3) = 80.
  if (bStart) m_ptGrab = CPoint(c.right - pt.x, c.bottom - pt.y);
  const int64_t raw =
      column ? int64_t(pt.x) - (int64_t(c.left) - m_ptGrab.x) : int64_t(pt.y) - (int64_t(c.top) - m_ptGrab.y);
  // std::clamp needs its lower bound not to exceed the upper. If the maximum is below the minimum,
  // the minimum is used for both.
  const int extent = int(std::clamp<int64_t>(raw, m_nTrackMin, std::max(m_nTrackMin, m_nTrackMax)));
  if (bStart) {
    CancelHover(FALSE);
    // Pending painting is finished before a line is drawn. Painting over an inverted line later
    // would make the second inversion leave a mark instead of erasing it.
    UpdateWindow();
    RefreshCursor();
    if (!live) {
      // Two lines appear: a fixed one at the cell's near edge and one that follows the pointer.
      InvertTrackLine(0);
      InvertTrackLine(extent);
      m_bLineShown = true;
      m_nLineExtent = extent;
      m_nTrackCurrent = extent;
      return TRUE;
    }
    if (extent == m_nTrackCurrent) return TRUE;
  } else {
    if (extent == m_nTrackCurrent) return TRUE;
    if (!live) {
      // The old line is erased at the extent it was drawn with, and only then is the new extent
      // stored.
      InvertTrackLine(m_nLineExtent);
      InvertTrackLine(extent);
      m_nLineExtent = extent;
      m_nTrackCurrent = extent;
      return TRUE;
    }
  }
  m_nTrackCurrent = extent;
  ApplyTrackedExtent(column, index, extent);
  return TRUE;
}
