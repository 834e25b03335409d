/*
 * Scrolls a grid whose two axes each count in their own way, by pixels, whole items or an
 * open-ended virtual list, and paints the cells in view. UpdateScrollBars measures the room,
 * decides which bars are needed and writes their ranges. ScrollBy clamps a move, offers the
 * resulting range to CacheVisibleRange, and shifts bars and content only once that agrees.
 * Painting goes back from the bar positions to a range of items and walks it by rows or columns,
 * placing each by its extent. The modes are bit fields in m_dwScrollStyle; m_cacheInfo holds the
 * range last accepted.
 */
#include "toolkit/grid/CSolScrollItemWnd.h"

#include <algorithm>
#include <climits>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CCreateContext.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/grid/rules/ScrollRules.h"

using kv::toolkit::ClampScrollPos;
using kv::toolkit::ClampToInt;
using kv::toolkit::kScrollItems;
using kv::toolkit::kScrollNone;
using kv::toolkit::kScrollPixels;
using kv::toolkit::kScrollVirtual;

IMPLEMENT_DYNCREATE(CSolScrollItemWnd, CSolScrollWnd)

CSolScrollItemWnd::CSolScrollItemWnd() = default;
CSolScrollItemWnd::~CSolScrollItemWnd() = default;

// Looks the class up first, because Create and PreCreateWindow both call this and registering the
// same name twice would fail. The zeroed structure leaves the background brush null, so the system
// erases nothing by itself.
BOOL CSolScrollItemWnd::RegisterScrollItemWndClass() {
  const HINSTANCE hInstance = AfxGetInstanceHandle();
  WNDCLASSW wc = {};
  if (::GetClassInfoW(hInstance, kClassName, &wc)) return TRUE;
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = hInstance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  return ::RegisterClassW(&wc) != 0;
}

BOOL CSolScrollItemWnd::Create(CWnd* pParent, const RECT& rect, UINT nID, DWORD dwScrollStyle,
                               DWORD dwWindowStyle, CCreateContext* pContext) {
  if (!RegisterScrollItemWndClass()) return FALSE;
  // Set before the window exists: PreSubclassWindow runs inside CWnd::Create and must then leave
  // the scroll style alone, which comes from the argument on this path and not from the window
  // style.
  m_nCreation |= kCreatedByCreate;
  m_dwScrollStyle = dwScrollStyle;
  const BOOL bCreated = CWnd::Create(kClassName, L"", dwWindowStyle, rect, pParent, nID, pContext);
  m_bCreating = false;
  if (!bCreated) return FALSE;
  // A refusal takes the window away again; nothing is thrown through the creation.
  if (!OnCreateInit()) {
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

BOOL CSolScrollItemWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!RegisterScrollItemWndClass()) return FALSE;
  if (!CSolScrollWnd::PreCreateWindow(cs)) return FALSE;
  cs.lpszClass = kClassName;
  m_bCreating = true;
  return TRUE;
}

void CSolScrollItemWnd::PreSubclassWindow() {
  CSolScrollWnd::PreSubclassWindow();
  if (m_nCreation & kCreatedByCreate) return;
  if (m_nCreation & kStyleFromWindow) {
    const DWORD dwStyle = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    // The low word of a window style is free for the window class to use, so it carries the scroll
    // style here. For example 0x50000105 leaves 0x50000000 on the window and gives 0x0105:
    // horizontal mode 1, vertical mode 1 and the paint-by-columns bit.
    m_dwScrollStyle = dwStyle & 0xFFFF;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(dwStyle & ~DWORD(0xFFFF)));
  }
  if (m_bCreating) {
    // Subclassed while being created: the window is not ready for bars yet, and a refusal
    // must fail the creation, which WM_CREATE can do.
    m_bInitOnCreate = true;
    return;
  }
  m_bInitRefused = !OnCreateInit();
}

