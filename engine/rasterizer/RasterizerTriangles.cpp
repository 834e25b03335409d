// Triangle fills, the pieces of every smooth shading: vertices snapped to whole pixels, one
// inclusive span per row, no anti-aliasing of the triangle's own edges (neighbouring pieces
// must meet without seams); only a clip path's edge gets coverage. A triangle is flat (the
// fill colour) or runs its corners' colours across its pixels (Gouraud, the mesh shadings).
//
// A shading paints thousands of pieces of a pixel or two, so the work per piece is what
// counts. Between beginTriangleBatch and endTriangleBatch (one shading) nothing of the draw
// state changes but the fill colour: the compositing set-up is made once, opaque spans are
// written in place, and the coverage a clip path gives each pixel is worked out once per
// row instead of once per triangle row.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterTriangleSpans.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

// The compositing of the triangles of one batch (or of one call outside a batch).
struct RasterTriangleBatch {
  // The fill colour and alpha the pipes were set up with.
  RasterPixelColor color;
  int alphaIn = 0;
  // Spans without a shape row: rows inside the clip, or cut by its rectangle only.
  RasterCompositePipe plain;
  // Spans a clip path cuts (made on first use).
  RasterCompositePipe shaped;
  bool shapedReady = false;
  // The plain pipe writes the colour (transferred, in the target's byte order) and full
  // alpha whatever the pixel held, on a byte target with an alpha plane: such spans are
  // written here, and spans of one colour may be merged (painting their union gives the
  // same pixels as painting each).
  bool solid = false;
  int nComps = 0;
  unsigned char solidBytes[3] = {0, 0, 0};

  // Coverage of the clip's paths, one alpha byte per pixel of the clip's integer box, rows
  // made when first needed (rowReady): the same bytes every triangle row through the
  // anti-aliasing buffer would get.
  std::vector<unsigned char> coverage;
  std::vector<unsigned char> rowReady;
  int covX0 = 0, covY0 = 0, covWidth = 0, covHeight = 0;
  bool coverageTried = false;

  // Open spans of a merged list, two ints per row (start > end: none).
  std::vector<int> open;

  // The source colours of one span of a Gouraud triangle, from its first pixel.
  std::vector<unsigned char> colorRow;
  // A solid batch on a grey or RGB target with identity transfers: Gouraud spans are
  // written straight into the target's rows.
  bool shadeDirect = false;

  bool active = false;
};

namespace {

// Coverage rows are kept for clip boxes up to this many pixels.
const long long maxCoverageBytes = 16LL << 20;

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

// The colours of a Gouraud triangle as planes over the device: value k at pixel centre
// (x, y) is v0[k] + dx[k] * (x - x0) + dy[k] * (y - y0), held within lo[k]..hi[k], the
// corners' range; rows are stepped in 16.16 fixed point.
struct RasterGouraudPlane {
  int n;                       // values per pixel: the pixel's components, or 1 with a table
  int pixelComps;              // bytes per pixel
  const unsigned char* table;  // 256 colours of pixelComps bytes, or null
  double x0, y0;
  double v0[3], dx[3], dy[3];
  long long step[3];  // dx in 16.16
  long long lo[3], hi[3];

