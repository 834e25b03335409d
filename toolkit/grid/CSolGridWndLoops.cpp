// The grid window's own message loops: a held cell button and a pressed header cell. Each
// loop peeks at the next message and pumps it, drops it, takes it for itself or ends (leaving
// it in the queue), keeps the application's idle work running, and stops at once when the
// grid window is gone, touching nothing of it afterwards.
#include <windowsx.h>

#include <cstdlib>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/grid/CSolGridBaseWndImpl.h"
#include "toolkit/grid/CSolGridInplaceEdit.h"
#include "toolkit/grid/CSolGridWnd.h"
#include "toolkit/grid/data/CSolGridCell.h"

using namespace solgrid;

namespace {

// The process-wide tracking slots: a cell whose button is held, a header cell being pressed.
CSolGridCell* g_buttonSlot = nullptr;
CSolGridCell* g_pressSlot = nullptr;
// The cell whose editor loop is running. Unlike the other slots it can change hands during the
// loop: a nested BeginInplaceEdit puts the next cell here, and the outer loop carries on with it.
CSolGridCell* g_editSlot = nullptr;
// Kept apart from the press slot, which TrackOuterCellPress has already cleared by the time it
// starts the drag loop.
CSolGridCell* g_dragSlot = nullptr;

// What a classifier wants done with the message just peeked. kEnd leaves it in the queue, so
// whoever pumps next still gets it; kDropAndEnd removes it first, so nobody does.
enum class Step { kPump, kDrop, kTake, kEnd, kDropAndEnd };

bool EndsEveryLoop(UINT m) {
  return m == WM_SYSCOLORCHANGE || m == WM_SETTINGCHANGE || m == WM_ACTIVATEAPP || m == WM_CANCELMODE ||
         m == WM_SYSCOMMAND;
}

// The non-client range runs over every message from the left press to the middle double-click, so
// the non-client releases in between count as presses too.
bool IsPress(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK ||
         m == WM_MBUTTONDOWN || m == WM_MBUTTONDBLCLK || (m >= WM_NCLBUTTONDOWN && m <= WM_NCMBUTTONDBLCLK) ||
         m == WM_CONTEXTMENU;
}

bool IsKey(UINT m) { return m >= WM_KEYFIRST && m <= WM_UNICHAR; }

// A command from a menu or an accelerator.
bool IsMenuCommand(const MSG& msg) {
  // The high word of wParam is 0 for a menu and 1 for an accelerator: 0x00018003 is accelerator
  // command 0x8003, while 0x03000064 is a notification with code 0x300 from control 0x64 and does
  // not match. A control notification whose code is 0, such as BN_CLICKED, passes as well.
  return msg.message == WM_COMMAND && (msg.wParam < 0x10000 || HIWORD(msg.wParam) == 1);
}

// Runs the loop while alive() holds. classify decides; take handles a message it took
// (removed) and answers whether the loop goes on; idle runs when the queue is empty and
// answers whether it wants more.
template <typename Alive, typename Classify, typename Take, typename Idle>
void RunLoop(Alive alive, Classify classify, Take take, Idle idle) {
  for (;;) {
    if (!alive()) return;
    MSG msg;
    // The message is only looked at here, because the classifier may decide that it has to stay in
    // the queue.
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      LONG count = 0;
      // Each idle pass may run code that destroys the window, so alive() is asked again before
      // every call. Both idle loops count from 0 and go on for as long as the handler asks for
      // more.
      while (alive() && idle(count++)) {
      }
      if (CWinApp* app = AfxGetApp()) {
        count = 0;
        while (alive() && app->OnIdle(count++)) {
        }
      }
      if (!alive()) return;
      // Idle work may have looked at the queue itself, and WaitMessage does not wake for messages
      // that have already been seen. Peeking once more keeps the loop from sleeping on top of a
      // waiting message.
      if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) ::WaitMessage();
      continue;
    }
    // WM_QUIT stays queued, so the application's main loop still finds it after this loop has
    // returned.
    if (msg.message == WM_QUIT) return;
    const Step step = classify(msg);
    if (step == Step::kEnd) return;
    MSG removed;
    // The removal is filtered to the window and message that were classified. If nothing matches
    // any more, the round starts again with a fresh peek instead of acting on a stale copy.
    if (!::PeekMessageW(&removed, msg.hwnd, msg.message, msg.message, PM_REMOVE)) continue;
    if (step == Step::kDropAndEnd) return;
    if (step == Step::kDrop) continue;
    if (step == Step::kTake) {
      // A take handler that answers false ends the loop with its message already consumed, unlike
      // kEnd.
      if (!take(removed)) return;
      continue;
    }
    if (AfxPreTranslateMessage(&removed)) continue;
    ::TranslateMessage(&removed);
    ::DispatchMessageW(&removed);
  }
}

