// The widget layer's tint (windows build, under Wine): a page of 500 text fields open in a book
// over a 1280 x 1024 window at 100 %, the book's form-field model and annotation editor bound,
// the widget layer over it. The view's paint (the book's paint of the page from its cached image
// and the layer's paint) into a 1280 x 1024 memory bitmap, with the fields tinted (code 248
// with 1) and with the tint off (0), taking turns; and the layer's paint alone both ways.
// Target: the paint with the tint within 1.3 times the paint without.
//
//   wine bench_widget_layer.exe FOLDER [ROUNDS]
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "bench/BenchTiming.h"
#include "bench/book/LayerBenchHost.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "forms/BookFormFieldModel.h"
#include "forms/CLayerWidget.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"

namespace {

const int kFields = 500, kWidth = 1280, kHeight = 1024;

std::string makePage() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.stream(4, "", "0.2 0.2 0.2 rg BT /F1 9 Tf 20 770 Td (Five hundred fields) Tj ET");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string annots;
  for (int i = 0; i < kFields; ++i) {
    const double x = 20 + 28 * (i % 20), y = 40 + 28 * (i / 20);
    char text[256];
    // Every fifth field is required (the other tint).
    snprintf(text, sizeof text,
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f%d) /Ff %d /Rect [%g %g %g %g] /F 4 "
             "/DA (/Helv 8 Tf 0 g) >>",
             i, i % 5 == 0 ? 2 : 0, x, y, x + 24, y + 20);
    f.object(10 + i, text);
    annots += std::to_string(10 + i) + " 0 R ";
  }
  f.object(5, "<< /Fields [" + annots + "] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 6 0 R >> >> >>");
  f.object(
      3,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 6 "
      "0 R >> >> /Annots [" +
          annots + "] >>");
  return f.finishClassic("/Root 1 0 R");
}

struct Factory : BookManagerFactory {
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
  CFormFieldModel* CreateFormModel() override { return new BookFormFieldModel(true); }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_widget_layer FOLDER [ROUNDS]\n");
    return 2;
  }
  const std::wstring folder = argv[1];
  const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 40;
  LayerBenchHost bench(L"Kaviro Widget Layer Bench");
  static Factory factory;
  if (!bench.Open(L"widget layer", kWidth, kHeight, folder + L"\\fields.pdf", makePage(), &factory)) return 1;
  CPDFBook* book = bench.book;
  CWnd& host = bench.host;
  auto* layer = new CLayerWidget(book, &host);
  if (!layer->IsBound()) return 1;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);

  HDC window = GetDC(host.m_hWnd);
  HDC memory = CreateCompatibleDC(window);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  CDC dc;
  dc.Attach(memory);
  const RECT client = {0, 0, kWidth, kHeight};
  auto paint = [&] {
    book->Draw(memory, &client);
    layer->Paint(&dc);
    GdiFlush();
  };
  for (int i = 0; i < 10; ++i) {
    paint();
    book->WaitRenderIdle();
  }
  // The tint really lands: a field's centre is no longer white.
  layer->OnViewNotify(kWidgetHighlight, 1);
  paint();
  const double centre[4] = {32, 50, 32, 50};
  const RECT at = book->PageToViewRect(1, centre);
  const COLORREF tinted = GetPixel(memory, at.left, at.top);
  std::vector<double> on, off, layerOn, layerOff;
  for (int round = 0; round < rounds; ++round) {
    layer->OnViewNotify(kWidgetHighlight, 1);
    auto start = std::chrono::steady_clock::now();
    paint();
    on.push_back(Ms(start));
    layer->OnViewNotify(kWidgetHighlight, 0);
    start = std::chrono::steady_clock::now();
    paint();
    off.push_back(Ms(start));
    start = std::chrono::steady_clock::now();
    layer->Paint(&dc);
    GdiFlush();
    layerOff.push_back(Ms(start));
    layer->OnViewNotify(kWidgetHighlight, 1);
    start = std::chrono::steady_clock::now();
    layer->Paint(&dc);
    GdiFlush();
    layerOn.push_back(Ms(start));
  }
  dc.Detach();
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(host.m_hWnd, window);

  const double withTint = Median(on), without = Median(off);
  printf("fields %d, window %d x %d, a field's centre tinted to #%02X%02X%02X\n", kFields, kWidth, kHeight,
         GetRValue(tinted), GetGValue(tinted), GetBValue(tinted));
  printf("view paint, fields tinted          median %.3f ms\n", withTint);
  printf("view paint, tint off               median %.3f ms\n", without);
  printf("  the layer's paint alone          median %.3f ms tinted, %.3f ms without\n", Median(layerOn),
         Median(layerOff));
  printf("ratio                              %.2f (target within 1.3)\n",
         without > 0 ? withTint / without : 0.0);
  delete layer;
  return 0;
}
