// A toolkit bar's place among the other bars: its row's toolkit bars and the rows beside it,
// room made in its row before it comes back, whether it floats alone, where a click moves the
// focus, and the cursor over its caption and during its splitter drags.
#include <algorithm>

#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CDockContext.h"
#include "toolkit/bars/CSolMiniDockFrameWnd.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniFrameWnd.h"
#include "toolkit/bars/CSolBarNcAreaButton.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/bars/SolBarRowModel.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"

namespace {

// Answers where a bar stands among the bars of its dock bar and frame, and acts on it. The row
// queries share one model: the dock bar's array holds the bars in order, with null entries as row
// breaks. Making room works on a copy of the row's sizes and writes it back when done. The rest
// moves the focus after a click, picks the cursor from the drag flags or the caption under the
// pointer, floats a docked bar, and finds the floating frame whose caption belongs to the bar.
CSolControlBar* RowsAsSol(CControlBar* p) {
  return p && p->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? static_cast<CSolControlBar*>(p) : nullptr;
}

// The array positions [first, end) of the row that holds position pos.
void RowBounds(const CPtrArray& arr, int pos, int* pFirst, int* pEnd) {
  // In {0, A, B, 0, C, 0} position 2 gives [1, 3). The null that closes a row gives that same row,
  // since the walk back starts from the entry before it; a null right after another null gives an
  // empty span.
  int first = pos, end = pos;
  while (first > 0 && arr[first - 1]) first--;
  while (end < arr.GetSize() && arr[end]) end++;
  *pFirst = first;
  *pEnd = end;
}

}  // namespace

BOOL CSolControlBar::IsOleInPlaceActive() const { return IsOleInPlaceActiveInFrame(GetDockSiteFrame()); }

CControlBar* CSolControlBar::GetTabbedContainer() const {
  // Tabbed dock bars are the tabbed groups' own; none exists yet, so no bar is a page.
  return nullptr;
}

// True when no other visible, resizable toolkit bar with the same dock site lives in this bar's
// mini frame. Fixed and hidden bars do not count as company.
BOOL CSolControlBar::IsSingleOnMiniFrame() const {
  if (!m_pDockSite || !m_hWnd || !IsVisible() || IsFixedMode()) return FALSE;
  CFrameWnd* pFrame = GetParentFrame();
  if (!pFrame || !pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) return FALSE;
  for (CSolControlBar* pOther : BarListSnapshot()) {
    // The snapshot may hold a bar that has since left the list, so membership is checked before
    // the pointer is used.
    if (pOther == this || !IsBarListed(pOther) || !pOther->m_hWnd) continue;
    if (pOther->m_pDockSite != m_pDockSite || pOther->IsFixedMode() || !pOther->IsVisible()) continue;
    CSolDockBar* pDock = pOther->GetSolDockBar();
    if (!pDock || !::IsWindow(pDock->m_hWnd)) continue;
    if (pOther->GetParentFrame() == pFrame) return FALSE;
  }
  return TRUE;
}

// The focus goes to the parent of a standalone bar or to the dock site's frame otherwise. With no
// usable frame the bar takes the focus itself.
void CSolControlBar::ActivateOnClick() {
  if (!::IsWindow(GetSafeHwnd())) return;
  HWND hTarget = nullptr;
  if (IsStandalone()) {
    hTarget = ::GetParent(m_hWnd);
  } else {
    CFrameWnd* pFrame = GetDockSiteFrame();
    if (!pFrame || !pFrame->m_hWnd) {
      SetFocus();
      return;
    }
    hTarget = pFrame->m_hWnd;
  }
  const HWND hFocus = ::GetFocus();
  // When a window of this thread has the focus and the active window is related to the bar, the
  // focus stays where it is.
  if (hFocus && CSolPopupMenuWnd::AreWindowsRelated(m_hWnd, ::GetActiveWindow(), TRUE, TRUE, TRUE)) return;
  ::SetFocus(hTarget ? hTarget : m_hWnd);
}

