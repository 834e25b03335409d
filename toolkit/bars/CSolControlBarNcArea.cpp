// A docked toolkit bar's non-client area: the splitter strips on the edges it may be resized
// by, the caption band with its buttons, the hit test over them, and their painting. The
// geometry is the non-client rules'.
#include <algorithm>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CDockContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/bars/CSolBarNcAreaButton.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/CSolDynControlBar.h"
#include "toolkit/bars/CSolDynTabControlBar.h"
#include "toolkit/bars/CSolMiniDockFrameWnd.h"
#include "toolkit/bars/rules/NcAreaRules.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using kv::toolkit::DockSide;
using kv::toolkit::IntRect;

namespace {

// Lays out, hit-tests and paints the non-client parts of a docked bar. OnNcCalcSize turns the
// bar's dock position into splitter, caption and client rectangles, keeps the strips and the
// caption as members relative to the window's corner, and places the caption buttons. Hit testing,
// clicks, the cursor and painting all read those members, so they depend on the last size
// calculation. A press on a strip starts a splitter drag, while a release over a hot button goes
// to that button. The row queries tell which bars count as neighbours for resizing.
IntRect NcRectToInt(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }
CRect NcRectFromInt(const IntRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

DockSide SideOf(const CSolControlBar& bar) {
  if (bar.IsDockedAtBottom()) return DockSide::kBottom;
  if (bar.IsDockedAtLeft()) return DockSide::kLeft;
  if (bar.IsDockedAtRight()) return DockSide::kRight;
  return DockSide::kTop;
}

CSolControlBar* AsSol(CControlBar* p) {
  return p && p->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? static_cast<CSolControlBar*>(p) : nullptr;
}

}  // namespace

// Both outputs are reset before any return, so a caller may ignore the result and still read valid
// flags. The caption runs across the top for a vertically docked bar, or for any bar with
// kCaptionAlwaysAtTop.
BOOL CSolControlBar::IsBarWithGripper(bool* pbCaptionAtTop, bool* pbHasText) const {
  if (pbCaptionAtTop) *pbCaptionAtTop = false;
  if (pbHasText) *pbHasText = false;
  if (!m_hWnd || !(m_dwStyle & CBRS_GRIPPER) || IsFloating()) return FALSE;
  // A page of a tabbed group shows no caption: the group's is its.
  if (m_pDockBar && m_pDockBar->IsKindOf(RUNTIME_CLASS(CSolDockDynTabBar))) return FALSE;
  if (pbCaptionAtTop) *pbCaptionAtTop = (m_nBarFlags & kCaptionAlwaysAtTop) || IsDockedVertically();
  if (pbHasText) *pbHasText = true;
  return TRUE;
}

void CSolControlBar::GetCaptionText(CString& text) const {
  text.Empty();
  if (m_hWnd) GetWindowText(text);
}

// Shortens rc in place so the text stops before the buttons. With no visible, placed button rc
// stays as it came.
void CSolControlBar::CalcCaptionTextRect(CRect& rc) const {
  const CSolBarNcAreaButton* pLeftmost = nullptr;
  // No break here: the last visible button in array order wins, because each button is placed
  // relative to the visible one before it.
  for (CSolBarNcAreaButton* p : m_arrNcButtons)
    if (p->OnQueryVisibility() && !p->m_rc.IsRectEmpty()) pLeftmost = p;
  if (!pLeftmost) return;
  bool bTop = false;
  IsBarWithGripper(&bTop, nullptr);
  // A floating bar's caption is its floating frame's, always across the top.
  if (IsFloating()) bTop = true;
  rc = NcRectFromInt(
      kv::toolkit::ShortenCaptionText(NcRectToInt(rc), NcRectToInt(pLeftmost->m_rc), bTop, false));
}

// Fills the array once; later calls return at once, so OnNcCalcSize can call it on each pass. The
// order matters, since NcButtonsReposition chains each button to the last visible one before it,
// starting with the close button.
void CSolControlBar::NcButtonsInit() {
  if (!m_arrNcButtons.empty()) return;
  m_arrNcButtons.push_back(new CSolBarNcAreaButtonClose(this));
  m_arrNcButtons.push_back(new CSolBarNcAreaButtonAutoHide(this));
  m_arrNcButtons.push_back(new CSolBarNcAreaButtonMenu(this));
}

// The point comes in client coordinates but button rectangles are relative to the window's corner,
// so it goes through screen coordinates first. Returns -1 when no button is hit or while a popup
// menu is tracking.
INT_PTR CSolControlBar::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  if (!m_hWnd || CSolPopupMenuWnd::IsMenuTracking()) return -1;
  CPoint screen = point;
  ClientToScreen(&screen);
  CRect rw;
  GetWindowRect(&rw);
  const CPoint pt(screen.x - rw.left, screen.y - rw.top);
  for (CSolBarNcAreaButton* p : m_arrNcButtons)
    if (p->OnQueryVisibility() && !p->m_rc.IsRectEmpty() && p->m_rc.PtInRect(pt))
      return p->OnToolHitTest(pt, pTI);
  return -1;
}

