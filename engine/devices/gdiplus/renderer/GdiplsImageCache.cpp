/*
 * Keeps decoded images as GDI+ bitmaps under text keys, and decodes colour images into them. The
 * entries map finds an entry by key, while the recency list holds separate copies of the keys in
 * order of use and decides what trimLocked drops. The public calls take the lock and pass on to
 * their Locked twins, which expect the caller to hold it. cacheColorImage looks the key up first,
 * then picks a pixel format and tile grid, feeds the rows to a GdiplsTileFill and stores the
 * finished entry.
 */
#include "engine/devices/gdiplus/renderer/GdiplsImageCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxICCBasedColorSpace.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/stream/ImageSampleReader.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/core/stream/Stream.h"
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/renderer/GdiplsTileFill.h"
#include "engine/devices/gdiplus/arith/GdiplsImageSource.h"
#include "engine/devices/gdiplus/arith/GdiplsLineStyle.h"

// Writes up to 40 bytes including the terminator, so out must be at least that large; number 7
// with the first format gives img-7.
void gdiplsImageKey(char* out, const char* format, int refNum) { snprintf(out, 40, format, refNum); }

GdiplsImageCacheEntry::GdiplsImageCacheEntry()
    : bitmap(nullptr),
      palette(nullptr),
      name{},
      width(0),
      height(0),
      bitsPerPixel(0),
      tileRows(0),
      tileColumns(0),
      tiles(nullptr) {}

// An entry owns its whole tree: deleting a tiled one deletes its tiles, each with its own bitmap
// and palette. The palette is released with free because makeGdiplusPalette allocates it with
// calloc.
GdiplsImageCacheEntry::~GdiplsImageCacheEntry() {
  free(palette);
  if (bitmap) gdip::GdipDisposeImage(bitmap);
  if (tiles) {
    for (int i = 0; i < tiles->length; ++i) delete (GdiplsImageCacheEntry*)tiles->items[i];
    delete tiles;
  }
}

GdiplsImageCacheEntry* GdiplsImageCacheEntry::tile(int index) const {
  if (!tiles || index < 0 || index >= tiles->length) return nullptr;
  return (GdiplsImageCacheEntry*)tiles->items[index];
}

GdiplsImageCache::GdiplsImageCache()
    : limit(20), entries(new StringHashMap(true, 7)), recency(new PtrList()), decodeHook(nullptr) {}

GdiplsImageCache::~GdiplsImageCache() {
  HashIterator* it = nullptr;
  ByteString* key;
  void* value;
  entries->startIteration(&it);
  while (entries->getNext(&it, &key, &value)) delete (GdiplsImageCacheEntry*)value;
  delete entries;
  // These key strings are not the ones in the map, so they are deleted separately.
  for (int i = 0; i < recency->length; ++i) delete (ByteString*)recency->items[i];
  delete recency;
}

GdiplsImageCacheEntry* GdiplsImageCache::lookup(const char* key) {
  OsLockGuard guard(&lock);
  return lookupLocked(key);
}

GdiplsImageCacheEntry* GdiplsImageCache::lookupLocked(const char* key) {
  GdiplsImageCacheEntry* e = (GdiplsImageCacheEntry*)entries->lookup(key);
  // Only an entry with a bitmap moves to the end of the list; a tiled entry keeps the place it got
  // when it was stored.
  if (e && e->bitmap) {
    for (int i = 0; i < recency->length; ++i) {
      ByteString* k = (ByteString*)recency->items[i];
      if (k->compare(key) == 0) {
        recency->remove(i);
        recency->append(k);
        break;
      }
    }
  }
  return e;
}

GdiplsImageCacheEntry* GdiplsImageCache::insertBitmap(const char* key, GpBitmap* bitmap,
                                                      Gdiplus::ColorPalette* palette) {
  OsLockGuard guard(&lock);
  return insertBitmapLocked(key, bitmap, palette);
}

GdiplsImageCacheEntry* GdiplsImageCache::insertBitmapLocked(const char* key, GpBitmap* bitmap,
                                                            Gdiplus::ColorPalette* palette) {
  if (!bitmap) return nullptr;
  GdiplsImageCacheEntry* e = new GdiplsImageCacheEntry();
  e->bitmap = bitmap;
  e->palette = palette;
  UINT w = 0, h = 0;
  Gdiplus::PixelFormat format = 0;
  gdip::GdipGetImageWidth(bitmap, &w);
  gdip::GdipGetImageHeight(bitmap, &h);
  gdip::GdipGetImagePixelFormat(bitmap, &format);
  e->width = (int)w;
  e->height = (int)h;
  // GDI+ keeps the bits per pixel in bits 8 to 15 of the format: 24-bit RGB is 0x21808, which
  // gives 0x18, or 24.
  e->bitsPerPixel = (format >> 8) & 0xFF;
  return insertEntryLocked(key, e);
}