// The loop of the held button and the pressed header: while the window lives and the slot is
// held, without idle work of their own.
template <typename Classify, typename Take>
void RunSlotLoop(HWND hWnd, CSolGridCell* const& slot, Classify classify, Take take) {
  // The slot comes in as a reference to the pointer, so the test reads its present value on each
  // round and not the value it had when the loop began.
  RunLoop([&] { return ::IsWindow(hWnd) && slot; }, classify, take, [](LONG) { return false; });
}

UINT ButtonUpMessage(int nButton) {
  return nButton == 2 ? WM_RBUTTONUP : nButton == 3 ? WM_MBUTTONUP : WM_LBUTTONUP;
}

}  // namespace

// Runs one press of a cell button from start to finish and returns after the release or an
// interruption. FALSE means the press was not taken: no cell, another button already held, an
// empty part rectangle, or a button that is unknown or disabled. TRUE means it was handled, even
// if no click came of it or the grid was destroyed on the way.
BOOL CSolGridWnd::TrackCellButton(CSolGridCell* pCell, const GridHitTestRecord& rec) {
  if (!pCell || g_buttonSlot || rec.m_rcPart.IsRectEmpty() || !m_hWnd) return FALSE;
  const int part = rec.m_nPart;
  BOOL enabled = FALSE, pressed = FALSE, stay = FALSE;
  UINT repeat = 0;
  if (!pCell->GetButtonInfo(part, &enabled, &pressed, &stay, &repeat) || !enabled) return FALSE;
  const HWND hWnd = m_hWnd;
  // The loop and the click work from copies, so a change to the caller's record while messages are
  // pumped cannot shift the button under the pointer.
  const GridHitTestRecord r = rec;
  const CRect rcPart = rec.m_rcPart;
  const int h = r.GetHorzSide(), v = r.GetVertSide();
  // A button that is not push-tracked (the drop-down) acts as soon as it is pressed.
  if (!stay) {
    pCell->SetButtonPressed(part, TRUE);
    ::InvalidateRect(hWnd, &rcPart, TRUE);
    ::UpdateWindow(hWnd);
    pCell->OnButtonClick(*this, part, r.m_rcOuter, r.m_rcInner, r.m_nVisibleColumn, r.m_nVisibleRow,
                         r.m_nColumn, r.m_nRow, h, v);
    // The click handler may have destroyed the grid. The local handle is tested because reading a
    // member would already touch the object.
    if (!::IsWindow(hWnd)) return TRUE;
    pCell->SetButtonPressed(part, FALSE);
    ::InvalidateRect(hWnd, &rcPart, TRUE);
    return TRUE;
  }
  g_buttonSlot = pCell;
  pCell->SetButtonPressed(part, TRUE);
  ::InvalidateRect(hWnd, &rcPart, TRUE);
  if (repeat) ::SetTimer(hWnd, kTimerButtonRepeat, repeat, nullptr);
  ::SetCapture(hWnd);
  bool inside = true, click = false;
  ULONG count = 0;
  // Anything that interrupts the hold, such as a key, another mouse button or a menu command, ends
  // the loop with click still false and stays queued for its normal handling. Wheel turns over the
  // grid are swallowed, so the cell cannot scroll away from under the held button.
  auto classify = [&](const MSG& msg) {
    const UINT m = msg.message;
    if (m == WM_KILLFOCUS) return msg.hwnd == hWnd ? Step::kEnd : Step::kPump;
    if (EndsEveryLoop(m) || IsPress(m) || m == WM_RBUTTONUP || m == WM_MBUTTONUP || IsKey(m) ||
        IsMenuCommand(msg))
      return Step::kEnd;
    // lParam names the window that gains the capture. When that is the grid itself the hold goes
    // on; when it is another window the release would no longer arrive here.
    if (m == WM_CAPTURECHANGED) return reinterpret_cast<HWND>(msg.lParam) == hWnd ? Step::kPump : Step::kEnd;
    if (msg.hwnd == hWnd) {
      if (m == WM_MOUSEMOVE || m == WM_LBUTTONUP || (m == WM_TIMER && msg.wParam == kTimerButtonRepeat))
        return Step::kTake;
      if (m == WM_MOUSEWHEEL) return Step::kDrop;
    }
    return Step::kPump;
  };
  auto take = [&](const MSG& msg) {
    if (msg.message == WM_TIMER) {
      // Ticks are reported while the pointer is off the button too, with inside telling the cell
      // which it is. The count passed is 0 on the first tick, 1 on the second.
      pCell->OnButtonRepeat(*this, part, inside, count++, rcPart, r.m_rcOuter, r.m_rcInner, r.m_nColumn,
                            r.m_nRow, h, v);
      return true;
    }
    const CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
    // PtInRect leaves out the right and bottom edges: for a part from x 10 to 26, x 25 is inside
    // and x 26 is not.
    const bool now = rcPart.PtInRect(pt) != FALSE;
    if (msg.message == WM_LBUTTONUP) {
      click = now;
      // The release can come back over the button without a move message in between. The cell was
      // last told it is not pressed, so the state is put right before OnButtonClick runs.
      if (click && !inside) pCell->SetButtonPressed(part, TRUE);
      return false;
    }
    if (now != inside) {
      inside = now;
      pCell->SetButtonPressed(part, inside);
      ::InvalidateRect(hWnd, &rcPart, TRUE);
    }
    return true;
  };
  RunSlotLoop(hWnd, g_buttonSlot, classify, take);
  g_buttonSlot = nullptr;
  if (!::IsWindow(hWnd)) return TRUE;
  // Timer and capture are given up before the click is delivered, so a handler that opens a window
  // or a loop of its own starts without them. If the window is gone, both went with it.
  if (repeat) ::KillTimer(hWnd, kTimerButtonRepeat);
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  if (click) {
    pCell->OnButtonClick(*this, part, r.m_rcOuter, r.m_rcInner, r.m_nVisibleColumn, r.m_nVisibleRow,
                         r.m_nColumn, r.m_nRow, h, v);
    if (!::IsWindow(hWnd)) return TRUE;
  }
  pCell->SetButtonPressed(part, FALSE);
  ::InvalidateRect(hWnd, &rcPart, TRUE);
  return TRUE;
}

