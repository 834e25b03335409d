#include "toolkit/bars/rules/ContainerLayoutRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

constexpr int kBr = kRowBreak;
constexpr int kPh = -5;  // a placeholder

ContainedBar Contained(int length, int thickness, int minLength = 10, int minThickness = 10) {
  ContainedBar b;
  b.length = length;
  b.thickness = thickness;
  b.minLength = minLength;
  b.minThickness = minThickness;
  return b;
}

TEST(ContainerLayoutRules, RowsOfVisibleBars) {
  std::vector<ContainedBar> bars = {Contained(100, 50, 30, 20), Contained(80, 60, 25, 15),
                                    Contained(90, 40, 40, 35), Contained(70, 70)};
  bars[3].visible = false;
  // Row 1: bars 0 and 1 (a placeholder between them); row 2: bar 2 and the hidden one.
  const ContainerLayout l = CollectContainerRows({kBr, 0, kPh, 1, kBr, kBr, 2, 3, kBr}, bars);
  ASSERT_EQ(l.rows.size(), 2u);
  EXPECT_EQ(l.rows[0].bars, (std::vector<int>{0, 1}));
  EXPECT_EQ(l.rows[1].bars, (std::vector<int>{2}));
  EXPECT_EQ(l.barCount, 3);
  EXPECT_EQ(l.rows[0].thickness, 50);  // the first bar's
  EXPECT_EQ(l.rows[0].minThickness, 20);
  EXPECT_EQ(l.rows[0].length, 180);
  EXPECT_EQ(l.totalThickness, 90);
  EXPECT_EQ(l.totalMinThickness, 15 + 35);  // the smallest minimum of each row
  EXPECT_EQ(l.maxMinLength, 55);
  EXPECT_TRUE(ContainerHasRows(l));
  EXPECT_FALSE(ContainerHasRows(CollectContainerRows({kBr, kPh, kBr}, bars)));
  EXPECT_FALSE(ContainerHasRows(CollectContainerRows({kBr}, bars)));
}

TEST(ContainerLayoutRules, SpreadingPixelsCyclesAndStopsAtTheMinimums) {
  std::vector<int64_t> v = {100, 100, 100};
  EXPECT_EQ(SpreadPixels(v, {10, 10, 10}, -5), 0);
  EXPECT_EQ(v, (std::vector<int64_t>{98, 98, 99}));  // 2, 2 and 1 in order
  v = {100, 12, 100};
  EXPECT_EQ(SpreadPixels(v, {10, 10, 10}, -10), 0);
  EXPECT_EQ(v, (std::vector<int64_t>{96, 10, 96}));
  v = {15, 15};
  EXPECT_EQ(SpreadPixels(v, {10, 10}, -20), -10);  // what could not go
  EXPECT_EQ(v, (std::vector<int64_t>{10, 10}));
  v = {1, 2, 3};
  EXPECT_EQ(SpreadPixels(v, {0, 0, 0}, 4), 0);
  EXPECT_EQ(v, (std::vector<int64_t>{3, 3, 4}));
  // Sizes from the system: two billion pixels in a few rounds, not one step each.
  v = {2000000000, 2000000000};
  EXPECT_EQ(SpreadPixels(v, {0, 5}, -4000000000LL), -5);
  EXPECT_EQ(v, (std::vector<int64_t>{0, 5}));
}

TEST(ContainerLayoutRules, DistributeSpaceTakesThicknessThenLengthAndPlacesRows) {
  // Horizontal dock bar of 300 × 200: rows 120 and 100 thick must lose 20; row 1's bars
  // (100 + 150) must grow by 50, row 2's (300) keep theirs.
  std::vector<ContainedBar> bars = {Contained(100, 120), Contained(150, 120), Contained(300, 100)};
  ContainerLayout l = CollectContainerRows({kBr, 0, 1, kBr, 2, kBr}, bars);
  const std::vector<PlacedBar> placed = DistributeContainerSpace(l, bars, 300, 200, true);
  EXPECT_EQ(bars[0].thickness, 110);
  EXPECT_EQ(bars[1].thickness, 110);
  EXPECT_EQ(bars[2].thickness, 90);
  EXPECT_EQ(bars[0].length, 125);
  EXPECT_EQ(bars[1].length, 175);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].rect, (IntRect{0, 0, 125, 110}));
  EXPECT_EQ(placed[1].rect, (IntRect{125, 0, 300, 110}));
  EXPECT_EQ(placed[2].rect, (IntRect{0, 110, 300, 200}));

  // Vertical: rows are columns, bars run downwards.
  bars = {Contained(100, 60), Contained(100, 60)};
  l = CollectContainerRows({kBr, 0, 1, kBr}, bars);
  const std::vector<PlacedBar> col = DistributeContainerSpace(l, bars, 60, 195, false);
  EXPECT_EQ(bars[0].length, 97);
  EXPECT_EQ(bars[1].length, 98);
  EXPECT_EQ(col[1].rect, (IntRect{0, 97, 60, 195}));

  // Nothing for an area that is not positive.
  EXPECT_TRUE(DistributeContainerSpace(l, bars, 0, 100, false).empty());
}

