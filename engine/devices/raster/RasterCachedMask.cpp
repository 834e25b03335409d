// The cached road of stencil masks: the packed bits as read (or, for a mask too large for
// the budget, reduced coverage) kept in the entry and painted with the fill colour.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/cache/RasterImageCacheEntry.h"
#include "engine/core/stream/Stream.h"
#include "engine/devices/raster/RasterCachedImages.h"
#include "engine/devices/raster/RasterCachedImagesImp.h"
#include "engine/devices/raster/RasterImageDownsample.h"
#include "engine/rasterizer/RasterImageLimits.h"

// Fills the entry when it holds nothing usable, then reduces the kept copy to the window that
// shows and paints that. An image that cannot be fetched, a stream error or an abort returns
// rasterOk with nothing painted, while trouble with the entry returns cacheFailed.
RasterErrorCode fillImageMaskCached(Rasterizer* r, CrossRefTable* xref, PdfObject* ref, int w, int h,
                                    const double* mat, bool invert, RasterImageCacheEntry* entry) {
  if (!(w >= 32 || h >= 32) || w <= 0 || h <= 0) return singularMatrix;
  CachedImageStart s;
  int start = startCachedImage(r, mat, s);
  if (start >= 0) return (RasterErrorCode)start;
  if (!entry) return singularMatrix;
  // 255 paints: bit 0 paints unless inverted.
  const unsigned char table[2] = {(unsigned char)(invert ? 0 : 255), (unsigned char)(invert ? 255 : 0)};
  const int sW = s.p.scaledWidth, sH = s.p.scaledHeight;
  const bool smooth = r->vectorAntialias != 0;
  // Rows are padded to whole bytes: w = 33 gives (33 + 7) / 8 = 5.
  const long long rowBytes = ((long long)w + 7) / 8;
  const bool large = rowBytes * h > (long long)gImageMemoryMB * 1048576;
  // Coverage is made through table, so the inversion is baked in and each sense needs its own tag.
  // Packed bits stay as read and meet table only when painted, so one copy serves both.
  const int coverage = invert ? cacheMaskCoverageInverted : cacheMaskCoverage;
  AbortWatch watch{r};
  CachedWindow win;
  {
    EntryReadLock lock(entry);
    CachedBlockStream* pixels = lock.pixels;
    if (!pixels) return cacheFailed;
    if (entry->filled && entry->contents != cachePackedMask && entry->contents != coverage) {
      entry->filled = false;
    }
    if (!entry->filled) {
      int tw = w, th = h;
      if (large) limitReducedImageSize(tw, th, 1);
      // Checked before the image is fetched, so a size the cache refuses costs no decoding.
      if (cacheImageBytes(tw, th, large ? 8 : 1) < 0) return cacheFailed;
      FetchedImageStream img(xref, ref);
      if (!img.stream) return rasterOk;
      pixels->setPos(0, 0);
      if (large) {
        downsamplePackedImage(img.stream, w, h, tw, th, 1, 1, table, 0, 0, 0, 0, pixels, watch.get(), smooth);
      } else {
        std::vector<char> row((size_t)rowBytes);
        for (int y = 0; y < h && !pixels->getErrorCode(); ++y) {
          img.stream->readBlock(row.data(), (int)rowBytes);
          pixels->write(row.data(), (int)rowBytes);
          if (r->pollAbort((int)std::min(rowBytes * 8, (long long)1 << 20))) {
            watch.fired = true;
            break;
          }
        }
      }
      int imageError = img.errorCode();
      img.close();
      if (watch.fired || imageError) return rasterOk;
      if (pixels->getErrorCode()) return cacheFailed;
      // Null pixels, because they already went through the entry's stream. The contents tag is set
      // only after this succeeds, so an aborted or failed fill is not labelled as usable.
      if (!entry->store(nullptr, tw, th, large ? 8 : 1) || !entry->filled) return cacheFailed;
      entry->contents = large ? coverage : cachePackedMask;
    }
    // Reduces only, never enlarges: any growth to the scaled size is left to placeCachedWindow.
    const int sw = std::min(sW, entry->width), sh = std::min(sH, entry->height);
    int x0, x1, y0, y1;
    if (!cachedImageWindow(s, mat, sw, sh, x0, x1, y0, y1)) return rasterOk;
    // The fill leaves the position at the end of the data, so it must be rewound before reading
    // back.
    pixels->setPos(0, 0);
    const bool bits = entry->bitsPerPixel == 1;
    // An 8-bit entry already holds coverage, so it gets no table; mapping it twice would index
    // past the two entries.
    unsigned char* mem =
        downsamplePackedImage(pixels, entry->width, entry->height, sw, sh, 1, entry->bitsPerPixel,
                              bits ? table : nullptr, x0, y0, x1, y1, nullptr, nullptr, smooth);
    if (pixels->getErrorCode() || !mem) {
      free(mem);
      return cacheFailed;
    }
    win.take(mem, x0, y0, x1, y1, sw, sh);
  }
  // By now win has taken the pixels, so painting runs after the entry's lock has been released.
  placeCachedWindow(r, s, mat, win, 1, false, imageOutputPipeShape, smooth, false, true);
  return rasterOk;
}
