#pragma once
#include <mutex>
#include <string>
#include <unordered_set>

// The page images and slices whose render yielded nothing (hostile content, a broken
// download, the size guard) at the current zoom and revision. Painting leaves them in the
// frame colour and asks for them no more, so that such a page does not render and repaint
// without end; a change of zoom or revision forgets them all, and so does the owner when the
// document changes. An aborted render is no failure.
class RenderFailures {
public:
  // Bounds the memory a document with very many failing tiles can take; past it the oldest
  // knowledge is dropped (those tiles are tried once more).
  static constexpr size_t kMaxKeys = 4096;

  // Forgets everything when the zoom number or the revision differ from the last ones seen.
  void Sync(int zoomNumber, int revision);
  void Note(const std::wstring& key);
  bool Has(const std::wstring& key);
  // Forgets the page's whole images and slices, so that the next paint asks for them again.
  void ForgetPage(int page);
  void Clear();
  size_t Count();

private:
  std::mutex lock;
  std::unordered_set<std::wstring> keys;
  int zoomNumber = -1, revision = -1;
};
