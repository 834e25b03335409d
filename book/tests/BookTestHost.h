// A host window for book tests: it records the book's notifications (answering the scroll
// queries with 0) and has a client area of the size asked.
#pragma once

#include <utility>
#include <vector>

#include "book/CPDFBookView.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"

using Notifications = std::vector<std::pair<WPARAM, LPARAM>>;

// What the hosts made by MakeBookTestHost were told, in order.
inline Notifications& HostNotifications() {
  static Notifications notifications;
  return notifications;
}

inline LRESULT CALLBACK BookTestHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBookNotifyMessage) {
    if (wParam != kBookQueryScrollX && wParam != kBookQueryScrollY)
      HostNotifications().push_back({wParam, lParam});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A popup window of width x height (a popup's client area is the whole window).
inline HWND MakeBookTestHost(int width, int height, bool visible = false) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BookTestHostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KaviroBookTestHost";
    RegisterClassW(&wc);
    registered = true;
  }
  return CreateWindowExW(0, L"KaviroBookTestHost", L"", WS_POPUP | (visible ? WS_VISIBLE : 0), 0, 0, width,
                         height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// GDI+ for the book's painting, started once for the test program.
inline void StartGdiplusOnce() {
  static ULONG_PTR token = 0;
  if (token) return;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
}