BOOL CSolGridWnd::OnOuterClick(CSolGridCell* pCell, const GridHitTestRecord& rec, INT nButton, UINT nKeyFlags,
                               BOOL, const CSolGridDataSortOrder* pOrder, BOOL bAppend, BOOL bRows) {
  return TrackOuterCellPress(pCell, rec, nButton, nKeyFlags, TRUE, pOrder, bAppend, bRows);
}

// Follows a pressed header until it is released, dragged far enough or interrupted, then starts a
// drag or a sort unless the cell deals with the end itself. The cell hears of the press through
// OnOuterPressBegin, OnOuterPressState and OnOuterPressEnd; TRUE from the first ends the matter
// before any capture is set, TRUE from the last suppresses the drag or sort.
BOOL CSolGridWnd::TrackOuterCellPress(CSolGridCell* pCell, const GridHitTestRecord& rec, INT nButton,
                                      UINT nKeyFlags, BOOL bAllowDrag, const CSolGridDataSortOrder* pOrder,
                                      BOOL bAppend, BOOL bRows) {
  if (!pCell || g_pressSlot || !m_hWnd) return FALSE;
  const HWND hWnd = m_hWnd;
  g_pressSlot = pCell;
  if (pCell->OnOuterPressBegin(*this, rec, nButton, nKeyFlags)) {
    g_pressSlot = nullptr;
    return TRUE;
  }
  if (!::IsWindow(hWnd)) {
    g_pressSlot = nullptr;
    return TRUE;
  }
  const GridHitTestRecord r = rec;
  // The order is copied: the cell that made it may go while the loop runs.
  CSolGridDataSortOrder order;
  if (pOrder) order = *pOrder;
  const DWORD ex = m_dwGridStyleEx;
  const bool markers = (ex & (kMarkColumnData | kMarkColumnOuter | kMarkRowData | kMarkRowOuter)) != 0;
  const bool columnHeader = r.GetHorzSide() == 0;
  // With a fixed marker, m_drag keeps naming the pressed header while the pointer is off it.
  // Without one, m_drag is emptied on leaving and filled again on return.
  const bool fixed = columnHeader ? (ex & kFixedColumnMarker) != 0 : (ex & kFixedRowMarker) != 0;
  m_drag = r;
  if (markers) Redraw();
  ::SetCapture(hWnd);
  const CSize distance = GetOuterDragStartDistance();
  const UINT up = ButtonUpMessage(nButton);
  bool inside = true, released = false, dragStarted = false;
  auto classify = [&](const MSG& msg) {
    const UINT m = msg.message;
    if (m == WM_KILLFOCUS) return msg.hwnd == hWnd ? Step::kEnd : Step::kPump;
    if (EndsEveryLoop(m) || IsPress(m) || IsMenuCommand(msg)) return Step::kEnd;
    if (IsKey(m)) {
      // Shift or Ctrl held since the press keeps sending repeated WM_KEYDOWN messages, which must
      // not end the press. Any other key message does, including the release of that same
      // modifier.
      if (m == WM_KEYDOWN && ((msg.wParam == VK_SHIFT && (nKeyFlags & MK_SHIFT)) ||
                              (msg.wParam == VK_CONTROL && (nKeyFlags & MK_CONTROL))))
        return Step::kDrop;
      return Step::kEnd;
    }
    if (m == WM_CAPTURECHANGED) return reinterpret_cast<HWND>(msg.lParam) == hWnd ? Step::kPump : Step::kEnd;
    if (msg.hwnd == hWnd) {
      if (m == WM_MOUSEMOVE || m == up) return Step::kTake;
      if (m == WM_MOUSEWHEEL) return Step::kDrop;
    }
    return Step::kPump;
  };
  auto take = [&](const MSG& msg) {
    const CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
    const bool now = r.m_rcInner.PtInRect(pt) != FALSE;
    if (msg.message == up) {
      // A release outside the header ends the press without counting as one, so no sort follows.
      released = now;
      return false;
    }
    if (now != inside) {
      inside = now;
      if (!fixed) {
        if (inside) {
          m_drag = r;
          m_drag.m_pt = pt;
        } else {
          m_drag.Reset();
        }
      }
      pCell->OnOuterPressState(*this, r, nButton, nKeyFlags, inside);
      // The cell's handler may have destroyed the grid, so this comes before any redraw and before
      // the drag test.
      if (!::IsWindow(hWnd)) return false;
      if (markers) Redraw();
    }
    // Reaching the distance on one axis is enough. With a distance of 4 and a press at x 100, the
    // drag starts at x 104 or 96 but not at 103. It is measured from the press point, so slow
    // movement adds up.
    if (bAllowDrag &&
        (std::abs(pt.x - r.m_pt.x) >= distance.cx || std::abs(pt.y - r.m_pt.y) >= distance.cy)) {
      dragStarted = true;
      return false;
    }
    return true;
  };
  RunSlotLoop(hWnd, g_pressSlot, classify, take);
  g_pressSlot = nullptr;
  if (!::IsWindow(hWnd)) return TRUE;
  if (markers && !fixed) Redraw();
  // The capture is dropped before the cell is told, and DragOuterCell takes it again for its own
  // loop.
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  // At most one of released and dragStarted is true, since each ends the loop. An interrupted
  // press has neither, so the cell still hears of the end but nothing is dragged or sorted.
  if (!pCell->OnOuterPressEnd(*this, r, nButton, nKeyFlags, released, dragStarted) && ::IsWindow(hWnd)) {
    if (dragStarted)
      DragOuterCell(pCell, r, nButton, nKeyFlags);
    else if (released && pOrder)
      SortBy(bRows, order, bAppend, TRUE, TRUE);
  }
  if (!::IsWindow(hWnd)) return TRUE;
  m_drag.Reset();
  if (markers) Redraw();
  RefreshCursor();
  return TRUE;
}

