// The mix-in through which toolkit windows take the mouse capture, so that a window that
// must not (or a test) can say how.
#pragma once

#include <windows.h>

class CSolMouseCaptureSink {
public:
  virtual ~CSolMouseCaptureSink() = default;
  virtual void SetCapture(HWND hWnd) { ::SetCapture(hWnd); }
  static HWND GetCapture() { return ::GetCapture(); }
  static void ReleaseCapture() { ::ReleaseCapture(); }
};
