/*
 * Composites, flattens, copies and outlines on behalf of a rasterizer, using its current bitmap
 * and state. Compositing cuts the rectangle to the clip's bounds, then sends row after row through
 * one prepared pipe, with colours from the source and coverage from its alpha plane and the clip.
 * Flattening and region copying bypass the pipe and write colour and alpha bytes directly, so clip
 * and fill alpha do not affect them. The stroke outline reads the current line style and builds a
 * new path from rectangles and circles.
 */
#include "engine/raster/device/RasterDeviceInterim.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/raster/rasterizer/RasterBitmap.h"
#include "engine/raster/rasterizer/RasterClipRegion.h"
#include "engine/raster/rasterizer/RasterMath.h"
#include "engine/raster/rasterizer/RasterVectorPath.h"
#include "engine/raster/rasterizer/Rasterizer.h"

namespace {

// The pipe takes colour rows as grey bytes or red, green, blue: mono1 bits and bgr8 pixels
// are converted into tmp first.
const unsigned char* sourceColors(const RasterBitmap* src, int sy, int sx, int n,
                                  std::vector<unsigned char>& tmp) {
  // The result points into tmp for mono1 and bgr8 and into the bitmap's row otherwise, so it must
  // be used before the next call with the same tmp.
  const unsigned char* row = src->row(sy);
  if (src->mode == mono1) {
    tmp.resize(n);
    for (int i = 0; i < n; ++i) {
      int x = sx + i;
      // The leftmost pixel is the high bit: x = 10 is byte 1, mask 0x20.
      tmp[i] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    }
    return tmp.data();
  }
  if (src->mode == bgr8) {
    tmp.resize(3 * (size_t)n);
    for (int i = 0; i < n; ++i) {
      const unsigned char* p = row + 3 * (size_t)(sx + i);
      tmp[3 * i] = p[2];
      tmp[3 * i + 1] = p[1];
      tmp[3 * i + 2] = p[0];
    }
    return tmp.data();
  }
  return row + (size_t)sx * rasterComponents(src->mode);
}

// Four cubic curves, a quarter circle each; for hw = 10 the control points lie about 5.52 from the
// end points. The circle turns the same way as the segment rectangles of the stroke outline, so
// under the non-zero rule overlapping pieces add up and do not cancel.
void addCircle(RasterVectorPath* out, double x, double y, double hw) {
  double k = hw * 0.55228475;
  out->moveTo(x + hw, y);
  out->curveTo(x + hw, y + k, x + k, y + hw, x, y + hw);
  out->curveTo(x - k, y + hw, x - hw, y + k, x - hw, y);
  out->curveTo(x - hw, y - k, x - k, y - hw, x, y - hw);
  out->curveTo(x + k, y - hw, x + hw, y - k, x + hw, y);
  out->close(false);
}

}  // namespace

RasterErrorCode interimCompositeBitmap(Rasterizer* r, RasterBitmap* src, int xDest, int yDest,
                                       int w, int h, bool nonIsolated) {
  if (src->mode != r->bitmap->mode) return modeMismatch;
  int alphaIn = roundToInt(r->state->fillAlpha * 255.0);
  // The test is on the rounded value: an opacity of 0.001 gives 0.255, rounds to 0 and paints
  // nothing.
  if (alphaIn == 0) return rasterOk;
  RasterClipRegion* clip = r->state->clip;
  // The bounds are inclusive, and the sums are 64-bit so that xDest + w cannot overflow. With
  // xDest = 5, w = 10 and a clip from 8 to 11, x0 = 8 and x1 = 11, which gives n = 4 pixels
  // starting at source column sx = 3.
  long long x0 = xDest > clip->xMinI ? xDest : clip->xMinI;
  long long x1 = (long long)xDest + w - 1 < clip->xMaxI ? (long long)xDest + w - 1 : clip->xMaxI;
  long long y0 = yDest > clip->yMinI ? yDest : clip->yMinI;
  long long y1 = (long long)yDest + h - 1 < clip->yMaxI ? (long long)yDest + h - 1 : clip->yMaxI;
  // Also catches a zero or negative w or h, which puts the end before the start.
  if (x0 > x1 || y0 > y1) return rasterOk;
  RasterCompositePipe pipe;
  // Without clip paths the bounds above are the whole clip, so coverage is needed only when the
  // source has alpha. This must agree with the rows below, which pass a null shape in just the
  // remaining case.
  bool withShape = clip->length > 0 || src->alpha;
  r->preparePipe(&pipe, nullptr, alphaIn, withShape, nonIsolated);
  int n = (int)(x1 - x0 + 1);
  int sx = (int)(x0 - xDest);
  std::vector<unsigned char> tmp;
  for (int y = (int)y0; y <= (int)y1; ++y) {
    int sy = y - yDest;
    const unsigned char* colors = sourceColors(src, sy, sx, n, tmp);
    const unsigned char* alpha = src->alpha ? src->alpha + (size_t)sy * src->width + sx : nullptr;
    if (clip->length == 0) {
      pipe.runFunction(r, &pipe, (int)x0, (int)x1, y, alpha, colors);
      continue;
    }
    // line starts at x0, but the clip calls get the start of the buffer because they take device x
    // positions. They reduce the coverage in place, so it has to be filled first.
    unsigned char* line = r->lineBuffer + x0;
    bool any;
    if (alpha) {
      memcpy(line, alpha, n);
      any = r->vectorAntialias ? r->clipAlphaRow(r->lineBuffer, y, (int)x0, (int)x1)
                               : clip->clipSpan(r->lineBuffer, y, (int)x0, (int)x1);
    } else {
      memset(line, 255, n);
      any = clip->clipSpan(r->lineBuffer, y, (int)x0, (int)x1);
    }
    if (any) pipe.runFunction(r, &pipe, (int)x0, (int)x1, y, line, colors);
  }
  return rasterOk;
}

