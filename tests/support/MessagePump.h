#pragma once
// What waits in the thread's queue, dispatched (windows tests and benchmarks).
#include <windows.h>

inline void PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}
