// The direct roads: images that need no colour space, read from their own streams and
// stored straight into the target's pixels (opaque drawing only).

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/cache/RasterImageCacheEntry.h"
#include "engine/core/stream/Stream.h"
#include "engine/devices/raster/RasterCachedImages.h"
#include "engine/devices/raster/RasterCachedImagesImp.h"
#include "engine/devices/raster/RasterImageDownsample.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterImageLimits.h"

namespace {

// The direct roads paint without the pipe, so they apply only to opaque drawing.
bool opaqueOnly(const Rasterizer* r) {
  const RasterDrawState* st = r->state;
  return !st->softMask && !st->blendFunction;
}

}  // namespace

// The window can come from three places, tried in order: the reduced copy just made in memory, the
// entry's stream, and the image's own stream. The first two need an entry; win.buf tells the later
// steps whether a window has been found.
RasterErrorCode drawColorImageDirect(Rasterizer* r, CrossRefTable* xref, PdfObject* ref, int w, int h,
                                     const double* mat, int nComps, Function** transfer,
                                     RasterImageCacheEntry* entry, bool interpolate) {
  if (r->state->fillAlpha != 1.0) return singularMatrix;
  if (r->bitmap->mode != rgb8 && r->bitmap->mode != bgr8) return modeMismatch;
  if (!opaqueOnly(r) || !(w >= 32 || h >= 32) || w <= 0 || h <= 0) return singularMatrix;
  if (nComps != 3 && nComps != 4) return singularMatrix;
  CachedImageStart s;
  int start = startCachedImage(r, mat, s);
  if (start >= 0) return (RasterErrorCode)start;
  const int sW = s.p.scaledWidth, sH = s.p.scaledHeight;
  const bool smooth = r->vectorAntialias != 0;
  // The kept copy is at most the size drawn and never larger than the image: 4000 x 3000 drawn at
  // 800 x 600 is kept at 800 x 600, subject to the limit below.
  int tw = std::min(w, sW), th = std::min(h, sH);
  limitReducedImageSize(tw, th, 3);
  AbortWatch watch{r};
  CachedWindow win;

  if (entry) {
    EntryReadLock lock(entry);
    CachedBlockStream* pixels = lock.pixels;
    if (!pixels) return cacheFailed;
    // A larger copy can be reduced again, but a smaller one would lose detail. A copy of 800 x 600
    // serves a drawing at 400 x 300, while one at 1000 x 750 makes it be filled again.
    bool fits = entry->contents == cacheReducedPixels && entry->bitsPerPixel == 24 && entry->width >= tw &&
                entry->height >= th;
    if (entry->filled && !fits) entry->filled = false;
    if (!entry->filled) {
      if (cacheImageBytes(tw, th, 24) < 0) return cacheFailed;
      FetchedImageStream img(xref, ref);
      if (!img.stream) return rasterOk;
      // A small copy is reduced in memory, so the same block serves this drawing and the entry. A
      // larger one is written row by row to the entry's stream and read back below.
      if ((long long)tw * th * 3 < cachedImageMemoryFill) {
        unsigned char* mem = downsampleImageStream(img.stream, w, h, tw, th, nComps, transfer, 0, 0, 0, 0,
                                                   false, nullptr, watch.get(), smooth);
        int imageError = img.errorCode();
        img.close();
        // Nothing has been stored yet, so the entry stays unfilled and a later drawing can try
        // again.
        if (watch.fired || imageError || !mem) {
          free(mem);
          return rasterOk;
        }
        // Drawn from memory whether or not the copy could be kept.
        win.take(mem, 0, 0, tw, th, tw, th);
        if (entry->store(mem, tw, th, 24) && entry->filled) entry->contents = cacheReducedPixels;
      } else {
        // Unlike the memory case, there is no block to fall back on here, so any failure of the
        // stream or of store ends the call with cacheFailed.
        pixels->setPos(0, 0);
        if (pixels->getErrorCode()) return cacheFailed;
        downsampleImageStream(img.stream, w, h, tw, th, nComps, transfer, 0, 0, 0, 0, false, pixels,
                              watch.get(), smooth);
        int imageError = img.errorCode();
        img.close();
        if (watch.fired || imageError) return rasterOk;
        if (pixels->getErrorCode()) return cacheFailed;
        // The rows are already in the stream; store only gets the size and depth that describe
        // them.
        if (!entry->store(nullptr, tw, th, 24) || !entry->filled) return cacheFailed;
        entry->contents = cacheReducedPixels;
      }
    }
    // Reached with no window when the entry was filled before this call or was filled through its
    // stream just now.
    if (!win.buf) {
      // The entry may be larger than tw x th, so the target size is taken again from its real
      // dimensions.
      const int sw = std::min(sW, entry->width), sh = std::min(sH, entry->height);
      int x0, x1, y0, y1;
      if (!cachedImageWindow(s, mat, sw, sh, x0, x1, y0, y1)) return rasterOk;
      pixels->setPos(0, 0);
      // The copy is already three components with the transfer functions applied, hence 3 and no
      // transfer here, even for a CMYK source. Passing transfer again would apply it twice.
      unsigned char* mem = downsampleImageStream(pixels, entry->width, entry->height, sw, sh, 3, nullptr, x0,
                                                 y0, x1, y1, false, nullptr, watch.get(), smooth);
      if (pixels->getErrorCode()) {
        free(mem);
        return cacheFailed;
      }
      if (watch.fired) {
        free(mem);
        return rasterOk;
      }
      // A null result without an error leaves win empty, and the image's own stream is tried
      // below.
      if (mem) win.take(mem, x0, y0, x1, y1, sw, sh);
    }
  }

  // Without an entry only the visible window is produced, since there is no copy to keep for other
  // drawings.
  if (!win.buf) {
    int x0, x1, y0, y1;
    if (!cachedImageWindow(s, mat, tw, th, x0, x1, y0, y1)) return rasterOk;
    FetchedImageStream img(xref, ref);
    if (!img.stream) return rasterOk;
    unsigned char* mem = downsampleImageStream(img.stream, w, h, tw, th, nComps, transfer, x0, y0, x1, y1,
                                               false, nullptr, watch.get(), smooth);
    if (watch.fired || img.errorCode()) {
      free(mem);
      return rasterOk;
    }
    if (!mem) return singularMatrix;
    win.take(mem, x0, y0, x1, y1, tw, th);
  }
  placeCachedWindow(r, s, mat, win, 3, false, imageOutputDirect, smoothsGrowth(r, s, w, h, interpolate),
                    false, false);
  return rasterOk;
}

