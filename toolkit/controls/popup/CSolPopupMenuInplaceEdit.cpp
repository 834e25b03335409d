// In-place edit items of the popup menu: a menu item that shows a small text box right of its
// label and edits a string of the caller while the menu stays open. The edit is a child of the
// popup window, re-created with every popup window; typing is offered to the caller's
// validator key by key, Enter commits and closes the menu.
#include <algorithm>

#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/controls/rules/PopupMenuLayout.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using namespace kv::toolkit;

// Registered messages get their numbers at run time, so WindowProc compares them under default
// instead of using case labels.
UINT CSolPopupMenuWnd::CInPlaceEditWnd::g_nMsgDeleteSelection =
    ::RegisterWindowMessageW(L"CSolPopupMenuWnd::CInPlaceEditWnd::g_nMsgDeleteSelection");
UINT CSolPopupMenuWnd::CInPlaceEditWnd::g_nMsgSelectAll =
    ::RegisterWindowMessageW(L"CSolPopupMenuWnd::CInPlaceEditWnd::g_nMsgSelectAll");

// ---- the item's side ----------------------------------------------------------------------

CRect CSolPopupMenuWnd::MENUITEMDATA::GetEditRect(const CRect& rcItem, BOOL bRightToLeft) const {
  // Computed from the item's rectangle on each call, so ShowInplaceEdit places the edit correctly
  // even if the item has moved since the edit was created.
  const IntRect r =
      InplaceEditRect({rcItem.left, rcItem.top, rcItem.right, rcItem.bottom}, m_nInplaceEditWidth,
                      bRightToLeft != FALSE, IsPopup() != FALSE, ::GetSystemMetrics(SM_CXHTHUMB));
  return CRect(r.left, r.top, r.right, r.bottom);
}

// A display text set through SetDisplayText wins over the caller's string; without one the string
// is read live, so later changes to it show.
CString CSolPopupMenuWnd::MENUITEMDATA::GetInplaceEditText() const {
  if (!IsInplaceEdit()) return CString();
  if (m_nInplaceEditState & 0x02) return m_strInplaceEditDisplayText;
  return *m_pInplaceEditStr;
}

// Bit 0x02 records that a display text is set, so an empty text is shown as empty while a null
// pointer goes back to the caller's string.
void CSolPopupMenuWnd::MENUITEMDATA::SetDisplayText(LPCWSTR lpszText) {
  if (IsInplaceEdit() && lpszText) {
    m_nInplaceEditState |= 0x02;
    m_strInplaceEditDisplayText = lpszText;
  } else {
    m_nInplaceEditState &= ~0x02;
    m_strInplaceEditDisplayText.Empty();
  }
}

// Asks the command target for an edit window first and builds a CInPlaceEditWnd only if none comes
// back. The item stores just the window handle in either case.
BOOL CSolPopupMenuWnd::MENUITEMDATA::CreateInplaceEdit(CSolPopupMenuWnd* pPopup, const CRect& rc) {
  if (!IsInplaceEdit() || !pPopup || !pPopup->IsWindowAlive()) return FALSE;
  const HWND hTarget = m_hWndCmdTarget ? m_hWndCmdTarget : pPopup->GetCmdReceiverHwnd();
  if (hTarget && ::IsWindow(hTarget)) {
    HWND hEdit = nullptr;
    // The structure and hEdit live on the stack and are valid only during this synchronous send,
    // so a receiver must not keep their addresses.
    INPLACEEDITDATA data{&hEdit,
                         pPopup,
                         m_pInplaceEditStr,
                         this,
                         m_pfnInplaceEditValidate,
                         m_pfnInplaceEditChange,
                         m_pfnInplaceEditWndProc,
                         m_pInplaceEditCookie,
                         rc};
    ::SendMessageW(hTarget, g_nMsgCreateInplaceEdit, WPARAM(&data), 0);
    if (hEdit && ::IsWindow(hEdit)) {
      m_hWndInplaceEdit = hEdit;
      return TRUE;
    }
    // The receiver may have closed the popup, and then there is no parent left for an edit.
    if (!pPopup->IsWindowAlive()) return FALSE;
  }
  // Once its window exists, the object belongs to that window and is deleted in PostNcDestroy.
  auto* pEdit = new CInPlaceEditWnd(m_pInplaceEditStr, m_pfnInplaceEditValidate, m_pfnInplaceEditChange,
                                    m_pfnInplaceEditWndProc, m_pInplaceEditCookie);
  if (!pEdit->Create(pPopup, rc, UINT(m_nCmdID))) {
    if (!pEdit->m_hWnd) delete pEdit;  // a window that existed deleted itself on destruction
    return FALSE;
  }
  m_hWndInplaceEdit = pEdit->m_hWnd;
  return TRUE;
}

