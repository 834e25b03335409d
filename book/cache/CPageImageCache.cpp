/*
 * Keeps images in a map by key, with a recency list whose front is the latest used. Each entry
 * stores its own list node, so a hit moves to the front and a deletion unlinks without searching
 * the list. Map, list and byteTotal change together under one recursive lock; a successful lookup
 * returns with that lock still held, and the caller must call Unlock once for each such return.
 */
#include "book/cache/CPageImageCache.h"

#include <cstdlib>

#include "book/cache/PageImage.h"

namespace {
bool startsWith(const std::wstring& key, const std::wstring& prefix) {
  return key.compare(0, prefix.size(), prefix) == 0;
}

// The leading decimal digits of text (with an optional sign), as strtol reads them.
long long leadingNumber(const wchar_t* text) {
  const wchar_t* p = text;
  while (*p == L' ' || *p == L'\t') ++p;
  bool negative = false;
  if (*p == L'-' || *p == L'+') negative = *p++ == L'-';
  long long value = 0;
  // Clamped so that a long run of digits cannot overflow.
  for (; *p >= L'0' && *p <= L'9'; ++p) value = value < (1LL << 40) ? value * 10 + (*p - L'0') : value;
  return negative ? -value : value;
}
}  // namespace

uint64_t CPageImageCache::ChargedSize(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  // Rows are padded to 4 bytes: width 10 is 240 bits, (240 + 31) >> 5 = 8 words, so 32 bytes a
  // row.
  return (((uint64_t)width * 24 + 31) >> 5) * 4 * (uint64_t)height;
}

CPageImageCache::CPageImageCache() : itemLimit(20), byteBudget(0), byteTotal(0) {}

CPageImageCache::~CPageImageCache() { Clear(); }

PageImage* CPageImageCache::Lookup(const std::wstring& key) {
  // Locked by hand, since a guard would release the lock on a hit too.
  lock.lock();
  auto it = map.find(key);
  if (it == map.end() || !it->second.image) {
    lock.unlock();
    return nullptr;
  }
  recency.splice(recency.begin(), recency, it->second.node);
  return it->second.image;
}

PageImage* CPageImageCache::LookupNearestZoom(const std::wstring& prefix, int zoom) {
  lock.lock();
  const std::wstring* best = nullptr;
  long long bestDiff = 0;
  // Walking from the most recent with a strict comparison settles ties: for zoom 5000, keys
  // reading 4800 and 5200 both differ by 200 and the first one met stays.
  for (const std::wstring& key : recency) {
    if (!startsWith(key, prefix)) continue;
    long long diff = std::llabs(leadingNumber(key.c_str() + prefix.size()) - zoom);
    if (!best || diff < bestDiff) {
      best = &key;
      bestDiff = diff;
    }
  }
  if (best) {
    auto it = map.find(*best);
    if (it != map.end() && it->second.image) return it->second.image;
  }
  lock.unlock();
  return nullptr;
}

PageImage* CPageImageCache::Add(const std::wstring& key, PageImage* image, bool keepLocked) {
  if (!image) return nullptr;
  lock.lock();
  PageImage* held;
  auto it = map.find(key);
  if (it != map.end()) {
    // The image given is ours either way; the one already shown stays.
    if (it->second.image != image) delete image;
    recency.splice(recency.begin(), recency, it->second.node);
    held = it->second.image;
  } else {
    recency.push_front(key);
    uint64_t size = ChargedSize(image->GetWidth(), image->GetHeight());
    // Needs the push_front above, because begin() is then the new key's node.
    map.emplace(key, Entry{image, size, recency.begin()});
    byteTotal += size;
    Trim();
    held = image;
  }
  // Once unlocked, another thread may evict the image, so a caller that will draw it passes
  // keepLocked.
  if (!keepLocked) lock.unlock();
  return held;
}

bool CPageImageCache::OverLimits() const {
  if (itemLimit >= 1) return map.size() > (size_t)itemLimit;
  return byteTotal > byteBudget;
}

// The caller holds the lock. The node is read from the entry before map.erase destroys it, and the
// iterator is invalid afterwards.
void CPageImageCache::DeleteEntry(std::unordered_map<std::wstring, Entry>::iterator it) {
  byteTotal -= it->second.size;
  delete it->second.image;
  recency.erase(it->second.node);
  map.erase(it);
}

int CPageImageCache::Trim() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  // With both limits at 0, OverLimits would be true for any charged image, so this test must come
  // first.
  if (itemLimit < 1 && byteBudget == 0) return 0;
  int evicted = 0;
  // The last entry stays, so an image over the whole budget is kept alone and an Add never
  // evicts the image it added.
  while (map.size() > 1 && OverLimits()) {
    DeleteEntry(map.find(recency.back()));
    ++evicted;
  }
  return evicted;
}

// The recursive lock lets through a thread that still holds an image from a hit, so that thread
// must be done with the image first.
bool CPageImageCache::Clear() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  for (auto& kv : map) delete kv.second.image;
  map.clear();
  recency.clear();
  byteTotal = 0;
  return true;
}

int CPageImageCache::RemoveByPrefix(const std::wstring& prefix) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  // The keys are copied first, because DeleteEntry erases nodes of the list being walked.
  std::vector<std::wstring> keys;
  for (const std::wstring& key : recency)
    if (startsWith(key, prefix)) keys.push_back(key);
  int removed = 0;
  for (const std::wstring& key : keys) {
    auto it = map.find(key);
    if (it == map.end()) continue;
    DeleteEntry(it);
    ++removed;
  }
  return removed;
}

int CPageImageCache::CollectKeysByPrefix(const std::wstring& prefix, std::vector<std::wstring>* keys) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (keys)
    for (const std::wstring& key : recency)
      if (startsWith(key, prefix)) keys->push_back(key);
  return (int)map.size();
}

void CPageImageCache::RemoveImage(PageImage* image) {
  if (!image) return;
  std::lock_guard<std::recursive_mutex> guard(lock);
  // The map is keyed by text, so the image is sought by pointer, and one not held here is left
  // alone.
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (it->second.image == image) {
      DeleteEntry(it);
      return;
    }
  }
}

int CPageImageCache::GetCount() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return (int)map.size();
}

uint64_t CPageImageCache::GetByteTotal() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return byteTotal;
}