TEST(ContainerLayoutRules, ShrinkingBelowTheMinimumsLeavesTheRowsAtTheirMinimum) {
  std::vector<ContainedBar> bars = {Contained(100, 50, 10, 40), Contained(100, 50, 10, 30)};
  ContainerLayout l = CollectContainerRows({kBr, 0, kBr, 1, kBr}, bars);
  const std::vector<PlacedBar> placed = DistributeContainerSpace(l, bars, 100, 20, true);
  EXPECT_EQ(bars[0].thickness, 40);
  EXPECT_EQ(bars[1].thickness, 30);
  EXPECT_EQ(placed[1].rect.bottom, 70);  // overflows the 20-pixel client area
  // A bar that is already below its minimum is not shrunk further (no negative sizes).
  bars = {Contained(5, 5, 50, 50), Contained(100, 100)};
  l = CollectContainerRows({kBr, 0, 1, kBr}, bars);
  DistributeContainerSpace(l, bars, 50, 2, true);
  EXPECT_EQ(bars[0].length, 5);
  EXPECT_GE(bars[0].thickness, 0);
  EXPECT_GE(bars[1].thickness, 0);
  EXPECT_EQ(bars[1].length, 45);
}

TEST(ContainerLayoutRules, MinimumSize) {
  std::vector<ContainedBar> bars = {Contained(100, 50, 30, 20), Contained(80, 60, 25, 15),
                                    Contained(90, 40, 40, 35)};
  const ContainerLayout l = CollectContainerRows({kBr, 0, 1, kBr, 2, kBr}, bars);
  EXPECT_EQ(ContainerMinSize(l, true), (IntSize{50, 55}));
  EXPECT_EQ(ContainerMinSize(l, false), (IntSize{55, 55}));  // vertical rows: both ways
}

TEST(ContainerLayoutRules, Collapse) {
  EXPECT_EQ(DecideContainerCollapse({kBr}), ContainerCollapse::kEmpty);
  EXPECT_EQ(DecideContainerCollapse({kBr, kPh, kBr, kPh, kBr}), ContainerCollapse::kEmpty);
  EXPECT_EQ(DecideContainerCollapse({kBr, 3, kBr}), ContainerCollapse::kSingle);
  EXPECT_EQ(DecideContainerCollapse({kBr, 3, kPh, kBr}), ContainerCollapse::kKeep);
  EXPECT_EQ(DecideContainerCollapse({kBr, 3, kBr, 4, kBr}), ContainerCollapse::kKeep);

  DockedSizes s;
  TakeContainerSize(s, 300, 120, true);
  EXPECT_EQ(s.horzLength, 300);
  EXPECT_EQ(s.horzThickness, 120);
  TakeContainerSize(s, 200, 500, false);
  EXPECT_EQ(s.vertThickness, 200);
  EXPECT_EQ(s.vertLength, 500);
}

TEST(ContainerLayoutRules, DockingBesideSplitsTheTarget) {
  // Left of a 201-wide target: the new bar first with MulDiv's rounding, the target the rest.
  BesideSplit s = SplitBeside({0, 0, 201, 300}, DockSide::kLeft, 50);
  EXPECT_TRUE(s.newFirst);
  EXPECT_FALSE(s.stacked);
  EXPECT_EQ(s.newBar, (IntRect{0, 0, 101, 300}));
  EXPECT_EQ(s.target, (IntRect{101, 0, 201, 300}));
  s = SplitBeside({0, 0, 200, 300}, DockSide::kBottom, 50);
  EXPECT_FALSE(s.newFirst);
  EXPECT_TRUE(s.stacked);
  EXPECT_EQ(s.target, (IntRect{0, 0, 200, 150}));
  EXPECT_EQ(s.newBar, (IntRect{0, 150, 200, 300}));
  s = SplitBeside({10, 10, 10, 10}, DockSide::kTop, 50);  // zero-sized: nothing negative
  EXPECT_EQ(s.newBar.height(), 0);
  EXPECT_EQ(s.target.height(), 0);
}

}  // namespace
}  // namespace kv::toolkit
