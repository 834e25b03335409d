// The cached road of images delivered row by row, and what the cached roads share.

#include "engine/devices/raster/RasterCachedImages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/core/cache/RasterImageCacheEntry.h"
#include "engine/core/stream/Stream.h"
#include "engine/devices/raster/RasterCachedImagesImp.h"
#include "engine/devices/raster/RasterImageDownsample.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterImageLimits.h"

// Draws an image by reducing it to at most its placed size and compositing the part inside the
// clip. drawImageCached first calls startCachedImage for the placement and the clipped box, where
// -1 means go on. It then fills one CachedWindow from a fresh in-memory reduction, from the cache
// entry's stream or directly from the source, and placeCachedWindow hands that window to the
// rasterizer. The source can be read only once, so whatever could send the caller to the plain
// road is checked before the first read. The small holder types release locks, streams and buffers
// on each early return.
int startCachedImage(Rasterizer* r, const double* mat, CachedImageStart& s) {
  if (renderAborted(r->cancel)) return rasterOk;
  RasterErrorCode rc = r->computeImagePlacement(mat, s.p);
  if (rc != rasterOk) return rc;
  if (s.p.clipResult == allOutside) return rasterOk;
  // Written as a negated comparison so that a NaN determinant is refused too. Without shear the
  // determinant is not tested.
  if ((s.p.xShear != 0 || s.p.yShear != 0) && !(std::fabs(mat[0] * mat[3] - mat[1] * mat[2]) > 0.01)) {
    return singularMatrix;
  }
  const RasterClipRegion* clip = r->state->clip;
  s.x0c = std::max(s.p.xMin, clip->xMinI);
  s.y0c = std::max(s.p.yMin, clip->yMinI);
  s.x1c = std::min(s.p.xMax, clip->xMaxI);
  s.y1c = std::min(s.p.yMax, clip->yMaxI);
  s.clipInside = clip->length == 0 || s.p.clipResult == allInside;
  return -1;
}

// The clipped box is shifted by the placement's tx and ty, making it relative to the image before
// it is mapped to reduced pixels. drawImageCached takes false as nothing to draw.
bool cachedImageWindow(const CachedImageStart& s, const double* mat, int sw, int sh, int& x0, int& x1,
                       int& y0, int& y1) {
  return Rasterizer::sourceRectOfDeviceRect(mat, s.x0c - s.p.tx, s.x1c - s.p.tx, s.y0c - s.p.ty,
                                            s.y1c - s.p.ty, s.p.scaledWidth, s.p.scaledHeight, sw, sh, x0, x1,
                                            y0, y1);
}

// Both axes must stay below the limit: a 100 x 100 image placed at 199 x 199 is smoothed, at 200 x
// 199 it is not. The products are 64-bit so that large sizes do not overflow.
bool smoothsGrowth(const Rasterizer* r, const CachedImageStart& s, int w, int h, bool interpolate) {
  if (!r->vectorAntialias) return false;
  if (interpolate) return true;
  return (long long)s.p.scaledWidth < 2LL * w && (long long)s.p.scaledHeight < 2LL * h;
}

CachedWindow::~CachedWindow() { free(buf); }

// Takes ownership of b, which must come from malloc and must not be the buffer already held, since
// that one is freed first.
void CachedWindow::take(unsigned char* b, int wx0, int wy0, int wx1, int wy1, int rw, int rh) {
  free(buf);
  buf = b;
  x0 = wx0;
  y0 = wy0;
  x1 = wx1;
  y1 = wy1;
  tw = rw;
  th = rh;
}

void placeCachedWindow(Rasterizer* r, const CachedImageStart& s, const double* mat, const CachedWindow& win,
                       int nComps, bool alpha, RasterImageOutput output, bool interp, bool nearest,
                       bool withShape) {
  RasterImageWindowJob job;
  job.buf = win.buf;
  job.bw = win.x1 - win.x0;
  job.bh = win.y1 - win.y0;
  // The alpha plane follows all the colour bytes: in a 10 x 4 RGB window it starts at byte 120.
  // The job only borrows the buffer, which win still frees.
  job.alpha = alpha ? win.buf + (size_t)job.bw * job.bh * nComps : nullptr;
  job.nComps = nComps;
  job.xs0 = win.x0;
  job.ys0 = win.y0;
  job.tw = win.tw;
  job.th = win.th;
  job.placement = s.p;
  for (int i = 0; i < 6; ++i) job.mat[i] = mat[i];
  job.x0c = s.x0c;
  job.y0c = s.y0c;
  job.x1c = s.x1c;
  job.y1c = s.y1c;
  job.clipInside = s.clipInside;
  job.interp = interp;
  job.nearest = nearest;
  job.withShape = withShape;
  job.output = output;
  r->placeImageWindow(job);
}

