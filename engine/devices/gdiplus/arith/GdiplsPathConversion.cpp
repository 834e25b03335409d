/*
 * Maps a path's points through a matrix and rebuilds its subpaths in a new path, walking the point
 * flags once. The closed mark is read at a subpath's first point and acted on at its last.
 */
#include "engine/devices/gdiplus/arith/GdiplsPathConversion.h"

#include "engine/content/graphics/GfxPathData.h"
#include "engine/rasterizer/RasterVectorPath.h"

RasterVectorPath* convertGfxPath(const double* m, const GfxPathData* path, bool dropOnePoint) {
  int n = path ? path->length : 0;
  RasterVectorPath* out = RasterVectorPath::makeCompact(n);
  if (!out || n == 0) return out;
  auto dx = [&](int i) { return m[0] * path->points[i].x + m[2] * path->points[i].y + m[4]; };
  auto dy = [&](int i) { return m[1] * path->points[i].x + m[3] * path->points[i].y + m[5]; };
  bool closed = false;
  int i = 0;
  while (i < n) {
    unsigned char f = path->flags[i];
    if (f & GfxPathData::flagFirst) {
      closed = (f & GfxPathData::flagClosed) != 0;
      if (dropOnePoint && (f & GfxPathData::flagLast)) {
        ++i;
        continue;
      }
      out->moveTo(dx(i), dy(i));
      ++i;
    } else if (f & GfxPathData::flagCurve) {
      // A curve takes three consecutive points, so i + 2 must still be a valid index.
      if (i + 2 >= n) break;  // a curve cut short: nothing sensible follows
      out->curveToForGdiplus(dx(i), dy(i), dx(i + 1), dy(i + 1), dx(i + 2), dy(i + 2));
      i += 3;
    } else {
      out->lineToForGdiplus(dx(i), dy(i));
      ++i;
    }
    // i has already moved on, so i - 1 is the last point consumed, for a curve its end point.
    if ((path->flags[i - 1] & GfxPathData::flagLast) && closed && out->hasCurrentPoint()) {
      int first = out->curSubpath;
      int last = out->length - 1;
      if (out->points[last].x != out->points[first].x || out->points[last].y != out->points[first].y) {
        out->lineToForGdiplus(out->points[first].x, out->points[first].y);
        last = out->length - 1;
      }
      out->flags[first] |= rasterPathClosed;
      out->flags[last] |= rasterPathClosed;
      // Moves the subpath start past the finished points, so the closed subpath is not continued.
      out->curSubpath = out->length;
      closed = false;
    }
  }
  return out;
}
