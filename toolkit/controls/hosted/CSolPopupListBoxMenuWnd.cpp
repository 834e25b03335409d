/*
 * Runs a list box inside a tracked popup menu, where the selection follows the mouse and a click
 * or Enter accepts it. The popup creates the list box and copies its callbacks into it; from then
 * on the list box finds the popup again through its parent window. Mouse messages are handled in
 * the list box's WindowProc, while wheel and keys arrive in the retranslated record. Events go to
 * a callback first and, if it does not handle them, to the command receiver as a registered
 * message. Accepting and cancelling share one closing flag, so a window reports its end once.
 */
#include "toolkit/controls/hosted/CSolPopupListBoxMenuWnd.h"

#include <algorithm>
#include <vector>

#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

IMPLEMENT_DYNCREATE(CSolPopupInplaceListBox, CListBox)
IMPLEMENT_DYNCREATE(CSolPopupListBoxMenuWnd, CSolPopupControlMenuWnd)

UINT CSolPopupInplaceListBox::g_nMsgPopupListBoxInitContent =
    ::RegisterWindowMessageW(L"CSolPopupInplaceListBox::g_nMsgPopupListBoxInitContent");
// This message and the four below carry a NOTIFICATION pointer in WPARAM; the init message above
// carries the list box itself. LPARAM is the popup's notification value in both cases.
UINT CSolPopupInplaceListBox::g_nMsgPopupListBoxItemDraw =
    ::RegisterWindowMessageW(L"CSolPopupInplaceListBox::g_nMsgPopupListBoxItemDraw");
UINT CSolPopupInplaceListBox::g_nMsgPopupListBoxItemMeasure =
    ::RegisterWindowMessageW(L"CSolPopupInplaceListBox::g_nMsgPopupListBoxItemMeasure");
UINT CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndOK =
    ::RegisterWindowMessageW(L"CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndOK");
UINT CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndCancel =
    ::RegisterWindowMessageW(L"CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndCancel");
UINT CSolPopupInplaceListBox::g_nMsgPopupListBoxSelChange =
    ::RegisterWindowMessageW(L"CSolPopupInplaceListBox::g_nMsgPopupListBoxSelChange");

// ---- the popup ----

CSolPopupListBoxMenuWnd::CSolPopupListBoxMenuWnd(LPARAM lParamNotification, DWORD dwListBoxStyle)
    : m_lParamNotification(lParamNotification), m_dwListBoxStyle(dwListBoxStyle) {}

HWND CSolPopupListBoxMenuWnd::CreateChildControl(const CRect& rect) {
  CSolPopupInplaceListBox* pListBox = NewListBox();
  // The callbacks and the notification value must be in place before CreateEx, since WM_CREATE
  // runs inside it and fills the list through them.
  static_cast<SolPopupListBoxCallbacks&>(*pListBox) = *this;
  pListBox->m_lParamNotification = m_lParamNotification;
  if (!pListBox->CreateEx(0, L"LISTBOX", L"", m_dwListBoxStyle, rect, this, UINT(-1))) {
    delete pListBox;
    return nullptr;
  }
  // The mirrored layout is set on the finished window; SWP_FRAMECHANGED makes Windows apply the
  // changed style to the frame.
  if (IsRightToLeft()) {
    pListBox->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    ::SetWindowPos(pListBox->GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return pListBox->GetSafeHwnd();
}

// ---- the list box ----

void CSolPopupInplaceListBox::PostNcDestroy() {
  CListBox::PostNcDestroy();
  delete this;
}

// FromHandlePermanent yields null for a window without a permanent MFC object, and the cast yields
// null for any other class, so callers have to test the result.
CSolPopupControlMenuWnd* CSolPopupInplaceListBox::GetPopup() const {
  const HWND hParent = ::GetParent(GetSafeHwnd());
  return dynamic_cast<CSolPopupControlMenuWnd*>(CWnd::FromHandlePermanent(hParent));
}

HWND CSolPopupInplaceListBox::GetReceiver() const {
  CSolPopupControlMenuWnd* pPopup = GetPopup();
  return pPopup ? pPopup->GetCmdReceiverHwnd() : nullptr;
}

// The record lives on this stack frame. SendMessage returns only after the receiver is done, so
// the receiver may use the pointer during the call but must not keep it.
void CSolPopupInplaceListBox::Send(UINT nMessage, LPARAM lValue) {
  const HWND hReceiver = GetReceiver();
  if (!hReceiver) return;
  NOTIFICATION rec{this, lValue};
  ::SendMessageW(hReceiver, nMessage, reinterpret_cast<WPARAM>(&rec), m_lParamNotification);
}

// For the draw and measure messages lValue is the pointer to the Windows structure, which the
// receiver works on in place.
void CSolPopupInplaceListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (m_pfnDrawItem && m_pfnDrawItem(this, m_pItemCookie, lpDrawItemStruct)) return;
  Send(g_nMsgPopupListBoxItemDraw, reinterpret_cast<LPARAM>(lpDrawItemStruct));
}

void CSolPopupInplaceListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (m_pfnMeasureItem && m_pfnMeasureItem(this, m_pItemCookie, lpMeasureItemStruct)) return;
  Send(g_nMsgPopupListBoxItemMeasure, reinterpret_cast<LPARAM>(lpMeasureItemStruct));
}

