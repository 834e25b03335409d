#pragma once
// Shared by the windows benchmarks: what waits in the thread's queue, dispatched.
#include <windows.h>

inline void PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}
