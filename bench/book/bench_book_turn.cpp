// The repaint of one page-turn step (windows build, under Wine): a two-page spread of 450 x 600
// point pages at 100 % (96 dpi, 1200 x 800 pixels) in a 1280 x 1024 window with its page images
// in the cache, turned by the next command with no delay between steps, so that the turn takes
// its first full paint and its steps (the curl's geometry and the repaint of the union of the
// previous and new update rectangles, the turning page drawn from the cache) only. The time of
// a step is (turn - first paint) / steps over several turns, the painting of what lies under the
// turn at its start included; its median is compared with half the default PageTurnStepDelay,
// the pace a turn must keep. A frame is one step of the curl and the repaint after it, as the
// book times them; their median is compared with the floor, the two page images drawn plainly
// into the window once per frame, and with one frame at 60 Hz.
//
//   wine bench_book_turn.exe [STEPS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/book/BookBenchHost.h"
#include "book/BookInternals.h"
#include "book/BookPageImage.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PageImageRequest.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"

namespace {

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  int steps = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
  ULONG_PTR token = startBookBench();
  const int defaultDelay = g_viewerPreferences.PageTurnStepDelay;
  g_viewerPreferences.DeviceResolution = 96;
  g_viewerPreferences.PageTurnStep = steps;
  g_viewerPreferences.PageTurnStepDelay = 0;

  // Eight pages with some ink, so that the images are not blank.
  std::string kids;
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  for (int i = 0; i < 8; ++i) {
    kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 450 600] /Contents " +
                      std::to_string(4 + 2 * i) + " 0 R >>");
    objects.push_back(streamObject("0.2 0.4 0.8 rg 40 40 370 520 re f 1 g 80 80 290 440 re f"));
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 8 >>";
  char tempDir[MAX_PATH];
  GetTempPathA(MAX_PATH, tempDir);
  std::string path = std::string(tempDir) + "bench_book_turn.pdf";
  FILE* f = fopen(path.c_str(), "wb");
  std::string pdf = makePdf(objects);
  if (!f || fwrite(pdf.data(), 1, pdf.size(), f) != pdf.size()) return 1;
  fclose(f);

  CPDFBook* book = CPDFBook::Create();
  if (book->pdf->Open(wide(path).c_str(), nullptr, wide(tempDir).c_str(), 0) != 1) {
    fprintf(stderr, "the document did not open\n");
    return 1;
  }
  book->pageCount = book->pdf->GetPageCount();
  HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1024, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  Internals(book).view->host = host;
  Internals(book).viewMode = 2;
  Internals(book).startAtLeft = 1;
  Internals(book).readingOrderR2L = 0;
  Internals(book).pageTurnDir = 1;
  Internals(book).pageTurnMode = 2;
  book->SetZoom(100);
  for (int page = 1; page <= book->pageCount; ++page) book->RenderPageImage(PageImageRequest::Page(page));

  std::vector<double> perStep, frames;
  for (int turn = 0; turn < 3; ++turn) {
    book->GoToPage(1, true);
    HDC dc = GetDC(host);
    double t0 = nowMs();
    book->Draw(dc, nullptr);
    double firstPaint = nowMs() - t0;
    ReleaseDC(host, dc);
    t0 = nowMs();
    book->GoNextPage();
    double whole = nowMs() - t0;
    perStep.push_back(std::max(0.0, whole - firstPaint) / (steps + 1));
    frames.insert(frames.end(), Internals(book).turnFrameMs.begin(), Internals(book).turnFrameMs.end());
    printf("turn %d: first paint %.2f ms, turn %.2f ms, %.2f ms a step\n", turn + 1, firstPaint, whole,
           perStep.back());
  }
  std::sort(perStep.begin(), perStep.end());
  double median = perStep[perStep.size() / 2];
  printf("median step repaint %.2f ms; half the default step delay %.1f ms: %s\n", median, defaultDelay / 2.0,
         median <= defaultDelay / 2.0 ? "within" : "beyond");

  // The floor: the spread's two page images drawn plainly into the window, once per frame.
  std::vector<double> floorFrames;
  {
    book->GoToPage(1, true);
    int first = Internals(book).spreadFirstPage;
    HDC dc = GetDC(host);
    GpGraphics* graphics = nullptr;
    gdip::GdipCreateFromHDC(dc, &graphics);
    gdip::GdipSetPageUnit(graphics, Gdiplus::UnitPixel);
    for (int frame = 0; frame < 3 * (steps + 1); ++frame) {
      double t0 = nowMs();
      for (int page = first; page <= first + 1; ++page) {
        PageImage* image = book->FindPageImage(page);
        if (!image) continue;
        RECT r = book->GetPageLayoutRect(page);
        DrawBookImage(graphics, image, 0, r.left, r.top, image->GetWidth(), image->GetHeight());
        book->ReleasePageImage(image);
      }
      gdip::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
      GdiFlush();
      floorFrames.push_back(nowMs() - t0);
    }
    gdip::GdipDeleteGraphics(graphics);
    ReleaseDC(host, dc);
  }
  std::sort(floorFrames.begin(), floorFrames.end());
  double floorMedian = floorFrames[floorFrames.size() / 2];
  std::sort(frames.begin(), frames.end());
  double frameMedian = frames.empty() ? 0 : frames[frames.size() / 2];
  printf("floor (two page images drawn plainly) median %.2f ms a frame\n", floorMedian);
  printf(
      "turn frame (step and repaint) median %.2f ms over %zu frames, slowest %.2f ms; frame / floor %.2f "
      "(target 2); frame against one frame at 60 Hz (16.7 ms): %.2f\n",
      frameMedian, frames.size(), frames.empty() ? 0.0 : frames.back(),
      floorMedian > 0 ? frameMedian / floorMedian : 0.0, frameMedian / 16.7);
  printf("step with the turn's start shared out / floor %.2f\n",
         floorMedian > 0 ? median / floorMedian : 0.0);
  Internals(book).view->host = nullptr;
  delete book;
  DestroyWindow(host);
  remove(path.c_str());
  Gdiplus::GdiplusShutdown(token);
  return 0;
}
