#include "book/output/PageCommandRules.h"

#include <climits>
#include <vector>

#include <gtest/gtest.h>

using namespace kv::book;

TEST(PageRangeList, FlattensThePairsAndRefusesWhatIsNoRequest) {
  const int ranges[] = {3, 0, 1, 2, 7, 5};
  EXPECT_EQ(PageRangeList(ranges, 3), (std::vector<int>{3, 0, 1, 2, 7, 5}));
  // The composer reads (3, 0) as 3 to the last page; the list keeps it as given.
  EXPECT_EQ(PageRangeList(ranges, 1), (std::vector<int>{3, 0}));
  EXPECT_TRUE(PageRangeList(nullptr, 2).empty());
  EXPECT_TRUE(PageRangeList(ranges, 0).empty());
  EXPECT_TRUE(PageRangeList(ranges, -4).empty());
  // A count no document reaches is refused before anything is read or allocated.
  EXPECT_TRUE(PageRangeList(ranges, INT_MAX).empty());
  EXPECT_TRUE(PageRangeList(ranges, kMaxPageRanges + 1).empty());
}

TEST(InsertPosition, ClampsToTheFrontAndTheEnd) {
  struct Case {
    int position, pageCount, want;
  } cases[] = {
      {-5, 10, 0},  {0, 10, 0},      {1, 10, 1},      {10, 10, 10},
      {11, 10, 10}, {INT_MAX, 3, 3}, {INT_MIN, 3, 0}, {4, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InsertPosition(c.position, c.pageCount), c.want) << c.position << " of " << c.pageCount;
}

TEST(PageAfterDelete, TheNewLastPageOnlyWhenTheSpreadStartsBeyondIt) {
  struct Case {
    int pageCount, spreadFirstPage, want;
  } cases[] = {
      {4, 5, 4},                        // the spread 5-6 of five pages after page 5 was deleted
      {5, 5, 0},                        // the spread's first page still exists
      {9, 3, 0}, {1, 2, 1}, {0, 3, 0},  // no pages: nowhere to go
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageAfterDelete(c.pageCount, c.spreadFirstPage), c.want)
        << c.pageCount << ", " << c.spreadFirstPage;
}

TEST(RotationAfterTurn, ReducesTheSumToAQuarterTurnWithoutOverflow) {
  struct Case {
    int current, delta, want;
  } cases[] = {
      {270, 90, 0}, {0, 90, 90},   {90, -180, 270},    {0, -90, 270},      {180, 720, 180}, {0, 45, 0},
      {0, 135, 90}, {0, -45, 270}, {90, INT_MAX, 180}, {270, INT_MIN, 90}, {-90, 0, 270},   {450, 0, 90},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RotationAfterTurn(c.current, c.delta), c.want) << c.current << " + " << c.delta;
}