// Keeps the whole image packed as read and applies lookup only when a window is made. The same
// copy therefore serves drawings with different tables, sizes and target modes.
RasterErrorCode drawLookupImageDirect(Rasterizer* r, CrossRefTable* xref, PdfObject* ref, int w, int h,
                                      const double* mat, RasterPixelMode colorMode,
                                      const unsigned char* lookup, int bits, RasterImageCacheEntry* entry,
                                      bool interpolate) {
  const RasterPixelMode bm = r->bitmap->mode;
  // The bytes of lookup go to the target as they are, so their component order must match it
  // exactly: an rgb8 table is refused on a bgr8 bitmap.
  if (!((bm == mono8 && colorMode == mono8) || ((bm == rgb8 || bm == bgr8) && colorMode == bm))) {
    return modeMismatch;
  }
  if (r->state->fillAlpha != 1.0 || !opaqueOnly(r) || !(w >= 32 || h >= 32) || w <= 0 || h <= 0) {
    return singularMatrix;
  }
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return singularMatrix;
  // Rows end on a byte boundary: w = 10 at 2 bits is 20 bits, so (20 + 7) / 8 = 3 bytes.
  const long long rowBytes = ((long long)w * bits + 7) / 8;
  // The cached copy is not reduced, so the full packed size has to stay within the image budget.
  if (rowBytes * h > (long long)gImageMemoryMB * 1048576) return singularMatrix;
  CachedImageStart s;
  int start = startCachedImage(r, mat, s);
  if (start >= 0) return (RasterErrorCode)start;
  const int outComps = colorMode == mono8 ? 1 : 3;
  // A grey window on a colour page is spread to three components as it is placed.
  int winComps = outComps;
  const int sW = s.p.scaledWidth, sH = s.p.scaledHeight;
  const bool smooth = r->vectorAntialias != 0;
  AbortWatch watch{r};
  CachedWindow win;

  if (entry) {
    EntryReadLock lock(entry);
    CachedBlockStream* pixels = lock.pixels;
    if (!pixels) return cacheFailed;
    // The copy is the whole image as read; only another layout makes it unusable.
    if (entry->filled && (entry->contents != cachePackedSamples || entry->bitsPerPixel != bits ||
                          entry->width != w || entry->height != h)) {
      entry->filled = false;
    }
    if (!entry->filled) {
      // Asked before fetching, so a refused size costs no decoding.
      if (cacheImageBytes(w, h, bits) < 0) return cacheFailed;
      FetchedImageStream img(xref, ref);
      if (!img.stream) return rasterOk;
      pixels->setPos(0, 0);
      std::vector<char> row((size_t)rowBytes);
      int y = 0;
      for (; y < h; ++y) {
        img.stream->readBlock(row.data(), (int)rowBytes);
        // A short write counts as a failure even when the stream reports no error. The break
        // leaves y below h, which is how the check after the loop notices it.
        if (pixels->write(row.data(), (int)rowBytes) < rowBytes || pixels->getErrorCode()) break;
        if (r->pollAbort((int)std::min(rowBytes, (long long)1 << 20))) {
          watch.fired = true;
          break;
        }
      }
      int imageError = img.errorCode();
      img.close();
      // Comes before the cache checks, because an abort also leaves y below h and must not be
      // reported as cacheFailed.
      if (watch.fired || imageError) return rasterOk;
      if (y < h || pixels->getErrorCode()) return cacheFailed;
      if (!entry->store(nullptr, w, h, bits) || !entry->filled) return cacheFailed;
      entry->contents = cachePackedSamples;
    }
    // Only reduces; a drawing larger than the image gets its growth in placeCachedWindow.
    const int sw = std::min(sW, entry->width), sh = std::min(sH, entry->height);
    int x0, x1, y0, y1;
    if (!cachedImageWindow(s, mat, sw, sh, x0, x1, y0, y1)) return rasterOk;
    pixels->setPos(0, 0);
    // winComps may come back as 1 for a three-component table whose entries are all grey, and must
    // be passed on to the placement with the window.
    unsigned char* mem = downsamplePackedImage(pixels, entry->width, entry->height, sw, sh, outComps, bits,
                                               lookup, x0, y0, x1, y1, nullptr, nullptr, smooth, &winComps);
    if (pixels->getErrorCode()) {
      free(mem);
      return cacheFailed;
    }
    if (mem) win.take(mem, x0, y0, x1, y1, sw, sh);
  }

  // Serves calls without an entry, and those where reducing the copy gave no block though its
  // stream had no error.
  if (!win.buf) {
    const int tw = std::min(sW, w), th = std::min(sH, h);
    int x0, x1, y0, y1;
    if (!cachedImageWindow(s, mat, tw, th, x0, x1, y0, y1)) return rasterOk;
    FetchedImageStream img(xref, ref);
    if (!img.stream) return rasterOk;
    unsigned char* mem = downsamplePackedImage(img.stream, w, h, tw, th, outComps, bits, lookup, x0, y0, x1,
                                               y1, nullptr, nullptr, smooth, &winComps);
    if (img.errorCode()) {
      free(mem);
      return rasterOk;
    }
    if (!mem) return singularMatrix;
    win.take(mem, x0, y0, x1, y1, tw, th);
  }
  // Uses winComps, not outComps: the window may hold one byte a pixel on a colour page, and
  // reading it as three would run past its end.
  placeCachedWindow(r, s, mat, win, winComps, false, imageOutputDirect,
                    smoothsGrowth(r, s, w, h, interpolate), false, false);
  return rasterOk;
}
