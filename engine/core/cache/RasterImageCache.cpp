/*
 * Hands out reference-counted pixel entries by image id and decides which to drop. A lookup finds
 * the entry in the id map and moves its id to the front of a recency list; a miss checks the size,
 * creates an unfilled entry on the shared block cache and then evicts from the list's tail. Map
 * and list change together under one lock, so an id is in both or in neither. Dropping an entry
 * only gives up the cache's reference, so a caller may go on using it.
 */
#include "engine/core/cache/RasterImageCache.h"

#include <cstdint>

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/IntHashMap.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/cache/RasterImageCacheEntry.h"
#include "platform/os/Lock.h"

namespace {
void* idItem(int id) { return (void*)(intptr_t)id; }
int itemId(void* item) { return (int)(intptr_t)item; }
}  // namespace

RasterImageCache::RasterImageCache(const char* dir, int cipher)
    : maxEntries(defaultMaxEntries),
      maxBytes(defaultMaxBytes),
      mru(new PtrList()),
      entries(new IntHashMap()),
      tempDir(new ByteString(dir ? dir : "")),
      cipherFlag(cipher),
      blockCache(nullptr),
      lock(new OsLock()),
      refCount(1) {
  ByteString* name = CFileBlockCache::MakeTempName(tempDir->data, "_im_", this);
  blockCache = new CFileBlockCache(name->data, 0, memoryBlocks, cipherFlag, blockSize);
  delete name;
}

// Entries go first because their pixel streams lie on blockCache, whose reference is given up only
// afterwards.
RasterImageCache::~RasterImageCache() {
  clear();
  delete mru;
  delete entries;
  delete tempDir;
  blockCache->Release();
  delete lock;
}

long long RasterImageCache::checkImageSize(int width, int height, int bitsPerPixel) {
  if (width > 0 && height > 0 && bitsPerPixel > 0) {
    // Both factors are below 2^31, so width x bits cannot overflow; the product with the
    // height is compared by division instead.
    long long lineBytes = ((long long)width * bitsPerPixel + 7) / 8;
    // A width of 1000 at 24 bits gives 3000 bytes per line, so heights up to 1073741824 / 3000 =
    // 357913 pass. The first test also keeps the result small enough for the callers' casts to
    // int.
    if (lineBytes <= maxImageBytes && height <= maxImageBytes / lineBytes) return lineBytes;
  }
  reportError(errSyntaxError, -1, "Image too large for the image cache ({0:d} x {1:d}, {2:d} bits per pixel)",
              width, height, bitsPerPixel);
  return -1;
}

RasterImageCacheEntry* RasterImageCache::getEntry(int id, int width, int height, int bitsPerPixel) {
  OsLockGuard guard(lock);
  RasterImageCacheEntry* entry = (RasterImageCacheEntry*)entries->lookup(id);
  if (entry) {
    entry->incRef();
    if (mru->length > 0 && itemId(mru->items[0]) != id) {
      for (int i = 1; i < mru->length; ++i) {
        if (itemId(mru->items[i]) == id) {
          mru->remove(i);
          mru->insert(0, idItem(id));
          break;
        }
      }
    }
    return entry;
  }
  long long lineBytes = checkImageSize(width, height, bitsPerPixel);
  if (lineBytes < 0) return nullptr;
  entry = new RasterImageCacheEntry(blockCache, width, height, (int)lineBytes, bitsPerPixel);
  if (!entry->pixels || !entry->pixels->isUsable()) {
    // The count is still 1 here, so this deletes the entry.
    entry->release();
    return nullptr;
  }
  entry->refCount = 2;  // the cache's and the caller's
  entries->add(id, entry);
  mru->insert(0, idItem(id));
  evictLocked();
  return entry;
}

// An entry takes up blocks as its rows are written, after getEntry has returned, so the eviction
// inside getEntry cannot count them; this call can.
int RasterImageCache::evictOverLimits() {
  OsLockGuard guard(lock);
  return evictLocked();
}

int RasterImageCache::evictLocked() {
  // A maxEntries of 0 or less turns off the byte limit too.
  if (maxEntries <= 0) return 0;
  int evicted = 0;
  for (;;) {
    int n = mru->length;
    // The newest entry is never evicted for the byte limit. The block cache's counters are
    // read under its own lock: drawing threads change them while they fill entries.
    bool overBytes = n >= 2 && maxBytes > 0 && blockCache->GetUsedBytes() > maxBytes;
    if (n <= maxEntries && !overBytes) break;
    // The tail is the least recently used. With maxEntries 50 and 51 ids, index 50 goes and the
    // entry just inserted at index 0 stays.
    int id = itemId(mru->remove(n - 1));
    RasterImageCacheEntry* entry = (RasterImageCacheEntry*)entries->remove(id);
    // A drawing thread that still holds the entry keeps it (and its blocks) until it lets go.
    if (entry) entry->release();
    ++evicted;
  }
  return evicted;
}

void RasterImageCache::clear() {
  OsLockGuard guard(lock);
  // The ids stay in the list during this loop so that the indexes hold.
  for (int i = 0; i < mru->length; ++i) {
    RasterImageCacheEntry* entry = (RasterImageCacheEntry*)entries->remove(itemId(mru->items[i]));
    if (entry) entry->release();
  }
  while (mru->length > 0) mru->remove(mru->length - 1);
}

int RasterImageCache::getEntryCount() {
  lock->enter();
  int n = entries->getCount();
  lock->leave();
  return n;
}

void RasterImageCache::incRef() {
  lock->enter();
  ++refCount;
  lock->leave();
}

void RasterImageCache::decRef() {
  lock->enter();
  int left = --refCount;
  lock->leave();
  // Deleting waits until the lock is left, since the destructor deletes that lock.
  if (left == 0) delete this;
}
