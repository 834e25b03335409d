#pragma once
#include <mutex>
#include <vector>

#include "text/CTextPageCache.h"

class ArticleList;
class PdfDocument;
class TextOutputDev;

// A book's page text: extracts the words of a page on demand through one text device, keeps
// the most recently used pages with their layout, and serialises every use with one
// re-entrant lock. Text operations lock a page's entry, work on it, and unlock.
class CTextService {
public:
  PdfDocument* document;  // not owned
  int pageCount;
  TextOutputDev* device;  // made on the first extraction
  CTextPageCache* cache;  // made on the first cached extraction
  std::recursive_mutex* lock;
  CTextPageCacheEntry* uncachedEntry;
  ArticleList* articles;  // the document's article threads, not owned; null when none
  bool splitLinesByBead;
  bool recordOperatorLists;

  explicit CTextService(PdfDocument* document);
  ~CTextService();
  CTextService(const CTextService&) = delete;
  CTextService& operator=(const CTextService&) = delete;

  void Release();
  int Reset();
  // The page's entry with the lock held (also when it answers null, except for a page out of
  // range). The entry stays valid until UnlockPageText.
  CTextPageCacheEntry* LockPageText(int page, bool cache, bool layout, bool removeDuplicates);
  int UnlockPageText();
  // A fresh entry with its lines, owned by the caller; the lock is not held on return.
  CTextPageCacheEntry* ExtractPageText(int page);
  int InvalidatePage(int page);

  // Line starts in content order, marking WordLineEnd; null without words.
  std::vector<int>* BuildLines(int page, CTextPageCacheEntry* entry);

private:
  CTextPageCacheEntry* extract(int page, int opListMode, bool removeDuplicates);
  void buildLayout(CTextPageCacheEntry* entry);
};
