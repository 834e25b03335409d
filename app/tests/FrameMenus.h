// The state of a frame's menu item as the user would find it: the frame updates the popup
// that holds the item, as when it opens, before the state is read.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CWnd.h"

// MF_CHECKED, MF_GRAYED and the like; UINT(-1) when no popup of the menu bar holds the item.
inline UINT FrameMenuState(CWnd* frame, UINT id) {
  HMENU bar = ::GetMenu(frame->m_hWnd);
  for (int i = 0; bar && i < ::GetMenuItemCount(bar); ++i) {
    HMENU popup = ::GetSubMenu(bar, i);
    if (!popup || ::GetMenuState(popup, id, MF_BYCOMMAND) == UINT(-1)) continue;
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(i, FALSE));
    return ::GetMenuState(popup, id, MF_BYCOMMAND);
  }
  return UINT(-1);
}
