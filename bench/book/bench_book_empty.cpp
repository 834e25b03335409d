// The bare cost of a Wine process, for bench_book_first_page's whole-process figure to be read
// against (windows build, run by run_first_page.py). It links none of our code.
//
//   wine bench_book_empty.exe            starts and exits: what any program pays under Wine
//   wine bench_book_empty.exe --window   also starts GDI+ and shows a 1000 x 900 window as
//                                        bench_book_first_page's host, fills it, then exits
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || wcscmp(argv[1], L"--window") != 0) return 0;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroEmptyBench";
  RegisterClassW(&wc);
  HWND host = CreateWindowW(wc.lpszClassName, L"empty", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 900,
                            nullptr, nullptr, wc.hInstance, nullptr);
  HDC dc = GetDC(host);
  RECT client;
  GetClientRect(host, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  GdiFlush();
  ReleaseDC(host, dc);
  DestroyWindow(host);
  Gdiplus::GdiplusShutdown(token);
  return 0;
}
