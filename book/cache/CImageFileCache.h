#pragma once
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CFileBlockCache;
class CImageFileCacheEntry;
class RasterBitmap;

// The raster renderer's page and slice bitmaps kept under their key texts, so that a page seen
// again at the same resolution, rotation, crop box and layer state is read back rather than
// interpreted again. The pixels live on one block store of 10240-byte blocks: the given number
// of blocks in memory, the rest in a temporary file named "_pg_..." in the given folder
// (enciphered with a nonzero cipher mode). At most itemLimit bitmaps are kept (0 or less: no
// trimming); a byte budget above 0 evicts while the blocks in use exceed it.
//
// Lock order: the cache's lock, then the block store's.
class CImageFileCache {
public:
  static const int blockSize = 10240;

  // folder: UTF-8, where the block file is made (null or empty: the system's temporary
  // folder). budgetMB above 0 is held in bytes; 0 or less means no budget (0 also makes room
  // in memory before each store).
  CImageFileCache(const char* folder, int itemLimit, int memoryBlockCount, int cipherMode, int budgetMB);
  virtual ~CImageFileCache();
  CImageFileCache(const CImageFileCache&) = delete;
  CImageFileCache& operator=(const CImageFileCache&) = delete;

  // Stores height rows of rowSize bytes (rowSize must be that of depth 1, 8 or 24 for width).
  // The new entry, or null when the key is cached already (that bitmap stays), the size is
  // impossible or the store failed.
  CImageFileCacheEntry* Add(const std::string& key, const unsigned char* data, int width, int height,
                            int rowSize, int depth);
  // A new bitmap (the caller's) with the pixels stored under key, or null. An entry that cannot
  // be read back is dropped.
  RasterBitmap* Lookup(const std::string& key);

  // Where ReadRows puts a cached bitmap's rows: Begin is told its size and depth and answers
  // whether to go on; Row(y) is where row y's bytes go (at least the row size).
  class RowTarget {
  public:
    virtual ~RowTarget() = default;
    virtual bool Begin(int width, int height, int depth) = 0;
    virtual unsigned char* Row(int y) = 0;
  };
  // The rows of the bitmap under key read straight into target, as Lookup reads them (the
  // entry becomes the most recent; one that cannot be read back is dropped). False on a miss,
  // a failed read or when the target gives up.
  bool ReadRows(const std::string& key, RowTarget* target);
  // exact: the one entry of key; else every entry whose key starts with key.
  void Remove(const std::string& key, bool exact);
  // The number of keys that start with prefix; appended to keys when given.
  int FindKeysByPrefix(const std::string& prefix, std::vector<std::string>* keys);
  bool Clear();
  void Trim();
  void MakeRoom(long long bytes);

  int GetCount();
  // The block store, for its counts and its file (tests, measurements).
  CFileBlockCache* GetBlockStore() const { return store; }

private:
  void EvictOldest();
  void RemoveLocked(const std::string& key);

  int itemLimit;
  long long budget;
  std::list<std::string> recency;  // most recently used first
  std::unordered_map<std::string, CImageFileCacheEntry*> map;
  std::string folder;
  int memoryBlockCount;
  int cipherMode;
  CFileBlockCache* store;
  std::recursive_mutex lock;
};

// The disk cache of one open document.
class CPageImageFileCache : public CImageFileCache {
public:
  using CImageFileCache::CImageFileCache;
  ~CPageImageFileCache() override;
};