// In-place editing.

HWND CSolGridWnd::CreateInplaceEditor(CSolGridCell*, const GridHitTestRecord&, LONG, LONG) { return nullptr; }

// CreateInplaceEditor is asked first, so a derived grid can supply its own editor window; the
// built-in text editor is the fallback. An MFC exception while it is built or created is freed
// here and becomes a null handle, which BeginInplaceEdit treats as a failure.
HWND CSolGridWnd::CreateCellEditor(CSolGridCell* pCell, const GridHitTestRecord& rec, LONG nLastEditedColNo,
                                   LONG nLastEditedRowNo) {
  if (!pCell || !m_hWnd) return nullptr;
  if (HWND hWnd = CreateInplaceEditor(pCell, rec, nLastEditedColNo, nLastEditedRowNo)) return hWnd;
  try {
    auto* editor = new CSolGridInplaceEdit(
        *this, *pCell, rec.m_nVisibleColumn, rec.m_nVisibleRow, rec.m_nColumn, rec.m_nRow, rec.GetHorzSide(),
        rec.GetVertSide(), rec.m_rcOuter, rec.m_rcInner, rec.m_rcPart, nLastEditedColNo, nLastEditedRowNo);
    // A failed creation has deleted the editor.
    if (!editor->Create()) return nullptr;
    return editor->m_hWnd;
  } catch (CException* e) {
    e->Delete();
    return nullptr;
  }
}

BOOL CSolGridWnd::OnInplaceEditorMessage(LRESULT&, UINT, WPARAM, LPARAM, HWND, CSolGridCell*,
                                         const GridHitTestRecord&) {
  return FALSE;
}

BOOL CSolGridWnd::OnInplaceEditorPreTranslate(MSG&, HWND, CSolGridCell*, const GridHitTestRecord&) {
  return FALSE;
}

