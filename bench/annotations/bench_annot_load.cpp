// Loading a large book's annotations into its manager (windows build, under Wine): a book of
// 1,000 pages with 10 annotations a page (squares, circles, highlights, ink and notes, each with
// its appearance) open in a book whose factory makes the manager and the editor. Times the load
// of every page (the first pass) and the 1,000 calls of a second pass (one lookup a page, target
// under 1 ms in all); DrawPage of a page of 200 notes from their cached images (median of the
// rounds, target under 10 ms); the working set the manager's load added (target: 10,000
// annotations under 20 MB) and the process's peak, or with "bare" only the peak of the same book
// opened without the manager. annot_load.sh runs it beside mutool draw of the first 100 pages.
//
//   wine bench_annot_load.exe FOLDER [ROUNDS | bare]
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "annotations/CTavroAnnotManager.h"
#include "tests/support/PdfFixture.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "bench/book/BookBenchHost.h"
#include "bench/book/BookBenchOpen.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "services/settings/ViewerPreferences.h"

namespace {

const int kPages = 1000, kPerPage = 10, kNotes = 200;

double workingSetMb(bool peak) {
  PROCESS_MEMORY_COUNTERS c = {sizeof c};
  GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
  return (peak ? c.PeakWorkingSetSize : c.WorkingSetSize) / (1024.0 * 1024.0);
}

// A document of pages pages, each holding the annotations that annotsOf writes for it (their
// entries after /Type /Annot, each given a form of its own as /AP /N).
struct Writer {
  std::vector<std::string> bodies;
  int add(const std::string& body) {
    bodies.push_back(body);
    return (int)bodies.size();
  }
  std::string finish() const { return makePdf(bodies); }
};

std::string form(double w, double h, const char* ops) {
  std::string data = ops;
  char head[128];
  snprintf(head, sizeof head, "<< /Type /XObject /Subtype /Form /BBox [0 0 %g %g] /Length %zu >>", w, h,
           data.size());
  return std::string(head) + "\nstream\n" + data + "\nendstream";
}

// Page kinds: the book's pages with ten annotations of five subtypes; or one page of 200 notes.
std::string makeBook(int pages, bool notesPage) {
  Writer w;
  w.add("<< /Type /Catalog /Pages 2 0 R >>");
  w.add("");  // the page tree, written last
  std::string kids;
  for (int p = 0; p < pages; ++p) {
    std::string content = "0.95 0.95 0.9 rg 20 20 572 752 re f";
    int contents =
        w.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    int pageNum = w.add("");
    std::string annots;
    int count = notesPage ? kNotes : kPerPage;
    for (int i = 0; i < count; ++i) {
      double x = 30 + 56 * (i % 10), y = 40 + 36 * (i / 10);
      char rect[96];
      snprintf(rect, sizeof rect, "/Rect [%g %g %g %g]", x, y, x + 24, y + 24);
      std::string entries;
      const char* ops = "1 1 0 rg 0 0 24 24 re f 0 G 2 2 20 20 re S";
      switch (notesPage ? 4 : i % 5) {
        case 0:
          entries = "/Subtype /Square /C [1 0 0]";
          ops = "1 0 0 RG 1 1 22 22 re S";
          break;
        case 1:
          entries = "/Subtype /Circle /C [0 0 1]";
          ops = "0 0 1 RG 12 1 m 23 12 l 12 23 l 1 12 l h S";
          break;
        case 2: {
          char quads[160];
          snprintf(quads, sizeof quads, "/QuadPoints [%g %g %g %g %g %g %g %g]", x, y + 24, x + 24, y + 24, x,
                   y, x + 24, y);
          entries = std::string("/Subtype /Highlight /C [1 1 0] ") + quads;
          ops = "1 1 0 rg 0 0 24 24 re f";
          break;
        }
        case 3: {
          char ink[160];
          snprintf(ink, sizeof ink, "/InkList [[%g %g %g %g %g %g]]", x, y, x + 12, y + 24, x + 24, y);
          entries = std::string("/Subtype /Ink /C [0 0.5 0] ") + ink;
          ops = "0 0.5 0 RG 0 0 m 12 24 l 24 0 l S";
          break;
        }
        default:
          entries = "/Subtype /Text /C [1 1 0] /Contents (note) /T (Ann)";
          break;
      }
      int ap = w.add(form(24, 24, ops));
      int annot = w.add("<< /Type /Annot " + entries + " " + rect + " /F 4 /P " + std::to_string(pageNum) +
                        " 0 R /AP << /N " + std::to_string(ap) + " 0 R >> >>");
      annots += std::to_string(annot) + " 0 R ";
    }
    w.bodies[(size_t)pageNum - 1] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                                    std::to_string(contents) + " 0 R /Annots [" + annots + "] >>";
    kids += std::to_string(pageNum) + " 0 R ";
  }
  w.bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return w.finish();
}

struct ManagerFactory : BookManagerFactory {
  BookAnnotManager* CreateAnnotManager() override { return new CTavroAnnotManager(); }
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
};

CPDFBook* openBook(const std::wstring& path, HWND host, bool withManager) {
  static ManagerFactory factory;
  return openBenchBook(path, host, withManager ? &factory : nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_annot_load FOLDER [ROUNDS | bare]\n");
    return 2;
  }
  const std::wstring folder = argv[1];
  const bool bare = argc > 2 && wcscmp(argv[2], L"bare") == 0;
  const int rounds = argc > 2 && !bare ? std::max(1, _wtoi(argv[2])) : 20;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ULONG_PTR token = startBookBench();
  g_viewerPreferences.DeviceResolution = 96;
  HWND host = makeBookBenchHost(L"KaviroAnnotLoadBench", L"annotations");
  const std::wstring bookPath = folder + L"\\book.pdf", notesPath = folder + L"\\notes.pdf";
  if (GetFileAttributesW(bookPath.c_str()) == INVALID_FILE_ATTRIBUTES &&
      !writeBenchFile(bookPath, makeBook(kPages, false)))
    return 1;

  if (bare) {
    CPDFBook* book = openBook(bookPath, host, false);
    if (!book) return 1;
    printf("without the manager: peak working set %.1f MB\n", workingSetMb(true));
    closeBenchBook(book);
    return 0;
  }

  CPDFBook* book = openBook(bookPath, host, true);
  if (!book) return 1;
  auto* manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
  if (!manager || !editor) return 1;
  const double before = workingSetMb(false);
  auto start = std::chrono::steady_clock::now();
  int added = manager->LoadPageAnnots(editor, 0);
  const double first = Ms(start);
  const double after = workingSetMb(false);
  start = std::chrono::steady_clock::now();
  int again = 0;
  for (int p = 1; p <= kPages; ++p) again += manager->LoadPageAnnots(editor, p);
  const double second = Ms(start);
  printf("pages %d, annotations %d (%d on open)\n", kPages, manager->GetAnnotCount(0),
         manager->GetAnnotCount(0) - added);
  printf("LoadPageAnnots first pass   %.1f ms\n", first);
  printf("LoadPageAnnots second pass  %.3f ms for %d pages, %d added (target under 1 ms)\n", second, kPages,
         again);
  printf("working set added by the load %.1f MB (target under 20 MB), peak %.1f MB\n", after - before,
         workingSetMb(true));
  closeBenchBook(book);

  if (GetFileAttributesW(notesPath.c_str()) == INVALID_FILE_ATTRIBUTES &&
      !writeBenchFile(notesPath, makeBook(1, true)))
    return 1;
  book = openBook(notesPath, host, true);
  if (!book) return 1;
  manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
  editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
  manager->LoadPageAnnots(editor, 1);
  HDC screen = GetDC(host);
  HDC dc = CreateCompatibleDC(screen);
  // A 32-bit DIB section, as the view's memory bitmap of a paint is.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 1000;
  info.bmiHeader.biHeight = -900;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // The first paints make the notes' images; then they come from the cache.
  for (int i = 0; i < 50; ++i) {
    manager->DrawPage(book, 1, dc);
    book->WaitRenderIdle();
  }
  std::vector<double> draws;
  for (int round = 0; round < rounds; ++round) {
    start = std::chrono::steady_clock::now();
    manager->DrawPage(book, 1, dc);
    draws.push_back(Ms(start));
  }
  // The same notes' own Draw onto a graphics over the same pixels, without the manager's
  // filters, places and clip: what the page's drawing costs at least.
  std::vector<double> alone;
  {
    Gdiplus::Bitmap pixels(1000, 900, 4000, PixelFormat32bppRGB, static_cast<BYTE*>(bits));
    Gdiplus::Graphics graphics(&pixels);
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    RECT layout = book->GetPageLayoutRect(1);
    graphics.TranslateTransform((float)layout.left, (float)layout.top);
    for (int round = 0; round < rounds; ++round) {
      start = std::chrono::steady_clock::now();
      for (int i = 0; i < manager->GetAnnotCount(1); ++i)
        manager->GetAnnot(i, 1)->Draw(book, &graphics, book->GetViewDpi());
      alone.push_back(Ms(start));
    }
  }
  printf("DrawPage of %d notes          median %.3f ms (target under 10 ms), %d drawn by the viewer\n",
         kNotes, Median(draws), manager->GetAnnotCount(1));
  printf("their Draw alone               median %.3f ms, ratio %.2f\n", Median(alone),
         Median(alone) > 0 ? Median(draws) / Median(alone) : 0.0);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(host, screen);
  closeBenchBook(book);
  DestroyWindow(host);
  Gdiplus::GdiplusShutdown(token);
  return 0;
}