LRESULT CSolScrollItemWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Completes what PreSubclassWindow put off. The base handles WM_CREATE first, and its -1 passes
  // through without OnCreateInit being called. A refusal by OnCreateInit also becomes -1, on which
  // Windows destroys the window and the creating call returns null.
  if (message == WM_CREATE && m_bInitOnCreate) {
    const LRESULT r = CSolScrollWnd::WindowProc(message, wParam, lParam);
    m_bInitOnCreate = false;
    m_bCreating = false;
    if (r == -1) return r;
    if (!OnCreateInit()) {
      m_bInitRefused = true;
      return -1;
    }
    return r;
  }
  return CSolScrollWnd::WindowProc(message, wParam, lParam);
}

int CSolScrollItemWnd::SetHorzScrollMode(int nMode, BOOL bUpdate) {
  const int nOld = GetHorzScrollMode();
  if (nOld != (nMode & 3)) ModifyScrollStyle(DWORD(nMode & 3), kHorzModeMask, bUpdate);
  return nOld;
}

int CSolScrollItemWnd::SetVertScrollMode(int nMode, BOOL bUpdate) {
  const int nOld = GetVertScrollMode();
  if (nOld != (nMode & 3)) ModifyScrollStyle(DWORD(nMode & 3) << 2, kVertModeMask, bUpdate);
  return nOld;
}

DWORD CSolScrollItemWnd::GetScrollStyle() const { return m_dwScrollStyle; }

DWORD CSolScrollItemWnd::ModifyScrollStyle(DWORD dwAdd, DWORD dwRemove, BOOL bUpdate) {
  const DWORD dwOld = m_dwScrollStyle;
  if (!dwAdd && !dwRemove) return dwOld;
  // Removal comes first, so a bit named in both arguments ends up set, and the mode setters can
  // replace a field in one call. With style 0x05, vertical mode 2 adds 0x08 and removes 0x0C,
  // giving 0x09. A value stored before the window exists is overwritten by Create and, by default,
  // by subclassing.
  m_dwScrollStyle = dwAdd | (dwOld & ~dwRemove);
  if (bUpdate && m_hWnd) {
    UpdateScrollBars();
    Redraw();
  }
  return dwOld;
}

DWORD CSolScrollItemWnd::GetScrollStyleEx() const { return m_dwScrollStyleEx; }

DWORD CSolScrollItemWnd::ModifyScrollStyleEx(DWORD dwAdd, DWORD dwRemove, BOOL bUpdate) {
  const DWORD dwOld = m_dwScrollStyleEx;
  if (!dwAdd && !dwRemove) return dwOld;
  m_dwScrollStyleEx = dwAdd | (dwOld & ~dwRemove);
  if (bUpdate && m_hWnd) {
    UpdateScrollBars();
    Redraw();
  }
  return dwOld;
}

BOOL CSolScrollItemWnd::OnCreateInit() {
  UpdateScrollBars();
  Redraw();
  return TRUE;
}

CSize CSolScrollItemWnd::GetScrollTotalSize() {
  return CSize(GetHorzScrollMode() == kScrollVirtual ? INT_MAX : 0,
               GetVertScrollMode() == kScrollVirtual ? INT_MAX : 0);
}

CSize CSolScrollItemWnd::GetScrollPageSize(int nDirection) {
  CSize page(0, 0);
  const CRect data = GetDataRect();
  CSize perPage(-1, -1);  // asked for only when an axis counts items
  for (int axis = 0; axis < 2; ++axis) {
    const bool bHorz = axis == 0;
    LONG& v = bHorz ? page.cx : page.cy;
    switch (AxisMode(bHorz)) {
      case kScrollPixels:
        v = std::max(bHorz ? data.Width() : data.Height(), 0);
        break;
      case kScrollItems:
      case kScrollVirtual:
        if (perPage.cx < 0) perPage = GetItemsPerPage(nDirection);
        v = bHorz ? perPage.cx : perPage.cy;
        break;
      default:
        break;
    }
  }
  return page;
}

