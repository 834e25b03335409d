// Mask entries of the GDI+ image cache: masks alone (1-bit, or 8-bit coverage), and images
// combined with their mask into 32-bit ARGB composites.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/core/stream/ImageSampleReader.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/core/stream/Stream.h"
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/renderer/GdiplsImageCache.h"
#include "engine/devices/gdiplus/arith/GdiplsImageSource.h"
#include "engine/devices/gdiplus/arith/GdiplsLineStyle.h"
#include "engine/devices/gdiplus/arith/GdiplsMaskMath.h"
#include "engine/devices/gdiplus/arith/GdiplsPixelOps.h"
#include "engine/devices/gdiplus/renderer/GdiplsTileFill.h"
#include "engine/devices/gdiplus/arith/MaskDownscaler.h"
#include "engine/devices/gdiplus/arith/MaskRowReader.h"

namespace {

// The base stream's length stands for the size before decoding. Callers hand it to
// imageBytesAllowed next to the decoded size, and a missing stream or base stream counts as 0.
long long encodedLength(Stream* str) {
  return str && str->getBaseStream() ? str->getBaseStream()->getLength() : 0;
}

// The mask's rows (bits deep, rowBytes a row once read) into fill, whose entry goes into the
// cache under key: its name, or null.
const char* fillMaskEntry(GdiplsImageCache* cache, const char* key, GdiplsTileFill& fill, Stream* mask,
                          int width, int height, int bits, int rowBytes, bool valuesMeanOpacity) {
  if (!fill.ok()) return nullptr;
  MaskRowReader reader(mask, width, bits, valuesMeanOpacity);
  // The reader writes one row into this buffer on each call, so rowBytes must match the depth
  // read: packed bits for a 1-bit mask, one byte per pixel for a deeper one.
  std::vector<unsigned char> line(rowBytes);
  for (int y = 0; y < height; ++y) {
    reader.next(line.data());
    fill.putRow(y, line.data());
  }
  reader.close();
  GdiplsImageCacheEntry* e = fill.finish(nullptr);
  // The entry returned by insertEntry replaces the one built here, so the name comes from the
  // cache's own entry. A null from finish or from insertEntry ends as a null name.
  return e && (e = cache->insertEntry(key, e)) ? e->name : nullptr;
}

}  // namespace

const char* GdiplsImageCache::cacheMaskBitmap(Stream* mask, int refNum, int width, int height,
                                              bool valuesMeanOpacity, int bits) {
  char key[40];
  // Number 12 gives "imgm-12". cacheDirectMaskedImage appends an X to the same pattern, so a mask
  // and a composite under one number don't collide.
  gdiplsImageKey(key, "imgm-%d", refNum);
  // The lookup comes before the argument checks, so a mask already cached is found even when the
  // caller passes no stream.
  if (GdiplsImageCacheEntry* e = lookup(key)) return e->name;
  if (!mask || width <= 0 || height <= 0) return nullptr;
  noteDecode(refNum);
  long long encoded = encodedLength(mask);
  if (bits == 1) {
    // Rows are packed eight pixels to the byte and rounded up: a width of 10 takes 2 bytes.
    int rowBytes = (width + 7) / 8;
    unsigned long long size = (unsigned long long)rowBytes * height;
    if (!imageBytesAllowed(size, encoded)) return nullptr;
    int rows = 1, columns = 1;
    // A grid is sought only when one bitmap would pass tileLimit. If no grid within maxTiles fits,
    // nothing is decoded and the caller gets null.
    if (size > tileLimit && !cacheTileGrid(size, tileLimit, 1, rowBytes, maxTiles, &rows, &columns))
      return nullptr;
    GdiplsTileFill fill(width, height, 1, PixelFormat1bppIndexed, rows, columns, rowBytes);
    return fillMaskEntry(this, key, fill, mask, width, height, 1, rowBytes, valuesMeanOpacity);
  }
  // Deeper masks hold a byte per pixel: sized by that, and reduced when too large for one
  // bitmap rather than allocated at any size a dictionary asks for.
  unsigned long long size = (unsigned long long)width * height;
  if (size <= tileLimit) {
    GdiplsTileFill fill(width, height, 8, PixelFormat8bppIndexed, 1, 1, width);
    // The reader gets the mask's real depth while the row is width bytes long, because each sample
    // deeper than one bit ends up as a coverage byte.
    return fillMaskEntry(this, key, fill, mask, width, height, bits, width, valuesMeanOpacity);
  }
  GpBitmap* reduced = downscaleMask(mask, width, height, bits, valuesMeanOpacity);
  if (!reduced) return nullptr;
  GdiplsImageCacheEntry* e = insertBitmap(key, reduced, nullptr);
  return e ? e->name : nullptr;
}

