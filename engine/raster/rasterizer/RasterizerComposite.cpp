// Whole-bitmap operations for pages and transparency groups: painting a finished group
// bitmap through the pipe, flattening a transparent page onto paper, and copying a group's
// backdrop.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"
#include "engine/raster/rasterizer/RasterBitmap.h"
#include "engine/raster/rasterizer/RasterClipRegion.h"
#include "engine/raster/rasterizer/RasterMath.h"
#include "engine/raster/rasterizer/Rasterizer.h"

namespace {

// n source pixels of row y from pixel x as the pipe takes colours (one byte per pixel for
// grey modes, red, green, blue otherwise): the row itself where it already is in that form,
// else a converted copy in buf.
const unsigned char* pipeColors(const RasterBitmap* src, int x, int y, int n, unsigned char* buf) {
  const unsigned char* row = src->row(y);
  switch (src->mode) {
    case mono8:
      return row + x;
    case rgb8:
      return row + (size_t)x * 3;
    case mono1:
      for (int i = 0; i < n; ++i) {
        int b = x + i;
        buf[i] = (row[b >> 3] & (0x80 >> (b & 7))) ? 255 : 0;
      }
      return buf;
    case bgr8:
      for (int i = 0; i < n; ++i) {
        const unsigned char* p = row + (size_t)(x + i) * 3;
        buf[3 * i] = p[2];
        buf[3 * i + 1] = p[1];
        buf[3 * i + 2] = p[0];
      }
      return buf;
  }
  return row;
}

}  // namespace

RasterErrorCode Rasterizer::compositeBitmap(RasterBitmap* src, int xDest, int yDest, int w, int h,
                                            bool nonIsolated) {
  if (src->mode != bitmap->mode) return modeMismatch;
  int alphaIn = roundToInt(state->fillAlpha * 255.0);
  if (alphaIn == 0) return rasterOk;
  // The source cannot give more than it holds, whatever the caller says.
  w = std::min(w, src->width);
  h = std::min(h, src->height);
  const RasterClipRegion* clip = state->clip;
  const int x0 = std::max(xDest, clip->xMinI), y0 = std::max(yDest, clip->yMinI);
  const int x1 = (int)std::min((long long)xDest + w - 1, (long long)clip->xMaxI);
  const int y1 = (int)std::min((long long)yDest + h - 1, (long long)clip->yMaxI);
  if (x0 > x1 || y0 > y1) return rasterOk;
  const bool clipPaths = clip->length > 0;
  RasterCompositePipe pipe;
  preparePipe(&pipe, nullptr, alphaIn, clipPaths || src->alpha, nonIsolated);
  const int n = x1 - x0 + 1;
  unsigned char* buf = nullptr;
  if (src->mode == mono1 || src->mode == bgr8) buf = (unsigned char*)memAllocArray(n, 3);
  for (int y = y0; y <= y1; ++y) {
    const int sy = y - yDest, sx = x0 - xDest;
    const unsigned char* alpha = src->alpha ? src->alpha + (size_t)sy * src->width + sx : nullptr;
    const unsigned char* colors = pipeColors(src, sx, sy, n, buf);
    if (!clipPaths) {
      pipe.runFunction(this, &pipe, x0, x1, y, alpha, colors);
      continue;
    }
    bool any;
    if (alpha) {
      memcpy(lineBuffer + x0, alpha, (size_t)n);
      any = clipAlphaRow(lineBuffer, y, x0, x1);
    } else {
      memset(lineBuffer + x0, 255, (size_t)n);
      any = state->clip->clipSpan(lineBuffer, y, x0, x1);
    }
    if (any) pipe.runFunction(this, &pipe, x0, x1, y, lineBuffer + x0, colors);
  }
  free(buf);
  return rasterOk;
}