CSize CSolScrollItemWnd::GetScrollLineSize(int) {
  const auto line = [](int mode) { return mode == kScrollNone ? 0 : mode == kScrollPixels ? 3 : 1; };
  return CSize(line(GetHorzScrollMode()), line(GetVertScrollMode()));
}

BOOL CSolScrollItemWnd::CanHideScrollBar(BOOL bHorz) {
  return (GetScrollStyle() & (bHorz ? kKeepHorzBar : kKeepVertBar)) == 0;
}

BOOL CSolScrollItemWnd::IsThumbTrackEnabled(BOOL bHorz) {
  if (GetScrollStyle() & (bHorz ? kNoHorzThumbTrack : kNoVertThumbTrack)) return FALSE;
  // A virtual axis has no known total, so a thumb position does not name a row while it is
  // dragged; live tracking is off there whatever the style bits say.
  return AxisMode(bHorz) != kScrollVirtual;
}

// Zero, unlike the base: the painting loops start at the edge of the data area with the first
// visible item, so the position is already used up in choosing that item. Shifting the viewport
// too would move the content twice.
CPoint CSolScrollItemWnd::GetPaintOffset() { return CPoint(0, 0); }

int CSolScrollItemWnd::ScrollCodeMode(BOOL bHorz) { return AxisMode(bHorz); }

void CSolScrollItemWnd::CalcScrollBarState(int cx, int cy, CSize& needBars, CSize& range, CPoint& pos,
                                           BOOL bInsideClient) {
  const CSize t = GetScrollBarThickness();
  const CSize total = GetScrollTotalSize();
  const CPoint p = GetScrollPosPair();
  const kv::toolkit::ScrollBarState s = kv::toolkit::CalcItemScrollBarState(
      {cx, cy}, {t.cx, t.cy}, {total.cx, total.cy}, {p.x, p.y}, bInsideClient, GetHorzScrollMode(),
      GetVertScrollMode(), IsScrollBarVisible(TRUE) != FALSE, IsScrollBarVisible(FALSE) != FALSE);
  needBars = CSize(s.needH, s.needV);
  range = CSize(s.range.cx, s.range.cy);
  pos = CPoint(s.pos.x, s.pos.y);
}

BOOL CSolScrollItemWnd::OnScrollCode(UINT nCodes, int nPos, BOOL bDoScroll) {
  // The base's steps with this window's modes (ScrollCodeMode): virtual page downs stop at
  // INT_MAX, a track without live tracking ends the call, a virtual thumb goes to an end.
  return CSolScrollWnd::OnScrollCode(nCodes, nPos, bDoScroll);
}

// Returns TRUE even when nothing moves and FALSE only when CacheVisibleRange refuses, whereas the
// base answers whether there is a move. An axis without a visible bar ignores its distance. The
// sums use 64 bits because a position plus a distance near INT_MAX does not fit an int.
BOOL CSolScrollItemWnd::ScrollBy(int dx, int dy, BOOL bDoScroll) {
  const CPoint old = GetScrollPosPair();
  const int nMaxH = GetScrollLimit(SB_HORZ), nMaxV = GetScrollLimit(SB_VERT);
  const int x = ClampScrollPos(IsScrollBarVisible(TRUE) ? int64_t(old.x) + dx : old.x, nMaxH);
  const int y = ClampScrollPos(IsScrollBarVisible(FALSE) ? int64_t(old.y) + dy : old.y, nMaxV);
  const CSize page = GetScrollPageSize(0);
  // Asked before any position changes, so a refusal leaves bars and content as they were. It is
  // asked even when nothing moves, since the page or the limit may have changed.
  if (!CacheVisibleRange(x, old.x, nMaxH, page.cx, y, old.y, nMaxV, page.cy, kv::toolkit::AxisAtBegin(x),
                         kv::toolkit::AxisAtEnd(x, nMaxH), kv::toolkit::AxisAtBegin(y),
                         kv::toolkit::AxisAtEnd(y, nMaxV)))
    return FALSE;
  if ((x == old.x && y == old.y) || !bDoScroll) return TRUE;
  if (x != old.x) SetScrollPos(SB_HORZ, x, TRUE);
  if (y != old.y) SetScrollPos(SB_VERT, y, TRUE);
  // Items and virtual rows move by whole items; a pixel axis by its pixels.
  const CSize item = GetItemSize();
  // Distances are old minus new, the direction in which the content shifts. Going from item 5 to
  // item 7 with 20-pixel items gives -2 * 20 = -40; from pixel 5 to pixel 7 it gives -2.
  const auto pixels = [](int from, int to, int mode, int size) {
    const int64_t d = int64_t(from) - to;
    return ClampToInt(mode == kScrollPixels ? d : d * size);
  };
  ScrollContent(pixels(old.x, x, GetHorzScrollMode(), item.cx),
                pixels(old.y, y, GetVertScrollMode(), item.cy), nullptr, nullptr);
  return TRUE;
}