// ---- the popup's side ---------------------------------------------------------------------

BOOL CSolPopupMenuWnd::ItemSetInplaceEdit(int nIndex, CString* pTarget, int nEditWidth,
                                          PINPLACEEDITVALIDATE pfnValidate, PINPLACEEDITCHANGE pfnChange,
                                          PINPLACEEDITWNDPROC pfnWndProc, LPVOID pCookie) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return FALSE;
  MENUITEMDATA& item = m_items[size_t(nIndex)];
  if (item.IsSeparator()) return FALSE;
  // Only the pointer is kept, so the caller's string must live as long as the item can edit it.
  item.m_pInplaceEditStr = pTarget;
  item.m_pfnInplaceEditValidate = pfnValidate;
  item.m_pfnInplaceEditChange = pfnChange;
  item.m_pfnInplaceEditWndProc = pfnWndProc;
  item.m_pInplaceEditCookie = pCookie;
  // The width is held within 0 to 4096: -5 becomes 0 and 5000 becomes 4096.
  item.m_nInplaceEditWidth = std::clamp(nEditWidth, 0, 4096);
  // Assigning the whole state also drops bit 0x02, so an earlier display text no longer applies.
  item.m_nInplaceEditState = 0x01;
  item.m_strInplaceEditDisplayText.Empty();
  item.MeasureItem(this);
  SyncItems();
  return TRUE;
}

int CSolPopupMenuWnd::FindItemByEdit(HWND hWnd) const {
  // Items without an edit hold a null handle, so a null argument would otherwise match the first
  // of them.
  if (!hWnd) return -1;
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_items[size_t(i)].m_hWndInplaceEdit == hWnd) return i;
  return -1;
}

void CSolPopupMenuWnd::DestroyInplaceEdits() {
  for (MENUITEMDATA& item : m_items) {
    const HWND hEdit = item.m_hWndInplaceEdit;
    // Cleared before the window is destroyed, because destruction sends messages and
    // FindItemByEdit must no longer find the item during them.
    item.m_hWndInplaceEdit = nullptr;
    if (hEdit && ::IsWindow(hEdit)) ::DestroyWindow(hEdit);
  }
}

