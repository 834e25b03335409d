// The grid base window's geometry: counts and extents, inserts and removals, scrolling, the
// nine areas, visible ranges, cell rectangles and items brought into view.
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

// ---- Counts and extents ------------------------------------------------------------------------

namespace {

// Returns the count from before the call in either case. A negative nCount stores nothing, which
// makes it a plain read.
int StoreCount(int& field, int nCount) {
  const int old = field;
  if (nCount >= 0) field = nCount;
  return old;
}

}  // namespace

int CSolGridBaseWnd::SetLeftOuterColumnCount(int nCount, BOOL bRedraw) {
  const int old = StoreCount(m_nLeftOuterColumns, nCount);
  // The outer columns take their width from the data area, so the cached layout is no longer
  // right. It is emptied here and not left to UpdateScrollBars, because that call is skipped
  // without bRedraw or before the window exists.
  m_rcData.SetRectEmpty();
  // The bars come first: they can change the scroll position and the client space that the redraw
  // then uses.
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}
int CSolGridBaseWnd::SetRightOuterColumnCount(int nCount, BOOL bRedraw) {
  const int old = StoreCount(m_nRightOuterColumns, nCount);
  m_rcData.SetRectEmpty();
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}
int CSolGridBaseWnd::SetTopOuterRowCount(int nCount, BOOL bRedraw) {
  const int old = StoreCount(m_nTopOuterRows, nCount);
  // Outer rows take height from the data area in the same way as outer columns take width.
  m_rcData.SetRectEmpty();
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}
int CSolGridBaseWnd::SetBottomOuterRowCount(int nCount, BOOL bRedraw) {
  const int old = StoreCount(m_nBottomOuterRows, nCount);
  m_rcData.SetRectEmpty();
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}

int CSolGridBaseWnd::GetOuterColumnExtent(BOOL bNearSide, int nIndex, BOOL bZeroWhenEmpty) {
  // Outer columns run beside the data rows, so with no rows they can collapse to nothing. The test
  // is for exactly 0: an unlimited axis has the count -1 and keeps its headers.
  if (bZeroWhenEmpty && GetRowCount() == 0) return 0;
  const auto& m = m_outerExtents[bNearSide ? 0 : 1];
  const auto it = m.find(nIndex);
  // The default is read at lookup and not stored, so an outer column without its own extent
  // follows SetDefaultColumnExtent.
  return it != m.end() ? it->second : GetDefaultColumnExtent();
}

int CSolGridBaseWnd::GetOuterRowExtent(BOOL bNearSide, int nIndex, BOOL bZeroWhenEmpty) {
  // The axes cross here as well: a header row has nothing to stand above when there are no
  // columns.
  if (bZeroWhenEmpty && GetColumnCount() == 0) return 0;
  const auto& m = m_outerExtents[bNearSide ? 2 : 3];
  const auto it = m.find(nIndex);
  return it != m.end() ? it->second : GetDefaultRowExtent();
}

void CSolGridBaseWnd::SetOuterColumnExtent(BOOL bNearSide, int nIndex, int nExtent) {
  // A negative extent is stored as 0. That is a real entry, which hides the column, and not a
  // return to the default; only ResetOuterExtents removes entries.
  m_outerExtents[bNearSide ? 0 : 1][nIndex] = std::max(nExtent, 0);
  m_rcData.SetRectEmpty();
}

void CSolGridBaseWnd::SetOuterRowExtent(BOOL bNearSide, int nIndex, int nExtent) {
  m_outerExtents[bNearSide ? 2 : 3][nIndex] = std::max(nExtent, 0);
  m_rcData.SetRectEmpty();
}

void CSolGridBaseWnd::ResetOuterExtents(BOOL bLeft, BOOL bRight, BOOL bTop, BOOL bBottom) {
  // The order must match the indexes of m_outerExtents: left, right, top, bottom. A cleared side
  // goes back to the default extent, not to zero.
  const BOOL which[4] = {bLeft, bRight, bTop, bBottom};
  for (int i = 0; i < 4; ++i)
    if (which[i]) m_outerExtents[i].clear();
  m_rcData.SetRectEmpty();
}

