// How a toolkit bar answers the frame's layout questions and shares its row's length with the
// other resizable bars of the row (the arithmetic is the row rules'; this side reads and writes
// the bars and their windows).
#include <algorithm>

#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniFrameWnd.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/SolBarRowModel.h"
#include "toolkit/bars/rules/ResizableRowRules.h"

using kv::toolkit::RowBar;
using kv::toolkit::bars::AsResizable;
using kv::toolkit::bars::RowModel;

// Sizes a docked or floating bar for the frame and shares its row with the other resizable bars.
// Layout queries enter through CalcFixedLayout or CalcDynamicLayout; the dynamic one may run
// FitRow first, and both can answer from GetDockedSize. FitRow, ShowHideRebalance and ExpandOnRow
// follow one pattern: read the dock bar into a RowModel, let the row rules change its records,
// write the model back. The kInReposition flag is shared state that keeps OnSize from refitting
// the child window while a rebalance runs.
int CSolControlBar::GetMinWidth() const {
  int w = m_nNcExtentX + m_rcPrevSplitter.Width();
  if ((m_nBarFlags & kCaptionAlwaysAtTop) && w <= 10) w = 10;
  return w;
}

int CSolControlBar::GetMinHeight() const { return m_nNcExtentY + m_rcPrevSplitter.Height(); }

// Raises the stored thickness to the minimum as a side effect, so later calls see the corrected
// value too. The length is returned as stored; it is the width of a horizontal bar and the height
// of a vertical one.
CSize CSolControlBar::GetDockedSize(bool bHorizontal) {
  if (IsFloating()) return CSize(m_nFloatWidth, m_nFloatHeight);
  if (bHorizontal) {
    m_nHorzThickness = std::max(m_nHorzThickness, GetMinWidth());
    return CSize(m_nHorzLength, m_nHorzThickness);
  }
  m_nVertThickness = std::max(m_nVertThickness, GetMinHeight());
  return CSize(m_nVertThickness, m_nVertLength);
}

CSize CSolControlBar::CalcFixedLayout(BOOL, BOOL bHorz) { return GetDockedSize(bHorz != FALSE); }

CSize CSolControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  if (!(nMode & (LM_HORZDOCK | LM_VERTDOCK)) || IsFloating()) {
    // A positive nLength is kept as the floating height when LM_LENGTHY is set and as the floating
    // width otherwise; zero or less leaves both alone.
    if (nLength > 0) (nMode & LM_LENGTHY ? m_nFloatHeight : m_nFloatWidth) = nLength;
    if (nMode & (LM_MRUWIDTH | LM_COMMIT)) return CSize(m_nFloatWidth, m_nFloatHeight);
  } else if (nLength < 0 && m_pDockBar && !m_pDockBar->m_bFloating) {
    // A negative nLength asks for no particular size, so the row is refitted here, before
    // GetDockedSize reads the bar's length and thickness.
    FitRow(IsDockedHorizontally() != FALSE);
  }
  return GetDockedSize((nMode & LM_HORZ) != 0);
}

int CSolControlBar::GetDockedLengthLeft() const {
  if (!m_pDockBar) return 3;
  const bool bHorz = IsDockedHorizontally() != FALSE;
  const CRect& layout = m_pDockBar->m_rectLayout;
  // An empty layout rectangle counts as length 0, and a dock bar without a window likewise gives a
  // client length of 0.
  const int layoutLength = layout.IsRectEmpty() ? 0 : (bHorz ? layout.Width() : layout.Height());
  CRect client(0, 0, 0, 0);
  if (m_pDockBar->m_hWnd) m_pDockBar->GetClientRect(&client);
  return kv::toolkit::DockedLengthLeft(layoutLength, bHorz ? client.Width() : client.Height());
}

