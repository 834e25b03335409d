// The resizable dialog's system menu is a toolkit popup menu. The dialog layers lie below the
// popup menus, so they reach them through this interface, which the controls fill at start-up;
// until then the dialogs keep the system's own menu handling (TrackSystemMenu answers FALSE).
#pragma once

#include <windows.h>

class CWnd;

class CSolSystemMenuPopups {
public:
  virtual ~CSolSystemMenuPopups() = default;
  // Whether a toolkit popup menu is being tracked, and cancelling it.
  virtual BOOL IsMenuTracking() = 0;
  virtual void CancelMenuTracking() = 0;
  // The popup's shadow width, by which a right-to-left menu is moved.
  virtual int GetShadowSize() = 0;
  // Fills a toolkit popup menu owned by pOwner from hSysMenu (top level, command manager on)
  // and tracks it at (x, y) with the flags, an empty exclusion rectangle at that point. FALSE
  // when the menu could not be made, filled or tracked; the popup is gone then.
  virtual BOOL TrackSystemMenu(CWnd* pOwner, HMENU hSysMenu, UINT nFlags, int x, int y) = 0;

  // The installed popups (null: none). The installer keeps the object alive.
  static CSolSystemMenuPopups*& Installed();
};

// The dialogs' background brush: a solid brush of the paint manager's colour 1000, one for
// the process, made again when that colour changes.
HBRUSH SolGetDialogBackgroundBrush();