void CSolScrollItemWnd::UpdateScrollBars() {
  // Showing or hiding a bar changes the client area and can bring WM_SIZE, and so this method,
  // back while it is still running. Depth 1 is let through because the repeat at the end needs it.
  if (m_nUpdateDepth > 1 || !m_hWnd) return;
  UpdateDepthGuard guard(m_nUpdateDepth);
  CSize size, barSizes;
  BOOL bInside = TRUE;
  if (!MeasureForScrollBars(size, barSizes, bInside)) return;
  const int hMode = GetHorzScrollMode(), vMode = GetVertScrollMode();
  if (hMode == kScrollItems || vMode == kScrollItems) {
    const CRect range = GetVisibleItemRange();
    if (hMode == kScrollItems) size.cx = range.Width();
    if (vMode == kScrollItems) size.cy = range.Height();
  }
  // Read before any bar is switched: the old state tells whether the measured size had the other
  // bar's room added, and at the end whether this pass changed a bar.
  const BOOL bWasHorz = IsScrollBarVisible(TRUE), bWasVert = IsScrollBarVisible(FALSE);
  CSize need, range;
  CPoint pos;
  CalcScrollBarState(size.cx, size.cy, need, range, pos, bInside);
  if (pos != GetScrollPosPair()) ScrollToPosition(pos.x, pos.y);
  for (int axis = SB_HORZ; axis <= SB_VERT; ++axis) {
    const bool bHorz = axis == SB_HORZ;
    const int mode = bHorz ? hMode : vMode;
    // Totals and pages are read again for each axis: the first axis's bar may change them.
    const CSize total = GetScrollTotalSize();
    const CSize page = GetScrollPageSize(0);
    // A pixel axis's range had the other bar's room added while that bar showed: the
    // record's maximum carries the same room, so that the limit matches the range.
    const BOOL bOtherVisible = bHorz ? bWasVert : bWasHorz;
    // With a 17-pixel vertical bar showing at the start, a horizontal pixel axis gets 17 extra. A
    // size supplied by the parent (bInside FALSE) never had that room added, so it gets none.
    const int extra =
        (mode == kScrollPixels && bInside && bOtherVisible) ? (bHorz ? barSizes.cx : barSizes.cy) : 0;
    const kv::toolkit::ItemAxisBar rec = kv::toolkit::ItemAxisBarRecord(
        mode, bHorz ? total.cx : total.cy, bHorz ? page.cx : page.cy, (bHorz ? need.cx : need.cy) != 0,
        bHorz ? size.cx : size.cy, bHorz ? range.cx : range.cy, extra,
        mode == kScrollVirtual && IsVirtualAtBegin(bHorz), mode == kScrollVirtual && IsVirtualAtEnd(bHorz));
    EnableScrollBarCtrl(axis, rec.enable);
    if (!rec.write) continue;
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | (rec.setPos ? UINT(SIF_POS) : 0u)};
    si.nMin = 0;
    si.nMax = rec.max;
    si.nPage = UINT(rec.page);
    si.nPos = rec.pos;
    if (!SetScrollInfo(axis, &si, TRUE)) SetScrollRange(axis, 0, rec.fallbackMax, TRUE);
  }
  // Moves nothing: the call lets CacheVisibleRange see the new pages and limits, so that a window
  // made larger can fetch the rows that came into view.
  ScrollBy(0, 0, FALSE);
  CRect rc;
  CalcClientLayout(rc, TRUE);
  // A bar that came or went changed the room for the content, and with it the pages and ranges, so
  // the whole calculation runs again.
  if (IsScrollBarVisible(TRUE) != bWasHorz || IsScrollBarVisible(FALSE) != bWasVert) UpdateScrollBars();
}