void CSolControlBar::FitRow(bool bHorz) {
  CDockBar* pDock = m_pDockBar;
  if (!pDock || pDock->m_bFloating || IsFixedMode()) return;
  RowModel model;
  model.Read(*pDock, bHorz);
  // The index points into model.records and model.bars, not into the dock bar's own array; a
  // negative one means the model does not hold this bar.
  const int self = model.IndexOf(this);
  if (self < 0) return;
  const int border = 2 * ::GetSystemMetrics(bHorz ? SM_CYBORDER : SM_CXBORDER);
  const kv::toolkit::RowFitResult fit =
      kv::toolkit::FitResizableRow(model.entries, model.records, self, GetDockedLengthLeft(), border);
  // Every resizable bar of a row may be queried in one layout pass; this result leaves the bars
  // untouched, so the row is not fitted again for each of them.
  if (fit.kind == kv::toolkit::RowFitKind::kNotFirstResizable) return;
  model.WriteBack(*pDock, bHorz);
  // The new lengths are already written back at this point. Windows stay where they are when the
  // bar went to a new row, when the frame is only asking for sizes, or when the dock bar has no
  // window.
  if (fit.kind == kv::toolkit::RowFitKind::kMovedToNewRow || pDock->m_bLayoutQuery || !pDock->m_hWnd) return;

  // The row's bars one after another from the dock bar's start, each across where it is.
  const std::vector<int> starts = kv::toolkit::RowStarts(model.records, fit.rowBars);
  // The moves are batched so that neighbours change together. DeferWindowPos returns null on
  // failure, which ends the loop and skips EndDeferWindowPos.
  HDWP hDWP = ::BeginDeferWindowPos(int(fit.rowBars.size()));
  for (size_t k = 0; k < fit.rowBars.size() && hDWP; k++) {
    CControlBar* pBar = model.bars[size_t(fit.rowBars[k])];
    if (!pBar->m_hWnd) continue;
    CRect cur;
    pBar->GetWindowRect(&cur);
    pDock->ScreenToClient(&cur);
    const RowBar& r = model.records[size_t(fit.rowBars[k])];
    // Only resizable bars take their size from the records; others keep their present window size.
    // For example, a horizontal bar with start 40, length 100, thickness 30 and current top 2 gets
    // the rectangle (40, 2, 140, 32).
    const int length = std::max(r.resizable ? r.length : (bHorz ? cur.Width() : cur.Height()), 0);
    const int thickness = std::max(r.resizable ? r.thickness : (bHorz ? cur.Height() : cur.Width()), 0);
    const CRect rc = bHorz ? CRect(starts[k], cur.top, starts[k] + length, cur.top + thickness)
                           : CRect(cur.left, starts[k], cur.left + thickness, starts[k] + length);
    if (rc == cur) continue;
    hDWP = ::DeferWindowPos(hDWP, pBar->m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                            SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  if (hDWP) ::EndDeferWindowPos(hDWP);
}

LRESULT CSolControlBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  if (!(m_nBarFlags & kHandleSizeParent)) return CControlBar::OnSizeParent(wParam, lParam);
  auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  if (!layout) return 0;
  const DWORD dwStyle = RecalcDelayShow(layout);
  if (!(dwStyle & WS_VISIBLE) || !(dwStyle & CBRS_ALIGN_ANY)) return 0;
  // In a right-to-left parent, left and right trade places.
  const DWORD dwSaved = m_dwStyle;
  CWnd* pParent = GetParent();
  // CBRS_ORIENT_VERT is the left and right alignment bits together, so flipping both turns left
  // into right and back. The base class then docks to the mirrored side, and the saved style is
  // restored after the call.
  if (m_pDockBar && pParent && (pParent->GetExStyle() & WS_EX_LAYOUTRTL) && (m_dwStyle & CBRS_ORIENT_VERT))
    m_dwStyle ^= CBRS_ORIENT_VERT;
  const LRESULT result = CControlBar::OnSizeParent(wParam, lParam);
  m_dwStyle = dwSaved;
  return result;
}

void CSolControlBar::OnSize(UINT nType, int cx, int cy) {
  CControlBar::OnSize(nType, cx, cy);
  // ShowHideRebalance sets this flag while it changes lengths; fitting the child then would work
  // on an unfinished state.
  if (m_nTrackFlags & kInReposition) return;
  RepositionChildWindow(cx, cy, TRUE);
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) {
    NcButtonsReposition();
    pFrame->SendMessage(WM_NCPAINT);
  }
}

void CSolControlBar::OnShowWindow(BOOL bShow, UINT nStatus) {
  CControlBar::OnShowWindow(bShow, nStatus);
  // A status of 0 means the bar itself was shown or hidden by ShowWindow, not that its parent was
  // minimized or restored, so only then does the row need rebalancing.
  if (nStatus == 0) ShowHideRebalance();
}

