/*
 * Joins the base window, which handles layout, selection and scrolling, with a data provider that
 * holds the cells. The provider numbers outer and data items in one sequence, and data index n is
 * its index n plus the reserved outer count; calls to the provider add that shift, its answers and
 * events have it subtracted. Inserts, removals and new outer counts go to the provider first, so a
 * refusal leaves the base counts as they were. Painting, hit tests, clicks and keys combine the
 * base class with the cell that GetCellAt finds.
 */
#include "toolkit/grid/CSolGridWnd.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/mfc/base/CException.h"
#include "toolkit/grid/CSolGridBaseWndImpl.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/data/CSolGridDataProviderMemory.h"

IMPLEMENT_DYNCREATE(CSolGridWnd, CSolGridBaseWnd)

using namespace solgrid;

namespace {

// Cells reach the grid window they are given through its host interface.
ISolGridCellHost* HostOf(const CSolGridWnd& wndGrid) { return const_cast<CSolGridWnd*>(&wndGrid); }

// Registers the lookup during static initialisation, before normal program code runs; the variable
// exists for that call alone.
[[maybe_unused]] const bool g_hostLookup = (ISolGridCellHost::SetLookup(&HostOf), true);

// A hit record's cell as the rules name it.
rules::GridCellRef RefOf(const GridHitTestRecord& rec) {
  return {rec.m_nColumn, rec.m_nRow, rec.GetHorzSide(), rec.GetVertSide()};
}

// Every single-column (single-row) range on one index renumbered; the rest kept.
template <typename F>
void RenumberSingleRanges(CSolGridBaseWnd& grid, BOOL bColumns, F renumber) {
  for (int i = 0; i < grid.GetSelectionRangeCount(); ++i) {
    CRect rc;
    if (!grid.GetSelectionRange(rc, TRUE, i)) continue;
    // A wider range cannot be mapped, since its columns may end up apart, so callers split the
    // selection first. A range with left and right at 3 becomes 7 to 7 when columns 3 and 7 are
    // swapped.
    if (bColumns && rc.left == rc.right) {
      const int to = renumber(int(rc.left));
      if (to != rc.left) grid.ReplaceSelectionRange(i, CRect(to, rc.top, to, rc.bottom), FALSE);
    } else if (!bColumns && rc.top == rc.bottom) {
      const int to = renumber(int(rc.top));
      if (to != rc.top) grid.ReplaceSelectionRange(i, CRect(rc.left, to, rc.right, to), FALSE);
    }
  }
}

}  // namespace

// The provider stays null until GetDataProvider makes one, so a grid that is handed its own early
// on builds no default. The cursors are shared system ones and need no release.
CSolGridWnd::CSolGridWnd()
    : m_hCursorDropAllowed(::LoadCursor(nullptr, IDC_ARROW)),
      m_hCursorDropRefused(::LoadCursor(nullptr, IDC_NO)),
      m_pDataProvider(nullptr),
      m_dwGridStyle(kDefaultGridStyle),
      m_dwGridStyleEx(0),
      m_ptEdited(-1, -1) {}

// The grid owns its provider, whether made in GetDataProvider or handed in through
// SetDataProvider.
CSolGridWnd::~CSolGridWnd() {
  delete m_pDataProvider;
  m_pDataProvider = nullptr;
}

LRESULT CSolGridWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The editor is cancelled before the base class sees the message, while the grid is still there
  // for the completion hook. The parent test keeps the cancel away from a window that is no child
  // of this grid, should the stored handle be stale.
  if ((message == WM_CANCELMODE || message == WM_DESTROY) && m_hWndEditor && ::IsWindow(m_hWndEditor) &&
      ::GetParent(m_hWndEditor) == m_hWnd)
    ::SendMessageW(m_hWndEditor, WM_CANCELMODE, 0, 0);
  if (message == WM_DESTROY && m_wndDropMarker.m_hWnd) m_wndDropMarker.DestroyWindow();
  return CSolGridBaseWnd::WindowProc(message, wParam, lParam);
}

// Returns the former style. Removal comes before adding, so a bit named in both ends up set: 3
// with add 1 and remove 3 gives 1. With bRedraw a running edit is cancelled first, while the old
// style still applies.
DWORD CSolGridWnd::ModifyGridStyle(DWORD dwAdd, DWORD dwRemove, BOOL bRedraw) {
  const DWORD old = m_dwGridStyle;
  if (bRedraw && m_hWnd) SendMessage(WM_CANCELMODE);
  m_dwGridStyle = dwAdd | (old & ~dwRemove);
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}

DWORD CSolGridWnd::ModifyGridStyleEx(DWORD dwAdd, DWORD dwRemove, BOOL bRedraw) {
  const DWORD old = m_dwGridStyleEx;
  if (bRedraw && m_hWnd) SendMessage(WM_CANCELMODE);
  m_dwGridStyleEx = dwAdd | (old & ~dwRemove);
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}

// Makes a memory provider at first use. If that throws a CException the result is null and the
// next call tries again, so callers have to test it. The count methods read m_pDataProvider
// directly and thus create nothing.
CSolGridDataProvider* CSolGridWnd::GetDataProvider() {
  if (!m_pDataProvider) {
    try {
      m_pDataProvider = new CSolGridDataProviderMemory(nullptr, nullptr, nullptr, 32);
    } catch (CException* e) {
      e->Delete();
      m_pDataProvider = nullptr;
    }
  }
  return m_pDataProvider;
}

// Takes ownership and deletes the former provider. Setting the current one again must do nothing,
// or the provider would be deleted while still in use. No redraw happens here.
void CSolGridWnd::SetDataProvider(CSolGridDataProvider* pProvider) {
  if (pProvider == m_pDataProvider) return;
  delete m_pDataProvider;
  m_pDataProvider = pProvider;
}

rules::GridReserved CSolGridWnd::Reserved() {
  return {GetLeftOuterColumnCount(), GetRightOuterColumnCount(), GetTopOuterRowCount(),
          GetBottomOuterRowCount()};
}

// Turns a column and its area into the provider's index; a negative result means there is no such
// cell. In virtual mode the data count comes from the provider, less the reserved columns, and is
// capped at INT_MAX because the provider counts in ULONG.
int CSolGridWnd::ProviderColumn(LONG nColNo, INT nColType, INT nRowType) {
  const rules::GridReserved r = Reserved();
  int count = GetColumnCount();
  if (GetHorzScrollMode() == rules::kScrollVirtual && m_pDataProvider)
    count = int(std::min<ULONG>(m_pDataProvider->GetVirtualColumnCount(), INT_MAX)) - r.columns();
  return rules::GridProviderColumn(r, int(nColNo), nColType, nRowType, count);
}

