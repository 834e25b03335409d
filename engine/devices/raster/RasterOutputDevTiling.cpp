// Tiling patterns on the raster device: a cell is drawn once into a tile bitmap and the tile
// composited at every repeat; cells too large for a tile run their content for every repeat
// straight onto the target.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterMath.h"

namespace {

// Narrows [*from, *to] to the x where a * x + b lies within [low, high] (empty when none
// does); leaves it alone when the arithmetic gives no number.
void narrowToBand(double a, double b, double low, double high, double* from, double* to) {
  double lo, hi;
  if (a == 0) {
    if (b >= low && b <= high) return;
    lo = HUGE_VAL;
    hi = -HUGE_VAL;
  } else if (a > 0) {
    lo = (low - b) / a;
    hi = (high - b) / a;
  } else {
    lo = (high - b) / a;
    hi = (low - b) / a;
  }
  if (!(lo == lo) || !(hi == hi)) return;
  *from = std::max(*from, lo);
  *to = std::min(*to, hi);
}

}  // namespace

void RasterOutputDev::fillTilingPattern(GfxGraphicsState* state, GfxInterpreter* interpreter,
                                        PdfObject* patternStream, int, GfxResources* resources,
                                        const double* m, const double* b, int x0, int y0, int x1, int y1,
                                        double xStep, double yStep) {
  const double* c = state->ctm;
  double bx[4] = {b[0], b[2], b[2], b[0]};
  double by[4] = {b[1], b[1], b[3], b[3]};
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  for (int i = 0; i < 4; ++i) {
    double px = m[0] * bx[i] + m[2] * by[i] + m[4];
    double py = m[1] * bx[i] + m[3] * by[i] + m[5];
    double dx = c[0] * px + c[2] * py + c[4];
    double dy = c[1] * px + c[3] * py + c[5];
    if (i == 0 || dx < xMin) xMin = dx;
    if (i == 0 || dx > xMax) xMax = dx;
    if (i == 0 || dy < yMin) yMin = dy;
    if (i == 0 || dy > yMax) yMax = dy;
  }
  // Also refuses a box that is no number at all.
  if (!(xMin < xMax) || !(yMin < yMax)) return;
  int tileX = floorToInt(xMin), tileY = floorToInt(yMin);
  long long tileW = (long long)ceilToInt(xMax) - tileX;
  long long tileH = (long long)ceilToInt(yMax) - tileY;
  // Coordinates far off every bitmap saturate to one value: nothing to draw there.
  if (tileW < 1 || tileH < 1) return;

  if (tileW * tileH <= maxTilePixels) {
    RasterBitmap* keptBitmap = bitmap;
    Rasterizer* keptRasterizer = rasterizer;
    RasterDrawState* kept = keptRasterizer->state;
    RasterBitmap* tile = new RasterBitmap((int)tileW, (int)tileH, rowPad, colorMode, true, topDownRows);
    bitmap = tile;
    rasterizer = makeRasterizer(tile, kept->screen, nullptr);
    rasterizer->state->strokeAdjust = kept->strokeAdjust;
    // The cell starts from the line attributes the interpreter set for it (a line width of 1).
    rasterizer->state->lineWidth = kept->lineWidth;
    rasterizer->state->lineCap = kept->lineCap;
    rasterizer->state->lineJoin = kept->lineJoin;
    rasterizer->state->miterLimit = kept->miterLimit;
    const RasterPixelColor zero = {0, 0, 0};
    rasterizer->clear(zero);
    rasterizer->setFillColor(kept->fillColor);
    memcpy(rasterizer->state->strokeColor, kept->strokeColor, 3);

    state->shiftMatrixAndClip(-tileX, -tileY);
    matrixChanged(state, c[0], c[1], c[2], c[3], c[4], c[5]);
    state->clipXMin = 0;
    state->clipYMin = 0;
    state->clipXMax = (double)tileW;
    state->clipYMax = (double)tileH;
    interpreter->drawFormContent(patternStream, resources, m, b, false, false, nullptr, false, false, false,
                                 nullptr, nullptr);
    state->shiftMatrixAndClip(tileX, tileY);
    matrixChanged(state, c[0], c[1], c[2], c[3], c[4], c[5]);

    delete rasterizer;
    bitmap = keptBitmap;
    rasterizer = keptRasterizer;
    // The repeats go to the rasterizer in batches: together they share the work of the clip,
    // and a batch bounds the list however many cells there are.
    const size_t batch = 4096;
    std::vector<RasterPlace> places;
    const long long cells = (long long)std::max(x1 - x0, 0) * std::max(y1 - y0, 0);
    places.reserve(std::min(batch, (size_t)cells));
    auto flush = [&]() {
      rasterizer->compositeRepeats(tile, places.data(), (int)places.size(), (int)tileW, (int)tileH, false);
      places.clear();
    };
    // Only the cells of a row that can reach the clip rectangle: a repeat's place moves
    // linearly along the row and lies within a pixel of that line, so cells more than two
    // pixels beyond the rectangle are left out before their places are worked out.
    const RasterClipRegion* clip = rasterizer->state->clip;
    const double ax = (c[0] * m[0] + c[2] * m[1]) * xStep, ay = (c[1] * m[0] + c[3] * m[1]) * xStep;
    const double xLow = clip->xMinI - (double)tileW - 2, xHigh = clip->xMaxI + 2.0;
    const double yLow = clip->yMinI - (double)tileH - 2, yHigh = clip->yMaxI + 2.0;
    for (int y = y0; y < y1; ++y) {
      const double ty = y * yStep;
      const double bx = (c[0] * m[2] + c[2] * m[3]) * ty + tileX,
                   by = (c[1] * m[2] + c[3] * m[3]) * ty + tileY;
      double from = x0, to = x1;
      narrowToBand(ax, bx, xLow, xHigh, &from, &to);
      narrowToBand(ay, by, yLow, yHigh, &from, &to);
      if (!(from <= to)) continue;
      const int first = (int)std::max((double)x0, std::floor(from) - 1);
      const int last = (int)std::min((double)x1, std::ceil(to) + 2);
      for (int x = first; x < last; ++x) {
        double tx = x * xStep;
        double px = m[0] * tx + m[2] * ty, py = m[1] * tx + m[3] * ty;
        places.push_back({tileRepeatPosition(c[0] * px + c[2] * py + tileX),
                          tileRepeatPosition(c[1] * px + c[3] * py + tileY)});
        if (places.size() == batch) flush();
      }
    }
    if (!places.empty()) flush();
    delete tile;
    return;
  }

  // Cells too large for a tile bitmap: the content runs once per cell, onto the target.
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (renderAborted(cancel)) return;
      double tx = x * xStep, ty = y * yStep;
      double cell[6] = {m[0], m[1], m[2], m[3], m[0] * tx + m[2] * ty + m[4], m[1] * tx + m[3] * ty + m[5]};
      interpreter->drawFormContent(patternStream, resources, cell, b, false, false, nullptr, false, false,
                                   false, nullptr, nullptr);
    }
  }
}
