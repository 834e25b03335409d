#include "engine/content/fontengine/RasterGlyphCache.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/StringHashMap.h"

static_assert(sizeof(GlyphKey) == 60, "glyph keys are compared byte for byte");

namespace {
// What an entry costs beyond its pixels.
const int entryOverhead = 28;
}  // namespace

struct RasterGlyphCache::Entry {
  GlyphBitmap bitmap;
  Entry* prev;  // more recent
  Entry* next;  // less recent
  GlyphKey key;
};

RasterGlyphCache::RasterGlyphCache(int byteBudget)
    : mostRecent(nullptr), leastRecent(nullptr), entries(new StringHashMap(true, 509)), byteBudget(byteBudget),
      bytesUsed(0) {}

RasterGlyphCache::~RasterGlyphCache() {
  clear();
  delete entries;
}

void RasterGlyphCache::unlink(Entry* e) {
  if (e->prev) {
    e->prev->next = e->next;
  } else {
    mostRecent = e->next;
  }
  if (e->next) {
    e->next->prev = e->prev;
  } else {
    leastRecent = e->prev;
  }
  e->prev = e->next = nullptr;
}

void RasterGlyphCache::pushFront(Entry* e) {
  e->prev = nullptr;
  e->next = mostRecent;
  if (mostRecent) mostRecent->prev = e;
  mostRecent = e;
  if (!leastRecent) leastRecent = e;
}

bool RasterGlyphCache::lookup(const GlyphKey& key, GlyphBitmap* bitmap) {
  OsLockGuard guard(&lock);
  Entry* e = (Entry*)entries->lookup(&key, (int)sizeof key);
  if (!e) return false;
  unlink(e);
  pushFront(e);
  *bitmap = e->bitmap;
  long long n = e->bitmap.byteCount();
  bitmap->data = (unsigned char*)memAlloc((int)n);
  if (n > 0) memcpy(bitmap->data, e->bitmap.data, (size_t)n);
  bitmap->freeData = 1;
  return true;
}

void RasterGlyphCache::add(const GlyphKey& key, const GlyphBitmap& bitmap) {
  long long n = bitmap.byteCount();
  if (n < 0 || n > 0x7FFFFFFF - entryOverhead) return;
  OsLockGuard guard(&lock);
  if (entries->lookup(&key, (int)sizeof key)) return;
  Entry* e = new Entry;
  e->bitmap = bitmap;
  e->bitmap.data = (unsigned char*)memAlloc((int)n);
  if (n > 0) memcpy(e->bitmap.data, bitmap.data, (size_t)n);
  e->bitmap.freeData = 0;
  e->key = key;
  entries->add(new ByteString((const char*)&key, (int)sizeof key), e);
  bytesUsed += n + entryOverhead;
  pushFront(e);
  evict();
}

void RasterGlyphCache::evict() {
  while (entries->getCount() > 1 && byteBudget > 0 && byteBudget < bytesUsed) {
    Entry* e = leastRecent;
    unlink(e);
    entries->remove(&e->key, (int)sizeof e->key);
    bytesUsed -= e->bitmap.byteCount() + entryOverhead;
    free(e->bitmap.data);
    delete e;
  }
}

void RasterGlyphCache::clear() {
  OsLockGuard guard(&lock);
  for (Entry* e = mostRecent; e;) {
    Entry* next = e->next;
    free(e->bitmap.data);
    delete e;
    e = next;
  }
  mostRecent = leastRecent = nullptr;
  delete entries;
  entries = new StringHashMap(true, 7);
  bytesUsed = 0;
}

int RasterGlyphCache::getBytesUsed() {
  OsLockGuard guard(&lock);
  return (int)bytesUsed;
}

int RasterGlyphCache::getEntryCount() {
  OsLockGuard guard(&lock);
  return entries->getCount();
}
