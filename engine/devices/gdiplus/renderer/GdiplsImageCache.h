#pragma once
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "platform/os/Lock.h"

class GdiplsImageSource;
class PtrList;
class Stream;
class StringHashMap;

// A cached image: one GDI+ bitmap (with its palette), or a grid of tile entries in row-major
// order for images too large for one bitmap.
class GdiplsImageCacheEntry {
public:
  GpBitmap* bitmap;
  Gdiplus::ColorPalette* palette;
  char name[33];  // the key, at most 32 characters
  int width;
  int height;
  int bitsPerPixel;
  int tileRows;
  int tileColumns;
  PtrList* tiles;  // GdiplsImageCacheEntry*, owned

  GdiplsImageCacheEntry();
  virtual ~GdiplsImageCacheEntry();
  GdiplsImageCacheEntry(const GdiplsImageCacheEntry&) = delete;
  GdiplsImageCacheEntry& operator=(const GdiplsImageCacheEntry&) = delete;
  GdiplsImageCacheEntry* tile(int index) const;
};

// The GDI+ bitmaps a device made from image XObjects, so that a page redrawn at another zoom
// or an image used on many pages is decoded once. Keys are texts made from the image's object
// number: "img-%d" the image (alone or combined with its mask), "imgm-%d" a mask alone,
// "imgm-%dX" a composite built by the renderer. At most `limit` entries with pixels are kept,
// the least recently used going first. Every operation takes `lock`; the renderer holds it
// while it draws from an entry.
class GdiplsImageCache {
public:
  int limit;
  StringHashMap* entries;
  PtrList* recency;  // ByteString* keys, least recently used first
  OsLock lock;
  // Called with the image's number whenever an image's samples are decoded for the cache or
  // for an uncached draw (tests count decodes with it).
  void (*decodeHook)(int refNum);

  GdiplsImageCache();
  ~GdiplsImageCache();
  GdiplsImageCache(const GdiplsImageCache&) = delete;
  GdiplsImageCache& operator=(const GdiplsImageCache&) = delete;

  // The entry or null; an entry with a bitmap becomes the most recent.
  GdiplsImageCacheEntry* lookup(const char* key);
  // Stores a bitmap (and its palette) under key; the cache owns them from now on. Null for a
  // null bitmap, or when the entry did not stay (a limit below one).
  GdiplsImageCacheEntry* insertBitmap(const char* key, GpBitmap* bitmap, Gdiplus::ColorPalette* palette);
  GdiplsImageCacheEntry* insertEntry(const char* key, GdiplsImageCacheEntry* entry);
  // Drops the oldest entries beyond the limit; answers how many.
  int trim();
  // The key of the "img-%d" entry, or null.
  const char* findImage(int refNum);

  // Builders: the key of the entry, made when missing; null when nothing could be stored.
  const char* cacheColorImage(GdiplsImageSource* source, int refNum);
  const char* cacheMaskBitmap(Stream* mask, int refNum, int width, int height, bool valuesMeanOpacity,
                              int bits);
  const char* cacheMaskedImage(GdiplsImageSource* source, int refNum, Stream* mask, int maskWidth,
                               int maskHeight, bool valuesMeanOpacity, int maskBits,
                               const unsigned char* matte);
  const char* cacheDirectMaskedImage(Stream* image, int refNum, int width, int height, bool gray,
                                     Stream* mask, int maskWidth, int maskHeight, bool valuesMeanOpacity,
                                     int maskBits, const unsigned char* matte);
  const char* cacheJpxImage(Stream* image, int refNum, int width, int height, bool gray);

  void noteDecode(int refNum) {
    if (decodeHook) decodeHook(refNum);
  }

  // The same for callers that hold `lock` already (the renderer while it draws an entry).
  GdiplsImageCacheEntry* lookupLocked(const char* key);
  GdiplsImageCacheEntry* insertBitmapLocked(const char* key, GpBitmap* bitmap,
                                            Gdiplus::ColorPalette* palette);
  GdiplsImageCacheEntry* insertEntryLocked(const char* key, GdiplsImageCacheEntry* entry);
  int trimLocked();

  // The size limit of one cached bitmap or tile (judged as the builders say).
  static const unsigned long long tileLimit = 8388608;
  // The most tiles one entry may have.
  static const int maxTiles = 4096;
};

// An 8-bit coverage bitmap of a mask too large for one bitmap (1 bit: (width + 7) / 8 x height
// bytes, deeper: width x height above 8 MiB), reduced by a whole factor; null for smaller masks.
GpBitmap* downscaleMask(Stream* mask, int width, int height, int bits, bool valuesMeanOpacity);
// A GDI+ bitmap of a JPX stream's JP2 data (24-bit RGB for three components, else 8-bit of the
// first), or null when it is no JP2 file or does not decode.
GpBitmap* decodeJpxImage(Stream* image);

// "img-%d", "imgm-%d" or "imgm-%dX" of a number into out (40 bytes).
void gdiplsImageKey(char* out, const char* format, int refNum);
class GfxColorSpace;
class GfxImageColorTable;
// The kind of an image's colour space, the alternate's for ICCBased.
int gdiplsImageSpaceKind(GfxColorSpace* space);
// Every component decodes over [0, 1]: the stored bytes are the colour.
bool gdiplsHasDefaultDecode(GfxImageColorTable* table);
