/*
 * Keeps one image's dimensions, its pixel stream and two separate locks: one held for a whole
 * drawing, one held just long enough to change the reference count. A drawing thread rewinds the
 * stream with beginRead, may fill it through store, and leaves with endRead before it releases its
 * reference.
 */
#include "engine/core/cache/RasterImageCacheEntry.h"

#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/cache/RasterImageCache.h"
#include "platform/os/Lock.h"

RasterImageCacheEntry::RasterImageCacheEntry(CFileBlockCache* blockCache, int w, int h, int lineBytes,
                                             int bpp)
    : width(w),
      height(h),
      bitsPerPixel(bpp),
      bytesPerLine(lineBytes),
      filled(false),
      contents(0),
      pixels(blockCache ? new CachedBlockStream(blockCache, nullptr) : nullptr),
      refCount(1),
      refLock(new OsLock()),
      readLock(new OsLock()) {}

RasterImageCacheEntry::~RasterImageCacheEntry() {
  delete pixels;
  delete refLock;
  delete readLock;
}

CachedBlockStream* RasterImageCacheEntry::beginRead() {
  readLock->enter();
  if (pixels) pixels->setPos(0, 0);
  return pixels;
}

void RasterImageCacheEntry::endRead() { readLock->leave(); }

bool RasterImageCacheEntry::store(const unsigned char* rows, int w, int h, int bpp) {
  if (!pixels || !pixels->isUsable()) return false;
  // A zero in any of the three keeps the present dimensions.
  if (w && h && bpp) {
    long long lineBytes = RasterImageCache::checkImageSize(w, h, bpp);
    if (lineBytes < 0) return false;
    width = w;
    height = h;
    bitsPerPixel = bpp;
    bytesPerLine = (int)lineBytes;
  }
  // For example, 100 x 50 at 24 bits gives 300 x 50 = 15000 bytes.
  long long size = (long long)bytesPerLine * height;
  if (size < 0 || size > RasterImageCache::maxImageBytes) return false;
  bool complete = true;
  // Without rows, complete stays true: the caller must already have written them all into the
  // stream.
  if (rows) {
    pixels->setPos(0, 0);
    complete = pixels->write((const char*)rows, (int)size) == size;
  }
  pixels->setLength((int)size);
  // A half-stored image is not served: the next drawing decodes it again.
  bool usable = pixels->isUsable();
  filled = complete && usable;
  return usable;
}

void RasterImageCacheEntry::incRef() {
  refLock->enter();
  ++refCount;
  refLock->leave();
}

void RasterImageCacheEntry::release() {
  refLock->enter();
  int left = --refCount;
  refLock->leave();
  // The destructor deletes refLock, so it must be left first.
  if (left == 0) delete this;
}
