/*
 * Orders the ends of a selection by page, then cuts out one page's part at a time; PageRangeOf
 * relies on that order.
 */
#include "book/interaction/TextSelectionPlan.h"

#include <utility>

void OrderSelectionEnds(BookTextPosition* start, BookTextPosition* end) {
  if (start->page > end->page) std::swap(*start, *end);
}

bool IsDeferredSelection(const BookTextPosition& start, const BookTextPosition& end) {
  // In 64 bits: page numbers come from callers and may be anything.
  return (long long)end.page - start.page > kMaxSelectedPageSteps;
}

PageSelectionRange PageRangeOf(const BookTextPosition& start, const BookTextPosition& end, int page) {
  // Begins as the whole page. On a selection within one page both conditions below hold and
  // replace both ends.
  PageSelectionRange range = {page, 0, 0, kPageEnd, kPageEnd};
  if (page == start.page) {
    range.startWord = start.word;
    range.startChar = start.character;
  }
  if (page == end.page) {
    range.endWord = end.word;
    range.endChar = end.character;
  }
  return range;
}