GdiplsImageCacheEntry* GdiplsImageCache::insertEntry(const char* key, GdiplsImageCacheEntry* e) {
  OsLockGuard guard(&lock);
  return insertEntryLocked(key, e);
}

GdiplsImageCacheEntry* GdiplsImageCache::insertEntryLocked(const char* key, GdiplsImageCacheEntry* e) {
  snprintf(e->name, sizeof e->name, "%s", key);
  // A key stored again replaces the older entry rather than shadowing it.
  GdiplsImageCacheEntry* old = (GdiplsImageCacheEntry*)entries->remove(key);
  if (old) {
    // The old key must leave the list too. Left behind, it would count twice against the limit,
    // and trimming it would delete the new entry under the same key.
    for (int i = 0; i < recency->length; ++i) {
      if (((ByteString*)recency->items[i])->compare(key) == 0) {
        delete (ByteString*)recency->remove(i);
        break;
      }
    }
    delete old;
  }
  entries->add(new ByteString(key), e);
  // Entries without pixels stay out of the list, so they neither count against the limit nor get
  // trimmed.
  if (e->bitmap || (e->tiles && e->tiles->length > 0)) {
    recency->append(new ByteString(key));
    trimLocked();
    // A cache kept smaller than one entry drops the entry at once: nothing to hand back.
    if (entries->lookup(key) != e) return nullptr;
  }
  return e;
}

int GdiplsImageCache::trim() {
  OsLockGuard guard(&lock);
  return trimLocked();
}

int GdiplsImageCache::trimLocked() {
  int removed = 0;
  // With a limit of 20 and 21 keys, one pass removes the key at index 0, the least recently used,
  // along with its entry.
  while (recency->length > limit) {
    ByteString* key = (ByteString*)recency->remove(0);
    delete (GdiplsImageCacheEntry*)entries->remove(key);
    delete key;
    ++removed;
  }
  return removed;
}

// The search goes through lookup, so it also refreshes the entry's place. The text returned lies
// inside the entry and lasts only as long as the entry does.
const char* GdiplsImageCache::findImage(int refNum) {
  char key[40];
  gdiplsImageKey(key, "img-%d", refNum);
  GdiplsImageCacheEntry* e = lookup(key);
  return e ? e->name : nullptr;
}

// Answers -1 for no space and for an ICCBased space without an alternate.
int gdiplsImageSpaceKind(GfxColorSpace* space) {
  if (!space) return -1;
  int kind = space->getKind();
  if (kind == gfxColorSpaceICCBased) {
    GfxColorSpace* alt = ((GfxICCBasedColorSpace*)space)->alt;
    kind = alt ? alt->getKind() : -1;
  }
  return kind;
}

bool gdiplsHasDefaultDecode(GfxImageColorTable* table) {
  for (int i = 0; i < table->getComponentCount(); ++i)
    if (table->decodeMin[i] != 0 || table->decodeSpan[i] != 1) return false;
  return true;
}

