/*
 * Keeps a set of image keys, guarded by one mutex, that holds for a single pair of zoom and
 * revision. Sync empties it when either number differs, so it has to run before Has or Note are
 * used for a new pair. The public methods take the lock themselves, so none may call another.
 */
#include "book/render/RenderFailures.h"

#include "book/render/RenderKeys.h"

void RenderFailures::Sync(int zoom, int rev) {
  std::lock_guard<std::mutex> g(lock);
  if (zoom != zoomNumber || rev != revision) {
    keys.clear();
    zoomNumber = zoom;
    revision = rev;
  }
}

void RenderFailures::Note(const std::wstring& key) {
  std::lock_guard<std::mutex> g(lock);
  // At 4096 keys the whole set is dropped at once, because an unordered set does not know which
  // keys are oldest.
  if (keys.size() >= kMaxKeys) keys.clear();
  keys.insert(key);
}

bool RenderFailures::Has(const std::wstring& key) {
  std::lock_guard<std::mutex> g(lock);
  return keys.count(key) != 0;
}

void RenderFailures::ForgetPage(int page) {
  const std::wstring whole = PageImagePrefix(page), slices = PageSlicePrefix(page);
  std::lock_guard<std::mutex> g(lock);
  for (auto i = keys.begin(); i != keys.end();) {
    if (i->compare(0, whole.size(), whole) == 0 || i->compare(0, slices.size(), slices) == 0)
      i = keys.erase(i);
    else
      ++i;
  }
}

void RenderFailures::Clear() {
  std::lock_guard<std::mutex> g(lock);
  keys.clear();
  zoomNumber = revision = -1;
}

size_t RenderFailures::Count() {
  std::lock_guard<std::mutex> g(lock);
  return keys.size();
}
