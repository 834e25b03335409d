#include "engine/content/fontengine/RasterGlyphCache.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/core/base/Memory.h"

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

namespace {
struct GlyphKeyHash {
  size_t operator()(const GlyphKey& key) const {
    // Eight bytes a step, each mixed in by a multiply: keys differ mostly in the code and the
    // fractions at the end, which must reach every bit of the bucket index.
    unsigned char bytes[64] = {0};
    memcpy(bytes, &key, sizeof key);
    unsigned long long h = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 64; i += 8) {
      unsigned long long w;
      memcpy(&w, bytes + i, 8);
      h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
      h ^= h >> 32;
    }
    return (size_t)h;
  }
};
struct GlyphKeyEqual {
  bool operator()(const GlyphKey& a, const GlyphKey& b) const { return memcmp(&a, &b, sizeof a) == 0; }
};
}  // namespace

// Each entry lives in its table node: a lookup reaches the key and the bitmap in one step
// from the bucket (entries never move: the nodes of an unordered map stay where they are).
struct RasterGlyphCache::Table {
  std::unordered_map<GlyphKey, Entry, GlyphKeyHash, GlyphKeyEqual> map;
};

RasterGlyphCache::RasterGlyphCache(int byteBudget)
    : mostRecent(nullptr), leastRecent(nullptr), entries(new Table()), byteBudget(byteBudget),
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
  auto it = entries->map.find(key);
  if (it == entries->map.end()) return false;
  Entry* e = &it->second;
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
  auto inserted = entries->map.emplace(key, Entry());
  if (!inserted.second) return;
  Entry* e = &inserted.first->second;
  e->bitmap = bitmap;
  e->bitmap.data = (unsigned char*)memAlloc((int)n);
  if (n > 0) memcpy(e->bitmap.data, bitmap.data, (size_t)n);
  e->bitmap.freeData = 0;
  e->key = key;
  bytesUsed += n + entryOverhead;
  pushFront(e);
  evict();
}

void RasterGlyphCache::evict() {
  while (entries->map.size() > 1 && byteBudget > 0 && byteBudget < bytesUsed) {
    Entry* e = leastRecent;
    unlink(e);
    bytesUsed -= e->bitmap.byteCount() + entryOverhead;
    free(e->bitmap.data);
    const GlyphKey key = e->key;  // the node holding e->key goes with the erase
    entries->map.erase(key);
  }
}

void RasterGlyphCache::clear() {
  OsLockGuard guard(&lock);
  for (Entry* e = mostRecent; e; e = e->next) free(e->bitmap.data);
  mostRecent = leastRecent = nullptr;
  entries->map.clear();
  bytesUsed = 0;
}

int RasterGlyphCache::getBytesUsed() {
  OsLockGuard guard(&lock);
  return (int)bytesUsed;
}

int RasterGlyphCache::getEntryCount() {
  OsLockGuard guard(&lock);
  return (int)entries->map.size();
}
