/*
 * Feeds literal rectangles and flag sets to BuildContentExpandShapes and compares the struct it
 * returns with coordinates worked out by hand. The window rectangle is in the input's coordinates;
 * item, glyph and dot positions count from the window's top left corner. The tests share no state
 * and can run in any order.
 */
#include "toolkit/grid/rules/ContentExpandGeometry.h"

#include <gtest/gtest.h>

#include <climits>
namespace kv::toolkit {
namespace {

std::vector<int> DotYs(const ContentExpandShapes& s) {
  std::vector<int> ys;
  for (const auto& d : s.dots) ys.push_back(d.y);
  return ys;
}

// The first dot sits at half the remainder of the length over 8: for 30 pixels (30 mod 8) / 2 = 3,
// then 11, 19 and 27. Arrows add 12 pixels at each end, so 3 becomes 15.
TEST(ContentExpandGeometry, AVerticalDottedMarkerHasADotEveryEightPixels) {
  struct Case {
    const char* name;
    int height;
    uint32_t flags;
    IntRect window;
    int dotX;
    std::vector<int> dotYs;
  };
  // A dot lies one pixel right of the line: 101 - 99 = 2 without arrows, 101 - 94 = 7 with them.
  // The last case's dotX is never compared, as it has no dots.
  const Case cases[] = {
      {"30 pixels without arrows", 30, kExpandDots, {99, 50, 102, 80}, 2, {3, 11, 19, 27}},
      {"32 pixels: (32 mod 8) / 2 = 0", 32, kExpandDots, {99, 50, 102, 82}, 2, {0, 8, 16, 24}},
      {"with arrows the dots move by the arrows' room",
       30,
       kExpandDots | kExpandMarks,
       {94, 38, 106, 92},
       7,
       {15, 23, 31, 39}},
      {"a line of 3 pixels has no dots", 3, kExpandDots, {99, 50, 102, 53}, 0, {}},
  };
  for (const auto& c : cases) {
    const ContentExpandShapes s = BuildContentExpandShapes({100, 50, 100, 50 + c.height}, c.flags);
    EXPECT_TRUE(s.vertical) << c.name;
    EXPECT_EQ(s.region, ExpandRegion::kDecoration) << c.name;
    EXPECT_EQ(s.window, c.window) << c.name;
    EXPECT_EQ(DotYs(s), c.dotYs) << c.name;
    for (const auto& d : s.dots) EXPECT_EQ(d.x, c.dotX) << c.name;
  }
}

TEST(ContentExpandGeometry, MarkerArrowHeadsSitAtBothEnds) {
  ContentExpandShapes v = BuildContentExpandShapes({100, 50, 100, 80}, kExpandMarks);
  EXPECT_EQ(v.window, (IntRect{94, 38, 106, 92}));
  // The window is 92 - 38 = 54 high, so the second head starts at 43.
  EXPECT_EQ(v.shapes, (std::vector<ExpandShape>{{27, 0, 0}, {26, 0, 54 - 11}}));
  EXPECT_TRUE(v.dots.empty());

  ContentExpandShapes h = BuildContentExpandShapes({100, 50, 140, 50}, kExpandMarks | kExpandDots);
  EXPECT_FALSE(h.vertical);
  EXPECT_EQ(h.window, (IntRect{88, 44, 152, 56}));
  EXPECT_EQ(h.shapes, (std::vector<ExpandShape>{{29, 0, 0}, {28, 64 - 11, 0}}));
  // (40 mod 8) / 2 = 0: dots from the line's start, 12 pixels into the pop-up.
  ASSERT_EQ(h.dots.size(), 5u);
  EXPECT_EQ(h.dots[0], (IntPoint{12, 7}));
  EXPECT_EQ(h.dots[4], (IntPoint{44, 7}));

  // A marker without decorations shows nothing: its window region is empty.
  ContentExpandShapes none = BuildContentExpandShapes({100, 50, 140, 50}, 0);
  EXPECT_FALSE(none.HasDecoration());
  EXPECT_EQ(none.region, ExpandRegion::kDecoration);
}

TEST(ContentExpandGeometry, CornerMarksSitInTheFourCornersOfTheGrownPopup) {
  const ContentExpandShapes s = BuildContentExpandShapes({10, 20, 110, 60}, kExpandContent | kExpandMarks);
  EXPECT_EQ(s.window, (IntRect{-2, 8, 122, 72}));
  // Relative to the grown window the item's left is 10 - (-2) = 12 and its bottom 60 - 8 = 52.
  EXPECT_EQ(s.item, (IntRect{12, 12, 112, 52}));
  const int w = 124, h = 64;
  EXPECT_EQ(s.shapes,
            (std::vector<ExpandShape>{{32, 0, 0}, {33, w - 12, 0}, {31, 0, h - 12}, {30, w - 12, h - 12}}));
  EXPECT_EQ(s.region, ExpandRegion::kItemAndDecoration);
  EXPECT_EQ(BuildContentExpandShapes({10, 20, 110, 60}, kExpandContent | kExpandMarks | kExpandHollow).region,
            ExpandRegion::kHollow);
}

TEST(ContentExpandGeometry, ADottedOutlineGrowsByTwoAndDotsEachEdge) {
  const ContentExpandShapes s = BuildContentExpandShapes({0, 0, 20, 10}, kExpandContent | kExpandDots);
  EXPECT_EQ(s.window, (IntRect{-2, -2, 22, 12}));
  EXPECT_EQ(s.item, (IntRect{2, 2, 22, 12}));
  // Top at left + 4, 12; bottom at right - 4, 12; s = (10 mod 8) / 2 = 1: left at bottom - 1,
  // right at top + 1, then 8 further.
  const std::vector<IntPoint> want = {{6, 2},  {18, 12}, {14, 2}, {10, 12},
                                      {2, 11}, {22, 3},  {2, 3},  {22, 11}};
  // Order counts here: top and bottom dots alternate first, then left and right ones. The left
  // edge runs up from 12 - 1 = 11 to 3, the right one down from 2 + 1 = 3 to 11.
  EXPECT_EQ(s.dots, want);
  // Too small an outline has no dots.
  EXPECT_TRUE(BuildContentExpandShapes({0, 0, 1, 2}, kExpandContent | kExpandDots).dots.empty());
}

TEST(ContentExpandGeometry, AHugeRectangleMakesBoundedDots) {
  // Halving the limits gives a width of exactly INT_MAX; the marker below spans INT_MIN to
  // INT_MAX, a length that no longer fits an int.
  const ContentExpandShapes s = BuildContentExpandShapes({INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2},
                                                         kExpandContent | kExpandDots);
  EXPECT_LE(s.dots.size(), size_t(4 * (kMaxDottedLength / 8 + 1)));
  const ContentExpandShapes m =
      BuildContentExpandShapes({0, INT_MIN, 0, INT_MAX}, kExpandDots | kExpandMarks);
  EXPECT_LE(m.dots.size(), size_t(kMaxDottedLength / 8 + 1));
  EXPECT_EQ(m.window.top, INT_MIN);  // grown edges clamp, never wrap
  EXPECT_EQ(m.window.bottom, INT_MAX);
}

}  // namespace
}  // namespace kv::toolkit