void CSolScrollItemWnd::PaintScrollClient(CDC& dc) {
  const BOOL bFocused = HasFocusWithin();
  OnPaintBackground(dc, bFocused);
  OnPaintContent(dc, bFocused);
}

// Requests the visible range again even if it is unchanged. A negative x or y keeps the current
// position: with current 12 and limit 80, -1 stays at 12 and 500 becomes 80. With bApply FALSE no
// position is written, and an axis without a visible bar is reported as position 0, limit 0.
BOOL CSolScrollItemWnd::ReloadVisibleRange(int x, int y, BOOL bApply) {
  int pos[2] = {0, 0}, limit[2] = {0, 0};
  const int wanted[2] = {x, y};
  for (int axis = SB_HORZ; axis <= SB_VERT; ++axis) {
    if (!bApply && !IsScrollBarVisible(axis == SB_HORZ)) continue;
    limit[axis] = GetScrollLimit(axis);
    const int current = GetScrollPos(axis, FALSE);
    pos[axis] = ClampScrollPos(wanted[axis] < 0 ? current : wanted[axis], limit[axis]);
    if (bApply && pos[axis] != current) SetScrollPos(axis, pos[axis], FALSE);
  }
  CSize page = GetScrollPageSize(0);
  page.cx = std::max<LONG>(page.cx, 0);
  page.cy = std::max<LONG>(page.cy, 0);
  // Emptied so that the equality test in CacheVisibleRange does not skip the request;
  // OnVirtualCacheRequest then gets this empty range as the old one.
  m_cacheInfo.Empty();
  const BOOL bResult =
      CacheVisibleRange(pos[0], pos[0], limit[0], page.cx, pos[1], pos[1], limit[1], page.cy,
                        kv::toolkit::AxisAtBegin(pos[0]), kv::toolkit::AxisAtEnd(pos[0], limit[0]),
                        kv::toolkit::AxisAtBegin(pos[1]), kv::toolkit::AxisAtEnd(pos[1], limit[1]));
  if (bApply) {
    UpdateScrollBars();
    Redraw();
  }
  return bResult;
}

CSize CSolScrollItemWnd::GetItemSize() { return CSize(0, 0); }

CSize CSolScrollItemWnd::GetItemsPerPage(int) {
  const CSize item = GetItemSize();
  const CRect data = GetDataRect();
  const kv::toolkit::IntSize n = kv::toolkit::ItemsPerPage({item.cx, item.cy}, {data.Width(), data.Height()});
  return CSize(n.cx, n.cy);
}

// A virtual axis answers FALSE here and in IsVirtualAtEnd, so no end counts as reached until a
// derived window overrides them.
BOOL CSolScrollItemWnd::IsVirtualAtBegin(BOOL bHorz) { return AxisMode(bHorz) != kScrollVirtual; }

BOOL CSolScrollItemWnd::IsVirtualAtEnd(BOOL bHorz) { return AxisMode(bHorz) != kScrollVirtual; }

