/*
 * Checks how child windows keep their place when the parent is resized, and how a window placement
 * is written as text and read back. MakeAnchorRecord turns a child rectangle, the parent size and
 * anchor percentages into offsets, and MakeAnchoredRect applies those offsets to another parent
 * size. The text tests send a placement through FormatPlacementText and ParsePlacementText, then
 * give the parser malformed and oversized input.
 */
#include "toolkit/foundation/rules/WindowAnchorRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

// One resize from a 200 x 100 client. tlx to bry are percentages of the client size for the two
// corners; -1, -1 for the lower right corner makes it follow the upper left one, so the child
// keeps its size.
struct AnchorCase {
  const char* name;
  IntRect child;
  int tlx, tly, brx, bry;
  int newWidth, newHeight;
  IntRect expected;
};

TEST(WindowAnchorRules, ChildrenFollowTheirAnchorsInAClientOf200By100) {
  const AnchorCase cases[] = {
      {"top-left keeps its distance to the corner",
       {10, 10, 50, 30},
       0,
       0,
       -1,
       -1,
       300,
       150,
       {10, 10, 50, 30}},
      {"bottom-right keeps its distance",
       {150, 70, 190, 90},
       100,
       100,
       -1,
       -1,
       300,
       150,
       {250, 120, 290, 140}},
      {"stretches both ways", {10, 10, 190, 90}, 0, 0, 100, 100, 300, 150, {10, 10, 290, 140}},
      {"a strip across the top", {0, 0, 200, 20}, 0, 0, 100, 0, 400, 300, {0, 0, 400, 20}},
      {"stays centred horizontally", {80, 10, 120, 30}, 50, 0, -1, -1, 300, 150, {130, 10, 170, 30}},
      {"shrinks below the first size", {150, 70, 190, 90}, 100, 100, -1, -1, 100, 50, {50, 20, 90, 40}},
  };
  for (const auto& c : cases) {
    const auto record = MakeAnchorRecord(c.child, 200, 100, c.tlx, c.tly, c.brx, c.bry);
    ASSERT_TRUE(record) << c.name;
    // Applied to the size it was made from, the record has to return the original rectangle. For
    // the centred case the offset is 80 - 100 = -20, and at width 300 the left edge is 150 - 20 =
    // 130.
    EXPECT_EQ(MakeAnchoredRect(*record, 200, 100), c.child) << c.name;
    EXPECT_EQ(MakeAnchoredRect(*record, c.newWidth, c.newHeight), c.expected) << c.name;
  }
}

TEST(WindowAnchorRules, TruncatedOffsetAndRoundedPositionMoveAHalfAnchoredChildOnePixel) {
  // 50 % of 101 is 50 for the offset (truncated) and 51 for the position (rounded).
  const auto record = MakeAnchorRecord({60, 5, 80, 25}, 101, 40, 50, 0);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->tlOffsetX, 10);
  // 51 + 10 = 61 on the left; the right edge follows with the width of 20.
  EXPECT_EQ(MakeAnchoredRect(*record, 101, 40), (IntRect{61, 5, 81, 25}));
  // Negative products truncate toward zero, not downward.
  const auto left = MakeAnchorRecord({-7, 0, 3, 10}, -101, 40, 50, 0);
  ASSERT_TRUE(left);
  // Half of -101 is -50.5 and truncates to -50, so the offset is 43; rounding downward would give
  // 44.
  EXPECT_EQ(left->tlOffsetX, -7 - (-50));
}

TEST(WindowAnchorRules, BothTopLeftPercentagesMinusOneAnchorNothing) {
  EXPECT_FALSE(MakeAnchorRecord({0, 0, 10, 10}, 100, 100, -1, -1));
  // One of them -1 is a real (if odd) anchor.
  EXPECT_TRUE(MakeAnchorRecord({0, 0, 10, 10}, 100, 100, -1, 0));
}

TEST(WindowAnchorRules, HugeSizesDoNotOverflow) {
  // The width of this child and the product of size and percentage both exceed 32 bits. Only the
  // order of the edges is asserted, not their values.
  const auto record =
      MakeAnchorRecord({INT32_MIN, 0, INT32_MAX, 10}, INT32_MAX, INT32_MAX, 100, 100, 100, 100);
  ASSERT_TRUE(record);
  const IntRect r = MakeAnchoredRect(*record, INT32_MAX, INT32_MAX);
  EXPECT_LE(r.left, r.right);
}

TEST(WindowAnchorRules, PlacementTextRoundTrips) {
  const WindowPlacementText p{{10, 20, 300, 400}, 1, 0};
  EXPECT_EQ(FormatPlacementText(p), L"10,20,300,400,1,0");
  EXPECT_EQ(ParsePlacementText(L"10,20,300,400,1,0"), p);
  const WindowPlacementText negative{{-1200, -5, -3, 700}, 3, 2};
  // Negative coordinates occur on monitors left of or above the primary one.
  EXPECT_EQ(ParsePlacementText(FormatPlacementText(negative)), negative);
}

TEST(WindowAnchorRules, PlacementTextIsUntrusted) {
  struct Case {
    std::wstring text;
    bool applies;
  };
  // Blanks and a plus sign may precede a number, but commas are required. The values are limited
  // to 32-bit integers: 2147483648 is one too large, -2147483648 just fits. The valid text
  // followed by 300 blanks is refused.
  const Case cases[] = {
      {L"10,20,300,400,1,0", true},
      {L" 10, 20,\t300, +400, 1, 0", true},
      {L"10,20,300,400,1,0,7", true},  // six numbers read, like the format's reader
      {L"10,20,300", false},
      {L"", false},
      {L"10,20,300,400,1,", false},
      {L"10,,300,400,1,0", false},
      {L"10 20 300 400 1 0", false},
      {L"a,20,300,400,1,0", false},
      {L"10,20,300,400,1,-", false},
      {L"99999999999,20,300,400,1,0", false},
      {L"2147483648,0,0,0,0,0", false},
      {L"-2147483648,0,0,0,0,0", true},
      {L"10,20,300,400,1,0" + std::wstring(300, L' '), false},
      {std::wstring(100000, L'9'), false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ParsePlacementText(cases[i].text).has_value(), cases[i].applies) << "case " << i;
}

}  // namespace
}  // namespace kv::toolkit
