#include "engine/core/CStreamCache.h"

// The table's side lives with the cross-reference table; until it is part of the build the
// holder is made with the explicit form only.
#if __has_include("engine/core/CrossRefTable.h")
#include "engine/core/ByteString.h"
#include "engine/core/CrossRefTable.h"

CStreamCache* CStreamCache::Create(CrossRefTable* table) {
  if (!table) return new CStreamCache(nullptr);
  ByteString* dir = table->getCacheDir();
  CStreamCache* holder = Create(dir ? dir->data : nullptr, table->encrypted, table);
  delete dir;
  return holder;
}
#else
CStreamCache* CStreamCache::Create(CrossRefTable*) {
  return new CStreamCache(nullptr);
}
#endif
