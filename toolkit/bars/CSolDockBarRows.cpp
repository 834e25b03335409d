// Rows and rings made on request: a bar docked as a row of its own beside another bar's row, a
// ring inserted between two others, and the frame-edge rows' priorities, sliding and moving of
// fixed-size bars (the arithmetic is the dock row rules').
#include <algorithm>
#include <vector>

#include "platform/mfc/window/CDockContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniFrameWnd.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/rules/DockRowLayout.h"

namespace {

// Both tables share one side index: top, bottom, left, right. InsertRing also creates and stacks a
// new ring's windows in this order, which is why it takes index 3 as the last dock bar of a ring.
const UINT kRingSideIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                              AFX_IDW_DOCKBAR_RIGHT};
const DWORD kRingSideAlign[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};

CSolControlBar* RowsSolBar(CControlBar* p) {
  return p && p->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? static_cast<CSolControlBar*>(p) : nullptr;
}

// Where a new ring's dock bar says its last layout lay: along the inner edge of the dock bar
// outside it when that one shows bars, else where that one's last layout lay.
CRect RingLastLayout(CSolDockBar* pOuter, UINT nID) {
  // Without a dock bar to measure, the answer is an empty rectangle.
  if (!pOuter) return CRect(0, 0, 0, 0);
  if (!pOuter->IsWindowVisible() || pOuter->GetDockedVisibleCount() == 0) return pOuter->m_rcLastLayout;
  CRect r;
  pOuter->GetWindowRect(&r);
  // The strip is in screen coordinates, has no thickness and lies on the given dock bar's side
  // towards the frame edge: a top dock bar at (0, 50, 800, 80) gives (0, 50, 800, 50).
  switch (nID) {
    case AFX_IDW_DOCKBAR_TOP:
      return CRect(r.left, r.top, r.right, r.top);
    case AFX_IDW_DOCKBAR_BOTTOM:
      return CRect(r.left, r.bottom, r.right, r.bottom);
    case AFX_IDW_DOCKBAR_LEFT:
      return CRect(r.left, r.top, r.left, r.bottom);
    default:
      return CRect(r.right, r.top, r.right, r.bottom);
  }
}

// The positions [first, end) of the row holding array position pos.
void ArrayRow(const CPtrArray& arr, int pos, int* pFirst, int* pEnd) {
  // Null entries are row breaks, while placeholders are not null and count as part of the row. In
  // {null, A, B, null, C, null} position 2 gives first 1 and end 3. The entry at pos itself is not
  // tested, so callers pass the position of a bar.
  int first = pos, end = pos;
  while (first > 0 && arr[first - 1]) first--;
  while (end < arr.GetSize() && arr[end]) end++;
  *pFirst = first;
  *pEnd = end;
}

}  // namespace

// ---- new rows ----------------------------------------------------------------------------

