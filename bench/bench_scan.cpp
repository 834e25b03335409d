// Scan conversion and span filling of many glyph-sized paths (the bulk of a text page):
// 10,000 random closed outlines of curves and lines, each 8 to 40 pixels, on a 2000 x 2000
// page, converted and filled one by one as the fill operation does it: plain (spans into a
// line buffer) and anti-aliased (4 x 4 coverage rows turned into alphas). Prints the time
// per path. No peer renders at this level; the numbers are kept for later comparison.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterSpanScanner.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {

constexpr int kPaths = 10000;
constexpr int kPage = 2000;

std::vector<std::unique_ptr<RasterVectorPath>> makeGlyphs() {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::unique_ptr<RasterVectorPath>> paths;
  for (int i = 0; i < kPaths; ++i) {
    auto path = std::make_unique<RasterVectorPath>();
    double size = 8 + 32 * unit(rng);
    double x = unit(rng) * (kPage - size), y = unit(rng) * (kPage - size);
    // An outer loop of four curves and an inner counter of four lines, like an "o" or "D".
    double cx = x + size / 2, cy = y + size / 2, r = size / 2, k = 0.55228475 * r;
    path->moveTo(cx + r, cy);
    path->curveTo(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    path->curveTo(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    path->curveTo(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    path->curveTo(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    path->close(false);
    double h = r * (0.3 + 0.3 * unit(rng));
    path->moveTo(cx - h, cy - h);
    path->lineTo(cx - h, cy + h);
    path->lineTo(cx + h, cy + h * unit(rng));
    path->lineTo(cx + h, cy - h);
    path->close(false);
    paths.push_back(std::move(path));
  }
  return paths;
}

const double identity[6] = {1, 0, 0, 1, 0, 0};

// Returns a checksum of the painted alphas so that nothing is optimised away.
long long fillAll(const std::vector<std::unique_ptr<RasterVectorPath>>& paths, bool aa) {
  std::vector<unsigned char> line(kPage);
  RasterBitmap aaBuf(4 * kPage, 4, 1, mono1, false, true);
  unsigned char table[17];
  computeAAAlphaTable(table);
  long long sum = 0;
  for (const auto& path : paths) {
    RasterSpanScanner scanner(0, aa, 0, kPage - 1, 0, kPage - 1);
    scanner.addFilledPath(*path, identity, 1.0);
    scanner.finish();
    if (aa) {
      int bx0, by0, bx1, by1;
      scanner.getCoverageBox(bx0, by0, bx1, by1);
      for (int y = by0; y <= by1; ++y) {
        int x0, x1;
        scanner.renderAARow(&aaBuf, x0, x1, y);
        for (int x = x0; x <= x1 && x < kPage; ++x) {
          line[x] = table[aaCoverage(&aaBuf, x)];
          sum += line[x];
        }
      }
    } else {
      for (int y = scanner.yMin; y <= scanner.yMax; ++y) {
        int x0, x1;
        while (scanner.nextSpan(y, x0, x1)) {
          if (x0 < 0) x0 = 0;
          if (x1 >= kPage) x1 = kPage - 1;
          if (x0 > x1) continue;
          memset(line.data() + x0, 255, (size_t)(x1 - x0 + 1));
          sum += x1 - x0 + 1;
        }
      }
    }
  }
  return sum;
}

double bestSeconds(const std::vector<std::unique_ptr<RasterVectorPath>>& paths, bool aa, long long& check) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    check = fillAll(paths, aa);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < best) best = s;
  }
  return best;
}

}  // namespace

int main() {
  auto paths = makeGlyphs();
  long long plainCheck = 0, aaCheck = 0;
  double plain = bestSeconds(paths, false, plainCheck);
  double aa = bestSeconds(paths, true, aaCheck);
  printf("scan conversion and span filling, %d glyph-sized paths on a %d x %d page\n", kPaths, kPage, kPage);
  printf("  plain:         %7.2f us per path  (%lld pixels)\n", plain * 1e6 / kPaths, plainCheck);
  printf("  anti-aliased:  %7.2f us per path  (alpha sum %lld)\n", aa * 1e6 / kPaths, aaCheck);
  printf("  ratio anti-aliased / plain: %.2f\n", aa / plain);
  return 0;
}