EntryReadLock::EntryReadLock(RasterImageCacheEntry* e) : entry(e) { pixels = entry->beginRead(); }
EntryReadLock::~EntryReadLock() { entry->endRead(); }

FetchedImageStream::FetchedImageStream(CrossRefTable* xref, PdfObject* ref) : stream(nullptr) {
  if (!ref) return;
  ref->fetch(xref, &obj);
  if (obj.isStream()) {
    stream = obj.getStream();
    stream->reset();
  }
}

// The stream is closed before the object it came from is released. After an early close() the
// closed flag keeps this from closing it twice.
FetchedImageStream::~FetchedImageStream() {
  close();
  obj.release();
}

int FetchedImageStream::errorCode() {
  const int code = stream ? stream->getErrorCode() : 0;
  return code == streamErrDamaged || code == streamErrNoDecoder ? 0 : code;
}

void FetchedImageStream::close() {
  if (stream && !closed) stream->close();
  closed = true;
}

// Once fired is set it stays set, so a caller can look at it after a reduction and tell an abort
// from a failure.
int AbortWatch::check(void* data) {
  AbortWatch* w = (AbortWatch*)data;
  if (renderAborted(w->r->cancel)) w->fired = true;
  return w->fired ? 1 : 0;
}

// Rows are rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The
// arithmetic is 64-bit, so the size limit is tested on the true product.
long long cacheImageBytes(int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || bitsPerPixel <= 0) return -1;
  long long line = ((long long)width * bitsPerPixel + 7) / 8;
  long long size = line * height;
  return size > RasterImageCache::maxImageBytes ? -1 : size;
}

void reportCacheLoss(int w, int h) {
  reportError(errIOError, -1, "Image of {0:d} x {1:d} not drawn: its cached copy could not be stored", w, h);
}

namespace {

// Writes a memory reduction (colour rows, then the alpha plane) into an entry's pixel stream
// with each row's alpha after its colours, the layout the entry reads back.
bool writeInterleaved(CachedBlockStream* pixels, const unsigned char* mem, int w, int h, int nComps,
                      bool alpha) {
  pixels->setPos(0, 0);
  const unsigned char* a = mem + (size_t)w * h * nComps;
  for (int y = 0; y < h; ++y) {
    pixels->write((const char*)mem + (size_t)y * w * nComps, w * nComps);
    if (alpha) pixels->write((const char*)a + (size_t)y * w, w);
  }
  return pixels->getErrorCode() == 0;
}

}  // namespace

