#pragma once
#include <cstdint>

#include "engine/content/fontengine/GlyphBitmap.h"
#include "platform/os/Lock.h"

// The identity of a rendered glyph; compared and hashed byte for byte, so every field is
// set (no padding).
struct GlyphKey {
  int32_t num;
  int32_t gen;
  int32_t extra;
  int32_t size;
  int32_t matrix[4];      // xx, yx, xy, yy of the font's FreeType matrix
  int32_t textMatrix[4];  // the same of its text matrix
  int32_t antialias;
  int32_t code;
  int16_t xFraction;
  int16_t yFraction;
};

// Rendered glyph bitmaps of all fonts of a document under one byte budget, least recently
// used first out. Bitmaps go in and come out as copies; every operation takes the cache's
// own lock and calls nothing else while holding it.
class RasterGlyphCache {
public:
  // 3.625 MB: some ten thousand glyphs of a CJK manual at 150 dpi (a few hundred bytes each
  // with their entry), the working set of a page and the pages around it.
  static constexpr int defaultBudget = 0x3A0000;
  // What the budget counts for an entry besides its pixels.
  static const int entryOverhead;

  explicit RasterGlyphCache(int byteBudget = defaultBudget);
  virtual ~RasterGlyphCache();
  RasterGlyphCache(const RasterGlyphCache&) = delete;
  RasterGlyphCache& operator=(const RasterGlyphCache&) = delete;

  // A copy of a cached bitmap (pixels owned by the receiver); the entry becomes the most
  // recent.
  bool lookup(const GlyphKey& key, GlyphBitmap* bitmap);
  // Keeps a copy of the bitmap unless the key is there already, then evicts.
  void add(const GlyphKey& key, const GlyphBitmap& bitmap);
  void clear();

  int getBytesUsed();
  int getEntryCount();

private:
  struct Entry;
  struct Table;

  void evict();  // with the lock held
  void unlink(Entry* e);
  void pushFront(Entry* e);

  Entry* mostRecent;
  Entry* leastRecent;
  Table* entries;  // entries by key
  int byteBudget;
  long long bytesUsed;
  OsLock lock;
};
