// bench_view_paint (windows build, under Wine and Xvfb; bench/app/run.py --paint runs it): the
// main view's paint from cached page images. The document template of Kaviro.exe (CQuorrelDoc,
// CMainFrame, CQuorrelView) is hosted in process, the main window maximised (1280 x 1024 on the
// benchmark's screen) and FILE opened. In each view mode (1 single page, 2 two pages, 3 one
// column, 4 two columns) at fit width, with PAGE at the top, the view paints until no render is
// asked for any more (the visible pages' images, and in the continuous modes the screen read
// ahead, are in the cache); then the view's OnDraw paints its whole client area into the window
// RUNS times. Printed: the median and the 90th percentile of one paint, against one frame at
// 60 Hz (16.7 ms). Then, in the same mode, paints with the view's eight page layers and with an
// empty stack take turns RUNS times each (the same load for both): their medians and the layers'
// share. Last, one mouse move routed through a tool that passes it on and the eight layers
// (the stack's loop alone, 100,000 times): microseconds per move.
//
//   bench_view_paint.exe FILE [PAGE [RUNS]]
//
//   bench_view_paint.exe --read-through FILE STEPS
// Reading through in process: one column at fit width, SB_PAGEDOWN STEPS times, each step
// painted until nothing more is asked for. Every tenth step prints the working set, the
// page-image caches' bytes, the recorded operator lists' bytes and the process's GDI objects
// (counted in Wine's handle table, where GetGuiResources answers 0), and the render workers
// started, stored and cancelled so far: what memory and objects a read-through holds and what
// renders it costs, step by step. With them the heaps' blocks in use and the free space inside
// the heaps (all of them, and the C run-time heap's share), beside the private, mapped and
// image memory: whether what grows is data kept or space the heaps cannot hand out again.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/QuorrelView.h"
#include "app/tests/TemplateHost.h"
#include "bench/BenchTiming.h"
#include "bench/app/ViewPaintTiming.h"
#include "book/BookInternals.h"
#include "book/BookRenderHost.h"
#include "book/CPDFBook.h"
#include "book/cache/CPageImageCache.h"
#include "book/engine/CMyPDF.h"
#include "layers/CLayerStack.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "platform/mfc/window/CPaintDC.h"
#include "tests/support/GdiObjectCount.h"
#include "tests/support/ProcessMemoryParts.h"

namespace {

class PaintHost : public templatehost::HostApp {
public:
  PaintHost() : HostApp(L"Kaviro Paint Benchmark", L"KaviroBench", L"ViewPaint") {}
  static void Pump() { templatehost::Pump(); }
};

// Paints until a paint asks for no render and the page-image cache no longer changes between
// paints: every image the view shows (and the screen it reads ahead) is then in the cache. (An
// idle paint may still start background jobs that find their images cached.) False when that
// never came.
bool settle(CQuorrelView* view) {
  CPDFBook* book = view->book;
  uint64_t bytes = ~0ull;
  int count = -1;
  for (int round = 0; round < 50; ++round) {
    PaintHost::Pump();
    book->WaitRenderIdle();
    PaintHost::Pump();
    TimedViewPaint(view);
    const uint64_t nowBytes = book->pageImageCache->GetByteTotal();
    const int nowCount = book->pageImageCache->GetCount();
    if (book->GetPaintRequestCount() == 0 && nowBytes == bytes && nowCount == count) return true;
    bytes = nowBytes;
    count = nowCount;
  }
  return false;
}

// Paints with the view's layers and with none, taking turns; prints both medians.
void compareLayers(CQuorrelView* view, int runs) {
  const std::vector<CLayerBase*> layers = view->stack.layers;
  std::vector<double> with, without;
  for (int i = 0; i < runs; ++i) {
    view->stack.layers = layers;
    with.push_back(TimedViewPaint(view));
    view->stack.layers.clear();
    without.push_back(TimedViewPaint(view));
  }
  view->stack.layers = layers;
  const double a = Median(with), b = Median(without);
  printf("             %zu layers: median %6.2f ms, none: %6.2f ms (layers %+.1f %%)\n", layers.size(), a, b,
         b > 0 ? (a - b) * 100.0 / b : 0.0);
}

// A tool that takes no move: every move goes on through all the layers.
class PassingTool : public CToolBase {
public:
  PassingTool() : CToolBase(nullptr, nullptr, 1) {}
  BOOL OnMouseMove(UINT, POINT) override { return FALSE; }
};

void timeMoveRouting(CQuorrelView* view) {
  PassingTool passing;
  CToolBase* saved = view->stack.tool;
  view->stack.tool = &passing;
  const int moves = 100000;
  int taken = 0;
  const auto begun = std::chrono::steady_clock::now();
  for (int i = 0; i < moves; ++i) taken += view->stack.OnMouseMove(0, POINT{i & 511, (i >> 9) & 511}) ? 1 : 0;
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun).count();
  view->stack.tool = saved;
  printf("one mouse move through a tool and %zu layers: %.3f us (%d taken)\n", view->stack.layers.size(),
         us / moves, taken);
}

void setLayout(CQuorrelView* view, int mode, int page) {
  CPDFBook* book = view->book;
  view->BeginLayoutChange();
  book->SetViewMode(mode);
  view->fitMode = 2;  // fit width
  view->EndLayoutChange();
  view->RelayoutKeepPage(-1);
  view->ScrollToPageTop(std::min(page, book->GetPageCount()));
}

