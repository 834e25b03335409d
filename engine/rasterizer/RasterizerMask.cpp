// Stencil masks and glyph rasters: coverage rows run through the compositing pipe with the
// fill colour. An axis-aligned mask is scaled to its device box and painted row by row; any
// other placement maps each device pixel centre back into the scaled mask.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/base/Memory.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterGlyphImage.h"
#include "engine/rasterizer/RasterImageSections.h"
#include "engine/rasterizer/RasterImageEdges.h"
#include "engine/rasterizer/RasterResample.h"
#include "engine/rasterizer/Rasterizer.h"

namespace {

// Asks a mask source for its remaining rows, so that a draw that paints nothing still
// consumes exactly the rows it was given.
void drainMask(RasterMaskSource src, void* data, int w, int h) {
  // A width or height of zero or less, or a row wider than the source limit, is left before the
  // source is asked for a row.
  if (w <= 0 || h <= 0 || w > rasterMaxSourceRowBytes) return;
  // One row buffer serves the whole drain; each call of src overwrites the row before it.
  unsigned char* line = (unsigned char*)memAlloc(w);
  for (int i = 0; i < h; ++i) src(data, line);
  free(line);
}

}  // namespace

// Handles the two placements without rotation or skew itself, upright and top-to-bottom flipped,
// by scaling to the device box and painting rows. Other matrices, a mirrored one with a < 0
// included, go to fillImageMaskAffine. A mask that ends up with nothing to paint still returns
// rasterOk; the error result is kept for a singular matrix.
RasterErrorCode Rasterizer::fillImageMask(RasterMaskSource src, void* srcData, int w, int h,
                                          const double* mat, bool glyphMode) {
  const double a = mat[0], b = mat[1], c = mat[2], d = mat[3], e = mat[4], f = mat[5];
  // The test is written as a negated >= so that a NaN determinant also counts as singular; a plain
  // < would let it through.
  if (!(std::fabs(a * d - b * c) >= 1e-6)) return singularMatrix;
  if (w <= 0 || h <= 0) return rasterOk;
  const bool g = glyphMode;
  const bool upright = a > 0 && b == 0 && c == 0 && d > 0;
  const bool flipped = a > 0 && b == 0 && c == 0 && d < 0;
  if (!upright && !flipped) {
    fillImageMaskAffine(src, srcData, w, h, mat, glyphMode);
    return rasterOk;
  }
  int x0 = imageLowerEdge(g, e), x1 = imageUpperEdge(g, e + a);
  // With d < 0 the box runs from d + f up to f, so the ends swap roles. For d = -10 and f = 30 the
  // lower edge comes from 20 and the upper from 30.
  int y0 = upright ? imageLowerEdge(g, f) : imageLowerEdge(g, d + f);
  int y1 = upright ? imageUpperEdge(g, d + f) : imageUpperEdge(g, f);
  if (!g) {
    // As an image: a mask placed on whole pixels covers exactly its own pixels.
    x0 = uprightImageStart(e);
    y0 = upright ? uprightImageStart(f) : uprightImageStart(d + f);
    x1 = uprightImageEnd(e, e + a);
    y1 = upright ? uprightImageEnd(f, d + f) : uprightImageEnd(d + f, f);
  }
  // A mask thinner than a pixel can give equal edges. Widening makes it one pixel: x0 = x1 = 5
  // becomes the half-open range 5 to 6, so sW is 1 and not 0.
  if (x0 == x1) ++x1;
  if (y0 == y1) ++y1;
  RasterClipRegion* clip = state->clip;
  // The box is half-open while testRect takes inclusive corners, hence the - 1 on the far sides.
  RasterClipTestResult r = clip->testRect(x0, y0, x1 - 1, y1 - 1);
  if (r == allOutside) return rasterOk;
  const int sW = x1 - x0, sH = y1 - y0;
  // Only the part of the scaled mask inside the clip rectangle is made.
  RasterResampleWindow win, made;
  // Two windows come back: made is the part handed to the resampler, win places the result inside
  // the device box. The mask may still turn out to have nothing to paint here, and then its rows
  // are drained.
  if (!uprightImageWindow(clip, r, x0, y0, x1, y1, flipped, win, made)) {
    drainMask(src, srcData, w, h);
    return rasterOk;
  }
  std::unique_ptr<RasterBitmap> scaled(resampleMaskWindow(this, src, srcData, w, h, sW, sH, made));
  if (!scaled) return rasterOk;
  // The resampler is not told about the flip, so the rows are turned over afterwards, and this has
  // to happen before painting.
  if (flipped) flipImageRows(scaled.get(), scaled->width, scaled->height, 1);
  // The window offset moves the bitmap to its device position: a box at x0 = 100 with win.x0 = 20
  // is painted from column 120.
  paintScaledMask(scaled.get(), x0 + win.x0, y0 + win.y0, r);
  return rasterOk;
}

