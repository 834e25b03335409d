// The annotation layer's drawing (windows build, under Wine): a page of 200 annotations (100
// squares and 100 notes, each with its appearance) open in a book over a 1280 x 1024 window at
// 100 %, its annotations loaded by the book's manager and the layer over it.
//  - The move ghost: 50 squares selected; one step of a drag erases the ghost at the old offset
//    and draws it at the new one (DrawSelection twice, XOR on the window), timed alone. Target:
//    under 16 ms a step.
//  - The view's paint: the book's paint of the page from its cached image and the layer's paint
//    (the manager's drawing of the notes, the selection) into a 1280 x 1024 memory bitmap, with
//    the layer visible and with its drawing switched off (SetVisible(0)), taking turns. Target:
//    within 1.2 times.
//
//   wine bench_annot_layer.exe FOLDER [ROUNDS]
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "bench/BenchTiming.h"
#include "bench/book/LayerBenchHost.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"

namespace {

const int kAnnots = 200, kSelected = 50, kWidth = 1280, kHeight = 1024;

std::string makePage() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const std::string content = "0.95 0.95 0.9 rg 20 20 572 752 re f";
  f.stream(4, "", content);
  std::string annots;
  int num = 10;
  for (int i = 0; i < kAnnots; ++i) {
    const double x = 30 + 56 * (i % 10), y = 40 + 36 * (i / 10);
    char rect[96];
    snprintf(rect, sizeof rect, "/Rect [%g %g %g %g]", x, y, x + 24, y + 24);
    const bool square = i % 2 == 0;
    const std::string ops = square ? "1 0 0 RG 1 1 22 22 re S" : "1 1 0 rg 0 0 24 24 re f 0 G 2 2 20 20 re S";
    const int ap = num++;
    f.stream(ap, "/Type /XObject /Subtype /Form /BBox [0 0 24 24]", ops);
    const int annot = num++;
    f.object(annot,
             std::string("<< /Type /Annot ") +
                 (square ? "/Subtype /Square /C [1 0 0]" : "/Subtype /Text /C [1 1 0] /Contents (note)") +
                 " " + rect + " /F 4 /P 3 0 R /AP << /N " + std::to_string(ap) + " 0 R >> >>");
    annots += std::to_string(annot) + " 0 R ";
  }
  f.object(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [" + annots + "] >>");
  return f.finishClassic("/Root 1 0 R");
}

struct ManagerFactory : BookManagerFactory {
  BookAnnotManager* CreateAnnotManager() override { return new CTavroAnnotManager(); }
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_annot_layer FOLDER [ROUNDS]\n");
    return 2;
  }
  const std::wstring folder = argv[1];
  const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 40;
  LayerBenchHost bench(L"Kaviro Annotation Layer Bench");
  static ManagerFactory factory;
  if (!bench.Open(L"annotation layer", kWidth, kHeight, folder + L"\\layer.pdf", makePage(), &factory))
    return 1;
  CPDFBook* book = bench.book;
  CWnd& host = bench.host;
  auto* manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
  if (!manager || !editor) return 1;
  manager->LoadPageAnnots(editor, 1);
  CLayerAnnotation layer(book, &host);

  // 50 squares selected, Ctrl held as the user would add them.
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  int selected = 0;
  for (int i = 0; i < manager->GetAnnotCount(1) && selected < kSelected; ++i) {
    CTavroAnnotation* a = manager->GetAnnot(i, 1);
    if (a && a->type == kAnnotTypeRectangle) {
      layer.SelectAnnot(a);
      ++selected;
    }
  }
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);

  HDC window = GetDC(host.m_hWnd);
  std::vector<double> ghosts;
  layer.DrawSelection(window, 0, 0, nullptr);
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    layer.DrawSelection(window, round, round / 2, nullptr);
    layer.DrawSelection(window, round + 1, (round + 1) / 2, nullptr);
    ghosts.push_back(Ms(start));
  }
  layer.DrawSelection(window, rounds, rounds / 2, nullptr);
  GdiFlush();

  // The view's paint into a memory bitmap, as the view paints.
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
    layer.Paint(&dc);
    GdiFlush();
  };
  // The first paints render the page and the notes' images; then they come from the caches.
  for (int i = 0; i < 20; ++i) {
    paint();
    book->WaitRenderIdle();
  }
  std::vector<double> shown, hidden, bookAlone, layerAlone;
  for (int round = 0; round < rounds; ++round) {
    layer.SetVisible(1);
    auto start = std::chrono::steady_clock::now();
    paint();
    shown.push_back(Ms(start));
    layer.SetVisible(0);
    start = std::chrono::steady_clock::now();
    paint();
    hidden.push_back(Ms(start));
    // The two parts apart: the book's paint, and the layer's paint with its drawing on.
    start = std::chrono::steady_clock::now();
    book->Draw(memory, &client);
    GdiFlush();
    bookAlone.push_back(Ms(start));
    layer.SetVisible(1);
    start = std::chrono::steady_clock::now();
    layer.Paint(&dc);
    GdiFlush();
    layerAlone.push_back(Ms(start));
  }
  layer.SetVisible(1);
  dc.Detach();
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(host.m_hWnd, window);

  const double ghost = Median(ghosts), withLayer = Median(shown), without = Median(hidden);
  printf("annotations %d, selected %d, window %d x %d\n", manager->GetAnnotCount(1), layer.GetSelectedCount(),
         kWidth, kHeight);
  printf("move ghost redrawn (erase + draw)  median %.3f ms (target under 16 ms)\n", ghost);
  printf("view paint, layer drawing          median %.3f ms\n", withLayer);
  printf("view paint, SetVisible(0)          median %.3f ms\n", without);
  printf("  of which the book's paint          median %.3f ms, the layer's paint %.3f ms\n",
         Median(bookAlone), Median(layerAlone));
  printf("ratio                              %.2f (target within 1.2)\n",
         without > 0 ? withLayer / without : 0.0);
  return 0;
}
