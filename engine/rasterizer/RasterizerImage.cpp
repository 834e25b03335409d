// Colour images: resampled to the device size they cover and run through the compositing
// pipe with the fill alpha. The axis-aligned part inside a rectangular clip goes to the pipe
// straight from the resampled rows; border bands and clip paths go row by row through the
// clip; any other placement maps each device pixel centre back into the resampled image.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/base/Memory.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterImageSections.h"
#include "engine/rasterizer/RasterImageEdges.h"
#include "engine/rasterizer/RasterResample.h"
#include "engine/rasterizer/Rasterizer.h"

namespace {

// Calls the row source once for each of the h rows and throws the bytes away, so a source that
// reads forward still ends up past the image when no pixel of it is painted.
void drainImage(RasterImageRowSource src, void* data, int comps, bool alpha, int w, int h) {
  // The extra component reserves an alpha byte per pixel even without alpha: 1000 pixels of 3
  // components count as 4000 bytes. The product is 64-bit so that a huge width cannot wrap below
  // the limit.
  if (w <= 0 || h <= 0 || (long long)w * (comps + 1) > rasterMaxSourceRowBytes) return;
  unsigned char* color = (unsigned char*)memAllocArray(w, comps);
  unsigned char* a = alpha ? (unsigned char*)memAlloc(w) : nullptr;
  for (int i = 0; i < h; ++i) src(data, color, a);
  free(color);
  free(a);
}

// The resampled image's colour bytes of row y from pixel x in red, green, blue order: the
// row itself, or for bgr8 a reversed copy in buf.
const unsigned char* colorRow(const RasterBitmap* img, int x, int y, int n, unsigned char* buf) {
  // This path never touches buf, so callers pass null unless the image is bgr8. The pointer
  // returned here belongs to the image.
  if (img->mode != bgr8) return img->row(y) + (size_t)x * rasterComponents(img->mode);
  const unsigned char* p = img->row(y) + (size_t)x * 3;
  for (int i = 0; i < n; ++i, p += 3) {
    buf[3 * i] = p[2];
    buf[3 * i + 1] = p[1];
    buf[3 * i + 2] = p[0];
  }
  return buf;
}

}  // namespace

RasterErrorCode Rasterizer::drawImage(RasterImageRowSource src, void* srcData, RasterPixelMode srcMode,
                                      bool srcAlpha, int w, int h, const double* mat) {
  // No colour conversion happens later, so the source must already match the bitmap; a mono1
  // bitmap takes mono8 rows.
  switch (bitmap->mode) {
    case mono1:
    case mono8:
      if (srcMode != mono8) return modeMismatch;
      break;
    case rgb8:
    case bgr8:
      if (srcMode != bitmap->mode) return modeMismatch;
      break;
  }
  const double a = mat[0], b = mat[1], c = mat[2], d = mat[3], e = mat[4], f = mat[5];
  // Written as a negated comparison so that a NaN determinant, which fails every comparison, is
  // rejected too.
  if (!(std::fabs(a * d - b * c) >= 1e-6)) return singularMatrix;
  if (w <= 0 || h <= 0) return rasterOk;
  const int comps = rasterComponents(srcMode);
  const bool upright = a > 0 && b == 0 && c == 0 && d > 0;
  const bool flipped = a > 0 && b == 0 && c == 0 && d < 0;
  if (!upright && !flipped) {
    drawImageAffine(src, srcData, srcMode, srcAlpha, w, h, mat);
    return rasterOk;
  }
  const int x0 = uprightImageStart(e), x1 = uprightImageEnd(e, e + a);
  // With d negative, d + f is the smaller edge: f = 100 and d = -40 cover device rows from 60 to
  // 100. Ends are exclusive, hence the - 1 in the clip test.
  const int y0 = upright ? uprightImageStart(f) : uprightImageStart(d + f);
  const int y1 = upright ? uprightImageEnd(f, d + f) : uprightImageEnd(d + f, f);
  RasterClipRegion* clip = state->clip;
  RasterClipTestResult r = clip->testRect(x0, y0, x1 - 1, y1 - 1);
  if (r == allOutside) return rasterOk;
  const int sW = x1 - x0, sH = y1 - y0;
  RasterResampleWindow win, made;
  // made selects what is resampled and win places the result on the device; they are separate
  // because a flipped image has its rows reversed in between.
  if (!uprightImageWindow(clip, r, x0, y0, x1, y1, flipped, win, made)) {
    drainImage(src, srcData, comps, srcAlpha, w, h);
    return rasterOk;
  }
  std::unique_ptr<RasterBitmap> img(
      resampleImageWindow(this, src, srcData, srcMode, comps, srcAlpha, w, h, sW, sH, made));
  if (!img) return rasterOk;
  // Must come before painting, which takes row 0 as the topmost device row.
  if (flipped) flipImageRows(img.get(), img->width, img->height, comps);
  paintScaledImage(img.get(), srcAlpha, x0 + win.x0, y0 + win.y0, r);
  return rasterOk;
}

