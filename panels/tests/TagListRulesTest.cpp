// The tag list's plain rules: the title column, the box a click toggles, the page column.
#include <gtest/gtest.h>

#include <climits>

#include "panels/TagListRules.h"

using namespace kv::panels;

TEST(TagListRules, TheTitleColumnLeavesRoomForTheScrollBarOnlyWhenRowsFillTheList) {
  struct Case {
    int width, height, rows, expected;
  } cases[] = {
      {300, 400, 10, 300 - 89 - 17},                                      // 500 pixels of rows in 400
      {300, 400, 7, 300 - 89},                                            // 350 in 400
      {300, 400, 8, 300 - 89 - 17},                                       // exactly full counts as scrolling
      {300, 400, 0, 300 - 89},       {300, 400, INT_MAX, 300 - 89 - 17},  // no overflow into "fits"
  };
  for (const Case& c : cases)
    EXPECT_EQ(tagTitleColumnWidth(c.width, c.height, c.rows, 17), c.expected) << c.rows << " rows";
}

TEST(TagListRules, TheBoxTakesClicksTwelveToFiftyOnePixelsFromTheRowsLeft) {
  // A row from x 0, y 100 to 150: the box is 28 high from y 111.
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {{11, 125, false}, {12, 125, true}, {51, 125, true}, {52, 125, false},
               {30, 110, false}, {30, 111, true}, {30, 138, true}, {30, 139, false}};
  for (const Case& c : cases) EXPECT_EQ(tagBoxHit(0, 100, 150, c.x, c.y), c.hit) << c.x << "," << c.y;
  // The row's left moves the box with it (a list scrolled sideways).
  EXPECT_TRUE(tagBoxHit(-20, 0, 50, -8, 25));
  EXPECT_FALSE(tagBoxHit(-20, 0, 50, 32, 25));
}

TEST(TagListRules, ThePageColumnShowsTheLabelOrThePageNumber) {
  EXPECT_EQ(tagPageText(7, true, 0, L"iii"), L"iii");
  EXPECT_EQ(tagPageText(7, false, 0, L"iii"), L"   7");
  // A document without labels answers -1 and leaves the (zeroed) buffer: the number shows.
  EXPECT_EQ(tagPageText(12, true, -1, L""), L"  12");
  EXPECT_EQ(tagPageText(12, true, 0, L""), L"  12");
  EXPECT_EQ(tagPageText(12345, false, 0, nullptr), L"12345");
}
