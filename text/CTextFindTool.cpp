/*
 * Collects the hits of a text search page by page, and beside them optional extras built while a
 * page is still laid out. SearchPage runs the search through the text service and appends one
 * selection for a page with hits; TakeExtra hands an extra over, and ClearResults deletes what is
 * left. hits and extras run parallel by index, and extraBytes tracks the size of the extras still
 * held.
 */
#include "text/CTextFindTool.h"

#include "text/CTextSelection.h"
#include "text/CTextService.h"

CTextFindTool::CTextFindTool(CTextService* service)
    : currentPage(-1),
      searchText(1, 0),
      textService(service),
      book(nullptr),
      matchCase(false),
      wholeWord(false),
      mode(0),
      crossLines(false),
      cachedSnippets(true) {}

CTextFindTool::~CTextFindTool() { ClearResults(); }

void CTextFindTool::ClearResults() {
  {
    std::lock_guard<std::mutex> guard(lock);
    for (CTextSelection* s : hits) delete s;
    hits.clear();
    dropExtras();
    searchText.assign(1, 0);
  }
  currentPage = -1;
}

// Takes no lock: ClearResults calls it with the mutex held, and locking that again would deadlock.
void CTextFindTool::dropExtras() {
  for (PageExtra* e : extras) delete e;
  extras.clear();
  extraBytes = 0;
}

CTextFindTool::PageExtra* CTextFindTool::TakeExtra(size_t index) {
  if (index >= extras.size() || !extras[index]) return nullptr;
  PageExtra* taken = extras[index];
  // The slot stays as null, so later extras keep their index and the caller now owns this one.
  extras[index] = nullptr;
  const size_t bytes = taken->Bytes();
  // Stops at 0, as an unsigned difference would wrap if Bytes() had grown since it was added.
  extraBytes = bytes < extraBytes ? extraBytes - bytes : 0;
  return taken;
}

int CTextFindTool::SearchPage(int page, const uint16_t* text) {
  if (!text || !textService) return 0;
  if (*text) {
    const uint16_t* end = text;
    while (*end) ++end;
    std::lock_guard<std::mutex> guard(lock);
    // end + 1 stores the terminator too: "ab" makes three units.
    searchText.assign(text, end + 1);
  }
  bool caseOn = matchCase, whole = wholeWord, across = crossLines;
  int how = mode;
  // One read of the page: find looks for a first hit before it lays the page out, so a page
  // without hits costs one extraction, and one with hits hands its laid-out text to the maker.
  PageExtraMaker maker = cachedSnippets ? pageExtraMaker : nullptr;
  if (maker) {
    std::lock_guard<std::mutex> guard(lock);
    // Checked before the search, so the last extra may overshoot: with a budget of 100 and 90
    // held, one of 30 is still kept, and the next page gets none.
    if (extraBytes >= extraBudget) maker = nullptr;
  }
  PageExtra* extra = nullptr;
  CTextSelection* found;
  if (maker) {
    found = textService->FindText(page, text, caseOn, whole, how, across,
                                  [&](CTextPageCacheEntry* entry, const CTextSelection* hitsOnPage) {
                                    extra = maker(entry, hitsOnPage);
                                  });
  } else {
    found = textService->FindText(page, text, caseOn, whole, how, across);
  }
  int count = found ? found->GetRangeCount() : 0;
  if (count == 0) {
    delete found;
    delete extra;
    return 0;
  }
  // Locked only now, so the search itself does not hold up other users of the lock.
  std::lock_guard<std::mutex> guard(lock);
  hits.push_back(found);
  // Pads with nulls so that the extra lands at the index of its hit.
  extras.resize(hits.size() - 1, nullptr);
  extras.push_back(extra);
  if (extra) extraBytes += extra->Bytes();
  return count;
}
