#pragma once
#include <map>
#include <mutex>
#include <string>

// The pages of a remote document whose last render lost bytes to a fetch the server failed,
// with the failure's text. Such a page shows the text where its image would be and keeps the
// book open; it is asked for again once a pause has passed since its last try, so that a
// server that goes on failing is not asked in a loop by the repaints that show the text. A
// render of the page that succeeds forgets it.
class PageFetchFailures {
public:
  static constexpr unsigned kRetryPauseMs = 3000;
  // Bounds the memory of a server failing every page; past it the oldest page is dropped
  // (it is asked for again at once).
  static constexpr size_t kMaxPages = 1024;

  // now: a millisecond tick (GetTickCount); differences are taken modulo 2^32.
  void Note(int page, const std::wstring& text, unsigned now);
  // The failure's text of a page that failed, else false.
  bool Find(int page, std::wstring* text);
  // Whether the page failed and its pause has run out since the last try; when it has, the
  // pause starts again, so that one paint of the pause takes the retry.
  bool TakeRetry(int page, unsigned now);
  void Forget(int page);
  void Clear();
  size_t Count();

private:
  struct Entry {
    std::wstring text;
    unsigned triedAt;
  };
  std::mutex lock;
  std::map<int, Entry> pages;
};
