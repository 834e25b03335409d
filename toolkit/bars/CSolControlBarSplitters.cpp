// The splitter drags of a docked toolkit bar: the row splitter between its row and the next
// one, and the in-row splitters before and after it. Each is a modal loop owned by the bar that
// draws an inverted tracker band over the frame and applies the new sizes at the release; a
// key, another button or a lost capture cancels it with every length left as it was.
#include <algorithm>

#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/SolBarRowModel.h"
#include "toolkit/bars/rules/ResizableRowRules.h"

using kv::toolkit::bars::AsResizable;
using kv::toolkit::bars::RowModel;

namespace {

// Runs the splitter drags of a docked bar. A start method sets its track flag, takes the mouse
// capture, draws the band and enters the shared message loop, which feeds pointer moves to the
// track method and ends through the stop method. The stop method clears the flag, removes the band
// and, unless cancelled, has the row model compute and store the new sizes before the frame is
// laid out again. The position in m_nTrackerPos must not change between drawing and erasing a
// band, because erasing is drawing it again.
bool CancelsDrag(UINT message, bool bRow) {
  switch (message) {
    case WM_ACTIVATEAPP:
    case WM_CANCELMODE:
    case WM_CONTEXTMENU:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return true;
    // The two drags differ here: a non-client release cancels only a row drag, and a non-client
    // press only an in-row drag.
    case WM_NCLBUTTONUP:
      return bRow;
    case WM_NCLBUTTONDOWN:
      return !bRow;
    default:
      // Any keyboard message cancels, a key release included.
      return message >= WM_KEYFIRST && message <= WM_KEYLAST;
  }
}

// The tracker: an inverted band in the frame's window coordinates.
void InvertBand(CFrameWnd* pFrame, const CRect& bandScreen) {
  // Inverting the same pixels twice restores them, so each band drawn needs exactly one more call
  // with the same rectangle to vanish.
  if (!pFrame || !pFrame->m_hWnd || bandScreen.IsRectEmpty()) return;
  CRect rw;
  pFrame->GetWindowRect(&rw);
  CRect band = bandScreen;
  band.OffsetRect(-rw.left, -rw.top);
  // The window DC covers the whole frame, and the lock flag lets it draw even while window updates
  // are locked. The layout is then reset so that a mirrored frame does not flip the band's
  // coordinates.
  HDC hdc =
      ::GetDCEx(pFrame->m_hWnd, nullptr, DCX_WINDOW | DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  if (!hdc) return;
  ::SetLayout(hdc, 0);
  ::InvertRect(hdc, &band);
  ::ReleaseDC(pFrame->m_hWnd, hdc);
}

}  // namespace

// Runs until the drag's flag is cleared, which the stop methods do. Other messages are still
// dispatched, so painting and timers go on during the drag.
void CSolControlBar::RunSplitterLoop(bool bRow) {
  const HWND hWnd = m_hWnd;
  const BYTE flag = bRow ? kRowResizing : kInRowResizing;
  // The window is tested first, through the local handle, so if it was destroyed during a dispatch
  // the loop ends before the member flags are read.
  while (::IsWindow(hWnd) && (m_nTrackFlags & flag)) {
    MSG msg;
    // The message is only looked at here; each branch below decides whether to remove it.
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      ::WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      bRow ? RowResizingStop(true) : InRowResizingStop(true);
      break;  // the quit stays in the queue for the loop outside
    }
    // Losing the capture cancels the drag whatever the message is. The message is taken off the
    // queue and not dispatched, so the key or click that cancels has no other effect.
    if (::GetCapture() != hWnd || CancelsDrag(msg.message, bRow)) {
      ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
      bRow ? RowResizingStop(true) : InRowResizingStop(true);
      break;
    }
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
      // The coordinates are signed, as the pointer may be left of or above the window. A low word
      // of 0xFFF6 must become -10, not 65526.
      POINT p = {short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam))};
      ::ClientToScreen(msg.hwnd, &p);
      // The release is tracked like a move first, so the stop method applies the position where
      // the button came up.
      bRow ? RowResizingTrack(CPoint(p)) : InRowResizingTrack(CPoint(p));
      if (msg.message == WM_LBUTTONUP) {
        bRow ? RowResizingStop(false) : InRowResizingStop(false);
        break;
      }
      continue;
    }
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// ---- the row splitter --------------------------------------------------------------------

