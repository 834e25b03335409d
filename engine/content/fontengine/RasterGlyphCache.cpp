#include "engine/content/fontengine/RasterGlyphCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/base/Memory.h"

static_assert(sizeof(GlyphKey) == 60, "glyph keys are compared byte for byte");

// One block: the entry and then its pixels, so that a glyph costs one allocation and one
// header (a CJK document holds ten thousand of them, mostly of a few hundred bytes).
struct RasterGlyphCache::Entry {
  Entry* prev;  // more recent
  Entry* next;  // less recent
  uint64_t hash;
  GlyphKey key;
  int32_t x, y, w, h;
  unsigned char antialias;
  unsigned char pixels[1];  // the first of the bitmap's bytes

  long long byteCount() const { return (long long)(antialias ? w : (w + 7) / 8) * h; }
};

namespace {
// Keys differ mostly in the code and the fractions at the end, which must reach every bit of
// the slot index: eight bytes a step, each mixed in by a multiply.
uint64_t hashKey(const GlyphKey& key) {
  const unsigned char* bytes = (const unsigned char*)&key;
  uint64_t h = 0x9E3779B97F4A7C15ULL;
  for (size_t i = 0; i < sizeof key; i += 8) {
    uint64_t w = 0;
    memcpy(&w, bytes + i, sizeof key - i < 8 ? sizeof key - i : 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  return h;
}
}  // namespace

// Entries by key: open addressing over a power-of-two array of slots, each the hash and the
// entry, probed in order from the hash's slot; removal moves later entries of the probe run
// back, so no slot is ever marked deleted. A lookup compares hashes in the array and reaches
// an entry only on a match.
struct RasterGlyphCache::Table {
  struct Slot {
    uint64_t hash;
    Entry* entry;  // null: free
  };
  std::vector<Slot> slots = std::vector<Slot>(64, Slot{0, nullptr});
  size_t count = 0;

  size_t mask() const { return slots.size() - 1; }

  Entry* find(const GlyphKey& key, uint64_t h) const {
    for (size_t i = h & mask();; i = (i + 1) & mask()) {
      const Slot& s = slots[i];
      if (!s.entry) return nullptr;
      if (s.hash == h && memcmp(&s.entry->key, &key, sizeof key) == 0) return s.entry;
    }
  }

  void place(Entry* e) {
    size_t i = e->hash & mask();
    while (slots[i].entry) i = (i + 1) & mask();
    slots[i] = Slot{e->hash, e};
  }

  // The key is absent.
  void insert(Entry* e) {
    if ((count + 1) * 4 > slots.size() * 3) {
      std::vector<Slot> old(slots.size() * 2, Slot{0, nullptr});
      old.swap(slots);
      for (const Slot& s : old) {
        if (s.entry) place(s.entry);
      }
    }
    place(e);
    ++count;
  }

  void erase(const Entry* e) {
    size_t i = e->hash & mask();
    while (slots[i].entry != e) i = (i + 1) & mask();
    // Later entries of the run whose home slot lies at or before the hole move into it.
    for (size_t j = (i + 1) & mask(); slots[j].entry; j = (j + 1) & mask()) {
      const size_t home = slots[j].hash & mask();
      const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
      if (movable) {
        slots[i] = slots[j];
        i = j;
      }
    }
    slots[i] = Slot{0, nullptr};
    --count;
  }

  void clear() {
    slots.assign(64, Slot{0, nullptr});
    count = 0;
  }
};

// What an entry costs beyond its pixels: the entry's head, the allocation's header and its
// rounding, and its share of the table's slots (between one and three of them).
const int RasterGlyphCache::entryOverhead = (int)(offsetof(Entry, pixels) + 16 + 2 * sizeof(Table::Slot));

RasterGlyphCache::RasterGlyphCache(int byteBudget)
    : mostRecent(nullptr), leastRecent(nullptr), entries(new Table()), byteBudget(byteBudget), bytesUsed(0) {}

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
  const uint64_t h = hashKey(key);
  OsLockGuard guard(&lock);
  Entry* e = entries->find(key, h);
  if (!e) return false;
  if (e != mostRecent) {
    unlink(e);
    pushFront(e);
  }
  bitmap->x = e->x;
  bitmap->y = e->y;
  bitmap->w = e->w;
  bitmap->h = e->h;
  bitmap->antialias = e->antialias;
  long long n = e->byteCount();
  bitmap->data = (unsigned char*)memAlloc((int)n);
  if (n > 0) memcpy(bitmap->data, e->pixels, (size_t)n);
  bitmap->freeData = 1;
  return true;
}

void RasterGlyphCache::add(const GlyphKey& key, const GlyphBitmap& bitmap) {
  long long n = bitmap.byteCount();
  if (n < 0 || n > 0x7FFFFFFF - entryOverhead) return;
  const uint64_t h = hashKey(key);
  OsLockGuard guard(&lock);
  if (entries->find(key, h)) return;
  Entry* e = (Entry*)memAlloc((int)(offsetof(Entry, pixels) + n));
  e->prev = e->next = nullptr;
  e->hash = h;
  e->key = key;
  e->x = bitmap.x;
  e->y = bitmap.y;
  e->w = bitmap.w;
  e->h = bitmap.h;
  e->antialias = bitmap.antialias ? 1 : 0;
  if (n > 0) memcpy(e->pixels, bitmap.data, (size_t)n);
  entries->insert(e);
  bytesUsed += n + entryOverhead;
  pushFront(e);
  evict();
}

void RasterGlyphCache::evict() {
  while (entries->count > 1 && byteBudget > 0 && byteBudget < bytesUsed) {
    Entry* e = leastRecent;
    unlink(e);
    bytesUsed -= e->byteCount() + entryOverhead;
    entries->erase(e);
    free(e);
  }
}

void RasterGlyphCache::clear() {
  OsLockGuard guard(&lock);
  for (Entry* e = mostRecent; e;) {
    Entry* next = e->next;
    free(e);
    e = next;
  }
  mostRecent = leastRecent = nullptr;
  entries->clear();
  bytesUsed = 0;
}

int RasterGlyphCache::getBytesUsed() {
  OsLockGuard guard(&lock);
  return (int)bytesUsed;
}

int RasterGlyphCache::getEntryCount() {
  OsLockGuard guard(&lock);
  return (int)entries->count;
}
