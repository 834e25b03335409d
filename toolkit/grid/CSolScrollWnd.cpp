/*
 * Scrolls a window's content, with either the window's own bars or scroll-bar controls holding the
 * state. The positions live in the bars themselves and not in members, so each access first picks
 * the window and bar code that own the axis. Bar messages go through OnScrollCode and wheel turns
 * through OnMouseWheelScroll; both end in ScrollBy, which clamps, sets the positions and then
 * moves the content. A size change lays out the docked bars first and then lets UpdateScrollBars
 * decide which are needed. Derived windows supply total, page and line sizes and the painting,
 * while switches choose between blitting, invalidating and updating at once.
 */
#include "toolkit/grid/CSolScrollWnd.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CRgn.h"
#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CScrollBar.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/grid/CSolScrollBar.h"
#include "toolkit/grid/rules/ScrollRules.h"

using kv::toolkit::ClampScrollPos;
using kv::toolkit::ClampToInt;

IMPLEMENT_DYNCREATE(CSolScrollWnd, CWnd)

BEGIN_MESSAGE_MAP(CSolScrollWnd, CWnd)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SYSCOLORCHANGE()
ON_WM_SETTINGCHANGE()
ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
ON_WM_THEMECHANGED()
END_MESSAGE_MAP()

CSolScrollWnd::CSolScrollWnd() = default;
CSolScrollWnd::~CSolScrollWnd() = default;

CSize CSolScrollWnd::GetScrollTotalSize() { return CSize(0, 0); }
CSize CSolScrollWnd::GetScrollPageSize(int) { return CSize(0, 0); }
CSize CSolScrollWnd::GetScrollLineSize(int) { return CSize(0, 0); }

CSolScrollBar* CSolScrollWnd::GetSolScrollBar(int nBar) const {
  return DYNAMIC_DOWNCAST(CSolScrollBar, GetScrollBarCtrl(nBar));
}

void CSolScrollWnd::SyncPeerBars() {
  CSolScrollBar* pHorz = GetSolScrollBar(SB_HORZ);
  CSolScrollBar* pVert = GetSolScrollBar(SB_VERT);
  if (!pHorz || !pVert || !pHorz->m_hWnd || !pVert->m_hWnd) return;
  // Called in both directions because the corner is settled only by a bar whose peer comes right
  // after it in the z-order, and either bar may be the first.
  pHorz->SyncWithPeerBar(pVert);
  pVert->SyncWithPeerBar(pHorz);
}

// With bDoLayout FALSE this only computes what the docked bars leave and moves nothing, which is
// what GetDataRect needs. For a real layout the peers are synchronised first, since their corner
// switches have to be set before the bars answer the layout pass.
CRect& CSolScrollWnd::CalcClientLayout(CRect& rc, BOOL bDoLayout, const RECT* pRectClient) {
  if (!m_hWnd) {
    rc.SetRectEmpty();
    return rc;
  }
  if (bDoLayout) SyncPeerBars();
  CRect client;
  if (pRectClient)
    client = *pRectClient;
  else
    GetClientRect(&client);
  // The query gives what the bars leave; the real pass then moves them there.
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rc, &client, TRUE);
  if (bDoLayout) RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposDefault, nullptr, &client, TRUE);
  return rc;
}

CRect& CSolScrollWnd::GetDataRect(CRect& rc) { return CalcClientLayout(rc, FALSE, nullptr); }

BOOL CSolScrollWnd::CanHideScrollBar(BOOL) { return TRUE; }

