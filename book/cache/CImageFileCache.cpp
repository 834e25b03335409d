/*
 * Keeps rendered bitmaps as byte streams on one shared block store and finds them by key text. Add
 * checks the geometry, writes the rows and enters the key in both map and recency; ReadRows copies
 * the rows out to a target, and Lookup is ReadRows with a new bitmap as the target. The map and
 * the recency list hold the same keys and change together under the lock, which is recursive
 * because locked methods call one another.
 */
#include "book/cache/CImageFileCache.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "book/cache/CImageFileCacheEntry.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/rasterizer/RasterBitmap.h"

namespace {
// The unpadded row size of the renderer's bitmaps of one depth, -1 for another depth or an
// impossible width.
long long rowSizeFor(int width, int depth) {
  if (width <= 0) return -1;
  switch (depth) {
    case 1:
      // Rounds up to whole bytes: 10 pixels give 17 / 8 = 2.
      return ((long long)width + 7) / 8;
    case 8:
      return width;
    case 24:
      return (long long)width * 3;
    default:
      return -1;
  }
}

// Depths other than 1 and 8 all map to rgb8, so the depth has to pass rowSizeFor first.
RasterPixelMode modeFor(int depth) { return depth == 1 ? mono1 : depth == 8 ? mono8 : rgb8; }
}  // namespace

// A positive budget becomes bytes (1 gives 1048576), while 0 and negative values stay as they are
// because Add treats 0 differently.
CImageFileCache::CImageFileCache(const char* folderA, int itemLimit, int memoryBlockCount, int cipherMode,
                                 int budgetMB)
    : itemLimit(itemLimit),
      budget(budgetMB > 0 ? (long long)budgetMB * 1048576 : budgetMB),
      folder(folderA ? folderA : ""),
      memoryBlockCount(memoryBlockCount),
      cipherMode(cipherMode) {
  ByteString* name = CFileBlockCache::MakeTempName(folder.c_str(), "_pg_", this);
  store = new CFileBlockCache(name->data, 0, memoryBlockCount, cipherMode, blockSize);
  delete name;
}

CImageFileCache::~CImageFileCache() {
  // The entries' streams live on the store, so they go before it is released.
  Clear();
  store->Release();
}

CPageImageFileCache::~CPageImageFileCache() = default;

CImageFileCacheEntry* CImageFileCache::Add(const std::string& key, const unsigned char* data, int width,
                                           int height, int rowSize, int depth) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (map.count(key)) return nullptr;
  // The bytes must fit one block stream (whose positions are ints).
  long long bytes = (long long)rowSize * height;
  if (height <= 0 || rowSize != rowSizeFor(width, depth) || bytes > INT_MAX) return nullptr;
  // Room is made before the new entry exists, so these evictions can hit older bitmaps only.
  if (budget == 0) MakeRoom(bytes);
  CImageFileCacheEntry* entry = new CImageFileCacheEntry(store, width, height, rowSize, depth);
  bool stored = true;
  if (data) {
    entry->stream->seek(0);
    stored = entry->stream->write((const char*)data, (int)bytes) == bytes;
  }
  // The entry is not in the map yet, so deleting it is enough; bitmaps that MakeRoom evicted stay
  // gone.
  if (!stored || !entry->stream->isUsable()) {
    delete entry;
    return nullptr;
  }
  map.emplace(key, entry);
  recency.push_front(key);
  // The new key is at the front and Trim evicts from the back, so the returned entry survives.
  Trim();
  return entry;
}

bool CImageFileCache::ReadRows(const std::string& key, RowTarget* target) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  auto it = map.find(key);
  if (it == map.end()) return false;
  auto node = std::find(recency.begin(), recency.end(), key);
  if (node != recency.end()) recency.splice(recency.begin(), recency, node);
  CImageFileCacheEntry* entry = it->second;
  if ((long long)entry->rowSize * entry->height > INT_MAX ||
      entry->rowSize != rowSizeFor(entry->width, entry->depth))
    return false;
  if (!target->Begin(entry->width, entry->height, entry->depth)) return false;
  entry->stream->seek(0);
  bool read = true;
  for (int y = 0; y < entry->height && read; ++y) {
    unsigned char* row = target->Row(y);
    // Rows lie back to back, so reading on from position 0 needs no seek per row. A null row ends
    // the loop like a short read, and the entry is then dropped.
    read = row && entry->stream->read((char*)row, entry->rowSize) == entry->rowSize;
  }
  if (read && entry->stream->isUsable()) return true;
  // The block file failed: the entry can never be read again.
  RemoveLocked(key);
  return false;
}

