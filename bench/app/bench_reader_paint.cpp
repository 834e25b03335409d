// bench_reader_paint (windows build, under Wine and Xvfb): the reader's page window beside the
// main view over one book at one zoom. Kaviro.exe's document template is hosted in process and
// FILE opened maximised; a popup of the view's client size holds a reader page window
// (CFullScreenWnd) over the same book. In the single-page layout at the view's fit width, with
// PAGE at the top of both, the two windows repaint their whole client areas from cached page
// images, taking turns RUNS times (the book's host handed to each before its paint): the medians
// and their ratio, page window over main view (target at most 1.1). Then the page window is
// scrolled down by 20 pixels: the area its paint covered beside its client area (only the strip
// that came into view is painted). Last, RUNS plain mouse moves over the page window's page (the
// hand: its layers and the book's pointer cursor): their median in microseconds (target under
// 300).
//
//   bench_reader_paint.exe FILE [PAGE [RUNS]]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/QuorrelView.h"
#include "app/tests/TemplateHost.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "platform/mfc/base/AfxApp.h"
#include "reader/CFullScreenWnd.h"

namespace {

class PaintHost : public templatehost::HostApp {
public:
  PaintHost() : HostApp(L"Kaviro Reader Paint Benchmark", L"KaviroBench", L"ReaderPaint") {}
};

// A repaint of the window's whole client area (no erase), in milliseconds.
double timedRepaint(CWnd* window) {
  const auto begun = std::chrono::steady_clock::now();
  window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ::GdiFlush();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Repaints the window until its paints ask for no render: what it shows is cached.
bool settle(CPDFBook* book, CWnd* window) {
  for (int round = 0; round < 50; ++round) {
    templatehost::Pump();
    book->WaitRenderIdle();
    templatehost::Pump();
    timedRepaint(window);
    if (book->GetPaintRequestCount() == 0) return true;
  }
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_reader_paint FILE [PAGE [RUNS]]\n");
    return 2;
  }
  const int top = argc > 2 ? std::max(_wtoi(argv[2]), 1) : 1;
  const int runs = argc > 3 ? std::max(_wtoi(argv[3]), 1) : 60;
  auto* app = new PaintHost;  // the application object lives as long as the process
  if (!app->Start() || !app->OpenDocumentFile(argv[1])) {
    fprintf(stderr, "the main window or the book did not open\n");
    return 1;
  }
  app->Frame()->ShowWindow(SW_SHOWMAXIMIZED);
  templatehost::Pump();
  CQuorrelView* view = app->View();
  CPDFBook* book = view->book;
  CPDFBookView* bookView = book ? book->GetBookView() : nullptr;
  if (!book || !bookView || !book->IsOpen()) return 1;

  // The main view: single pages at fit width, the page at the top.
  view->BeginLayoutChange();
  book->SetViewMode(1);
  view->fitMode = 2;
  view->EndLayoutChange();
  view->RelayoutKeepPage(-1);
  view->ScrollToPageTop(std::min(top, book->GetPageCount()));
  const int zoom = view->GetZoomPercent();
  CRect client;
  view->GetClientRect(&client);

  // The page window over the same book, at the same size, zoom and place.
  CWnd popup;
  popup.CreateEx(0, ::AfxRegisterWndClass(0), L"reader", WS_POPUP | WS_VISIBLE, 0, 0, client.Width(),
                 client.Height(), nullptr, nullptr);
  auto* reader = new CFullScreenWnd;
  reader->frameMode = 0;
  if (!reader->CreatePageWindow(&popup, CRect(0, 0, client.Width(), client.Height()), 0xE900)) return 1;
  reader->SetBook(book);
  if (book->GetPageTurnMode()) book->TogglePageTurnMode();
  reader->ZoomTo(zoom);
  const POINT scroll = {view->GetDeviceScrollPosition().x, view->GetDeviceScrollPosition().y};
  reader->ScrollTo(scroll.x, scroll.y);
  printf("view %dx%d, zoom %d %% (page window %d %%), page %d of %d\n", client.Width(), client.Height(), zoom,
         reader->GetZoomPercent(), top, book->GetPageCount());

  auto hostView = [&] { bookView->host = view->m_hWnd; };
  auto hostReader = [&] { bookView->host = reader->m_hWnd; };
  hostView();
  const bool viewSettled = settle(book, view);
  hostReader();
  const bool readerSettled = settle(book, reader);
  std::vector<double> viewMs, readerMs;
  for (int i = 0; i < runs; ++i) {
    hostView();
    viewMs.push_back(timedRepaint(view));
    hostReader();
    readerMs.push_back(timedRepaint(reader));
  }
  const double a = median(viewMs), b = median(readerMs);
  printf(
      "whole repaint: main view median %.2f ms, page window median %.2f ms: ratio %.3f (target <= 1.1)%s\n",
      a, b, a > 0 ? b / a : 0.0, viewSettled && readerSettled ? "" : " (renders never settled)");

  // The strip is measured with the pixels moved; Windows 6.1 (this system when it says so)
  // repaints whole instead.
  hostReader();
  const bool repaints = reader->repaintOnScroll;
  reader->repaintOnScroll = false;
  reader->UpdateWindow();
  reader->ScrollTo(reader->scrollX, reader->scrollY + 20);
  reader->UpdateWindow();
  printf("a 20-pixel scroll painted %lld of %lld pixels%s\n", reader->lastPaintArea,
         1LL * client.Width() * client.Height(),
         repaints ? " (this system says Windows 6.1: there the window repaints whole)" : "");
  reader->repaintOnScroll = repaints;

  std::vector<double> moves;
  for (int i = 0; i < runs * 10; ++i) {
    const LPARAM at = MAKELPARAM(client.Width() / 3 + (i * 7) % 200, client.Height() / 3 + (i * 13) % 200);
    const auto begun = std::chrono::steady_clock::now();
    reader->SendMessage(WM_MOUSEMOVE, 0, at);
    moves.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun).count());
  }
  printf("a plain mouse move: median %.1f us (target < 300 us)\n", median(moves));
  fflush(stdout);

  reader->DestroyWindow();
  delete reader;
  popup.DestroyWindow();
  bookView->host = view->m_hWnd;
  app->Frame()->DestroyWindow();
  templatehost::Pump();
  return 0;
}