// Paints a coverage bitmap whose top left pixel lands on (x, y). clipResult must describe the area
// being painted, because allInside skips the clip altogether.
void Rasterizer::paintScaledMask(RasterBitmap* scaled, int x, int y, RasterClipTestResult clipResult) {
  RasterCompositePipe pipe;
  preparePipe(&pipe, &state->fillColor, roundToInt(state->fillAlpha * 255.0), true, false);
  const int w = scaled->width, h = scaled->height;
  if (clipResult == allInside) {
    for (int j = 0; j < h; ++j) {
      pipe.runFunction(this, &pipe, x, x + w - 1, y + j, scaled->row(j), nullptr);
    }
    return;
  }
  RasterClipRegion* clip = state->clip;
  // The clip limits are inclusive and these ranges half-open, hence the + 1. With x = 10, w = 20
  // and xMaxI = 24, xb is min(30, 25) = 25 and column 24 is the last one painted.
  int xa = std::max(x, clip->xMinI), xb = std::min(x + w, clip->xMaxI + 1);
  int ya = std::max(y, clip->yMinI), yb = std::min(y + h, clip->yMaxI + 1);
  if (xa >= xb || ya >= yb) return;
  for (int yy = ya; yy < yb; ++yy) {
    // lineBuffer is indexed by device column, so the copy starts at xa there and at xa - x in the
    // bitmap row. Clipping then works on the copy and not on the scaled mask.
    memcpy(lineBuffer + xa, scaled->row(yy - y) + (xa - x), (size_t)(xb - xa));
    if (!clipAlphaRow(lineBuffer, yy, xa, xb - 1)) continue;
    pipe.runFunction(this, &pipe, xa, xb - 1, yy, lineBuffer + xa, nullptr);
  }
}