int CSolGridBaseWnd::SetColumnCount(int nCount, BOOL bRedraw) {
  const int old = m_nColumnCount;
  // A count that the rule refuses changes nothing and redraws nothing. The caller gets the current
  // count back, the same as after a successful call, so the result does not tell whether the count
  // was taken.
  if (!rules::IsValidGridCount(nCount)) return old;
  if (nCount != old) {
    // The count is stored before the mode changes. ModifyScrollStyle corrects a count that
    // disagrees with the mode, so a mode change that runs through it must already find the new
    // count.
    m_nColumnCount = nCount;
    // Count and mode are switched as a pair. Going from 100 to -1 makes the axis virtual; going
    // from -1 to 100 brings back m_nDefaultHorzMode. From 100 to 50 the mode is left as the caller
    // had it.
    if (nCount == -1)
      SetHorzScrollMode(rules::kScrollVirtual, FALSE);
    else if (GetHorzScrollMode() == rules::kScrollVirtual)
      SetHorzScrollMode(m_nDefaultHorzMode, FALSE);
    m_rcData.SetRectEmpty();
  }
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}

int CSolGridBaseWnd::SetRowCount(int nCount, BOOL bRedraw) {
  const int old = m_nRowCount;
  if (!rules::IsValidGridCount(nCount)) return old;
  if (nCount != old) {
    // As with columns, the count goes in first, so that the mode change below finds the pair
    // already matching.
    m_nRowCount = nCount;
    if (nCount == -1)
      SetVertScrollMode(rules::kScrollVirtual, FALSE);
    else if (GetVertScrollMode() == rules::kScrollVirtual)
      SetVertScrollMode(m_nDefaultVertMode, FALSE);
    m_rcData.SetRectEmpty();
  }
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}

