// What the resizable dialog needs of the toolkit's control bars, which lie above the
// controls: whether a window is a bar (or an auto-hide slider), the bars inside a window
// seeing its messages first, and their idle command updates. The bars install an
// implementation; without one a dialog has no bars to route to.
#pragma once

#include <windows.h>

class CWnd;

class CSolControlBarRouting {
public:
  virtual ~CSolControlBarRouting() = default;
  // pWnd is a toolkit control bar or an auto-hide slider.
  virtual BOOL IsControlBarWindow(CWnd* pWnd) = 0;
  // The control bars among pWnd's children see the message first; TRUE: consumed.
  virtual BOOL ChildBarsPreTranslateMessage(CWnd* pWnd, MSG* pMsg) = 0;
  // The control bars among pWnd's children update their commands' states.
  virtual void ChildBarsIdleUpdate(CWnd* pWnd, BOOL bDisableIfNoHandler) = 0;

  // The installed routing (null: none). The installer keeps the object alive.
  static CSolControlBarRouting*& Installed();
};
