#include "book/render/RenderFailures.h"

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
  if (keys.size() >= kMaxKeys) keys.clear();
  keys.insert(key);
}

bool RenderFailures::Has(const std::wstring& key) {
  std::lock_guard<std::mutex> g(lock);
  return keys.count(key) != 0;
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
