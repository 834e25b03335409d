// Characters: glyph rasters painted through the pipe, anti-aliased ones first merged into one
// pending batch so that a line of text costs one clip test and one pipe pass per row, and the
// visibility tests the device makes before it asks a font for a glyph.

#include <cstdlib>
#include <cstring>

#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterGlyphImage.h"
#include "engine/rasterizer/RasterGlyphSource.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

// The pending batch: the glyph image a flush paints (x, y, width, height: the part glyphs
// cover) over a buffer that may reach beyond it, so that a line of glyphs grows it without a
// copy for every glyph. Until the flush, rows are bufW bytes apart.
struct RasterGlyphBatch : RasterGlyphImage {
  int bufX = 0, bufY = 0, bufW = 0, bufH = 0;  // device box of the buffer
  RasterGlyphBatch() : RasterGlyphImage() {}
};

namespace {
// A batch never grows beyond this many coverage bytes: glyphs that would stretch it further
// (a hostile run of tall glyphs, each overlapping the last by a row) start a new batch.
const long long maxGlyphBatchBytes = 1LL << 24;

bool batchIsEmpty(const RasterGlyphImage* b) { return !b || !b->data || b->width <= 0 || b->height <= 0; }

// Bytes of the batch after merging glyph g with its origin at (x, y).
long long mergedBatchBytes(const RasterGlyphImage* b, const RasterGlyphImage* g, int x, int y) {
  long long gx = (long long)x - g->x, gy = (long long)y - g->y;
  if (batchIsEmpty(b)) return (long long)g->width * g->height;
  long long left = gx < b->x ? gx : b->x;
  long long top = gy < b->y ? gy : b->y;
  long long right = (long long)b->x + b->width - 1;
  if (gx + g->width - 1 > right) right = gx + g->width - 1;
  long long bottom = (long long)b->y + b->height - 1;
  if (gy + g->height - 1 > bottom) bottom = gy + g->height - 1;
  return (right - left + 1) * (bottom - top + 1);
}

// Only the part of a batch's buffer that glyphs cover holds coverage (zero where they left
// gaps); the rest is never read. When that part grows from the box (ox0, oy0)-(ox1, oy1) to
// (x0, y0)-(x1, y1) (ends exclusive, device coordinates, inside the buffer), what it takes
// in is zeroed: a line of text zeroes about its own area instead of a buffer with room to
// grow for every glyph it adds.
void zeroBatchGrowth(RasterGlyphBatch* b, int x0, int y0, int x1, int y1, int ox0, int oy0, int ox1,
                     int oy1) {
  const size_t stride = (size_t)b->bufW;
  for (int y = y0; y < y1; ++y) {
    unsigned char* row = b->data + (size_t)(y - b->bufY) * stride;
    if (y < oy0 || y >= oy1 || ox0 >= ox1) {
      memset(row + (x0 - b->bufX), 0, (size_t)(x1 - x0));
      continue;
    }
    if (x0 < ox0) memset(row + (x0 - b->bufX), 0, (size_t)(ox0 - x0));
    if (ox1 < x1) memset(row + (ox1 - b->bufX), 0, (size_t)(x1 - ox1));
  }
}

}  // namespace

RasterErrorCode Rasterizer::fillChar(double x, double y, int c, RasterGlyphSource* font) {
  if (!font->hasGlyphImages()) {
    RasterVectorPath* path = font->glyphOutline(c);
    if (!path) return noGlyph;
    path->offset(x, y);
    fill(path, false);
    delete path;
    return rasterOk;
  }
  const double* m = state->matrix;
  double xd = m[0] * x + m[2] * y + m[4];
  double yd = m[1] * x + m[3] * y + m[5];
  int xi = floorToInt(xd), yi = floorToInt(yd);
  int xFrac = floorToInt((xd - xi) * 4), yFrac = floorToInt((yd - yi) * 4);
  // Saturated coordinates leave fractions outside 0..3.
  if (xFrac < 0 || xFrac > 3) xFrac = 0;
  if (yFrac < 0 || yFrac > 3) yFrac = 0;
  RasterGlyphImage g;
  memset(&g, 0, sizeof g);
  if (!font->glyphImage(c, xFrac, yFrac, &g)) return noGlyph;
  RasterErrorCode result = rasterOk;
  if (g.width > 0 && g.height > 0 && g.data) {
    if (g.antialiased) {
      if (!glyphJoinsBatch(pendingGlyphs, &g, xi, yi) ||
          mergedBatchBytes(pendingGlyphs, &g, xi, yi) > maxGlyphBatchBytes) {
        flushGlyphBatch();
      }
      pendingGlyphs = addGlyphToBatch(pendingGlyphs, &g, xi, yi);
    } else {
      result = paintGlyphBitmap(xi, yi, &g);
    }
  }
  if (g.ownsData) free(g.data);
  return result;
}