// Ends the selection by accept or cancel. The callback is asked even when bSilent is set; the
// message to the receiver and the WM_CANCELMODE to the popup are skipped if the callback handled
// the event or the end is silent. Menu tracking is cancelled unless the end is silent and
// unhandled.
void CSolPopupInplaceListBox::EndSelection(bool bAccept, BOOL bSilent) {
  if (m_nFlags & 0x01) return;  // the first accept or cancel of the window wins
  // Set before any call goes out, because those calls can destroy the window, and WM_DESTROY comes
  // back here with a silent cancel.
  m_nFlags |= 0x01;
  // The handle is kept in a local because the callback may destroy the window, and PostNcDestroy
  // then deletes this object; IsWindow on the copy decides whether members may still be used.
  const HWND hSelf = GetSafeHwnd();
  bool handled =
      m_pfnSelection && m_pfnSelection(this, m_pSelectionCookie, bAccept ? kSelEndOK : kSelEndCancel);
  if (!handled && !bSilent && ::IsWindow(hSelf)) {
    const HWND hParent = ::GetParent(hSelf);
    Send(bAccept ? g_nMsgPopupListBoxSelEndOK : g_nMsgPopupListBoxSelEndCancel,
         ::SendMessageW(hSelf, LB_GETCURSEL, 0, 0));
    if (::IsWindow(hParent)) ::SendMessageW(hParent, WM_CANCELMODE, 0, 0);
  }
  if (!bSilent || handled)
    if (CSolMenuBarLink* pLink = CSolMenuBarLink::Installed()) pLink->CancelAllMenuTracking();
}

void CSolPopupInplaceListBox::OnSelEndOK() { EndSelection(true, FALSE); }

void CSolPopupInplaceListBox::OnSelEndCancel(BOOL bSilent) { EndSelection(false, bSilent); }

// Reports a new selection. A callback that returns true also suppresses the preview in the parent
// popup and the message to the receiver.
void CSolPopupInplaceListBox::OnSelChange() {
  const HWND hSelf = GetSafeHwnd();
  if (m_pfnSelection && m_pfnSelection(this, m_pSelectionCookie, kSelChange)) return;
  if (!::IsWindow(hSelf)) return;
  // Under an in-place edit item the item previews the selected string.
  CSolPopupControlMenuWnd* pPopup = GetPopup();
  CSolPopupMenuWnd* pParent = pPopup ? pPopup->GetParentPopup() : nullptr;
  if (pParent && pParent->IsWindowAlive()) {
    const int cur = pParent->GetCurIndex();
    if (cur >= 0 && cur < pParent->GetItemCount()) {
      CString text;
      const int sel = int(::SendMessageW(hSelf, LB_GETCURSEL, 0, 0));
      // Without LBS_HASSTRINGS, LB_GETTEXT delivers the item's data value instead of a string, so
      // the preview text stays empty.
      if ((GetStyle() & LBS_HASSTRINGS) && sel >= 0) {
        const int len = int(::SendMessageW(hSelf, LB_GETTEXTLEN, WPARAM(sel), 0));
        // LB_ERR is -1 and fails the first test. The buffer has one more element for the
        // terminator: a text of 5 characters gets 6.
        if (len > 0 && len < 0x10000) {
          std::vector<wchar_t> buf(size_t(len) + 1, L'\0');
          ::SendMessageW(hSelf, LB_GETTEXT, WPARAM(sel), LPARAM(buf.data()));
          text = buf.data();
        }
      }
      pParent->GetItem(cur).SetDisplayText(text.IsEmpty() ? nullptr : static_cast<LPCWSTR>(text));
      pParent->RepaintNow();
      // The repaint can run other code, so the window is tested again before the members are used
      // in Send.
      if (!::IsWindow(hSelf)) return;
    }
  }
  Send(g_nMsgPopupListBoxSelChange, ::SendMessageW(hSelf, LB_GETCURSEL, 0, 0));
}