void CSolControlBar::RowResizingStart() {
  if (!m_hWnd || !m_pDockBar) return;
  // The flag and the capture must both be set before the loop starts: without the flag it would
  // not run, and without the capture the first message would cancel the drag.
  m_nTrackFlags |= kRowResizing;
  CSolMouseCaptureSink::SetCapture(m_hWnd);
  const bool bHorz = IsDockedHorizontally() != FALSE;
  // In a row drag m_nTrackerDelta holds the thickness asked for, not a difference. It starts at
  // the current one, so a release without a move changes nothing.
  m_nTrackerDelta = bHorz ? m_nHorzThickness : m_nVertThickness;
  CPoint pt;
  ::GetCursorPos(&pt);
  m_nTrackerPos = bHorz ? pt.y : pt.x;
  DrawRowResizingTracker(false);
  RunSplitterLoop(true);
}

void CSolControlBar::RowResizingTrack(CPoint ptScreen) {
  CFrameWnd* pFrame = GetDockSiteFrame();
  if (!pFrame || !m_hWnd) return;
  const bool bHorz = IsDockedHorizontally() != FALSE;
  CRect rf, rw;
  pFrame->GetWindowRect(&rf);
  GetWindowRect(&rw);
  const int minThickness = bHorz ? GetMinHeight() : GetMinWidth();
  // The row may grow until only the bar's minimum is left of the frame: a frame 600 high and a
  // minimum of 50 give at most 550.
  const int maximum = (bHorz ? rf.Height() : rf.Width()) - minThickness;
  const int current = bHorz ? m_nHorzThickness : m_nVertThickness;
  // The pointer is measured from the bar's top or left edge, and half the strip is passed along
  // because the pointer may be held anywhere within it.
  const int cursor = bHorz ? ptScreen.y - rw.top : ptScreen.x - rw.left;
  const int half = (bHorz ? m_rcRowSplitter.Height() : m_rcRowSplitter.Width()) / 2;
  const bool bAtStart = bHorz ? IsDockedAtTop() != FALSE : IsDockedAtLeft() != FALSE;
  const int thickness =
      kv::toolkit::RowSplitterThickness(cursor, half, current, minThickness, maximum, bAtStart);
  // While the resulting thickness stays the same the band is left in place, which avoids needless
  // redrawing.
  if (maximum <= 0 || thickness == m_nTrackerDelta) return;
  m_nTrackerDelta = thickness;
  // The old band must be erased before m_nTrackerPos changes, since the drawing method takes its
  // place from that member.
  DrawRowResizingTracker(true);
  m_nTrackerPos = bHorz ? ptScreen.y : ptScreen.x;
  DrawRowResizingTracker(false);
}

void CSolControlBar::RowResizingStop(bool bCancel) {
  // Clearing the flag is what ends the message loop.
  m_nTrackFlags &= ~kRowResizing;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The band is removed before any layout work, while the dock bar and the strip still have the
  // sizes it was drawn with.
  DrawRowResizingTracker(true);
  CDockBar* pDock = m_pDockBar;
  if (!pDock) return;
  const bool bHorz = IsDockedHorizontally() != FALSE;
  const int current = bHorz ? m_nHorzThickness : m_nVertThickness;
  // A cancelled drag, or one that ends at the old thickness, skips the model and leaves the stored
  // sizes alone.
  if (!bCancel && m_nTrackerDelta != current && m_nTrackerDelta > 0) {
    RowModel model;
    model.Read(*pDock, bHorz);
    const int pos = pDock->FindBar(this);
    const kv::toolkit::RowSpan row = kv::toolkit::FindRow(model.entries, pos);
    // The neighbouring row on the splitter's side: the next one for top and left dock bars.
    const bool bNext = bHorz ? IsDockedAtTop() != FALSE : IsDockedAtLeft() != FALSE;
    kv::toolkit::RowSpan neighbour{0, 0};
    // Row breaks take one entry. With a break at 0, A at 1, a break at 2, B at 3 and a break at 4,
    // A's row ends at 2 and the next starts at 3; from B's row, 3 - 2 gives A at 1. At the edge of
    // the dock bar the neighbour stays an empty span.
    if (bNext && row.end + 1 < int(model.entries.size()))
      neighbour = kv::toolkit::FindRow(model.entries, row.end + 1);
    else if (!bNext && row.first - 2 > 0)
      neighbour = kv::toolkit::FindRow(model.entries, row.first - 2);
    std::vector<int> rowBars, neighbourBars;
    for (int i = row.first; i < row.end; i++)
      if (model.entries[size_t(i)] >= 0) rowBars.push_back(model.entries[size_t(i)]);
    for (int i = neighbour.first; i < neighbour.end; i++)
      if (model.entries[size_t(i)] >= 0) neighbourBars.push_back(model.entries[size_t(i)]);
    // Both rows are handed over together, as lists of record indexes; negative entries name no
    // record and were left out.
    kv::toolkit::ApplyRowSplitter(model.records, rowBars, neighbourBars, m_nTrackerDelta);
    model.WriteBack(*pDock, bHorz);
    if (CFrameWnd* pFrame = GetParentFrame()) pFrame->RecalcLayout();
  }
  // This redraw also follows a cancelled drag.
  if (pDock->m_hWnd) pDock->RedrawWindow(nullptr, nullptr, 0xB85);
}

