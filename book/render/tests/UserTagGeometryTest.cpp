#include "book/render/UserTagGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

RenderRect tabOf(const UserTagSideGeometry& g, int slot, int stackPages = 0, bool wide = false) {
  RenderRect r;
  EXPECT_TRUE(UserTagTab(g, slot, stackPages, wide, &r));
  return r;
}

// A 600 x 800 page at 100 %: tabs of 30 pixels every 45, 17 slots a side; the second round of
// slots is shifted by three quarters of a tab so that it shows between the first round's tabs.
TEST(UserTagGeometry, TabsSitInSlotsJustOutsideTheEdge) {
  UserTagSideGeometry g;
  g.pageRect = {100, 50, 700, 850};
  g.tabSize = 30;
  struct Case {
    int side, slot, stack;
    bool wide;
    RenderRect tab;
  } cases[] = {
      {userTagRight, 0, 0, false, {700, 65, 730, 95}},
      {userTagRight, 1, 0, false, {700, 110, 730, 140}},
      {userTagRight, 17, 0, false, {700, 87, 730, 117}},  // slot 0 again, second round
      {userTagRight, 34, 0, false, {700, 65, 730, 95}},   // third round: no shift
      {userTagLeft, 0, 0, false, {70, 65, 100, 95}},
      {userTagLeft, 0, 0, true, {70, 65, 160, 95}},  // the highlighted page's tab
      {userTagRight, 0, 0, true, {640, 65, 730, 95}},
      {userTagTop, 0, 0, false, {115, 20, 145, 50}},  // 600 wide: 12 slots
      {userTagBottom, 12, 0, true, {137, 790, 167, 880}},
  };
  for (const Case& c : cases) {
    g.side = c.side;
    EXPECT_EQ(tabOf(g, c.slot, c.stack, c.wide), c.tab) << c.side << " slot " << c.slot;
  }
  // Too short a side for one slot (it needs a tab and a pitch), and a negative slot.
  RenderRect r;
  g.side = userTagRight;
  g.pageRect = {0, 0, 600, 74};
  EXPECT_FALSE(UserTagTab(g, 0, 0, false, &r));
  g.pageRect = {0, 0, 600, 75};
  EXPECT_TRUE(UserTagTab(g, 0, 0, false, &r));
  EXPECT_FALSE(UserTagTab(g, -1, 0, false, &r));
}

// With the volume effect a tag of a page deep in the stack stands out from the stack's edge.
TEST(UserTagGeometry, StackDepthPushesTabsOutAndAlong) {
  UserTagSideGeometry g;
  g.pageRect = {100, 50, 700, 850};
  g.tabSize = 30;
  g.side = userTagRight;
  g.depthPerPage = 0.1152f;  // 100 pages: 11.52 pixels
  EXPECT_EQ(tabOf(g, 0, 100), (RenderRect{711, 68, 741, 98}));
  g.verticalTurn = true;
  EXPECT_EQ(tabOf(g, 0, 100), (RenderRect{703, 76, 733, 106}));
  g.singlePage = true;
  EXPECT_EQ(tabOf(g, 0, 100), (RenderRect{711, 76, 741, 106}));
  EXPECT_EQ(tabOf(g, 0, -5), tabOf(g, 0, 0));
}

struct RunCase {
  const char* name;
  UserTagSpread spread;
  bool front;
  std::vector<UserTagRun> runs;
};

bool sameRuns(const std::vector<UserTagRun>& a, const std::vector<UserTagRun>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].group != b[i].group || a[i].side != b[i].side || a[i].first != b[i].first ||
        a[i].last != b[i].last || a[i].highlighted != b[i].highlighted)
      return false;
  return true;
}

UserTagSpread spread(int mode, int first, bool sal = false, bool rtl = false, bool vertical = false,
                     int turn = 0) {
  UserTagSpread s;
  s.viewMode = mode, s.first = first, s.pageCount = 10;
  s.startAtLeft = sal, s.rightToLeft = rtl, s.verticalTurn = vertical, s.turn = turn;
  return s;
}