void CSolControlBar::NcButtonsReposition() {
  CSolBarNcAreaButton* pPrev = nullptr;
  for (CSolBarNcAreaButton* p : m_arrNcButtons) {
    // A hidden button is repositioned too but never becomes pPrev, so the next one is placed
    // against the last visible button and no gap is left for the hidden one.
    p->OnNcAreaReposition(pPrev);
    if (p->OnQueryVisibility()) pPrev = p;
  }
}

void CSolControlBar::NcButtonsPaint(CDC& dc) {
  for (CSolBarNcAreaButton* p : m_arrNcButtons)
    if (p->OnQueryVisibility()) p->OnNcDraw(dc);
}

void CSolControlBar::NcButtonsDelete() {
  std::vector<CSolBarNcAreaButton*> buttons;
  // The member array is emptied before the first Release, so code that runs during a release finds
  // no buttons on the bar. A later NcButtonsInit would create them anew.
  buttons.swap(m_arrNcButtons);
  for (CSolBarNcAreaButton* p : buttons) p->Release();
}

// Works in two ways. With ppButton it is a query that stops at the first hit and sends no paint
// message; with null it is the mouse-move pass, which lets the buttons update and repaints at once
// if one was hot or is hit. HTCLIENT means no button.
UINT CSolControlBar::HitTestNcButton(CPoint ptScreen, CSolBarNcAreaButton** ppButton) {
  if (ppButton) *ppButton = nullptr;
  if (!m_hWnd || (m_nTrackFlags & kDragging)) return HTCLIENT;
  // A floating bar's buttons sit in its toolkit floating frame's caption.
  CSolMiniDockFrameWnd* pMini = GetHostingMiniFrame();
  if (IsFloating() && !pMini) return HTCLIENT;
  CRect rw;
  if (pMini)
    pMini->GetWindowRect(&rw);
  else
    GetWindowRect(&rw);
  // Button rectangles are relative to the window that shows them: the floating frame when there is
  // one, otherwise the bar itself.
  const CPoint pt(ptScreen.x - rw.left, ptScreen.y - rw.top);
  UINT result = HTCLIENT;
  bool bRepaint = false;
  for (CSolBarNcAreaButton* p : m_arrNcButtons) {
    if (!p->OnQueryVisibility()) continue;
    // A button that was hot needs a repaint even if the pointer has left it. During a splitter
    // drag it loses its hot state and is not tested again.
    if ((p->m_nFlags & (CSolBarNcAreaButton::kHover | CSolBarNcAreaButton::kPushed)) && !ppButton) {
      bRepaint = true;
      if (m_nTrackFlags & (kRowResizing | kInRowResizing | kDragging)) {
        p->m_nFlags &= ~(CSolBarNcAreaButton::kHover | CSolBarNcAreaButton::kPushed);
        continue;
      }
    }
    const UINT code = p->OnNcHitTest(pt);
    if (code == HTCLIENT) continue;
    if (ppButton) {
      *ppButton = p;
      return code;
    }
    // The mouse-move pass goes on after a hit, so the remaining visible buttons are also tested
    // and can drop an old hover.
    result = code;
    bRepaint = true;
  }
  if (bRepaint) {
    if (pMini)
      pMini->SendMessage(WM_NCPAINT);
    else
      SendMessage(WM_NCPAINT);
  }
  return result;
}

// With bStopAtFixed any bar before this one counts; without it only resizable toolkit bars do. In
// a row of a fixed bar and then this one, the first form gives FALSE and the second TRUE. A bar
// not found in its row (index -1) counts as first.
BOOL CSolControlBar::IsFirstInRow(bool bStopAtFixed) const {
  std::vector<CControlBar*> bars;
  int index = -1;
  GetRowBars(bars, &index);
  if (index <= 0) return TRUE;
  if (bStopAtFixed) return FALSE;
  for (int i = 0; i < index; i++)
    if (AsSol(bars[size_t(i)]) && !AsSol(bars[size_t(i)])->IsFixedMode()) return FALSE;
  return TRUE;
}