BOOL CSolGridWnd::OnInplaceEditVerify(HWND, CSolGridCell*, const GridHitTestRecord&, LPCWSTR, LPCWSTR,
                                      CString&, BOOL) {
  return FALSE;
}

// Both Sort calls can move the edited row or column, so the focus cell is scrolled back into view
// afterwards. The window handle is read before sorting and tested after it. A negative focus
// coordinate means there is nothing to show on that axis.
void CSolGridWnd::OnCellTextStored(CSolGridCell*) {
  const HWND hWnd = m_hWnd;
  if (CSolGridDataProvider* provider = GetDataProvider()) {
    provider->Sort(TRUE, this);
    provider->Sort(FALSE, this);
  }
  if (!hWnd || !::IsWindow(hWnd)) return;
  const CPoint focus = GetFocusCell();
  if (focus.x >= 0) EnsureColumnVisible(focus.x, TRUE);
  if (focus.y >= 0) EnsureRowVisible(focus.y, TRUE);
}

void CSolGridWnd::OnInplaceEditComplete(CSolGridCell* pCell, HWND hWndEditor, const GridHitTestRecord& rec,
                                        LPCWSTR, BOOL bSaved) {
  // Noted whether or not the text was saved: if editing moves on within the same session,
  // BeginInplaceEdit hands this position to the next editor as the last one edited.
  m_ptLastEdited = CPoint(rec.m_nColumn, rec.m_nRow);
  if (bSaved)
    OnCellValueChanged(pCell, rec.m_nColumn, rec.m_nRow, rec.GetHorzSide(), rec.GetVertSide(), hWndEditor);
}

BOOL CSolGridWnd::BeginEditAt(LONG nColNo, LONG nRowNo, INT nColType, INT nRowType, BOOL bReplace) {
  if (nColType != 0 && nRowType != 0) return FALSE;
  const CPoint focus = GetFocusCell();
  if (nColNo < 0) nColNo = focus.x;
  if (nRowNo < 0) nRowNo = focus.y;
  if (nColNo < 0 || nRowNo < 0 || !m_hWnd) return FALSE;
  // Scrolling comes first, because GetCellRect then yields the rectangles and visible indexes for
  // the new scroll position.
  if (!EnsureColumnVisible(int(nColNo), TRUE) || !EnsureRowVisible(int(nRowNo), TRUE)) return FALSE;
  CRect outer, inner;
  int vc = 0, vr = 0;
  if (!GetCellRect(int(nColNo), int(nRowNo), 0, 0, outer, inner, vc, vr)) return FALSE;
  // The empty editor rectangle makes BeginInplaceEdit lay the editor over the cell's text part.
  return BeginInplaceEdit(vc, vr, nColNo, nRowNo, 0, 0, outer, inner, CRect(0, 0, 0, 0), bReplace);
}

BOOL CSolGridWnd::OnReturnKey(UINT nKey) {
  if (nKey != VK_RETURN || !(m_dwGridStyle & kEditOnReturn)) return FALSE;
  // Negative coordinates stand for the focus cell. The key counts as used even when no editor
  // could be opened.
  BeginEditAt(-1, -1, 0, 0, TRUE);
  return TRUE;
}

