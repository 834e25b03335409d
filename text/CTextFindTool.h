#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class CPDFBook;
class CTextSelection;
class CTextService;

// A book-wide search's options and hits: one selection per page with at least one occurrence
// (one range per occurrence), in the order the pages were searched. The background worker
// appends hits while the search panel reads them, both under `lock`.
class CTextFindTool {
public:
  std::atomic<int> currentPage;      // page searched last, -1 when idle or cleared
  std::vector<uint16_t> searchText;  // the last search's text, NUL-terminated; under `lock`
  std::mutex lock;
  std::vector<CTextSelection*> hits;  // owned; under `lock`
  CTextService* textService;          // not owned
  CPDFBook* book;                     // the owning book, null until set
  std::atomic<bool> matchCase;
  std::atomic<bool> wholeWord;
  std::atomic<int> mode;  // 0 the whole phrase, 1 any word, 2 all words
  std::atomic<bool> crossLines;
  std::atomic<bool> cachedSnippets;

  explicit CTextFindTool(CTextService* service);
  virtual ~CTextFindTool();
  CTextFindTool(const CTextFindTool&) = delete;
  CTextFindTool& operator=(const CTextFindTool&) = delete;

  void ClearResults();
  // Searches one page (1-based) for the text: the number of occurrences, 0 when none.
  int SearchPage(int page, const uint16_t* text);
};