// With bToolkitOnly, fixed and foreign bars after this one are ignored, so the bar is last when no
// resizable toolkit bar follows it. A bar not found in its row counts as last.
BOOL CSolControlBar::IsLastInRow(bool bToolkitOnly) const {
  std::vector<CControlBar*> bars;
  int index = -1;
  GetRowBars(bars, &index);
  if (index < 0) return TRUE;
  for (size_t i = size_t(index) + 1; i < bars.size(); i++) {
    CSolControlBar* p = AsSol(bars[i]);
    if (!bToolkitOnly || (p && !p->IsFixedMode())) return FALSE;
  }
  return TRUE;
}

// A bar that is not minimized can always be resized. For a minimized one the nearest resizable bar
// after it decides: it must not be minimized itself, and if there is none the answer is FALSE.
BOOL CSolControlBar::CanResizeWithNext() const {
  if (!IsMinimizedOnRow()) return TRUE;
  std::vector<CControlBar*> bars;
  int index = -1;
  GetRowBars(bars, &index);
  for (size_t i = size_t(std::max(index, 0)) + 1; i < bars.size(); i++)
    if (CSolControlBar* p = AsSol(bars[i]); p && !p->IsFixedMode()) return !p->IsMinimizedOnRow();
  return FALSE;
}

BOOL CSolControlBar::CanResizeWithPrev() const { return CanResizeWithNext(); }

void CSolControlBar::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  if (!lpncsp) return;
  if (!m_pDockBar && !IsStandalone()) {
    CControlBar::OnNcCalcSize(bCalcValidRects, lpncsp);
    return;
  }
  // On entry rgrc[0] is the window rectangle and on return it must be the client rectangle. It is
  // held by reference, so each write below changes the result.
  RECT& rc = lpncsp->rgrc[0];
  if (IsFloating()) {
    // A floating frame draws the caption; a fixed bar has no frame of its own at all.
    if (!IsFixedMode()) ::InflateRect(&rc, -1, -1);
    return;
  }
  kv::toolkit::NcInput in;
  in.side = SideOf(*this);
  in.fixed = IsFixedMode() != FALSE;
  in.width = rc.right - rc.left;
  in.height = rc.bottom - rc.top;
  in.splitterWidth = m_nSplitterWidth;
  in.splitterHeight = m_nSplitterHeight;
  in.captionHeight = m_nCaptionHeight;
  in.captionWidth = m_nCaptionWidth;
  bool bTop = false;
  in.hasCaption = IsBarWithGripper(&bTop, nullptr) != FALSE;
  in.captionAtTop = bTop;

  // Which edges may carry a strip: in an inner ring only those between bars and rows.
  CSolDockBar* pDock = GetSolDockBar();
  if (!in.fixed && m_pDockSite && pDock && pDock->m_arrBars.GetSize() > 1) {
    const int pos = pDock->FindBar(this);
    // Position 0 holds the row break before the first row, so a docked bar sits at 1 or higher.
    // Null entries separate the rows, and [first, end) becomes the span of this bar's row.
    if (pos > 0) {
      kv::toolkit::RowPlace place;
      int first = pos, end = pos;
      while (first > 0 && pDock->m_arrBars[first - 1]) first--;
      while (end < pDock->m_arrBars.GetSize() && pDock->m_arrBars[end]) end++;
      auto visibleAt = [&](int i) {
        CControlBar* p = pDock->GetDockedControlBar(i);
        return p && p != this && p->IsVisible();
      };
      // Only visible bars count as neighbours. With m_arrBars {0, A, this, 0, B, 0} and both
      // others visible, pos is 2, first 1 and end 3: place.first is false because of A, last is
      // true, earlier is false and later is true because of B.
      place.first = place.last = true;
      for (int i = first; i < pos; i++) place.first = place.first && !visibleAt(i);
      for (int i = pos + 1; i < end; i++) place.last = place.last && !visibleAt(i);
      for (int i = 1; i < first; i++) place.earlier = place.earlier || visibleAt(i);
      for (int i = end; i < pDock->m_arrBars.GetSize(); i++) place.later = place.later || visibleAt(i);
      in.permissions = kv::toolkit::ComputeSplitterPermissions(
          in.side, pDock->IsKindOf(RUNTIME_CLASS(CSolDockDynBar)) != FALSE, pDock->m_nRingNo, place);
    }
  }
  if (!in.fixed) {
    // A previous splitter after a fixed or foreign bar that follows a resizable one.
    std::vector<CControlBar*> bars;
    int index = -1;
    GetRowBars(bars, &index);
    bool bResizableBefore = false;
    int anchor = -1;
    for (int i = 0; i < index; i++) {
      CSolControlBar* p = AsSol(bars[size_t(i)]);
      if (!p || p->IsFixedMode())
        anchor = i;
      else if (anchor < 0)
        bResizableBefore = true;
    }
    // The fixed or foreign bar must stand directly before this one. For resizable, fixed, this:
    // anchor is 1, index is 2, and the strip is asked for. For fixed, resizable, this: anchor is
    // 0, not 1, so it is not.
    in.prevSplitter = index > 0 && anchor == index - 1 && bResizableBefore;
  }
  const kv::toolkit::NcLayout layout = kv::toolkit::ComputeNcLayout(in);
  m_rcRowSplitter = NcRectFromInt(layout.rowSplitter);
  m_rcNextSplitter = NcRectFromInt(layout.nextSplitter);
  m_rcPrevSplitter = NcRectFromInt(layout.prevSplitter);
  m_rcCaption = NcRectFromInt(layout.caption);
  m_nNcExtentX = layout.ncExtentX;
  m_nNcExtentY = layout.ncExtentY;
  // The buttons must exist before the reposition pass, which only walks the array.
  NcButtonsInit();
  NcButtonsReposition();
  // A copy is needed because rc is overwritten edge by edge. With a window left of 100 and client
  // edges 4 and 196, the result is 104 and 296; reading rc.left again for the right edge would
  // give 300.
  const RECT window = rc;
  rc.left = window.left + layout.client.left;
  rc.top = window.top + layout.client.top;
  rc.right = window.left + layout.client.right;
  rc.bottom = window.top + layout.client.bottom;
}