// Opens an editor and, for the first one of a session, runs the loop until editing is over, so
// TRUE comes back only then. When called while such a loop is already running, it swaps in the new
// editor and returns at once, leaving the outer call to pump and clean up.
BOOL CSolGridWnd::BeginInplaceEdit(LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo,
                                   INT nColType, INT nRowType, const RECT& rcCellExtra, const RECT& rcCell,
                                   const RECT& rcEditor, BOOL bReplace) {
  if (!m_hWnd) return FALSE;
  const HWND hWnd = m_hWnd;
  // An editor still open is replaced or refuses; an editor that has just gone while its loop
  // runs (an arrow key moving on) is followed by the new one in the same loop.
  bool continuing = false;
  if (m_hWndEditor && ::IsWindow(m_hWndEditor)) {
    if (!bReplace) return FALSE;
    const HWND old = m_hWndEditor;
    // Cleared before the window is destroyed, so code that runs during the destruction does not
    // find a dying editor in the member.
    m_hWndEditor = nullptr;
    ::DestroyWindow(old);
    if (!::IsWindow(hWnd)) return FALSE;
    continuing = g_editSlot != nullptr;
  } else if (g_editSlot) {
    continuing = true;
  }
  // The editor covers the cell's text part unless a rectangle is given.
  CRect editorRect(rcEditor);
  CSolGridCell* cell = GetCellAt(nColNo, nRowNo, nColType, nRowType, nullptr, TRUE, TRUE);
  if (editorRect.IsRectEmpty() && cell) {
    CClientDC dc(this);
    RECT parts[9];
    const CSize icon = cell->GetIconSize();
    const DWORD area = DWORD(rules::GridAreaCodeOf(nColType, nRowType));
    const CSize check =
        cell->GetCheckSize(this, &dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType, area);
    // The cell's own layout fills nine rectangles; the second, parts[1], is where the editor goes.
    cell->CalcLayout(cell->GetStyle(), parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6],
                     parts[7], parts[8], icon, check, *this, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo,
                     nColType, nRowType, rcCellExtra, rcCell, rcCell, area,
                     GetHostPaintFlags(nColNo, nRowNo, nColType, nRowType));
    editorRect = parts[1];
  }
  if (!cell || editorRect.IsRectEmpty()) {
    // When an outer loop is running, the slot is left for it to clear. That loop ends by itself,
    // as its alive() no longer finds a living editor.
    if (!continuing) g_editSlot = nullptr;
    return FALSE;
  }
  GridHitTestRecord rec;
  rec.m_nColumn = int(nColNo);
  rec.m_nRow = int(nRowNo);
  rec.m_nVisibleColumn = int(nVisibleColNo);
  rec.m_nVisibleRow = int(nVisibleRowNo);
  rec.m_nFlags = rules::GridAreaCodeOf(nColType, nRowType);
  rec.m_rcOuter = rcCellExtra;
  rec.m_rcInner = rcCell;
  rec.m_rcPart = editorRect;
  rec.m_pt = CRect(rcCell).TopLeft();
  if (!continuing) g_editSlot = cell;
  const HWND editor = cell->CreateEditor(*this, rec, m_ptLastEdited.x, m_ptLastEdited.y);
  if (!::IsWindow(hWnd)) return FALSE;
  if (!editor || !::IsWindow(editor)) {
    m_hWndEditor = nullptr;
    if (!continuing) g_editSlot = nullptr;
    return FALSE;
  }
  m_hWndEditor = editor;
  m_ptEdited = CPoint(nColNo, nRowNo);
  if (continuing) {
    // The outer loop's lambdas read the slot and m_hWndEditor afresh each time, so setting both is
    // all it takes to hand over.
    g_editSlot = cell;
    return TRUE;
  }
  auto alive = [&] {
    // Hiding the editor is enough to finish the session; it need not be destroyed first.
    if (!::IsWindow(hWnd) || !g_editSlot) return false;
    return m_hWndEditor && ::IsWindow(m_hWndEditor) && ::IsWindowVisible(m_hWndEditor);
  };
  auto classify = [&](const MSG& msg) {
    const UINT m = msg.message;
    const HWND current = m_hWndEditor;
    if (m == WM_KILLFOCUS) return msg.hwnd == current ? Step::kEnd : Step::kPump;
    if (EndsEveryLoop(m) || IsMenuCommand(msg)) return Step::kEnd;
    // A press inside the editor belongs to it. A press elsewhere ends editing but stays queued, so
    // the same click still reaches the window it was meant for.
    if (IsPress(m)) return msg.hwnd == current ? Step::kPump : Step::kEnd;
    if (IsKey(m)) {
      if (msg.hwnd == current) return Step::kPump;
      // Keys that arrive at the grid while the editor is open are swallowed and editing goes on. A
      // key for some other window is swallowed too, but ends the session.
      return msg.hwnd == hWnd ? Step::kDrop : Step::kDropAndEnd;
    }
    if (m == WM_CAPTURECHANGED)
      return reinterpret_cast<HWND>(msg.lParam) == current ? Step::kPump : Step::kEnd;
    return Step::kPump;
  };
  auto idle = [&](LONG count) {
    return g_editSlot && m_hWndEditor && g_editSlot->OnEditorIdle(m_hWndEditor, *this, count);
  };
  RunLoop(
      alive, classify, [](const MSG&) { return true; }, idle);
  g_editSlot = nullptr;
  if (!::IsWindow(hWnd)) return TRUE;
  m_ptEdited = CPoint(-1, -1);
  m_ptLastEdited = CPoint(-1, -1);
  // Set aside and cleared first, so the destruction below runs with the grid already out of
  // editing.
  const HWND left = m_hWndEditor;
  m_hWndEditor = nullptr;
  if (left && ::IsWindow(left)) {
    if (::GetCapture() == left) ::ReleaseCapture();
    ::DestroyWindow(left);
  }
  // The keyboard comes back to the grid when the editor took it along (the focus went nowhere).
  if (::IsWindow(hWnd) && !::GetFocus() && ::IsWindowVisible(hWnd)) ::SetFocus(hWnd);
  return TRUE;
}

// Header dragging.

