/*
 * Builds and owns the block cache for decoded object-stream data, and passes a later request for
 * encipherment on to it under the cache's lock.
 */
#include "engine/core/cache/CStreamCache.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "platform/os/Lock.h"

CStreamCache::CStreamCache(CFileBlockCache* cache)
    : maxStreams(defaultMaxStreams), maxBytes(-1), blockCache(cache), lock(new OsLock()) {}

CStreamCache::~CStreamCache() {
  delete blockCache;
  delete lock;
}

CStreamCache* CStreamCache::Create(const char* cacheDir, bool encrypted, const void* owner) {
  ByteString* name = CFileBlockCache::MakeTempName(cacheDir, "_objstm_", owner);
  CFileBlockCache* cache = new CFileBlockCache(name->data, 0, memoryBlocks, encrypted ? 1 : 0, blockSize);
  // The cache has copied the path, so the name can go.
  delete name;
  return new CStreamCache(cache);
}

bool CStreamCache::enableCipher() {
  // A holder made without a table has no cache.
  if (!blockCache) return false;
  blockCache->Lock();
  bool on = blockCache->EnableCipher();
  blockCache->Unlock();
  return on;
}