bool Rasterizer::glyphJoinsBatch(const RasterGlyphImage* batch, const RasterGlyphImage* g, int x, int y) {
  if (batchIsEmpty(batch)) return true;
  long long gy = (long long)y - g->y;
  long long gx = (long long)x - g->x;
  if (gy + g->height - 1 < batch->y || gy > (long long)batch->y + batch->height - 1) return false;
  long long half = g->width / 2;
  if (gx + g->width - 1 + half < batch->x) return false;
  return gx - half <= (long long)batch->x + batch->width - 1;
}

RasterGlyphImage* Rasterizer::addGlyphToBatch(RasterGlyphImage* batchImage, const RasterGlyphImage* g, int x,
                                              int y) {
  RasterGlyphBatch* batch = (RasterGlyphBatch*)batchImage;
  if (!batch) {
    batch = new RasterGlyphBatch();
    batch->ownsData = true;
    batch->antialiased = true;
  }
  int gx = x - g->x, gy = y - g->y;
  if (batchIsEmpty(batch)) {
    if (batch->ownsData) free(batch->data);
    batch->x = gx;
    batch->y = gy;
    batch->width = g->width;
    batch->height = g->height;
    batch->antialiased = g->antialiased;
    batch->ownsData = true;
    // Room for the glyphs that follow on the line, and for taller ones.
    batch->bufX = gx;
    batch->bufY = gy - g->height / 2;
    batch->bufW = g->width * 8 + 64;
    batch->bufH = g->height * 2;
    batch->data = (unsigned char*)memAllocArray(batch->bufH, batch->bufW);
    zeroBatchGrowth(batch, gx, gy, gx + g->width, gy + g->height, 0, 0, 0, 0);
  } else {
    long long left = gx < batch->x ? gx : batch->x;
    long long top = gy < batch->y ? gy : batch->y;
    long long right = (long long)batch->x + batch->width;
    if ((long long)gx + g->width > right) right = (long long)gx + g->width;
    long long bottom = (long long)batch->y + batch->height;
    if ((long long)gy + g->height > bottom) bottom = (long long)gy + g->height;
    if (left < batch->bufX || top < batch->bufY || right > (long long)batch->bufX + batch->bufW ||
        bottom > (long long)batch->bufY + batch->bufH) {
      // A new buffer with room on the sides that grew: the used part is copied once per
      // doubling, not once per glyph.
      long long w = right - left, h = bottom - top;
      long long bx = left < batch->bufX ? left - w / 2 : left;
      long long by = top < batch->bufY ? top - h / 2 : top;
      long long bw = (right > (long long)batch->bufX + batch->bufW ? right + w : right) - bx;
      long long bh = (bottom > (long long)batch->bufY + batch->bufH ? bottom + h / 2 : bottom) - by;
      unsigned char* grown = (unsigned char*)memAllocArray((int)bh, (int)bw);
      for (int i = 0; i < batch->height; ++i) {
        memcpy(grown + (size_t)(batch->y + i - by) * bw + (batch->x - bx),
               batch->data + (size_t)(batch->y + i - batch->bufY) * batch->bufW + (batch->x - batch->bufX),
               (size_t)batch->width);
      }
      free(batch->data);
      batch->data = grown;
      batch->bufX = (int)bx;
      batch->bufY = (int)by;
      batch->bufW = (int)bw;
      batch->bufH = (int)bh;
    }
    zeroBatchGrowth(batch, (int)left, (int)top, (int)right, (int)bottom, batch->x, batch->y,
                    batch->x + batch->width, batch->y + batch->height);
    batch->x = (int)left;
    batch->y = (int)top;
    batch->width = (int)(right - left);
    batch->height = (int)(bottom - top);
  }
  // Coverage merges by maximum. The glyph's pixels never alias the batch's buffer.
  const int gw = g->width, gh = g->height;
  const size_t stride = (size_t)batch->bufW;
  const unsigned char* src = g->data;
  unsigned char* dstRow = batch->data + (size_t)(gy - batch->bufY) * stride + (gx - batch->bufX);
  // Sixteen and eight bytes at a time (a glyph row at text sizes is one or two of those),
  // the rest byte by byte.
  typedef unsigned char Bytes16 __attribute__((vector_size(16)));
  typedef unsigned char Bytes8 __attribute__((vector_size(8)));
  for (int i = 0; i < gh; ++i, src += gw, dstRow += stride) {
    const unsigned char* __restrict s = src;
    unsigned char* __restrict d = dstRow;
    int j = 0;
    for (; j + 16 <= gw; j += 16) {
      Bytes16 sv, dv;
      memcpy(&sv, s + j, 16);
      memcpy(&dv, d + j, 16);
      dv = sv > dv ? sv : dv;
      memcpy(d + j, &dv, 16);
    }
    if (j + 8 <= gw) {
      Bytes8 sv, dv;
      memcpy(&sv, s + j, 8);
      memcpy(&dv, d + j, 8);
      dv = sv > dv ? sv : dv;
      memcpy(d + j, &dv, 8);
      j += 8;
    }
    for (; j < gw; ++j) d[j] = s[j] > d[j] ? s[j] : d[j];
  }
  return batch;
}