void CSolGridWnd::PaintDraggedCell(CDC& dc, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo,
                                   const RECT& rcItem, DWORD dwAreaFlags) {
  if (rcItem.right <= rcItem.left || rcItem.bottom <= rcItem.top) return;
  // The font and background mode set here are undone by RestoreDC, so the caller's device context
  // comes back as it was.
  const int saved = ::SaveDC(dc.GetSafeHdc());
  ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
  ::SelectObject(dc.GetSafeHdc(), GetHostFont());
  const int h = rules::GridAreaHorzSide(int(dwAreaFlags)), v = rules::GridAreaVertSide(int(dwAreaFlags));
  const CRect rc(rcItem);
  CSolGridCell* cell = GetCellAt(nColNo, nRowNo, h, v, nullptr, TRUE, TRUE);
  // The base grid paints the background when there is no cell or the cell declines to; the cell's
  // content then goes on top.
  if (!cell || !cell->PaintBackground(*this, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, h, v, rc, rc,
                                      rc, dwAreaFlags, 0x200))
    CSolGridBaseWnd::PaintCell(dc, int(nVisibleColNo), int(nVisibleRowNo), int(nColNo), int(nRowNo), rc, rc,
                               rc, int(dwAreaFlags), 0);
  if (cell)
    cell->Paint(*this, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, h, v, rc, rc, rc, dwAreaFlags,
                0x200);
  ::RestoreDC(dc.GetSafeHdc(), saved);
}

BOOL CSolGridWnd::PaintExpandWindow(WPARAM wParam) {
  auto* request = reinterpret_cast<CSolContentExpandPaintRequest*>(wParam);
  // A header press or drag takes precedence: while m_drag is filled, the expand window shows that
  // header and not the hovered cell.
  if (request && request->m_pDC && !m_drag.IsEmpty()) {
    PaintDraggedCell(*request->m_pDC, m_drag.m_nVisibleColumn, m_drag.m_nVisibleRow, m_drag.m_nColumn,
                     m_drag.m_nRow, request->m_rcItem,
                     DWORD(rules::GridAreaCodeOf(m_drag.GetHorzSide(), m_drag.GetVertSide())));
    return TRUE;
  }
  // Otherwise the expand window shows the hovered cell's content.
  if (request && request->m_pDC && m_wndExpand.m_hWnd && !m_tip.IsEmpty() && !m_tip.m_rcInner.IsRectEmpty())
    if (CSolGridCell* cell = GetCellForRecord(m_tip, nullptr, TRUE, TRUE))
      return cell->PaintExpandContent(*request->m_pDC, *this, m_tip, request->m_rcItem, m_nExpandParam);
  return CSolGridBaseWnd::PaintExpandWindow(wParam);
}

