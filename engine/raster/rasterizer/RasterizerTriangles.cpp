// Flat triangle fills, the pieces of every smooth shading: vertices snapped to whole pixels,
// one inclusive span per row, no anti-aliasing of the triangle's own edges (neighbouring
// pieces must meet without seams); only a clip path's edge gets coverage.

#include <cstdlib>
#include <cstring>

#include "engine/raster/rasterizer/RasterBitmap.h"
#include "engine/raster/rasterizer/RasterClipRegion.h"
#include "engine/raster/rasterizer/RasterTriangleSpans.h"
#include "engine/raster/rasterizer/Rasterizer.h"
#include "engine/raster/rasterizer/RasterizerImp.h"

namespace {

// The snapped device box of the points; xMin is widened by the span's extra left pixel.
void triangleBox(const int* p, int count, int& xMin, int& yMin, int& xMax, int& yMax) {
  xMin = xMax = p[0];
  yMin = yMax = p[1];
  for (int i = 1; i < count; ++i) {
    int x = p[2 * i], y = p[2 * i + 1];
    if (x < xMin) xMin = x;
    if (x > xMax) xMax = x;
    if (y < yMin) yMin = y;
    if (y > yMax) yMax = y;
  }
  if (xMin > 0) --xMin;
}

void snapPoints(const double* pts, int count, const double* matrix, int* out) {
  for (int i = 0; i < count; ++i) {
    double x = pts[2 * i], y = pts[2 * i + 1];
    if (matrix) transformPoint(matrix, x, y, x, y);
    out[2 * i] = floorToInt(x);
    out[2 * i + 1] = floorToInt(y);
  }
}

}  // namespace

void Rasterizer::fillTriangleRows(const RasterTriangleSpans& spans, int result, int xMin, int yMin, int xMax,
                                  int yMax) {
  RasterClipRegion* clip = state->clip;
  if (result == allInside) {
    RasterCompositePipe pipe;
    preparePipe(&pipe, &state->fillColor, roundToInt(state->fillAlpha * 255), false, false);
    spans.walk(yMin, yMax, [&](int y, int xl, int xr) {
      if (xl > 0) --xl;
      pipe.runFunction(this, &pipe, xl, xr, y, nullptr, nullptr);
    });
    return;
  }
  bool paths = clip->length > 0;
  RasterCompositePipe pipe;
  preparePipe(&pipe, &state->fillColor, roundToInt(state->fillAlpha * 255), paths, false);
  if (yMin < clip->yMinI) yMin = clip->yMinI;
  if (yMax > clip->yMaxI) yMax = clip->yMaxI;
  if (xMin < clip->xMinI) xMin = clip->xMinI;
  if (xMax > clip->xMaxI) xMax = clip->xMaxI;
  spans.walk(yMin, yMax, [&](int y, int xl, int xr) {
    if (xl > 0) --xl;
    if (xl < xMin) xl = xMin;
    if (xr > xMax) xr = xMax;
    if (xl > xr) return;
    if (!paths) {
      pipe.runFunction(this, &pipe, xl, xr, y, nullptr, nullptr);
    } else if (vectorAntialias && aaBuffer) {
      // A span the clip covers whole would come out of the buffer at full coverage: the
      // same as no shape (thin pieces of shadings filled inside a clip path are mostly so).
      if (clip->coversAARow(xl, xr, y)) {
        pipe.runFunction(this, &pipe, xl, xr, y, nullptr, nullptr);
        return;
      }
      // Only the bytes holding the span's sub-samples are read back, so only those are set.
      int b0 = (4 * xl) >> 3, b1 = (4 * xr + 3) >> 3;
      for (int i = 0; i < 4; ++i) memset(aaBuffer->row(i) + b0, 0xFF, (size_t)(b1 - b0 + 1));
      clip->clipAARow(aaBuffer, xl, xr, y);
      emitCoverageRow(&pipe, xl, xr, y);
    } else {
      memset(lineBuffer + xl, 0xFF, (size_t)(xr - xl + 1));
      if (clip->clipSpan(lineBuffer, y, xl, xr)) {
        pipe.runFunction(this, &pipe, xl, xr, y, lineBuffer + xl, nullptr);
      }
    }
  });
}

RasterErrorCode Rasterizer::fillTriangle(double x0, double y0, double x1, double y1, double x2, double y2,
                                         const double* matrix) {
  const double pts[6] = {x0, y0, x1, y1, x2, y2};
  int p[6];
  snapPoints(pts, 3, matrix, p);
  int xMin, yMin, xMax, yMax;
  triangleBox(p, 3, xMin, yMin, xMax, yMax);
  RasterClipTestResult result = state->clip->testRect(xMin, yMin, xMax, yMax);
  if (result == allOutside) return rasterOk;
  RasterTriangleSpans spans;
  spans.init(p[0], p[1], p[2], p[3], p[4], p[5]);
  fillTriangleRows(spans, result, xMin, yMin, xMax, yMax);
  return rasterOk;
}

RasterErrorCode Rasterizer::fillTriangles(const double* points, int count, const double* matrix) {
  if (count <= 0) return rasterOk;
  int* p = (int*)memAllocArray(count, 6 * (int)sizeof(int));
  snapPoints(points, 3 * count, matrix, p);
  int xMin, yMin, xMax, yMax;
  triangleBox(p, 3 * count, xMin, yMin, xMax, yMax);
  RasterClipRegion* clip = state->clip;
  RasterClipTestResult overall = clip->testRect(xMin, yMin, xMax, yMax);
  if (overall == allInside) {
    // One pipe for the whole list: nothing of the state changes between its triangles.
    RasterCompositePipe pipe;
    preparePipe(&pipe, &state->fillColor, roundToInt(state->fillAlpha * 255), false, false);
    for (int t = 0; t < count; ++t) {
      const int* q = p + 6 * t;
      RasterTriangleSpans spans;
      spans.init(q[0], q[1], q[2], q[3], q[4], q[5]);
      spans.walk(spans.y0, spans.y2, [&](int y, int xl, int xr) {
        if (xl > 0) --xl;
        pipe.runFunction(this, &pipe, xl, xr, y, nullptr, nullptr);
      });
    }
  } else if (overall == partial) {
    for (int t = 0; t < count; ++t) {
      const int* q = p + 6 * t;
      triangleBox(q, 3, xMin, yMin, xMax, yMax);
      RasterClipTestResult result = clip->testRect(xMin, yMin, xMax, yMax);
      if (result == allOutside) continue;
      RasterTriangleSpans spans;
      spans.init(q[0], q[1], q[2], q[3], q[4], q[5]);
      fillTriangleRows(spans, result, xMin, yMin, xMax, yMax);
    }
  }
  free(p);
  return rasterOk;
}