DWORD CSolGridBaseWnd::ModifyScrollStyle(DWORD dwAdd, DWORD dwRemove, BOOL bUpdate) {
  // The base is told not to update yet. The counts may still contradict the new mode at this
  // point, and bars computed from them would be wrong.
  const DWORD old = CSolScrollItemWnd::ModifyScrollStyle(dwAdd, dwRemove, FALSE);
  // Entering the virtual mode replaces a finite count with -1, and leaving it gives 0, since the
  // earlier number is not kept. A grid of 100 columns switched to virtual and back therefore has 0
  // columns until SetColumnCount is called.
  if (GetHorzScrollMode() != rules::kScrollVirtual && m_nColumnCount == -1) m_nColumnCount = 0;
  if (GetHorzScrollMode() == rules::kScrollVirtual && m_nColumnCount >= 0) m_nColumnCount = -1;
  if (GetVertScrollMode() != rules::kScrollVirtual && m_nRowCount == -1) m_nRowCount = 0;
  if (GetVertScrollMode() == rules::kScrollVirtual && m_nRowCount >= 0) m_nRowCount = -1;
  m_rcData.SetRectEmpty();
  if (bUpdate && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}

BOOL CSolGridBaseWnd::InsertColumns(int nPosition, int nCount, BOOL bRedraw) {
  // The rule shifts copies of the focus column and the ranges, so a refused insert returns FALSE
  // with the grid untouched.
  int focus = m_ptFocus.x;
  auto ranges = m_ranges;
  const rules::GridInsertResult r =
      rules::GridInsertItems(m_nColumnCount, GetHorzScrollMode(), nPosition, nCount, true, focus, ranges);
  if (!r.ok) return FALSE;
  // Inserting no columns at an acceptable position succeeds but leaves hover, focus and selection
  // alone.
  if (nCount > 0) {
    // The hover is dropped while the old indexes still hold; afterwards its record could name a
    // column that has moved.
    CancelHover(TRUE);
    m_nColumnCount = r.newCount;
    CPoint f = m_ptFocus;
    f.x = focus;
    // The new count is already stored, so the shifted focus is a valid column. The ranges are
    // assigned after this call, so that whatever it does to the selection is replaced by the
    // shifted ranges.
    if (f != m_ptFocus) SetFocusCell(nullptr, f, FALSE, FALSE, FALSE, FALSE);
    m_ranges = ranges;
  }
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return TRUE;
}

BOOL CSolGridBaseWnd::InsertRows(int nPosition, int nCount, BOOL bRedraw) {
  // Only the row coordinate of the focus is passed and shifted; the column stays as it was.
  int focus = m_ptFocus.y;
  auto ranges = m_ranges;
  const rules::GridInsertResult r =
      rules::GridInsertItems(m_nRowCount, GetVertScrollMode(), nPosition, nCount, false, focus, ranges);
  if (!r.ok) return FALSE;
  if (nCount > 0) {
    CancelHover(TRUE);
    m_nRowCount = r.newCount;
    CPoint f = m_ptFocus;
    f.y = focus;
    if (f != m_ptFocus) SetFocusCell(nullptr, f, FALSE, FALSE, FALSE, FALSE);
    m_ranges = ranges;
  }
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return TRUE;
}

int CSolGridBaseWnd::RemoveColumns(int nPosition, int nCount, BOOL bRedraw) {
  // Unlike an insert, a removal hands over the whole focus point, so the rule may change both
  // coordinates.
  kv::toolkit::IntPoint focus{m_ptFocus.x, m_ptFocus.y};
  auto ranges = m_ranges;
  const int n =
      rules::GridRemoveItems(m_nColumnCount, GetHorzScrollMode(), nPosition, nCount, true, focus, ranges);
  // A negative result means that the removal was refused. The caller sees 0 columns removed, and
  // nothing has changed.
  if (n < 0) return 0;
  CancelHover(TRUE);
  m_nColumnCount -= n;
  if (CPoint(focus.x, focus.y) != m_ptFocus)
    SetFocusCell(nullptr, CPoint(focus.x, focus.y), FALSE, FALSE, FALSE, FALSE);
  // With no column left there is nothing that a range could cover, so the selection is cleared
  // through ClearSelection instead of storing what remains of the copy.
  if (m_nColumnCount == 0)
    ClearSelection(FALSE, FALSE);
  else
    m_ranges = ranges;
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return n;
}

int CSolGridBaseWnd::RemoveRows(int nPosition, int nCount, BOOL bRedraw) {
  kv::toolkit::IntPoint focus{m_ptFocus.x, m_ptFocus.y};
  auto ranges = m_ranges;
  const int n =
      rules::GridRemoveItems(m_nRowCount, GetVertScrollMode(), nPosition, nCount, false, focus, ranges);
  if (n < 0) return 0;
  // The order is the same as in RemoveColumns: hover, count, focus, then ranges, each step relying
  // on the one before.
  CancelHover(TRUE);
  m_nRowCount -= n;
  if (CPoint(focus.x, focus.y) != m_ptFocus)
    SetFocusCell(nullptr, CPoint(focus.x, focus.y), FALSE, FALSE, FALSE, FALSE);
  if (m_nRowCount == 0)
    ClearSelection(FALSE, FALSE);
  else
    m_ranges = ranges;
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return n;
}

int CSolGridBaseWnd::SetDefaultColumnExtent(int nExtent, BOOL bRedraw) {
  const int old = m_nDefaultColumnExtent;
  m_nDefaultColumnExtent = std::max(nExtent, 0);
  // Outer columns without an extent of their own use this default, so changing it moves the edges
  // of the data area too.
  m_rcData.SetRectEmpty();
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}

int CSolGridBaseWnd::SetDefaultRowExtent(int nExtent, BOOL bRedraw) {
  const int old = m_nDefaultRowExtent;
  m_nDefaultRowExtent = std::max(nExtent, 0);
  m_rcData.SetRectEmpty();
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}

int CSolGridBaseWnd::GetColumnExtent(int, int& nBefore, int& nAfter) {
  // Zero margins make the inner rectangle equal to the outer one. Every column has the same extent
  // until a derived grid answers by index.
  nBefore = nAfter = 0;
  return GetDefaultColumnExtent();
}

int CSolGridBaseWnd::GetRowExtent(int, int& nBefore, int& nAfter) {
  nBefore = nAfter = 0;
  return GetDefaultRowExtent();
}

int CSolGridBaseWnd::GetColumnsWidth(int nCount) { return rules::GridItemsExtent(ColumnAxis(*this), nCount); }
int CSolGridBaseWnd::GetRowsHeight(int nCount) { return rules::GridItemsExtent(RowAxis(*this), nCount); }

BOOL CSolGridBaseWnd::GetColumnExtentLimits(int, int& nMin, int& nMax) {
  // The range is 0 to 32767, the same for every column; a column may be sized down to nothing.
  nMin = 0;
  nMax = 0x7FFF;
  return TRUE;
}

BOOL CSolGridBaseWnd::GetRowExtentLimits(int, int& nMin, int& nMax) {
  nMin = 0;
  nMax = 0x7FFF;
  return TRUE;
}

void CSolGridBaseWnd::GetResizeZones(int zones[4]) { std::copy(m_resizeZones, m_resizeZones + 4, zones); }

// ---- Scrolling and layout ----------------------------------------------------------------------

CSize CSolGridBaseWnd::GetItemSize() { return CSize(GetDefaultColumnExtent(), GetDefaultRowExtent()); }

CSize CSolGridBaseWnd::GetScrollTotalSize() {
  return CSize(rules::GridScrollTotal(ColumnAxis(*this)), rules::GridScrollTotal(RowAxis(*this)));
}

CSize CSolGridBaseWnd::GetItemsPerPage(int nDirection) {
  const CRect d = GetDataRect();
  const CPoint pos = GetScrollPosPair();
  CSize n(0, 0);
  const int hMode = GetHorzScrollMode(), vMode = GetVertScrollMode();
  // In pixel mode a page is simply the width of the data area, and nDirection has no effect. In
  // the item modes the number of items depends on where the page starts, as extents can differ. An
  // axis that does not scroll keeps 0.
  if (hMode == rules::kScrollPixels)
    n.cx = std::max<LONG>(d.Width(), 0);
  else if (hMode != rules::kScrollNone)
    n.cx = rules::GridItemsPerPage(ColumnAxis(*this), pos.x, d.Width(), nDirection);
  if (vMode == rules::kScrollPixels)
    n.cy = std::max<LONG>(d.Height(), 0);
  else if (vMode != rules::kScrollNone)
    n.cy = rules::GridItemsPerPage(RowAxis(*this), pos.y, d.Height(), nDirection);
  return n;
}

CRect& CSolGridBaseWnd::CalcClientLayout(CRect& rc, BOOL bDoLayout, const RECT* pRectClient) {
  // The base takes its own share of rc first, so the outer rows and columns are cut from what is
  // left.
  CSolScrollItemWnd::CalcClientLayout(rc, bDoLayout, pRectClient);
  std::vector<int> e;
  // The vector is shared by the four calls and cleared by each. Counts above kGridMaxOuterItems
  // are cut off here, and GetCellRect applies the same limit, so both agree on which outer items
  // exist.
  const auto sum = [&](int n, auto get) {
    e.clear();
    for (int i = 0; i < n && i < rules::kGridMaxOuterItems; ++i) e.push_back(get(i));
    return rules::SumGridExtents(e);
  };
  // The last TRUE lets a band collapse when the other axis is empty. With two header rows, one at
  // the default 24 and one set to 40, the top band is 64 high, but 0 when there are no columns.
  const int top = sum(GetTopOuterRowCount(), [&](int i) { return GetOuterRowExtent(TRUE, i, TRUE); });
  const int bottom = sum(GetBottomOuterRowCount(), [&](int i) { return GetOuterRowExtent(FALSE, i, TRUE); });
  const int left = sum(GetLeftOuterColumnCount(), [&](int i) { return GetOuterColumnExtent(TRUE, i, TRUE); });
  const int right =
      sum(GetRightOuterColumnCount(), [&](int i) { return GetOuterColumnExtent(FALSE, i, TRUE); });
  const rules::GridAreas a = rules::CalcGridAreas(ToInt(rc), top, bottom, left, right);
  m_rcTop = ToCRect(a.top);
  m_rcBottom = ToCRect(a.bottom);
  m_rcLeft = ToCRect(a.left);
  m_rcRight = ToCRect(a.right);
  m_rcTopLeft = ToCRect(a.topLeft);
  m_rcTopRight = ToCRect(a.topRight);
  m_rcBottomLeft = ToCRect(a.bottomLeft);
  m_rcBottomRight = ToCRect(a.bottomRight);
  m_rcData = ToCRect(a.data);
  rc = m_rcData;
  return rc;
}

CRect& CSolGridBaseWnd::GetDataRect(CRect& rc) {
  // An empty cache means stale. A data area that is truly empty, as in a very small window, looks
  // the same and is computed again on each call, which costs time but gives the same answer.
  // Without a window the stored rectangle is returned as it is.
  if (m_rcData.IsRectEmpty() && m_hWnd) {
    CalcClientLayout(rc, FALSE);
    return rc;
  }
  rc = m_rcData;
  return rc;
}

CRect CSolGridBaseWnd::AreaRect(int nArea) const {
  // Reads the cached rectangles without refreshing them, so a caller that may follow a count or
  // extent change has to call GetDataRect first. A code that is none of the eight outer areas
  // gives the data area.
  switch (nArea) {
    case rules::kGridAreaTop:
      return m_rcTop;
    case rules::kGridAreaBottom:
      return m_rcBottom;
    case rules::kGridAreaLeft:
      return m_rcLeft;
    case rules::kGridAreaRight:
      return m_rcRight;
    case rules::kGridAreaTopLeft:
      return m_rcTopLeft;
    case rules::kGridAreaTopRight:
      return m_rcTopRight;
    case rules::kGridAreaBottomLeft:
      return m_rcBottomLeft;
    case rules::kGridAreaBottomRight:
      return m_rcBottomRight;
    default:
      return m_rcData;
  }
}

void CSolGridBaseWnd::UpdateScrollBars() {
  // Pages and limits depend on the data area, so the base must not work from a rectangle laid out
  // before the change.
  m_rcData.SetRectEmpty();
  CSolScrollItemWnd::UpdateScrollBars();
}

BOOL CSolGridBaseWnd::ScrollBy(int dx, int dy, BOOL bDoScroll) {
  const bool moving = (dx || dy) && bDoScroll;
  if (moving) HideExpandWindow();
  // Position and page size are taken before the base scrolls, as they are needed below to tell
  // what was cut off.
  const CPoint old = GetScrollPosPair();
  const CSize pageBefore = moving ? GetScrollPageSize(0) : CSize(0, 0);
  const BOOL r = CSolScrollItemWnd::ScrollBy(dx, dy, bDoScroll);
  if (r && moving && m_nUpdateDepth == 0 && GetScrollPageSize(0) != pageBefore) {
    // Items of other extents came into view: the bars take the new page, and whatever the old
    // page's limit cut off of the distance is scrolled now.
    UpdateScrollBars();
    // Suppose the position was 10, dx is 5 and the old limit 12: the base stopped at 12. If the
    // new page raises the limit to 20, the target is 15 and 3 more are scrolled. An axis without a
    // visible bar keeps its position. The sum is made in 64 bits so that a large distance cannot
    // overflow before it is clamped.
    const CPoint now = GetScrollPosPair();
    const int x = IsScrollBarVisible(TRUE)
                      ? rules::ClampScrollPos(int64_t(old.x) + dx, GetScrollLimit(SB_HORZ))
                      : now.x;
    const int y = IsScrollBarVisible(FALSE)
                      ? rules::ClampScrollPos(int64_t(old.y) + dy, GetScrollLimit(SB_VERT))
                      : now.y;
    // Calls the base directly, so this correction runs once and cannot start another round of
    // itself.
    if (x != now.x || y != now.y) CSolScrollItemWnd::ScrollBy(x - now.x, y - now.y, TRUE);
  }
  // An unlimited axis has its bars refreshed after each real scroll. Should UpdateScrollBars
  // scroll in turn and come back here, the bits already set keep it from refreshing again without
  // end.
  if (moving &&
      (GetHorzScrollMode() == rules::kScrollVirtual || GetVertScrollMode() == rules::kScrollVirtual) &&
      !(m_nStateBits & (kBitRescrollHorz | kBitRescrollVert))) {
    m_nStateBits |= BYTE((GetHorzScrollMode() == rules::kScrollVirtual ? kBitRescrollHorz : 0) |
                         (GetVertScrollMode() == rules::kScrollVirtual ? kBitRescrollVert : 0));
    UpdateScrollBars();
    m_nStateBits &= BYTE(~(kBitRescrollHorz | kBitRescrollVert));
  }
  return r;
}

BOOL CSolGridBaseWnd::OnMouseWheelScroll(UINT nFlags, short zDelta, int x, int y) {
  // The wheel counts as handled while an editor is open, so the grid does not scroll away beneath
  // it.
  if (m_hWndEditor) return TRUE;
  HideExpandWindow();
  const BOOL r = CSolScrollItemWnd::OnMouseWheelScroll(nFlags, zDelta, x, y);
  // The wheel position comes in screen coordinates. The cells have moved under a pointer that
  // stood still, so the hover is worked out again from the same point.
  CPoint pt(x, y);
  ScreenToClient(&pt);
  UpdateHover(&pt);
  return r;
}

void CSolGridBaseWnd::GetVisibleColumnRange(int& nFirst, int& nLast, int& nOffset) {
  const CRect d = GetDataRect();
  // The empty range is set first, so each early return leaves valid results. An unlimited axis has
  // the count -1 and passes the test for 0.
  nFirst = 0;
  nLast = -1;
  nOffset = d.left;
  const int mode = GetHorzScrollMode();
  if (GetColumnCount() == 0) return;
  // Item scrolling starts with a whole item, so the offset stays at the left edge of the data
  // area. Only a finite axis is cut at its last column; a virtual one has none. An inverted range
  // is turned into 0 to -1, the one form callers know as empty.
  if (mode == rules::kScrollItems || mode == rules::kScrollVirtual) {
    const CRect r = GetVisibleItemRange();
    nFirst = r.left;
    nLast = mode == rules::kScrollItems ? std::min<int>(r.right, GetColumnCount() - 1) : r.right;
    if (nLast < nFirst) nFirst = 0, nLast = -1;
    return;
  }
  // A hidden bar means that the content starts at its beginning. With columns of 60, a position of
  // 130 and the data area at x 0, the first visible column is 2 and its offset is -10, since it
  // starts at 120.
  const int pos = IsScrollBarVisible(TRUE) ? GetScrollPos(SB_HORZ, FALSE) : 0;
  const rules::GridVisibleSpan s = rules::GridPixelVisibleRange(ColumnAxis(*this), pos, d.left, d.Width());
  nFirst = s.first;
  nLast = s.last;
  nOffset = s.last >= s.first ? s.offset : d.left;
}

void CSolGridBaseWnd::GetVisibleRowRange(int& nFirst, int& nLast, int& nOffset) {
  const CRect d = GetDataRect();
  nFirst = 0;
  nLast = -1;
  nOffset = d.top;
  const int mode = GetVertScrollMode();
  if (GetRowCount() == 0) return;
  if (mode == rules::kScrollItems || mode == rules::kScrollVirtual) {
    const CRect r = GetVisibleItemRange();
    nFirst = r.top;
    // The last visible row is cut to the row count only in item mode; comparing with the -1 of an
    // unlimited axis would empty the range.
    nLast = mode == rules::kScrollItems ? std::min<int>(r.bottom, GetRowCount() - 1) : r.bottom;
    if (nLast < nFirst) nFirst = 0, nLast = -1;
    return;
  }
  const int pos = IsScrollBarVisible(FALSE) ? GetScrollPos(SB_VERT, FALSE) : 0;
  const rules::GridVisibleSpan s = rules::GridPixelVisibleRange(RowAxis(*this), pos, d.top, d.Height());
  nFirst = s.first;
  nLast = s.last;
  nOffset = s.last >= s.first ? s.offset : d.top;
}

BOOL CSolGridBaseWnd::GetCellRect(int nColumn, int nRow, int nHorzSide, int nVertSide, CRect& rcOuter,
                                  CRect& rcInner, int& nVisibleColumn, int& nVisibleRow) {
  // Corner cells have a side on both axes and are refused. So is a data index outside the visible
  // range, as the position is found by walking from the first visible item.
  if (nHorzSide != 0 && nVertSide != 0) return FALSE;
  int fc, lc, ox, fr, lr, oy;
  GetVisibleColumnRange(fc, lc, ox);
  GetVisibleRowRange(fr, lr, oy);
  if (nHorzSide == 0 && (nColumn < fc || nColumn > lc)) return FALSE;
  if (nVertSide == 0 && (nRow < fr || nRow > lr)) return FALSE;
  // Called for its effect on the members: the outer areas read below must belong to the current
  // layout.
  GetDataRect();
  int x1, x2, ix1, ix2, y1, y2, iy1, iy2;
  if (nHorzSide != 0) {
    // A negative side is left, a positive one right. An outer column does not scroll, so its
    // position is counted from the edge of its area, and its visible index is its own index.
    const CRect& area = nHorzSide < 0 ? m_rcLeft : m_rcRight;
    const int n = std::min(nHorzSide < 0 ? GetLeftOuterColumnCount() : GetRightOuterColumnCount(),
                           int(rules::kGridMaxOuterItems));
    if (area.IsRectEmpty() || nColumn < 0 || nColumn >= n) return FALSE;
    x1 = rules::GridSpanStart(area.left, 0, nColumn,
                              [&](int i) { return GetOuterColumnExtent(nHorzSide < 0, i, TRUE); });
    // Ends are added in 64 bits and clamped, so a huge extent gives a coordinate at the limit and
    // not one that has wrapped around.
    x2 = ClampToInt(int64_t(x1) + GetOuterColumnExtent(nHorzSide < 0, nColumn, TRUE));
    ix1 = x1, ix2 = x2;
    nVisibleColumn = nColumn;
  } else {
    // Adds up the extents from the first visible column to this one. With ox at -10, fc at 2 and
    // columns of 60, column 4 starts at -10 + 120 = 110, ends at 170 and has the visible index 2.
    x1 = rules::GridSpanStart(ox, fc, nColumn, [&](int i) {
      int b, a;
      return GetColumnExtent(i, b, a);
    });
    int b = 0, a = 0;
    const int e = GetColumnExtent(nColumn, b, a);
    x2 = ClampToInt(int64_t(x1) + e);
    // Margins belong only to data items; outer ones use the same span for the inner and outer
    // rectangle.
    ix1 = ClampToInt(int64_t(x1) + b), ix2 = ClampToInt(int64_t(x2) - a);
    nVisibleColumn = nColumn - fc;
  }
  // The rows are found separately from the columns, which is how a left header cell gets its x
  // from the outer columns and its y from the data rows.
  if (nVertSide != 0) {
    const CRect& area = nVertSide < 0 ? m_rcTop : m_rcBottom;
    const int n = std::min(nVertSide < 0 ? GetTopOuterRowCount() : GetBottomOuterRowCount(),
                           int(rules::kGridMaxOuterItems));
    if (area.IsRectEmpty() || nRow < 0 || nRow >= n) return FALSE;
    y1 = rules::GridSpanStart(area.top, 0, nRow,
                              [&](int i) { return GetOuterRowExtent(nVertSide < 0, i, TRUE); });
    y2 = ClampToInt(int64_t(y1) + GetOuterRowExtent(nVertSide < 0, nRow, TRUE));
    iy1 = y1, iy2 = y2;
    nVisibleRow = nRow;
  } else {
    y1 = rules::GridSpanStart(oy, fr, nRow, [&](int i) {
      int b, a;
      return GetRowExtent(i, b, a);
    });
    int b = 0, a = 0;
    const int e = GetRowExtent(nRow, b, a);
    y2 = ClampToInt(int64_t(y1) + e);
    iy1 = ClampToInt(int64_t(y1) + b), iy2 = ClampToInt(int64_t(y2) - a);
    nVisibleRow = nRow - fr;
  }
  rcOuter = CRect(x1, y1, x2, y2);
  rcInner = CRect(ix1, iy1, ix2, iy2);
  AdjustCellRects(nColumn, nRow, nHorzSide, nVertSide, rcOuter, rcInner);
  return TRUE;
}

void CSolGridBaseWnd::AdjustCellRects(int, int, int, int, CRect&, CRect&) {}

BOOL CSolGridBaseWnd::EnsureColumnVisible(int nColumn, BOOL bRedraw) {
  const int mode = GetHorzScrollMode();
  // An axis that does not scroll has nothing to move and counts as success, even for an index out
  // of range. A virtual axis is refused, since its indexes count from the window's edge and name
  // no fixed item to scroll to.
  if (mode == rules::kScrollNone) return TRUE;
  if (mode == rules::kScrollVirtual || nColumn < 0 || nColumn >= GetColumnCount()) return FALSE;
  int d = 0;
  const int pos = GetScrollPos(SB_HORZ, FALSE);
  if (IsScrollBarVisible(TRUE) && GetScrollLimit(SB_HORZ) >= pos) {
    // With offset 0, first 2, last 5, columns of 60 and the right edge at 220, the four columns
    // end at 240, so last becomes 4. A single visible column is kept even when it is cut off, or
    // the range would be empty.
    int first, last, offset;
    GetVisibleColumnRange(first, last, offset);
    const CRect data = GetDataRect();
    // The last column counts as visible only when it is whole.
    if (last > first && rules::GridSpanStart(offset, first, last + 1, [&](int i) {
                          int b, a;
                          return GetColumnExtent(i, b, a);
                        }) > data.right)
      --last;
    d = rules::GridEnsureVisibleDistance(ColumnAxis(*this), nColumn, first, last, pos, data.Width());
  }
  // When a distance is left, ScrollBy decides the result.
  if (d != 0) return ScrollBy(d, 0, bRedraw);
  if (bRedraw) Redraw();
  return TRUE;
}

BOOL CSolGridBaseWnd::EnsureRowVisible(int nRow, BOOL bRedraw) {
  const int mode = GetVertScrollMode();
  if (mode == rules::kScrollNone) return TRUE;
  if (mode == rules::kScrollVirtual || nRow < 0 || nRow >= GetRowCount()) return FALSE;
  int d = 0;
  const int pos = GetScrollPos(SB_VERT, FALSE);
  if (IsScrollBarVisible(FALSE) && GetScrollLimit(SB_VERT) >= pos) {
    // The last row is the last one wholly in view, while the first is taken from the plain visible
    // range and may be cut off at the top.
    int first, last;
    FullyVisibleRows(first, last);
    int f2, l2, off;
    GetVisibleRowRange(f2, l2, off);
    const CRect data = GetDataRect();
    d = rules::GridEnsureVisibleDistance(RowAxis(*this), nRow, f2, std::max(last, f2), pos, data.Height());
  }
  if (d != 0) return ScrollBy(0, d, bRedraw);
  if (bRedraw) Redraw();
  return TRUE;
}

void CSolGridBaseWnd::FullyVisibleRows(int& nFirst, int& nLast) {
  int first, last, offset;
  GetVisibleRowRange(first, last, offset);
  const CRect d = GetDataRect();
  // With offset -10, the area from 0 to 60 and rows of 24, the rows span -10 to 14, 14 to 38 and
  // 38 to 62. Row 0 starts above the area and row 2 ends below it, so the result is row 1 alone.
  nFirst = first;
  nLast = first - 1;
  int64_t y = offset;
  for (int r = first; r <= last; ++r) {
    int b, a;
    const int64_t y2 = y + GetRowExtent(r, b, a);
    // Comparing with nFirst lets the start move only past leading rows, one at a time.
    if (y < d.top && r == nFirst) nFirst = r + 1;
    if (y2 <= d.bottom) nLast = r;
    y = y2;
  }
  if (nLast < nFirst) nLast = nFirst;
}

void CSolGridBaseWnd::KeepFocusInVirtualRange(BOOL bRedraw) {
  // Both axes are corrected in this copy, so the focus moves once at the end instead of once for
  // each axis.
  CPoint f = m_ptFocus;
  bool changed = false;
  for (int axis = 0; axis < 2; ++axis) {
    const bool bHorz = axis == 0;
    if (AxisMode(bHorz) != rules::kScrollVirtual) continue;
    LONG& idx = bHorz ? f.x : f.y;
    // An axis without focus needs no correction, and one standing at its beginning or end is left
    // alone.
    if (idx < 0 || IsVirtualAtBegin(bHorz) || IsVirtualAtEnd(bHorz)) continue;
    const LONG start = idx;
    const auto pastEnd = [&](LONG i) {
      return bHorz ? IsColumnPastEnd(i, rules::kGridAreaData) : IsRowPastEnd(i, rules::kGridAreaData);
    };
    // Virtual indexes count from the window's edge: past the end, the walk back starts at the
    // last visible item, so that a wild index costs no more than a page.
    if (pastEnd(idx)) {
      int first, last, offset;
      bHorz ? GetVisibleColumnRange(first, last, offset) : GetVisibleRowRange(first, last, offset);
      // The visible range can be empty with last at -1; the start is then item 0, and the walk
      // below decides whether even that is past the end.
      idx = std::min<LONG>(idx, std::max(last, 0));
    }
    while (idx >= 0 && pastEnd(idx)) --idx;
    // The item at the far edge that is only partly in view does not keep the focus either.
    if (idx >= 0) {
      // GetCellRect needs a visible cell on both axes, so a missing focus on the other axis is
      // replaced by 0. When it refuses the cell, the index stays.
      CRect o, i;
      int vc, vr;
      const CRect d = GetDataRect();
      if (GetCellRect(bHorz ? idx : std::max(0L, f.x), bHorz ? std::max(0L, f.y) : idx, 0, 0, o, i, vc, vr) &&
          (bHorz ? o.right > d.right : o.bottom > d.bottom))
        --idx;
    }
    // With no item left to hold it, the focus is dropped on both axes at once, so the other axis
    // needs no look.
    if (idx < 0) {
      ResetFocus(bRedraw);
      return;
    }
    changed = changed || idx != start;
  }
  // Both scroll flags are FALSE because the focus is being fitted to the view; scrolling to it
  // would move the view again. The cell is selected along with the move.
  if (changed) SetFocusCell(nullptr, f, FALSE, FALSE, TRUE, bRedraw);
}