// The flag is ignored because drawing and erasing are the same inversion. The band spans the dock
// bar along the row.
void CSolControlBar::DrawRowResizingTracker(bool) {
  if (!m_pDockBar || !m_pDockBar->m_hWnd) return;
  const bool bHorz = IsDockedHorizontally() != FALSE;
  CRect band;
  m_pDockBar->GetWindowRect(&band);
  // At least one pixel, so that an empty strip still shows a band. With m_nTrackerPos 300 and a
  // thickness of 5 the band runs from 298 to 303.
  const int thickness = std::max(bHorz ? m_rcRowSplitter.Height() : m_rcRowSplitter.Width(), 1);
  if (bHorz) {
    band.top = m_nTrackerPos - thickness / 2;
    band.bottom = band.top + thickness;
  } else {
    band.left = m_nTrackerPos - thickness / 2;
    band.right = band.left + thickness;
  }
  InvertBand(GetDockSiteFrame(), band);
}

// ---- the in-row splitters ----------------------------------------------------------------

void CSolControlBar::InRowResizingStart() {
  if (!m_hWnd || !m_pDockBar) return;
  m_nTrackFlags |= kInRowResizing;
  CSolMouseCaptureSink::SetCapture(m_hWnd);
  CPoint pt;
  ::GetCursorPos(&pt);
  m_nTrackerPos = IsDockedHorizontally() ? pt.x : pt.y;
  // Here m_nTrackerDelta is a change in length, so zero means nothing to apply. Resetting it also
  // discards what a cancelled drag left behind.
  m_nTrackerDelta = 0;
  DrawInRowResizingTracker(false);
  RunSplitterLoop(false);
}

void CSolControlBar::InRowResizingTrack(CPoint ptScreen) {
  if (!m_hWnd || !m_pDockBar) return;
  const bool bHorz = IsDockedHorizontally() != FALSE;
  const bool bNext = !(m_nStateFlags2 & kPrevSplitterDrag);
  CRect rw, rd;
  GetWindowRect(&rw);
  m_pDockBar->GetWindowRect(&rd);
  const int length = bHorz ? m_nHorzLength : m_nVertLength;
  const int minLength = bHorz ? GetMinWidth() : GetMinHeight();
  const CRect& splitter = bNext ? m_rcNextSplitter : m_rcPrevSplitter;
  const int half = (bHorz ? splitter.Width() : splitter.Height()) / 2;
  const int cursor = bHorz ? ptScreen.x - rw.left : ptScreen.y - rw.top;
  const int asked = kv::toolkit::InRowSplitterLength(cursor, half, length, minLength, bNext);
  // A positive delta means the bar gets shorter: with a length of 200 and 170 asked for, it is 30.
  const int delta = length - asked;
  if (delta == m_nTrackerDelta) return;
  // The sizes of the row's other visible bars bound where the splitter may go.
  std::vector<CControlBar*> bars;
  int index = -1;
  GetRowBars(bars, &index);
  int later = 0, earlier = 0;
  for (size_t i = 0; i < bars.size(); i++) {
    if (int(i) == index) continue;
    CSolControlBar* p = AsResizable(bars[i]);
    CRect r;
    bars[i]->GetWindowRect(&r);
    // A resizable bar counts with its minimum, because it can give way that far; any other bar
    // keeps its present size. Minimums of 40 and 60 plus a foreign bar of 25 after this one make
    // later 125.
    const int size = p ? (bHorz ? p->GetMinWidth() : p->GetMinHeight()) : (bHorz ? r.Width() : r.Height());
    (int(i) > index ? later : earlier) += size;
  }
  const kv::toolkit::TrackerRange range =
      kv::toolkit::InRowTrackerRange(bNext, bHorz ? rw.left : rw.top, bHorz ? rw.right : rw.bottom, minLength,
                                     bHorz ? rd.left : rd.top, bHorz ? rd.right : rd.bottom, later, earlier);
  DrawInRowResizingTracker(true);
  m_nTrackerDelta = delta;
  // Only the band's position is held within the range; m_nTrackerDelta keeps the value computed
  // above.
  m_nTrackerPos = std::clamp<int>(bHorz ? ptScreen.x : ptScreen.y, range.low, range.high);
  DrawInRowResizingTracker(false);
}

