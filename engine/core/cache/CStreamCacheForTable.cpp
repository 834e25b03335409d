/*
 * Makes the holder from a table's cache directory and encrypted flag; a null table gives one
 * without a cache.
 */
#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CStreamCache.h"
#include "engine/core/parser/CrossRefTable.h"

CStreamCache* CStreamCache::Create(CrossRefTable* table) {
  if (!table) return new CStreamCache(nullptr);
  ByteString* dir = table->getCacheDir();
  CStreamCache* holder = Create(dir ? dir->data : nullptr, table->encrypted, table);
  delete dir;
  return holder;
}
