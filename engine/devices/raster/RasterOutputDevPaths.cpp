// Path painting and clipping of the raster device. The interpreter's path stays in user
// space; the rasterizer applies the draw state's matrix itself.
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/graphics/GfxPathData.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterVectorPath.h"

namespace {

// Turns the interpreter's current path into a rasterizer path and strokes it, fills it or narrows
// the clip with it. The four fill and clip entry points share fillOrClip and differ only in the
// code they pass; stroking and clipping to a stroke's outline have their own routes. Converted
// paths are temporary: each method deletes what convertPath gave it.
enum { paintFill = 0, paintFillEvenOdd = 1, paintClip = 2, paintClipEvenOdd = 3 };

bool nonMarking(GfxColorSpace* space) { return !space || space->isNonMarking(); }

}  // namespace

// The caller owns the result. Closing is decided by a subpath's first point but done after its
// last, so the flag is carried across the loop: points 0 to 2, with point 0 first and closed and
// point 2 last, give moveTo, lineTo, lineTo, close.
RasterVectorPath* RasterOutputDev::convertPath(const GfxPathData* path, bool dropLonePoints) {
  RasterVectorPath* out = new RasterVectorPath(path->length);
  const GfxPathData::Point* p = path->points;
  const unsigned char* f = path->flags;
  int n = path->length;
  bool closed = false;
  for (int i = 0; i < n;) {
    int last;  // the last point the element consumed
    if (f[i] & GfxPathData::flagFirst) {
      closed = (f[i] & GfxPathData::flagClosed) != 0;
      // A point both first and last encloses no area, so fills and clips drop it while strokes
      // keep it.
      if (dropLonePoints && (f[i] & GfxPathData::flagLast)) {
        ++i;
        continue;
      }
      out->moveTo(p[i].x, p[i].y);
      last = i++;
    } else if (f[i] & GfxPathData::flagCurve) {
      // A curve takes three points: at i = 3 with n = 5, point 5 would be read past the end.
      if (i + 2 >= n) break;  // a curve cut short: nothing more to draw
      out->curveTo(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
      last = i + 2;
      i += 3;
    } else {
      out->lineTo(p[i].x, p[i].y);
      last = i++;
    }
    if ((f[last] & GfxPathData::flagLast) && closed) out->close(false);
  }
  return out;
}

void RasterOutputDev::strokePath(GfxGraphicsState* state) {
  if (nonMarking(state->strokeColorSpace) || rasterizer->state->clip->isEmpty()) return;
  const GfxPathData* data = state->path;
  if (!data || data->isEmpty()) return;
  if (!rasterizer->isBoxVisible(true, nullptr, data->xMin, data->yMin, data->xMax, data->yMax)) return;
  RasterVectorPath* path = convertPath(data, false);
  rasterizer->stroke(path);
  delete path;
}

// The early exits are for fills alone; a clip must take effect even when the fill colour marks
// nothing.
void RasterOutputDev::fillOrClip(GfxGraphicsState* state, int how) {
  const GfxPathData* data = state->path;
  bool clip = how == paintClip || how == paintClipEvenOdd;
  bool evenOdd = how == paintFillEvenOdd || how == paintClipEvenOdd;
  if (!clip) {
    if (nonMarking(state->fillColorSpace) || rasterizer->state->clip->isEmpty()) return;
    if (!data || data->isEmpty()) return;
    if (!rasterizer->isBoxVisible(false, nullptr, data->xMin, data->yMin, data->xMax, data->yMax)) return;
  }
  // An empty path still clips: to nothing.
  RasterVectorPath* path = data ? convertPath(data, true) : new RasterVectorPath();
  if (clip)
    rasterizer->clipToPath(*path, evenOdd);
  else
    rasterizer->fill(path, evenOdd);
  delete path;
}

void RasterOutputDev::fillPath(GfxGraphicsState* state) { fillOrClip(state, paintFill); }

void RasterOutputDev::fillPathEvenOdd(GfxGraphicsState* state) { fillOrClip(state, paintFillEvenOdd); }

void RasterOutputDev::clipToPath(GfxGraphicsState* state) { fillOrClip(state, paintClip); }

void RasterOutputDev::clipToPathEvenOdd(GfxGraphicsState* state) { fillOrClip(state, paintClipEvenOdd); }

void RasterOutputDev::clipToStrokeOutline(GfxGraphicsState* state) {
  if (!state->path) return;
  RasterVectorPath* path = convertPath(state->path, false);
  RasterVectorPath* outline = rasterizer->buildStrokeOutline(path, state->lineWidth);
  delete path;
  // Nonzero winding keeps overlapping parts of the outline from cancelling out.
  rasterizer->clipToPath(*outline, false);
  delete outline;
}