// Splits the image into a centre that needs no clipping and up to four bands around it that do.
// The image's pixel (0, 0) lands on device pixel (x, y).
void Rasterizer::paintScaledImage(RasterBitmap* img, bool srcAlpha, int x, int y,
                                  RasterClipTestResult clipResult) {
  const int w = img->width, h = img->height;
  const RasterClipRegion* clip = state->clip;
  int x0 = 0, y0 = 0, x1 = w, y1 = h;
  if (clipResult != allInside) {
    if (clip->length != 0) {
      // An empty centre at the top leaves y1 = 0, so the bottom band below receives all h rows and
      // the other three are skipped.
      x0 = y0 = x1 = y1 = 0;
    } else {
      // Rounding inwards keeps partly covered pixels out of the centre: with xMin = 10.5 and x =
      // 8, x0 is 11 - 8 = 3, and columns 0 to 2 go to the left band.
      x0 = std::max(ceilToInt(clip->xMin) - x, 0);
      y0 = std::max(ceilToInt(clip->yMin) - y, 0);
      x1 = std::max(std::min(floorToInt(clip->xMax) - x, w), x0);
      y1 = std::max(std::min(floorToInt(clip->yMax) - y, h), y0);
    }
  }
  if (x0 < w && y0 < h && x0 < x1 && y0 < y1) {
    RasterCompositePipe pipe;
    preparePipe(&pipe, nullptr, roundToInt(state->fillAlpha * 255.0), srcAlpha, false);
    unsigned char* buf = img->mode == bgr8 ? (unsigned char*)memAllocArray(x1 - x0, 3) : nullptr;
    for (int j = y0; j < y1; ++j) {
      const unsigned char* shape = srcAlpha && img->alpha ? img->alpha + (size_t)j * w + x0 : nullptr;
      pipe.runFunction(this, &pipe, x + x0, x + x1 - 1, y + j, shape, colorRow(img, x0, j, x1 - x0, buf));
    }
    free(buf);
  }
  // Top and bottom bands span the full width, left and right ones only the centre's rows, so no
  // pixel is composited twice, which would show at a fill alpha below 1.
  if (y0 > 0) paintScaledImagePart(img, srcAlpha, 0, 0, x, y, w, y0);
  if (y1 < h) paintScaledImagePart(img, srcAlpha, 0, y1, x, y + y1, w, h - y1);
  if (x0 > 0 && y0 < y1) paintScaledImagePart(img, srcAlpha, 0, y0, x, y + y0, x0, y1 - y0);
  if (x1 < w && y0 < y1) {
    paintScaledImagePart(img, srcAlpha, x1, y0, x + x1, y + y0, w - x1, y1 - y0);
  }
}

void Rasterizer::paintScaledImagePart(RasterBitmap* img, bool srcAlpha, int xSrc, int ySrc, int xDest,
                                      int yDest, int w, int h) {
  // Source and destination move together: xDest = -3 with w = 10 becomes xDest = 0, w = 7 and xSrc
  // three further on. lineBuffer is indexed by device x, so this must precede any write to it.
  if (xDest < 0) {
    xSrc -= xDest;
    w += xDest;
    xDest = 0;
  }
  if (xDest + w > bitmap->width) w = bitmap->width - xDest;
  if (yDest < 0) {
    ySrc -= yDest;
    h += yDest;
    yDest = 0;
  }
  if (yDest + h > bitmap->height) h = bitmap->height - yDest;
  if (w <= 0 || h <= 0) return;
  RasterCompositePipe pipe;
  // Shape is on even for an image without alpha, since the clip's coverage reaches the pipe
  // through lineBuffer.
  preparePipe(&pipe, nullptr, roundToInt(state->fillAlpha * 255.0), true, false);
  unsigned char* buf = img->mode == bgr8 ? (unsigned char*)memAllocArray(w, 3) : nullptr;
  for (int j = 0; j < h; ++j) {
    if (srcAlpha && img->alpha) {
      memcpy(lineBuffer + xDest, img->alpha + (size_t)(ySrc + j) * img->width + xSrc, (size_t)w);
    } else {
      // Refilled for every row, because clipping changes the buffer in place.
      memset(lineBuffer + xDest, 255, (size_t)w);
    }
    if (!clipAlphaRow(lineBuffer, yDest + j, xDest, xDest + w - 1)) continue;
    pipe.runFunction(this, &pipe, xDest, xDest + w - 1, yDest + j, lineBuffer + xDest,
                     colorRow(img, xSrc, ySrc + j, w, buf));
  }
  free(buf);
}

