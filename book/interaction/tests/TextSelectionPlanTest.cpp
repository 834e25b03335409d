/*
 * Checks the ordering of the ends, the part that falls on each page and the limit for deferring,
 * with page numbers and word places alone.
 */
#include <gtest/gtest.h>

#include "book/interaction/TextSelectionPlan.h"

namespace {

// Compares field by field, as the struct has no equality operator.
bool sameRange(const PageSelectionRange& a, const PageSelectionRange& b) {
  return a.page == b.page && a.startWord == b.startWord && a.startChar == b.startChar &&
         a.endWord == b.endWord && a.endChar == b.endChar;
}

TEST(TextSelectionPlan, ABackwardSelectionCoversTheSamePagesAsAForwardOne) {
  BookTextPosition forwardStart = {2, 5, 1}, forwardEnd = {4, 7, 3};
  // The same two places, given in the opposite order.
  BookTextPosition backStart = forwardEnd, backEnd = forwardStart;
  OrderSelectionEnds(&forwardStart, &forwardEnd);
  OrderSelectionEnds(&backStart, &backEnd);
  for (int page = 2; page <= 4; ++page)
    EXPECT_TRUE(sameRange(PageRangeOf(forwardStart, forwardEnd, page), PageRangeOf(backStart, backEnd, page)))
        << page;
  // Within one page the order is the text service's business: the ends stay as given.
  BookTextPosition a = {3, 9, 0}, b = {3, 1, 0};
  OrderSelectionEnds(&a, &b);
  EXPECT_EQ(a.word, 9);
}

TEST(TextSelectionPlan, EachPageTakesItsPartOfTheRange) {
  BookTextPosition start = {2, 5, 1}, end = {4, 7, 3};
  struct Case {
    int page;
    PageSelectionRange expected;
  } cases[] = {
      {2, {2, 5, 1, kPageEnd, kPageEnd}},
      {3, {3, 0, 0, kPageEnd, kPageEnd}},
      {4, {4, 0, 0, 7, 3}},
  };
  for (const Case& c : cases) EXPECT_TRUE(sameRange(PageRangeOf(start, end, c.page), c.expected)) << c.page;
  BookTextPosition one = {6, 2, 0}, oneEnd = {6, 4, 2};
  // On a single page both ends come from the selection itself.
  EXPECT_TRUE(sameRange(PageRangeOf(one, oneEnd, 6), {6, 2, 0, 4, 2}));
}

TEST(TextSelectionPlan, RangesOfMoreThanTwentyOnePagesAreDeferred) {
  struct Case {
    int first, last;
    // Pages 1 to 21 are 20 steps and stay within the limit; 22 is the first page beyond it. In the
    // last row the difference is 4294967294, which an int could not hold.
    bool deferred;
  } cases[] = {{1, 21, false}, {1, 22, true}, {5, 5, false}, {-2147483647, 2147483647, true}};
  for (const Case& c : cases)
    EXPECT_EQ(IsDeferredSelection({c.first, 0, 0}, {c.last, 0, 0}), c.deferred) << c.first << ".." << c.last;
}

}  // namespace