// Brings the item's existing edit to its place and gives it the focus; it never creates one. It
// returns FALSE when the item has no usable edit or no rectangle.
BOOL CSolPopupMenuWnd::ShowInplaceEdit(int nIndex) {
  if (nIndex < 0 || nIndex >= GetItemCount() || !IsWindowAlive()) return FALSE;
  MENUITEMDATA& item = m_items[size_t(nIndex)];
  if (!item.IsInplaceEditAllowed() || !item.m_hWndInplaceEdit || !::IsWindow(item.m_hWndInplaceEdit))
    return FALSE;
  CRect rc;
  if (!GetItemRect(nIndex, rc, TRUE)) return FALSE;
  const CRect rcEdit = item.GetEditRect(rc, IsRightToLeft());
  const HWND hEdit = item.m_hWndInplaceEdit;
  // Edits are created hidden and hide again on losing the focus. One that is still visible is in
  // use, so it keeps its selection and only gets the focus.
  if (!::IsWindowVisible(hEdit)) {
    // Each editing starts over the whole text, as when the edit was made.
    ::SendMessageW(hEdit, EM_SETSEL, 0, -1);
    ::SetWindowPos(hEdit, nullptr, rcEdit.left, rcEdit.top, rcEdit.Width(), rcEdit.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  ::SetFocus(hEdit);
  return TRUE;
}

// ---- the edit -----------------------------------------------------------------------------

CSolPopupMenuWnd::CInPlaceEditWnd::CInPlaceEditWnd(CString* pStr, PINPLACEEDITVALIDATE pfnValidate,
                                                   PINPLACEEDITCHANGE pfnChange,
                                                   PINPLACEEDITWNDPROC pfnWndProc, LPVOID pCookie)
    : m_pStr(pStr),
      m_pfnValidate(pfnValidate),
      m_pfnChange(pfnChange),
      m_pfnWndProc(pfnWndProc),
      m_pCookie(pCookie) {}

// Makes the edit as a hidden child and fills it from the caller's string. It fails when there is
// no live popup or no string to edit.
BOOL CSolPopupMenuWnd::CInPlaceEditWnd::Create(CSolPopupMenuWnd* pPopup, const CRect& rc, UINT nID) {
  if (!pPopup || !pPopup->IsWindowAlive() || !m_pStr) return FALSE;
  m_strStart = *m_pStr;
  // Bit 0x01 means committed; while it is clear, losing the focus puts the caller's string back
  // into the edit.
  m_nFlags &= ~0x01;
  // The handle is kept, not the object, so later code can test it with IsWindow after the popup
  // has gone.
  m_hWndPopup = pPopup->m_hWnd;
  if (!CEdit::Create(WS_CHILD | ES_AUTOHSCROLL, rc, pPopup, nID)) return FALSE;
  if (CSolPaintManager* pm = g_PaintManager.Get())
    SendMessage(WM_SETFONT, WPARAM(pm->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle()), FALSE);
  SetWindowText(*m_pStr);
  SetSel(0, -1);
  SendMessage(EM_SCROLLCARET, 0, 0);
  if (pPopup->IsRightToLeft())
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongW(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
  return TRUE;
}

// The object must therefore come from new, and after any call that can destroy the window no
// member may be touched. That is why other methods copy m_hWnd to a local and test it.
void CSolPopupMenuWnd::CInPlaceEditWnd::PostNcDestroy() { delete this; }

// Stores the text in the caller's string if the validator agrees, then asks the popup to close. A
// refused text leaves the string as it was, but the menu closes all the same.
void CSolPopupMenuWnd::CInPlaceEditWnd::Commit() {
  CString text;
  GetWindowText(text);
  const HWND hSelf = m_hWnd;
  const HWND hPopup = m_hWndPopup;
  // There is no earlier text to compare at this point, so the validator gets the final one as both
  // before and after.
  if (!m_pfnValidate || m_pfnValidate(*this, m_pCookie, text, text)) {
    if (!::IsWindow(hSelf)) return;
    m_nFlags |= 0x01;
    *m_pStr = text;
    if (m_pfnChange) m_pfnChange(*this, m_pCookie, text);
  }
  // Posted, not sent, so the popup closes after this handler has returned and the edit is not
  // destroyed while its own code runs.
  if (hPopup && ::IsWindow(hPopup)) ::PostMessageW(hPopup, WM_CANCELMODE, 0, 0);
}

// Lets the edit apply the key, then compares the texts and undoes a change that the validator
// refuses. With "12" and a refused "x", the text is briefly "12x" and returns to "12".
LRESULT CSolPopupMenuWnd::CInPlaceEditWnd::ValidatedInput(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND hSelf = m_hWnd;
  CString before;
  GetWindowText(before);
  int selStart = 0, selEnd = 0;
  GetSel(selStart, selEnd);
  // Drawn once the validator has spoken: a refused key never shows.
  ::SendMessageW(hSelf, WM_SETREDRAW, FALSE, 0);
  // Goes straight to the base, since this class's WindowProc would lead back here.
  const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
  if (!::IsWindow(hSelf)) return result;
  CString after;
  GetWindowText(after);
  // The validator is asked only when the text changed, so caret keys pass freely.
  if (m_pfnValidate && after != before && !m_pfnValidate(*this, m_pCookie, before, after)) {
    if (!::IsWindow(hSelf)) return result;
    SetWindowText(before);
    // The old selection returns too: if "b" in "abc" was selected and its replacement is refused,
    // "b" is selected again.
    SetSel(selStart, selEnd);
  }
  // An accepting validator may also have destroyed the window. Otherwise drawing must be switched
  // on again on both paths, or the edit would stay frozen.
  if (!::IsWindow(hSelf)) return result;
  ::SendMessageW(hSelf, WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(hSelf, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME | RDW_ERASE);
  return result;
}

// The caller's window procedure sees each message first, and a TRUE from it ends the handling with
// its lResult.
LRESULT CSolPopupMenuWnd::CInPlaceEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnWndProc) {
    LRESULT lResult = 0;
    if (m_pfnWndProc(lResult, message, wParam, lParam, *this, m_pCookie)) return lResult;
    // The callback may have destroyed the window, so nothing more is done with it then.
    if (!m_hWnd || !::IsWindow(m_hWnd)) return lResult;
  }
  switch (message) {
    // Leaves a border of 1 pixel at the left and top and 2 at the bottom: 100,50 to 180,70 becomes
    // a client area of 101,51 to 180,68. The check below keeps a very low edit from getting a
    // negative height.
    case WM_NCCALCSIZE: {
      auto* rc = reinterpret_cast<RECT*>(lParam);
      if (rc) {
        rc->left += 1;
        rc->top += 1;
        rc->bottom -= 2;
        if (rc->bottom < rc->top) rc->bottom = rc->top;
      }
      return 0;
    }
    // Fills only that border with the window colour; the client area is cut out of the clipping so
    // the text is not painted over.
    case WM_NCPAINT: {
      HDC hdc = ::GetWindowDC(m_hWnd);
      if (!hdc) return 0;
      CRect rcWindow, rcClient;
      ::GetWindowRect(m_hWnd, &rcWindow);
      ::GetClientRect(m_hWnd, &rcClient);
      ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rcClient), 2);
      // A window DC counts from the window's corner, so the client rectangle is shifted by it.
      // This must come before rcWindow is moved to 0,0, which loses the offset.
      rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
      rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
      ::ExcludeClipRect(hdc, rcClient.left, rcClient.top, rcClient.right, rcClient.bottom);
      CSolPaintManager* pm = g_PaintManager.Get();
      HBRUSH hbr =
          ::CreateSolidBrush(pm ? pm->GetColor(COLOR_WINDOW, nullptr, 0) : ::GetSysColor(COLOR_WINDOW));
      ::FillRect(hdc, &rcWindow, hbr);
      ::DeleteObject(hbr);
      ::ReleaseDC(m_hWnd, hdc);
      return 0;
    }
    // Claims the keys, Tab included, so dialog keyboard handling does not take them from the edit.
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTMESSAGE | DLGC_WANTTAB;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        // Back to the menu: the popup takes the focus (the edit hides then and gets the
        // text back) and its item is current again.
        CSolPopupMenuWnd* pPopup = dynamic_cast<CSolPopupMenuWnd*>(CWnd::FromHandlePermanent(m_hWndPopup));
        if (m_hWndPopup && ::IsWindow(m_hWndPopup)) ::SetFocus(m_hWndPopup);
        if (pPopup && pPopup->IsWindowAlive()) {
          // Read before the item is released, because the same item is selected again afterwards.
          const int index = pPopup->GetCurIndex();
          pPopup->ReleaseCurrentItem(FALSE);
          if (pPopup->IsWindowAlive()) pPopup->SelectItem(index, FALSE, TRUE, FALSE);
        }
        return 0;
      }
      if (wParam == VK_RETURN) {
        Commit();
        return 0;
      }
      if (wParam == VK_MENU) {
        if (m_hWndPopup && ::IsWindow(m_hWndPopup)) ::PostMessageW(m_hWndPopup, WM_CANCELMODE, 0, 0);
        return 0;
      }
      if (::GetKeyState(VK_MENU) < 0) break;
      // Key presses are validated as well as characters, since Delete changes the text without a
      // WM_CHAR.
      return ValidatedInput(message, wParam, lParam);
    case WM_CHAR:
      // Enter and Escape were handled as keys; their characters only beep.
      if (wParam == L'\r' || wParam == 27 || wParam == L'\n') return 0;
      if (::GetKeyState(VK_MENU) < 0) break;
      return ValidatedInput(message, wParam, lParam);
    case WM_CONTEXTMENU:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK:
      // Right clicks end here, so the edit's own context menu does not open over the popup.
      return 0;
    case WM_KILLFOCUS: {
      // The base handles the loss of focus first; then the edit hides and drops uncommitted
      // typing. If the string is "10" and "105" was typed, the edit holds "10" again.
      const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      if (!m_hWnd || !::IsWindow(m_hWnd)) return r;
      ::ShowWindow(m_hWnd, SW_HIDE);
      if (!(m_nFlags & 0x01) && m_pStr) SetWindowText(*m_pStr);
      return r;
    }
    default:
      // A failed registration yields 0, which equals WM_NULL, so 0 is ruled out.
      if (message == g_nMsgDeleteSelection && message != 0) {
        int selStart = 0, selEnd = 0;
        GetSel(selStart, selEnd);
        // Without a selection the character after the caret is taken, as the Delete key does: with
        // the caret at 2 in "abcd", "c" goes and "abd" remains.
        if (selStart == selEnd) SetSel(selStart, selStart + 1);
        ReplaceSel(L"", TRUE);
        return 0;
      }
      if (message == g_nMsgSelectAll && message != 0) {
        SetSel(0, -1);
        return 0;
      }
      break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}
