// Fill and stroke throughput of a gallery page (caps, joins, dashes, even-odd fills, thin
// lines, curves) rendered anti-aliased into an RGB page of US letter size at 150 and 300
// dpi. Prints the time per page; the peer comparison needs the device layer on top.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/raster/rasterizer/RasterBitmap.h"
#include "engine/raster/rasterizer/Rasterizer.h"
#include "engine/raster/rasterizer/RasterVectorPath.h"

namespace {

// One page of the gallery in points (612 x 792), drawn through the state's matrix.
void drawGallery(Rasterizer& r) {
  RasterDrawState* st = r.state;
  for (int row = 0; row < 12; ++row) {
    for (int col = 0; col < 9; ++col) {
      double x = 40 + col * 62, y = 40 + row * 62;
      RasterVectorPath p;
      p.moveTo(x, y);
      p.lineTo(x + 40, y + 10);
      p.curveTo(x + 50, y + 30, x + 10, y + 50, x + 20, y + 20);
      p.lineTo(x + 5, y + 45);
      if (row % 2) p.close(false);
      st->lineWidth = (col % 4) * 2.5;
      st->lineCap = col % 3;
      st->lineJoin = row % 3;
      const RasterPixelColor c = {(unsigned char)(row * 20), (unsigned char)(col * 28), 90};
      memcpy(st->strokeColor, c, 3);
      memcpy(st->fillColor, c, 3);
      if (row % 4 == 3) {
        double dash[2] = {6, 3};
        r.setDash(1, dash, 2);
      } else {
        r.setDash(0, nullptr, 0);
      }
      if (col % 2) {
        r.fill(&p, row % 3 == 0);
      }
      r.stroke(&p);
    }
  }
}

double renderMs(int dpi, int pages) {
  int w = 612 * dpi / 72, h = 792 * dpi / 72;
  RasterBitmap bitmap(w, h, 4, rgb8, false, true);
  Rasterizer r(&bitmap, 1, (const RasterHalftoneParams*)nullptr, nullptr, nullptr);
  double s = dpi / 72.0;
  const double m[6] = {s, 0, 0, s, 0, 0};
  memcpy(r.state->matrix, m, sizeof(m));
  const RasterPixelColor white = {255, 255, 255};
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < pages; ++i) {
    r.clear(white);
    drawGallery(r);
  }
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count() / pages;
}

}  // namespace

int main() {
  for (int dpi : {150, 300}) {
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
      double t = renderMs(dpi, 3);
      if (t < best) best = t;
    }
    printf("gallery at %d dpi: %.2f ms per page (108 fills/strokes)\n", dpi, best);
  }
  return 0;
}
