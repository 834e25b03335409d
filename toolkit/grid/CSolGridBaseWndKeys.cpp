// The grid base window's keys: each key's target from the rules, then the focus, the selection
// or a scroll.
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

// Turns key messages into focus moves, selection changes and scrolls. Both handlers offer the key
// to OnKeyEvent, and a TRUE answer ends the handling. A key press then becomes a snapshot of the
// grid's state in a GridKeyInput; GridKeyTarget decides from it, and the switch carries the
// decision out. Scrolls go back through the window's own scroll messages, while moves set the
// selection first and the focus after it.
void CSolGridBaseWnd::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (!OnKeyEvent(FALSE, nChar, nRepCnt, nFlags)) Default();
}

// The message is sent, not posted, so the scroll has been handled before the caller reads the
// visible rows again. The position word is zero, so only codes that need no position fit.
void CSolGridBaseWnd::SendScroll(bool bHorz, int nCode) {
  CScrollBar* pBar = GetScrollBarCtrl(bHorz ? SB_HORZ : SB_VERT);
  SendMessage(bHorz ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(nCode, 0), LPARAM(pBar ? pBar->m_hWnd : nullptr));
}

// While a cell drag is pending, keys are swallowed; during other tracking a key only cancels it.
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
  // Tab is dealt with before the empty-data test, so it leaves an empty grid too. A wParam of 1
  // means the previous control.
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
    // A focus of -1 counts as 0 here, so the probe is index 1; a focus of 4 probes 5.
    in.nextColumnPastEnd = IsColumnPastEnd(std::max(m_ptFocus.x, 0L) + 1, rules::kGridAreaData) != FALSE;
    in.nextRowPastEnd = IsRowPastEnd(std::max(m_ptFocus.y, 0L) + 1, rules::kGridAreaData) != FALSE;
    in.atHorzEnd = IsVirtualAtEnd(TRUE) != FALSE;
    in.atVertEnd = IsVirtualAtEnd(FALSE) != FALSE;
  }
  rules::GridKeyResult r = rules::GridKeyTarget(in);
  // One retry at most: if the rules ask for another scroll, the switch's default case drops the
  // key.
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
        // The range must end at the corrected row. Extending moves only the bottom and keeps the
        // anchor at the top.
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