// Carries a header cell with the pointer until the button is released or something interrupts,
// then moves or removes it as rules::GridDragOutcome decides. The expand window serves as the drag
// image and the drop marker as the insertion line. TRUE from OnOuterDragStart means the cell runs
// the drag itself.
BOOL CSolGridWnd::DragOuterCell(CSolGridCell* pCell, const GridHitTestRecord& rec, INT nButton,
                                UINT nKeyFlags) {
  if (!pCell || g_dragSlot || !m_hWnd) return FALSE;
  const HWND hWnd = m_hWnd;
  if (pCell->OnOuterDragStart(*this, rec, nButton, nKeyFlags)) return TRUE;
  if (!::IsWindow(hWnd)) return TRUE;
  const GridHitTestRecord r = rec;
  const bool rowHeader = r.GetHorzSide() != 0;
  const int dragged = rowHeader ? r.m_nRow : r.m_nColumn;
  HideExpandWindow();
  // Set before the expand window is activated, because PaintExpandWindow draws the image from
  // m_drag.
  m_drag = r;
  m_wndExpand.Activate(r.m_rcInner, this, 0x3EFE05F);
  CRect imageStart(0, 0, 0, 0);
  if (m_wndExpand.m_hWnd) m_wndExpand.GetWindowRect(&imageStart);
  g_dragSlot = pCell;
  ::SetCapture(hWnd);
  ::SetCursor(m_hCursorDropAllowed);
  const UINT up = ButtonUpMessage(nButton);
  // kNothingYet keeps a drag that has not moved apart from one that has left every target; only
  // kOutside is reported as outside when the outcome is worked out.
  enum class Over { kNothingYet, kOutside, kTarget } over = Over::kNothingYet;
  bool movesNothing = true, released = false;
  GridHitTestRecord target;
  CPoint last = r.m_pt;
  auto classify = [&](const MSG& msg) {
    const UINT m = msg.message;
    if (m == WM_KILLFOCUS) return msg.hwnd == hWnd ? Step::kEnd : Step::kPump;
    if (EndsEveryLoop(m) || IsPress(m) || IsMenuCommand(msg)) return Step::kEnd;
    if (IsKey(m)) {
      // Here the release of a modifier held since the press is dropped as well, so letting go of
      // Shift or Ctrl does not break off the drag.
      if ((m == WM_KEYDOWN || m == WM_KEYUP) && ((msg.wParam == VK_SHIFT && (nKeyFlags & MK_SHIFT)) ||
                                                 (msg.wParam == VK_CONTROL && (nKeyFlags & MK_CONTROL))))
        return Step::kDrop;
      return Step::kEnd;
    }
    if (m == WM_CAPTURECHANGED) return reinterpret_cast<HWND>(msg.lParam) == hWnd ? Step::kPump : Step::kEnd;
    if (msg.hwnd == hWnd) {
      if (m == WM_MOUSEMOVE || m == up) return Step::kTake;
      if (m == WM_MOUSEWHEEL) return Step::kDrop;
    }
    return Step::kPump;
  };
  auto moveTo = [&](const CPoint& pt) {
    if (pt == last) return;
    last = pt;
    HitTestDropTarget(r, target, pt.x, pt.y);
    if (target.IsEmpty()) {
      over = Over::kOutside;
      if (m_wndDropMarker.m_hWnd) m_wndDropMarker.Deactivate();
      ::SetCursor(m_hCursorDropRefused);
    } else {
      over = Over::kTarget;
      const bool farHalf = (target.m_nFlags & rules::kGridHitFarHalf) != 0;
      movesNothing =
          rules::GridDropMovesNothing(dragged, rowHeader ? target.m_nRow : target.m_nColumn, farHalf);
      // A drop that would change nothing hides the insertion line, yet the cursor goes on showing
      // that dropping is allowed.
      if (movesNothing) {
        if (m_wndDropMarker.m_hWnd) m_wndDropMarker.Deactivate();
      } else {
        const CRect& t = target.m_rcInner;
        // The line has no thickness: for a column from x 100 to 180 it lies at x 180 when the
        // pointer is over the far half, otherwise at x 100.
        CRect line = rowHeader
                         ? CRect(t.left, farHalf ? t.bottom : t.top, t.right, farHalf ? t.bottom : t.top)
                         : CRect(farHalf ? t.right : t.left, t.top, farHalf ? t.right : t.left, t.bottom);
        m_wndDropMarker.Activate(line, this, 0x3EFF11F);
        if (m_wndDropMarker.m_hWnd)
          ::SetWindowPos(m_wndDropMarker.m_hWnd, HWND_TOP, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      }
      ::SetCursor(m_hCursorDropAllowed);
    }
    // The image moves by the pointer's travel since the press: an image that began at x 200 with
    // the press at x 50 stands at x 215 once the pointer is at 65. Working from the start position
    // keeps errors from adding up.
    if (m_wndExpand.m_hWnd) {
      ::SetWindowPos(m_wndExpand.m_hWnd, nullptr, imageStart.left + (pt.x - r.m_pt.x),
                     imageStart.top + (pt.y - r.m_pt.y), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      m_wndExpand.UpdateWindow();
    }
    if (m_wndDropMarker.m_hWnd) m_wndDropMarker.UpdateWindow();
    UpdateWindow();
  };
  auto take = [&](const MSG& msg) {
    if (msg.message == up) {
      // The release is not hit-tested again; the target found by the last move is the one used.
      released = true;
      return false;
    }
    moveTo(CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)));
    return ::IsWindow(hWnd) != FALSE;
  };
  // The move that started the drag was the press loop's: the drag begins where the pointer is.
  POINT now;
  if (::GetCursorPos(&now) && ::ScreenToClient(hWnd, &now)) moveTo(CPoint(now));
  RunSlotLoop(hWnd, g_dragSlot, classify, take);
  g_dragSlot = nullptr;
  if (!::IsWindow(hWnd)) return TRUE;
  if (m_wndExpand.m_hWnd) m_wndExpand.Deactivate();
  if (m_wndDropMarker.m_hWnd) m_wndDropMarker.Deactivate();
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  m_drag.Reset();
  // Every end other than a release counts as an escape. If the pointer never moved, the drag
  // counts as inside but moving nothing.
  const rules::GridDropAction action = rules::GridDragOutcome(
      released ? rules::GridDragEnd::kRelease : rules::GridDragEnd::kEscape, over != Over::kOutside,
      over != Over::kTarget || movesNothing, rowHeader, m_dwGridStyleEx);
  if (action == rules::GridDropAction::kMove)
    OnOuterCellDropped(r, target);
  else if (action == rules::GridDropAction::kRemove)
    OnOuterCellDroppedOutside(r);
  if (!::IsWindow(hWnd)) return TRUE;
  UpdateHover(nullptr);
  Redraw();
  return TRUE;
}
