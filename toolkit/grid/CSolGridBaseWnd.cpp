#include "toolkit/grid/CSolGridBaseWnd.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CScrollBar.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/grid/rules/GridBaseRules.h"
#include "toolkit/grid/rules/ScrollRules.h"

using kv::toolkit::ClampToInt;
using kv::toolkit::IntRect;
namespace rules = kv::toolkit;

namespace {

IntRect ToInt(const CRect& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
CRect ToCRect(const IntRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

bool KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

// ---- GridHitTestRecord -------------------------------------------------------------------------

bool GridHitTestRecord::IsEmpty() const { return !rules::IsGridHitCell(m_nFlags, m_nColumn, m_nRow); }
bool GridHitTestRecord::IsDataCell() const { return rules::IsGridDataCell(m_nFlags, m_nColumn, m_nRow); }
bool GridHitTestRecord::IsOuterCell(bool* pRowHeader) const {
  return rules::IsGridOuterCell(m_nFlags, m_nColumn, m_nRow, pRowHeader);
}
int GridHitTestRecord::GetHorzSide() const {
  return rules::GridAreaHorzSide(m_nFlags & rules::kGridAreaSides);
}
int GridHitTestRecord::GetVertSide() const {
  return rules::GridAreaVertSide(m_nFlags & rules::kGridAreaSides);
}

bool GridHitTestRecord::IsSameCell(const GridHitTestRecord& a, const GridHitTestRecord& b, bool bCompareRects,
                                   bool bRequireValid, bool bCompareHalf) {
  if (bCompareRects) {
    if (a.m_rcInner != b.m_rcInner) return false;
    if (bRequireValid && a.m_rcInner.IsRectEmpty()) return false;
  }
  const bool aData = a.IsDataCell(), bData = b.IsDataCell();
  bool aRow = false, bRow = false;
  const bool aOuter = a.IsOuterCell(&aRow), bOuter = b.IsOuterCell(&bRow);
  if (aData != bData || aOuter != bOuter) return false;
  if (!aData && !aOuter) return false;
  if (aData && (a.m_nRow != b.m_nRow || a.m_nColumn != b.m_nColumn)) return false;
  if (aOuter) {
    if (a.GetHorzSide() != b.GetHorzSide() || a.GetVertSide() != b.GetVertSide()) return false;
    if (aRow ? (a.m_nRow != b.m_nRow || a.m_nColumn != b.m_nColumn)
             : (a.m_nColumn != b.m_nColumn || a.m_nRow != b.m_nRow))
      return false;
  }
  if (bCompareHalf && ((a.m_nFlags ^ b.m_nFlags) & rules::kGridHitFarHalf)) return false;
  return true;
}

// ---- Construction ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CSolGridBaseWnd, CSolScrollItemWnd)

BEGIN_MESSAGE_MAP(CSolGridBaseWnd, CSolScrollWnd)
ON_WM_SETCURSOR()
ON_WM_CANCELMODE()
ON_WM_CAPTURECHANGED()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_MOUSEACTIVATE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MBUTTONDBLCLK()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_TIMER()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_ACTIVATEAPP()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(CSolContentExpandWnd::g_nMsgPaintItemContent, OnPaintItemContent)
END_MESSAGE_MAP()

CSolGridBaseWnd::CSolGridBaseWnd() {
  m_hCursorArrow = ::LoadCursorW(nullptr, IDC_ARROW);
  m_hCursorSizeWE = ::LoadCursorW(nullptr, IDC_SIZEWE);
  m_hCursorSizeNS = ::LoadCursorW(nullptr, IDC_SIZENS);
  // The system's halftone: every second pixel, so that an inverted line shows on any colour.
  static const WORD kPattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  if (HBITMAP hBits = ::CreateBitmap(8, 8, 1, 1, kPattern)) {
    m_hHalftone = ::CreatePatternBrush(hBits);
    ::DeleteObject(hBits);
  }
}

CSolGridBaseWnd::~CSolGridBaseWnd() {
  for (HCURSOR& h : m_hSpareCursors)
    if (h) ::DestroyCursor(h);
  if (m_wndExpand.m_hWnd) m_wndExpand.DestroyWindow();
  if (m_wndToolTip.m_hWnd) m_wndToolTip.DestroyWindow();
  if (m_hHalftone) ::DeleteObject(m_hHalftone);
}

void CSolGridBaseWnd::PreSubclassWindow() {
  m_rcData.SetRectEmpty();
  CSolScrollItemWnd::PreSubclassWindow();
  m_nColumnCount = GetHorzScrollMode() == rules::kScrollVirtual ? -1 : 0;
  m_nRowCount = GetVertScrollMode() == rules::kScrollVirtual ? -1 : 0;
}

BOOL CSolGridBaseWnd::OnCreateInit() {
  if (!CSolScrollItemWnd::OnCreateInit()) return FALSE;
  EnableToolTips(TRUE);
  if (!m_wndToolTip.m_hWnd && !m_wndToolTip.Create(this)) return FALSE;
  m_wndToolTip.Activate(TRUE);
  return TRUE;
}

BOOL CSolGridBaseWnd::PreTranslateMessage(MSG* pMsg) {
  if (m_wndToolTip.m_hWnd) m_wndToolTip.RelayEvent(pMsg);
  return CSolScrollItemWnd::PreTranslateMessage(pMsg);
}

LRESULT CSolGridBaseWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && m_wndToolTip.m_hWnd) {
    const NMHDR* p = reinterpret_cast<const NMHDR*>(lParam);
    if (p && p->hwndFrom == m_wndToolTip.m_hWnd && int(p->code) == int(TTN_SHOW))
      ::SetWindowPos(m_wndToolTip.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  }
  return CSolScrollItemWnd::WindowProc(message, wParam, lParam);
}

void CSolGridBaseWnd::PostNcDestroy() {
  HideExpandWindow();
  CSolScrollItemWnd::PostNcDestroy();
}

void CSolGridBaseWnd::OnDestroy() {
  // A grid going away mid-resize takes its line with it while it still has a window.
  AbandonResize();
  m_nTrackState = kTrackNone;
  for (UINT_PTR id : m_timers) KillTimer(id);
  if (CSolMouseCaptureSink::GetCapture() == m_hWnd) CSolMouseCaptureSink::ReleaseCapture();
  m_hover.Reset();
  CWnd::OnDestroy();
}

// ---- Counts and extents ------------------------------------------------------------------------

namespace {

int StoreCount(int& field, int nCount) {
  const int old = field;
  if (nCount >= 0) field = nCount;
  return old;
}

}  // namespace

int CSolGridBaseWnd::SetLeftOuterColumnCount(int nCount, BOOL bRedraw) {
  const int old = StoreCount(m_nLeftOuterColumns, nCount);
  m_rcData.SetRectEmpty();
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
  if (bZeroWhenEmpty && GetRowCount() == 0) return 0;
  const auto& m = m_outerExtents[bNearSide ? 0 : 1];
  const auto it = m.find(nIndex);
  return it != m.end() ? it->second : GetDefaultColumnExtent();
}

int CSolGridBaseWnd::GetOuterRowExtent(BOOL bNearSide, int nIndex, BOOL bZeroWhenEmpty) {
  if (bZeroWhenEmpty && GetColumnCount() == 0) return 0;
  const auto& m = m_outerExtents[bNearSide ? 2 : 3];
  const auto it = m.find(nIndex);
  return it != m.end() ? it->second : GetDefaultRowExtent();
}

void CSolGridBaseWnd::SetOuterColumnExtent(BOOL bNearSide, int nIndex, int nExtent) {
  m_outerExtents[bNearSide ? 0 : 1][nIndex] = std::max(nExtent, 0);
  m_rcData.SetRectEmpty();
}

void CSolGridBaseWnd::SetOuterRowExtent(BOOL bNearSide, int nIndex, int nExtent) {
  m_outerExtents[bNearSide ? 2 : 3][nIndex] = std::max(nExtent, 0);
  m_rcData.SetRectEmpty();
}

void CSolGridBaseWnd::ResetOuterExtents(BOOL bLeft, BOOL bRight, BOOL bTop, BOOL bBottom) {
  const BOOL which[4] = {bLeft, bRight, bTop, bBottom};
  for (int i = 0; i < 4; ++i)
    if (which[i]) m_outerExtents[i].clear();
  m_rcData.SetRectEmpty();
}

int CSolGridBaseWnd::SetColumnCount(int nCount, BOOL bRedraw) {
  const int old = m_nColumnCount;
  if (!rules::IsValidGridCount(nCount)) return old;
  if (nCount != old) {
    m_nColumnCount = nCount;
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
  const DWORD old = CSolScrollItemWnd::ModifyScrollStyle(dwAdd, dwRemove, FALSE);
  if (GetHorzScrollMode() != rules::kScrollVirtual && m_nColumnCount == -1) m_nColumnCount = 0;
  if (GetHorzScrollMode() == rules::kScrollVirtual && m_nColumnCount >= 0) m_nColumnCount = -1;
  if (GetVertScrollMode() != rules::kScrollVirtual && m_nRowCount == -1) m_nRowCount = 0;
  if (GetVertScrollMode() == rules::kScrollVirtual && m_nRowCount >= 0) m_nRowCount = -1;
  m_rcData.SetRectEmpty();
  if (bUpdate && m_hWnd) UpdateScrollBars(), Redraw();
  return old;
}

BOOL CSolGridBaseWnd::InsertColumns(int nPosition, int nCount, BOOL bRedraw) {
  int focus = m_ptFocus.x;
  auto ranges = m_ranges;
  const rules::GridInsertResult r =
      rules::GridInsertItems(m_nColumnCount, GetHorzScrollMode(), nPosition, nCount, true, focus, ranges);
  if (!r.ok) return FALSE;
  if (nCount > 0) {
    CancelHover(TRUE);
    m_nColumnCount = r.newCount;
    CPoint f = m_ptFocus;
    f.x = focus;
    if (f != m_ptFocus) SetFocusCell(nullptr, f, FALSE, FALSE, FALSE, FALSE);
    m_ranges = ranges;
  }
  if (bRedraw && m_hWnd) UpdateScrollBars(), Redraw();
  return TRUE;
}

BOOL CSolGridBaseWnd::InsertRows(int nPosition, int nCount, BOOL bRedraw) {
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
  kv::toolkit::IntPoint focus{m_ptFocus.x, m_ptFocus.y};
  auto ranges = m_ranges;
  const int n =
      rules::GridRemoveItems(m_nColumnCount, GetHorzScrollMode(), nPosition, nCount, true, focus, ranges);
  if (n < 0) return 0;
  CancelHover(TRUE);
  m_nColumnCount -= n;
  if (CPoint(focus.x, focus.y) != m_ptFocus)
    SetFocusCell(nullptr, CPoint(focus.x, focus.y), FALSE, FALSE, FALSE, FALSE);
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
  nBefore = nAfter = 0;
  return GetDefaultColumnExtent();
}

int CSolGridBaseWnd::GetRowExtent(int, int& nBefore, int& nAfter) {
  nBefore = nAfter = 0;
  return GetDefaultRowExtent();
}

namespace {

rules::GridAxis ColumnAxis(CSolGridBaseWnd& w) {
  rules::GridAxis a;
  a.count = w.GetColumnCount();
  a.mode = w.GetHorzScrollMode();
  a.defaultExtent = w.GetDefaultColumnExtent();
  a.uniform = (w.GetScrollStyle() & rules::kGridUniformColumns) != 0;
  a.extent = [&w](int i) {
    int b = 0, f = 0;
    return w.GetColumnExtent(i, b, f);
  };
  return a;
}

rules::GridAxis RowAxis(CSolGridBaseWnd& w) {
  rules::GridAxis a;
  a.count = w.GetRowCount();
  a.mode = w.GetVertScrollMode();
  a.defaultExtent = w.GetDefaultRowExtent();
  a.uniform = (w.GetScrollStyle() & rules::kGridUniformRows) != 0;
  a.extent = [&w](int i) {
    int b = 0, f = 0;
    return w.GetRowExtent(i, b, f);
  };
  return a;
}

}  // namespace

int CSolGridBaseWnd::GetColumnsWidth(int nCount) { return rules::GridItemsExtent(ColumnAxis(*this), nCount); }
int CSolGridBaseWnd::GetRowsHeight(int nCount) { return rules::GridItemsExtent(RowAxis(*this), nCount); }

BOOL CSolGridBaseWnd::GetColumnExtentLimits(int, int& nMin, int& nMax) {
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
  CSolScrollItemWnd::CalcClientLayout(rc, bDoLayout, pRectClient);
  std::vector<int> e;
  const auto sum = [&](int n, auto get) {
    e.clear();
    for (int i = 0; i < n && i < rules::kGridMaxOuterItems; ++i) e.push_back(get(i));
    return rules::SumGridExtents(e);
  };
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
  if (m_rcData.IsRectEmpty() && m_hWnd) {
    CalcClientLayout(rc, FALSE);
    return rc;
  }
  rc = m_rcData;
  return rc;
}

CRect CSolGridBaseWnd::AreaRect(int nArea) const {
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
  m_rcData.SetRectEmpty();
  CSolScrollItemWnd::UpdateScrollBars();
}

BOOL CSolGridBaseWnd::ScrollBy(int dx, int dy, BOOL bDoScroll) {
  const bool moving = (dx || dy) && bDoScroll;
  if (moving) HideExpandWindow();
  const CPoint old = GetScrollPosPair();
  const CSize pageBefore = moving ? GetScrollPageSize(0) : CSize(0, 0);
  const BOOL r = CSolScrollItemWnd::ScrollBy(dx, dy, bDoScroll);
  if (r && moving && m_nUpdateDepth == 0 && GetScrollPageSize(0) != pageBefore) {
    // Items of other extents came into view: the bars take the new page, and whatever the old
    // page's limit cut off of the distance is scrolled now.
    UpdateScrollBars();
    const CPoint now = GetScrollPosPair();
    const int x = IsScrollBarVisible(TRUE)
                      ? rules::ClampScrollPos(int64_t(old.x) + dx, GetScrollLimit(SB_HORZ))
                      : now.x;
    const int y = IsScrollBarVisible(FALSE)
                      ? rules::ClampScrollPos(int64_t(old.y) + dy, GetScrollLimit(SB_VERT))
                      : now.y;
    if (x != now.x || y != now.y) CSolScrollItemWnd::ScrollBy(x - now.x, y - now.y, TRUE);
  }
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
  if (m_hWndEditor) return TRUE;
  HideExpandWindow();
  const BOOL r = CSolScrollItemWnd::OnMouseWheelScroll(nFlags, zDelta, x, y);
  CPoint pt(x, y);
  ScreenToClient(&pt);
  UpdateHover(&pt);
  return r;
}

void CSolGridBaseWnd::GetVisibleColumnRange(int& nFirst, int& nLast, int& nOffset) {
  const CRect d = GetDataRect();
  nFirst = 0;
  nLast = -1;
  nOffset = d.left;
  const int mode = GetHorzScrollMode();
  if (GetColumnCount() == 0) return;
  if (mode == rules::kScrollItems || mode == rules::kScrollVirtual) {
    const CRect r = GetVisibleItemRange();
    nFirst = r.left;
    nLast = mode == rules::kScrollItems ? std::min<int>(r.right, GetColumnCount() - 1) : r.right;
    if (nLast < nFirst) nFirst = 0, nLast = -1;
    return;
  }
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
  if (nHorzSide != 0 && nVertSide != 0) return FALSE;
  int fc, lc, ox, fr, lr, oy;
  GetVisibleColumnRange(fc, lc, ox);
  GetVisibleRowRange(fr, lr, oy);
  if (nHorzSide == 0 && (nColumn < fc || nColumn > lc)) return FALSE;
  if (nVertSide == 0 && (nRow < fr || nRow > lr)) return FALSE;
  GetDataRect();
  int x1, x2, ix1, ix2, y1, y2, iy1, iy2;
  if (nHorzSide != 0) {
    const CRect& area = nHorzSide < 0 ? m_rcLeft : m_rcRight;
    const int n = std::min(nHorzSide < 0 ? GetLeftOuterColumnCount() : GetRightOuterColumnCount(),
                           int(rules::kGridMaxOuterItems));
    if (area.IsRectEmpty() || nColumn < 0 || nColumn >= n) return FALSE;
    x1 = rules::GridSpanStart(area.left, 0, nColumn,
                              [&](int i) { return GetOuterColumnExtent(nHorzSide < 0, i, TRUE); });
    x2 = ClampToInt(int64_t(x1) + GetOuterColumnExtent(nHorzSide < 0, nColumn, TRUE));
    ix1 = x1, ix2 = x2;
    nVisibleColumn = nColumn;
  } else {
    x1 = rules::GridSpanStart(ox, fc, nColumn, [&](int i) {
      int b, a;
      return GetColumnExtent(i, b, a);
    });
    int b = 0, a = 0;
    const int e = GetColumnExtent(nColumn, b, a);
    x2 = ClampToInt(int64_t(x1) + e);
    ix1 = ClampToInt(int64_t(x1) + b), ix2 = ClampToInt(int64_t(x2) - a);
    nVisibleColumn = nColumn - fc;
  }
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
  if (mode == rules::kScrollNone) return TRUE;
  if (mode == rules::kScrollVirtual || nColumn < 0 || nColumn >= GetColumnCount()) return FALSE;
  int d = 0;
  const int pos = GetScrollPos(SB_HORZ, FALSE);
  if (IsScrollBarVisible(TRUE) && GetScrollLimit(SB_HORZ) >= pos) {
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
  nFirst = first;
  nLast = first - 1;
  int64_t y = offset;
  for (int r = first; r <= last; ++r) {
    int b, a;
    const int64_t y2 = y + GetRowExtent(r, b, a);
    if (y < d.top && r == nFirst) nFirst = r + 1;
    if (y2 <= d.bottom) nLast = r;
    y = y2;
  }
  if (nLast < nFirst) nLast = nFirst;
}

void CSolGridBaseWnd::KeepFocusInVirtualRange(BOOL bRedraw) {
  CPoint f = m_ptFocus;
  bool changed = false;
  for (int axis = 0; axis < 2; ++axis) {
    const bool bHorz = axis == 0;
    if (AxisMode(bHorz) != rules::kScrollVirtual) continue;
    LONG& idx = bHorz ? f.x : f.y;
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
      idx = std::min<LONG>(idx, std::max(last, 0));
    }
    while (idx >= 0 && pastEnd(idx)) --idx;
    // The item at the far edge that is only partly in view does not keep the focus either.
    if (idx >= 0) {
      CRect o, i;
      int vc, vr;
      const CRect d = GetDataRect();
      if (GetCellRect(bHorz ? idx : std::max(0L, f.x), bHorz ? std::max(0L, f.y) : idx, 0, 0, o, i, vc, vr) &&
          (bHorz ? o.right > d.right : o.bottom > d.bottom))
        --idx;
    }
    if (idx < 0) {
      ResetFocus(bRedraw);
      return;
    }
    changed = changed || idx != start;
  }
  if (changed) SetFocusCell(nullptr, f, FALSE, FALSE, TRUE, bRedraw);
}

// ---- The walk ----------------------------------------------------------------------------------

void CSolGridBaseWnd::OnPaintContent(CDC& dc, BOOL bFocused) {
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc.SetTextColor(GetColor(COLOR_BTNTEXT));
  const HGDIOBJ oldFont = ::SelectObject(dc.GetSafeHdc(), GetFont());
  WalkCells(&dc, bFocused, nullptr);
  if (oldFont) ::SelectObject(dc.GetSafeHdc(), oldFont);
  dc.SetTextColor(oldText);
  dc.SetBkMode(oldMode);
}

BOOL CSolGridBaseWnd::WalkCells(CDC* pDC, BOOL bFocused, GridHitTestRecord* pHit) {
  const bool paint = pHit == nullptr && pDC && pDC->GetSafeHdc();
  if (!paint && !pHit) return FALSE;
  GetDataRect();
  const int order[9] = {rules::kGridAreaTop,        rules::kGridAreaBottom,      rules::kGridAreaLeft,
                        rules::kGridAreaRight,      rules::kGridAreaTopLeft,     rules::kGridAreaTopRight,
                        rules::kGridAreaBottomLeft, rules::kGridAreaBottomRight, rules::kGridAreaData};
  int hitArea = 0;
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
    if (!hitArea) return FALSE;
    pHit->m_nFlags = hitArea;
    // A corner holds no cell.
    if (rules::GridAreaHorzSide(hitArea) != 0 && rules::GridAreaVertSide(hitArea) != 0) return TRUE;
  }
  int fc, lc, ox, fr, lr, oy;
  GetVisibleColumnRange(fc, lc, ox);
  GetVisibleRowRange(fr, lr, oy);
  if (lc < fc && lr < fr) return FALSE;
  const CRect range(fc, fr, lc, lr);
  const DWORD style = GetScrollStyle();
  // Column by column when asked, but row by row over a horizontal pixel axis; row by row when
  // not asked, but column by column over a vertical pixel axis.
  const bool preferColumns = (style & rules::kGridPreferColumns) != 0;
  const bool byColumns = preferColumns ? GetHorzScrollMode() > rules::kScrollPixels
                                       : GetVertScrollMode() <= rules::kScrollPixels;
  bool stop = false;
  int saved = 0;
  const auto clipTo = [&](const CRect& r) {
    if (!paint) return;
    saved = pDC->SaveDC();
    pDC->IntersectClipRect(&r);
  };
  const auto unclip = [&]() {
    if (paint && saved) pDC->RestoreDC(saved);
    saved = 0;
  };
  const auto wanted = [&](int area) {
    const CRect r = AreaRect(area);
    if (r.IsRectEmpty()) return false;
    return paint ? pDC->RectVisible(&r) != FALSE : hitArea == area;
  };
  // Column strips of an area: data columns across the data rows, or outer columns.
  const auto columnStrips = [&](int area) -> bool {
    const CRect a = AreaRect(area);
    if (area == rules::kGridAreaData) {
      int64_t x = ox;
      for (int c = fc; c <= lc && !stop; ++c) {
        int b, f;
        const int e = GetColumnExtent(c, b, f);
        if (e != 0) {
          const CRect outer(ClampToInt(x), a.top, ClampToInt(x + e), a.bottom);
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
      bool s = false;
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
  return hit ? TRUE : (pHit != nullptr);
}

BOOL CSolGridBaseWnd::PaintOrHitTestRow(CDC* pDC, void* pHit, const CRect& rcOuter, const CRect& rcInner,
                                        int nRowIndex, int nRow, const CRect& rcRange, bool& bStop,
                                        LPARAM lParam, BOOL bFocused) {
  GridHitTestRecord* hit = static_cast<GridHitTestRecord*>(pHit);
  if (nRow >= 0 && IsRowPastEnd(nRow, lParam)) {
    bStop = true;
    return FALSE;
  }
  if (rcOuter.IsRectEmpty() || (GetColumnCount() == 0 && GetRowCount() == 0)) return FALSE;
  if (hit ? !rcOuter.PtInRect(hit->m_pt) : !(pDC && pDC->RectVisible(&rcOuter))) return FALSE;
  const bool extra = rcOuter != rcInner && !hit && pDC;
  if (extra) PaintRowExtra(FALSE, *pDC, rcOuter, rcInner, nRow, int(lParam));
  const CRect d = GetDataRect();
  int fc, lc, ox;
  GetVisibleColumnRange(fc, lc, ox);
  const int vSide = rules::GridAreaVertSide(int(lParam));
  int64_t x = ox;
  BOOL result = FALSE;
  for (int c = fc; c <= lc; ++c) {
    int b, f;
    const int e = GetColumnExtent(c, b, f);
    const int64_t x2 = x + e;
    if (x2 > d.left && x < d.right && e > 0) {
      CRect outer(ClampToInt(x), rcOuter.top, ClampToInt(x2), rcOuter.bottom);
      CRect inner(ClampToInt(x + b), rcInner.top, ClampToInt(x2 - f), rcInner.bottom);
      AdjustCellRects(c, nRow < 0 ? -1 - nRow : nRow, 0, vSide, outer, inner);
      bool stopRow = false;
      if (PaintOrHitTestCell(pDC, pHit, c - fc, nRowIndex, c, nRow, outer, inner, rcRange, stopRow, bStop,
                             lParam, bFocused)) {
        result = TRUE;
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
  in.hover = {m_hover.m_nFlags, m_hover.m_nColumn, m_hover.m_nRow};
  in.focus = {m_ptFocus.x, m_ptFocus.y};
  const bool rowHeader = rules::GridAreaHorzSide(area) != 0;
  const bool colHeader = rules::GridAreaVertSide(area) != 0;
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

BOOL CSolGridBaseWnd::IsGridLineShown(BOOL bHorizontal, int, int, int) {
  return (GetScrollStyle() & (bHorizontal ? rules::kGridHorzLines : rules::kGridVertLines)) != 0;
}

void CSolGridBaseWnd::PaintRowExtra(BOOL, CDC&, const CRect&, const CRect&, int, int) {}
void CSolGridBaseWnd::PaintColumnExtra(BOOL, CDC&, const CRect&, const CRect&, int, int) {}

void CSolGridBaseWnd::PaintCell(CDC& dc, int, int nVisibleRow, int nColumn, int nRow, const CRect& rcOuter,
                                const CRect&, const CRect&, int nArea, int nState) {
  const CRect& r = rcOuter;
  if (r.IsRectEmpty()) return;
  const HDC h = dc.GetSafeHdc();
  const bool drag = (nState & (rules::kGridStateDragColumn | rules::kGridStateDragRow)) != 0;
  const auto fillDrag = [&]() {
    CRect m = r;
    if (nState & rules::kGridStateDragColumn) --m.right;
    if (nState & rules::kGridStateDragRow) --m.bottom;
    dc.FillSolidRect(&m, GetColor(COLOR_3DDKSHADOW));
  };
  if (nArea & rules::kGridAreaOuter) {
    if (drag) return fillDrag();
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
    if ((focused || (GetScrollStyle() & rules::kGridSelectUnfocused)) && IsCellSelected(nColumn, nRow))
      dc.FillSolidRect(&r, GetColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  }
  const uint32_t g = rules::GridGranularity(GetScrollStyle());
  if (g != 0 && !drag && (nColumn == m_ptFocus.x || nRow == m_ptFocus.y)) {
    const COLORREF line = GetColor(COLOR_BTNTEXT);
    if (g == rules::kGridSelectCells && nColumn == m_ptFocus.x && nRow == m_ptFocus.y) {
      const COLORREF oldText = dc.SetTextColor(GetColor(COLOR_HIGHLIGHTTEXT));
      const COLORREF oldBk = dc.SetBkColor(GetColor(COLOR_HIGHLIGHT));
      CRect f = r;
      if (vLines) --f.right;
      if (hLines) --f.bottom;
      DrawFocusRect(dc, f);
      dc.SetTextColor(oldText);
      dc.SetBkColor(oldBk);
    } else if (g == rules::kGridSelectColumns && nColumn == m_ptFocus.x) {
      const int ext = hLines ? 0 : 1;
      dc.FillSolidRect(r.left, r.top - ext, 1, r.Height() + 2 * ext, line);
      dc.FillSolidRect(r.right - 1 - (vLines ? 1 : 0), r.top - ext, 1, r.Height() + 2 * ext, line);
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
    dc.FillSolidRect(r.left, r.top - 1, r.Width(), 1, grid);
    dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, grid);
  }
  if (vLines) {
    dc.FillSolidRect(r.left - 1, r.top, 1, r.Height(), grid);
    dc.FillSolidRect(r.right - 1, r.top, 1, r.Height(), grid);
  }
}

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
    if (AxisMode(bHorz) != rules::kScrollPixels || !IsScrollBarVisible(bHorz)) return false;
    const int pos = GetScrollPos(bHorz ? SB_HORZ : SB_VERT, FALSE);
    return nearSide ? pos > 0 : pos < GetScrollLimit(bHorz ? SB_HORZ : SB_VERT);
  };
  const auto line = [&](int x, int y, int w, int hgt, bool dotted) {
    if (!dotted) return dc.FillSolidRect(x, y, w, hgt, dark);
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
  if (v > 0) line(rc.left, rc.top, rc.Width(), 1, scrolledAway(false, false));
  if (h < 0) line(rc.right - 1, rc.top, 1, rc.Height(), scrolledAway(true, true));
  if (h > 0) line(rc.left, rc.top, 1, rc.Height(), scrolledAway(true, false));
}

// ---- Hit testing, focus and selection ---------------------------------------------------------

void CSolGridBaseWnd::HitTest(GridHitTestRecord& rec, BOOL bAdjustEdges, BOOL bClearStartEdges,
                              BOOL bMarkHalf) {
  const CPoint pt = rec.m_pt;
  rec.Reset();
  rec.m_pt = pt;
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  WalkCells(nullptr, FALSE, &rec);
  if (!(rec.m_nFlags & (rules::kGridAreaData | rules::kGridAreaOuter))) return;
  const rules::GridEdgeHit e = rules::AdjustGridHitEdges(rec.m_nFlags, rec.m_nColumn, rec.m_nRow,
                                                         bAdjustEdges != FALSE, bClearStartEdges != FALSE);
  rec.m_nFlags = e.flags;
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
  if (bMarkHalf && rec.IsOuterCell(&rowHeader)) {
    const CRect& i = rec.m_rcInner;
    if (rowHeader ? pt.y >= i.top + i.Height() / 2 : pt.x >= i.left + i.Width() / 2)
      rec.m_nFlags |= rules::kGridHitFarHalf;
  }
}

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
  if (!(style & rules::kGridMultiRange) || bClearFirst) m_ranges.clear();
  const IntRect r = ToInt(rc);
  if (bReplaceLast && !m_ranges.empty()) {
    m_ranges.back() = r;
  } else {
    if (!(style & rules::kGridToggleRanges))
      m_ranges.erase(std::remove(m_ranges.begin(), m_ranges.end(), r), m_ranges.end());
    m_ranges.push_back(r);
  }
  if (style & rules::kGridFocusFollowsRange)
    SetFocusCell(nullptr, CPoint(rc.right, rc.bottom), bRedraw, bRedraw, FALSE, bRedraw);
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
  if (g == 0 || (!virt && g == rules::kGridSelectColumns && GetRowCount() <= 0) ||
      (!virt && g == rules::kGridSelectRows && GetColumnCount() <= 0)) {
    if (bRedraw && m_hWnd) Redraw();
    return FALSE;
  }
  if (!virt && g == rules::kGridSelectColumns) r = CRect(cell.x, 0, cell.x, GetRowCount() - 1);
  if (!virt && g == rules::kGridSelectRows) r = CRect(0, cell.y, GetColumnCount() - 1, cell.y);
  return SelectRange(r, bClearFirst, bReplaceLast, bRedraw);
}

BOOL CSolGridBaseWnd::ClearSelection(BOOL bSelectFocus, BOOL bRedraw) {
  if (!OnSelectionChanging()) return FALSE;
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

BOOL CSolGridBaseWnd::SplitSelectionRanges(BOOL bColumns, BOOL bRows) {
  return rules::SplitGridRanges(m_ranges, bColumns != FALSE, bRows != FALSE);
}

// ---- Hover and tips ----------------------------------------------------------------------------

void CSolGridBaseWnd::HideExpandWindow() {
  if (m_wndExpand.m_hWnd) m_wndExpand.Deactivate();
  m_tip.Reset();
}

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
  if (bLeft) {
    if (m_wndToolTip.m_hWnd) m_wndToolTip.DelTool(this, 1);
    HideExpandWindow();
  }
  const DWORD ex = GetScrollStyleEx();
  if (!(ex & (rules::kGridHoverData | rules::kGridHoverOuter))) return;
  if (GridHitTestRecord::IsSameCell(oldRec, newRec, false, false, false)) return;
  if (!oldRec.IsEmpty() && !oldRec.m_rcInner.IsRectEmpty()) {
    InvalidateHoverArea(oldRec);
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
        DWORD expand = 0, tip = 0;
        if (h < 0 && v == 0) expand = rules::kGridExpandLeft, tip = rules::kGridTipLeft;
        if (h > 0 && v == 0) expand = rules::kGridExpandRight, tip = rules::kGridTipRight;
        if (v < 0 && h == 0) expand = rules::kGridExpandTop, tip = rules::kGridTipTop;
        if (v > 0 && h == 0) expand = rules::kGridExpandBottom, tip = rules::kGridTipBottom;
        if (rec.IsDataCell()) expand = rules::kGridExpandData, tip = rules::kGridTipData;
        if (expand & ex) {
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
    if (wasCell) OnHoverChanged(old, rec, FALSE, TRUE);
    if ((rec.IsDataCell() && (ex & rules::kGridHoverData)) ||
        (rec.IsOuterCell() && (ex & rules::kGridHoverOuter)))
      OnHoverChanged(old, rec, TRUE, FALSE);
  }
  m_hover = rec;
  GridHitTestRecord edge(pt);
  HitTest(edge, TRUE, TRUE, FALSE);
  SetCursorForHit(edge);
  return TRUE;
}

// ---- Mouse -------------------------------------------------------------------------------------

int CSolGridBaseWnd::ModifierClass() const {
  if (KeyDown(VK_MENU)) return -1;
  const bool c = KeyDown(VK_CONTROL), s = KeyDown(VK_SHIFT);
  return (c ? rules::kGridKeyCtrl : 0) | (s ? rules::kGridKeyShift : 0);
}

void CSolGridBaseWnd::TakeCapture() {
  if (CSolMouseCaptureSink::GetCapture() != m_hWnd) CSolMouseCaptureSink::SetCapture(m_hWnd);
}

void CSolGridBaseWnd::ReleaseOwnCapture() {
  if (CSolMouseCaptureSink::GetCapture() == m_hWnd) CSolMouseCaptureSink::ReleaseCapture();
}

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
  if (!(style & rules::kGridResizeAny) || rec.m_nColumn < 0 || rec.m_nRow < 0 ||
      !(rec.m_nFlags & rules::kGridHitZones))
    return 0;
  const bool vZone = (rec.m_nFlags & (rules::kGridHitTopZone | rules::kGridHitBottomZone)) != 0;
  const bool hZone = (rec.m_nFlags & (rules::kGridHitLeftZone | rules::kGridHitRightZone)) != 0;
  int mn, mx;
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

BOOL CSolGridBaseWnd::OnMouseClick(int, int nKind, UINT, int, int) {
  if (nKind >= 1 && nKind <= 3 && m_wndExpand.m_hWnd) SendMessage(WM_CANCELMODE);
  return FALSE;
}

BOOL CSolGridBaseWnd::OnKeyEvent(BOOL, UINT, UINT, UINT) {
  if (m_wndExpand.m_hWnd) SendMessage(WM_CANCELMODE);
  return FALSE;
}

bool CSolGridBaseWnd::StartResize(const GridHitTestRecord& rec, BOOL bColumn, CPoint point) {
  int mn = 0, mx = 0;
  if (!(bColumn ? GetColumnExtentLimits(rec.m_nColumn, mn, mx) : GetRowExtentLimits(rec.m_nRow, mn, mx)))
    return false;
  m_nTrackMin = mn;
  m_nTrackMax = mx;
  m_nTrackCurrent = bColumn ? rec.m_rcInner.Width() : rec.m_rcInner.Height();
  m_tracking = rec;
  m_nTrackState = bColumn ? kTrackColumnResize : kTrackRowResize;
  RefreshCursor();
  TakeCapture();
  TrackResize(TRUE, FALSE, &point);
  return true;
}

void CSolGridBaseWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_nTrackState != kTrackNone) {
    SendMessage(WM_CANCELMODE);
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
  rec = GridHitTestRecord(point);
  HitTest(rec, FALSE, FALSE, FALSE);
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
  const BOOL bClear =
      !((style & rules::kGridMultiRange) && (mods == rules::kGridKeyCtrl || mods == rules::kGridKeyShift));
  if (mods == rules::kGridKeyPlain && OnMouseClick(1, 3, nFlags, point.x, point.y)) return;
  const int cols = GetColumnCount(), rows = GetRowCount();
  const bool shiftOnly = mods == rules::kGridKeyShift;
  bool rowHeader = false;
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
      CRect range(left ? cols - 1 : 0, rec.m_nRow, left ? 0 : cols - 1, rec.m_nRow);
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
    SelectRange(byColumns ? CRect(cell.x, 0, cell.x, std::max(rows - 1, 0))
                          : CRect(0, cell.y, std::max(cols - 1, 0), cell.y),
                bClear, FALSE, TRUE);
    byColumns ? EnsureColumnVisible(cell.x, TRUE) : EnsureRowVisible(cell.y, TRUE);
    startDrag(byColumns ? kTrackColumns : kTrackRows, span);
    return;
  }
  // Cells.
  if (bClear) {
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
      if (style & rules::kGridMultiRow) last.bottom = cell.y;
      if (style & rules::kGridMultiColumn) last.right = cell.x;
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
    const int state = r && c ? kTrackCells : r ? kTrackCellRows : c ? kTrackCellColumns : kTrackNone;
    if (state != kTrackNone) {
      m_nTrackState = state;
      m_tracking = rec;
      TakeCapture();
      RefreshCursor();
    }
  }
}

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
      if (!(m_nTrackState == kTrackRowHeaders ? (outer && rowHeader && GetColumnCount() > 0)
                                              : rec.IsDataCell()) ||
          rec.m_nRow < 0)
        return;
      last.bottom = rec.m_nRow;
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
  if (last == before) return;
  if (followFocus) SetFocusCell(nullptr, focus, FALSE, FALSE, FALSE, FALSE);
  SelectRange(last, FALSE, TRUE, TRUE);
}

void CSolGridBaseWnd::OnMouseMove(UINT nFlags, CPoint point) {
  switch (m_nTrackState) {
    case kTrackNone: {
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
      if (GridHitTestRecord::IsSameCell(rec, m_dragStart, false, false, false) &&
          std::abs(point.x - m_dragStart.m_pt.x) <= d.cx && std::abs(point.y - m_dragStart.m_pt.y) <= d.cy)
        return;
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
  if (IsCellDragEnabled() && m_nTrackState == kTrackCellDrag) {
    SendMessage(WM_CANCELMODE);
    const GridHitTestRecord& rec = m_dragStart;
    const int mods = ModifierClass();
    const CPoint cell(rec.m_nColumn, rec.m_nRow);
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
    SendMessage(WM_CANCELMODE);
    return;
  }
  if (!OnMouseClick(1, 0, nFlags, point.x, point.y)) Default();
}

void CSolGridBaseWnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (!OnMouseClick(1, 2, nFlags, point.x, point.y)) Default();
}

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

BOOL CSolGridBaseWnd::PrepareCellDrag(const GridHitTestRecord& rec) {
  const int mods = ModifierClass();
  if (!IsCellDragEnabled() || !rec.IsDataCell() || mods < 0 || (mods & rules::kGridKeyShift) ||
      rules::GridGranularity(GetScrollStyle()) == 0)
    return FALSE;
  m_dragStart = rec;
  const CPoint cell(rec.m_nColumn, rec.m_nRow);
  SetFocusCell(nullptr, cell, FALSE, FALSE, FALSE, TRUE);
  if (IsCellSelected(cell.x, cell.y)) return TRUE;
  const bool ctrl = mods == rules::kGridKeyCtrl;
  const bool spans = (GetScrollStyle() & (rules::kGridMultiRow | rules::kGridMultiColumn)) != 0;
  SelectAtCell(cell, !(ctrl && spans), FALSE, TRUE);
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
    const int x = (m_tracking.m_nColumn == 0 && nExtent == 0) ? c.left : c.left + nExtent - 1;
    const int top = m_rcTop.IsRectEmpty() ? m_rcData.top : m_rcTop.top;
    const int bottom = m_rcBottom.IsRectEmpty() ? m_rcData.bottom : m_rcBottom.bottom;
    line = CRect(x, top, x + 1, bottom);
  } else {
    const int y = (m_tracking.m_nRow == 0 && nExtent == 0) ? c.top : c.top + nExtent - 1;
    const int left = m_rcLeft.IsRectEmpty() ? m_rcData.left : m_rcLeft.left;
    const int right = m_rcRight.IsRectEmpty() ? m_rcData.right : m_rcRight.right;
    line = CRect(left, y, right, y + 1);
  }
  const HDC hdc =
      ::GetDCEx(m_hWnd, nullptr, DCX_CACHE | DCX_CLIPCHILDREN | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  if (!hdc) return;
  const HGDIOBJ old = ::SelectObject(hdc, m_hHalftone);
  ::PatBlt(hdc, line.left, line.top, line.Width(), line.Height(), PATINVERT);
  ::SelectObject(hdc, old);
  ::ReleaseDC(m_hWnd, hdc);
}

void CSolGridBaseWnd::AbandonResize() {
  if (!m_bLineShown) return;
  InvertTrackLine(0);
  InvertTrackLine(m_nLineExtent);
  m_bLineShown = false;
}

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
  if (bStart) m_ptGrab = CPoint(c.right - pt.x, c.bottom - pt.y);
  const int64_t raw =
      column ? int64_t(pt.x) - (int64_t(c.left) - m_ptGrab.x) : int64_t(pt.y) - (int64_t(c.top) - m_ptGrab.y);
  const int extent = int(std::clamp<int64_t>(raw, m_nTrackMin, std::max(m_nTrackMin, m_nTrackMax)));
  if (bStart) {
    CancelHover(FALSE);
    UpdateWindow();
    RefreshCursor();
    if (!live) {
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

// ---- Messages ----------------------------------------------------------------------------------

void CSolGridBaseWnd::OnCancelMode() {
  Default();
  if (m_nStateBits & kBitCancelling) return;
  m_nStateBits |= kBitCancelling;
  if (m_hWndEditor) {
    if (CSolMouseCaptureSink::GetCapture() == m_hWndEditor) CSolMouseCaptureSink::ReleaseCapture();
    if (::IsWindow(m_hWndEditor)) ::DestroyWindow(m_hWndEditor);
    m_hWndEditor = nullptr;
  }
  if (m_wndToolTip.m_hWnd) {
    m_wndToolTip.DelTool(this, 1);
    m_wndToolTip.Pop();
  }
  HideExpandWindow();
  if (m_nTrackState == kTrackColumnResize || m_nTrackState == kTrackRowResize)
    TrackResize(FALSE, TRUE, nullptr);
  if (m_nTrackState != kTrackNone) {
    m_nTrackState = kTrackNone;
    m_nTrackMin = m_nTrackMax = m_nTrackCurrent = 0;
    m_tracking.Reset();
  }
  CancelHover(TRUE);
  ReleaseOwnCapture();
  m_nStateBits &= BYTE(~kBitCancelling);
}

void CSolGridBaseWnd::OnCaptureChanged(CWnd* pWnd) {
  Default();
  if (m_nTrackState != kTrackNone && CSolMouseCaptureSink::GetCapture() != m_hWnd) SendMessage(WM_CANCELMODE);
  (void)pWnd;
}

void CSolGridBaseWnd::OnSetFocus(CWnd* pOldWnd) {
  CWnd::OnSetFocus(pOldWnd);
  UpdateHover(nullptr);
  InvalidateContent(Switch2(kEraseOnRedraw));
}

void CSolGridBaseWnd::OnKillFocus(CWnd* pNewWnd) {
  if (pNewWnd && m_hWndEditor && pNewWnd->m_hWnd == m_hWndEditor) return;
  CWnd::OnKillFocus(pNewWnd);
  SendMessage(WM_CANCELMODE);
  InvalidateContent(Switch2(kEraseOnRedraw));
}

int CSolGridBaseWnd::OnMouseActivate(CWnd*, UINT, UINT) { return m_nMouseActivate; }

UINT CSolGridBaseWnd::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTALLKEYS; }

void CSolGridBaseWnd::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (!OnKeyEvent(FALSE, nChar, nRepCnt, nFlags)) Default();
}

void CSolGridBaseWnd::SendScroll(bool bHorz, int nCode) {
  CScrollBar* pBar = GetScrollBarCtrl(bHorz ? SB_HORZ : SB_VERT);
  SendMessage(bHorz ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(nCode, 0), LPARAM(pBar ? pBar->m_hWnd : nullptr));
}

void CSolGridBaseWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (m_nTrackState == kTrackCellDrag) return;
  if (m_nTrackState != kTrackNone) {
    SendMessage(WM_CANCELMODE);
    return;
  }
  if (OnKeyEvent(TRUE, nChar, nRepCnt, nFlags)) return;
  rules::GridKeyInput in;
  in.key = int(nChar);
  const int mods = ModifierClass();
  in.modifiers = mods < 0 ? -1 : mods;
  in.repeat = int(nRepCnt);
  in.style = GetScrollStyle();
  in.columnCount = GetColumnCount();
  in.rowCount = GetRowCount();
  in.horzMode = GetHorzScrollMode();
  in.vertMode = GetVertScrollMode();
  in.horzBar = IsScrollBarVisible(TRUE) != FALSE;
  in.vertBar = IsScrollBarVisible(FALSE) != FALSE;
  in.focus = {m_ptFocus.x, m_ptFocus.y};
  in.hasRanges = !m_ranges.empty();
  if (in.hasRanges) in.lastRange = m_ranges.back();
  if (nChar == VK_TAB) {
    if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_NEXTDLGCTL, KeyDown(VK_SHIFT) ? 1 : 0, 0);
    return;
  }
  if (GetDataRect().IsRectEmpty() || mods < 0) {
    Default();
    return;
  }
  FullyVisibleRows(in.firstFullRow, in.lastFullRow);
  {
    int first, last, offset;
    GetVisibleColumnRange(first, last, offset);
    in.lastVisibleColumn = last;
    GetVisibleRowRange(first, last, offset);
    in.lastVisibleRow = last;
    in.nextColumnPastEnd = IsColumnPastEnd(std::max(m_ptFocus.x, 0L) + 1, rules::kGridAreaData) != FALSE;
    in.nextRowPastEnd = IsRowPastEnd(std::max(m_ptFocus.y, 0L) + 1, rules::kGridAreaData) != FALSE;
    in.atHorzEnd = IsVirtualAtEnd(TRUE) != FALSE;
    in.atVertEnd = IsVirtualAtEnd(FALSE) != FALSE;
  }
  rules::GridKeyResult r = rules::GridKeyTarget(in);
  if (r.action == rules::GridKeyAction::kScrollThenRetry) {
    SendScroll(false, r.scrollCode);
    KeepFocusInVirtualRange(TRUE);
    UpdateHover(nullptr);
    in.scrolled = true;
    FullyVisibleRows(in.firstFullRow, in.lastFullRow);
    r = rules::GridKeyTarget(in);
  }
  switch (r.action) {
    case rules::GridKeyAction::kDefault:
      Default();
      return;
    case rules::GridKeyAction::kReturn:
      OnReturnKey(VK_RETURN);
      return;
    case rules::GridKeyAction::kScroll:
      SendScroll(r.horz, r.scrollCode);
      KeepFocusInVirtualRange(TRUE);
      UpdateHover(nullptr);
      return;
    case rules::GridKeyAction::kMove: {
      // The page keys on an unlimited axis step back over rows past the end of the data.
      if ((nChar == VK_PRIOR || nChar == VK_NEXT) && GetVertScrollMode() == rules::kScrollVirtual) {
        while (r.target.y >= 0 && IsRowPastEnd(r.target.y, rules::kGridAreaData)) --r.target.y;
        if (r.target.y < 0) {
          ResetFocus(TRUE);
          return;
        }
        if (r.select == rules::GridKeySelect::kExtendLast)
          r.range.bottom = r.target.y;
        else if (r.select == rules::GridKeySelect::kReplace)
          r.range.top = r.range.bottom = r.target.y;
      }
      if (r.select == rules::GridKeySelect::kExtendLast && !m_ranges.empty())
        SelectRange(ToCRect(r.range), FALSE, TRUE, FALSE);
      else if (r.select == rules::GridKeySelect::kReplace)
        SelectRange(ToCRect(r.range), TRUE, FALSE, FALSE);
      SetFocusCell(nullptr, CPoint(r.target.x, r.target.y), r.scrollColumn, r.scrollRow, FALSE, TRUE);
      UpdateScrollBars();
      UpdateHover(nullptr);
      return;
    }
    default:
      return;
  }
}

void CSolGridBaseWnd::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case kTimerHoverRetry:
      if (CSolPopupMenuWnd::IsMenuTracking()) return;
      KillTimer(kTimerHoverRetry);
      UpdateHover(nullptr);
      return;
    case kTimerTipDelay: {
      KillTimer(kTimerTipDelay);
      KillTimer(kTimerExpandWatch);
      const bool quiet = !KeyDown(VK_MENU) && !KeyDown(VK_CONTROL) && !KeyDown(VK_SHIFT) &&
                         !KeyDown(VK_LBUTTON) && !KeyDown(VK_RBUTTON) && !KeyDown(VK_MBUTTON);
      if ((GetScrollStyleEx() & rules::kGridTipsAny) && m_nTrackState == kTrackNone && quiet &&
          !IsHoverSuspended() && !CSolPopupMenuWnd::IsMenuTracking() &&
          CSolPopupMenuWnd::AreWindowsRelated(m_hWnd, ::GetActiveWindow(), TRUE, TRUE, TRUE)) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        GridHitTestRecord rec(pt);
        HitTest(rec, FALSE, TRUE, FALSE);
        if (GridHitTestRecord::IsSameCell(rec, m_tip, false, false, false)) {
          ShowCellExpand(rec, 0);
          if (m_wndExpand.m_hWnd) SetTimer(kTimerExpandWatch, 20);
          return;
        }
      }
      if (m_nTrackState == kTrackNone) CancelHover(TRUE);
      return;
    }
    case kTimerExpandWatch: {
      CPoint pt;
      ::GetCursorPos(&pt);
      if (m_wndExpand.m_hWnd && ::WindowFromPoint(pt) == m_wndExpand.m_hWnd) return;
      KillTimer(kTimerExpandWatch);
      HideExpandWindow();
      return;
    }
    case kTimerButtonRepeat:
      return;
    default:
      CWnd::OnTimer(nIDEvent);
  }
}

void CSolGridBaseWnd::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  m_rcData.SetRectEmpty();
  CWnd::OnWindowPosChanged(lpwndpos);
  if (!(GetStyle() & WS_VISIBLE)) SendMessage(WM_CANCELMODE);
  KeepFocusInVirtualRange(TRUE);
}

void CSolGridBaseWnd::OnSize(UINT nType, int cx, int cy) {
  m_rcData.SetRectEmpty();
  CSolScrollWnd::OnSize(nType, cx, cy);
  if (!(GetStyle() & WS_VISIBLE)) SendMessage(WM_CANCELMODE);
  KeepFocusInVirtualRange(TRUE);
}

void CSolGridBaseWnd::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  if (!bShow) SendMessage(WM_CANCELMODE);
}

void CSolGridBaseWnd::OnActivateApp(BOOL bActive, DWORD dwThreadID) {
  CWnd::OnActivateApp(bActive, dwThreadID);
  if (!bActive) SendMessage(WM_CANCELMODE);
}

LRESULT CSolGridBaseWnd::OnPaintItemContent(WPARAM wParam, LPARAM) {
  return PaintExpandWindow(wParam) ? 1 : 0;
}
