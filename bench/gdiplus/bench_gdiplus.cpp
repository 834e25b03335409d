// The GDI+ device against the raster device on the same pages, in one process (windows build,
// under Wine): vector pages and text pages of the development corpus at 72 and 150 dpi, each
// page drawn three times by each device and its fastest time kept. Prints every page's times
// and their ratio GDI+ / raster, then the median and the 90th percentile of the ratios.
//
//   wine bench_gdiplus.exe [CORPUS_DIR] [MAX_PAGES_PER_KIND]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/document/render/PageRender.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tests/support/CorpusManifest.h"
#include "tools/kvtool/ContentKinds.h"

namespace {

const unsigned char paper[4] = {255, 255, 255, 0};

double now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Timing {
  std::string label;
  const char* kind;
  double dpi, raster, gdiplus;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = (size_t)(p * (double)(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "Z:/var/cache/kaviro/corpus-dev";
  int maxPages = argc > 2 ? atoi(argv[2]) : 40;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  recordOsVersion();
  createRefCountLock();
  EngineSettings settings("");
  gEngineSettings = &settings;

  std::vector<Timing> timings;
  int counts[2] = {0, 0};  // vector, text
  for (const CorpusEntry& e : readCorpusManifest(dir)) {
    if (e.isEncrypted() || (counts[0] >= maxPages && counts[1] >= maxPages)) continue;
    PdfDocument doc(new ByteString((dir + "/" + e.file).c_str()), nullptr);
    if (!doc.isOk()) continue;
    RasterOutputDev owner(rgb8, paper, true, true);
    owner.startDoc(doc.getXRef(), nullptr);
    GdiplsOutputDev gdiplus(paper);
    gdiplus.startDoc(doc.getXRef(), owner.getFontManager());
    RasterOutputDev raster(rgb8, paper, true, true);
    raster.startDoc(doc.getXRef(), owner.getFontManager());
    // At most three pages of a file, so that many files are measured.
    int taken = 0;
    for (int p = 1; p <= doc.getNumPages() && taken < 3; ++p) {
      ContentKinds k;
      renderPage(&doc, p, &k, PageRenderParams(), nullptr);
      int kind = k.vectorOnly() ? 0 : (k.glyphs > 0 && !k.images && !k.shadings && !k.type3) ? 1 : -1;
      if (kind < 0 || counts[kind] >= maxPages) continue;
      ++counts[kind];
      ++taken;
      for (double dpi : {72.0, 150.0}) {
        double best[2] = {1e300, 1e300};
        for (int run = 0; run < 3; ++run) {
          double t0 = now();
          renderPage(&doc, p, &raster, {.hDPI = dpi, .vDPI = dpi}, nullptr);
          delete raster.detachBitmap();
          double t1 = now();
          gdiplus.setGraphics(nullptr, 0);
          renderPage(&doc, p, &gdiplus, {.hDPI = dpi, .vDPI = dpi}, nullptr);
          delete gdiplus.finishPage();
          double t2 = now();
          best[0] = std::min(best[0], t1 - t0);
          best[1] = std::min(best[1], t2 - t1);
        }
        timings.push_back(
            {e.file + " p" + std::to_string(p), kind ? "text" : "vector", dpi, best[0], best[1]});
        printf("%-60s %-6s %3.0f dpi  raster %8.2f ms  gdiplus %8.2f ms  ratio %.2f\n",
               timings.back().label.c_str(), timings.back().kind, dpi, best[0], best[1], best[1] / best[0]);
        fflush(stdout);
      }
    }
  }
  for (const char* kind : {"vector", "text"}) {
    for (double dpi : {72.0, 150.0}) {
      std::vector<double> ratios;
      for (const Timing& t : timings)
        if (t.kind == std::string(kind) && t.dpi == dpi && t.raster > 0)
          ratios.push_back(t.gdiplus / t.raster);
      printf("%-6s pages at %3.0f dpi: %zu pages, ratio GDI+ / raster median %.2f, p90 %.2f\n", kind, dpi,
             ratios.size(), percentile(ratios, 0.5), percentile(ratios, 0.9));
    }
  }
  gEngineSettings = nullptr;
  Gdiplus::GdiplusShutdown(token);
  return 0;
}
