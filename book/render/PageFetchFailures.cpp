/*
 * A page's failure enters through Note, is read by Find, and TakeRetry restarts its pause until
 * Forget or Clear drops it. One mutex guards the map and is held for the whole of each method.
 */
#include "book/render/PageFetchFailures.h"

void PageFetchFailures::Note(int page, const std::wstring& text, unsigned now) {
  std::lock_guard<std::mutex> g(lock);
  if (pages.size() >= kMaxPages && pages.find(page) == pages.end()) {
    auto oldest = pages.begin();
    // Ages are compared, not ticks, so the order survives the tick's wrap: at now 5, a try at
    // 4294967290 is 11 ms old.
    for (auto i = pages.begin(); i != pages.end(); ++i)
      if (now - i->second.triedAt > now - oldest->second.triedAt) oldest = i;
    pages.erase(oldest);
  }
  pages[page] = Entry{text, now};
}

bool PageFetchFailures::Find(int page, std::wstring* text) {
  std::lock_guard<std::mutex> g(lock);
  auto found = pages.find(page);
  if (found == pages.end()) return false;
  if (text) *text = found->second.text;
  return true;
}

bool PageFetchFailures::TakeRetry(int page, unsigned now) {
  std::lock_guard<std::mutex> g(lock);
  auto found = pages.find(page);
  // Tested and restarted under one lock, so two callers cannot both take the same retry.
  if (found == pages.end() || now - found->second.triedAt < kRetryPauseMs) return false;
  found->second.triedAt = now;
  return true;
}

void PageFetchFailures::Forget(int page) {
  std::lock_guard<std::mutex> g(lock);
  pages.erase(page);
}

void PageFetchFailures::Clear() {
  std::lock_guard<std::mutex> g(lock);
  pages.clear();
}

size_t PageFetchFailures::Count() {
  std::lock_guard<std::mutex> g(lock);
  return pages.size();
}
