// Images of the GDI+ renderer built from samples: drawn from the image cache, made into a GDI+
// bitmap from an image source (kept for the cache when large enough), or combined with a
// cached mask into a 32-bit composite.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/core/stream/Stream.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/renderer/GdiplsImageCache.h"
#include "engine/devices/gdiplus/arith/GdiplsImageSource.h"
#include "engine/devices/gdiplus/arith/GdiplsMaskMath.h"
#include "engine/devices/gdiplus/arith/GdiplsPixelOps.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"

// Draws images by three routes that end in the same GDI+ drawing helpers: straight from a cache
// entry, from a source decoded row by row into a new bitmap, or from a source merged with a cached
// mask. The routes working on a cache entry hold the cache's lock until drawing is over, so the
// entry is used only under that lock. New bitmaps are drawn first and given to the cache
// afterwards, which then owns them. Here 11 reports that no entry was found, while 0 means drawn
// or nothing to draw.
int GdiplsRenderer::drawCachedImage(GdiplsImageCache* cache, const char* key, int w, int h, const double* m,
                                    const unsigned char* colorKey, bool masked) {
  if (!getImagePlacement(m, nullptr, nullptr)) return 0;
  if (!cache || !key) return 11;
  OsLockGuard guard(&cache->lock);
  GdiplsImageCacheEntry* e = cache->lookupLocked(key);
  if (!e) return 11;
  if (e->tiles)
    return drawTiledGdiplusImage(e->tileColumns, e->tileRows, e->tiles, e->width, e->height, m, colorKey,
                                 masked, state->fillOpacity);
  if (e->bitmap)
    return drawGdiplusImage(e->bitmap, e->width, e->height, m, colorKey, masked, state->fillOpacity);
  return 0;
}

int GdiplsRenderer::drawImage(GdiplsImageSource* src, int w, int h, const double* m,
                              const unsigned char* colorKey, GdiplsImageCache* cache, const char* key) {
  if (!getImagePlacement(m, nullptr, nullptr) || w <= 0 || h <= 0 || !src->colorTable) return 0;
  int nComps = src->colorTable->getComponentCount(), bits = src->colorTable->getBits();
  // Raw samples can be copied unconverted only for one component of 1, 4 or 8 bits with a lookup
  // table; other images go through nextRow as 24-bit colour.
  bool indexed = nComps == 1 && src->rawStream && src->lookup && (bits == 1 || bits == 4 || bits == 8);
  Gdiplus::PixelFormat format = !indexed    ? PixelFormat24bppRGB
                                : bits == 1 ? PixelFormat1bppIndexed
                                : bits == 4 ? PixelFormat4bppIndexed
                                            : PixelFormat8bppIndexed;
  // Indexed rows round up to whole bytes: 13 pixels of 1 bit take (13 + 7) / 8 = 2 bytes, against
  // 39 bytes in 24-bit colour. The 64-bit arithmetic keeps wide images from overflowing.
  long long rowBytes = indexed ? ((long long)w * bits + 7) / 8 : (long long)w * 3;
  Stream* str = src->rawStream;
  // The encoded length goes into the size check, as 0 when there is no base stream to ask.
  long long encoded = str && str->getBaseStream() ? str->getBaseStream()->getLength() : 0;
  if (!imageBytesAllowed((unsigned long long)rowBytes * h, encoded)) return 0;
  GpBitmap* bitmap = nullptr;
  Gdiplus::ColorPalette* palette = nullptr;
  {
    GdipNewBitmap lock(w, h, format, gdipLockReadWrite);
    if (!lock.locked) return 0;
    std::vector<unsigned char> row((size_t)w * 3);
    for (int y = 0; y < h; ++y) {
      unsigned char* d = lock.row(y);
      if (indexed) {
        int got = str->readBlock((char*)d, (int)rowBytes);
        // When the data ends early the loop stops, and the image is still drawn with the rows read
        // so far.
        if (got < rowBytes) break;
      } else {
        if (!src->nextRow(row.data())) break;
        for (int x = 0; x < w; ++x) {
          // The source delivers red, green, blue, but GDI+ stores 24-bit pixels with blue first.
          d[3 * x] = row[3 * x + 2];
          d[3 * x + 1] = row[3 * x + 1];
          d[3 * x + 2] = row[3 * x];
        }
      }
    }
    bitmap = lock.done();
  }
  if (indexed) {
    int count = 1 << bits;
    palette = makeGdiplusPalette(count, 0);
    for (int k = 0; k < count; ++k) {
      const unsigned char* c = src->lookup + 3 * k;
      // Entries are opaque ARGB built from three lookup bytes: 0x12, 0x34, 0x56 become 0xFF123456.
      palette->Entries[k] = 0xFF000000u | (Gdiplus::ARGB)c[0] << 16 | (Gdiplus::ARGB)c[1] << 8 | c[2];
    }
    gdip::GdipSetImagePalette(bitmap, palette);
  }
  drawGdiplusImage(bitmap, w, h, m, colorKey, false, state->fillOpacity);
  // Kept only with a non-empty key and a side above 50: 51 x 1 goes to the cache, 50 x 50 is freed
  // here. After insertion the bitmap and palette must not be touched.
  if (cache && key && *key && (w > 50 || h > 50)) {
    cache->insertBitmap(key, bitmap, palette);
  } else {
    free(palette);
    gdip::GdipDisposeImage(bitmap);
  }
  return 0;
}