// Lists the row's toolkit bars, leaving out fixed ones on request. The outputs are reset first, so
// a bar without a dock bar yields an empty list and index -1. The index counts within the returned
// list, not the dock bar's array.
void CSolControlBar::GetRowExtBars(std::vector<CSolControlBar*>& bars, bool bSkipFixed, CRect* pRowRect,
                                   int* pIndex, bool* pbHasResizable, bool* pbRowFull) const {
  bars.clear();
  if (pRowRect) pRowRect->SetRectEmpty();
  if (pIndex) *pIndex = -1;
  if (pbHasResizable) *pbHasResizable = false;
  if (pbRowFull) *pbRowFull = false;
  if (!m_pDockBar) return;
  const CPtrArray& arr = m_pDockBar->m_arrBars;
  const int pos = m_pDockBar->FindBar(this);
  if (pos < 0) return;
  int first = 0, end = 0;
  RowBounds(arr, pos, &first, &end);
  const bool bHorz = IsDockedHorizontally() != FALSE;
  int64_t othersLength = 0;
  bool bWholeRow = false;
  for (int i = first; i < end; i++) {
    CSolControlBar* pBar = RowsAsSol(m_pDockBar->GetDockedControlBar(i));
    if (!pBar || (bSkipFixed && pBar->IsFixedMode())) continue;
    if (pBar == this && pIndex) *pIndex = int(bars.size());
    bars.push_back(pBar);
    if (!pBar->IsFixedMode() && pbHasResizable) *pbHasResizable = true;
    if (pBar->OccupiesWholeRow()) bWholeRow = true;
    CRect rc(0, 0, 0, 0);
    if (pBar->m_hWnd) pBar->GetWindowRect(&rc);
    if (pRowRect) pRowRect->UnionRect(pRowRect, &rc);
    // This bar's own length is left out: the question is whether the others alone fill the row.
    if (pBar != this) othersLength += bHorz ? rc.Width() : rc.Height();
  }
  if (pbRowFull) {
    // One pixel of slack is allowed. In a dock bar 800 long, others adding up to 799 make the row
    // full and 798 do not. A bar that occupies the whole row makes it full at any length.
    CRect rcDock(0, 0, 0, 0);
    m_pDockBar->GetWindowRect(&rcDock);
    const int dockLength = bHorz ? rcDock.Width() : rcDock.Height();
    *pbRowFull = bWholeRow || othersLength >= int64_t(dockLength) - 1;
  }
}

// Finds the nearest row after or before pBar's that has a visible bar, and returns its visible
// bars. A null pBar means this bar; the list stays empty when the array runs out.
void CSolControlBar::GetNeighbourRowBars(const CControlBar* pBar, bool bNext, std::vector<CControlBar*>& bars,
                                         CRect* pRowRect, bool* pbHasResizable) const {
  bars.clear();
  if (pRowRect) pRowRect->SetRectEmpty();
  if (pbHasResizable) *pbHasResizable = false;
  if (!pBar) pBar = this;
  CDockBar* pDock = pBar->m_pDockBar;
  if (!pDock) return;
  const CPtrArray& arr = pDock->m_arrBars;
  const int pos = pDock->FindBar(pBar);
  if (pos < 0) return;
  int first = 0, end = 0;
  RowBounds(arr, pos, &first, &end);
  // Rows with no visible bar (only placeholders or hidden bars) are passed over.
  for (int guard = 0; guard <= arr.GetSize(); guard++) {
    int at = 0;
    if (bNext) {
      // The entry at end is the row break, so the next row starts one further. In {0, A, 0, B, C,
      // 0} A's row is [1, 2), and position 3 leads to [3, 5).
      at = end + 1;
      if (at >= arr.GetSize()) return;
    } else {
      // Before a row's first entry lies its row break; before an empty row, the one above.
      at = first == end ? first - 1 : first - 2;
      if (at < 1) return;
    }
    RowBounds(arr, at, &first, &end);
    // Two nulls together form an empty row. In {0, A, 0, 0, B, 0}, going on from A tries position
    // 3, finds [3, 3), and then moves to 4, where B is.
    if (first >= end) continue;
    for (int i = first; i < end; i++) {
      CControlBar* p = pDock->GetDockedControlBar(i);
      if (!p || !p->IsVisible()) continue;
      bars.push_back(p);
      CRect rc(0, 0, 0, 0);
      if (p->m_hWnd) p->GetWindowRect(&rc);
      if (pRowRect) pRowRect->UnionRect(pRowRect, &rc);
      if (pbHasResizable && kv::toolkit::bars::AsResizable(p)) *pbHasResizable = true;
    }
    if (!bars.empty()) return;
  }
}

// Meant to run while the bar is still hidden: a visible, fixed or floating bar is left alone. The
// sizes change only in the model until WriteBack.
void CSolControlBar::MakeRoomInRow() {
  if (!m_pDockBar || m_pDockBar->m_bFloating || IsVisible() || IsFixedMode()) return;
  const bool bHorz = IsDockedHorizontally() != FALSE;
  kv::toolkit::bars::RowModel model;
  model.Read(*m_pDockBar, bHorz);
  const int self = model.IndexOf(this);
  const int pos = m_pDockBar->FindBar(this);
  if (self < 0 || pos <= 0) return;
  // A reference into the model, so the length and thickness set here are what WriteBack stores. A
  // bar with no length yet asks for its minimum.
  kv::toolkit::RowBar& me = model.records[size_t(self)];
  if (me.length <= 0) me.length = me.minLength;
  const kv::toolkit::RowSpan row = kv::toolkit::FindRow(model.entries, pos);
  std::vector<int> others;
  for (int i = row.first; i < row.end; i++) {
    const int e = model.entries[size_t(i)];
    if (e < 0 || e == self) continue;
    const kv::toolkit::RowBar& r = model.records[size_t(e)];
    if (r.visible && r.resizable) others.push_back(e);
  }
  // The returning bar takes the thickness of the row's first visible resizable bar, so that it
  // matches the row.
  if (!others.empty()) me.thickness = model.records[size_t(others.front())].thickness;
  kv::toolkit::TakeBackPendingLength(model.records, others, me.length);
  model.WriteBack(*m_pDockBar, bHorz);
}

