#pragma once
// The set-up of the benchmarks that paint a page with a layer over it: COM and GDI+ started, the
// engine's reports silenced, the screen at 96 dpi, a visible popup host of the given size, and the
// book written to a file of the benchmark's and opened in it with the factory's managers. Torn
// down in the opposite order when it goes away.
#include <windows.h>

#include <string>

#include "bench/book/BookBenchHost.h"
#include "bench/book/BookBenchOpen.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "services/settings/ViewerPreferences.h"

struct LayerBenchHost {
  explicit LayerBenchHost(const wchar_t* appName) : app(appName) {
    token = startBookBench();
    g_viewerPreferences.DeviceResolution = 96;
  }
  ~LayerBenchHost() {
    closeBenchBook(book);
    if (host.GetSafeHwnd()) host.DestroyWindow();
    Gdiplus::GdiplusShutdown(token);
  }
  LayerBenchHost(const LayerBenchHost&) = delete;
  LayerBenchHost& operator=(const LayerBenchHost&) = delete;

  // False when the window, the file or the book cannot be made.
  bool Open(const wchar_t* title, int width, int height, const std::wstring& path, const std::string& bytes,
            BookManagerFactory* factory) {
    if (!host.CreateEx(0, nullptr, title, WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr))
      return false;
    if (!writeBenchFile(path, bytes)) return false;
    book = openBenchBook(path, host.m_hWnd, factory);
    return book != nullptr;
  }

  struct ComStart {
    ComStart() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  } com;  // first: the application object and the book come after it
  CWinApp app;
  ULONG_PTR token = 0;
  CWnd host;
  CPDFBook* book = nullptr;
};