void Rasterizer::flushGlyphBatch() {
  RasterGlyphBatch* g = (RasterGlyphBatch*)pendingGlyphs;
  if (!g) return;
  if (!batchIsEmpty(g)) {
    // The used part, row after row, at the start of the buffer: the glyph image the pipe
    // paints. Rows only move towards the start, so they can move in place in order.
    for (int i = 0; i < g->height; ++i) {
      memmove(g->data + (size_t)i * g->width,
              g->data + (size_t)(g->y + i - g->bufY) * g->bufW + (g->x - g->bufX), (size_t)g->width);
    }
    int x = g->x, y = g->y;
    g->x = 0;
    g->y = 0;
    paintGlyphBitmap(x, y, g);
  }
  if (g->ownsData) free(g->data);
  *g = RasterGlyphBatch();
  g->ownsData = true;
  g->antialiased = true;
}

void Rasterizer::releaseGlyphBatch() {
  RasterGlyphBatch* g = (RasterGlyphBatch*)pendingGlyphs;
  if (!g) return;
  if (g->ownsData) free(g->data);
  delete g;
  pendingGlyphs = nullptr;
}

bool Rasterizer::isGlyphVisible(double x, double y, RasterGlyphSource* font) {
  const double* m = state->matrix;
  int xi = floorToInt(m[0] * x + m[2] * y + m[4]);
  int yi = floorToInt(m[1] * x + m[3] * y + m[5]);
  int xMin, yMin, xMax, yMax;
  font->glyphBounds(&xMin, &yMin, &xMax, &yMax);
  // 64-bit sums: font boxes and positions are bounded, but not their sums.
  long long w = (long long)xMax - xMin + 3, h = (long long)yMax - yMin + 3;
  auto clampInt = [](long long v) {
    return (int)(v < -rasterCoordLimit ? -rasterCoordLimit : v > rasterCoordLimit ? rasterCoordLimit : v);
  };
  return state->clip->testRect(clampInt(xi - w), clampInt(yi - h), clampInt(xi + w), clampInt(yi + h)) !=
         allOutside;
}

bool Rasterizer::isPixelBoxVisible(int x, int y, int w, int h) {
  RasterClipRegion* clip = state->clip;
  if (clip->isEmpty()) return false;
  long long ox = floorToInt(state->matrix[4]), oy = floorToInt(state->matrix[5]);
  auto clampInt = [](long long v) {
    return (int)(v < -rasterCoordLimit ? -rasterCoordLimit : v > rasterCoordLimit ? rasterCoordLimit : v);
  };
  return clip->testRect(clampInt(x + ox), clampInt(y + oy), clampInt(x + ox + w - 1),
                        clampInt(y + oy + h - 1)) != allOutside;
}