LRESULT CSolControlBar::OnNcHitTest(CPoint point) {
  if (m_nTrackFlags & kDragging) return HTNOWHERE;
  // The null pointer selects the pass that updates hover states, so moving the mouse is what
  // lights and clears the buttons.
  const UINT code = HitTestNcButton(point, nullptr);
  if (code != HTCLIENT) {
    // Remembers that the pointer is over a button. OnNcLButtonUp relies on it to treat the release
    // as a button click.
    m_nStateFlags2 |= kNcButtonHover;
    return code;
  }
  if (m_nStateFlags2 & kNcButtonHover) {
    m_nStateFlags2 &= ~kNcButtonHover;
    PostMessage(WM_NCPAINT);
  }
  if (IsFixedMode() || IsFloating()) return HTCLIENT;
  CRect rw, rc;
  GetWindowRect(&rw);
  GetClientRect(&rc);
  ClientToScreen(&rc);
  // Equal rectangles mean the bar has no non-client area, so there is no strip to hit.
  if (rw == rc) return HTCLIENT;
  kv::toolkit::NcLayout layout;
  layout.rowSplitter = NcRectToInt(m_rcRowSplitter);
  layout.nextSplitter = NcRectToInt(m_rcNextSplitter);
  layout.prevSplitter = NcRectToInt(m_rcPrevSplitter);
  return kv::toolkit::NcSplitterHitCode(layout, point.x - rw.left, point.y - rw.top,
                                        IsDockedHorizontally() != FALSE, IsLastInRow(true) != FALSE,
                                        CanResizeWithNext() != FALSE, IsFirstInRow(true) != FALSE,
                                        CanResizeWithPrev() != FALSE);
}

void CSolControlBar::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  if (IsFixedMode() || IsFloating()) return;
  CSolBarNcAreaButton* pButton = nullptr;
  // Passing a pointer makes this a plain query, without the repaint of the mouse-move pass.
  HitTestNcButton(point, &pButton);
  if (nHitTest != HTLEFT && nHitTest != HTBOTTOM && !IsMinimizedOnRow() && !pButton) SetFocus();
  CRect rw;
  GetWindowRect(&rw);
  const CPoint pt(point.x - rw.left, point.y - rw.top);
  // The strips are tested by rectangle rather than by hit code. Each start call runs its own
  // message loop, so it returns only when the drag is over.
  if (m_rcRowSplitter.PtInRect(pt)) {
    RowResizingStart();
  } else if (m_rcNextSplitter.PtInRect(pt)) {
    // kPrevSplitterDrag must be settled before the drag starts, because the tracker and the stop
    // code choose the splitter and the neighbour by it.
    m_nStateFlags2 &= ~kPrevSplitterDrag;
    if (CanResizeWithNext()) InRowResizingStart();
  } else if (m_rcPrevSplitter.PtInRect(pt) && CanResizeWithPrev()) {
    m_nStateFlags2 |= kPrevSplitterDrag;
    InRowResizingStart();
  }
}