// Walks the device rows of the placed shape section by section and fetches a mask sample for each
// pixel, so the result has no holes whatever the rotation or skew.
void Rasterizer::fillImageMaskAffine(RasterMaskSource src, void* srcData, int w, int h, const double* mat,
                                     bool glyphMode) {
  RasterImageSections geo;
  // The bounding box used by the clip test just below is read from geo, so init has to run first.
  bool invertible = geo.init(mat, glyphMode);
  RasterClipRegion* clip = state->clip;
  RasterClipTestResult clipResult = clip->testRect(geo.xMin, geo.yMin, geo.xMax - 1, geo.yMax - 1);
  if (clipResult == allOutside || !invertible) return;

  // The device pixels that can be painted: the box inside the clip rectangle.
  int bx0, by0, bx1, by1;
  RasterResampleWindow win;
  if (!generalImageWindow(clip, geo, mat, bx0, by0, bx1, by1, win)) {
    drainMask(src, srcData, w, h);
    return;
  }
  std::unique_ptr<RasterBitmap> scaled(
      resampleMaskWindow(this, src, srcData, w, h, geo.scaledWidth, geo.scaledHeight, win));
  if (!scaled) return;

  geo.makeSections(glyphMode, false);
  // A degenerate shape gives up the allInside shortcut, so its rows go through clipAlphaRow below.
  if (geo.degenerate) clipResult = partial;
  RasterCompositePipe pipe;
  preparePipe(&pipe, &state->fillColor, roundToInt(state->fillAlpha * 255.0), true, false);
  const int ww = scaled->width, wh = scaled->height;
  for (int i = 0; i < geo.count; ++i) {
    const RasterImageSection& s = geo.s[i];
    int yStart = std::max(s.yStart, by0), yEnd = std::min(s.yEnd, by1);
    for (int y = yStart; y < yEnd; ++y) {
      // The edges are evaluated at the middle of the row. An edge through (10, 20) with dxdy 0.5
      // meets row 23 at (23.5 - 20) * 0.5 + 10 = 11.75.
      double yc = y + 0.5;
      int xa = imageLowerEdge(glyphMode, (yc - s.a.y0) * s.a.dxdy + s.a.x0);
      int xb = imageUpperEdge(glyphMode, (yc - s.b.y0) * s.b.dxdy + s.b.x0);
      if (xa > xb) continue;
      // A sliver is widened to one pixel before the limits of the box are applied; the other way
      // round, a span cut to nothing by the box would be widened again.
      if (xa == xb) ++xb;
      xa = std::max(xa, bx0);
      xb = std::min(xb, bx1);
      if (xa >= xb) continue;
      for (int x = xa; x < xb; ++x) {
        int sx, sy;
        geo.sample(mat, x, y, sx, sy);
        // sample answers in coordinates of the whole scaled mask, while the bitmap holds just the
        // window. With win.x0 = 40 and ww = 16, sx = 60 becomes 20 and is held at 15, the last
        // column.
        sx = std::min(std::max(sx - win.x0, 0), ww - 1);
        sy = std::min(std::max(sy - win.y0, 0), wh - 1);
        lineBuffer[x] = scaled->row(sy)[sx];
      }
      if (clipResult != allInside && !clipAlphaRow(lineBuffer, y, xa, xb - 1)) continue;
      pipe.runFunction(this, &pipe, xa, xb - 1, y, lineBuffer + xa, nullptr);
    }
  }
}

// Swaps rows from both ends towards the middle. With five rows, 0 and 4 then 1 and 3 change
// places, and row 2 stays.
void Rasterizer::flipImageRows(RasterBitmap* img, int width, int height, int componentsPerPixel) {
  if (width <= 0 || height <= 1) return;
  size_t rowBytes = (size_t)width * componentsPerPixel;
  unsigned char* tmp = (unsigned char*)malloc(rowBytes);
  if (!tmp) fatalError("Out of memory");
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    unsigned char* p = img->row(top);
    unsigned char* q = img->row(bottom);
    memcpy(tmp, p, rowBytes);
    memcpy(p, q, rowBytes);
    memcpy(q, tmp, rowBytes);
  }
  // The alpha plane holds one byte per pixel with rows of exactly width bytes, so it is flipped
  // separately from the colour rows.
  if (img->alpha) {
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      unsigned char* p = img->alpha + (size_t)top * width;
      unsigned char* q = img->alpha + (size_t)bottom * width;
      memcpy(tmp, p, (size_t)width);
      memcpy(p, q, (size_t)width);
      memcpy(q, tmp, (size_t)width);
    }
  }
  free(tmp);
}

namespace {

// Expands count bits of a 1-bit glyph row, starting at bit `first`, into coverage bytes.
void expandGlyphBits(const unsigned char* row, int first, int count, unsigned char* out) {
  // Bits are read from the high end of each byte. For first = 10 the walk starts in byte 1 at bit
  // 2, which is mask 0x20.
  const unsigned char* p = row + (first >> 3);
  int bit = first & 7;
  for (int i = 0; i < count; ++i) {
    out[i] = (*p & (0x80 >> bit)) ? 255 : 0;
    if (++bit == 8) {
      bit = 0;
      ++p;
    }
  }
}

}  // namespace