// Null has several meanings here: the mask fits tileLimit and needs no reduction, its size is
// empty, or a step failed. Callers can't tell these apart from the result. A returned bitmap has 8
// bits per pixel and the downscaler's output size.
GpBitmap* downscaleMask(Stream* mask, int width, int height, int bits, bool valuesMeanOpacity) {
  unsigned long long size =
      bits == 1 ? (unsigned long long)((width + 7) / 8) * height : (unsigned long long)width * height;
  // One negative dimension becomes a huge unsigned size and passes the first test, so the sign
  // tests are needed as well.
  if (size <= GdiplsImageCache::tileLimit || width <= 0 || height <= 0) return nullptr;
  MaskDownscaler ds;
  if (!ds.init(MaskDownscaler::chooseFactor(width, height), width, height)) return nullptr;
  GdipNewBitmap lock(ds.outWidth, ds.outHeight, PixelFormat8bppIndexed, gdipLockWrite);
  if (!lock.locked) return nullptr;
  // Cleared first so that pixels the downscaler doesn't write hold 0. The stride padding after
  // outWidth is left alone.
  for (int y = 0; y < ds.outHeight; ++y) memset(lock.row(y), 0, ds.outWidth);
  downscaleMaskStream(
      mask, bits, valuesMeanOpacity, ds,
      GdiplsPixels{(unsigned char*)lock.data.Scan0, lock.data.Stride, ds.outWidth, ds.outHeight, 8});
  return lock.done();
}

namespace {

// Image and mask combined into 32-bit pixels (blue, green, red, alpha) on the larger of the
// two grids, the smaller one read through nearest-index maps; the matte colour removed from
// soft-masked colours.
GdiplsImageCacheEntry* composeMasked(int iw, int ih, const std::function<void(unsigned char*)>& nextImageRow,
                                     Stream* mask, int mw, int mh, bool valuesMeanOpacity, int maskBits,
                                     const unsigned char* matte, long long encoded) {
  if (iw <= 0 || ih <= 0 || mw <= 0 || mh <= 0) return nullptr;
  // Each axis takes its larger size on its own: a 100 x 50 image with a 200 x 40 mask gives 200 x
  // 50, with image columns and mask rows repeated.
  int W = std::max(iw, mw), H = std::max(ih, mh);
  unsigned long long size = (unsigned long long)W * H * 4;
  if (!imageBytesAllowed(size, encoded)) return nullptr;
  int rows = 1, columns = 1;
  // Four bytes per pixel count against the limit, so a composite needs tiles at a quarter of the
  // pixels that an 8-bit mask may have.
  if (size > GdiplsImageCache::tileLimit && !cacheTileGrid(size, GdiplsImageCache::tileLimit, 32, W * 4,
                                                           GdiplsImageCache::maxTiles, &rows, &columns))
    return nullptr;
  GdiplsTileFill fill(W, H, 32, PixelFormat32bppARGB, rows, columns, W * 4);
  if (!fill.ok()) return nullptr;

  std::vector<int> imgCols, imgRows, maskCols, maskRows;
  // An empty map means that the axis is not enlarged, and the loops below then use the index
  // itself.
  nearestIndexMapWhenEnlarged(W, iw, imgCols);
  nearestIndexMapWhenEnlarged(H, ih, imgRows);
  nearestIndexMapWhenEnlarged(W, mw, maskCols);
  nearestIndexMapWhenEnlarged(H, mh, maskRows);

  MaskRowReader maskReader(mask, mw, maskBits, valuesMeanOpacity);
  std::vector<unsigned char> imgRow((size_t)iw * 3), maskRow(maskReader.rowBytes()), out((size_t)W * 4);
  int lastImg = -1, lastMask = -1;
  bool oneBit = maskBits == 1;
  for (int y = 0; y < H; ++y) {
    int iy = imgRows.empty() ? y : imgRows[y];
    // Rows can only be read forwards, so the source advances until it reaches the wanted row, and
    // an enlarged row reuses the buffer. With a map of 0, 0, 1, 1 a row is read at y 0 and y 2
    // only. This relies on maps that never decrease.
    while (lastImg < iy) {
      nextImageRow(imgRow.data());
      ++lastImg;
    }
    int my = maskRows.empty() ? y : maskRows[y];
    while (lastMask < my) {
      maskReader.next(maskRow.data());
      ++lastMask;
    }
    for (int x = 0; x < W; ++x) {
      int ix = imgCols.empty() ? x : imgCols[x];
      int mx = maskCols.empty() ? x : maskCols[x];
      // The leftmost pixel is the highest bit: mx 10 tests byte 1 with 0x20. A set bit becomes
      // alpha 255 and a clear one 0, while deeper masks supply the alpha byte directly.
      int a = oneBit ? ((maskRow[mx >> 3] & (0x80 >> (mx & 7))) ? 255 : 0) : maskRow[mx];
      putMattedPixel(&out[4 * x], &imgRow[3 * ix], a, matte);
    }
    fill.putRow(y, out.data());
  }
  maskReader.close();
  return fill.finish(nullptr);
}

}  // namespace

