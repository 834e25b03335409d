// The book's render call beside the bare raster device, in one process (windows build, under
// Wine): the first page of every corpus file at screen size (96 dpi) through
// CMyPDF::RenderPage's raster road into a 24-bit GDI+ bitmap, with the disk cache on and every
// render a miss (the layer revision changes each time), and through a RasterOutputDev alone.
// Each page is drawn until each clock has seen at least 50 ms; the mean time of one draw is
// printed. Then the cache hits: a disk-cache hit into a GDI+ bitmap against two memcpy of its
// bytes, and against drawing the page; and their parts: a GDI+ bitmap of the page made and
// locked, the hit up to the raster bitmap, the disk-cache lookup alone.
//
//   wine bench_book_render.exe LIST_FILE
// LIST_FILE holds one document path a line (Windows form); run.py makes it, times mutool on the
// same pages natively and reports the ratios.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/book/BookBenchHost.h"
#include "book/cache/CImageFileCache.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/DiskCacheKeys.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "engine/rasterizer/RasterBitmap.h"

namespace {
double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs once until at least 50 ms have passed (and at least twice); the mean time of one run.
template <class F>
double timeOf(F run) {
  run();  // warm: fonts and images loaded, operator lists recorded
  int n = 0;
  double start = nowMs(), elapsed = 0;
  do {
    run();
    ++n;
    elapsed = nowMs() - start;
  } while (elapsed < 50 || n < 2);
  return elapsed / n;
}

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_book_render.exe LIST_FILE\n");
    return 2;
  }
  ULONG_PTR token = startBookBench();
  EngineSettings settings("");
  gEngineSettings = &settings;
  const float dpi = 96;
  std::ifstream list(argv[1]);
  std::string path;
  printf("file\tours_ms\tdevice_ms\thit_ms\tmemcpy2_ms\tbytes\tgdiplus_ms\traster_hit_ms\tlookup_ms\n");
  while (std::getline(list, path)) {
    if (path.empty()) continue;
    CMyPDF pdf;
    if (!pdf.Open(wide(path).c_str(), nullptr, nullptr, 0) || pdf.GetPageCount() < 1) {
      printf("%s\tfailed\n", path.c_str());
      continue;
    }
    BookPageRender params;
    params.page = 1;
    params.dpi = dpi;
    params.rotation = 0;
    params.annotMode = -1;
    int revision = 0;
    double ours = timeOf([&] {
      params.view.layerRevision = ++revision;  // every render a miss, stored
      gdip::GdipDisposeImage(pdf.RenderPage(params));
    });
    const unsigned char paper[3] = {255, 255, 255};
    RasterOutputDev device(rgb8, paper, true, true);
    device.startDoc(pdf.GetDocument()->getXRef(), pdf.GetRasterDevice()->getFontManager());
    PageRenderParams bare;
    bare.hDPI = bare.vDPI = dpi;
    bare.annotMode = -1;
    bare.opListMode = 1;
    double bareMs = timeOf([&] { renderPage(pdf.GetDocument(), 1, &device, bare, nullptr); });
    // Hits: the same key again.
    params.view.layerRevision = 0;
    gdip::GdipDisposeImage(pdf.RenderPage(params));
    double hit = timeOf([&] { gdip::GdipDisposeImage(pdf.RenderPage(params)); });
    double rasterHit = timeOf([&] { delete pdf.RenderRasterPage(params); });
    double box[4] = {0, 0, 0, 0};
    pdf.GetPageCropBox(1, box);
    std::string key = DiskCacheKeys::WholePage(1, dpi, 0, box, 0);
    double lookup = timeOf([&] { delete pdf.GetDiskCache()->Lookup(key); });
    const RasterBitmap* page = device.getBitmap();
    size_t bytes = (size_t)page->rowSize * page->height;
    std::vector<unsigned char> a(bytes, 1), b(bytes), c(bytes);
    double copies = timeOf([&] {
      memcpy(b.data(), a.data(), bytes);
      memcpy(c.data(), b.data(), bytes);
      a[bytes / 2] ^= c[bytes / 3];
    });
    // The GDI+ side of a render alone: a 24-bit bitmap of the page made, locked and unlocked.
    double gdi = timeOf([&] {
      GdipNewBitmap made(page->width, page->height, PixelFormat24bppRGB, gdipLockWrite);
      if (made.locked) made.row(0)[0] = 1;
      gdip::GdipDisposeImage(made.done());
    });
    printf("%s\t%.3f\t%.3f\t%.3f\t%.3f\t%zu\t%.3f\t%.3f\t%.3f\n", path.c_str(), ours, bareMs, hit, copies,
           bytes, gdi, rasterHit, lookup);
    fflush(stdout);
  }
  gEngineSettings = nullptr;
  Gdiplus::GdiplusShutdown(token);
  return 0;
}
