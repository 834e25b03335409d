// Tiling patterns on the raster device: a cell is drawn once into a tile bitmap and the tile
// composited at every repeat; cells too large for a tile run their content for every repeat
// straight onto the target.
#include <cstring>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterMath.h"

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
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        double tx = x * xStep, ty = y * yStep;
        double px = m[0] * tx + m[2] * ty, py = m[1] * tx + m[3] * ty;
        int devX = tileRepeatPosition(c[0] * px + c[2] * py + tileX);
        int devY = tileRepeatPosition(c[1] * px + c[3] * py + tileY);
        rasterizer->compositeBitmap(tile, devX, devY, (int)tileW, (int)tileH, false);
      }
    }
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
