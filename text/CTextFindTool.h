#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class CPDFBook;
class CTextPageCacheEntry;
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
  // With `pageExtraMaker` set, the worker keeps what the maker cuts from each page with hits
  // while it still holds the page's laid-out text (the search panel's snippets), so that the
  // reader of the hits need not read the page again.
  std::atomic<bool> cachedSnippets;

  // What is kept of a page beside its hits; opaque here.
  class PageExtra {
  public:
    virtual ~PageExtra() = default;
    // The memory it holds, for the bound on what waits to be taken.
    virtual size_t Bytes() const = 0;
  };
  using PageExtraMaker = PageExtra* (*)(CTextPageCacheEntry* entry, const CTextSelection* hits);
  // Set before a search starts (and not while one runs).
  PageExtraMaker pageExtraMaker = nullptr;
  // At most this much waits to be taken; past it pages are kept without extras.
  size_t extraBudget = size_t(32) << 20;

  // Called by the search worker once its job has left the job list (searched to the end or
  // cancelled), with the context; the tool may be gone by then, since its waiters have returned.
  // Set before a search starts: the job keeps the pair it started with.
  void (*searchEnded)(void* context) = nullptr;
  void* searchEndedContext = nullptr;

  explicit CTextFindTool(CTextService* service);
  virtual ~CTextFindTool();
  CTextFindTool(const CTextFindTool&) = delete;
  CTextFindTool& operator=(const CTextFindTool&) = delete;

  void ClearResults();
  // The extra kept beside hit `index`, handed to the caller (null when none was kept or it was
  // taken); call under `lock`.
  PageExtra* TakeExtra(size_t index);
  // Of the extras waiting to be taken; under `lock`.
  size_t ExtraBytes() const { return extraBytes; }
  // Searches one page (1-based) for the text: the number of occurrences, 0 when none.
  int SearchPage(int page, const uint16_t* text);

private:
  std::vector<PageExtra*> extras;  // one per hit, null when none is kept; owned; under `lock`
  size_t extraBytes = 0;           // under `lock`
  void dropExtras();               // under `lock`
};
