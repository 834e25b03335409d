// A highlight over a page of text (windows build, under Wine): an A4 page of 50 lines of
// Helvetica, a highlight of 200 quads (four runs a line) open in a book. Times, as medians of
// ROUNDS rounds, the highlight's DrawToImage into a 300-dpi A4 24-bit page image (the blend of
// every band into the page) and its screen Draw at zoom 100 % onto a page-sized device
// context (the AND mask of every band). Writes the page to FILE first, so that highlight.sh can
// time `mutool draw -r 300` of the same page in the same run.
//
//   wine bench_highlight.exe FILE [ROUNDS]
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
#include "annotations/CTavroHighlightAnnot.h"
#include "annotations/TextMarkupParts.h"
#include "bench/book/BookBenchHost.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "services/settings/ViewerPreferences.h"

namespace {

const int kLines = 50, kRunsPerLine = 4;
const double kPageWidth = 595, kPageHeight = 842, kLineStep = 15, kTop = 800, kSize = 11;

std::string fixture() {
  std::string content = "BT /F1 11 Tf 15 TL 50 800 Td\n";
  for (int i = 0; i < kLines; ++i)
    content += "(Line " + std::to_string(i + 1) +
               " of the page: highlighted words run across the width of the text block here.) '\n";
  content += "ET";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R "
      ">> "
      ">> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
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
  if (argc < 2) {
    fprintf(stderr, "usage: bench_highlight FILE [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 20;
  ULONG_PTR token = startBookBench();
  CoInitialize(nullptr);
  g_viewerPreferences.DeviceResolution = 96;
  HWND host = makeBookBenchHost(L"KaviroHighlightBench", L"highlight");
  const std::string bytes = fixture();
  FILE* f = _wfopen(argv[1], L"wb");
  if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return 1;
  fclose(f);

  CPDFBook* book = CPDFBook::Create();
  Internals(book).noLastSettings = 1;
  if (!book->Open(argv[1])) {
    fprintf(stderr, "cannot open\n");
    return 1;
  }
  Internals(book).view->host = host;
  Internals(book).viewMode = 1;
  book->AttachView(Internals(book).view, 1);
  book->SetZoom(100);

  // Four runs a line, each a quarter of the text block, as a selection over words gives them.
  CTavroHighlightAnnot highlight(2);
  highlight.page = 1;
  bool first = true;
  for (int line = 0; line < kLines; ++line) {
    const double y = kTop - line * kLineStep - 0.2 * kSize;
    for (int run = 0; run < kRunsPerLine; ++run) {
      const CParallelogram q = {50 + run * 120.0, y, 0, kSize, 115, 0};
      highlight.quads.push_back(q);
      kv::annot::WidenBoxByQuad(&highlight, q, &first);
    }
  }
  highlight.markedText = L"(not asked of the text service)";

  const int width = (int)(kPageWidth * 300 / 72 + 0.5), height = (int)(kPageHeight * 300 / 72 + 0.5);
  Gdiplus::Bitmap page(width, height, PixelFormat24bppRGB);
  const float dpi = book->GetViewDpi();
  const int sw = (int)(kPageWidth * dpi / 72 + 0.5), sh = (int)(kPageHeight * dpi / 72 + 0.5);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, sw, sh);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::vector<double> blend, onScreen;
  for (int round = 0; round <= rounds; ++round) {
    {
      Gdiplus::Graphics g(&page);
      g.Clear(Gdiplus::Color(255, 255, 255, 255));
    }
    auto start = std::chrono::steady_clock::now();
    highlight.DrawToImage(book, &page);
    const double a = Ms(start);
    PatBlt(dc, 0, 0, sw, sh, WHITENESS);
    start = std::chrono::steady_clock::now();
    {
      Gdiplus::Graphics g(dc);
      g.SetPageUnit(Gdiplus::UnitPixel);
      g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
      highlight.Draw(book, &g, dpi);
    }
    const double b = Ms(start);
    if (round > 0) {  // the first round warms both
      blend.push_back(a);
      onScreen.push_back(b);
    }
  }
  printf("quads %zu, page image %d x %d at 300 dpi, screen %d x %d at %.0f dpi, rounds %d\n",
         highlight.quads.size(), width, height, sw, sh, dpi, rounds);
  printf("DrawToImage median %.3f ms\n", Median(blend));
  printf("Draw median %.3f ms (target under 5)\n", Median(onScreen));

  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  Internals(book).view->host = nullptr;
  delete book;
  DestroyWindow(host);
  CoUninitialize();
  Gdiplus::GdiplusShutdown(token);
  return 0;
}