namespace {

// One row of the paper colour in a bitmap's byte layout, to compare and copy runs against.
std::vector<unsigned char> paperRow(int width, int nc, const RasterPixelColor paper) {
  std::vector<unsigned char> row((size_t)width * nc);
  for (int x = 0; x < width; ++x)
    for (int i = 0; i < nc; ++i) row[(size_t)x * nc + i] = paper[i];
  return row;
}

}  // namespace

void interimCompositeOverPaper(Rasterizer* r, const RasterPixelColor paper) {
  RasterBitmap* b = r->bitmap;
  if (!b->alpha) return;
  const int w = b->width;
  if (b->mode == mono1) {
    for (int y = 0; y < b->height; ++y) {
      unsigned char* row = b->row(y);
      const unsigned char* a = b->alpha + (size_t)y * w;
      for (int x = 0; x < w; ++x) {
        int al = a[x];
        int c = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        // A clear bit with alpha 100 on paper 255 gives 155, which is at least 128, so the bit is
        // set.
        int v = divideBy255(c * al + paper[0] * (255 - al));
        if (v >= 128)
          row[x >> 3] |= (unsigned char)(0x80 >> (x & 7));
        else
          row[x >> 3] &= (unsigned char)~(0x80 >> (x & 7));
      }
    }
    memset(b->alpha, 255, (size_t)w * b->height);
    return;
  }
  // paper[i] is blended into byte i of a pixel, so the colour has to come in the bitmap's own byte
  // order.
  const int nc = b->mode == mono8 ? 1 : 3;
  const std::vector<unsigned char> paperPixels = paperRow(w, nc, paper);
  for (int y = 0; y < b->height; ++y) {
    unsigned char* row = b->row(y);
    unsigned char* a = b->alpha + (size_t)y * w;
    int x = 0;
    while (x < w) {
      // Runs of transparent or opaque pixels, eight alpha bytes at a time where possible:
      // most of a page is either untouched or painted over.
      int al = a[x];
      if (al == 0 || al == 255) {
        int end = x + 1;
        // With w = 20 and a fully transparent row, end goes 1, 9, 17, and the byte loop finishes
        // at 20. A word of all zero or all one bits compares the same in either byte order.
        while (end + 8 <= w) {
          unsigned long long word;
          memcpy(&word, a + end, 8);
          if (word != (al ? ~0ULL : 0ULL)) break;
          end += 8;
        }
        while (end < w && a[end] == al) ++end;
        if (al == 0) {
          // Untouched pixels hold the paper colour already (the page was cleared to it);
          // reading is cheaper than writing, so only differing runs are rewritten.
          size_t n = (size_t)(end - x) * nc;
          unsigned char* p = row + (size_t)x * nc;
          if (memcmp(p, paperPixels.data(), n) != 0) memcpy(p, paperPixels.data(), n);
          memset(a + x, 255, end - x);
        }
        // Opaque runs arrive here unwritten, since their colour and alpha are already final. A run
        // has at least one pixel, so the loop moves on.
        x = end;
        continue;
      }
      unsigned char* p = row + (size_t)x * nc;
      // Stored colours are not premultiplied: value 0 with alpha 51 on paper 255 becomes 204.
      for (int i = 0; i < nc; ++i) p[i] = (unsigned char)divideBy255(p[i] * al + paper[i] * (255 - al));
      a[x] = 255;
      ++x;
    }
  }
}

