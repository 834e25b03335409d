// What the menus need of a window's frame: its status line, its context-help mode and the idle
// processing of the thread. The bars, which know frames, install the services; without them
// (a program without bars) a status text goes to the top-level owner as WM_SETMESSAGESTRING, no
// frame is in help mode and the idle processing is the current thread's.
#pragma once

#include <windows.h>

// The message that shows a string id in a frame's status line, and its idle id.
constexpr UINT kWmSetMessageString = 0x0362;
constexpr UINT kIdleMessageId = 0xE001;

class CSolFrameServices {
public:
  virtual ~CSolFrameServices() = default;
  virtual void SetFrameStatusMessage(HWND hWnd, UINT nStringId) = 0;
  virtual BOOL IsFrameInHelpMode(HWND hWnd) = 0;
  virtual BOOL InvokeThreadOnIdle(LONG lCount) = 0;

  // The installed services (null: none). The installer keeps the object alive.
  static CSolFrameServices*& Installed();
};

// Shows the string of the id in the status line of the window's frame; nothing for a null or
// dead window.
void MenuFrameStatusMessage(HWND hWnd, UINT nStringId);
// TRUE when a frame of the window is in context-help mode.
BOOL IsMenuFrameInHelpMode(HWND hWnd);
// Runs the idle processing of the current thread with the count; TRUE when more idle work
// remains.
BOOL RunMenuThreadIdle(LONG lCount);