void Rasterizer::drawImageAffine(RasterImageRowSource src, void* srcData, RasterPixelMode srcMode,
                                 bool srcAlpha, int w, int h, const double* mat) {
  RasterImageSections geo;
  bool invertible = geo.init(mat, false);
  RasterClipRegion* clip = state->clip;
  RasterClipTestResult clipResult = clip->testRect(geo.xMin, geo.yMin, geo.xMax - 1, geo.yMax - 1);
  if (clipResult == allOutside || !invertible) return;
  const int comps = rasterComponents(srcMode);
  int bx0, by0, bx1, by1;
  RasterResampleWindow win;
  // The b values bound the device pixels to visit; win is the part of the resampled image they
  // need.
  if (!generalImageWindow(clip, geo, mat, bx0, by0, bx1, by1, win)) {
    drainImage(src, srcData, comps, srcAlpha, w, h);
    return;
  }
  std::unique_ptr<RasterBitmap> img(resampleImageWindow(this, src, srcData, srcMode, comps, srcAlpha, w, h,
                                                        geo.scaledWidth, geo.scaledHeight, win));
  if (!img) return;

  geo.makeSections(false, true);
  if (geo.degenerate) clipResult = partial;
  // One span at most: the clamp to bx0 and bx1 below keeps every write inside this buffer.
  unsigned char* colors = (unsigned char*)memAllocArray(bx1 - bx0, nComps);
  RasterCompositePipe pipe;
  preparePipe(&pipe, nullptr, roundToInt(state->fillAlpha * 255.0), true, false);
  const int iw = img->width, ih = img->height;
  for (int i = 0; i < geo.count; ++i) {
    const RasterImageSection& s = geo.s[i];
    int yStart = std::max(s.yStart, by0), yEnd = std::min(s.yEnd, by1);
    for (int y = yStart; y < yEnd; ++y) {
      // Edges are evaluated at the row's centre: from (10, 4) with dxdy = 0.5, row 7 gives 3.5 *
      // 0.5 + 10 = 11.75, so pixel 11.
      double yc = y + 0.5;
      int xa = floorToInt((yc - s.a.y0) * s.a.dxdy + s.a.x0);
      int xb = floorToInt((yc - s.b.y0) * s.b.dxdy + s.b.x0) + 1;
      if (geo.quarterTurn) {
        xa = geo.xMin;
        xb = geo.xMax;
      }
      if (xa > xb) continue;
      // A span that closes to nothing still paints one pixel.
      if (xa == xb) ++xb;
      xa = std::max(xa, bx0);
      xb = std::min(xb, bx1);
      if (xa >= xb) continue;
      memset(lineBuffer + xa, 255, (size_t)(xb - xa));
      if (clipResult != allInside && !clipAlphaRow(lineBuffer, y, xa, xb - 1)) continue;
      unsigned char* out = colors;
      for (int x = xa; x < xb; ++x, out += nComps) {
        int sx, sy;
        geo.sample(mat, x, y, sx, sy);
        // Positions are relative to the whole resampled image, so the window's origin comes off
        // first; one just outside takes the nearest edge pixel, as 99 does with win.x0 = 100.
        sx = std::min(std::max(sx - win.x0, 0), iw - 1);
        sy = std::min(std::max(sy - win.y0, 0), ih - 1);
        RasterPixelColor p;
        img->getPixel(sx, sy, p);
        memcpy(out, p, (size_t)nComps);
        if (srcAlpha && img->alpha) {
          // Scales the coverage the clip left, so it has to follow clipAlphaRow: coverage 128 with
          // alpha 128 gives about 64.
          lineBuffer[x] = (unsigned char)divideBy255(lineBuffer[x] * img->alpha[(size_t)sy * iw + sx]);
        }
      }
      pipe.runFunction(this, &pipe, xa, xb - 1, y, lineBuffer + xa, colors);
    }
  }
  free(colors);
}
