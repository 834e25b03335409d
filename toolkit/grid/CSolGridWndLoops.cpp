// The grid window's own message loops: a held cell button and a pressed header cell. Each
// loop peeks at the next message and pumps it, drops it, takes it for itself or ends (leaving
// it in the queue), keeps the application's idle work running, and stops at once when the
// grid window is gone, touching nothing of it afterwards.
#include <windowsx.h>

#include <cstdlib>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/grid/CSolGridBaseWndImpl.h"
#include "toolkit/grid/CSolGridWnd.h"
#include "toolkit/grid/data/CSolGridCell.h"

using namespace solgrid;

namespace {

// The process-wide tracking slots: a cell whose button is held, a header cell being pressed.
CSolGridCell* g_buttonSlot = nullptr;
CSolGridCell* g_pressSlot = nullptr;

enum class Step { kPump, kDrop, kTake, kEnd };

bool EndsEveryLoop(UINT m) {
  return m == WM_SYSCOLORCHANGE || m == WM_SETTINGCHANGE || m == WM_ACTIVATEAPP || m == WM_CANCELMODE ||
         m == WM_SYSCOMMAND;
}

bool IsPress(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK ||
         m == WM_MBUTTONDOWN || m == WM_MBUTTONDBLCLK || (m >= WM_NCLBUTTONDOWN && m <= WM_NCMBUTTONDBLCLK) ||
         m == WM_CONTEXTMENU;
}

bool IsKey(UINT m) { return m >= WM_KEYFIRST && m <= WM_UNICHAR; }

// A command from a menu or an accelerator.
bool IsMenuCommand(const MSG& msg) {
  return msg.message == WM_COMMAND && (msg.wParam < 0x10000 || HIWORD(msg.wParam) == 1);
}

// Runs the loop while the window exists and the slot is held. classify decides; take handles
// a message it took (removed) and answers whether the loop goes on.
template <typename Classify, typename Take>
void RunLoop(HWND hWnd, CSolGridCell* const& slot, Classify classify, Take take) {
  for (;;) {
    if (!::IsWindow(hWnd) || !slot) return;
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (CWinApp* app = AfxGetApp()) {
        LONG count = 0;
        while (::IsWindow(hWnd) && slot && app->OnIdle(count++)) {
        }
      }
      if (!::IsWindow(hWnd) || !slot) return;
      if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) ::WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) return;
    const Step step = classify(msg);
    if (step == Step::kEnd) return;
    MSG removed;
    if (!::PeekMessageW(&removed, msg.hwnd, msg.message, msg.message, PM_REMOVE)) continue;
    if (step == Step::kDrop) continue;
    if (step == Step::kTake) {
      if (!take(removed)) return;
      continue;
    }
    ::TranslateMessage(&removed);
    ::DispatchMessageW(&removed);
  }
}

UINT ButtonUpMessage(int nButton) {
  return nButton == 2 ? WM_RBUTTONUP : nButton == 3 ? WM_MBUTTONUP : WM_LBUTTONUP;
}

}  // namespace

BOOL CSolGridWnd::TrackCellButton(CSolGridCell* pCell, const GridHitTestRecord& rec) {
  if (!pCell || g_buttonSlot || rec.m_rcPart.IsRectEmpty() || !m_hWnd) return FALSE;
  const int part = rec.m_nPart;
  BOOL enabled = FALSE, pressed = FALSE, stay = FALSE;
  UINT repeat = 0;
  if (!pCell->GetButtonInfo(part, &enabled, &pressed, &stay, &repeat) || !enabled) return FALSE;
  const HWND hWnd = m_hWnd;
  const GridHitTestRecord r = rec;
  const CRect rcPart = rec.m_rcPart;
  const int h = r.GetHorzSide(), v = r.GetVertSide();
  // A button that is not push-tracked (the drop-down) acts as soon as it is pressed.
  if (!stay) {
    pCell->SetButtonPressed(part, TRUE);
    ::InvalidateRect(hWnd, &rcPart, TRUE);
    ::UpdateWindow(hWnd);
    pCell->OnButtonClick(*this, part, r.m_rcOuter, r.m_rcInner, r.m_nVisibleColumn, r.m_nVisibleRow, r.m_nColumn,
                         r.m_nRow, h, v);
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
  auto classify = [&](const MSG& msg) {
    const UINT m = msg.message;
    if (m == WM_KILLFOCUS) return msg.hwnd == hWnd ? Step::kEnd : Step::kPump;
    if (EndsEveryLoop(m) || IsPress(m) || m == WM_RBUTTONUP || m == WM_MBUTTONUP || IsKey(m) || IsMenuCommand(msg))
      return Step::kEnd;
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
      pCell->OnButtonRepeat(*this, part, inside, count++, rcPart, r.m_rcOuter, r.m_rcInner, r.m_nColumn, r.m_nRow,
                            h, v);
      return true;
    }
    const CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
    const bool now = rcPart.PtInRect(pt) != FALSE;
    if (msg.message == WM_LBUTTONUP) {
      click = now;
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
  RunLoop(hWnd, g_buttonSlot, classify, take);
  g_buttonSlot = nullptr;
  if (!::IsWindow(hWnd)) return TRUE;
  if (repeat) ::KillTimer(hWnd, kTimerButtonRepeat);
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  if (click) {
    pCell->OnButtonClick(*this, part, r.m_rcOuter, r.m_rcInner, r.m_nVisibleColumn, r.m_nVisibleRow, r.m_nColumn,
                         r.m_nRow, h, v);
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

BOOL CSolGridWnd::TrackOuterCellPress(CSolGridCell* pCell, const GridHitTestRecord& rec, INT nButton, UINT nKeyFlags,
                                      BOOL bAllowDrag, const CSolGridDataSortOrder* pOrder, BOOL bAppend,
                                      BOOL bRows) {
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
      if (!::IsWindow(hWnd)) return false;
      if (markers) Redraw();
    }
    if (bAllowDrag && (std::abs(pt.x - r.m_pt.x) >= distance.cx || std::abs(pt.y - r.m_pt.y) >= distance.cy)) {
      dragStarted = true;
      return false;
    }
    return true;
  };
  RunLoop(hWnd, g_pressSlot, classify, take);
  g_pressSlot = nullptr;
  if (!::IsWindow(hWnd)) return TRUE;
  if (markers && !fixed) Redraw();
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  if (!pCell->OnOuterPressEnd(*this, r, nButton, nKeyFlags, released, dragStarted) && ::IsWindow(hWnd)) {
    if (!dragStarted && released && pOrder) SortBy(bRows, order, bAppend, TRUE, TRUE);
  }
  if (!::IsWindow(hWnd)) return TRUE;
  m_drag.Reset();
  if (markers) Redraw();
  RefreshCursor();
  return TRUE;
}