BOOL CSolScrollWnd::IsScrollBarVisible(BOOL bHorz) {
  // For a control, enabled is what counts: a bar that may not hide stays on screen disabled when
  // it is not needed, and must then not take part in scrolling.
  if (CScrollBar* pCtrl = GetScrollBarCtrl(bHorz ? SB_HORZ : SB_VERT)) return pCtrl->IsWindowEnabled();
  return (GetStyle() & (bHorz ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

void CSolScrollWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable) {
  const DWORD dwStyle = GetStyle();
  const CPoint pos = GetScrollPosPair();
  const bool bHorz = nBar == SB_HORZ || nBar == SB_BOTH;
  const bool bVert = nBar == SB_VERT || nBar == SB_BOTH;
  // Goes back to the start while the bar can still be read and written. Disabling the horizontal
  // axis at (40, 15) scrolls to (0, 15), so the content is not left shifted with no bar to bring
  // it back.
  if (!bEnable && ((bHorz && pos.x != 0) || (bVert && pos.y != 0)))
    ScrollToPosition(bHorz ? 0 : pos.x, bVert ? 0 : pos.y);
  for (int axis = SB_HORZ; axis <= SB_VERT; ++axis) {
    if ((axis == SB_HORZ && !bHorz) || (axis == SB_VERT && !bVert)) continue;
    const BOOL bAxisHorz = axis == SB_HORZ;
    const DWORD dwOwn = bAxisHorz ? WS_HSCROLL : WS_VSCROLL;
    if (CScrollBar* pCtrl = GetScrollBarCtrl(axis)) {
      // A control has taken over this axis, so the window's own bar is removed to avoid showing
      // two.
      if (dwStyle & dwOwn) ::ShowScrollBar(m_hWnd, axis, FALSE);
      if (!pCtrl->IsWindowEnabled() != !bEnable) {
        pCtrl->EnableWindow(bEnable);
        if (CanHideScrollBar(bAxisHorz))
          pCtrl->ShowWindow(bEnable ? SW_SHOW : SW_HIDE);
        else if (bEnable && !(pCtrl->GetStyle() & WS_VISIBLE))
          pCtrl->ShowWindow(SW_SHOW);
      }
    } else if (CanHideScrollBar(bAxisHorz)) {
      ::ShowScrollBar(m_hWnd, axis, bEnable);
    } else {
      // A bar that may not hide stays shown, enabled or not.
      if (!(GetStyle() & dwOwn)) ::ShowScrollBar(m_hWnd, axis, TRUE);
      ::EnableScrollBar(m_hWnd, axis, bEnable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
    }
  }
  SyncPeerBars();
}

namespace {

// Whether a bar already holds what a record would write. Writing the same values again still
// redraws the bar, which under Wine is most of a scroll step, so such a record is left out.
bool BarAlreadyHolds(HWND hWnd, int nBar, const SCROLLINFO& si) {
  // With this flag a write may also enable or disable the bar, so equal values do not prove that
  // it would change nothing.
  if (si.fMask & SIF_DISABLENOSCROLL) return false;
  SCROLLINFO cur = {sizeof(cur), SIF_ALL};
  if (!::GetScrollInfo(hWnd, nBar, &cur)) return false;
  if ((si.fMask & SIF_RANGE) && (cur.nMin != si.nMin || cur.nMax != si.nMax)) return false;
  if ((si.fMask & SIF_PAGE) && cur.nPage != si.nPage) return false;
  if ((si.fMask & SIF_POS) && cur.nPos != si.nPos) return false;
  return true;
}

}  // namespace

// lpScrollInfo must not be null. The result tells only whether there is a window to hold the
// record, not whether a write was needed or succeeded; callers fall back to SetScrollRange on
// FALSE.
BOOL CSolScrollWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
  if (CScrollBar* pCtrl = GetScrollBarCtrl(nBar)) {
    if (!pCtrl->m_hWnd) return FALSE;
    if (!BarAlreadyHolds(pCtrl->m_hWnd, SB_CTL, *lpScrollInfo))
      ::SetScrollInfo(pCtrl->m_hWnd, SB_CTL, lpScrollInfo, bRedraw);
    return TRUE;
  }
  if (!m_hWnd) return FALSE;
  if (!BarAlreadyHolds(m_hWnd, nBar, *lpScrollInfo)) ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
  return TRUE;
}

void CSolScrollWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  if (CScrollBar* pCtrl = GetScrollBarCtrl(nBar))
    pCtrl->SetScrollRange(nMinPos, nMaxPos, bRedraw);
  else
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}

BOOL CSolScrollWnd::IsThumbTrackEnabled(BOOL) { return TRUE; }

namespace {

// The window and bar code that hold an axis's scroll information.
struct BarTarget {
  HWND hWnd;
  int nBar;
};

}  // namespace

// The last position is max - page - min + 1: a range of 0 to 99 with a page of 10 gives 90. A page
// larger than the range, such as 10 over 0 to 4, gives -5 and is clamped to 0. The 64-bit sum
// keeps the unsigned page from wrapping.
int CSolScrollWnd::GetScrollLimit(int nBar) {
  CScrollBar* pCtrl = GetScrollBarCtrl(nBar);
  const BarTarget t = pCtrl ? BarTarget{pCtrl->m_hWnd, SB_CTL} : BarTarget{m_hWnd, nBar};
  if (Switch2(kUse32BitScrollInfo)) {
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
    if (t.hWnd && ::GetScrollInfo(t.hWnd, t.nBar, &si))
      return ClampScrollPos(int64_t(si.nMax) - int64_t(si.nPage) - si.nMin + 1, INT_MAX);
  }
  return pCtrl ? pCtrl->GetScrollLimit() : CWnd::GetScrollLimit(nBar);
}

int CSolScrollWnd::GetScrollInfoFields(int nBar, int* pMin, int* pMax, int* pPage, int* pPos,
                                       int* pTrackPos) {
  // Any pointer may be null. All outputs are zeroed first, so a return of 0 leaves zeros behind,
  // and the older calls further down, which know no page, leave *pPage at 0.
  for (int* p : {pMin, pMax, pPage, pPos, pTrackPos})
    if (p) *p = 0;
  CScrollBar* pCtrl = GetScrollBarCtrl(nBar);
  const BarTarget t = pCtrl ? BarTarget{pCtrl->m_hWnd, SB_CTL} : BarTarget{m_hWnd, nBar};
  if (!t.hWnd) return 0;
  if (Switch2(kUse32BitScrollInfo)) {
    SCROLLINFO si = {sizeof(si), SIF_ALL};
    if (::GetScrollInfo(t.hWnd, t.nBar, &si)) {
      if (pMin) *pMin = si.nMin;
      if (pMax) *pMax = si.nMax;
      if (pPage) *pPage = ClampToInt(si.nPage);
      if (pPos) *pPos = si.nPos;
      if (pTrackPos) *pTrackPos = si.nTrackPos;
      return 1;
    }
  }
  int nMin = 0, nMax = 0;
  ::GetScrollRange(t.hWnd, t.nBar, &nMin, &nMax);
  const int nPos = ::GetScrollPos(t.hWnd, t.nBar);
  if (pMin) *pMin = nMin;
  if (pMax) *pMax = nMax;
  if (pPos) *pPos = nPos;
  if (pTrackPos) *pTrackPos = nPos;
  return 1;
}

int CSolScrollWnd::GetScrollPos(int nBar, BOOL bTrack) {
  CScrollBar* pCtrl = GetScrollBarCtrl(nBar);
  // An own bar that is not shown reads as 0, whatever position the system may still keep for it.
  if (!pCtrl && !(GetStyle() & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return 0;
  const BarTarget t = pCtrl ? BarTarget{pCtrl->m_hWnd, SB_CTL} : BarTarget{m_hWnd, nBar};
  if (!t.hWnd) return 0;
  if (Switch2(kUse32BitScrollInfo)) {
    SCROLLINFO si = {sizeof(si), SIF_POS | SIF_TRACKPOS};
    if (::GetScrollInfo(t.hWnd, t.nBar, &si)) return bTrack ? si.nTrackPos : si.nPos;
  }
  return ::GetScrollPos(t.hWnd, t.nBar);
}

int CSolScrollWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
  CScrollBar* pCtrl = GetScrollBarCtrl(nBar);
  const BarTarget t = pCtrl ? BarTarget{pCtrl->m_hWnd, SB_CTL} : BarTarget{m_hWnd, nBar};
  if (!t.hWnd) return 0;
  if (Switch2(kUse32BitScrollInfo)) {
    SCROLLINFO si = {sizeof(si), SIF_POS};
    si.nPos = nPos;
    // SetScrollInfo returns the bar's position after the write, so landing on 0 looks like no
    // result and falls through to the plain call, which sets the same position again. The callers
    // in this class ignore the return value.
    if (const int r = ::SetScrollInfo(t.hWnd, t.nBar, &si, bRedraw)) return r;
  }
  return ::SetScrollPos(t.hWnd, t.nBar, nPos, bRedraw);
}

CPoint CSolScrollWnd::GetScrollPosPair() {
  return CPoint(GetScrollPos(SB_HORZ, FALSE), GetScrollPos(SB_VERT, FALSE));
}

CPoint CSolScrollWnd::GetPaintOffset() { return GetScrollPosPair(); }

void CSolScrollWnd::ScrollToPosition(int x, int y) {
  const CPoint old = GetScrollPosPair();
  SetScrollPos(SB_HORZ, x, TRUE);
  SetScrollPos(SB_VERT, y, TRUE);
  ScrollContent(ClampToInt(int64_t(old.x) - x), ClampToInt(int64_t(old.y) - y), nullptr, nullptr);
}

void CSolScrollWnd::CalcScrollBarState(int cx, int cy, CSize& needBars, CSize& range, CPoint& pos,
                                       BOOL bInsideClient) {
  const CSize t = GetScrollBarThickness();
  const CSize total = GetScrollTotalSize();
  const CPoint p = GetScrollPosPair();
  const kv::toolkit::ScrollBarState s = kv::toolkit::CalcScrollBarState(
      {cx, cy}, {t.cx, t.cy}, {total.cx, total.cy}, {p.x, p.y}, bInsideClient);
  needBars = CSize(s.needH, s.needV);
  range = CSize(s.range.cx, s.range.cy);
  pos = CPoint(s.pos.x, s.pos.y);
}

CSize CSolScrollWnd::GetScrollBarThickness() {
  const int border = (GetStyle() & WS_BORDER) ? 1 : 0;
  CSize t(0, 0);
  if (!GetScrollBarCtrl(SB_HORZ)) t.cx = ::GetSystemMetrics(SM_CXVSCROLL) + 1 - border;
  if (!GetScrollBarCtrl(SB_VERT)) t.cy = ::GetSystemMetrics(SM_CYHSCROLL) + 1 - border;
  return t;
}

// Adds back the room that visible bars take, so that the need for bars is judged from the full
// area. Data of 200 x 100 beside a 17-pixel vertical bar gives 217 x 100. FALSE means the bars
// would fill that area in at least one direction.
BOOL CSolScrollWnd::GetClientSizeWithoutBars(CSize& size, CSize& barSizes) {
  const CRect data = GetDataRect();
  size = CSize(data.Width(), data.Height());
  barSizes = GetScrollBarThickness();
  if (IsScrollBarVisible(FALSE)) size.cx += barSizes.cx;
  if (IsScrollBarVisible(TRUE)) size.cy += barSizes.cy;
  return barSizes.cx < size.cx && barSizes.cy < size.cy;
}

int CSolScrollWnd::GetWheelLines(UINT, short, int, int) { return CSolPaintManager::GetWheelScrollLines(); }

BOOL CSolScrollWnd::OnMouseWheelScroll(UINT nFlags, short zDelta, int x, int y) {
  if ((nFlags & MK_CONTROL) || CSolMenuBarLink::IsTracking() || CSolPopupMenuWnd::IsMenuTracking())
    return FALSE;
  const BOOL bHorzVisible = IsScrollBarVisible(TRUE), bVertVisible = IsScrollBarVisible(FALSE);
  if (!bHorzVisible && !bVertVisible) return FALSE;
  const int nLines = GetWheelLines(nFlags, zDelta, x, y);
  const bool bShift = (nFlags & MK_SHIFT) != 0;
  // Shift selects the horizontal axis and there is no switching over: without Shift, a window that
  // shows just a horizontal bar leaves the wheel unhandled.
  const bool bVertical = bVertVisible && !bShift;
  if (!bVertical && !(bHorzVisible && bShift)) return FALSE;
  // The page towards which the wheel moves caps the amount.
  const CSize page = GetScrollPageSize(zDelta > 0 ? -1 : 1);
  const CSize line = GetScrollLineSize(1);
  const int amount = kv::toolkit::WheelScrollAmount(zDelta, nLines, bVertical ? line.cy : line.cx,
                                                    bVertical ? page.cy : page.cx);
  if (amount == 0) return FALSE;
  const BOOL bScrolled = ScrollBy(bVertical ? 0 : amount, bVertical ? amount : 0, TRUE);
  if (bScrolled) {
    // Invalidates after a wheel step whatever kInvalidateOnScroll says, so content that
    // ScrollContent merely blitted is painted again in full.
    InvalidateContent(Switch(kEraseOnScrollInvalidate));
    if (Switch(kUpdateAfterScroll)) UpdateNow();
  }
  return bScrolled;
}

int CSolScrollWnd::ScrollCodeMode(BOOL) { return -1; }

BOOL CSolScrollWnd::OnScrollCode(UINT nCodes, int nPos, BOOL bDoScroll) {
  // One word carries a code for each axis, horizontal in the low byte and vertical in the next;
  // 0xFF fills the axis that is not meant, because 0 is a real code (SB_LINEUP). A vertical
  // SB_PAGEDOWN, which is 3, arrives as 0x03FF.
  const int codes[2] = {int(nCodes & 0xFF), int((nCodes >> 8) & 0xFF)};
  int64_t target[2] = {};
  int old[2] = {};
  const CSize lineBack = GetScrollLineSize(-1), lineForward = GetScrollLineSize(1);
  const CSize pageBack = GetScrollPageSize(-1), pageForward = GetScrollPageSize(1);
  for (int axis = 0; axis < 2; ++axis) {
    const bool bHorz = axis == 0;
    old[axis] = GetScrollPos(axis, FALSE);
    kv::toolkit::ScrollCodeAxis a;
    a.oldPos = old[axis];
    a.lineBack = bHorz ? lineBack.cx : lineBack.cy;
    a.lineForward = bHorz ? lineForward.cx : lineForward.cy;
    a.pageBack = bHorz ? pageBack.cx : pageBack.cy;
    a.pageForward = bHorz ? pageForward.cx : pageForward.cy;
    a.mode = ScrollCodeMode(bHorz);
    if (codes[axis] == SB_THUMBTRACK) a.thumbTrack = IsThumbTrackEnabled(bHorz) != FALSE;
    // Scroll messages carry only 16 bits of the thumb position: 70000 would arrive as 4464. With
    // the 32-bit switch on, the tracking position is therefore read from the bar.
    if (codes[axis] == SB_THUMBTRACK || codes[axis] == SB_THUMBPOSITION)
      a.thumbPos = Switch2(kUse32BitScrollInfo) ? GetScrollPos(axis, TRUE) : nPos;
    const kv::toolkit::ScrollStep step = kv::toolkit::ScrollCodeStep(codes[axis], a);
    // An abort on one axis drops the whole call, before either axis has moved.
    if (step.kind == kv::toolkit::ScrollStepKind::kAbort) return FALSE;
    target[axis] = step.kind == kv::toolkit::ScrollStepKind::kMove ? step.pos : old[axis];
  }
  const BOOL bResult = ScrollBy(ClampToInt(target[0] - old[0]), ClampToInt(target[1] - old[1]), bDoScroll);
  if (bResult && bDoScroll && Switch(kUpdateAfterScroll)) UpdateNow();
  return bResult;
}

BOOL CSolScrollWnd::ScrollBy(int dx, int dy, BOOL bDoScroll) {
  const CPoint old = GetScrollPosPair();
  const int x =
      ClampScrollPos(IsScrollBarVisible(TRUE) ? int64_t(old.x) + dx : old.x, GetScrollLimit(SB_HORZ));
  const int y =
      ClampScrollPos(IsScrollBarVisible(FALSE) ? int64_t(old.y) + dy : old.y, GetScrollLimit(SB_VERT));
  if (x == old.x && y == old.y) return FALSE;
  // With bDoScroll FALSE the call is a question: TRUE says that the move would change a position,
  // and nothing is touched.
  if (!bDoScroll) return TRUE;
  // The positions change before the content moves, so that a repaint the move causes at once
  // (UpdateAfterScroll) draws the new place and not the old one.
  if (x != old.x) SetScrollPos(SB_HORZ, x, TRUE);
  if (y != old.y) SetScrollPos(SB_VERT, y, TRUE);
  ScrollContent(ClampToInt(int64_t(old.x) - x), ClampToInt(int64_t(old.y) - y), nullptr, nullptr);
  return TRUE;
}

// Gets the size from which the bars are decided. A non-zero answer to WM_RECALCPARENT means that
// the parent supplied the area, which then lies outside this window's own client (bInside FALSE).
// Otherwise the client size without bars is used. FALSE tells UpdateScrollBars to stop.
BOOL CSolScrollWnd::MeasureForScrollBars(CSize& size, CSize& barSizes, BOOL& bInside) {
  bInside = TRUE;
  CRect parentRect(0, 0, 0, 0);
  CWnd* pParent = GetParent();
  if (pParent && pParent->SendMessage(WM_RECALCPARENT, 0, reinterpret_cast<LPARAM>(&parentRect)) != 0) {
    size = CSize(parentRect.Width(), parentRect.Height());
    barSizes = GetScrollBarThickness();
    bInside = FALSE;
    return TRUE;
  }
  if (GetClientSizeWithoutBars(size, barSizes)) return TRUE;
  const CRect data = GetDataRect();
  // The bars do not fit, so both are switched off. An empty data area is left alone, because
  // switching off would also reset the scroll positions to 0.
  if (data.Width() >= 1 && data.Height() >= 1) {
    EnableScrollBarCtrl(SB_BOTH, FALSE);
    CRect rc;
    CalcClientLayout(rc, TRUE);
  }
  return FALSE;
}

void CSolScrollWnd::UpdateScrollBars() {
  if (m_nUpdateDepth > 1 || !m_hWnd) return;
  UpdateDepthGuard guard(m_nUpdateDepth);
  CSize size, barSizes;
  BOOL bInside = TRUE;
  if (!MeasureForScrollBars(size, barSizes, bInside)) return;
  CSize need, range;
  CPoint pos;
  CalcScrollBarState(size.cx, size.cy, need, range, pos, bInside);
  // Each bar takes its thickness from the other axis: a needed 17-pixel horizontal bar leaves 83
  // of a height of 100, and this becomes the vertical page.
  if (need.cx) size.cy -= barSizes.cy;
  if (need.cy) size.cx -= barSizes.cx;
  ScrollToPosition(pos.x, pos.y);
  const CSize total = GetScrollTotalSize();
  for (int axis = SB_HORZ; axis <= SB_VERT; ++axis) {
    const bool bHorz = axis == SB_HORZ;
    const BOOL bNeeded = bHorz ? need.cx : need.cy;
    EnableScrollBarCtrl(axis, bNeeded);
    if (!bNeeded) continue;
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
    si.nMin = 0;
    // The maximum is the last index, not the count. A total of 500 with a page of 83 gives 499,
    // and GetScrollLimit then yields 499 - 83 + 1 = 417, the position where the end just shows.
    si.nMax = ClampToInt(int64_t(bHorz ? total.cx : total.cy) - 1);
    si.nPage = UINT(std::max<LONG>(bHorz ? size.cx : size.cy, 0));
    if (!SetScrollInfo(axis, &si, TRUE)) SetScrollRange(axis, 0, bHorz ? range.cx : range.cy, TRUE);
  }
  CRect rc;
  CalcClientLayout(rc, TRUE);
}

// A positive distance moves the content right or down. The three switches work independently:
// blitting invalidates only the uncovered strip, invalidating marks the content as a whole, and
// updating paints before this returns.
void CSolScrollWnd::ScrollContent(int dx, int dy, const RECT* pRect, const RECT* pClip) {
  if (!m_hWnd) return;
  // Children (scroll-bar controls, companions) stay where the layout put them.
  if (Switch(kBlitOnScroll) && (dx || dy))
    ::ScrollWindowEx(m_hWnd, dx, dy, pRect, pClip, nullptr, nullptr, SW_INVALIDATE);
  if (Switch(kInvalidateOnScroll)) InvalidateContent(Switch(kEraseOnScrollInvalidate));
  if (Switch(kUpdateAfterScroll)) UpdateNow();
}

void CSolScrollWnd::ScrollPointIntoView(int x, int y) {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  const BOOL bHorz = IsScrollBarVisible(TRUE), bVert = IsScrollBarVisible(FALSE);
  if (!bHorz && !bVert) return;
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(CPoint(x, y))) return;
  // The point is in client coordinates, so the overshoot is added to the position. With a client
  // width of 200 and position 40, x = 230 leads to 70 and x = -10 to 30.
  const CPoint old = GetScrollPosPair();
  const CSize total = GetScrollTotalSize();
  int64_t px = old.x, py = old.y;
  if (bHorz) {
    if (x < 0)
      px += x;
    else if (x > client.Width())
      px += int64_t(x) - client.Width();
    px = ClampScrollPos(px, total.cx);
  }
  if (bVert) {
    if (y < 0)
      py += y;
    else if (y > client.Height())
      py += int64_t(y) - client.Height();
    py = ClampScrollPos(py, total.cy);
  }
  if (px != old.x || py != old.y) ScrollToPosition(int(px), int(py));
}

// Cuts visible scroll-bar controls out of the invalid region, so that a scroll does not make them
// repaint. If a region cannot be made or combined, or there is no such control, the whole client
// is invalidated.
void CSolScrollWnd::InvalidateContent(BOOL bErase) {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  CRgn region;
  bool bControls = false;
  bool bFailed = !region.CreateRectRgnIndirect(&client);
  for (int axis = SB_HORZ; axis <= SB_VERT && !bFailed; ++axis) {
    CScrollBar* pCtrl = GetScrollBarCtrl(axis);
    if (!pCtrl || !pCtrl->m_hWnd || !(pCtrl->GetStyle() & WS_VISIBLE)) continue;
    CRect rc;
    pCtrl->GetWindowRect(&rc);
    ScreenToClient(&rc);
    CRgn bar;
    if (!bar.CreateRectRgnIndirect(&rc) || region.CombineRgn(&region, &bar, RGN_DIFF) == ERROR)
      bFailed = true;
    else
      bControls = true;
  }
  if (bControls && !bFailed)
    InvalidateRgn(&region, bErase);
  else
    InvalidateRect(nullptr, bErase);
}

void CSolScrollWnd::UpdateNow() {
  if (m_hWnd) ::UpdateWindow(m_hWnd);
}

void CSolScrollWnd::Redraw() {
  if (Switch(kInvalidateOnRedraw)) InvalidateContent(Switch2(kEraseOnRedraw));
  if (Switch(kUpdateOnRedraw)) UpdateNow();
}

void CSolScrollWnd::PaintScrollClient(CDC&) {}

BOOL CSolScrollWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_MOUSEWHEEL && m_hWnd && ::IsWindow(m_hWnd)) {
    // Both coordinates and the wheel delta are signed: a monitor left of the primary one gives a
    // negative x, and a high word of 0xFF88 means -120.
    const POINT pt = {GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)};
    if (CSolPopupMenuWnd::AreWindowsRelated(m_hWnd, ::GetActiveWindow(), TRUE, TRUE, TRUE) &&
        ::WindowFromPoint(pt) == m_hWnd &&
        OnMouseWheelScroll(LOWORD(pMsg->wParam), short(HIWORD(pMsg->wParam)), pt.x, pt.y))
      return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

void CSolScrollWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A minimized window has no useful client size, and measuring it could switch the bars off and
  // lose the positions.
  if (nType == SIZE_MINIMIZED) return;
  CRect rc;
  CalcClientLayout(rc, TRUE);
  UpdateScrollBars();
  Redraw();
}

void CSolScrollWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CScrollBar* pCtrl = GetScrollBarCtrl(SB_HORZ);
  const HWND hSender = pScrollBar ? pScrollBar->m_hWnd : nullptr;
  // The window's own bar sends no control, so null has to match null. Messages from other scroll
  // bars among the children are ignored here.
  if (hSender != (pCtrl ? pCtrl->m_hWnd : nullptr)) return;
  if (pCtrl && ReflectLastMsg(hSender)) return;
  OnScrollCode((nSBCode & 0xFF) | 0xFF00, int(nPos), TRUE);
}

void CSolScrollWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CScrollBar* pCtrl = GetScrollBarCtrl(SB_VERT);
  const HWND hSender = pScrollBar ? pScrollBar->m_hWnd : nullptr;
  if (hSender != (pCtrl ? pCtrl->m_hWnd : nullptr)) return;
  if (pCtrl && ReflectLastMsg(hSender)) return;
  OnScrollCode(((nSBCode & 0xFF) << 8) | 0xFF, int(nPos), TRUE);
}

