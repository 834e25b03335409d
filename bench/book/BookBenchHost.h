#pragma once
// What the book's benchmarks do first: GDI+ started, the engine's process-wide set-up with its
// reports silenced, and for the ones that paint a visible 1000 x 900 host window.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"

// Returns the GDI+ token.
inline ULONG_PTR startBookBench() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  recordOsVersion();
  createRefCountLock();
  errorCallback = [](void*, int, int, const char*) {};
  return token;
}

inline LRESULT CALLBACK bookBenchHostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd, msg, wp, lp);
}

inline HWND makeBookBenchHost(const wchar_t* className, const wchar_t* title) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = bookBenchHostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  return CreateWindowW(className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 900, nullptr, nullptr,
                       wc.hInstance, nullptr);
}