int CSolGridWnd::ProviderRow(LONG nRowNo, INT nColType, INT nRowType) {
  const rules::GridReserved r = Reserved();
  int count = GetRowCount();
  if (GetVertScrollMode() == rules::kScrollVirtual && m_pDataProvider)
    count = int(std::min<ULONG>(m_pDataProvider->GetVirtualRowCount(), INT_MAX)) - r.rows();
  return rules::GridProviderRow(r, int(nRowNo), nColType, nRowType, count);
}

// The types are -1 for left or top, 0 for data, 1 for right or bottom. Null comes back without a
// provider, for a position that does not map, or when the provider has no cell to give.
CSolGridCell* CSolGridWnd::GetCellAt(LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                                     CRuntimeClass* pInitRTC, BOOL bCreate, BOOL bUseDefaults) {
  CSolGridDataProvider* provider = GetDataProvider();
  if (!provider) return nullptr;
  const int column = ProviderColumn(nColNo, nColType, nRowType);
  const int row = ProviderRow(nRowNo, nColType, nRowType);
  if (column < 0 || row < 0) return nullptr;
  return provider->GetCell(ULONG(column), ULONG(row), pInitRTC, bCreate != FALSE, bUseDefaults != FALSE);
}

CSolGridCell* CSolGridWnd::GetCellForRecord(const GridHitTestRecord& rec, CRuntimeClass* pInitRTC,
                                            BOOL bCreate, BOOL bUseDefaults) {
  if (rec.IsEmpty()) return nullptr;
  return GetCellAt(rec.m_nColumn, rec.m_nRow, rec.GetHorzSide(), rec.GetVertSide(), pInitRTC, bCreate,
                   bUseDefaults);
}

BOOL CSolGridWnd::SetCellRangeClass(LONG nColNo, LONG nRowNo, CRuntimeClass* pInitRTC, LONG nColCount,
                                    LONG nRowCount, INT nColType, INT nRowType, BOOL bRedraw) {
  // Negative numbers fail, an empty range succeeds without touching anything, and a range that is
  // outer on both axes, in a corner, is refused.
  if (nColNo < 0 || nRowNo < 0 || nColCount < 0 || nRowCount < 0) return FALSE;
  if (nColCount == 0 || nRowCount == 0) return TRUE;
  if (nColType != 0 && nRowType != 0) return FALSE;
  CSolGridDataProvider* provider = GetDataProvider();
  if (!provider) return FALSE;
  // The range lies inside one area: its first and last cells both map.
  const int c0 = ProviderColumn(nColNo, nColType, nRowType);
  const int r0 = ProviderRow(nRowNo, nColType, nRowType);
  // The last cell counts as part of the range: 4 columns from column 3 end at 3 + 4 - 1 = 6.
  const int c1 = ProviderColumn(LONG(int64_t(nColNo) + nColCount - 1), nColType, nRowType);
  const int r1 = ProviderRow(LONG(int64_t(nRowNo) + nRowCount - 1), nColType, nRowType);
  if (c0 < 0 || r0 < 0 || c1 < 0 || r1 < 0) return FALSE;
  // Cells of a class are copies of a new cell of it; without a class the range is cleared.
  std::unique_ptr<CObject> prototype;
  if (pInitRTC) {
    try {
      prototype.reset(pInitRTC->CreateObject());
    } catch (CException* e) {
      e->Delete();
    }
    // CreateObject gives null for a class without dynamic creation, and a class not derived from
    // CSolGridCell would make the cast below invalid.
    if (!prototype || !prototype->IsKindOf(RUNTIME_CLASS(CSolGridCell))) return FALSE;
  }
  const BOOL ok = provider->SetCellRange(ULONG(c0), ULONG(r0), ULONG(nColCount), ULONG(nRowCount),
                                         static_cast<const CSolGridCell*>(prototype.get()), true, pInitRTC,
                                         false, true, nullptr);
  if (bRedraw && m_hWnd) Redraw();
  return ok;
}

// Outer counts.

int CSolGridWnd::SetOuterCount(int nBlock, int nCount, BOOL bRedraw) {
  // nBlock is 0 for left, 1 for right, 2 for top, anything else for bottom. The result is the old
  // count when nothing changes, 0 when the provider fails, and otherwise what the base setter
  // returns.
  const rules::GridReserved r = Reserved();
  const int old = nBlock == 0 ? r.left : nBlock == 1 ? r.right : nBlock == 2 ? r.top : r.bottom;
  // Names the base class explicitly: this class's own setters lead back into SetOuterCount and
  // would recurse without end.
  auto store = [&](int count) {
    switch (nBlock) {
      case 0:
        return CSolGridBaseWnd::SetLeftOuterColumnCount(count, bRedraw);
      case 1:
        return CSolGridBaseWnd::SetRightOuterColumnCount(count, bRedraw);
      case 2:
        return CSolGridBaseWnd::SetTopOuterRowCount(count, bRedraw);
      default:
        return CSolGridBaseWnd::SetBottomOuterRowCount(count, bRedraw);
    }
  };
  if (nCount < 0) return old;
  if (nCount == old) {
    if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
    return old;
  }
  CSolGridDataProvider* provider = GetDataProvider();
  if (!provider) return 0;
  rules::GridReserved next = r;
  (nBlock == 0 ? next.left : nBlock == 1 ? next.right : nBlock == 2 ? next.top : next.bottom) = nCount;
  // A provider that accepts the new reserved counts needs nothing more. For one that returns
  // FALSE, items are inserted or removed at the place GridOuterCountEdit computes; a count of -2
  // there removes 2.
  if (!provider->SetReservedCounts(ULONG(next.columns()), ULONG(next.rows()))) {
    const rules::GridOuterEdit e = rules::GridOuterCountEdit(r, nBlock, nCount);
    const bool columns = nBlock < 2;
    BOOL ok = TRUE;
    if (e.count > 0)
      ok = columns ? provider->InsertColumns(ULONG(e.position), ULONG(e.count))
                   : provider->InsertRows(ULONG(e.position), ULONG(e.count));
    else if (e.count < 0)
      ok = columns ? provider->RemoveColumns(ULONG(e.position), ULONG(-e.count))
                   : provider->RemoveRows(ULONG(e.position), ULONG(-e.count));
    // Puts the former reserved counts back. The base count has not been touched yet and is left
    // alone.
    if (!ok) {
      provider->SetReservedCounts(ULONG(r.columns()), ULONG(r.rows()));
      return 0;
    }
  }
  return store(nCount);
}