void CSolControlBar::InRowResizingStop(bool bCancel) {
  m_nTrackFlags &= ~kInRowResizing;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The band is erased first, also when the drag is cancelled, while the bar's rectangle is still
  // the one it was drawn from.
  DrawInRowResizingTracker(true);
  CDockBar* pDock = m_pDockBar;
  if (bCancel || m_nTrackerDelta == 0 || !pDock) return;
  const bool bHorz = IsDockedHorizontally() != FALSE;
  const bool bNext = !(m_nStateFlags2 & kPrevSplitterDrag);
  RowModel model;
  model.Read(*pDock, bHorz);
  const int self = model.IndexOf(this);
  const int pos = pDock->FindBar(this);
  const kv::toolkit::RowSpan row = kv::toolkit::FindRow(model.entries, pos);
  // The neighbour on the dragged side: the nearest resizable bar after (or before) this one.
  int neighbour = -1;
  // The search goes outward from this bar and stops at the first visible resizable one, passing
  // over fixed and hidden bars. It stays inside the row, and neighbour remains -1 if there is
  // none.
  if (bNext) {
    for (int i = pos + 1; i < row.end && neighbour < 0; i++) {
      const int e = model.entries[size_t(i)];
      if (e >= 0 && model.records[size_t(e)].resizable && model.records[size_t(e)].visible) neighbour = e;
    }
  } else {
    for (int i = pos - 1; i >= row.first && neighbour < 0; i--) {
      const int e = model.entries[size_t(i)];
      if (e >= 0 && model.records[size_t(e)].resizable && model.records[size_t(e)].visible) neighbour = e;
    }
  }
  // The signed change goes to the model with both record indexes; nothing reaches the bars until
  // WriteBack, and the frame's layout follows that.
  kv::toolkit::ApplyInRowSplitter(model.records, self, neighbour, m_nTrackerDelta);
  model.WriteBack(*pDock, bHorz);
  m_nTrackerDelta = 0;
  if (CFrameWnd* pFrame = GetParentFrame()) pFrame->RecalcLayout();
}

void CSolControlBar::DrawInRowResizingTracker(bool) {
  if (!m_hWnd) return;
  const bool bHorz = IsDockedHorizontally() != FALSE;
  // The same flag that chooses the neighbour chooses the strip whose thickness the band takes, so
  // it must not change during a drag.
  const CRect& splitter = (m_nStateFlags2 & kPrevSplitterDrag) ? m_rcPrevSplitter : m_rcNextSplitter;
  CRect band;
  // Starting from the bar's own rectangle keeps the band as deep as the bar; only the extent along
  // the row is replaced. With m_nTrackerPos 120 and a thickness of 4 a horizontal bar's band runs
  // from 118 to 122.
  GetWindowRect(&band);
  const int thickness = std::max(bHorz ? splitter.Width() : splitter.Height(), 1);
  if (bHorz) {
    band.left = m_nTrackerPos - thickness / 2;
    band.right = band.left + thickness;
  } else {
    band.top = m_nTrackerPos - thickness / 2;
    band.bottom = band.top + thickness;
  }
  InvertBand(GetDockSiteFrame(), band);
}
