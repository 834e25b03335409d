#pragma once
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class PageImage;

// Rendered images (pages, slices, annotation layers, thumbnails) kept in memory under text keys
// so that painting reuses them. Shared by the painting thread, which looks images up, and the
// render workers, which add them.
//
// The cache's one lock also keeps a handed-out image alive: a successful Lookup or
// LookupNearestZoom, and an Add with keepLocked, return with the lock held, and the caller
// releases it with Unlock once it has drawn the image. The lock is recursive, so the holder may
// use the cache further. The cache owns every image given to it and deletes each exactly once.
class CPageImageCache {
public:
  // The size charged for an image: that of a 24-bit DIB of its width and height.
  static uint64_t ChargedSize(int width, int height);

  CPageImageCache();
  ~CPageImageCache();
  CPageImageCache(const CPageImageCache&) = delete;
  CPageImageCache& operator=(const CPageImageCache&) = delete;

  // The image under exactly key, returned with the lock held and moved to the front of the
  // recency order; null (lock released) when there is none.
  PageImage* Lookup(const std::wstring& key);
  // Among the keys that start with prefix, the image whose number after the prefix (leading
  // digits, so "4800-A" reads 4800) is closest to zoom; on ties the more recently used one.
  // Returned with the lock held; the recency order is left alone.
  PageImage* LookupNearestZoom(const std::wstring& prefix, int zoom);
  // Stores image under key and answers the image now held there: a key already held keeps its
  // image and the new one is deleted. A null image answers null without taking the lock. With
  // keepLocked the call returns with the lock held.
  PageImage* Add(const std::wstring& key, PageImage* image, bool keepLocked);
  bool Clear();
  // Deletes the entries whose key starts with prefix (all for an empty prefix); how many.
  int RemoveByPrefix(const std::wstring& prefix);
  // Appends the keys that start with prefix, most recently used first; answers the number of
  // entries in the cache.
  int CollectKeysByPrefix(const std::wstring& prefix, std::vector<std::wstring>* keys);
  // Evicts least recently used entries while over the limits; how many.
  int Trim();
  // Removes the entry holding image and deletes it.
  void RemoveImage(PageImage* image);

  // Releases the lock that a hit or a keepLocked Add left held.
  void Unlock() { lock.unlock(); }

  int GetCount();
  uint64_t GetByteTotal();

  // The limits, written by the owner (as a rule right after Clear). An item limit of 1 or more
  // bounds the entries; below 1 the byte budget bounds their charged sizes; with both 0
  // nothing is evicted.
  int itemLimit;
  uint64_t byteBudget;

private:
  struct Entry {
    PageImage* image;
    uint64_t size;
    std::list<std::wstring>::iterator node;
  };
  bool OverLimits() const;
  void DeleteEntry(std::unordered_map<std::wstring, Entry>::iterator it);

  std::unordered_map<std::wstring, Entry> map;
  std::list<std::wstring> recency;  // most recently used first
  uint64_t byteTotal;
  std::recursive_mutex lock;
};