BOOL CSolScrollWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  return OnMouseWheelScroll(nFlags, zDelta, pt.x, pt.y);
}

BOOL CSolScrollWnd::OnEraseBkgnd(CDC* pDC) {
  // TRUE tells the system that the background is done, so the painting then has to cover every
  // pixel of the update region.
  if (Switch(kSkipEraseBackground)) return TRUE;
  return CWnd::OnEraseBkgnd(pDC);
}

void CSolScrollWnd::OnPaint() {
  CPaintDC dc(this);
  // Keeps the painting out of child windows such as the docked bars, which draw themselves.
  CSolPaintManager::ExcludeChildAreas(dc.m_hDC, m_hWnd, &CSolPaintManager::StandardChildFilter);
  const CPoint offset = GetPaintOffset();
  const auto paint = [&](CDC& target) {
    // Lets PaintScrollClient draw in content coordinates: at offset 480, content at y = 500 lands
    // on y = 20. The old origin is put back as soon as it returns.
    const CPoint old = target.SetViewportOrg(-offset.x, -offset.y);
    PaintScrollClient(target);
    target.SetViewportOrg(old.x, old.y);
  };
  if (Switch(kBufferedPaint)) {
    // The buffer covers what is to be painted (the clip box of the update region), not the
    // whole client: after a blit-scroll that is the uncovered strip. A buffer that cannot be
    // made draws on the paint DC itself.
    CSolMemoryDC buffer(&dc, nullptr, CSolMemoryDC::MDCF_BUFFER | CSolMemoryDC::MDCF_FILL_BACKGROUND);
    paint(buffer);
    return;
  }
  paint(dc);
}

void CSolScrollWnd::OnSysColorChange() {
  CWnd::OnSysColorChange();
  SolForwardSystemChange(this, WM_SYSCOLORCHANGE, 0, 0);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSolScrollWnd::OnSettingChange(UINT uFlags, LPCWSTR lpszSection) {
  CWnd::OnSettingChange(uFlags, lpszSection);
  SolForwardSystemChange(this, WM_SETTINGCHANGE, uFlags, reinterpret_cast<LPARAM>(lpszSection));
  // Bar sizes may follow the changed system settings, so the docked bars are laid out again.
  CRect rc;
  CalcClientLayout(rc, TRUE);
}

LRESULT CSolScrollWnd::OnDisplayChange(WPARAM wParam, LPARAM lParam) {
  const LRESULT r = Default();
  SolForwardSystemChange(this, WM_DISPLAYCHANGE, wParam, lParam);
  return r;
}

LRESULT CSolScrollWnd::OnThemeChanged() {
  const LRESULT r = CWnd::OnThemeChanged();
  SolForwardSystemChange(this, WM_THEMECHANGED, 0, 0);
  CRect rc;
  CalcClientLayout(rc, TRUE);
  return r;
}