// Places the glyph so that its own (x, y) offset falls on the given point, then paints its
// coverage in the fill colour. Antialiased glyphs carry a byte per pixel, others a bit per pixel
// that is expanded into lineBuffer first.
RasterErrorCode Rasterizer::paintGlyphBitmap(int x, int y, const RasterGlyphImage* glyph) {
  if (!glyph || !glyph->data || glyph->width <= 0 || glyph->height <= 0) return rasterOk;
  // Far outside any target (hostile glyph metrics) there is nothing to paint.
  const long long lim = rasterCoordLimit;
  // The subtraction is done in 64 bits so that extreme offsets cannot overflow; narrowing to int
  // waits until the limits are checked.
  long long xl = (long long)x - glyph->x, yl = (long long)y - glyph->y;
  if (xl < -lim || xl > lim || yl < -lim || yl > lim) return rasterOk;
  if (glyph->width > lim || glyph->height > lim) return rasterOk;
  const int xs = (int)xl, ys = (int)yl;
  const int xe = xs + glyph->width - 1, ye = ys + glyph->height - 1;
  RasterClipRegion* clip = state->clip;
  RasterClipTestResult r = clip->testRect(xs, ys, xe, ye);
  if (r == allOutside) return rasterOk;
  RasterCompositePipe pipe;
  preparePipe(&pipe, &state->fillColor, roundToInt(state->fillAlpha * 255.0), true, false);
  const bool aa = glyph->antialiased;
  // Rows of 1-bit glyphs start on a byte boundary: a width of 10 takes 2 bytes.
  const int bitRow = (glyph->width + 7) / 8;
  if (r == allInside) {
    for (int j = 0; j < glyph->height; ++j) {
      if (aa) {
        pipe.runFunction(this, &pipe, xs, xe, ys + j, glyph->data + (size_t)j * glyph->width, nullptr);
      } else {
        expandGlyphBits(glyph->data + (size_t)j * bitRow, 0, glyph->width, lineBuffer + xs);
        pipe.runFunction(this, &pipe, xs, xe, ys + j, lineBuffer + xs, nullptr);
      }
    }
    return rasterOk;
  }
  const int x0 = std::max(xs, clip->xMinI), x1 = std::min(xe, clip->xMaxI);
  const int y0 = std::max(ys, clip->yMinI), y1 = std::min(ye, clip->yMaxI);
  if (x0 > x1 || y0 > y1) return rasterOk;
  const int n = x1 - x0 + 1;
  for (int yy = y0; yy <= y1; ++yy) {
    int j = yy - ys;
    // Without clip paths the clip is a plain rectangle, and cutting the span to x0..x1 has already
    // applied it. Antialiased rows can then be read straight from the glyph.
    if (clip->length == 0) {
      if (aa) {
        pipe.runFunction(this, &pipe, x0, x1, yy, glyph->data + (size_t)j * glyph->width + (x0 - xs),
                         nullptr);
      } else {
        expandGlyphBits(glyph->data + (size_t)j * bitRow, x0 - xs, n, lineBuffer + x0);
        pipe.runFunction(this, &pipe, x0, x1, yy, lineBuffer + x0, nullptr);
      }
      continue;
    }
    bool any;
    if (aa) {
      // The row is copied because clipping works on lineBuffer; the glyph's own data stays as it
      // is for later use.
      memcpy(lineBuffer + x0, glyph->data + (size_t)j * glyph->width + (x0 - xs), (size_t)n);
      any = clipAlphaRow(lineBuffer, yy, x0, x1);
    } else {
      expandGlyphBits(glyph->data + (size_t)j * bitRow, x0 - xs, n, lineBuffer + x0);
      any = clip->clipSpan(lineBuffer, yy, x0, x1);
    }
    if (any) pipe.runFunction(this, &pipe, x0, x1, yy, lineBuffer + x0, nullptr);
  }
  return rasterOk;
}