int CSolGridWnd::SetLeftOuterColumnCount(int nCount, BOOL bRedraw) {
  return SetOuterCount(0, nCount, bRedraw);
}
int CSolGridWnd::SetRightOuterColumnCount(int nCount, BOOL bRedraw) {
  return SetOuterCount(1, nCount, bRedraw);
}
int CSolGridWnd::SetTopOuterRowCount(int nCount, BOOL bRedraw) { return SetOuterCount(2, nCount, bRedraw); }
int CSolGridWnd::SetBottomOuterRowCount(int nCount, BOOL bRedraw) {
  return SetOuterCount(3, nCount, bRedraw);
}

// Data counts.

int CSolGridWnd::GetColumnCount() {
  // In virtual mode, or without the style that takes counts from the provider, the count kept by
  // the base class applies.
  if (GetHorzScrollMode() == rules::kScrollVirtual || !(GetScrollStyleEx() & rules::kGridCountsFromProvider))
    return CSolGridBaseWnd::GetColumnCount();
  // A missing provider counts as empty. With 10 columns in all and 2 reserved the result is 8;
  // with 1 in all and 2 reserved it is 0, not -1.
  const ULONG total = m_pDataProvider ? m_pDataProvider->GetColumnTotal() : 0;
  return std::max(0, int(std::min<ULONG>(total, INT_MAX)) - Reserved().columns());
}

int CSolGridWnd::GetRowCount() {
  if (GetVertScrollMode() == rules::kScrollVirtual || !(GetScrollStyleEx() & rules::kGridCountsFromProvider))
    return CSolGridBaseWnd::GetRowCount();
  const ULONG total = m_pDataProvider ? m_pDataProvider->GetRowTotal() : 0;
  return std::max(0, int(std::min<ULONG>(total, INT_MAX)) - Reserved().rows());
}

// Inserts before nPosition, or appends when it is negative. Data position 2 behind 3 reserved
// columns is the provider's index 5. A grid that takes its counts from the provider refuses, since
// its count is not set from here.
BOOL CSolGridWnd::InsertColumns(int nPosition, int nCount, BOOL bRedraw) {
  if (GetScrollStyleEx() & rules::kGridCountsFromProvider) return FALSE;
  const int count = GetColumnCount();
  if (nPosition < 0) nPosition = count;
  if (count < 0 || nPosition > count || nCount < 0) return FALSE;
  if (nCount == 0) {
    if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
    return TRUE;
  }
  // The hover record names its cell by index, which the insert can shift.
  CancelHover(TRUE);
  CSolGridDataProvider* provider = GetDataProvider();
  if (!provider || !provider->InsertColumns(ULONG(Reserved().columns() + nPosition), ULONG(nCount)))
    return FALSE;
  return CSolGridBaseWnd::InsertColumns(nPosition, nCount, bRedraw);
}

// Follows InsertColumns step by step, with the reserved row count as the shift.
BOOL CSolGridWnd::InsertRows(int nPosition, int nCount, BOOL bRedraw) {
  if (GetScrollStyleEx() & rules::kGridCountsFromProvider) return FALSE;
  const int count = GetRowCount();
  if (nPosition < 0) nPosition = count;
  if (count < 0 || nPosition > count || nCount < 0) return FALSE;
  if (nCount == 0) {
    if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
    return TRUE;
  }
  CancelHover(TRUE);
  CSolGridDataProvider* provider = GetDataProvider();
  if (!provider || !provider->InsertRows(ULONG(Reserved().rows() + nPosition), ULONG(nCount))) return FALSE;
  return CSolGridBaseWnd::InsertRows(nPosition, nCount, bRedraw);
}

// Returns what the base class reports, or 0 when refused. A negative count means through to the
// end: with 8 columns, position 5 and count -1 remove columns 5 to 7.
int CSolGridWnd::RemoveColumns(int nPosition, int nCount, BOOL bRedraw) {
  if (GetScrollStyleEx() & rules::kGridCountsFromProvider) return 0;
  const int count = GetColumnCount();
  if (nPosition < 0 || count < 0 || nPosition > count) return 0;
  if (nCount < 0) nCount = count - nPosition;
  // Added in 64 bits, since a position plus a count near INT_MAX would overflow an int and slip
  // past the test.
  if (int64_t(nPosition) + nCount > count) return 0;
  if (nCount == 0) return 0;
  CSolGridDataProvider* provider = GetDataProvider();
  if (!provider || !provider->RemoveColumns(ULONG(Reserved().columns() + nPosition), ULONG(nCount))) return 0;
  return CSolGridBaseWnd::RemoveColumns(nPosition, nCount, bRedraw);
}

// The rules of RemoveColumns for position, count and refusal hold here for rows.
int CSolGridWnd::RemoveRows(int nPosition, int nCount, BOOL bRedraw) {
  if (GetScrollStyleEx() & rules::kGridCountsFromProvider) return 0;
  const int count = GetRowCount();
  if (nPosition < 0 || count < 0 || nPosition > count) return 0;
  if (nCount < 0) nCount = count - nPosition;
  if (int64_t(nPosition) + nCount > count) return 0;
  if (nCount == 0) return 0;
  CSolGridDataProvider* provider = GetDataProvider();
  if (!provider || !provider->RemoveRows(ULONG(Reserved().rows() + nPosition), ULONG(nCount))) return 0;
  return CSolGridBaseWnd::RemoveRows(nPosition, nCount, bRedraw);
}

// Extents from header cells.

CSolGridCell* CSolGridWnd::ColumnHeaderCell(int nColumn) {
  // One cell stands for the whole column and carries its width: in the first top outer row, else
  // the first bottom outer row, else data row 0. Reading and resizing both come through here, so
  // they meet the same cell.
  if (GetTopOuterRowCount() > 0) return GetCellAt(nColumn, 0, 0, -1);
  if (GetBottomOuterRowCount() > 0) return GetCellAt(nColumn, 0, 0, 1);
  if (GetRowCount() >= 0) return GetCellAt(nColumn, 0, 0, 0);
  return nullptr;
}

CSolGridCell* CSolGridWnd::RowHeaderCell(int nRow) {
  // The row's height is kept in the first left outer column, else the first right one, else data
  // column 0.
  if (GetLeftOuterColumnCount() > 0) return GetCellAt(0, nRow, -1, 0);
  if (GetRightOuterColumnCount() > 0) return GetCellAt(0, nRow, 1, 0);
  if (GetColumnCount() >= 0) return GetCellAt(0, nRow, 0, 0);
  return nullptr;
}