RasterErrorCode drawImageCached(Rasterizer* r, RasterImageRowSource source, void* sourceData,
                                RasterPixelMode srcMode, bool srcAlpha, int w, int h, const double* mat,
                                RasterImageCacheEntry* entry, bool interpolate) {
  const RasterPixelMode bm = r->bitmap->mode;
  if (!((bm == mono8 && srcMode == mono8) || (bm == rgb8 && srcMode == rgb8))) {
    return modeMismatch;
  }
  if (w <= 0 || h <= 0) return singularMatrix;
  CachedImageStart s;
  int start = startCachedImage(r, mat, s);
  if (start >= 0) return (RasterErrorCode)start;
  const int nComps = srcMode == mono8 ? 1 : 3;
  const int bpp = (nComps + (srcAlpha ? 1 : 0)) * 8;
  const int sW = s.p.scaledWidth, sH = s.p.scaledHeight;
  const bool smooth = r->vectorAntialias != 0;
  AbortWatch watch{r};
  CachedWindow win;
  // Once the source's rows are read they cannot be read again: from then on a failure draws
  // nothing rather than handing the plain road an exhausted source.
  bool consumed = false;

  if (entry && (w >= 32 || h >= 32)) {
    EntryReadLock lock(entry);
    CachedBlockStream* pixels = lock.pixels;
    if (renderAborted(r->cancel)) return rasterOk;
    int tw = std::min(w, sW), th = std::min(h, sH);
    limitReducedImageSize(tw, th, nComps);
    // A larger entry still serves, because it can be reduced again when read: one of 400 x 300
    // covers a need of 200 x 150. The needed size is limited first, so an entry filled under that
    // limit is not rejected as too small.
    bool fits = entry->contents == cacheReducedPixels && entry->bitsPerPixel == bpp && entry->width >= tw &&
                entry->height >= th;
    if (entry->filled && !fits) {
      if (!source) return cacheFailed;
      entry->filled = false;
    }
    if (!entry->filled) {
      if (!source) return cacheFailed;
      // These tests come before the first read of the source, so cacheFailed still leaves the
      // caller all its rows.
      if (!pixels || pixels->getErrorCode() || cacheImageBytes(tw, th, bpp) < 0) return cacheFailed;
      consumed = true;
      long long bytes = (long long)tw * th * (bpp / 8);
      // A 1000 x 1000 RGB reduction is 3,000,000 bytes and goes through memory; 1200 x 1200 is
      // 4,320,000 and goes to the stream.
      if (bytes < cachedImageMemoryFill) {
        // Small: reduce in memory, keep a copy, and draw the reduction itself.
        unsigned char* mem = downsampleImageSource(source, sourceData, w, h, tw, th, nComps, 0, 0, 0, 0,
                                                   srcAlpha, nullptr, watch.get(), smooth);
        if (!mem) return rasterOk;  // aborted
        win.take(mem, 0, 0, tw, th, tw, th);
        // If the write or the store fails only the cached copy is lost, since win already holds
        // the whole reduction.
        if (writeInterleaved(pixels, mem, tw, th, nComps, srcAlpha) && entry->store(nullptr, tw, th, bpp) &&
            entry->filled) {
          entry->contents = cacheReducedPixels;
        }
      } else {
        pixels->setPos(0, 0);
        downsampleImageSource(source, sourceData, w, h, tw, th, nComps, 0, 0, 0, 0, srcAlpha, pixels,
                              watch.get(), smooth);
        // Tested before the stream's errors, so that a cancelled draw is not reported as a cache
        // loss.
        if (watch.fired) return rasterOk;
        if (pixels->getErrorCode() || !entry->store(nullptr, tw, th, bpp) || !entry->filled) {
          reportCacheLoss(w, h);
          return rasterOk;
        }
        entry->contents = cacheReducedPixels;
      }
    }
    if (!win.buf) {
      // Reading back never enlarges: an entry 400 wide placed at 200 is reduced to 200, while
      // placed at 1000 it stays 400 and the placement does the growing.
      const int sw = std::min(sW, entry->width), sh = std::min(sH, entry->height);
      int x0, x1, y0, y1;
      if (!cachedImageWindow(s, mat, sw, sh, x0, x1, y0, y1)) return rasterOk;
      pixels->setPos(0, 0);
      if (pixels->getErrorCode()) {
        if (consumed) reportCacheLoss(w, h);
        return consumed ? rasterOk : cacheFailed;
      }
      unsigned char* mem = downsampleImageStream(pixels, entry->width, entry->height, sw, sh, nComps, nullptr,
                                                 x0, y0, x1, y1, srcAlpha, nullptr, watch.get(), smooth);
      if (pixels->getErrorCode()) {
        free(mem);
        if (consumed) reportCacheLoss(w, h);
        // An entry filled by an earlier draw leaves the source unread, so the plain road can still
        // take over.
        return consumed ? rasterOk : cacheFailed;
      }
      if (watch.fired) {
        free(mem);
        return rasterOk;
      }
      if (mem) win.take(mem, x0, y0, x1, y1, sw, sh);
    }
    // The direct reduction below would start from an exhausted source.
    if (!win.buf && consumed) return rasterOk;
  }

  // Reached without a usable entry, or when the read-back gave no buffer and the source is still
  // unread. Only the window inside the clip is reduced, and nothing is cached.
  if (!win.buf) {
    if (!source) return singularMatrix;
    int tw = std::min(std::min(sW, w), gImageMaxWidth);
    int th = std::min(std::min(sH, h), gImageMaxHeight);
    int x0, x1, y0, y1;
    if (!cachedImageWindow(s, mat, tw, th, x0, x1, y0, y1)) return rasterOk;
    unsigned char* mem = downsampleImageSource(source, sourceData, w, h, tw, th, nComps, x0, y0, x1, y1,
                                               srcAlpha, nullptr, watch.get(), smooth);
    if (watch.fired) {
      free(mem);
      return rasterOk;
    }
    if (!mem) return singularMatrix;
    win.take(mem, x0, y0, x1, y1, tw, th);
  }
  // Growth is measured from the source size w x h, not from the reduced window. A shape is asked
  // for when there is alpha or when the clip may cut the image.
  const bool interp = smoothsGrowth(r, s, w, h, interpolate);
  placeCachedWindow(r, s, mat, win, nComps, srcAlpha, imageOutputPipe, interp, !r->vectorAntialias,
                    srcAlpha || !s.clipInside);
  return rasterOk;
}
