// Time to the first painted page (windows build, under Wine): a small host that opens FILE in a
// book attached to its window, paints until page 1's image has been painted, prints the parts
// (open, post-open setup, render, paint, in ms since the process started) and exits. run.py
// times whole processes against mutool drawing the same page natively.
//
//   wine bench_book_first_page.exe FILE|URL
//   wine bench_book_first_page.exe FILE --scroll
// With --scroll: one column at 100 %, scrolled from the first page to the last in 25 jumps
// without waiting for the workers; prints the workers started, the page images made, the
// requests cancelled and the working set before and after.
#include "bench/book/BookBenchHost.h"

#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

#include "bench/BenchTiming.h"
#include "book/BookInternals.h"
#include "book/BookRenderHost.h"
#include "book/CPDFBook.h"
#include "book/cache/CPageImageCache.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PageImageRequest.h"

namespace {

double workingSetMB() {
  PROCESS_MEMORY_COUNTERS pmc = {};
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
  return pmc.WorkingSetSize / 1048576.0;
}

// Scrolls a one-column view over the whole book in 25 jumps, painting after each without
// waiting for the workers.
int scroll(CPDFBook* book, HWND host) {
  double before = workingSetMB();
  Internals(book).viewMode = 3;
  Internals(book).deferRendering = 1;
  Internals(book).backgroundRendering = 1;
  book->LayoutPages(Internals(book).view);
  HDC dc = GetDC(host);
  RECT client;
  GetClientRect(host, &client);
  int jumps = 25, step = book->pageCount / jumps;
  for (int j = 0; j < jumps; ++j) {
    // As the host's scroll does: the position, then the current page.
    RECT r = book->GetPageLayoutRect(1 + j * step);
    Internals(book).view->cachedScrollY = r.top;
    Internals(book).currentPage = 1 + j * step;
    book->Draw(dc, &client);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  book->WaitRenderIdle();
  ReleaseDC(host, dc);
  long added = book->pageImageCache->GetCount();
  printf(
      "pages %d, workers started %d, page images held %ld (%.1f MB charged), working set %.1f MB before, "
      "%.1f MB after\n",
      book->pageCount, book->RenderPipeline()->queue.GetStartedCount(), added,
      book->pageImageCache->GetByteTotal() / 1048576.0, before, workingSetMB());
  return 0;
}

// Milliseconds from the process's creation to now: what starting it took before wmain ran.
double msSinceProcessCreation() {
  FILETIME created, exited, kernel, user, now;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  GetSystemTimeAsFileTime(&now);
  auto ticks = [](const FILETIME& t) {
    return ((unsigned long long)t.dwHighDateTime << 32) | t.dwLowDateTime;
  };
  return (double)(long long)(ticks(now) - ticks(created)) / 10000.0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  auto t0 = std::chrono::steady_clock::now();
  const double started = msSinceProcessCreation();
  if (argc < 2) {
    fprintf(stderr, "usage: bench_book_first_page FILE\n");
    return 2;
  }
  ULONG_PTR token = startBookBench();
  HWND host = makeBookBenchHost(L"KaviroFirstPageBench", L"first page");
  double ready = Ms(t0);

  CPDFBook* book = CPDFBook::Create();
  Internals(book).noLastSettings = 1;
  // An address is opened as the reader opens a textbook from its server: read by ranges, page 1
  // first (fast-open level 2), the download behind it.
  const bool remote = wcsncmp(argv[1], L"http", 4) == 0;
  if (!(remote ? book->OpenURL(argv[1], nullptr, false, L"", nullptr, 2, 2) : book->Open(argv[1]))) {
    fprintf(stderr, "cannot open\n");
    return 1;
  }
  double opened = Ms(t0);
  Internals(book).view->host = host;
  Internals(book).viewMode = 1;
  book->AttachView(Internals(book).view, 1);
  Internals(book).deferRendering = 0;  // the first paint renders its page itself
  book->LayoutPages(Internals(book).view);
  double setUp = Ms(t0);

  if (argc > 2 && std::wstring(argv[2]) == L"--scroll") {
    Internals(book).view->cachedScrollX = 0;
    int rc = scroll(book, host);
    delete book;
    return rc;
  }
  PageImage* image = book->RenderPageImage(PageImageRequest::Page(1));
  double rendered = Ms(t0);
  HDC dc = GetDC(host);
  RECT client;
  GetClientRect(host, &client);
  book->Draw(dc, &client);
  GdiFlush();
  ReleaseDC(host, dc);
  double painted = Ms(t0);
  auto closing = std::chrono::steady_clock::now();
  delete book;
  DestroyWindow(host);
  Gdiplus::GdiplusShutdown(token);
  printf(
      "process start %.1f, ready %.1f open %.1f setup %.1f render %.1f paint %.1f total %.1f ms (page %s), "
      "closing %.1f ms\n",
      started, ready, opened - ready, setUp - opened, rendered - setUp, painted - rendered, painted,
      image ? "drawn" : "missing", Ms(closing));
  fflush(stdout);
  return image ? 0 : 1;
}
