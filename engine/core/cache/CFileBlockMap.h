#pragma once

class CFileBlockCache;

// The block numbers of one stream (and its sub-streams) in a block cache shared with other
// streams: entry i is the cache block that holds stream block i, 0 when there is none (cache
// block 0 is never handed to a map). The map does not count as a reference of the cache;
// every operation runs with the cache's lock held by the caller, and the reference count
// (the streams sharing the map) changes under that lock too.
class CFileBlockMap {
public:
  // Entries are allocated in multiples of this many.
  static const int capacityStep = 100;

  CFileBlockMap(CFileBlockCache* cache, int blockSize);
  // Gives every mapped block back to the cache (under the cache's lock).
  virtual ~CFileBlockMap();
  CFileBlockMap(const CFileBlockMap&) = delete;
  CFileBlockMap& operator=(const CFileBlockMap&) = delete;

  // Grows (new entries 0) or shrinks (blocks beyond n go back to the cache) to n entries.
  // Answers n, or -1 when the entries cannot be allocated.
  int setCount(int n);
  bool hasBlock(int i) const;
  // Stores blockSize bytes as stream block i, taking a cache block for it first when it has
  // none. The cache's WriteBlock answer (1 or 0).
  int storeBlock(int i, const void* data, bool dirty);
  // The cache block of stream block i, 0 when there is none.
  int getEntry(int i) const { return i >= 0 && i < count ? entries[i] : 0; }
  int getCount() const { return count; }

  void incRef() { ++refCount; }
  // Answers the references left; the caller deletes the map at 0.
  int decRef() { return --refCount; }

private:
  int* entries;
  int blockSize;
  int count;
  int capacity;
  CFileBlockCache* cache;
  int refCount;
};