  void init(const double* xy, const double* values, const unsigned char* tableA, int pixelCompsA);
  // Pixels xa..xb of row y into out (pixelComps bytes each).
  void span(int xa, int xb, int y, unsigned char* out) const;
  // Pixels i0..i1 - 1 of a span whose values start at acc, held within range or not.
  template <bool Hold>
  void run(const long long* acc, int i0, int i1, unsigned char* out) const;
};

namespace {

// A plane steeper than this (value steps per pixel; values run 0..255) belongs to a sliver
// thinner than a 1/4 of a pixel across its colours: such a triangle takes its corners' mean.
const double maxGouraudSlope = 1024;

inline long long clampValue(long long v, long long lo, long long hi) { return v < lo ? lo : v > hi ? hi : v; }

// The 16.16 value of a plane at the start of a span, kept far inside 64 bits: a span's steps
// move it by less than 2^56, so a start beyond 2^60 leaves the whole span held at one end
// either way.
inline long long spanStart(double v) {
  double f = v * 65536.0;
  const double limit = 1152921504606846976.0;  // 2^60
  return f > limit ? (long long)limit : f < -limit ? -(long long)limit : (long long)f;
}

}  // namespace

void RasterGouraudPlane::init(const double* xy, const double* values, const unsigned char* tableA,
                              int pixelCompsA) {
  table = tableA;
  pixelComps = pixelCompsA;
  n = table ? 1 : pixelComps;
  x0 = xy[0];
  y0 = xy[1];
  const double ax = xy[2] - xy[0], ay = xy[3] - xy[1], bx = xy[4] - xy[0], by = xy[5] - xy[1];
  const double det = ax * by - bx * ay;
  const bool finite = std::isfinite(det) && std::isfinite(x0) && std::isfinite(y0);
  if (!finite) x0 = y0 = 0;
  for (int k = 0; k < n; ++k) {
    double a = values[k], b = values[n + k], c = values[2 * n + k];
    double low = std::fmin(a, std::fmin(b, c)), high = std::fmax(a, std::fmax(b, c));
    low = low > 0 ? (low < 255 ? low : 255) : 0;
    high = high > low ? (high < 255 ? high : 255) : low;
    lo[k] = (long long)(low * 65536 + 0.5);
    hi[k] = (long long)(high * 65536 + 0.5);
    double gx = 0, gy = 0;
    bool plane = finite && det != 0;
    if (plane) {
      const double d1 = b - a, d2 = c - a;
      gx = (d1 * by - d2 * ay) / det;
      gy = (ax * d2 - bx * d1) / det;
      plane = std::fabs(gx) <= maxGouraudSlope && std::fabs(gy) <= maxGouraudSlope;
    }
    if (plane) {
      v0[k] = a;
      dx[k] = gx;
      dy[k] = gy;
    } else {
      v0[k] = (a + b + c) / 3;
      dx[k] = dy[k] = 0;
    }
    step[k] = (long long)(dx[k] * 65536);
  }
}

template <bool Hold>
void RasterGouraudPlane::run(const long long* acc, int i0, int i1, unsigned char* out) const {
  auto value = [&](long long v, int k) -> long long {
    return ((Hold ? clampValue(v, lo[k], hi[k]) : v) + 0x8000) >> 16;
  };
  if (table) {
    long long v = acc[0] + step[0] * i0;
    const long long s = step[0];
    if (pixelComps == 1) {
      for (int i = i0; i < i1; ++i, v += s) out[i] = table[value(v, 0)];
    } else {
      unsigned char* o = out + 3 * i0;
      for (int i = i0; i < i1; ++i, v += s, o += 3) {
        const unsigned char* c = table + 3 * value(v, 0);
        o[0] = c[0];
        o[1] = c[1];
        o[2] = c[2];
      }
    }
    return;
  }
  if (n == 1) {
    long long v = acc[0] + step[0] * i0;
    const long long s = step[0];
    for (int i = i0; i < i1; ++i, v += s) out[i] = (unsigned char)value(v, 0);
    return;
  }
  long long r = acc[0] + step[0] * i0, g = acc[1] + step[1] * i0, b = acc[2] + step[2] * i0;
  unsigned char* o = out + 3 * i0;
  for (int i = i0; i < i1; ++i, o += 3) {
    o[0] = (unsigned char)value(r, 0);
    o[1] = (unsigned char)value(g, 1);
    o[2] = (unsigned char)value(b, 2);
    r += step[0];
    g += step[1];
    b += step[2];
  }
}

void RasterGouraudPlane::span(int xa, int xb, int y, unsigned char* out) const {
  if (xa > xb) return;
  const double fx = xa + 0.5 - x0, fy = y + 0.5 - y0;
  long long acc[3];
  for (int k = 0; k < n; ++k) acc[k] = spanStart(v0[k] + dx[k] * fx + dy[k] * fy);
  const int count = xb - xa + 1;
  // A pixel whose centre lies inside the triangle takes a value within the corners' range:
  // only the first and last pixels of a span (widened, snapped) may lie beyond the edges.
  // Values run linearly along the row, so when both ends of the run between those are in
  // range, the whole run is and goes without holding.
  bool inside = count > 2;
  for (int k = 0; inside && k < n; ++k) {
    long long first = acc[k] + step[k], last = acc[k] + step[k] * (count - 2);
    inside = first >= lo[k] && first <= hi[k] && last >= lo[k] && last <= hi[k];
  }
  if (!inside) {
    run<true>(acc, 0, count, out);
    return;
  }
  run<true>(acc, 0, 1, out);
  run<false>(acc, 1, count - 1, out);
  run<true>(acc, count - 1, count, out);
}

void Rasterizer::releaseTriangleBatch() {
  delete triangleBatch;
  triangleBatch = nullptr;
}

void Rasterizer::beginTriangleBatch() {
  if (!triangleBatch) triangleBatch = new RasterTriangleBatch();
  RasterTriangleBatch& b = *triangleBatch;
  b.active = false;
  b.shapedReady = false;
  b.coverageTried = false;
  b.coverage.clear();
  b.rowReady.clear();
  prepareTriangleBatch();
  b.active = true;
}

void Rasterizer::endTriangleBatch() {
  if (!triangleBatch) return;
  triangleBatch->active = false;
  // The coverage rows belong to this batch's clip; their memory goes with them.
  std::vector<unsigned char>().swap(triangleBatch->coverage);
  std::vector<unsigned char>().swap(triangleBatch->rowReady);
}

void Rasterizer::prepareTriangleBatch() {
  RasterTriangleBatch& b = *triangleBatch;
  memcpy(b.color, state->fillColor, sizeof(RasterPixelColor));
  b.alphaIn = roundToInt(state->fillAlpha * 255);
  preparePipe(&b.plain, &state->fillColor, b.alphaIn, false, false);
  b.shapedReady = false;
  RasterPipeRunFn f = b.plain.runFunction;
  b.solid = bitmap->alpha && (f == runSolidMono8 || f == runSolidRGB8 || f == runSolidBGR8);
  b.nComps = nComps;
  if (b.solid) setSolidBytes(b);
  b.shadeDirect = false;
  if (b.solid && bitmap->mode != bgr8) {
    const RasterDrawState* st = state;
    bool identity = true;
    for (int i = 0; i < 256 && identity; ++i) {
      identity = nComps == 1
                     ? st->transferGray[i] == i
                     : st->transferRed[i] == i && st->transferGreen[i] == i && st->transferBlue[i] == i;
    }
    b.shadeDirect = identity;
  }
}

void Rasterizer::setSolidBytes(RasterTriangleBatch& b) {
  const RasterDrawState* st = state;
  if (nComps == 1) {
    b.solidBytes[0] = st->transferGray[b.color[0]];
    return;
  }
  unsigned char r = st->transferRed[b.color[0]], g = st->transferGreen[b.color[1]],
                bl = st->transferBlue[b.color[2]];
  bool bgr = bitmap->mode == bgr8;
  b.solidBytes[0] = bgr ? bl : r;
  b.solidBytes[1] = g;
  b.solidBytes[2] = bgr ? r : bl;
}

RasterTriangleBatch& Rasterizer::trianglePipes() {
  if (!triangleBatch) triangleBatch = new RasterTriangleBatch();
  RasterTriangleBatch& b = *triangleBatch;
  if (!b.active) {
    prepareTriangleBatch();
  } else if (memcmp(b.color, state->fillColor, sizeof(RasterPixelColor)) != 0) {
    // The one thing a batch lets change: the pipes take the new colour.
    RasterDrawState* st = state;
    memcpy(b.color, st->fillColor, sizeof(RasterPixelColor));
    memcpy(b.plain.color, st->fillColor, sizeof(RasterPixelColor));
    memcpy(b.shaped.color, st->fillColor, sizeof(RasterPixelColor));
    if (b.solid) setSolidBytes(b);
  }
  return b;
}

// What the plain pipe's run function does, for the solid case: the colour and full alpha.
inline void Rasterizer::writeSolidSpan(const RasterTriangleBatch& b, int x0, int x1, int y) {
  if (x0 > x1) return;
  readyRow(y);
  const int n = x1 - x0 + 1;
  unsigned char* a = bitmap->alpha + (size_t)y * bitmap->width + x0;
  if (b.nComps == 1) {
    memset(bitmap->row(y) + x0, b.solidBytes[0], (size_t)n);
  } else {
    unsigned char* p = bitmap->row(y) + (size_t)x0 * 3;
    const unsigned char c0 = b.solidBytes[0], c1 = b.solidBytes[1], c2 = b.solidBytes[2];
    for (int i = 0; i < n; ++i, p += 3) {
      p[0] = c0;
      p[1] = c1;
      p[2] = c2;
    }
  }
  if (n <= 16) {
    for (int i = 0; i < n; ++i) a[i] = 255;
  } else {
    memset(a, 255, (size_t)n);
  }
}

// The clip paths' coverage of row y (within the clip's integer box), made on first use; null
// when the rows are not kept (no batch, a box too large).
const unsigned char* Rasterizer::clipCoverageRow(RasterTriangleBatch& b, int y) {
  if (!b.active) return nullptr;
  RasterClipRegion* clip = state->clip;
  if (!b.coverageTried) {
    b.coverageTried = true;
    long long w = (long long)clip->xMaxI - clip->xMinI + 1, h = (long long)clip->yMaxI - clip->yMinI + 1;
    if (w > 0 && h > 0 && w * h <= maxCoverageBytes && aaBuffer && 4 * w <= aaBuffer->width) {
      b.covX0 = clip->xMinI;
      b.covY0 = clip->yMinI;
      b.covWidth = (int)w;
      b.covHeight = (int)h;
      b.coverage.resize((size_t)(w * h));
      b.rowReady.assign((size_t)h, 0);
    }
  }
  if (b.coverage.empty()) return nullptr;
  int r = y - b.covY0;
  if (r < 0 || r >= b.covHeight) return nullptr;
  unsigned char* row = b.coverage.data() + (size_t)r * b.covWidth;
  if (!b.rowReady[r]) {
    b.rowReady[r] = 1;
    // Every sub-sample of the box set, then what lies outside the clip cleared: the bits of
    // each pixel come out as they would for any span holding it.
    int x0 = b.covX0, x1 = b.covX0 + b.covWidth - 1;
    int b0 = (4 * x0) >> 3, b1 = (4 * x1 + 3) >> 3;
    for (int i = 0; i < 4; ++i) memset(aaBuffer->row(i) + b0, 0xFF, (size_t)(b1 - b0 + 1));
    int a = x0, c = x1;
    clip->clipAARow(aaBuffer, a, c, y);
    for (int x = x0; x <= x1; ++x) row[x - x0] = aaAlphaTable[aaCoverage(aaBuffer, x)];
  }
  return row;
}

void Rasterizer::fillTriangleRows(const RasterTriangleSpans& spans, int result, int xMin, int yMin, int xMax,
                                  int yMax, const RasterGouraudPlane* plane) {
  RasterTriangleBatch& b = trianglePipes();
  RasterClipRegion* clip = state->clip;
  // The source colours of a span: none for a flat triangle (the pipe's colour).
  unsigned char* colorRow = plane ? b.colorRow.data() : nullptr;
  auto colors = [&](int x0, int x1, int y) -> const unsigned char* {
    if (!plane) return nullptr;
    plane->span(x0, x1, y, colorRow);
    return colorRow;
  };
  const bool solid = b.solid && !plane;
  // What the plain pipe would write of a Gouraud span, written in place.
  auto direct = [&](int x0, int x1, int y) {
    if (x0 > x1) return;
    readyRow(y);
    plane->span(x0, x1, y, bitmap->row(y) + (size_t)x0 * nComps);
    memset(bitmap->alpha + (size_t)y * bitmap->width + x0, 255, (size_t)(x1 - x0 + 1));
  };
  const bool shadeDirect = plane && b.shadeDirect;
  if (result == allInside) {
    if (solid) {
      spans.walk(yMin, yMax, [&](int y, int xl, int xr) { writeSolidSpan(b, xl > 0 ? xl - 1 : xl, xr, y); });
      return;
    }
    if (shadeDirect) {
      spans.walk(yMin, yMax, [&](int y, int xl, int xr) { direct(xl > 0 ? xl - 1 : xl, xr, y); });
      return;
    }
    spans.walk(yMin, yMax, [&](int y, int xl, int xr) {
      if (xl > 0) --xl;
      b.plain.runFunction(this, &b.plain, xl, xr, y, nullptr, colors(xl, xr, y));
    });
    return;
  }
  bool paths = clip->length > 0;
  if (paths && !b.shapedReady) {
    preparePipe(&b.shaped, &state->fillColor, b.alphaIn, true, false);
    b.shapedReady = true;
  }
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
      if (solid) {
        writeSolidSpan(b, xl, xr, y);
      } else if (shadeDirect) {
        direct(xl, xr, y);
      } else {
        b.plain.runFunction(this, &b.plain, xl, xr, y, nullptr, colors(xl, xr, y));
      }
    } else if (vectorAntialias && aaBuffer) {
      const RasterCompositePipe* pipe = &b.shaped;
      if (const unsigned char* cov = clipCoverageRow(b, y)) {
        // Pixels the clip leaves out have coverage 0, which the pipe leaves alone.
        pipe->runFunction(this, pipe, xl, xr, y, cov + (xl - b.covX0), colors(xl, xr, y));
        return;
      }
      // A span the clip covers whole would come out of the buffer at full coverage: the
      // same as no shape (thin pieces of shadings filled inside a clip path are mostly so).
      if (clip->coversAARow(xl, xr, y)) {
        pipe->runFunction(this, pipe, xl, xr, y, nullptr, colors(xl, xr, y));
        return;
      }
      // Only the bytes holding the span's sub-samples are read back, so only those are set.
      int b0 = (4 * xl) >> 3, b1 = (4 * xr + 3) >> 3;
      for (int i = 0; i < 4; ++i) memset(aaBuffer->row(i) + b0, 0xFF, (size_t)(b1 - b0 + 1));
      clip->clipAARow(aaBuffer, xl, xr, y);
      emitCoverageRow(pipe, xl, xr, y, colors(xl, xr, y));
    } else {
      memset(lineBuffer + xl, 0xFF, (size_t)(xr - xl + 1));
      if (clip->clipSpan(lineBuffer, y, xl, xr)) {
        b.shaped.runFunction(this, &b.shaped, xl, xr, y, lineBuffer + xl, colors(xl, xr, y));
      }
    }
  });
}

