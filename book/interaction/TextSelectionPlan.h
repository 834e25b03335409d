// Which page ranges a text selection between two places of the document covers. A selection
// is made per page; a very long one is kept as its two ends and read page by page when it is
// copied, so that selecting a whole book does not extract every page at once.
#pragma once

// A place in the document's text: the page (1-based), the word of the page's word list and the
// character edge in that word. kPageEnd in word and character stands for the end of the page.
struct BookTextPosition {
  int page;
  int word;
  int character;
};
const int kPageEnd = 2147483647;

// One page's part of a selection.
struct PageSelectionRange {
  int page;
  int startWord, startChar, endWord, endChar;
};

// Ranges that span more than this many page steps (end page minus start page) are deferred.
const int kMaxSelectedPageSteps = 20;

// Puts the two ends in page order (a selection dragged backwards selects the same text).
void OrderSelectionEnds(BookTextPosition* start, BookTextPosition* end);
// Whether the ordered range is kept as its ends instead of per-page selections.
bool IsDeferredSelection(const BookTextPosition& start, const BookTextPosition& end);
// The part of the ordered range on `page` (start..end page): from the start place on the first
// page, else from the page's start; to the end place on the last page, else to the page's end.
PageSelectionRange PageRangeOf(const BookTextPosition& start, const BookTextPosition& end, int page);