int GdiplsRenderer::drawMaskedImage(GdiplsImageSource* src, int w, int h, const double* m,
                                    GdiplsImageCache* cache, const char* maskKey,
                                    const unsigned char* matte) {
  if (!getImagePlacement(m, nullptr, nullptr) || !cache || !maskKey || w <= 0 || h <= 0) return 0;
  OsLockGuard guard(&cache->lock);
  GdiplsImageCacheEntry* e = cache->lookupLocked(maskKey);
  // The mask has to be a single bitmap; an entry without one draws nothing.
  if (!e || !e->bitmap) return 0;
  Gdiplus::PixelFormat maskFormat = 0;
  gdip::GdipGetImagePixelFormat(e->bitmap, &maskFormat);
  int mw = e->width, mh = e->height;
  // The composite takes the larger size on each axis, so an image of 100 x 40 with a mask of 50 x
  // 80 gives 100 x 80 and neither loses detail.
  int W = std::max(mw, w), H = std::max(mh, h);
  if (!imageBytesAllowed((unsigned long long)W * H * 4, 0)) return 0;
  GdipBitmapLock maskBits(e->bitmap, 0, 0, mw, mh, gdipLockRead, maskFormat);
  if (!maskBits.locked) return 0;
  GdiplsPixels mask{(unsigned char*)maskBits.data.Scan0, maskBits.data.Stride, mw, mh,
                    maskFormat == PixelFormat1bppIndexed   ? 1
                    : maskFormat == PixelFormat8bppIndexed ? 8
                                                           : 0};
  std::vector<int> imgCols, imgRows, maskCols, maskRows;
  // An empty map means that the axis is not enlarged and the index is used unchanged.
  nearestIndexMapWhenEnlarged(W, w, imgCols);
  nearestIndexMapWhenEnlarged(H, h, imgRows);
  nearestIndexMapWhenEnlarged(W, mw, maskCols);
  nearestIndexMapWhenEnlarged(H, mh, maskRows);
  GpBitmap* out = nullptr;
  {
    GdipNewBitmap outBits(W, H, PixelFormat32bppARGB, gdipLockWrite);
    if (!outBits.locked) return 0;
    std::vector<unsigned char> row((size_t)w * 3, 0);
    int lastImg = -1;
    for (int y = 0; y < H; ++y) {
      int iy = imgRows.empty() ? y : imgRows[y];
      // The source only moves forward, so a row is read once and reused while the map repeats it:
      // with a map of 0, 0, 1, 1 reads happen at y = 0 and y = 2. A failed read yields a black
      // row.
      while (lastImg < iy) {
        if (!src->nextRow(row.data())) std::fill(row.begin(), row.end(), 0);
        ++lastImg;
      }
      int my = maskRows.empty() ? y : maskRows[y];
      unsigned char* d = outBits.row(y);
      for (int x = 0; x < W; ++x, d += 4) {
        int ix = imgCols.empty() ? x : imgCols[x];
        int mx = maskCols.empty() ? x : maskCols[x];
        int a = (mx < mw && my < mh) ? maskValueAt(mask, mx, my) : 0;
        // The matte colour is applied only with 8-bit masks.
        putMattedPixel(d, &row[3 * ix], a, mask.bitsPerPixel == 8 ? matte : nullptr);
      }
    }
    out = outBits.done();
  }
  // Must come before the insertion below: should the cache drop the mask's entry then, unlocking
  // at scope end would use a disposed bitmap.
  maskBits.unlock();
  drawGdiplusImage(out, W, H, m, nullptr, true, state->fillOpacity);
  char key[204];
  // The suffix keeps the composite apart from its mask. At most 198 characters, the X and the
  // terminator make 200, which fits the buffer.
  snprintf(key, sizeof key, "%.198sX", maskKey);
  // The cache owns the composite from here on (it may drop it at once when kept tiny).
  cache->insertBitmapLocked(key, out, nullptr);
  return 0;
}
