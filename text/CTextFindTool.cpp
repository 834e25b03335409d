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
    searchText.assign(1, 0);
  }
  currentPage = -1;
}

int CTextFindTool::SearchPage(int page, const uint16_t* text) {
  if (!text || !textService) return 0;
  if (*text) {
    const uint16_t* end = text;
    while (*end) ++end;
    std::lock_guard<std::mutex> guard(lock);
    searchText.assign(text, end + 1);
  }
  bool caseOn = matchCase, whole = wholeWord, across = crossLines;
  int how = mode;
  if (!textService->HasMatch(page, text, caseOn, whole, how, across)) return 0;
  CTextSelection* found = textService->FindText(page, text, caseOn, whole, how, across);
  if (!found) return 0;
  int count = found->GetRangeCount();
  if (count == 0) {
    delete found;
    return 0;
  }
  std::lock_guard<std::mutex> guard(lock);
  hits.push_back(found);
  return count;
}