// Selects the item under the pointer and reports it only if it differs from the current one.
// Points outside the client area count only while the list box has the capture, that is, during a
// drag.
void CSolPopupInplaceListBox::OnMouseMoveItem(CPoint point) {
  const HWND hSelf = GetSafeHwnd();
  const int count = int(::SendMessageW(hSelf, LB_GETCOUNT, 0, 0));
  if (count <= 0) return;
  CRect client;
  GetClientRect(&client);
  const bool captured = ::GetCapture() == hSelf;
  const bool outside = !client.PtInRect(point);
  if (outside && !captured) return;
  const DWORD hit = DWORD(::SendMessageW(hSelf, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y)));
  int index = int(LOWORD(hit));
  if (outside) {
    const int top = int(::SendMessageW(hSelf, LB_GETTOPINDEX, 0, 0));
    // Dragged outside: one item past the nearest, so that the list scrolls.
    if (index <= top) {
      // With top item 5 and the pointer above the list, the nearest item is 5 and index becomes 4;
      // selecting it scrolls the list up by one. At top item 0 the index stays.
      if (top > 0) index = top - 1;
    } else if (index + 1 < count) {
      ++index;
    }
  }
  // Keeps the index within the list, for example 0 to 9 for 10 items, before it goes to
  // LB_SETCURSEL.
  index = std::clamp(index, 0, count - 1);
  if (index != int(::SendMessageW(hSelf, LB_GETCURSEL, 0, 0))) {
    ::SendMessageW(hSelf, LB_SETCURSEL, WPARAM(index), 0);
    OnSelChange();
  }
}

LRESULT CSolPopupInplaceListBox::OnRetranslate(CSolPopupControlMenuWnd::ControlInputRetranslateInfo& info) {
  const HWND hSelf = GetSafeHwnd();
  const int count = int(::SendMessageW(hSelf, LB_GETCOUNT, 0, 0));
  if (info.nKind == CSolPopupControlMenuWnd::kInputWheel) {
    // The high word of mouseData is the signed wheel delta; a positive value means scrolling
    // towards the start of the list.
    const short delta = info.pHookData ? short(HIWORD(info.pHookData->mouseData)) : 0;
    if (!(GetStyle() & WS_VSCROLL) || count <= 0 || delta == 0) return 1;
    int lines = CSolPaintManager::GetWheelScrollLines();
    // A setting of 3 lines scrolls 2, while 1 and 2 stay as they are. With top item 5 and a
    // positive delta the new top is then 3.
    if (lines > 2) --lines;
    const int top = int(::SendMessageW(hSelf, LB_GETTOPINDEX, 0, 0));
    const int newTop = std::clamp(delta > 0 ? top - lines : top + lines, 0, count - 1);
    if (newTop != top) {
      ::SendMessageW(hSelf, LB_SETTOPINDEX, WPARAM(newTop), 0);
      if (info.pPass) *info.pPass = TRUE;
    }
    return 0;
  }
  if (info.nKind != CSolPopupControlMenuWnd::kInputKey) return 0;
  // A negative GetKeyState means the key is down. Any key that arrives with Alt held cancels the
  // popup, whereas Ctrl or Shift makes the list ignore the key.
  if (::GetKeyState(VK_MENU) < 0) {
    OnSelEndCancel(FALSE);
    return 1;
  }
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_SHIFT) < 0) return 0;
  switch (info.nKey) {
    case VK_ESCAPE:
      OnSelEndCancel(FALSE);
      return 1;
    case VK_RETURN:
      OnSelEndOK();
      return 1;
    case VK_RIGHT:
      return 1;
    case VK_LEFT:
      if (CSolPopupControlMenuWnd* pPopup = GetPopup()) {
        if (CSolPopupMenuWnd* pParent = pPopup->GetParentPopup()) {
          // The index is read before the parent releases its current item, so that the same item
          // can be selected again afterwards.
          const int nItem = pParent->GetCurIndex();
          pParent->SetFocusMenu();
          pParent->ReleaseCurrentItem(FALSE);
          if (nItem >= 0) pParent->SelectItem(nItem, FALSE, TRUE, TRUE);
        }
      }
      return 1;
    default: {
      const LRESULT before = ::SendMessageW(hSelf, LB_GETCURSEL, 0, 0);
      // The key goes straight to the native list box, with the lParam rebuilt as repeat count in
      // the low word and flags in the high word: repeat 1 and flags 0x50 give 0x00500001.
      // Comparing the selection before and after tells whether the key moved it.
      CListBox::WindowProc(WM_KEYDOWN, info.nKey,
                           LPARAM(info.nRepeat) | (LPARAM(info.nMessageOrFlags) << 16));
      if (::IsWindow(hSelf) && ::SendMessageW(hSelf, LB_GETCURSEL, 0, 0) != before) OnSelChange();
      return 0;
    }
  }
}