const char* GdiplsImageCache::cacheColorImage(GdiplsImageSource* src, int refNum) {
  char key[40];
  gdiplsImageKey(key, "img-%d", refNum);
  if (GdiplsImageCacheEntry* e = lookup(key)) return e->name;
  GfxImageColorTable* table = src->colorTable;
  int w = src->width, h = src->height;
  if (!table || w <= 0 || h <= 0) return nullptr;
  int kind = gdiplsImageSpaceKind(table->getColorSpace());
  int nComps = table->getComponentCount(), bits = table->getBits();
  // One-component images of 1, 4 or 8 bits with a lookup table keep their indices. Others become
  // 24-bit, including 2-bit ones, for which GDI+ has no indexed format.
  bool indexed = nComps == 1 && (bits == 1 || bits == 4 || bits == 8) && src->rawStream && src->lookup;
  int bpp = indexed ? bits : 24;
  // Indexed rows round up to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2 bytes, while at
  // 24 bits they take 30.
  long long rowBytes = indexed ? ((long long)w * bits + 7) / 8 : (long long)w * 3;
  Gdiplus::PixelFormat format = !indexed    ? PixelFormat24bppRGB
                                : bits == 1 ? PixelFormat1bppIndexed
                                : bits == 4 ? PixelFormat4bppIndexed
                                            : PixelFormat8bppIndexed;
  Stream* str = src->rawStream ? src->rawStream : nullptr;
  long long encoded = str && str->getBaseStream() ? str->getBaseStream()->getLength() : 0;
  if (!imageBytesAllowed((unsigned long long)rowBytes * h, encoded)) return nullptr;

  // Size is judged at three bytes per pixel even for indexed images. 1600 x 1200 gives 5,760,000
  // and stays one bitmap; 2000 x 1500 gives 9,000,000, above tileLimit, and needs a grid.
  unsigned long long size = (unsigned long long)w * h * 3;
  int rows = 1, columns = 1;
  if (size > tileLimit && !cacheTileGrid(size, tileLimit, bpp, (int)rowBytes, maxTiles, &rows, &columns))
    return nullptr;
  noteDecode(refNum);

  // Here the stored bytes already are the colour, so a row needs only its channels swapped, with
  // no colour conversion per pixel.
  bool direct = !indexed && (kind == gfxColorSpaceDeviceRGB || kind == gfxColorSpaceCalRGB) && nComps == 3 &&
                bits == 8 && str && gdiplsHasDefaultDecode(table);
  std::vector<unsigned char> raw(direct ? (size_t)w * 3 : 0);
  std::vector<unsigned char> pixel(nComps > 0 ? nComps : 1);
  // One image row as the bitmap stores it.
  auto readRow = [&](unsigned char* out) {
    if (indexed) {
      int got = str->readBlock((char*)out, (int)rowBytes);
      // A short read leaves the rest of the row zero, and a negative count is taken as nothing
      // read, so a truncated image still yields all its rows.
      if (got < rowBytes) memset(out + (got > 0 ? got : 0), 0, (size_t)(rowBytes - (got > 0 ? got : 0)));
    } else if (direct) {
      int got = str->readBlock((char*)raw.data(), (int)raw.size());
      if (got < (int)raw.size())
        memset(raw.data() + (got > 0 ? got : 0), 0, raw.size() - (got > 0 ? got : 0));
      for (int x = 0; x < w; ++x) {
        // GDI+ stores 24-bit pixels blue first: a red pixel FF 00 00 becomes 00 00 FF.
        out[3 * x] = raw[3 * x + 2];
        out[3 * x + 1] = raw[3 * x + 1];
        out[3 * x + 2] = raw[3 * x];
      }
    } else {
      for (int x = 0; x < w; ++x) {
        GfxRGBValue rgb = {0, 0, 0};
        // When the reader has no more samples, rgb keeps its zeros and the pixel turns black.
        if (src->reader && src->reader->nextPixel(pixel.data())) table->getRGB(pixel.data(), &rgb);
        out[3 * x] = colorComponentByte(rgb.b);
        out[3 * x + 1] = colorComponentByte(rgb.g);
        out[3 * x + 2] = colorComponentByte(rgb.r);
      }
    }
  };
  auto makePalette = [&]() -> Gdiplus::ColorPalette* {
    if (!indexed) return nullptr;
    // The lookup table must hold three bytes for each index, 48 for a 4-bit image. Bytes 12 34 56
    // in hex become the opaque entry 0xFF123456.
    int count = 1 << bits;
    Gdiplus::ColorPalette* p = makeGdiplusPalette(count, 0);
    for (int k = 0; k < count; ++k) {
      const unsigned char* c = src->lookup + 3 * k;
      p->Entries[k] = 0xFF000000u | (Gdiplus::ARGB)c[0] << 16 | (Gdiplus::ARGB)c[1] << 8 | c[2];
    }
    return p;
  };

  GdiplsTileFill fill(w, h, bpp, format, rows, columns, (int)rowBytes);
  if (!fill.ok()) return nullptr;
  std::vector<unsigned char> line((size_t)rowBytes);
  // readRow continues from where the stream or reader stands and nothing here rewinds it, so rows
  // must be read once each, from the top down.
  for (int y = 0; y < h; ++y) {
    readRow(line.data());
    fill.putRow(y, line.data());
  }
  // The palette is handed over as a function because every entry frees its own; each call
  // allocates a new one.
  GdiplsImageCacheEntry* e = fill.finish(makePalette);
  if (!e) return nullptr;
  // The cache owns the entry from here and may already have dropped it, so the name is read from
  // the pointer insertEntry returns.
  e = insertEntry(key, e);
  return e ? e->name : nullptr;
}
