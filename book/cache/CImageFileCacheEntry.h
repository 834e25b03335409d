#pragma once

class CachedBlockStream;
class CFileBlockCache;

// One cached bitmap: its geometry and a block stream on the disk cache's shared block store
// holding rowSize x height bytes, rows back to back.
class CImageFileCacheEntry {
public:
  CImageFileCacheEntry(CFileBlockCache* store, int width, int height, int rowSize, int depth);
  virtual ~CImageFileCacheEntry();
  CImageFileCacheEntry(const CImageFileCacheEntry&) = delete;
  CImageFileCacheEntry& operator=(const CImageFileCacheEntry&) = delete;

  int width;
  int height;
  int depth;  // bits per pixel: 1, 8 or 24
  int rowSize;
  CachedBlockStream* stream;
};