// The edges are item indexes and the far ones are included, as the painting loops run up to and
// including right and bottom: left 3 and right 7 mean five columns. OnPaintContent takes right
// below left, or bottom below top, as empty.
CRect CSolScrollItemWnd::GetVisibleItemRange() {
  const CSize total = GetScrollTotalSize();
  const CSize page = GetItemsPerPage(0);
  const CPoint pos = GetScrollPosPair();
  const kv::toolkit::IntRect r = kv::toolkit::VisibleItemRange(
      {total.cx, total.cy}, {page.cx, page.cy}, {pos.x, pos.y}, GetHorzScrollMode(), GetVertScrollMode());
  return CRect(r.left, r.top, r.right, r.bottom);
}

int CSolScrollItemWnd::GetColumnExtent(int, int& nBefore, int& nAfter) {
  nBefore = nAfter = 0;
  return 0;
}

int CSolScrollItemWnd::GetRowExtent(int, int& nBefore, int& nAfter) {
  nBefore = nAfter = 0;
  return 0;
}

BOOL CSolScrollItemWnd::IsColumnPastEnd(int, LPARAM) { return FALSE; }

BOOL CSolScrollItemWnd::IsRowPastEnd(int, LPARAM) { return FALSE; }

BOOL CSolScrollItemWnd::PaintOrHitTestCell(CDC*, void*, int, int, int, int, const CRect&, const CRect&,
                                           const CRect&, bool&, bool&, LPARAM, BOOL) {
  return FALSE;
}

namespace {

bool CanDrawInto(CDC* pDC, const CRect& rc) { return pDC && pDC->GetSafeHdc() && pDC->RectVisible(&rc); }

}  // namespace

BOOL CSolScrollItemWnd::PaintOrHitTestRow(CDC* pDC, void* pHit, const CRect& rcOuter, const CRect& rcInner,
                                          int nRowIndex, int nRow, const CRect& rcRange, bool& bStop,
                                          LPARAM lParam, BOOL bFocused) {
  // Set before the early returns because the caller's loop ends on it. A row past the end stops
  // the walk; a row that is empty or clipped away just returns, and the next one is still visited.
  bStop = IsRowPastEnd(nRow, lParam) != FALSE;
  if (bStop || rcOuter.Width() <= 0 || rcOuter.Height() <= 0) return FALSE;
  if (!CanDrawInto(pDC, rcInner)) return FALSE;
  const CRect d = GetDataRect();
  int64_t x = d.left;
  // The counters have 64 bits because the far edge may be as large as INT_MAX, where an int would
  // overflow before the loop could end. i counts from 0 at the first visible column, while column
  // is the item's own index.
  for (int64_t column = rcRange.left, i = 0; column <= rcRange.right; ++column, ++i) {
    int nBefore = 0, nAfter = 0;
    const int e = GetColumnExtent(int(column), nBefore, nAfter);
    const int64_t x2 = x + e;
    if (x2 >= d.left && x <= d.right) {
      bool bStopRow = false;
      const CRect outer(ClampToInt(x), rcOuter.top, ClampToInt(x2), rcOuter.bottom);
      // With the data area starting at 0 and extents of 50 and 60, the second column spans 50 to
      // 110; nBefore 2 and nAfter 1 make its inner rectangle 52 to 109.
      const CRect inner(ClampToInt(x + nBefore), rcInner.top, ClampToInt(x2 - nAfter), rcInner.bottom);
      // The cell can stop at two levels: bStopRow ends this row only, while bStop travels back by
      // reference and ends the whole walk.
      PaintOrHitTestCell(pDC, pHit, int(i), nRowIndex, int(column), nRow, outer, inner, rcRange, bStopRow,
                         bStop, lParam, bFocused);
      if (bStopRow || bStop) break;
    }
    // Past the data area nothing more can be seen.
    if (x2 > d.right) break;
    x = x2;
  }
  return FALSE;
}