void CSolDockBar::DockControlBarNewRow(CControlBar* pAnchor, CControlBar* pBar, bool bBefore) {
  if (!pBar || !pBar->m_hWnd || !m_hWnd) return;
  const int nAnchor = pAnchor ? FindBar(pAnchor) : -1;
  // Position 0 holds the leading row break, so a usable anchor lies at 1 or higher.
  if (nAnchor <= 0) return;
  CSolControlBar* pSol = RowsSolBar(pBar);
  CDockBar* pOld = pBar->m_pDockBar;
  // The bar is hidden before it changes parent, because SetParent would otherwise show it in the
  // new parent at its old coordinates. The SetWindowPos call further down shows it again. The
  // kInReposition flag is up only while the parent changes.
  if (::GetParent(pBar->m_hWnd) != m_hWnd) {
    pBar->ShowWindow(SW_HIDE);
    if (pSol) pSol->m_nTrackFlags |= CSolControlBar::kInReposition;
    pBar->SetParent(this);
    if (pSol) pSol->m_nTrackFlags &= ~CSolControlBar::kInReposition;
  }
  ApplyDockStyle(pBar);
  // When the bar is its own anchor, its old entry must stay for now: it is what locates the row.
  // It is removed after the new entry is in.
  if (pOld == this) {
    if (pBar != pAnchor) RemoveEntryAt(FindBar(pBar));
  } else if (pOld) {
    // A toolkit dock bar is told to delay its layout, since its RecalcNestedLayout is called
    // below, once the bar has arrived here. A floating dock bar goes through its own
    // RemoveControlBar instead.
    if (pBar->GetStyle() & WS_VISIBLE) pBar->ShowWindow(SW_HIDE);
    if (pOld->m_bFloating)
      pOld->RemoveControlBar(pBar, -1, 0);
    else if (CSolDockBar* pOldSol = DYNAMIC_DOWNCAST(CSolDockBar, pOld))
      pOldSol->RemoveBarEntry(pBar, -1, 0, true);
    else
      pOld->RemoveControlBar(pBar, -1, 0);
  }
  // The anchor may have moved when the bar left this array.
  const int nFrom = FindBar(pAnchor);
  if (nFrom <= 0) return;
  int first = 0, end = 0;
  ArrayRow(m_arrBars, nFrom, &first, &end);
  // With {null, A, null, B, null} and anchor A, the row is [1, 2). Before gives position 1; after
  // gives 3, just past A's row break, so the array becomes {null, A, null, New, null, B, null}.
  // The cap keeps the position within the array when the row has no break behind it.
  const int nAt = bBefore ? first : std::min<int>(end + 1, int(m_arrBars.GetSize()));
  // The break goes in first and the bar second at the same position, which leaves the bar in front
  // of its own row break.
  m_arrBars.InsertAt(nAt, static_cast<void*>(nullptr));
  m_arrBars.InsertAt(nAt, pBar);
  // The array now holds the bar twice. The search leaves out nAt, so the entry that goes is the
  // old one and not the row just made.
  if (pBar == pAnchor) {
    // The old entry now lies after the new one.
    const int nOldPos = FindBar(pBar, nAt);
    if (nOldPos > 0) RemoveEntryAt(nOldPos);
  }
  pBar->m_pDockBar = this;
  // The dock context remembers this side, so that a bar floated later can return to it.
  if (pBar->m_pDockContext) pBar->m_pDockContext->m_uMRUDockID = UINT(GetDlgCtrlID());
  // The remembered docked rectangle belongs to the bar's former place and must not steer it in the
  // new row.
  if (pSol)
    if (CSolControlBar::LayoutMemory* pRecord = pSol->GetLayoutRecord())
      ::SetRectEmpty(&pRecord->m_rcLastDocked);
  // SWP_FRAMECHANGED makes the window recompute its borders after ApplyDockStyle changed the style
  // bits. Place and size are left to the layout that follows.
  pBar->SetWindowPos(
      nullptr, 0, 0, 0, 0,
      SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  RecalcNestedLayout();
  if (pOld && pOld != this && ::IsWindow(pOld->m_hWnd))
    if (CSolDockBar* pOldSol = DYNAMIC_DOWNCAST(CSolDockBar, pOld)) pOldSol->RecalcNestedLayout();
  CFrameWnd* pParentFrame = GetParentFrame();
  // Rings surround the client area of a docking frame, so the check is left out inside a floating
  // mini frame.
  if (!pParentFrame || !pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) CheckRings();
}

// ---- inserted rings ----------------------------------------------------------------------

void CSolDockBar::InsertRing(CFrameWnd* pFrame, int nRing) {
  // Ring 0 is the frame edge and has nothing outside it, so the lowest number a new ring can take
  // is 1.
  if (!pFrame || !pFrame->m_hWnd || nRing < 1) return;
  CSolDockBar* found[4] = {};
  // All four sides are looked up before anything is created, so a missing side leaves the frame
  // unchanged.
  for (int s = 0; s < 4; s++) {
    CSolDockBar* pEdge = FindDockBar(pFrame, 0, kRingSideIds[s], false);
    found[s] = pEdge ? pEdge->FindRingDockBar(nRing) : nullptr;
    if (!found[s]) return;
  }
  if (found[0]->IsEmpty() && found[1]->IsEmpty() && found[2]->IsEmpty() && found[3]->IsEmpty()) return;
  // The new ring lays out right after the ring outside it.
  const CWnd* pAfter = found[3]->m_pOuterDockBar;
  CSolDockBar* made[4] = {};
  for (int s = 0; s < 4; s++) {
    auto* pDock = new CSolDockBar(nRing);
    // Auto-delete is switched on only after Create succeeds, so a dock bar that failed here is
    // deleted by hand.
    if (!pDock->Create(pFrame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kRingSideAlign[s],
                       kRingSideIds[s])) {
      delete pDock;
      break;
    }
    pDock->m_bAutoDelete = TRUE;
    made[s] = pDock;
  }
  // The loop stops at its first failure, so the last element is set only when all four exist.
  if (!made[3]) {
    // Not all four could be made: the ring stays as it was.
    for (CSolDockBar* p : made)
      if (p) p->RemoveFromRings();
    return;
  }
  // Each side is a doubly linked chain from the frame edge inwards. Inserting at 1 into rings 0,
  // 1, 2 links the new dock bar between 0 and 1; the old 1 and 2 then become 2 and 3.
  for (int s = 0; s < 4; s++) {
    CSolDockBar* pDock = made[s];
    CSolDockBar* pInner = found[s];
    CSolDockBar* pOuter = pInner->m_pOuterDockBar;
    pDock->m_pAutoHideArea = pInner->m_pAutoHideArea;
    pDock->m_pOuterDockBar = pOuter;
    pDock->m_pInnerDockBar = pInner;
    if (pOuter) pOuter->m_pInnerDockBar = pDock;
    pInner->m_pOuterDockBar = pDock;
    pDock->SetBarStyle(pInner->GetBarStyle());
    pDock->m_rcLastLayout = RingLastLayout(pInner, kRingSideIds[s]);
    // pInner is the cursor of this loop and no longer names the found dock bar afterwards, so the
    // links and the style are read before it. The guard ends the walk should a chain ever loop.
    for (int guard = 0; pInner && guard < 1000; guard++, pInner = pInner->m_pInnerDockBar)
      pInner->m_nRingNo++;
    // Each new window is stacked directly behind the previous one, starting behind the right dock
    // bar of the outer ring. This keeps the four sides together in layout order.
    if (pAfter && pAfter->m_hWnd) ::SetWindowPos(pDock->m_hWnd, pAfter->m_hWnd, 0, 0, 0, 0, 0x51B);
    pAfter = pDock;
  }
}

void CSolDockBar::InsertRingAt(int nRing) { InsertRing(GetDockingFrame(), nRing); }

// Called on ring 0, this makes a new ring 1 and the present ring 1 becomes 2. If no ring lies
// inside this one, InsertRing finds none and does nothing.
void CSolDockBar::InsertInnerRing() { InsertRing(GetDockingFrame(), m_nRingNo + 1); }

// ---- frame-edge rows ---------------------------------------------------------------------

void CSolDockOuterBar::RaiseBarPriority(CSolControlBar* pBar) {
  // The priorities live in the bars' layout records. They are copied into plain items, changed by
  // the row rule and copied back. A bar without a record still gets an item, so that items and row
  // share their indexes.
  if (!pBar || !pBar->GetLayoutRecord()) return;
  std::vector<CSolControlBar*> row;
  pBar->GetRowExtBars(row, false);
  std::vector<kv::toolkit::DockRowItem> items(row.size());
  std::vector<int> rowItems;
  int self = -1;
  for (size_t k = 0; k < row.size(); k++) {
    if (const CSolControlBar::LayoutMemory* pRecord = row[k]->GetLayoutRecord()) {
      items[k].hasRecord = true;
      items[k].rowOrder = pRecord->m_nRowOrder;
    }
    if (row[k] == pBar) self = int(k);
    rowItems.push_back(int(k));
  }
  kv::toolkit::RaiseBarPriority(items, rowItems, self, int(m_arrBars.GetSize()));
  for (size_t k = 0; k < row.size(); k++)
    if (CSolControlBar::LayoutMemory* pRecord = row[k]->GetLayoutRecord())
      pRecord->m_nRowOrder = items[k].rowOrder;
}

void CSolDockOuterBar::SlideBarInRow(CControlBar* pBar, int nDistance, bool* pbCompressed) {
  if (pbCompressed) *pbCompressed = false;
  if (!pBar || nDistance == 0 || !m_hWnd) return;
  const int pos = FindBar(pBar);
  if (pos <= 0) return;
  // A floating dock bar counts as horizontal whatever its style says.
  const bool bHorz = m_bFloating || (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  int first = 0, end = 0;
  ArrayRow(m_arrBars, pos, &first, &end);
  // GetDockedControlBar gives null for placeholders, so row indexes differ from array positions. A
  // row {A, placeholder, B} at positions 1 to 3 gives row {A, B} and positions {1, 3}; the swap
  // below needs the latter.
  std::vector<CControlBar*> row;
  std::vector<int> positions;
  for (int i = first; i < end; i++)
    if (CControlBar* p = GetDockedControlBar(i)) {
      row.push_back(p);
      positions.push_back(i);
    }
  std::vector<kv::toolkit::DockRowItem> items(row.size());
  std::vector<CRect> current(row.size(), CRect(0, 0, 0, 0));
  std::vector<int> rowItems;
  int self = -1;
  for (size_t k = 0; k < row.size(); k++) {
    ReadLayoutItem(row[k], bHorz, true, items[k], &current[k]);
    rowItems.push_back(int(k));
    if (row[k] == pBar) self = int(k);
  }
  CRect rcClient;
  GetClientRect(&rcClient);
  const kv::toolkit::SlideOutcome outcome =
      kv::toolkit::SlideBarInRow(items, rowItems, self, nDistance, AvailableLength(bHorz),
                                 bHorz ? rcClient.right : rcClient.bottom, int(m_arrBars.GetSize()));
  for (size_t k = 0; k < row.size(); k++) WriteLayoutRecord(row[k], items[k], current[k], bHorz);
  // During a layout query the records are updated, but the array and the windows stay as they are
  // and pbCompressed remains false.
  if (m_bLayoutQuery) return;
  // outcome.swap serves as direction and as step. Hidden bars are passed over and keep their
  // entries: with {A, hidden H, B}, moving A by a swap of 1 gives {B, H, A}.
  if (outcome.swap != 0 && self >= 0) {
    // The visible neighbour on the side of the drag changes places with the bar.
    for (int k = self + outcome.swap; k >= 0 && k < int(row.size()); k += outcome.swap) {
      if (!items[size_t(k)].visible) continue;
      std::swap(m_arrBars[positions[size_t(self)]], m_arrBars[positions[size_t(k)]]);
      break;
    }
  }
  if (pbCompressed) *pbCompressed = outcome.compressed;
  if (CFrameWnd* pFrame = GetDockingFrame()) pFrame->RecalcLayout();
  for (CControlBar* p : row)
    if (p->m_hWnd && p->IsVisible())
      p->RedrawWindow(
          nullptr, nullptr,
          RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_NOFRAME);
}

BOOL CSolDockOuterBar::MoveBarInRow(CControlBar* pBar, const std::vector<CControlBar*>& rowBars,
                                    int nDistance) {
  // The caller must already have made the bar a child of this dock bar: the method changes its
  // array entry and its place, but neither its parent nor its m_pDockBar.
  if (!pBar || !pBar->m_hWnd || !m_hWnd || rowBars.empty()) return FALSE;
  const bool bHorz = m_bFloating || (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  auto slotOf = [&](CControlBar* p) {
    CRect rc(0, 0, 0, 0);
    if (p->m_hWnd) p->GetWindowRect(&rc);
    ScreenToClient(&rc);
    kv::toolkit::RowSlot slot;
    slot.start = bHorz ? rc.left : rc.top;
    slot.length = bHorz ? rc.Width() : rc.Height();
    if (CSolControlBar* pSol = RowsSolBar(p)) {
      const CSize min = pSol->GetMinSize();
      slot.minLength = bHorz ? min.cx : min.cy;
    } else {
      // A bar of another class has no minimum to ask for, so its present length counts as one and
      // it cannot give up room.
      slot.minLength = slot.length;
    }
    return slot;
  };
  std::vector<kv::toolkit::RowSlot> slots;
  for (CControlBar* p : rowBars)
    if (p) slots.push_back(slotOf(p));
  // The outcome's indexes are used on rowBars directly. A null skipped above would shift them, so
  // such a row is refused.
  if (slots.size() != rowBars.size()) return FALSE;
  CRect rcClient;
  GetClientRect(&rcClient);
  const kv::toolkit::RowSlot self = slotOf(pBar);
  const kv::toolkit::MoveInRowOutcome outcome =
      kv::toolkit::MoveBarInRow(slots, self, bHorz ? rcClient.Width() : rcClient.Height(), nDistance);
  if (!outcome.ok) return FALSE;
  CControlBar* pBefore = outcome.before >= 0 ? rowBars[size_t(outcome.before)] : nullptr;
  CControlBar* pAfter = outcome.after >= 0 ? rowBars[size_t(outcome.after)] : nullptr;
  // The neighbour must be in this array and must not be the bar itself. Every refusal comes before
  // the first change, so FALSE leaves the array and the windows untouched.
  if (pBefore == pBar || pAfter == pBar || FindBar(pBefore ? pBefore : pAfter) <= 0) return FALSE;
  const int nPos = FindBar(pBar);
  if (nPos > 0) {
    // A bar alone in its row takes its row break along.
    const bool bAlone =
        m_arrBars[nPos - 1] == nullptr && nPos + 1 < m_arrBars.GetSize() && !m_arrBars[nPos + 1];
    // In {null, X, null, A, B, null}, moving X removes position 1 twice and leaves {null, A, B,
    // null}. Without the second removal an empty row would stay behind.
    m_arrBars.RemoveAt(nPos);
    if (bAlone) m_arrBars.RemoveAt(nPos);
  }
  // The neighbour is searched again here, because the removal above may have shifted its position.
  m_arrBars.InsertAt(pBefore ? FindBar(pBefore) : FindBar(pAfter) + 1, pBar);
  CRect rc;
  pBar->GetWindowRect(&rc);
  ScreenToClient(&rc);
  CRect rcRow;
  rowBars.front()->GetWindowRect(&rcRow);
  ScreenToClient(&rcRow);
  // Along the row the bar takes the computed start; across it, it lines up with the first bar of
  // the row. Its size is unchanged.
  CRect placed = rc;
  if (bHorz)
    placed.OffsetRect(outcome.start - rc.left, rcRow.top - rc.top);
  else
    placed.OffsetRect(rcRow.left - rc.left, outcome.start - rc.top);
  if (placed != rc)
    pBar->SetWindowPos(nullptr, placed.left, placed.top, placed.Width(), placed.Height(),
                       SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
  return TRUE;
}
