// Fill and stroke throughput of a gallery page (108 caps, joins, dashes, even-odd fills, thin
// lines and curves on US letter; kvtool gallery page) at 150 and 300 dpi, anti-aliased into
// RGB, beside mutool drawing the same paths from a PDF in the same run:
//   rasterizer  the paths drawn straight through the rasterizer (no content stream),
//   kvtool      the PDF through our whole pipeline (kvtool render: parsing, device, rasterizer),
//   mutool      the PDF through mutool draw.
// Each tool draws COPIES copies of the page in one process; the fastest of ROUNDS rounds
// counts (the machine is shared). Prints milliseconds per page and the ratios to mutool.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/Rasterizer.h"
#include "tools/kvtool/StrokeGallery.h"

namespace {

constexpr int kCopies = 20;
constexpr int kRounds = 5;

double rasterizerMs(const StrokeGallery& g, int dpi) {
  std::unique_ptr<RasterBitmap> page(g.render(dpi));  // sizes the page once
  Rasterizer r(page.get(), 1, (const RasterHalftoneParams*)nullptr, nullptr);
  const RasterPixelColor white = {255, 255, 255};
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCopies; ++i) {
    r.clear(white);
    g.draw(r, dpi);
  }
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count() / kCopies;
}

// Runs a command line, answering its output.
std::string capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Milliseconds per page from the tools' totals ("total: N pages, X ms"; "total Xms ... / N
// pages"); 0 when the output has none.
double kvtoolMs(const std::string& kvtool, const std::string& pdf, int dpi) {
  std::string out = capture(kvtool + " render '" + pdf + "' --dpi " + std::to_string(dpi) + " 2>&1");
  size_t at = out.rfind("total: ");
  int pages = 0;
  double ms = 0;
  if (at == std::string::npos || sscanf(out.c_str() + at, "total: %d pages, %lf ms", &pages, &ms) != 2 ||
      !pages)
    return 0;
  return ms / pages;
}

double mutoolMs(const std::string& pdf, int dpi) {
  std::string out = capture("mutool draw -q -s t -r " + std::to_string(dpi) + " '" + pdf + "' 2>&1");
  size_t at = out.rfind("total ");
  double ms = 0;
  if (at == std::string::npos || sscanf(out.c_str() + at, "total %lfms", &ms) != 1) return 0;
  size_t slash = out.find("/ ", at);
  int pages = slash == std::string::npos ? 0 : atoi(out.c_str() + slash + 2);
  return pages ? ms / pages : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string kvtool = argc > 1 ? argv[1] : selfDir() + "/../tools/kvtool/kvtool";
  StrokeGallery g = StrokeGallery::named("page");
  char dir[] = "/tmp/bench_paint-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string pdf = std::string(dir) + "/gallery.pdf";
  std::ofstream(pdf, std::ios::binary) << g.pdf(kCopies);
  bool haveMutool = system("command -v mutool >/dev/null 2>&1") == 0;
  printf("gallery page: %zu fills and strokes, %d copies a round, fastest of %d rounds\n", g.items.size(),
         kCopies, kRounds);
  printf("%6s %14s %12s %12s %12s %12s\n", "dpi", "rasterizer ms", "kvtool ms", "mutool ms", "rast/mutool",
         "kvtool/mutool");
  for (int dpi : {150, 300}) {
    double best[3] = {1e30, 1e30, 1e30};
    for (int round = 0; round < kRounds; ++round) {
      best[0] = std::min(best[0], rasterizerMs(g, dpi));
      double k = kvtoolMs(kvtool, pdf, dpi);
      if (k > 0) best[1] = std::min(best[1], k);
      double m = haveMutool ? mutoolMs(pdf, dpi) : 0;
      if (m > 0) best[2] = std::min(best[2], m);
    }
    for (double& b : best) b = b >= 1e30 ? 0 : b;
    printf("%6d %14.2f %12.2f %12.2f %12.2f %12.2f\n", dpi, best[0], best[1], best[2],
           best[2] > 0 ? best[0] / best[2] : 0, best[2] > 0 ? best[1] / best[2] : 0);
  }
  unlink(pdf.c_str());
  rmdir(dir);
  return 0;
}
