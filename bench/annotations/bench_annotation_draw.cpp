// Drawing annotations from their cached appearance images (windows build, under Wine): a page
// of 500 annotations (a grid of 24-point squares, each with its own appearance) open in a book;
// every annotation obtains its image once, then 30 rounds each draw all 500 with the
// annotation's Draw onto a page-sized GDI+ bitmap and, in the same round, draw the same images
// with Graphics::DrawImage at the same places. Prints the median time of a round of each and
// their ratio, and the renders and render requests made while drawing (both must be 0).
//
//   wine bench_annotation_draw.exe [ROUNDS]
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "annotations/CTavroAnnotation.h"
#include "bench/book/BookBenchHost.h"
#include "bench/book/BookBenchOpen.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "services/settings/ViewerPreferences.h"

namespace {

const int kColumns = 25, kRows = 20, kCount = kColumns * kRows;

// Square i's box: 24-point squares every 30 points from (15, 15).
void boxOf(int i, double* box) {
  box[0] = 15 + 30 * (i % kColumns);
  box[1] = 15 + 30 * (i / kColumns);
  box[2] = box[0] + 24;
  box[3] = box[1] + 24;
}

// Page 800 x 1000 points; annotation i is object 5 + 2i, its appearance 6 + 2i.
std::string fixture() {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "", ""};
  std::string annots;
  for (int i = 0; i < kCount; ++i) {
    double b[4];
    boxOf(i, b);
    char rect[96];
    snprintf(rect, sizeof rect, "%g %g %g %g", b[0], b[1], b[2], b[3]);
    annots += std::to_string(5 + 2 * i) + " 0 R ";
    bodies.push_back("<< /Type /Annot /Subtype /Square /F 4 /Rect [" + std::string(rect) + "] /AP << /N " +
                     std::to_string(6 + 2 * i) + " 0 R >> >>");
    char content[96];
    snprintf(content, sizeof content, "%.3f 0.2 %.3f rg 0 0 24 24 re f 0 g 4 4 16 16 re S", (i % 7) / 7.0,
             (i % 11) / 11.0);
    const std::string data = content;
    bodies.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 24 24] /Length " +
                     std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
  }
  bodies[2] =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 1000] /Contents 4 0 R /Annots [" + annots + "] >>";
  bodies[3] = "<< /Length 0 >>\nstream\n\nendstream";
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f\r\n";
  for (size_t at : offsets) {
    char entry[32];
    snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", at);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 30;
  ULONG_PTR token = startBookBench();
  g_viewerPreferences.DeviceResolution = 96;
  HWND host = makeBookBenchHost(L"KaviroAnnotationDrawBench", L"annotations");

  wchar_t folder[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  swprintf(path, MAX_PATH, L"%lsbench-annotations-%lu.pdf", folder, GetCurrentProcessId());
  if (!writeBenchFile(path, fixture())) return 1;
  CPDFBook* book = openBenchBook(path, host, nullptr);
  if (!book) return 1;

  std::vector<std::unique_ptr<CTavroAnnotation>> annots;
  std::vector<Gdiplus::Bitmap*> images;
  std::vector<RECT> places;
  for (int i = 0; i < kCount; ++i) {
    auto a = std::make_unique<CTavroAnnotation>();
    a->objNum = 5 + 2 * i;
    a->page = 1;
    boxOf(i, a->box);
    Gdiplus::Bitmap* image = a->GetAppearanceImage(book, true, 100);
    if (!image) {
      fprintf(stderr, "annotation %d has no image\n", i);
      return 1;
    }
    images.push_back(image);
    RECT r = book->PageRectToImage(1, a->box, book->GetViewDpi());
    places.push_back(r);
    annots.push_back(std::move(a));
  }
  const int rendersBefore = book->GetAnnotLayerRenderCount();
  const int deferredBefore = book->GetDeferredAnnotRenders();

  const float dpi = book->GetViewDpi();
  Gdiplus::Bitmap page((int)(800 * dpi / 72), (int)(1000 * dpi / 72), PixelFormat32bppPARGB);
  Gdiplus::Graphics graphics(&page);
  graphics.SetPageUnit(Gdiplus::UnitPixel);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  std::vector<double> ours, plain;
  for (int round = 0; round <= rounds; ++round) {
    // The same interpolation for both: what the annotation's Draw sets around its image.
    auto start = std::chrono::steady_clock::now();
    for (auto& a : annots) a->Draw(book, &graphics, dpi);
    const double a = Ms(start);
    start = std::chrono::steady_clock::now();
    const Gdiplus::InterpolationMode previous = graphics.GetInterpolationMode();
    for (int i = 0; i < kCount; ++i) {
      graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
      const RECT& r = places[i];
      graphics.DrawImage(images[i], Gdiplus::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top), 0, 0,
                         (INT)images[i]->GetWidth(), (INT)images[i]->GetHeight(), Gdiplus::UnitPixel);
      graphics.SetInterpolationMode(previous);
    }
    const double b = Ms(start);
    if (round > 0) {  // the first round warms both
      ours.push_back(a);
      plain.push_back(b);
    }
  }
  const int renders = book->GetAnnotLayerRenderCount() - rendersBefore;
  const int requests = book->GetDeferredAnnotRenders() - deferredBefore + book->GetPendingRenderCount();
  const double mOurs = Median(ours), mPlain = Median(plain);
  printf("annotations %d, rounds %d\n", kCount, rounds);
  printf("Draw of every annotation   median %.3f ms a round\n", mOurs);
  printf("DrawImage of their images  median %.3f ms a round\n", mPlain);
  printf("ratio %.3f (target at most 1.2)\n", mPlain > 0 ? mOurs / mPlain : 0.0);
  printf("renders while drawing %d, render requests %d\n", renders, requests);

  annots.clear();
  closeBenchBook(book);
  DestroyWindow(host);
  DeleteFileW(path);
  Gdiplus::GdiplusShutdown(token);
  return renders == 0 && requests == 0 ? 0 : 1;
}