RasterErrorCode interimCopyBitmapRegion(Rasterizer* r, RasterBitmap* src, int xSrc, int ySrc,
                                        int w, int h) {
  RasterBitmap* t = r->bitmap;
  if (src->mode != t->mode) return modeMismatch;
  for (int y = 0; y < h; ++y) {
    // The rectangle must lie inside src and fit the target; neither size is checked here.
    const unsigned char* s = src->row(ySrc + y);
    unsigned char* d = t->row(y);
    if (t->mode == mono1) {
      for (int i = 0; i < w; ++i) {
        int sx = xSrc + i;
        // Bits go one at a time because xSrc may fall in the middle of a byte while the target
        // starts at bit 0.
        if (s[sx >> 3] & (0x80 >> (sx & 7)))
          d[i >> 3] |= (unsigned char)(0x80 >> (i & 7));
        else
          d[i >> 3] &= (unsigned char)~(0x80 >> (i & 7));
      }
    } else {
      int nc = rasterComponents(t->mode);
      memcpy(d, s + (size_t)xSrc * nc, (size_t)w * nc);
    }
    // Only the first w alpha bytes of the row are cleared; the colours just copied stay beneath
    // them.
    if (t->alpha) memset(t->alpha + (size_t)y * t->width, 0, w);
  }
  return rasterOk;
}

RasterVectorPath* interimStrokeOutline(Rasterizer* r, const RasterVectorPath* path, double w) {
  RasterVectorPath* out = new RasterVectorPath();
  if (path->length == 0) return out;
  RasterDrawState* st = r->state;
  RasterVectorPath* flat = nullptr;
  const RasterVectorPath* src = path;
  // Curves are flattened first because the dashing and the loop below treat neighbouring points as
  // straight segments. flat and dashed are owned here, while src only borrows.
  if (path->curveCount > 0) src = flat = r->flattenForDash(st->flatness, path, st);
  RasterVectorPath* dashed = nullptr;
  if (st->dashCount > 0 && src->length > 0) src = dashed = r->dashPath(src);
  double hw = w / 2;
  int cap = st->lineCap;
  const RasterPathPoint* p = src->points;
  const unsigned char* f = src->flags;
  for (int start = 0; start < src->length;) {
    int end = start;
    while (end + 1 < src->length && !(f[end] & rasterPathLast)) ++end;
    bool closed = (f[start] & rasterPathClosed) != 0;
    bool drawn = false;
    for (int i = start; i < end; ++i) {
      double dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
      double d = pointDistance(dx, dy);
      // Skips repeated points, which have no direction and would divide by zero; written this way
      // it also skips a NaN length.
      if (!(d > 0)) continue;
      // From (0,0) to (10,0) with w = 4, the normal is (0,2) and the corners are (0,2), (0,-2),
      // (10,-2) and (10,2). Projecting caps would stretch the rectangle from -2 to 12.
      double ux = dx / d, uy = dy / d, nx = -hw * uy, ny = hw * ux;
      double ax = p[i].x, ay = p[i].y, bx = p[i + 1].x, by = p[i + 1].y;
      // A closed subpath has no ends, so neither flag is set and its final point gets a join
      // circle too.
      bool first = i == start && !closed, last = i + 1 == end && !closed;
      if (cap == 2 && first) {
        ax -= hw * ux;
        ay -= hw * uy;
      }
      if (cap == 2 && last) {
        bx += hw * ux;
        by += hw * uy;
      }
      out->moveTo(ax + nx, ay + ny);
      out->lineTo(ax - nx, ay - ny);
      out->lineTo(bx - nx, by - ny);
      out->lineTo(bx + nx, by + ny);
      out->close(false);
      // Every join is drawn round, and round caps as circles.
      if (!last || cap == 1) addCircle(out, p[i + 1].x, p[i + 1].y, hw);
      if (first && cap == 1) addCircle(out, p[i].x, p[i].y, hw);
      drawn = true;
    }
    // A subpath with no length leaves a dot of diameter w under round caps and nothing under the
    // others.
    if (!drawn && cap == 1) addCircle(out, p[start].x, p[start].y, hw);
    start = end + 1;
  }
  // p and f may point into these temporaries, so they are freed only after the last subpath.
  delete dashed;
  delete flat;
  return out;
}