TEST(UserTagGeometry, EachPassDrawsItsPagesOnTheirSide) {
  const int L = userTagLeft, R = userTagRight;
  RunCase cases[] = {
      {"single behind", spread(1, 5), false, {{0, R, 1, 3, -1}, {0, R, 6, 10, -1}}},
      {"single front", spread(1, 5), true, {{0, R, 4, 5, 5}}},
      {"single turning back", spread(1, 5, false, false, false, 1), true, {{0, R, 5, 5, 5}}},
      {"single turning on", spread(1, 5, false, false, false, 2), true, {{0, R, 4, 4, 5}}},
      {"spread behind", spread(2, 4), false, {{0, L, 1, 2, -1}, {1, R, 7, 10, -1}}},
      {"spread front", spread(2, 4), true, {{0, L, 3, 4, 4}, {1, R, 5, 6, 5}}},
      {"start at left behind", spread(2, 3, true), false, {{0, L, 1, 2, -1}, {1, R, 5, 10, -1}}},
      {"start at left front", spread(2, 3, true), true, {{0, L, 3, 3, 3}, {1, R, 4, 4, 4}}},
      {"right to left", spread(2, 4, false, true), true, {{0, R, 3, 4, 4}, {1, L, 5, 6, 5}}},
      {"vertical", spread(2, 4, false, false, true), true, {{0, R, 3, 4, 4}, {1, R, 5, 6, 5}}},
      {"spread turning back", spread(2, 4, false, false, false, 1), true, {{1, R, 5, 6, 5}}},
      {"spread turning on", spread(2, 4, false, false, false, 2), true, {{0, L, 3, 4, 4}}},
      {"page one alone", spread(2, 0), true, {{1, R, 1, 2, 1}}},
      {"last spread", spread(2, 10), false, {{0, L, 1, 8, -1}}},
  };
  for (const RunCase& c : cases) EXPECT_TRUE(sameRuns(UserTagRuns(c.spread, c.front), c.runs)) << c.name;
  EXPECT_TRUE(sameRuns(UserTagHitRuns(spread(1, 5)), {{0, R, 5, 10, 5}, {0, R, 1, 4, 4}}));
  EXPECT_TRUE(sameRuns(UserTagHitRuns(spread(2, 4, false, true)), {{0, R, 1, 4, 4}, {1, L, 5, 10, 5}}));
  EXPECT_TRUE(UserTagRuns(spread(3, 4), true).empty());
}

// Without a turn the two passes draw every page's tags exactly once, and the pointer finds every
// page's, for every spread of both page modes.
TEST(UserTagGeometry, EveryPageIsDrawnAndSearchedOnce) {
  for (int mode = 1; mode <= 2; ++mode)
    for (int sal = 0; sal <= 1; ++sal)
      for (int first = mode == 2 ? sal : 1; first <= 10; first += mode) {
        UserTagSpread s = spread(mode, first, sal != 0);
        std::vector<int> drawn(11, 0), searched(11, 0);
        for (bool front : {false, true})
          for (const UserTagRun& r : UserTagRuns(s, front))
            for (int p = r.first; p <= r.last; ++p) ++drawn[p];
        for (const UserTagRun& r : UserTagHitRuns(s))
          for (int p = r.first; p <= r.last; ++p) ++searched[p];
        for (int p = 1; p <= 10; ++p) {
          EXPECT_EQ(drawn[p], 1) << "mode " << mode << " first " << first << " page " << p;
          EXPECT_EQ(searched[p], 1) << "mode " << mode << " first " << first << " page " << p;
        }
      }
}

TEST(UserTagGeometry, StackPagesCountFromTheShownPage) {
  EXPECT_EQ(UserTagStackPages(spread(1, 5), 0, 5), 0);
  EXPECT_EQ(UserTagStackPages(spread(1, 5), 0, 8), 3);
  EXPECT_EQ(UserTagStackPages(spread(1, 5), 0, 2), 7);  // behind the stack's end: wraps round
  EXPECT_EQ(UserTagStackPages(spread(2, 4), 0, 1), 3);
  EXPECT_EQ(UserTagStackPages(spread(2, 4), 1, 9), 4);
  EXPECT_EQ(UserTagStackPages(spread(2, 4), 1, 5), 0);
}

}  // namespace