namespace {

// Adds the spacing on both sides to the cell's extent, so 4, 80 and 4 give 88. The sum is made in
// 64 bits and capped at INT_MAX. When the cell gives no extent, the spacing outputs stay as they
// were and bFound sends the caller to the base class.
int HeaderExtent(CSolGridCell* pCell, int& nBefore, int& nAfter, bool& bFound) {
  INT extent = 0;
  bFound = pCell && pCell->GetExtent(extent, 0);
  if (!bFound) return 0;
  INT before = 0, after = 0;
  if (!pCell->GetExtentSpacing(before, FALSE)) before = 0;
  if (!pCell->GetExtentSpacing(after, TRUE)) after = 0;
  nBefore = before;
  nAfter = after;
  return int(std::clamp<int64_t>(int64_t(before) + extent + after, 0, INT_MAX));
}

// The range 0 to 32767 applies unless the cell gives both limits. FALSE means that the limits are
// equal, which leaves no room to resize.
BOOL HeaderLimits(CSolGridCell* pCell, int& nMin, int& nMax) {
  nMin = 0;
  nMax = 32767;
  INT mn = 0, mx = 0;
  if (pCell && pCell->GetExtent(mn, -1) && pCell->GetExtent(mx, 1)) {
    nMin = mn;
    nMax = mx;
  }
  return nMin != nMax;
}

// A missing minimum counts as 0, a missing maximum as INT_MAX. The two are put in order first
// because std::clamp is undefined with a low bound above the high one; limits of 200 and 50 thus
// clamp to 50 through 200.
void ApplyHeaderExtent(CSolGridCell* pCell, int nExtent) {
  INT mn = 0, mx = INT_MAX;
  if (!pCell->GetExtent(mn, -1)) mn = 0;
  if (!pCell->GetExtent(mx, 1)) mx = INT_MAX;
  pCell->SetExtent(std::clamp(nExtent, std::min(mn, mx), std::max(mn, mx)), 0);
}

}  // namespace

// Uniform columns take their extent from the base class, which also answers when the header cell
// gives none.
int CSolGridWnd::GetColumnExtent(int nColumn, int& nBefore, int& nAfter) {
  if (!(GetScrollStyle() & rules::kGridUniformColumns)) {
    bool found = false;
    const int extent = HeaderExtent(ColumnHeaderCell(nColumn), nBefore, nAfter, found);
    if (found) return extent;
  }
  return CSolGridBaseWnd::GetColumnExtent(nColumn, nBefore, nAfter);
}

int CSolGridWnd::GetRowExtent(int nRow, int& nBefore, int& nAfter) {
  if (!(GetScrollStyle() & rules::kGridUniformRows)) {
    bool found = false;
    const int extent = HeaderExtent(RowHeaderCell(nRow), nBefore, nAfter, found);
    if (found) return extent;
  }
  return CSolGridBaseWnd::GetRowExtent(nRow, nBefore, nAfter);
}

BOOL CSolGridWnd::GetColumnExtentLimits(int nColumn, int& nMin, int& nMax) {
  if (GetScrollStyle() & rules::kGridUniformColumns) {
    nMin = 2;
    nMax = 32767;
    return TRUE;
  }
  return HeaderLimits(ColumnHeaderCell(nColumn), nMin, nMax);
}

BOOL CSolGridWnd::GetRowExtentLimits(int nRow, int& nMin, int& nMax) {
  if (GetScrollStyle() & rules::kGridUniformRows) {
    nMin = 2;
    nMax = 32767;
    return TRUE;
  }
  return HeaderLimits(RowHeaderCell(nRow), nMin, nMax);
}

// In uniform mode the new size becomes the default extent. Otherwise it goes to the same header
// cell that GetColumnExtent or GetRowExtent reads, held within that cell's limits.
void CSolGridWnd::ApplyTrackedExtent(BOOL bColumns, int nIndex, int nExtent) {
  if (GetScrollStyle() & (bColumns ? rules::kGridUniformColumns : rules::kGridUniformRows)) {
    if (bColumns)
      SetDefaultColumnExtent(nExtent, FALSE);
    else
      SetDefaultRowExtent(nExtent, FALSE);
  } else {
    CSolGridCell* cell = bColumns ? ColumnHeaderCell(nIndex) : RowHeaderCell(nIndex);
    if (!cell) return;
    ApplyHeaderExtent(cell, nExtent);
  }
  // The data rectangle belongs to the old extents, so it is emptied before the redraw.
  m_rcData.SetRectEmpty();
  if (m_hWnd) Redraw(), UpdateScrollBars();
}

// Virtual data.

BOOL CSolGridWnd::IsVirtualAtBegin(BOOL bHorz) {
  // An axis that is not virtual, or a grid without a provider, counts as standing at the start.
  if (AxisMode(bHorz) != rules::kScrollVirtual) return TRUE;
  CSolGridDataProvider* provider = GetDataProvider();
  return provider ? provider->AtDataStart(bHorz) : TRUE;
}

BOOL CSolGridWnd::IsVirtualAtEnd(BOOL bHorz) {
  if (AxisMode(bHorz) != rules::kScrollVirtual) return TRUE;
  CSolGridDataProvider* provider = GetDataProvider();
  // That the provider stands at its end is not enough: the last cell may still be cut off at the
  // window's edge, which the hit test below finds out.
  if (provider && !provider->AtDataEnd(bHorz)) return FALSE;
  if (!m_hWnd) return TRUE;
  const CRect data = GetDataRect();
  if (data.IsRectEmpty()) return TRUE;
  // One pixel inside the data's far corner on that axis (its near side on the other): a data
  // cell there must end within the data.
  GridHitTestRecord hit{bHorz ? CPoint(data.right - 1, data.top) : CPoint(data.left, data.bottom - 1)};
  // Calls the base version by name, as the geometry is enough here and the cell's own hit test is
  // not needed.
  CSolGridBaseWnd::HitTest(hit, FALSE, FALSE, FALSE);
  if (hit.IsEmpty() || !hit.IsDataCell()) return TRUE;
  // With the data area ending at 300, a cell that reaches 320 gives FALSE, so there is still
  // something to scroll into view; one that ends at 300 gives TRUE.
  return bHorz ? hit.m_rcInner.right <= data.right : hit.m_rcInner.bottom <= data.bottom;
}

