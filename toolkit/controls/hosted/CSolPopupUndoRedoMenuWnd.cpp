/*
 * Shows a multi-selection list of actions in which the selected items form one run from the first
 * item down, with a caption below that tells their number. Mouse, keys, scrolling and timers all
 * lead to SelectFirstItems, which sets the run and calls OnSelChange. That updates the caption
 * through the popup and then notifies the receiver. Accepting and cancelling are inherited from
 * the plain popup list box. Handlers called along the way can destroy the window, so code that
 * goes on after a selection change tests the handle first.
 */
#include "toolkit/controls/hosted/CSolPopupUndoRedoMenuWnd.h"

#include <algorithm>
#include <cwchar>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/controls/rules/DatePickerRules.h"
#include "toolkit/controls/rules/UndoListRules.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

IMPLEMENT_DYNCREATE(CSolPopupUndoRedoListBox, CSolPopupInplaceListBox)
IMPLEMENT_DYNCREATE(CSolPopupUndoRedoMenuWnd, CSolPopupControlMenuWnd)

// ---- the popup ----

CSolPopupUndoRedoMenuWnd::CSolPopupUndoRedoMenuWnd(LPARAM lParamNotification, DWORD dwListBoxStyle)
    : m_lParamNotification(lParamNotification), m_dwListBoxStyle(dwListBoxStyle), m_nSelectedCount(0) {}

// Adds room for the caption and one pixel on each side: a base size of 126 by 206 with a caption
// of 20 becomes 128 by 228. GetChildControlRect moves the control by the matching one pixel.
CSize CSolPopupUndoRedoMenuWnd::MeasureMenu() {
  const CSize size = CSolPopupControlMenuWnd::MeasureMenu();
  return CSize(size.cx + 2, size.cy + GetCaptionHeight() + 2);
}

CRect CSolPopupUndoRedoMenuWnd::GetChildControlRect() const {
  CRect rc = CSolPopupControlMenuWnd::GetChildControlRect();
  rc.OffsetRect(1, 1);
  return rc;
}

BOOL CSolPopupUndoRedoMenuWnd::CreateMenuWindow(HWND hWndParent) {
  if (!CSolPopupControlMenuWnd::CreateMenuWindow(hWndParent)) return FALSE;
  // The caption sits directly below the control, so its rectangle can be taken only after the base
  // has succeeded and m_rcControl is valid. An empty rectangle makes PaintContent and
  // SetSelectedCount skip the caption.
  m_rcCaption =
      CRect(m_rcControl.left, m_rcControl.bottom, m_rcControl.right, m_rcControl.bottom + GetCaptionHeight());
  return TRUE;
}