BOOL CSolScrollItemWnd::PaintOrHitTestColumn(CDC* pDC, void* pHit, const CRect& rcOuter, const CRect& rcInner,
                                             int nColumnIndex, int nColumn, const CRect& rcRange, bool& bStop,
                                             LPARAM lParam, BOOL bFocused) {
  bStop = IsColumnPastEnd(nColumn, lParam) != FALSE;
  if (bStop || rcOuter.Width() <= 0 || rcOuter.Height() <= 0) return FALSE;
  if (!CanDrawInto(pDC, rcInner)) return FALSE;
  const CRect d = GetDataRect();
  int64_t y = d.top;
  for (int64_t row = rcRange.top, i = 0; row <= rcRange.bottom; ++row, ++i) {
    int nBefore = 0, nAfter = 0;
    const int e = GetRowExtent(int(row), nBefore, nAfter);
    const int64_t y2 = y + e;
    if (y2 >= d.top && y <= d.bottom) {
      bool bStopColumn = false;
      const CRect outer(rcOuter.left, ClampToInt(y), rcOuter.right, ClampToInt(y2));
      const CRect inner(rcInner.left, ClampToInt(y + nBefore), rcInner.right, ClampToInt(y2 - nAfter));
      PaintOrHitTestCell(pDC, pHit, nColumnIndex, int(i), nColumn, int(row), outer, inner, rcRange,
                         bStopColumn, bStop, lParam, bFocused);
      if (bStopColumn || bStop) break;
    }
    if (y2 > d.bottom) break;
    y = y2;
  }
  return FALSE;
}

void CSolScrollItemWnd::OnPaintBackground(CDC& dc, BOOL) {
  CRect client;
  GetClientRect(&client);
  if (!dc.RectVisible(&client)) return;
  const CRect data = GetDataRect();
  if (data != client) dc.FillSolidRect(&client, GetColor(COLOR_BTNFACE));
  if (dc.RectVisible(&data)) dc.FillSolidRect(&data, GetColor(COLOR_WINDOW));
}

void CSolScrollItemWnd::OnPaintContent(CDC& dc, BOOL bFocused) {
  const CRect r = GetDataRect();
  if (!dc.RectVisible(&r)) return;
  const CRect range = GetVisibleItemRange();
  const CSize item = GetItemSize();
  if (range.right < range.left || range.bottom < range.top || item.cx <= 0 || item.cy <= 0) return;
  const int hMode = GetHorzScrollMode(), vMode = GetVertScrollMode();
  const auto counts = [](int mode) { return mode == kScrollItems || mode == kScrollVirtual; };
  if (!counts(hMode) && !counts(vMode)) return;
  // The outer walk has to follow an axis that counts items, so the paint-by-columns bit is only a
  // preference. Set while only rows are counted, it still goes by rows; clear while only columns
  // are counted, it goes by columns.
  const bool bByColumns = IsPaintByColumns() ? counts(hMode) : !counts(vMode);
  const int nSaved = dc.SaveDC();
  dc.IntersectClipRect(&r);
  dc.SetTextColor(GetColor(COLOR_BTNTEXT));
  dc.SetBkMode(TRANSPARENT);
  const HGDIOBJ hOldFont = ::SelectObject(dc.GetSafeHdc(), GetFont());
  bool bStop = false;
  if (bByColumns) {
    int64_t x = r.left;
    for (int64_t column = range.left, i = 0; column <= range.right && !bStop; ++column, ++i) {
      int nBefore = 0, nAfter = 0;
      const int e = GetColumnExtent(int(column), nBefore, nAfter);
      // A column of zero extent takes no space and gets no call. The loop still raises i, so the
      // index handed on stays column minus range.left.
      if (e == 0) continue;
      const CRect outer(ClampToInt(x), r.top, ClampToInt(x + e), r.bottom);
      const CRect inner(ClampToInt(x + nBefore), r.top, ClampToInt(x + e - nAfter), r.bottom);
      PaintOrHitTestColumn(&dc, nullptr, outer, inner, int(i), int(column), range, bStop, 0, bFocused);
      x += e;
      if (x > r.right) break;
    }
  } else {
    int64_t y = r.top;
    for (int64_t row = range.top, i = 0; row <= range.bottom && !bStop; ++row, ++i) {
      int nBefore = 0, nAfter = 0;
      const int e = GetRowExtent(int(row), nBefore, nAfter);
      if (e == 0) continue;
      const CRect outer(r.left, ClampToInt(y), r.right, ClampToInt(y + e));
      const CRect inner(r.left, ClampToInt(y + nBefore), r.right, ClampToInt(y + e - nAfter));
      PaintOrHitTestRow(&dc, nullptr, outer, inner, int(i), int(row), range, bStop, 0, bFocused);
      y += e;
      if (y > r.bottom) break;
    }
  }
  if (hOldFont) ::SelectObject(dc.GetSafeHdc(), hOldFont);
  dc.RestoreDC(nSaved);
}

