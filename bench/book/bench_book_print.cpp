// A corpus page with transparency printed at 1200 dpi (windows build, under Wine). The test
// printer's device context gives the geometry; the drawing goes to a small memory device context,
// so that no sheet of 1200 dpi PostScript is made. Reports how often raster patches were rendered
// and at which resolution, beside the enclosing areas the page's vector pass left (each should
// be rendered once, at 400 dpi), and the print's time.
//
//   wine bench_book_print.exe FILE.pdf PAGE
#include "bench/book/BookBenchHost.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/engine/CMyPDF.h"
#include "book/output/PrintPlacement.h"
#include "book/output/PrintRasterAreas.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "platform/mfc/gdi/CDC.h"

namespace {

const wchar_t* const kPrinter = L"Kaviro Test PostScript";
const int kDpi = 1200;

std::wstring wide(const char* s) {
  std::wstring out;
  for (; *s; ++s) out += static_cast<wchar_t>(static_cast<unsigned char>(*s));
  return out;
}

HDC printerDC() {
  DEVMODEW mode = {};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PRINTQUALITY | DM_YRESOLUTION | DM_PAPERSIZE | DM_ORIENTATION;
  mode.dmPrintQuality = kDpi;
  mode.dmYResolution = kDpi;
  mode.dmPaperSize = DMPAPER_A4;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  return CreateDCW(L"WINSPOOL", kPrinter, nullptr, &mode);
}

// The enclosing areas the vector pass leaves at actual size: what the book's walk renders.
size_t enclosingAreas(CPDFBook* book, HDC out, int page) {
  GpGraphics* g = nullptr;
  if (gdip::GdipCreateFromHDC(out, &g) != Gdiplus::Ok || !g) return 0;
  std::vector<SliceRect> found;
  BookPageRender render;
  render.page = page;
  render.dpi = kDpi;
  render.rotation = 0;
  render.annotMode = -1;
  book->pdf->RenderForPrint(render, g, 3, nullptr, &found);
  gdip::GdipDeleteGraphics(g);
  std::vector<PrintRect> areas;
  for (const SliceRect& r : found) areas.push_back({r.left, r.top, r.right, r.bottom});
  MergePrintRasterAreas(&areas);
  return PlanPrintPatches(areas).size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_book_print FILE.pdf PAGE\n");
    return 2;
  }
  ULONG_PTR token = startBookBench();
  const int page = atoi(argv[2]);
  HDC printer = printerDC();
  if (!printer) {
    printf("no test printer \"Kaviro Test PostScript\" in this prefix (tools/wine-prefix adds it)\n");
    return 0;
  }
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP sheet = CreateCompatibleBitmap(screen, 64, 64);
  HGDIOBJ old = SelectObject(memory, sheet);
  ReleaseDC(nullptr, screen);

  CPDFBook* book = CPDFBook::Create();
  Internals(book).noLastSettings = 1;
  if (book->Open(wide(argv[1]).c_str()) != 1) {
    fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  const size_t areas = enclosingAreas(book, memory, page);
  CDC dc;
  dc.Attach(memory);
  dc.m_hAttribDC = printer;
  const auto start = std::chrono::steady_clock::now();
  const int answer = book->PrintPage(&dc, page, 0, 0, 0, 0, 300);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  dc.m_hAttribDC = nullptr;
  dc.Detach();
  const int renders = Internals(book).printPatchRenders;
  const float patchDpi = Internals(book).printPatchDpi;
  printf(
      "page %d at %d dpi: printed %d in %.0f ms; %zu enclosing areas, %d patch renders, at most %.0f dpi\n",
      page, kDpi, answer, ms, areas, renders, patchDpi);
  const bool ok = answer == 1 && areas > 0 && static_cast<size_t>(renders) == areas && patchDpi <= 400.5f &&
                  patchDpi >= 399.5f;
  delete book;
  SelectObject(memory, old);
  DeleteObject(sheet);
  DeleteDC(memory);
  DeleteDC(printer);
  Gdiplus::GdiplusShutdown(token);
  printf("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
  return ok ? 0 : 1;
}