HWND CSolPopupUndoRedoMenuWnd::CreateChildControl(const CRect& rect) {
  auto* pListBox = new CSolPopupUndoRedoListBox;
  // Copied before CreateEx because the list is filled during WM_CREATE, inside that call.
  static_cast<SolPopupListBoxCallbacks&>(*pListBox) = *this;
  pListBox->m_lParamNotification = m_lParamNotification;
  if (!pListBox->CreateEx(0, L"LISTBOX", L"", m_dwListBoxStyle, rect, this, UINT(-1))) {
    delete pListBox;
    return nullptr;
  }
  const HWND hList = pListBox->GetSafeHwnd();
  // Takes over a selection made while the list was being filled. LB_GETSELCOUNT gives -1 for a
  // single-selection list, which SetSelectedCount stores as 0.
  SetSelectedCount(int(::SendMessageW(hList, LB_GETSELCOUNT, 0, 0)));
  if (IsRightToLeft()) {
    pListBox->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    ::SetWindowPos(hList, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return hList;
}

CString CSolPopupUndoRedoMenuWnd::GetCaptionText() const {
  wchar_t text[64];
  // The size is counted in characters. A count of 3 gives "Undo 3 Actions", and even ten digits
  // need only 23 characters.
  std::swprintf(text, 64, L"Undo %d Actions", std::max(0, m_nSelectedCount));
  return text;
}

void CSolPopupUndoRedoMenuWnd::PaintCaption(CDC& dc, const CRect& rect) {
  g_PaintManager->PaintUndoRedoCaption(dc, rect, GetCaptionText(), this, 0);
}

void CSolPopupUndoRedoMenuWnd::PaintContent(CDC& dc, BOOL bDoubleBuffer) {
  CSolPopupControlMenuWnd::PaintContent(dc, bDoubleBuffer);
  if (!m_rcCaption.IsRectEmpty()) PaintCaption(dc, m_rcCaption);
}

// Stores the count and paints the caption at once through a client DC, without waiting for
// WM_PAINT. Without a live window or a caption rectangle only the count changes, and a later
// PaintContent shows it.
void CSolPopupUndoRedoMenuWnd::SetSelectedCount(int nCount) {
  m_nSelectedCount = nCount < 0 ? 0 : nCount;
  if (!IsWindowAlive() || m_rcCaption.IsRectEmpty()) return;
  CClientDC dc(this);
  PaintCaption(dc, m_rcCaption);
}

// ---- the list box ----

void CSolPopupUndoRedoListBox::SelectFirstItems(int nLast) {
  const HWND hSelf = GetSafeHwnd();
  const int count = int(::SendMessageW(hSelf, LB_GETCOUNT, 0, 0));
  if (count <= 0) return;
  nLast = std::clamp(nLast, 0, count - 1);
  ::SendMessageW(hSelf, LB_SELITEMRANGEEX, WPARAM(count - 1), 0);  // last down to first: deselects
  // LB_SELITEMRANGEEX tells selecting from deselecting by the order of its two ends, and 0 to 0
  // has no order, so a single item is set with LB_SETSEL.
  if (nLast == 0)
    ::SendMessageW(hSelf, LB_SETSEL, TRUE, 0);
  else
    ::SendMessageW(hSelf, LB_SELITEMRANGEEX, 0, LPARAM(nLast));
  ::SendMessageW(hSelf, LB_SETCARETINDEX, WPARAM(nLast), FALSE);
  OnSelChange();
}

// Bit 0x01 stands for the upward timer and 0x02 for the downward one. The flags and intervals are
// reset even if the window is already gone.
void CSolPopupUndoRedoListBox::StopScrollTimers() {
  if (::IsWindow(GetSafeHwnd())) {
    if (m_nTimerFlags & 0x02) KillTimer(kScrollDownTimer);
    if (m_nTimerFlags & 0x01) KillTimer(kScrollUpTimer);
  }
  m_nTimerFlags = 0;
  m_nUpInterval = m_nDownInterval = 0;
}

void CSolPopupUndoRedoListBox::StartScrollTimer(int nTimer, int nInterval) {
  const BYTE bit = nTimer == kScrollUpTimer ? 0x01 : 0x02;
  int& current = nTimer == kScrollUpTimer ? m_nUpInterval : m_nDownInterval;
  // The exclusive or with 0x03 swaps 0x01 and 0x02. The opposite timer is stopped first, so that
  // the list scrolls in one direction at a time.
  const BYTE otherBit = bit ^ 0x03;
  if (m_nTimerFlags & otherBit) {
    KillTimer(nTimer == kScrollUpTimer ? kScrollDownTimer : kScrollUpTimer);
    m_nTimerFlags &= BYTE(~otherBit);
  }
  // SetTimer on a running timer starts its wait afresh, so repeated mouse moves at the same
  // distance would keep putting off the tick.
  if ((m_nTimerFlags & bit) && current == nInterval) return;
  SetTimer(UINT_PTR(nTimer), UINT(nInterval), nullptr);
  m_nTimerFlags |= bit;
  current = nInterval;
}

// Replaces the base version: the number of selected items goes to the popup's caption instead of a
// preview text to the parent item. The window is tested after the callback and again after the
// caption is painted.
void CSolPopupUndoRedoListBox::OnSelChange() {
  const HWND hSelf = GetSafeHwnd();
  if (m_pfnSelection && m_pfnSelection(this, m_pSelectionCookie, kSelChange)) return;
  if (!::IsWindow(hSelf)) return;
  if (auto* pPopup = dynamic_cast<CSolPopupUndoRedoMenuWnd*>(GetPopup()))
    pPopup->SetSelectedCount(int(::SendMessageW(hSelf, LB_GETSELCOUNT, 0, 0)));
  if (!::IsWindow(hSelf)) return;
  Send(g_nMsgPopupListBoxSelChange, ::SendMessageW(hSelf, LB_GETCURSEL, 0, 0));
}

// Walks down from the top item to the first one whose bottom edge reaches the client's bottom, so
// a partly visible item counts. With a client height of 100, items of 18 and top item 4, item 9
// ends at 108 and is returned. A list that ends earlier gives its last item, an empty one -1.
int CSolPopupUndoRedoListBox::GetLastVisibleItem() const {
  const HWND hSelf = GetSafeHwnd();
  const int count = int(::SendMessageW(hSelf, LB_GETCOUNT, 0, 0));
  if (count <= 0) return -1;
  CRect client;
  GetClientRect(&client);
  for (int i = int(::SendMessageW(hSelf, LB_GETTOPINDEX, 0, 0)); i < count; ++i) {
    RECT rc;
    if (::SendMessageW(hSelf, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&rc)) == LB_ERR) break;
    if (rc.bottom >= client.bottom) return i;
  }
  return count - 1;
}

void CSolPopupUndoRedoListBox::OnUndoKey(UINT nKey) {
  using kv::controls::UndoKey;
  UndoKey key = UndoKey::Other;
  switch (nKey) {
    case VK_UP:
      key = UndoKey::Up;
      break;
    case VK_DOWN:
      key = UndoKey::Down;
      break;
    case VK_HOME:
      key = UndoKey::Home;
      break;
    case VK_END:
      key = UndoKey::End;
      break;
    case VK_PRIOR:
      key = UndoKey::PageUp;
      break;
    case VK_NEXT:
      key = UndoKey::PageDown;
      break;
    default:
      break;
  }
  const HWND hSelf = GetSafeHwnd();
  const kv::controls::UndoKeyResult r = kv::controls::undoListKey(
      key, int(::SendMessageW(hSelf, LB_GETCOUNT, 0, 0)), int(::SendMessageW(hSelf, LB_GETSELCOUNT, 0, 0)),
      int(::SendMessageW(hSelf, LB_GETTOPINDEX, 0, 0)), GetLastVisibleItem());
  // A negative selectTo or newTop means no change. The selection comes first because setting the
  // caret can scroll the list, and newTop is to have the last word.
  if (r.selectTo >= 0) SelectFirstItems(r.selectTo);
  if (r.newTop >= 0 && ::IsWindow(hSelf)) ::SendMessageW(hSelf, LB_SETTOPINDEX, WPARAM(r.newTop), 0);
}

// Lets the base scroll and then pulls the end of the selection to the edge the list moved towards.
// Serves both WM_VSCROLL and the retranslated wheel. Redrawing is off meanwhile, so the steps in
// between are not shown.
LRESULT CSolPopupUndoRedoListBox::OnScroll(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND hSelf = GetSafeHwnd();
  const int before = ::GetScrollPos(hSelf, SB_VERT);
  ::SendMessageW(hSelf, WM_SETREDRAW, FALSE, 0);
  if (message == WM_VSCROLL && LOWORD(wParam) == SB_ENDSCROLL)
    CSolPopupInplaceListBox::WindowProc(message, wParam, lParam);
  const LRESULT result = CSolPopupInplaceListBox::WindowProc(message, wParam, lParam);
  if (!::IsWindow(hSelf)) return result;
  const int after = ::GetScrollPos(hSelf, SB_VERT);
  int direction = after < before ? -1 : (after > before ? 1 : 0);
  if (message == WM_VSCROLL) {
    const UINT code = LOWORD(wParam);
    // The scroll code overrides the compared positions, so the direction is known even if the list
    // could not move: a page up at the very top still cuts the selection down to the first item.
    if (code == SB_LINEUP || code == SB_PAGEUP || code == SB_TOP) direction = -1;
    if (code == SB_LINEDOWN || code == SB_PAGEDOWN || code == SB_BOTTOM) direction = 1;
  }
  const int selected = int(::SendMessageW(hSelf, LB_GETSELCOUNT, 0, 0));
  if (direction < 0) {
    const int top = int(::SendMessageW(hSelf, LB_GETTOPINDEX, 0, 0));
    // Scrolling up to top item 4 selects items 0 to 4, five in all. If five are selected already,
    // nothing is changed or reported.
    if (selected != top + 1) SelectFirstItems(top);
  } else if (direction > 0) {
    const int last = GetLastVisibleItem();
    if (last >= 0 && selected != last + 1) SelectFirstItems(last);
  }
  // Turning redraw on again does not repaint by itself, hence the explicit invalidation.
  if (::IsWindow(hSelf)) {
    ::SendMessageW(hSelf, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(hSelf, nullptr, TRUE);
  }
  return result;
}

void CSolPopupUndoRedoListBox::Paint() {
  SolPaintBuffered(this, [this](CDC& dc, const CRect& client) {
    // The background is filled here because WM_ERASEBKGND is answered without erasing. The base
    // procedure then draws the items into the buffer's DC passed in wParam; going through this
    // class's own WM_PAINT case would call Paint again.
    dc.FillSolidRect(&client, g_PaintManager->GetColor(5, this));
    CSolPopupInplaceListBox::WindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  });
}

LRESULT CSolPopupUndoRedoListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND hSelf = GetSafeHwnd();
  if (message == CSolPopupControlMenuWnd::g_nMsgControlInputRetranslate && wParam) {
    auto& info = *reinterpret_cast<CSolPopupControlMenuWnd::ControlInputRetranslateInfo*>(wParam);
    if (info.nKind == CSolPopupControlMenuWnd::kInputWheel) return OnScroll(message, wParam, lParam);
    // With Alt held the key goes to the base, which cancels the popup. Ctrl and Shift are not
    // tested, so the six navigation keys work with them too, while the base ignores other keys
    // pressed with them.
    if (info.nKind == CSolPopupControlMenuWnd::kInputKey && ::GetKeyState(VK_MENU) >= 0) {
      switch (info.nKey) {
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
          OnUndoKey(info.nKey);
          return 0;
        default:
          break;
      }
    }
    return CSolPopupInplaceListBox::WindowProc(message, wParam, lParam);
  }
  const int count = int(::SendMessageW(hSelf, LB_GETCOUNT, 0, 0));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_MOUSEMOVE: {
      if (count <= 0) return 0;
      // The casts through short keep the sign: 0xFFF6 is -10, ten pixels above the list, a
      // position that occurs while the mouse is captured.
      const CPoint point(int(short(LOWORD(lParam))), int(short(HIWORD(lParam))));
      CRect client;
      GetClientRect(&client);
      if (client.PtInRect(point)) {
        const DWORD hit = DWORD(::SendMessageW(hSelf, LB_ITEMFROMPOINT, 0, lParam));
        const int index = int(LOWORD(hit));
        // The pointer on item 3 calls for 4 selected items; if that is the count already, no new
        // notification is sent.
        if (HIWORD(hit) == 0 && ::SendMessageW(hSelf, LB_GETSELCOUNT, 0, 0) != index + 1)
          SelectFirstItems(index);
        if (!::IsWindow(hSelf)) return 0;
      }
      if (m_nPressFlags & 0x01) {
        // During a press, leaving the list at the top or bottom starts a timer whose interval
        // depends on the distance, and coming back stops it.
        if (point.y > client.top && point.y < client.bottom)
          StopScrollTimers();
        else if (point.y < 0)
          StartScrollTimer(kScrollUpTimer, kv::controls::monthListScrollInterval(-point.y));
        else if (point.y >= client.bottom)
          StartScrollTimer(kScrollDownTimer, kv::controls::monthListScrollInterval(point.y - client.bottom));
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kScrollUpTimer) {
        const int top = int(::SendMessageW(hSelf, LB_GETTOPINDEX, 0, 0));
        // Scrolls first, then ends the selection at the new top: from top item 5 to 4, with items
        // 0 to 4 selected. At the start of the list the tick does nothing.
        if (top > 0) {
          ::SendMessageW(hSelf, LB_SETTOPINDEX, WPARAM(top - 1), 0);
          SelectFirstItems(top - 1);
        }
        return 0;
      }
      if (wParam == kScrollDownTimer) {
        const int last = GetLastVisibleItem();
        if (last >= 0 && last + 1 < count) {
          // Extends the selection by the item below the last visible one and then scrolls by one
          // line, if the notification has left the window alive.
          SelectFirstItems(last + 1);
          if (::IsWindow(hSelf)) {
            const int top = int(::SendMessageW(hSelf, LB_GETTOPINDEX, 0, 0));
            ::SendMessageW(hSelf, LB_SETTOPINDEX, WPARAM(top + 1), 0);
          }
        }
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (count > 0) {
        ::SetCapture(hSelf);
        m_nPressFlags |= 0x01;
      }
      return 0;
    case WM_LBUTTONUP: {
      // The timers stop before the accept, so no later tick can change the chosen count.
      StopScrollTimers();
      if (::GetCapture() == hSelf) ::ReleaseCapture();
      const bool pressed = (m_nPressFlags & 0x01) != 0;
      // The press flag is read and cleared before OnSelEndOK, which may destroy the window and
      // with it this object. Unlike in the base, the release may lie outside the list, since drag
      // scrolling ends there, but it needs a press that began here.
      m_nPressFlags &= BYTE(~0x01);
      if (count > 0 && pressed) OnSelEndOK();
      return 0;
    }
    case WM_CANCELMODE:
      StopScrollTimers();
      if (::GetCapture() == hSelf) ::ReleaseCapture();
      OnSelEndCancel(FALSE);
      return 0;
    case WM_DESTROY:
      StopScrollTimers();
      OnSelEndCancel(TRUE);
      // Goes straight to CListBox because the silent cancel, the base's own work for this message,
      // has just been done.
      return CListBox::WindowProc(message, wParam, lParam);
    case WM_VSCROLL:
      return OnScroll(message, wParam, lParam);
    default:
      break;
  }
  return CSolPopupInplaceListBox::WindowProc(message, wParam, lParam);
}