BOOL CSolGridWnd::OnVirtualCacheRequest(const CSolScrollItemCacheInfo& newInfo,
                                        const CSolScrollItemCacheInfo& oldInfo) {
  // Works on copies, because an axis in pixel mode or a lower one is emptied before the ranges go
  // on. The provider takes the old range first and the new one second, the reverse of this
  // method's parameters.
  CSolScrollItemCacheInfo next(newInfo), previous(oldInfo);
  if (GetHorzScrollMode() <= rules::kScrollPixels) next.EmptyH(), previous.EmptyH();
  if (GetVertScrollMode() <= rules::kScrollPixels) next.EmptyV(), previous.EmptyV();
  return m_pDataProvider ? m_pDataProvider->CacheVisibleRange(previous, next) : TRUE;
}

BOOL CSolGridWnd::IsColumnPastEnd(int nColumn, LPARAM lParam) {
  if (GetHorzScrollMode() != rules::kScrollVirtual || !m_pDataProvider)
    return CSolGridBaseWnd::IsColumnPastEnd(nColumn, lParam);
  // The virtual total includes the reserved columns: with 100 in all and 2 reserved, column 97 is
  // the last and 98 is past the end. In signed 64 bits the difference can fall below zero without
  // wrapping.
  return int64_t(nColumn) >= int64_t(m_pDataProvider->GetVirtualColumnCount()) - Reserved().columns();
}

BOOL CSolGridWnd::IsRowPastEnd(int nRow, LPARAM lParam) {
  if (GetVertScrollMode() != rules::kScrollVirtual || !m_pDataProvider)
    return CSolGridBaseWnd::IsRowPastEnd(nRow, lParam);
  return int64_t(nRow) >= int64_t(m_pDataProvider->GetVirtualRowCount()) - Reserved().rows();
}

// Painting and the pointer.

void CSolGridWnd::PaintCell(CDC& dc, int nVisibleColumn, int nVisibleRow, int nColumn, int nRow,
                            const CRect& rcOuter, const CRect& rcInner, const CRect& rcRange, int nArea,
                            int nState) {
  const int hSide = rules::GridAreaHorzSide(nArea);
  const int vSide = rules::GridAreaVertSide(nArea);
  // Cells on the line of the dragged header get an extra state. While column 3 is dragged, its
  // outer cells are marked under kMarkColumnOuter and its data cells under kMarkColumnData; rows
  // have their own two bits.
  if ((m_dwGridStyleEx & (kMarkColumnData | kMarkColumnOuter | kMarkRowData | kMarkRowOuter)) &&
      !m_drag.IsEmpty()) {
    const bool outer = (nArea & rules::kGridAreaOuter) != 0;
    if (hSide == 0 && m_drag.GetHorzSide() == 0 && nColumn == m_drag.m_nColumn &&
        (m_dwGridStyleEx & (outer ? kMarkColumnOuter : kMarkColumnData)))
      nState |= rules::kGridStateDragColumn;
    if (vSide == 0 && m_drag.GetVertSide() == 0 && nRow == m_drag.m_nRow &&
        (m_dwGridStyleEx & (outer ? kMarkRowOuter : kMarkRowData)))
      nState |= rules::kGridStateDragRow;
  }
  CSolGridCell* cell = GetCellAt(nColumn, nRow, hSide, vSide, nullptr, TRUE, TRUE);
  if (!cell) {
    CSolGridBaseWnd::PaintCell(dc, nVisibleColumn, nVisibleRow, nColumn, nRow, rcOuter, rcInner, rcRange,
                               nArea, nState);
    return;
  }
  // If the cell declines to paint the background, the base class does it. The content has to
  // follow in either case, as a background painted later would cover it.
  if (!cell->PaintBackground(*this, dc, nVisibleColumn, nVisibleRow, nColumn, nRow, hSide, vSide, rcOuter,
                             rcInner, rcRange, DWORD(nArea), DWORD(nState)))
    CSolGridBaseWnd::PaintCell(dc, nVisibleColumn, nVisibleRow, nColumn, nRow, rcOuter, rcInner, rcRange,
                               nArea, nState);
  cell->Paint(*this, dc, nVisibleColumn, nVisibleRow, nColumn, nRow, hSide, vSide, rcOuter, rcInner, rcRange,
              DWORD(nArea), DWORD(nState));
}

// The base class finds the place, then the cell refines the record, for instance its part. The
// order is fixed, because the cell is looked up from the record the base class filled.
void CSolGridWnd::HitTest(GridHitTestRecord& rec, BOOL bAdjustEdges, BOOL bClearStartEdges, BOOL bMarkHalf) {
  CSolGridBaseWnd::HitTest(rec, bAdjustEdges, bClearStartEdges, bMarkHalf);
  if (rec.IsEmpty()) return;
  if (CSolGridCell* cell = GetCellForRecord(rec, nullptr, TRUE, TRUE)) cell->HitTest(*this, rec, bMarkHalf);
}

// The cell under the pointer decides first; the base class sets the cursor when there is no cell
// or it returns FALSE.
BOOL CSolGridWnd::SetCursorForHit(const GridHitTestRecord& rec) {
  if (!rec.IsEmpty() && !rec.m_rcInner.IsRectEmpty())
    if (CSolGridCell* cell = GetCellForRecord(rec, nullptr, TRUE, TRUE))
      if (cell->OnSetCursor(*this, rec)) return TRUE;
  return CSolGridBaseWnd::SetCursorForHit(rec);
}

void CSolGridWnd::OnHoverChanged(const GridHitTestRecord& oldRec, const GridHitTestRecord& newRec,
                                 BOOL bEntered, BOOL bLeft) {
  CSolGridBaseWnd::OnHoverChanged(oldRec, newRec, bEntered, bLeft);
  // Without one of the two hover styles the cells hear nothing of the pointer; the base class has
  // been told by then.
  if (!(GetScrollStyleEx() & (rules::kGridHoverData | rules::kGridHoverOuter))) return;
  auto cellOf = [&](const GridHitTestRecord& rec) -> CSolGridCell* {
    if (rec.IsEmpty() || rec.m_rcInner.IsRectEmpty()) return nullptr;
    return GetCellForRecord(rec, nullptr, TRUE, TRUE);
  };
  // Movement within one cell is reported with both flags off. On a change the old cell hears that
  // the pointer left before the new one hears that it entered.
  if (!bEntered && !bLeft && GridHitTestRecord::IsSameCell(oldRec, newRec, false, false, false)) {
    if (CSolGridCell* cell = cellOf(newRec)) cell->OnHover(*this, newRec, FALSE, FALSE);
    return;
  }
  if (bLeft)
    if (CSolGridCell* cell = cellOf(oldRec)) cell->OnHover(*this, oldRec, FALSE, TRUE);
  if (bEntered)
    if (CSolGridCell* cell = cellOf(newRec)) cell->OnHover(*this, newRec, TRUE, FALSE);
}