LRESULT CSolPopupInplaceListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND hSelf = GetSafeHwnd();
  if (message == CSolPopupControlMenuWnd::g_nMsgControlInputRetranslate && wParam)
    return OnRetranslate(*reinterpret_cast<CSolPopupControlMenuWnd::ControlInputRetranslateInfo*>(wParam));
  switch (message) {
    case WM_CREATE: {
      m_nFlags &= ~0x01;
      const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
      if (result == -1) return result;
      ::SendMessageW(
          hSelf, WM_SETFONT,
          reinterpret_cast<WPARAM>(g_PaintManager->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle()),
          TRUE);
      // The content is filled after the font is set; the receiver is asked only if the callback is
      // missing or returns false.
      if (!(m_pfnInitContent && m_pfnInitContent(this, m_pInitContentCookie))) {
        const HWND hReceiver = GetReceiver();
        if (hReceiver)
          ::SendMessageW(hReceiver, g_nMsgPopupListBoxInitContent, reinterpret_cast<WPARAM>(this),
                         m_lParamNotification);
      }
      return result;
    }
    case WM_DESTROY:
      // Reports a cancel if the window goes away without a decision. After an accept or an earlier
      // cancel the closing flag makes this call do nothing.
      OnSelEndCancel(TRUE);
      break;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
      if (::SendMessageW(hSelf, LB_GETCOUNT, 0, 0) > 0)
        OnMouseMoveItem(CPoint(int(short(LOWORD(lParam))), int(short(HIWORD(lParam)))));
      return 0;
    case WM_LBUTTONDOWN:
      // The capture keeps mouse moves coming when the pointer leaves the list, which
      // OnMouseMoveItem needs for drag scrolling.
      if (::SendMessageW(hSelf, LB_GETCOUNT, 0, 0) > 0) ::SetCapture(hSelf);
      return 0;
    case WM_LBUTTONUP: {
      if (::GetCapture() == hSelf) ::ReleaseCapture();
      CRect client;
      GetClientRect(&client);
      const CPoint point(int(short(LOWORD(lParam))), int(short(HIWORD(lParam))));
      const DWORD hit = DWORD(::SendMessageW(hSelf, LB_ITEMFROMPOINT, 0, lParam));
      // Only a release inside the client area accepts. No earlier press is required, so a drag
      // that began elsewhere can end on an item.
      if (client.PtInRect(point) && HIWORD(hit) == 0) OnSelEndOK();
      return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      // These clicks are swallowed so that the native list box does not act on them.
      return 0;
    case WM_CANCELMODE:
      if (::GetCapture() == hSelf) ::ReleaseCapture();
      OnSelEndCancel(FALSE);
      return 0;
    default:
      break;
  }
  return CListBox::WindowProc(message, wParam, lParam);
}