void Rasterizer::compositeOverPaper(const RasterPixelColor paper) {
  RasterBitmap* b = bitmap;
  if (!b->alpha || b->width <= 0 || b->height <= 0) return;
  // Paper in the bitmap's byte order.
  unsigned char p[3] = {paper[0], paper[1], paper[2]};
  if (b->mode == bgr8) std::swap(p[0], p[2]);
  const int w = b->width;
  if (b->mode == mono1) {
    for (int y = 0; y < b->height; ++y) {
      unsigned char* row = b->row(y);
      const unsigned char* a = b->alpha + (size_t)y * w;
      for (int x = 0; x < w; ++x) {
        int al = a[x];
        unsigned char bit = (unsigned char)(0x80 >> (x & 7));
        int c = (row[x >> 3] & bit) ? 255 : 0;
        int v = divideBy255(c * al + p[0] * (255 - al));
        if (v >= 128) {
          row[x >> 3] |= bit;
        } else {
          row[x >> 3] &= (unsigned char)~bit;
        }
      }
    }
    memset(b->alpha, 255, (size_t)w * b->height);
    return;
  }
  // Every page ends here, and most of a page is either untouched or painted over: runs of
  // alpha 0 or 255 are found eight bytes at a time and need no arithmetic, the transparent
  // ones copied from a row of paper.
  const int nc = b->mode == mono8 ? 1 : 3;
  unsigned char* paperRow = (unsigned char*)memAllocArray(w, nc);
  for (int x = 0; x < w; ++x) memcpy(paperRow + (size_t)x * nc, p, nc);
  // Whole rows left untouched or painted over are recognised by comparing them with these.
  unsigned char* clearRow = (unsigned char*)memAllocArray(w, 2);
  unsigned char* opaqueRow = clearRow + w;
  memset(clearRow, 0, (size_t)w);
  memset(opaqueRow, 255, (size_t)w);
  for (int y = 0; y < b->height; ++y) {
    unsigned char* row = b->row(y);
    unsigned char* a = b->alpha + (size_t)y * w;
    if (memcmp(a, opaqueRow, (size_t)w) == 0) continue;
    if (memcmp(a, clearRow, (size_t)w) == 0) {
      memcpy(row, paperRow, (size_t)w * nc);
      memcpy(a, opaqueRow, (size_t)w);
      continue;
    }
    int x = 0;
    while (x < w) {
      int al = a[x];
      if (al == 0 || al == 255) {
        int end = x + 1;
        const unsigned long long same = al ? ~0ULL : 0ULL;
        while (end + 8 <= w) {
          unsigned long long word;
          memcpy(&word, a + end, 8);
          if (word != same) break;
          end += 8;
        }
        while (end < w && a[end] == al) ++end;
        if (al == 0) {
          size_t n = (size_t)(end - x) * nc;
          unsigned char* q = row + (size_t)x * nc;
          memcpy(q, paperRow, n);
          memset(a + x, 255, (size_t)(end - x));
        }
        x = end;
        continue;
      }
      unsigned char* q = row + (size_t)x * nc;
      for (int i = 0; i < nc; ++i) q[i] = (unsigned char)divideBy255(q[i] * al + p[i] * (255 - al));
      a[x] = 255;
      ++x;
    }
  }
  free(clearRow);
  free(paperRow);
}

RasterErrorCode Rasterizer::copyBitmapRegion(RasterBitmap* src, int xSrc, int ySrc, int w, int h) {
  if (src->mode != bitmap->mode) return modeMismatch;
  // Keep the rectangle inside both bitmaps.
  long long cw = w, ch = h;
  if (xSrc < 0) {
    cw += xSrc;
    xSrc = 0;
  }
  if (ySrc < 0) {
    ch += ySrc;
    ySrc = 0;
  }
  cw = std::min(std::min(cw, (long long)src->width - xSrc), (long long)bitmap->width);
  ch = std::min(std::min(ch, (long long)src->height - ySrc), (long long)bitmap->height);
  if (cw <= 0 || ch <= 0) return rasterOk;
  w = (int)cw;
  h = (int)ch;
  for (int y = 0; y < h; ++y) {
    const unsigned char* s = src->row(ySrc + y);
    unsigned char* d = bitmap->row(y);
    switch (bitmap->mode) {
      case mono1:
        for (int i = 0; i < w; ++i) {
          int sb = xSrc + i;
          unsigned char bit = (unsigned char)(0x80 >> (i & 7));
          if (s[sb >> 3] & (0x80 >> (sb & 7))) {
            d[i >> 3] |= bit;
          } else {
            d[i >> 3] &= (unsigned char)~bit;
          }
        }
        break;
      case mono8:
        memcpy(d, s + xSrc, (size_t)w);
        break;
      case rgb8:
      case bgr8:
        memcpy(d, s + (size_t)xSrc * 3, (size_t)w * 3);
        break;
    }
  }
  if (bitmap->alpha) {
    for (int y = 0; y < h; ++y) memset(bitmap->alpha + (size_t)y * bitmap->width, 0, (size_t)w);
  }
  return rasterOk;
}