// The base class acts first, the cell second, and in-place editing comes last. The point is
// hit-tested after the base class has run, so the record matches the grid as the click left it.
BOOL CSolGridWnd::OnMouseClick(int nButton, int nKind, UINT nFlags, int x, int y) {
  const BOOL handled = CSolGridBaseWnd::OnMouseClick(nButton, nKind, nFlags, x, y);
  if (!m_hWnd) return handled;
  const HWND hWnd = m_hWnd;
  GridHitTestRecord rec(CPoint(x, y));
  HitTest(rec, FALSE, FALSE, FALSE);
  if (rec.IsEmpty() || rec.m_rcInner.IsRectEmpty()) return handled;
  if (CSolGridCell* cell = GetCellForRecord(rec, nullptr, TRUE, TRUE))
    if (cell->OnClick(*this, rec, nButton, nKind, nFlags)) return TRUE;
  // The cell's handler may have destroyed the grid. The handle was copied beforehand for this
  // test, since members cannot be read once the object is gone.
  if (!::IsWindow(hWnd)) return TRUE;
  // Editing starts on a double click without modifiers or a plain press, on the text or the
  // rest of a cell whose sides allow it.
  const DWORD g = m_dwGridStyle;
  // Mouse messages carry Ctrl and Shift in their flags but not Alt, which is therefore read from
  // the keyboard.
  const bool modifiers = (nFlags & (MK_CONTROL | MK_SHIFT)) || KeyDown(VK_MENU);
  if (nButton != 1 ||
      !((nKind == 2 && (g & kEditOnDoubleClick) && !modifiers) || (nKind == 3 && (g & kEditOnClick))))
    return handled;
  const int h = rec.GetHorzSide(), v = rec.GetVertSide();
  // With this style the press must fall on the focus as it stands after the base class ran. With
  // the focus at column 2, row 5, cell selection demands that very cell, row selection accepts any
  // data column of row 5, and column selection any data row of column 2.
  if (nKind == 3 && (g & kEditOnFocusClick)) {
    const CPoint focus = GetFocusCell();
    switch (rules::GridGranularity(GetScrollStyle())) {
      case rules::kGridSelectCells:
        if (h != 0 || v != 0 || rec.m_nColumn != focus.x || rec.m_nRow != focus.y) return handled;
        break;
      case rules::kGridSelectRows:
        if (h != 0 || rec.m_nRow != focus.y) return handled;
        break;
      case rules::kGridSelectColumns:
        if (v != 0 || rec.m_nColumn != focus.x) return handled;
        break;
      default:
        break;
    }
  }
  // The hit must name the text or the rest of the cell; a record that carries any other part bit
  // as well starts no editing.
  const int parts = rec.m_nFlags & rules::kCellPartMask;
  if (!(parts & (rules::kCellPartText | rules::kCellPartRest)) ||
      (parts & ~(rules::kCellPartText | rules::kCellPartRest)))
    return handled;
  if (!rules::GridSidesEditable(h, v, g)) return handled;
  return BeginInplaceEdit(rec.m_nVisibleColumn, rec.m_nVisibleRow, rec.m_nColumn, rec.m_nRow, h, v,
                          rec.m_rcOuter, rec.m_rcInner, CRect(0, 0, 0, 0), TRUE);
}

// The base class goes first and may move the focus, so the key reaches the cell that has the focus
// afterwards: if Down took it from row 4 to row 5, the cell in row 5 is asked. Without a focus
// cell the base result stands.
BOOL CSolGridWnd::OnKeyEvent(BOOL bDown, UINT nKey, UINT nRepeat, UINT nFlags) {
  const BOOL handled = CSolGridBaseWnd::OnKeyEvent(bDown, nKey, nRepeat, nFlags);
  const CPoint focus = GetFocusCell();
  if (focus.x < 0 || focus.y < 0) return handled;
  if (CSolGridCell* cell = GetCellAt(focus.x, focus.y, 0, 0, nullptr, TRUE, TRUE))
    if (cell->OnKey(*this, bDown, nKey, nRepeat, nFlags)) return TRUE;
  return handled;
}

// What the cells ask of the grid.

