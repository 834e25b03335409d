/*
 * Draws the requested pages one after another through a single GDI+ device, timing each and, when
 * a folder is given, saving it as a PNG. Finished pages carry alpha, so they are blended over
 * white into RGB before the PNG writer gets them. A page that yields no bitmap or no file is
 * counted as a failure and the run goes on, ending with exit code 1.
 */
#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/document/PdfDocument.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "engine/document/render/PageRender.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tools/kvtool/DocumentOpener.h"
#include "tools/kvtool/GdiplusRender.h"
#include "tools/kvtool/PngFile.h"

namespace {

// The page's ARGB pixels over white as an RGB bitmap for the PNG writer.
RasterBitmap* toRgb(GdiplsBitmap* page) {
  RasterBitmap* out = new RasterBitmap(page->width, page->height, 1, rgb8, false, true);
  GdipBitmapLock lock(page->getBitmap(), 0, 0, page->width, page->height, gdipLockRead, PixelFormat32bppARGB);
  if (!lock.locked) return out;
  for (int y = 0; y < page->height; ++y) {
    const unsigned char* s = lock.row(y);
    unsigned char* d = out->row(y);
    for (int x = 0; x < page->width; ++x, s += 4, d += 3) {
      // PixelFormat32bppARGB lies in memory as blue, green, red, alpha, so s[2] is red. Black at
      // alpha 128 gives 255 * 127 / 255 = 127, and alpha 0 gives plain white.
      int a = s[3];
      d[0] = (unsigned char)((s[2] * a + 255 * (255 - a)) / 255);
      d[1] = (unsigned char)((s[1] * a + 255 * (255 - a)) / 255);
      d[2] = (unsigned char)((s[0] * a + 255 * (255 - a)) / 255);
    }
  }
  return out;
}

}  // namespace

int renderPagesGdiplus(PdfDocument* doc, double dpi, int annotMode, const std::vector<int>& pages,
                       const std::string& outDir) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
    fprintf(stderr, "kvtool: GDI+ does not start\n");
    return 1;
  }
  recordOsVersion();
  int failures = 0;
  {
    // The enclosing block destroys the device before GdiplusShutdown, since GDI+ objects must be
    // gone by then.
    const unsigned char paper[4] = {255, 255, 255, 0};
    GdiplsOutputDev device(paper);
    device.startDoc(doc->getXRef(), nullptr);
    for (int p : pages) {
      auto start = std::chrono::steady_clock::now();
      device.setGraphics(nullptr, 0);
      // A page with UserUnit 2 asked for at 72 dpi is drawn at 144.
      double pageDpi = dpi * pageUserUnit(doc, p);
      renderPage(doc, p, &device, {.hDPI = pageDpi, .vDPI = pageDpi, .annotMode = annotMode}, nullptr);
      std::unique_ptr<GdiplsBitmap> page(device.finishPage());
      // Taken before the conversion and the PNG writing, so the time covers drawing and finishPage
      // only.
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (!page || !page->getBitmap()) {
        fprintf(stderr, "kvtool: page %d has no bitmap\n", p);
        ++failures;
        continue;
      }
      printf("page %d: %d x %d, %.2f ms\n", p, page->width, page->height, ms);
      fflush(stdout);
      if (!outDir.empty()) {
        std::unique_ptr<RasterBitmap> rgb(toRgb(page.get()));
        if (!writePng(outDir + "/page-" + std::to_string(p) + ".png", rgb.get())) ++failures;
      }
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return failures ? 1 : 0;
}