int readThrough(CQuorrelView* view, int steps) {
  CPDFBook* book = view->book;
  setLayout(view, 3, 1);
  if (!settle(view)) return 1;
  unsigned long gdiLow = ~0ul, gdiHigh = 0;
  double highest = 0;
  for (int step = 1; step <= steps; ++step) {
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    if (!settle(view)) {
      fprintf(stderr, "step %d never settled\n", step);
      return 1;
    }
    PROCESS_MEMORY_COUNTERS_EX memory = {sizeof(memory)};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof(memory));
    const unsigned long gdi = GdiObjectCount();
    highest = std::max(highest, memory.WorkingSetSize / 1048576.0);
    // The first steps fill the caches; from then on nothing may grow with the pages read.
    if (step > 10) gdiLow = std::min(gdiLow, gdi), gdiHigh = std::max(gdiHigh, gdi);
    XRefObjectCache* opLists = book->pdf->GetDocument()->getXRef()->opListCache;
    if (step % 10 == 0 || step == steps)
      printf(
          "step %3d (page %4d): working set %6.1f MB, page images %5.1f MB, overlays %5.1f MB, recorded "
          "operators %5.1f MB (%d pages), GDI objects %lu\n",
          step, book->GetCurrentPage(), memory.WorkingSetSize / 1048576.0,
          book->pageImageCache->GetByteTotal() / 1048576.0,
          Internals(book).overlayCache->GetByteTotal() / 1048576.0,
          opLists ? opLists->getCurrentBytes() / 1048576.0 : 0.0, opLists ? opLists->getCount() : 0, gdi);
    if (step % 10 == 0 || step == steps) {
      const ProcessMemoryParts parts = MeasureProcessMemory();
      printf(
          "          heaps: in use %.1f MB (%llu blocks), free inside %.1f MB of %.1f MB committed; private "
          "%.1f MB, mapped %.1f MB, "
          "images %.1f MB\n",
          parts.heapBusy / 1048576.0, parts.heapBlocks, parts.heapFree / 1048576.0,
          parts.heapCommitted / 1048576.0, parts.privateBytes / 1048576.0, parts.mappedBytes / 1048576.0,
          parts.imageBytes / 1048576.0);
      printf(
          "          of them the C run-time heap: in use %.1f MB, free inside %.1f MB of %.1f MB committed\n",
          parts.crtHeapBusy / 1048576.0, parts.crtHeapFree / 1048576.0, parts.crtHeapCommitted / 1048576.0);
      const RenderQueue& queue = book->RenderPipeline()->queue;
      printf("          workers started %d, ended with their image %d, cancelled %d\n",
             queue.GetStartedCount(), queue.GetStoredCount(), queue.GetCancelledCount());
    }

    fflush(stdout);
  }
  printf("highest working set %.1f MB; GDI objects after step 10: %lu to %lu\n", highest, gdiLow, gdiHigh);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool reading = argc > 3 && std::wstring(argv[1]) == L"--read-through";
  if (argc < 2 || (argc > 1 && std::wstring(argv[1]) == L"--read-through" && !reading)) {
    fprintf(stderr, "usage: bench_view_paint FILE [PAGE [RUNS]] | --read-through FILE STEPS\n");
    return 2;
  }
  const wchar_t* file = reading ? argv[2] : argv[1];
  const int top = !reading && argc > 2 ? std::max(_wtoi(argv[2]), 1) : 1;
  const int runs = !reading && argc > 3 ? std::max(_wtoi(argv[3]), 1) : 60;
  auto* app = new PaintHost;  // the application object lives as long as the process
  if (!app->Start()) {
    fprintf(stderr, "the main window did not start\n");
    return 1;
  }
  if (!app->OpenDocumentFile(file)) {
    fprintf(stderr, "cannot open the book\n");
    return 1;
  }
  app->Frame()->ShowWindow(SW_SHOWMAXIMIZED);
  PaintHost::Pump();
  CQuorrelView* view = app->View();
  CPDFBook* book = view->book;
  CRect client;
  view->GetClientRect(&client);
  printf("view %dx%d, %d pages\n", client.Width(), client.Height(), book->GetPageCount());
  if (reading) {
    const int rc = readThrough(view, std::max(_wtoi(argv[3]), 1));
    app->Frame()->DestroyWindow();
    PaintHost::Pump();
    return rc;
  }
  const char* names[] = {"", "single page", "two pages", "one column", "two columns"};
  int unsettled = 0;
  for (int mode = 1; mode <= 4; ++mode) {
    setLayout(view, mode, top);
    const bool settled = settle(view);
    if (!settled) ++unsettled;
    std::vector<double> ms;
    int asked = 0;
    for (int i = 0; i < runs; ++i) {
      ms.push_back(TimedViewPaint(view));
      if (book->GetPaintRequestCount() > 0) ++asked;
    }
    std::sort(ms.begin(), ms.end());
    printf(
        "%-12s zoom %3d %%: median %6.2f ms, 90th percentile %6.2f ms (a frame: 16.7 ms), %d images "
        "cached%s\n",
        names[mode], view->GetZoomPercent(), ms[ms.size() / 2], ms[ms.size() * 9 / 10],
        book->pageImageCache->GetCount(),
        !settled ? " (renders never settled)"
        : asked  ? " (some paints asked for renders)"
                 : "");
    compareLayers(view, runs);
    fflush(stdout);
  }
  timeMoveRouting(view);
  app->Frame()->DestroyWindow();
  PaintHost::Pump();
  return unsettled ? 1 : 0;
}
