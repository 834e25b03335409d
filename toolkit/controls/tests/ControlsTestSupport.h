// What the controls' Windows tests share: a top-most host window of a class of its own (a
// static host would be transparent to the pointer's hit test) attached to a CWnd, so that
// notifications reach its WindowProc and reflect to the controls; and a message pump that
// runs for a while.
#pragma once

#include <windows.h>

#include <chrono>

#include "platform/mfc/window/CWnd.h"

class TestHost : public CWnd {
public:
  explicit TestHost(DWORD dwExStyle = 0) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvControlsTestHost";
    ::RegisterClassW(&wc);
    HWND h = ::CreateWindowExW(WS_EX_TOPMOST | dwExStyle, L"KvControlsTestHost", L"", WS_POPUP | WS_VISIBLE,
                               100, 100, 600, 300, nullptr, nullptr, wc.hInstance, nullptr);
    SubclassWindow(h);
  }
  ~TestHost() override { DestroyWindow(); }
};

inline void PumpFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  }
}
