/*
 * Translates a stream's block numbers into those of the shared cache through an int table: entry 0
 * means none, a number is taken when a block is first stored, and shrinking or deleting the table
 * hands the numbers back.
 */
#include "engine/core/cache/CFileBlockMap.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/cache/CFileBlockCache.h"

CFileBlockMap::CFileBlockMap(CFileBlockCache* cache, int blockSize)
    : entries(nullptr), blockSize(blockSize), count(0), capacity(0), cache(cache), refCount(1) {}

CFileBlockMap::~CFileBlockMap() {
  if (cache) {
    cache->Lock();
    for (int i = 0; i < count; ++i) {
      if (entries[i] > 0) cache->FreeBlock(entries[i]);
    }
    cache->Unlock();
  }
  free(entries);
}

int CFileBlockMap::setCount(int n) {
  if (n < 0) n = 0;
  if (n > capacity) {
    // Rounds up to whole steps of 100, so n = 101 gives 200; long long keeps the sum from
    // overflowing.
    long long wanted = ((long long)n + capacityStep - 1) / capacityStep * capacityStep;
    if (wanted > CFileBlockCache::maxTableEntries) return -1;
    int* grown = (int*)realloc(entries, sizeof(int) * (size_t)wanted);
    if (!grown) return -1;
    // realloc leaves the added entries undefined, and a stray value above 0 would pass for a
    // mapped block.
    memset(grown + capacity, 0, sizeof(int) * (size_t)(wanted - capacity));
    entries = grown;
    capacity = (int)wanted;
  }
  for (int i = n; i < count; ++i) {
    if (entries[i] > 0) cache->FreeBlock(entries[i]);
    entries[i] = 0;
  }
  count = n;
  return n;
}

bool CFileBlockMap::hasBlock(int i) const { return i >= 0 && i < count && entries[i] > 0; }

int CFileBlockMap::storeBlock(int i, const void* data, bool dirty) {
  if (i < 0 || i >= CFileBlockCache::maxTableEntries || !cache) return 0;
  if (i >= count && setCount(i + 1) < 0) return 0;
  if (entries[i] == 0) {
    int n = cache->TakeBlockNumber();
    // A recycled number still counts as stored: its old file copy must not be taken for new.
    if (!dirty && cache->HasBlock(n)) dirty = true;
    entries[i] = n;
  }
  return cache->WriteBlock(entries[i], data, dirty);
}
