/*
 * Turns an edit field's Enter key into a command message, handles the clipboard keys itself and
 * selects the leading part of the text on focus. Keys pass PreTranslateMessage first, where the
 * accelerator table has precedence over the clipboard keys; what is left reaches WindowProc.
 */
#include "reader/skin/CEditButton.h"

#include <string>

#include "platform/mfc/window/CFrameWnd.h"
#include "reader/rules/PopupRules.h"

CEditButton::CEditButton(CWnd* owner, int commandId) : m_owner(owner), m_commandId(commandId) {}

BOOL CEditButton::PreTranslateMessage(MSG* msg) {
  if (m_accel) {
    HWND target = m_owner && m_owner->m_hWnd ? m_owner->m_hWnd : ::GetParent(m_hWnd);
    if (target && ::TranslateAcceleratorW(target, m_accel, msg)) return TRUE;
  }
  // Only keys meant for this edit count. A handled key returns TRUE and is not dispatched further,
  // so it neither types a character nor acts twice.
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd) {
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    UINT command = 0;
    if (!ctrl && shift && msg->wParam == VK_INSERT) command = WM_PASTE;
    if (!ctrl && shift && msg->wParam == VK_DELETE) command = WM_CUT;
    if (ctrl && (msg->wParam == VK_INSERT || msg->wParam == 'C')) command = WM_COPY;
    if (ctrl && msg->wParam == 'V') command = WM_PASTE;
    if (ctrl && msg->wParam == 'X') command = WM_CUT;
    if (command) {
      SendMessage(command);
      return TRUE;
    }
  }
  return CSolEdit::PreTranslateMessage(msg);
}

LRESULT CEditButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      // The command is posted, not sent, so its handler runs after this key message is finished.
      // Without an owner window it goes to the parent frame, or else the parent, under the edit's
      // own control id.
      if (wParam == VK_RETURN) {
        if (m_owner && m_owner->m_hWnd) {
          m_owner->PostMessage(WM_COMMAND, WPARAM(m_commandId), LPARAM(m_hWnd));
        } else {
          CWnd* frame = GetParentFrame();
          HWND target = frame ? frame->m_hWnd : ::GetParent(m_hWnd);
          if (target) ::PostMessageW(target, WM_COMMAND, WPARAM(GetDlgCtrlID()), LPARAM(m_hWnd));
        }
      }
      break;
    case WM_LBUTTONDOWN:
      if (m_focusOnClick) {
        SetFocus();
        return 0;
      }
      break;
    // The base class handles the focus first, so the selection made here is the last. With "/" as
    // stop character, "12/240" gives the end 2 and SetSel(0, 2) marks "12"; a negative end changes
    // nothing.
    case WM_SETFOCUS: {
      const LRESULT result = CSolEdit::WindowProc(message, wParam, lParam);
      if (!m_focusOnClick && !m_stopChars.IsEmpty()) {
        CString text;
        GetWindowText(text);
        const int end =
            kv::reader::StopCharSelectionEnd(std::wstring(text.GetString(), text.GetLength()),
                                             std::wstring(m_stopChars.GetString(), m_stopChars.GetLength()));
        if (end >= 0) SetSel(0, end);
      }
      return result;
    }
    default:
      break;
  }
  return CSolEdit::WindowProc(message, wParam, lParam);
}