HFONT CSolGridWnd::GetHostFont() {
  // WM_GETFONT answers null when no font has been set, hence the stock font. The caller does not
  // own the result and must not delete it.
  HFONT font = m_hWnd ? reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
  return font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

GridCellHitInfo CSolGridWnd::ReadHit(const GridHitTestRecord& rec) {
  GridCellHitInfo info;
  info.pt = rec.m_pt;
  info.rcInner = rec.m_rcInner;
  info.rcOuter = rec.m_rcOuter;
  info.rcPart = rec.m_rcPart;
  info.nFlags = rec.m_nFlags;
  info.nColumn = rec.m_nColumn;
  info.nRow = rec.m_nRow;
  info.nVisibleColumn = rec.m_nVisibleColumn;
  info.nVisibleRow = rec.m_nVisibleRow;
  info.nColType = rec.GetHorzSide();
  info.nRowType = rec.GetVertSide();
  return info;
}

void CSolGridWnd::WriteHitPart(GridHitTestRecord& rec, int nPartFlags, const RECT& rcPart, int nPart) {
  // Replaces the part bits and keeps the others, so what the base hit test stored outside the part
  // mask survives.
  rec.m_nFlags = (rec.m_nFlags & ~rules::kCellPartMask) | (nPartFlags & rules::kCellPartMask);
  rec.m_rcPart = rcPart;
  rec.m_nPart = nPart;
}

BOOL CSolGridWnd::GetHostVisibleArea(int nArea, RECT& rc) {
  rc = AreaRect(nArea);
  return !CRect(rc).IsRectEmpty();
}

BOOL CSolGridWnd::ActivateExpandWindow(CSolContentExpandWnd& wndExpand, const RECT& rcClient, DWORD dwFlags) {
  return m_hWnd && wndExpand.Activate(CRect(rcClient), this, dwFlags);
}

// With a delay the base class takes over; with 0 the cell shows its window now. If there is no
// cell or it declines, an expand window still open from before is hidden.
BOOL CSolGridWnd::ShowCellExpand(const GridHitTestRecord& rec, UINT nDelay) {
  if (nDelay) return CSolGridBaseWnd::ShowCellExpand(rec, nDelay);
  CSolGridCell* cell = GetCellForRecord(rec, nullptr, TRUE, TRUE);
  const BOOL shown = cell && cell->ShowExpandWindow(*this, rec, m_wndExpand, rec.m_rcInner, m_nExpandParam);
  if (!shown && m_hWnd) HideExpandWindow();
  return shown;
}

void CSolGridWnd::SetHostFocusCell(LONG nColNo, LONG nRowNo) {
  SetFocusCell(nullptr, CPoint(nColNo, nRowNo), FALSE, FALSE, FALSE, TRUE);
  if (m_hWnd) UpdateWindow();
}

BOOL CSolGridWnd::GetHostCellRect(LONG nColNo, LONG nRowNo, INT nColType, INT nRowType, RECT& rcOuter,
                                  RECT& rcInner) {
  CRect outer, inner;
  int vc = 0, vr = 0;
  // On failure both rectangles are zeroed, so no old coordinates are left in them.
  if (!GetCellRect(int(nColNo), int(nRowNo), nColType, nRowType, outer, inner, vc, vr)) {
    rcOuter = rcInner = RECT{0, 0, 0, 0};
    return FALSE;
  }
  rcOuter = outer;
  rcInner = inner;
  return TRUE;
}

// Bit 0x1 stands for a selected cell, 0x2 for the focus cell and 0x40 for a grid window with the
// keyboard focus. The first two are set for data cells alone; a selected focus cell in the grid
// being typed into gives 0x43.
DWORD CSolGridWnd::GetHostPaintFlags(LONG nColNo, LONG nRowNo, INT nColType, INT nRowType) {
  DWORD flags = 0;
  const CPoint focus = GetFocusCell();
  if (nColType == 0 && nRowType == 0) {
    if (IsCellSelected(int(nColNo), int(nRowNo))) flags |= 0x1;
    if (focus.x == nColNo && focus.y == nRowNo) flags |= 0x2;
  }
  if (m_hWnd && ::GetFocus() == m_hWnd) flags |= 0x40;
  return flags;
}

// Hooks.

void CSolGridWnd::OnCellValueChanged(CSolGridCell*, LONG, LONG, INT, INT, HWND) {}

HFONT CSolGridWnd::GetCellFontFor(CSolGridCell*, LONG, LONG, INT, INT, DWORD) { return nullptr; }

BOOL CSolGridWnd::OnPaintCellText(BOOL, CSolGridCell*, CDC&, const RECT&, LONG, LONG, INT, INT) {
  return FALSE;
}

// Sorting.

BOOL CSolGridWnd::GetCurrentSortOrder(BOOL bRows, CSolGridDataSortOrder& order) {
  // Cleared first, so a failure leaves an empty order. The keys change from provider to data
  // numbering: behind 2 reserved columns, key 5 comes out as 3. With bRows the keys are row
  // indices, otherwise column indices.
  order.Clear();
  CSolGridDataProvider* provider = GetDataProvider();
  CSolGridDataSortOrder stored;
  if (!provider || !provider->GetSortOrder(stored, bRows)) return FALSE;
  const int shift = bRows ? Reserved().rows() : Reserved().columns();
  for (const auto& key : stored.GetItems()) order.Add(key.index - shift, key.ascending);
  return TRUE;
}

void CSolGridWnd::UpdateSortArrows(BOOL bRows, const CSolGridDataSortOrder& order, BOOL bSet) {
  if (order.IsEmpty()) return;
  // Row keys show their arrows in the outer columns left and right, column keys in the outer rows
  // above and below. Without outer cells there is no place for an arrow.
  const int nearCount = bRows ? GetLeftOuterColumnCount() : GetTopOuterRowCount();
  const int farCount = bRows ? GetRightOuterColumnCount() : GetBottomOuterRowCount();
  if (nearCount + farCount == 0) return;
  for (const auto& key : order.GetItems()) {
    for (int side : {-1, 1}) {
      const int n = side < 0 ? nearCount : farCount;
      for (int outer = 0; outer < n; ++outer) {
        const int col = bRows ? outer : key.index;
        const int row = bRows ? key.index : outer;
        const int hSide = bRows ? side : 0;
        const int vSide = bRows ? 0 : side;
        CSolGridCell* cell = GetCellAt(col, row, hSide, vSide, nullptr, TRUE, TRUE);
        // The arrow is stored as a style of the cell, so a plain CSolGridCell is requested where
        // the first lookup found none.
        if (!cell) cell = GetCellAt(col, row, hSide, vSide, RUNTIME_CLASS(CSolGridCell), TRUE, TRUE);
        if (!cell) continue;
        // Both bits are cleared first, so a change from descending to ascending leaves nothing
        // behind. An ascending key then gets the arrow bit alone, a descending one both.
        cell->ModifyStyle(0, CSolGridCell::kSortArrow | CSolGridCell::kSortDescending);
        if (bSet)
          cell->ModifyStyle(CSolGridCell::kSortArrow | (key.ascending ? 0 : CSolGridCell::kSortDescending),
                            0);
      }
    }
  }
}

BOOL CSolGridWnd::SortBy(BOOL bRows, const CSolGridDataSortOrder& order, BOOL bAppend, BOOL bInvertRepeated,
                         BOOL bRedraw) {
  if (!order.IsValid()) return FALSE;
  CSolGridDataSortOrder current;
  if (!GetCurrentSortOrder(bRows, current)) return FALSE;
  CSolGridDataSortOrder next;
  if (bAppend) {
    next = current;
    next.Merge(order, bInvertRepeated);
  } else {
    next = order;
    // Asking again for the one key already in use flips the stored direction, whatever direction
    // the caller gave: column 2 ascending becomes column 2 descending.
    if (bInvertRepeated && current.GetCount() == 1 && order.GetCount() == 1 &&
        current.GetAt(0).index == order.GetAt(0).index) {
      next.Clear();
      next.Add(order.GetAt(0).index, !current.GetAt(0).ascending);
    }
  }
  // Undoes the shift of GetCurrentSortOrder: data key 3 behind 2 reserved columns goes to the
  // provider as 5.
  const int shift = bRows ? Reserved().rows() : Reserved().columns();
  CSolGridDataSortOrder raised;
  for (const auto& key : next.GetItems()) raised.Add(key.index + shift, key.ascending);
  CSolGridDataProvider* provider = GetDataProvider();
  const BOOL ok = provider && provider->SetSortOrder(raised, bRows, this);
  // The old arrows go before the new ones are set; in the other order a key present in both would
  // lose its arrow. On failure the arrows stay as they are.
  if (ok) {
    UpdateSortArrows(bRows, current, FALSE);
    UpdateSortArrows(bRows, next, TRUE);
  }
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return ok;
}

// Header drops.

void CSolGridWnd::HitTestDropTarget(const GridHitTestRecord& source, GridHitTestRecord& target, int x,
                                    int y) {
  // An empty target means that nothing can be dropped here, so the record is reset before the
  // first return.
  target.Reset();
  if (source.IsEmpty()) return;
  GridHitTestRecord hit{CPoint(x, y)};
  // The last argument asks for the half of the cell to be marked, which OnOuterCellDropped reads
  // as kGridHitFarHalf.
  HitTest(hit, FALSE, FALSE, TRUE);
  if (hit.IsEmpty() || !rules::IsGridDropTarget(RefOf(source), RefOf(hit))) return;
  target = hit;
}

// The source cell may take the drop over, then the target cell, told apart by TRUE and FALSE. If
// both decline, the provider moves the item.
BOOL CSolGridWnd::OnOuterCellDropped(const GridHitTestRecord& source, const GridHitTestRecord& target) {
  if (CSolGridCell* cell = GetCellForRecord(source, nullptr, TRUE, TRUE))
    if (cell->OnOuterDrop(*this, TRUE, source, target)) return TRUE;
  if (CSolGridCell* cell = GetCellForRecord(target, nullptr, TRUE, TRUE))
    if (cell->OnOuterDrop(*this, FALSE, source, target)) return TRUE;
  // A header with a horizontal side lies left or right of the data, so dragging it moves a row;
  // otherwise it moves a column.
  const bool rowHeader = source.GetHorzSide() != 0;
  const int from = rowHeader ? source.m_nRow : source.m_nColumn;
  const int onto = rowHeader ? target.m_nRow : target.m_nColumn;
  const bool farHalf = (target.m_nFlags & rules::kGridHitFarHalf) != 0;
  if (from < 0 || onto < 0 || rules::GridDropMovesNothing(from, onto, farHalf)) return FALSE;
  const int shift = rowHeader ? Reserved().rows() : Reserved().columns();
  CSolGridDataProvider* provider = GetDataProvider();
  if (!provider) return FALSE;
  const BOOL ok = provider->MoveItem(!rowHeader, ULONG(from + shift),
                                     ULONG(rules::GridDropBefore(onto, farHalf) + shift), this);
  if (m_hWnd) Redraw();
  return ok;
}

BOOL CSolGridWnd::OnOuterCellDroppedOutside(const GridHitTestRecord& rec) {
  if (CSolGridCell* cell = GetCellForRecord(rec, nullptr, TRUE, TRUE))
    if (cell->OnOuterDropOutside(*this, rec)) return TRUE;
  const bool rowHeader = rec.GetHorzSide() != 0;
  // The cell has had its chance to take over; from here the style bit for rows or columns must
  // allow the removal.
  if (!(m_dwGridStyleEx & (rowHeader ? kDropOutsideRemovesRow : kDropOutsideRemovesColumn))) return FALSE;
  const int index = rowHeader ? rec.m_nRow : rec.m_nColumn;
  if (index < 0) return FALSE;
  CSolGridDataSortOrder order;
  // Read before the removal, while the index and the sort keys still use the same numbering.
  GetCurrentSortOrder(rowHeader, order);
  const int removed = rowHeader ? RemoveRows(index, 1, TRUE) : RemoveColumns(index, 1, TRUE);
  if (removed <= 0) return FALSE;
  // When one of several keys has gone, the data is sorted again. If it was the only key, nothing
  // is left to sort by.
  if (order.Find(index) >= 0 && order.GetCount() > 1) {
    if (CSolGridDataProvider* provider = GetDataProvider()) provider->Sort(rowHeader, this);
    if (m_hWnd) Redraw();
  }
  return TRUE;
}

// The provider's events.

void CSolGridWnd::OnItemsSwap(BOOL bColumns, ULONG nFirst, ULONG nSecond, ULONG nSwapCounter) {
  const int shift = bColumns ? Reserved().columns() : Reserved().rows();
  const int a = int(nFirst) - shift, b = int(nSecond) - shift;
  // A negative index is a reserved outer item; focus and selection are kept in data numbering and
  // do not follow it.
  if (a < 0 || b < 0) return;
  CPoint focus = GetFocusCell();
  const int f = int(bColumns ? focus.x : focus.y);
  // The focus stays with its data: if it is on 3 when 3 and 7 are swapped, it goes to 7.
  const int moved = rules::GridIndexAfterSwap(f, a, b);
  if (moved != f) {
    (bColumns ? focus.x : focus.y) = moved;
    SetFocusCell(nullptr, focus, FALSE, FALSE, FALSE, FALSE);
  }
  // Ranges are split into single columns or rows at the swap with counter 0; swaps with a higher
  // counter rely on that split.
  if (nSwapCounter < 1) SplitSelectionRanges(bColumns, !bColumns);
  RenumberSingleRanges(*this, bColumns, [&](int i) { return rules::GridIndexAfterSwap(i, a, b); });
}

void CSolGridWnd::OnItemMove(BOOL bColumns, ULONG nFrom, ULONG nTo) {
  // nTo names the item to insert before, so moving item 3 before 3 or before 4 changes nothing.
  // Moving 2 before 5 leaves it at 4, while 3 and 4 step down to 2 and 3.
  if (nTo == nFrom || nTo == nFrom + 1) return;
  const int shift = bColumns ? Reserved().columns() : Reserved().rows();
  const int from = int(nFrom) - shift, to = int(nTo) - shift;
  if (from < 0 || to < 0) return;
  CPoint focus = GetFocusCell();
  const int f = int(bColumns ? focus.x : focus.y);
  // Without a focus cell the index is negative and must not be renumbered.
  if (f >= 0) {
    const int moved = rules::GridIndexAfterMove(f, from, to);
    if (moved != f) {
      (bColumns ? focus.x : focus.y) = moved;
      SetFocusCell(nullptr, focus, FALSE, FALSE, FALSE, FALSE);
    }
  }
  if (GetSelectionRangeCount() > 0) {
    // A block of several columns can be torn apart by the move, so it is split before the
    // renumbering. There is no counter here as with swaps, so each move splits anew.
    SplitSelectionRanges(bColumns, !bColumns);
    RenumberSingleRanges(*this, bColumns, [&](int i) { return rules::GridIndexAfterMove(i, from, to); });
  }
}
