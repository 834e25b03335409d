// Painting from cached page images (windows build, under Wine): a host window 1000 x 900 with
// FILE open in a book, in each view mode at one zoom: the visible pages are rendered first, then
// the book paints the whole client area into a memory DC 60 times; the median and the 90th
// percentile of one paint are printed. One frame at 60 Hz is 16.7 ms.
//
//   wine bench_book_paint.exe FILE [PAGE [ZOOM [PREFIX]]]
// PAGE (default 1) is the page shown at the top, ZOOM the percentage (default 100); with PREFIX
// each mode's last paint is saved as PREFIX-MODE.png, to be looked at.
#include "bench/book/BookBenchHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/cache/CPageImageCache.h"

namespace {

void pumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The memory DC's bitmap as a PNG file.
void save(HBITMAP bitmap, const std::wstring& path) {
  CLSID png;
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i)
    if (std::wstring(codecs[i].MimeType) == L"image/png") png = codecs[i].Clsid;
  Gdiplus::Bitmap image(bitmap, nullptr);
  image.Save(path.c_str(), &png, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_book_paint FILE [PAGE [ZOOM [PREFIX]]]\n");
    return 2;
  }
  int top = argc > 2 ? _wtoi(argv[2]) : 1;
  int zoom = argc > 3 ? _wtoi(argv[3]) : 100;
  ULONG_PTR token = startBookBench();
  HWND host = makeBookBenchHost(L"KaviroPaintBench", L"paint");

  CPDFBook* book = CPDFBook::Create();
  Internals(book).noLastSettings = 1;
  if (!book->Open(argv[1])) {
    fprintf(stderr, "cannot open\n");
    return 1;
  }
  Internals(book).view->host = host;
  Internals(book).viewMode = 1;
  book->AttachView(Internals(book).view, 1);
  RECT client;
  GetClientRect(host, &client);
  HDC windowDc = GetDC(host);
  HDC dc = CreateCompatibleDC(windowDc);
  HBITMAP bitmap = CreateCompatibleBitmap(windowDc, client.right, client.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const char* names[] = {"", "single page", "two pages", "one column", "two columns"};
  int failures = 0;
  for (int mode = 1; mode <= 4; ++mode) {
    Internals(book).viewMode = mode;
    Internals(book).deferRendering = 1;
    Internals(book).backgroundRendering = 1;
    Internals(book).currentPage = std::min(std::max(top, 1), book->pageCount);
    book->SetZoom(zoom);
    book->LayoutPages(Internals(book).view);
    RECT r = book->GetPageLayoutRect(Internals(book).currentPage);
    Internals(book).view->cachedScrollX = 0;
    Internals(book).view->cachedScrollY = mode >= 3 ? r.top : 0;
    // The first paints ask for the visible pages; the workers render them.
    for (int i = 0; i < 3; ++i) {
      book->Draw(dc, &client);
      book->WaitRenderIdle();
      pumpMessages();
    }
    std::vector<double> ms;
    for (int i = 0; i < 60; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      book->Draw(dc, &client);
      GdiFlush();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    int pending = book->GetPendingRenderCount();
    std::sort(ms.begin(), ms.end());
    printf("%-12s median %6.2f ms, 90th percentile %6.2f ms, %d images cached%s\n", names[mode],
           ms[ms.size() / 2], ms[ms.size() * 9 / 10], book->pageImageCache->GetCount(),
           pending ? " (renders still asked for)" : "");
    if (pending) ++failures;
    if (argc > 4) {
      SelectObject(dc, old);
      save(bitmap, std::wstring(argv[4]) + L"-" + std::to_wstring(mode) + L".png");
      SelectObject(dc, bitmap);
    }
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(host, windowDc);
  delete book;
  DestroyWindow(host);
  Gdiplus::GdiplusShutdown(token);
  return failures ? 1 : 0;
}