BOOL CSolScrollItemWnd::HasFocusWithin() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return FALSE;
  const HWND hFocus = ::GetFocus();
  return hFocus && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
}

void CSolScrollItemWnd::DrawFocusRect(CDC& dc, const CRect& rect) { dc.DrawFocusRect(&rect); }

COLORREF CSolScrollItemWnd::GetColor(int nIndex) {
  if (GetScrollStyleEx() & kUsePaintManager) return g_PaintManager->GetColor(nIndex, this);
  return ::GetSysColor(nIndex);
}

HBRUSH CSolScrollItemWnd::GetBrush(int nKind) {
  // Maps the kind to a halftone brush number, with 9 for kinds not listed. The paint-manager bit
  // lowers each number by one: kind 2 gives 5 without it and 4 with it.
  int n = 9;
  switch (nKind) {
    case 1:
      n = 1;
      break;
    case -1:
      n = 3;
      break;
    case 2:
      n = 5;
      break;
    case -2:
      n = 7;
      break;
    case -3:
      n = 11;
      break;
    default:
      break;
  }
  if (GetScrollStyleEx() & kUsePaintManager) --n;
  return static_cast<HBRUSH>(g_PaintManager->GetHalftoneBrush(n).GetSafeHandle());
}

HFONT CSolScrollItemWnd::GetFont() {
  return static_cast<HFONT>(g_PaintManager->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle());
}

BOOL CSolScrollItemWnd::OnVirtualCacheRequest(const CSolScrollItemCacheInfo&,
                                              const CSolScrollItemCacheInfo&) {
  return TRUE;
}

BOOL CSolScrollItemWnd::CacheVisibleRange(int nPosH, int, int nMaxH, int nPageH, int nPosV, int, int nMaxV,
                                          int nPageV, BOOL bBeginH, BOOL bEndH, BOOL bBeginV, BOOL bEndV) {
  // Only the vertical page grows. At position 4 with limit 20, a page of 10 is reported as 11; at
  // position 20 it stays 10, since no further row follows.
  const int vMode = GetVertScrollMode();
  // The partly visible last row counts as seen.
  if ((vMode == kScrollItems || vMode == kScrollVirtual) && IsScrollBarVisible(FALSE) && nPosV < nMaxV)
    nPageV = ClampToInt(int64_t(nPageV) + 1);
  const CSolScrollItemCacheInfo info(nPosH, nMaxH, nPageH, nPosV, nMaxV, nPageV, bBeginH, bEndH, bBeginV,
                                     bEndV);
  // An unchanged range asks for nothing. A new one is remembered only after it was accepted, so a
  // refused range is requested again next time.
  if (info == m_cacheInfo) return TRUE;
  if (!OnVirtualCacheRequest(info, m_cacheInfo)) return FALSE;
  m_cacheInfo = info;
  return TRUE;
}
