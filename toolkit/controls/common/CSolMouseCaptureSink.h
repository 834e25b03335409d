// The mix-in through which toolkit windows take the mouse capture, so that a window that
// must not (or a test) can say how.
#pragma once

#include <windows.h>

class CSolMouseCaptureSink {
public:
  virtual ~CSolMouseCaptureSink() = default;
  // Captures the mouse for hWnd; the window that held the capture before, as the system says.
  virtual HWND SetCapture(HWND hWnd) { return ::SetCapture(hWnd); }
  static HWND GetCapture() { return ::GetCapture(); }
  static void ReleaseCapture() { ::ReleaseCapture(); }
};
