#include "book/cache/CImageFileCacheEntry.h"

#include "engine/core/cache/CachedBlockStream.h"

CImageFileCacheEntry::CImageFileCacheEntry(CFileBlockCache* store, int width, int height, int rowSize,
                                           int depth)
    : width(width),
      height(height),
      depth(depth),
      rowSize(rowSize),
      stream(new CachedBlockStream(store, nullptr)) {}

// Deleting the stream gives its blocks back to the store.
CImageFileCacheEntry::~CImageFileCacheEntry() { delete stream; }