const char* GdiplsImageCache::cacheMaskedImage(GdiplsImageSource* src, int refNum, Stream* mask,
                                               int maskWidth, int maskHeight, bool valuesMeanOpacity,
                                               int maskBits, const unsigned char* matte) {
  char key[40];
  gdiplsImageKey(key, "img-%d", refNum);
  // A hit returns before src is touched; only a miss reads its fields and needs its colour table.
  if (GdiplsImageCacheEntry* e = lookup(key)) return e->name;
  GfxImageColorTable* table = src->colorTable;
  if (!table) return nullptr;
  int w = src->width, h = src->height, nComps = table->getComponentCount();
  int kind = gdiplsImageSpaceKind(table->getColorSpace());
  Stream* str = src->rawStream;
  // Three 8-bit components in a plain RGB space with the default decode are already the bytes
  // wanted, so rows are copied from the raw stream. Everything else goes through the colour table
  // pixel by pixel.
  bool direct = (kind == gfxColorSpaceDeviceRGB || kind == gfxColorSpaceCalRGB) && nComps == 3 &&
                table->getBits() == 8 && str && gdiplsHasDefaultDecode(table);
  std::vector<unsigned char> pixel(nComps > 0 ? nComps : 1);
  // Each call consumes one row from wherever the source stands. Nothing is rewound here, so the
  // source must be at its first row, and composeMasked must ask for rows in order.
  auto nextRow = [&](unsigned char* rgb) {
    if (direct) {
      int got = str->readBlock((char*)rgb, w * 3);
      // A short read leaves the rest of the row black, and a negative count is treated as 0. With
      // w 4, 12 bytes are wanted; if 7 arrive, bytes 7 to 11 are cleared.
      if (got < w * 3) memset(rgb + (got > 0 ? got : 0), 0, (size_t)(w * 3 - (got > 0 ? got : 0)));
      return;
    }
    for (int x = 0; x < w; ++x) {
      GfxRGBValue c = {0, 0, 0};
      // The colour starts as zeros for each pixel, so a missing reader or one that runs out gives
      // black.
      if (src->reader && src->reader->nextPixel(pixel.data())) table->getRGB(pixel.data(), &c);
      rgb[3 * x] = colorComponentByte(c.r);
      rgb[3 * x + 1] = colorComponentByte(c.g);
      rgb[3 * x + 2] = colorComponentByte(c.b);
    }
  };
  noteDecode(refNum);
  // Without a raw stream the mask's encoded length is used for the size check instead.
  GdiplsImageCacheEntry* e = composeMasked(w, h, nextRow, mask, maskWidth, maskHeight, valuesMeanOpacity,
                                           maskBits, matte, encodedLength(str ? str : mask));
  return e && (e = insertEntry(key, e)) ? e->name : nullptr;
}

const char* GdiplsImageCache::cacheDirectMaskedImage(Stream* image, int refNum, int width, int height,
                                                     bool gray, Stream* mask, int maskWidth, int maskHeight,
                                                     bool valuesMeanOpacity, int maskBits,
                                                     const unsigned char* matte) {
  char key[40];
  gdiplsImageKey(key, "imgm-%dX", refNum);
  if (GdiplsImageCacheEntry* e = lookup(key)) return e->name;
  if (!image) return nullptr;
  int comps = gray ? 1 : 3;
  // The width hasn't been checked yet, so the buffer is sized for at least one pixel.
  // composeMasked rejects sizes of 0 or less before it asks for a row.
  std::vector<unsigned char> raw((size_t)(width > 0 ? width : 1) * comps);
  // The raw samples are read from the start of the stream, so it must be rewound before the first
  // row is requested.
  image->reset();
  auto nextRow = [&](unsigned char* rgb) {
    int got = image->readBlock((char*)raw.data(), width * comps);
    if (got < width * comps)
      memset(raw.data() + (got > 0 ? got : 0), 0, (size_t)(width * comps - (got > 0 ? got : 0)));
    if (gray) {
      // One gray sample is repeated in all three colour bytes, since composeMasked expects three
      // bytes per pixel.
      for (int x = 0; x < width; ++x) rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = raw[x];
    } else {
      memcpy(rgb, raw.data(), (size_t)width * 3);
    }
  };
  noteDecode(refNum);
  GdiplsImageCacheEntry* e = composeMasked(width, height, nextRow, mask, maskWidth, maskHeight,
                                           valuesMeanOpacity, maskBits, matte, encodedLength(image));
  return e && (e = insertEntry(key, e)) ? e->name : nullptr;
}
