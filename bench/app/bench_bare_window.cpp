// The smallest program that does what the viewer's start-up ends with: a maximised top-level
// window that paints a bitmap of its client size in the viewer's grey. bench_app times it beside
// Kaviro.exe in the same run, so that what Wine itself costs to start a process and show a
// window can be told apart from what the viewer adds.
//
// Built twice: bench_bare_window.exe imports user32 and gdi32 only; bench_bare_window_imports.exe
// also imports a function of every system library Kaviro.exe imports (none is called), which
// measures what loading them costs.
#include <windows.h>

#ifdef KAVIRO_BARE_IMPORTS
// clang-format off
#include <objbase.h>
#include <gdiplus.h>
// clang-format on
#include <commctrl.h>
#include <commdlg.h>
#include <oleauto.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wininet.h>
#include <winspool.h>

// One function of each library, so that the loader maps them all; none of them is called.
void* volatile gImported[] = {
    reinterpret_cast<void*>(&Gdiplus::GdiplusStartup),
    reinterpret_cast<void*>(&CoInitialize),
    reinterpret_cast<void*>(&SysAllocString),
    reinterpret_cast<void*>(&SHGetFolderPathW),
    reinterpret_cast<void*>(&CommandLineToArgvW),
    reinterpret_cast<void*>(&InitCommonControls),
    reinterpret_cast<void*>(&GetOpenFileNameW),
    reinterpret_cast<void*>(&InternetOpenW),
    reinterpret_cast<void*>(&OpenPrinterW),
    reinterpret_cast<void*>(&GetFileVersionInfoSizeW),
    reinterpret_cast<void*>(&GetProcessMemoryInfo),
    reinterpret_cast<void*>(&RegOpenKeyExW),
};
#endif

namespace {

const wchar_t kClassName[] = L"KaviroBareWindow";

void paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  if (width > 0 && height > 0) {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
      auto* pixel = static_cast<DWORD*>(bits);
      for (long long i = 0, n = (long long)width * height; i < n; ++i) pixel[i] = 0x777777;
      HDC memory = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(memory, bitmap);
      BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteDC(memory);
      DeleteObject(bitmap);
    }
  }
  EndPaint(window, &ps);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.lpszClassName = kClassName;
  if (!RegisterClassW(&wc)) return 1;
  HWND window = CreateWindowExW(0, kClassName, L"Bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWMAXIMIZED);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