void CSolControlBar::RepositionChildWindow(int cx, int cy, BOOL bRedraw) {
  if (!(m_nTrackFlags & kFitChildWindow) || !m_hWnd) return;
  const HWND hChild = ::GetWindow(m_hWnd, GW_CHILD);
  if (!hChild) return;
  CRect target(0, 0, cx, cy);
  // A negative size stands for the current client area. When floating, the frame width comes off
  // each side: 200 by 100 with 4-pixel frames leaves the child (4, 4, 196, 96).
  if (cx < 0 || cy < 0) GetClientRect(&target);
  if (IsFloating()) target.DeflateRect(::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
  CRect cur;
  ::GetWindowRect(hChild, &cur);
  ScreenToClient(&cur);
  if (cur == target) return;
  const bool bPositive = target.Width() > 0 && target.Height() > 0;
  ::MoveWindow(hChild, target.left, target.top, std::max(target.Width(), 0), std::max(target.Height(), 0),
               bRedraw && bPositive);
}

// Null entries in the dock bar's array separate rows, so the search runs outward from this bar to
// the nearest null on each side. In [null, A, B, null], B at 2 gives first 1 and end 3. Hidden
// bars are left out, so *pIndex stays -1 when this bar is hidden.
void CSolControlBar::GetRowBars(std::vector<CControlBar*>& bars, int* pIndex) const {
  bars.clear();
  if (pIndex) *pIndex = -1;
  if (!m_pDockBar) return;
  const CPtrArray& arr = m_pDockBar->m_arrBars;
  const int pos = m_pDockBar->FindBar(this);
  if (pos < 0) return;
  int first = pos, end = pos;
  while (first > 0 && arr[first - 1]) first--;
  while (end < arr.GetSize() && arr[end]) end++;
  for (int i = first; i < end; i++) {
    CControlBar* pBar = m_pDockBar->GetDockedControlBar(i);
    if (!pBar || !pBar->IsVisible()) continue;
    if (pBar == this && pIndex) *pIndex = int(bars.size());
    bars.push_back(pBar);
  }
}

BOOL CSolControlBar::IsMinimizedOnRow() const {
  if (IsDockedVertically()) return m_nVertLength == GetMinHeight();
  if (IsDockedHorizontally()) return m_nHorzLength == GetMinWidth();
  return FALSE;
}

BOOL CSolControlBar::IsSingleOnRow() const {
  std::vector<CControlBar*> bars;
  int index = -1;
  GetRowBars(bars, &index);
  // The index test matters when this bar is hidden: one visible neighbour also gives a count of 1,
  // but index is then -1.
  return bars.size() == 1 && index == 0;
}

void CSolControlBar::ShowHideRebalance() {
  if ((!m_pDockBar && !IsStandalone()) || IsAutoHidden() || (m_nTrackFlags & kDragging) || IsFixedMode() ||
      !m_pDockSite || IsDockSiteInPrintPreview() || (m_nTrackFlags & kInReposition))
    return;
  // Set before any length changes and cleared before the mini frame's RecalcLayout, so that OnSize
  // calls from that layout fit the child again. The flag also stops this method from re-entering
  // itself.
  m_nTrackFlags |= kInReposition;
  if (m_pDockBar && !m_pDockBar->m_bFloating) {
    const bool bHorz = IsDockedHorizontally() != FALSE;
    int& length = bHorz ? m_nHorzLength : m_nVertLength;
    if (!IsVisible()) {
      // The length waits aside until the bar comes back.
      m_nPendingLength = length;
    } else if (m_nPendingLength > 0) {
      RowModel model;
      model.Read(*m_pDockBar, bHorz);
      const int self = model.IndexOf(this);
      const int pos = m_pDockBar->FindBar(this);
      std::vector<int> others;
      if (self >= 0 && pos > 0) {
        const kv::toolkit::RowSpan row = kv::toolkit::FindRow(model.entries, pos);
        // Entry values of zero or more are record indexes; negative ones hold no bar. This bar is
        // left out, so the list names only its row neighbours.
        for (int i = row.first; i < row.end; i++)
          if (model.entries[size_t(i)] >= 0 && model.entries[size_t(i)] != self)
            others.push_back(model.entries[size_t(i)]);
      }
      kv::toolkit::TakeBackPendingLength(model.records, others, m_nPendingLength);
      model.WriteBack(*m_pDockBar, bHorz);
      // Cleared so that a second show without a hide between them does not claim the length twice.
      m_nPendingLength = 0;
    }
  }
  m_nTrackFlags &= ~kInReposition;
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) pFrame->RecalcLayout();
}

void CSolControlBar::ExpandOnRow() {
  if (!m_pDockBar || m_pDockBar->m_bFloating || IsSingleOnRow()) return;
  const bool bHorz = IsDockedHorizontally() != FALSE;
  RowModel model;
  model.Read(*m_pDockBar, bHorz);
  const int self = model.IndexOf(this);
  const int pos = m_pDockBar->FindBar(this);
  // A row's bars come after its leading null entry, so position 0 or less cannot be a bar in a
  // row.
  if (self < 0 || pos <= 0) return;
  const kv::toolkit::RowSpan row = kv::toolkit::FindRow(model.entries, pos);
  std::vector<int> rowBars;
  for (int i = row.first; i < row.end; i++)
    if (model.entries[size_t(i)] >= 0) rowBars.push_back(model.entries[size_t(i)]);
  kv::toolkit::ExpandInRow(model.records, rowBars, self);
  model.WriteBack(*m_pDockBar, bHorz);
  if (CFrameWnd* pFrame = GetParentFrame()) pFrame->RecalcLayout();
}

void CSolControlBar::PlaceAloneInRow() {
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame) pFrame->RecalcLayout();
  if (!m_pDockBar) return;
  CPtrArray& arr = m_pDockBar->m_arrBars;
  int pos = m_pDockBar->FindBar(this);
  if (pos <= 0) return;
  // The separator after the bar goes in first because it leaves pos valid. With B at 2, [null, A,
  // B, C, null] becomes [null, A, B, null, C, null], then [null, A, null, B, null, C, null]. An
  // existing separator is not doubled.
  if (pos + 1 < arr.GetSize() && arr[pos + 1]) arr.InsertAt(pos + 1, static_cast<void*>(nullptr));
  if (arr[pos - 1]) {
    arr.InsertAt(pos, static_cast<void*>(nullptr));
    pos++;
  }
  (IsDockedHorizontally() ? m_nHorzLength : m_nVertLength) = 0x7FFF;
  // The second layout has to follow both the array change and the new length of 32767, as it is
  // what applies them to the windows.
  if (pFrame) pFrame->RecalcLayout();
}