void CSolControlBar::UpdateCursor(CPoint ptClient) {
  if (IsFrameInHelpMode(this) || !m_hWnd) return;
  // The class cursor is the default; it remains when no case below applies, for example while a
  // resizable bar is dragged.
  HCURSOR hCursor = reinterpret_cast<HCURSOR>(::GetClassLongPtrW(m_hWnd, GCLP_HCURSOR));
  const bool bHorz = IsDockedHorizontally() != FALSE;
  if (m_nTrackFlags & kRowResizing) {
    // A row splitter moves across the row, so a horizontally docked bar gets the up-down cursor;
    // the in-row splitter gets the other one.
    hCursor = ::LoadCursorW(nullptr, bHorz ? IDC_SIZENS : IDC_SIZEWE);
  } else if (m_nTrackFlags & kInRowResizing) {
    hCursor = ::LoadCursorW(nullptr, bHorz ? IDC_SIZEWE : IDC_SIZENS);
  } else if (m_nTrackFlags & kDragging) {
    if (IsFixedMode()) hCursor = ::LoadCursorW(nullptr, IDC_SIZEALL);
  } else if (!IsStandalone() && !IsFloating()) {
    // The caption lies in window coordinates; the point comes in client ones.
    CPoint ptScreen = ptClient;
    ClientToScreen(&ptScreen);
    CRect rw;
    GetWindowRect(&rw);
    if (m_rcCaption.PtInRect(CPoint(ptScreen.x - rw.left, ptScreen.y - rw.top))) {
      // Buttons lie inside the caption, so they are looked up first and get the arrow instead of
      // the move cursor.
      CSolBarNcAreaButton* pButton = nullptr;
      HitTestNcButton(ptScreen, &pButton);
      hCursor = ::LoadCursorW(nullptr, pButton ? IDC_ARROW : IDC_SIZEALL);
    }
  }
  if (hCursor && ::GetCursor() != hCursor) ::SetCursor(hCursor);
}

void CSolControlBar::OnNcLButtonDblClk(UINT nHitTest, CPoint point) {
  if (m_pDockBar && nHitTest == HTCAPTION) {
    ToggleDocking();
    return;
  }
  CControlBar::OnNcLButtonDblClk(nHitTest, point);
}

// A bar with the fixed dock style goes through its dock context. Any other bar is only floated
// from here, at its remembered m_ptFloatPos; one that already floats is left as it is.
void CSolControlBar::ToggleDocking() {
  if (IsFixedDockStyle()) {
    if (m_pDockContext) m_pDockContext->ToggleDocking();
    if (CFrameWnd* pFrame = GetDockSiteFrame()) pFrame->DelayRecalcLayout(TRUE);
    RecalcNcArea();
    return;
  }
  if (!m_pDockBar || !IsDocked() || m_pDockBar->m_bFloating) return;
  CFrameWnd* pSite = GetDockSiteFrame();
  if (!pSite) return;
  // The handle is kept because floating takes the bar out of this dock bar, whose window may be
  // gone afterwards; it is checked again before use.
  const HWND hOldDock = m_pDockBar->m_hWnd;
  pSite->FloatControlBar(this, m_ptFloatPos, CBRS_ALIGN_TOP);
  // A container the bar left collapses.
  CWnd* pOld = ::IsWindow(hOldDock) ? CWnd::FromHandlePermanent(hOldDock) : nullptr;
  if (pOld && pOld->IsKindOf(RUNTIME_CLASS(CSolDockBar)))
    static_cast<CSolDockBar*>(pOld)->CollapseNestedContainers();
}

CSolMiniDockFrameWnd* CSolControlBar::GetHostingMiniFrame() const {
  if (!m_hWnd || !IsFloating()) return nullptr;
  CFrameWnd* pFrame = GetParentFrame();
  if (!pFrame || !pFrame->IsKindOf(RUNTIME_CLASS(CSolMiniDockFrameWnd))) return nullptr;
  auto* pMini = static_cast<CSolMiniDockFrameWnd*>(pFrame);
  // A frame whose control bar is another bar, or none, gives null. HitTestNcButton then finds no
  // buttons for this floating bar.
  return pMini->GetControlBar() == this ? pMini : nullptr;
}