void Rasterizer::fillSnappedTriangle(const double* pts, const double* matrix,
                                     const RasterGouraudPlane* plane) {
  int p[6];
  snapPoints(pts, 3, matrix, p);
  int xMin, yMin, xMax, yMax;
  triangleBox(p, 3, xMin, yMin, xMax, yMax);
  RasterClipTestResult result = state->clip->testRect(xMin, yMin, xMax, yMax);
  if (result == allOutside) return;
  RasterTriangleSpans spans;
  spans.init(p[0], p[1], p[2], p[3], p[4], p[5]);
  fillTriangleRows(spans, result, xMin, yMin, xMax, yMax, plane);
}

RasterErrorCode Rasterizer::fillTriangle(double x0, double y0, double x1, double y1, double x2, double y2,
                                         const double* matrix) {
  const double pts[6] = {x0, y0, x1, y1, x2, y2};
  fillSnappedTriangle(pts, matrix, nullptr);
  return rasterOk;
}

RasterErrorCode Rasterizer::fillGouraudTriangle(const double* xy, const double* values,
                                                const unsigned char* table) {
  if (!triangleBatch) triangleBatch = new RasterTriangleBatch();
  // A span lies within the target's row.
  std::vector<unsigned char>& row = triangleBatch->colorRow;
  if (row.size() < 3 * (size_t)bitmap->width) row.resize(3 * (size_t)bitmap->width);
  RasterGouraudPlane plane;
  plane.init(xy, values, table, nComps == 1 ? 1 : 3);
  fillSnappedTriangle(xy, nullptr, &plane);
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
  RasterTriangleBatch& b = trianglePipes();
  if (overall != allOutside && b.solid && clip->length == 0) {
    // Neighbouring triangles of a ring share most of their rows: their spans (cut to the
    // clip rectangle, as each triangle's would be) are merged into one per row and stretch,
    // each written once. A triangle the clip rectangle misses leaves nothing after the cut.
    const int cx0 = clip->xMinI, cx1 = clip->xMaxI;
    const int top = yMin > clip->yMinI ? yMin : clip->yMinI;
    const int bottom = yMax < clip->yMaxI ? yMax : clip->yMaxI;
    const int rows = bottom - top + 1;
    if (rows > 0) {
      b.open.resize(2 * (size_t)rows);
      int* open = b.open.data();
      for (int r = 0; r < rows; ++r) {
        open[2 * r] = 1;  // start 1 > end 0: none
        open[2 * r + 1] = 0;
      }
      for (int t = 0; t < count; ++t) {
        const int* q = p + 6 * t;
        RasterTriangleSpans spans;
        spans.init(q[0], q[1], q[2], q[3], q[4], q[5]);
        spans.walk(top, bottom, [&](int y, int xl, int xr) {
          if (xl > 0) --xl;
          if (xl < cx0) xl = cx0;
          if (xr > cx1) xr = cx1;
          if (xl > xr) return;
          int* o = open + 2 * (y - top);
          if (o[0] > o[1]) {
            o[0] = xl;
            o[1] = xr;
          } else if (xl <= o[1] + 1 && xr >= o[0] - 1) {
            if (xl < o[0]) o[0] = xl;
            if (xr > o[1]) o[1] = xr;
          } else {
            writeSolidSpan(b, o[0], o[1], y);
            o[0] = xl;
            o[1] = xr;
          }
        });
      }
      for (int r = 0; r < rows; ++r) writeSolidSpan(b, open[2 * r], open[2 * r + 1], top + r);
    }
  } else if (overall == allInside) {
    // One pipe for the whole list: nothing of the state changes between its triangles.
    for (int t = 0; t < count; ++t) {
      const int* q = p + 6 * t;
      RasterTriangleSpans spans;
      spans.init(q[0], q[1], q[2], q[3], q[4], q[5]);
      spans.walk(spans.y0, spans.y2, [&](int y, int xl, int xr) {
        if (xl > 0) --xl;
        b.plain.runFunction(this, &b.plain, xl, xr, y, nullptr, nullptr);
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