namespace {
// Rows into a new raster bitmap of the entry's size and mode.
class BitmapRows : public CImageFileCache::RowTarget {
public:
  bool Begin(int width, int height, int depth) override {
    bitmap.reset(new RasterBitmap(width, height, 1, modeFor(depth), false, true));
    return true;
  }
  unsigned char* Row(int y) override { return bitmap->row(y); }
  std::unique_ptr<RasterBitmap> bitmap;
};
}  // namespace

RasterBitmap* CImageFileCache::Lookup(const std::string& key) {
  BitmapRows rows;
  return ReadRows(key, &rows) ? rows.bitmap.release() : nullptr;
}

void CImageFileCache::RemoveLocked(const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return;
  recency.remove(key);
  delete it->second;
  map.erase(it);
}

void CImageFileCache::Remove(const std::string& key, bool exact) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (exact) {
    RemoveLocked(key);
    return;
  }
  // The keys are copied first, since RemoveLocked erases from the map that FindKeysByPrefix walks.
  std::vector<std::string> keys;
  FindKeysByPrefix(key, &keys);
  for (const std::string& k : keys) RemoveLocked(k);
}

int CImageFileCache::FindKeysByPrefix(const std::string& prefix, std::vector<std::string>* keys) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  int count = 0;
  for (const auto& kv : map) {
    // A key shorter than the prefix does not match. A closing hyphen matters: "P-24-5-" finds page
    // 5 but not "P-24-50-".
    if (kv.first.compare(0, prefix.size(), prefix) != 0) continue;
    ++count;
    if (keys) keys->push_back(kv.first);
  }
  return count;
}

bool CImageFileCache::Clear() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  for (auto& kv : map) delete kv.second;
  map.clear();
  recency.clear();
  return true;
}

void CImageFileCache::EvictOldest() {
  // The list must not be empty here. The key is copied because pop_back destroys its node.
  std::string key = recency.back();
  recency.pop_back();
  auto it = map.find(key);
  if (it == map.end()) return;
  delete it->second;
  map.erase(it);
}

void CImageFileCache::Trim() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  // Without an item limit the byte budget is not applied either.
  if (itemLimit <= 0) return;
  while (!recency.empty()) {
    if ((long long)recency.size() > itemLimit) {
      EvictOldest();
      continue;
    }
    // The newest bitmap stays even when it alone exceeds the budget. With a budget of 1048576
    // bytes and bitmaps of 40 blocks (409600 bytes), a third makes 1228800 and the oldest goes.
    if (recency.size() < 2 || budget <= 0) break;
    if (store->GetUsedBytes() <= budget) break;
    EvictOldest();
  }
}

void CImageFileCache::MakeRoom(long long bytes) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (itemLimit <= 0) return;
  auto freeBytes = [this] {
    store->Lock();
    long long n = (long long)(store->GetMemoryBlockCount() - store->GetMemUsed()) * store->GetBlockSize();
    store->Unlock();
    return n;
  };
  while (!recency.empty() && freeBytes() < bytes) EvictOldest();
  if (freeBytes() >= bytes) return;
  // Grow the memory by what the bitmap still needs, within the store's bound.
  long long needed = (bytes + blockSize - 1) / blockSize;
  store->Lock();
  // With 4 memory blocks, none used, a bitmap of 409200 bytes needs 40 blocks, so the count grows
  // to 40.
  long long count = std::min<long long>(store->GetMemUsed() + needed, CFileBlockCache::maxMemoryBlocks);
  if (count > store->GetMemoryBlockCount()) store->SetMemoryBlockCount((int)count);
  store->Unlock();
}

int CImageFileCache::GetCount() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return (int)map.size();
}
