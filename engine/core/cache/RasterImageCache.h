#pragma once

class ByteString;
class CFileBlockCache;
class IntHashMap;
class OsLock;
class PtrList;
class RasterImageCacheEntry;

// The decoded pixels of a document's images kept between renderings, so that an image drawn
// on many pages, or again at another zoom, is decoded once. One per open document, shared by
// every raster device that renders its pages. The pixels of all entries live on one block
// cache (2048 blocks of 10240 bytes in memory, the rest in an optionally enciphered temporary
// file named "_im_..."); at most maxEntries entries are kept, and older ones are evicted while
// the blocks in use exceed maxBytes.
//
// Lock order: the cache's lock, then an entry's reference lock; an entry's read lock is never
// taken with the cache's lock held.
class RasterImageCache {
public:
  static const int defaultMaxEntries = 50;
  static const int defaultMaxBytes = 104857600;
  static const int blockSize = 10240;
  static const int memoryBlocks = 2048;
  // The largest image (bytes per line x height) an entry holds.
  static const long long maxImageBytes = 0x40000000;

  RasterImageCache(const char* tempDir, int cipherFlag);
  virtual ~RasterImageCache();
  RasterImageCache(const RasterImageCache&) = delete;
  RasterImageCache& operator=(const RasterImageCache&) = delete;

  // The entry of image id with one reference for the caller; a new, unfilled one for that
  // size when there is none (null when its pixels cannot be kept: the block cache failed, or
  // the image is too large, which is reported). The size of a lookup that finds the entry is
  // ignored.
  RasterImageCacheEntry* getEntry(int id, int width, int height, int bitsPerPixel);
  // Evicts the least recently used entries over the limits; the number evicted.
  int evictOverLimits();
  // Releases every entry.
  void clear();

  void incRef();
  // The holder that lowers the count to 0 deletes the cache.
  void decRef();

  // Bytes per line of an image, computed without overflow: -1 (reported) when a dimension is
  // not positive or bytes per line x height exceeds maxImageBytes.
  static long long checkImageSize(int width, int height, int bitsPerPixel);

  // Limits, set by the application before any rendering.
  int maxEntries;
  int maxBytes;

  CFileBlockCache* getBlockCache() const { return blockCache; }
  int getEntryCount();

private:
  int evictLocked();

  PtrList* mru;
  IntHashMap* entries;
  ByteString* tempDir;
  int cipherFlag;
  CFileBlockCache* blockCache;
  OsLock* lock;
  int refCount;
};