void CSolControlBar::OnNcLButtonUp(UINT nHitTest, CPoint point) {
  if (m_nStateFlags2 & kNcButtonHover) {
    CRect rw;
    GetWindowRect(&rw);
    const CPoint pt(point.x - rw.left, point.y - rw.top);
    // The loop walks a copy, so a click that changes m_arrNcButtons does not upset the iteration.
    // The release is used up here even if no button takes it.
    for (CSolBarNcAreaButton* p : std::vector<CSolBarNcAreaButton*>(m_arrNcButtons))
      if (p->OnQueryVisibility() && p->OnNcClick(pt)) return;
    return;
  }
  if (m_nTrackFlags & kRowResizing) {
    RowResizingStop(false);
    return;
  }
  if (m_nTrackFlags & kInRowResizing) {
    InRowResizingStop(false);
    return;
  }
  if (m_nTrackFlags & kDragging) return;
  CControlBar::OnNcLButtonUp(nHitTest, point);
}

BOOL CSolControlBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // HTCLIENT alone does not rule out the caption, so the pointer is checked against the stored
  // caption rectangle, in window coordinates, before the cursor is chosen.
  if (nHitTest == HTCLIENT && !IsStandalone() && !IsFloating()) {
    CPoint pt;
    ::GetCursorPos(&pt);
    CRect rw;
    GetWindowRect(&rw);
    if (m_rcCaption.PtInRect(CPoint(pt.x - rw.left, pt.y - rw.top))) {
      ScreenToClient(&pt);
      UpdateCursor(pt);
      return TRUE;
    }
  }
  // Over the splitters the system's size cursors follow the hit codes.
  return CControlBar::OnSetCursor(pWnd, nHitTest, message);
}

void CSolControlBar::OnNcPaint() {
  if (!m_pDockBar && !IsStandalone()) return;
  CRect rw, rc;
  GetWindowRect(&rw);
  GetClientRect(&rc);
  ClientToScreen(&rc);
  // The client rectangle must be shifted first, because shifting rw sets its own left and top to
  // 0. With a window left of 100 and a client left of 104, rc.left becomes 4.
  rc.OffsetRect(-rw.left, -rw.top);
  rw.OffsetRect(-rw.left, -rw.top);
  HDC hdc = ::GetWindowDC(m_hWnd);
  if (!hdc) return;
  // The client area is clipped out so that the background painted below covers only the non-client
  // part.
  CDC* pDC = CDC::FromHandle(hdc);
  ::ExcludeClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
  // The solid fill is the fallback when either call returns false; if the first one does, the
  // second is not tried.
  if (!g_PaintManager->PaintCustomBackground(this, 0) ||
      !g_PaintManager->EraseWindowBackground(FALSE, *pDC, this, 0))
    pDC->FillSolidRect(&rw, g_PaintManager->GetColor(COLOR_3DFACE, this));
  CSolPaintManager::PaintGripperData frame(this, rw, rc, IsFloating() != FALSE, !IsFixedMode(),
                                           !IsFixedMode());
  g_PaintManager->PaintDockingFrame(*pDC, frame);
  bool bTop = false;
  if (IsBarWithGripper(&bTop, nullptr) && IsDocked() && !m_rcCaption.IsRectEmpty()) {
    CRect text = m_rcCaption;
    if (bTop)
      text.DeflateRect(2, 0);
    else
      text.DeflateRect(0, 2);
    // The text rectangle, already inset by 2 pixels at both ends, is cut again to leave the
    // buttons free.
    CalcCaptionTextRect(text);
    CString caption;
    GetCaptionText(caption);
    // The clip to the caption holds only for PaintGripper; the saved state is restored before the
    // buttons are drawn.
    const int saved = ::SaveDC(hdc);
    ::IntersectClipRect(hdc, m_rcCaption.left, m_rcCaption.top, m_rcCaption.right, m_rcCaption.bottom);
    CSolPaintManager::PaintCaptionData data(this, m_rcCaption, text, (m_nStateFlags2 & kActive) != 0, false,
                                            IsDockedHorizontally() && !bTop, !IsFixedMode(),
                                            caption.IsEmpty() ? nullptr : caption.GetString(), false);
    g_PaintManager->PaintGripper(*pDC, data);
    ::RestoreDC(hdc, saved);
    NcButtonsPaint(*pDC);
  }
  ::ReleaseDC(m_hWnd, hdc);
}
