/*
 * Checks how resizable bars share the length and thickness of a docked row. A dock site is a list
 * of entries, indices into a vector of bars with kRowBreak between the rows; fitting a row edits
 * both the list and the lengths. The other rules work on the same bars: giving a hidden bar its
 * pixels back, expanding one bar, and applying drags of the splitters between rows or inside a
 * row. Minimum lengths bound what a bar can be made to give up.
 */
#include "toolkit/bars/rules/ResizableRowRules.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kv::toolkit {
namespace {

// Short name for the row break, so that the entry lists in the table stay readable. A list starts
// and ends with one.
constexpr int N = kRowBreak;

RowBar Resizable(int length, int minLength, int thickness = 150) {
  RowBar b;
  b.length = length;
  b.minLength = minLength;
  b.thickness = thickness;
  return b;
}

// Leaves length at its default, which is why the expected lengths below show 0 for such a bar: its
// room in the row comes from windowLength.
RowBar Fixed(int windowLength) {
  RowBar b;
  b.resizable = false;
  b.windowLength = windowLength;
  return b;
}

std::vector<int> Lengths(const std::vector<RowBar>& bars) {
  std::vector<int> out;
  for (const RowBar& b : bars) out.push_back(b.length);
  return out;
}

TEST(ResizableRowRules, RowFittingTable) {
  struct Case {
    const char* name;
    std::vector<int> entries;
    std::vector<RowBar> bars;
    int self, avail, border;
    RowFitKind kind;
    std::vector<int> wantEntries;
    std::vector<int> wantLengths;
  };
  // Fitting first looks at how many bars the row can hold by their minimums, then spreads the
  // difference. In the first case 60 + 60 exceeds 100, so a break goes in before bar 1, which
  // keeps its 80 while bar 0 takes the whole 100. In the second, 361 - 300 = 61 pixels go round
  // three bars: 20 for each and the odd one to the first, giving 121, 120, 120. With minimums of
  // 50 in 120, two bars fit and the third would need 150, so it moves on.
  const Case cases[] = {
      {"two of minimum 60 in 100: a null before the second",
       {N, 0, 1, N},
       {Resizable(80, 60), Resizable(80, 60)},
       0,
       100,
       2,
       RowFitKind::kFitted,
       {N, 0, N, 1, N},
       {100, 80}},
      {"three of 100 (minimum 40) in 361 spread one pixel at a time in row order",
       {N, 0, 1, 2, N},
       {Resizable(100, 40), Resizable(100, 40), Resizable(100, 40)},
       0,
       361,
       2,
       RowFitKind::kFitted,
       {N, 0, 1, 2, N},
       {121, 120, 120}},
      {"the second resizable bar leaves the row to the first",
       {N, 0, 1, N},
       {Resizable(100, 40), Resizable(100, 40)},
       1,
       361,
       2,
       RowFitKind::kNotFirstResizable,
       {N, 0, 1, N},
       {100, 100}},
      {"alone in its row: the whole length",
       {N, 0, N, 1, N},
       {Resizable(100, 40), Resizable(100, 40)},
       0,
       500,
       2,
       RowFitKind::kAlone,
       {N, 0, N, 1, N},
       {500, 100}},
      {"alone in a row shorter than its minimum: the minimum",
       {N, 0, N},
       {Resizable(100, 40)},
       0,
       3,
       2,
       RowFitKind::kAlone,
       {N, 0, N},
       {40}},
      {"a fixed bar's window length is taken off the length first",
       {N, 0, 1, 2, N},
       {Fixed(100), Resizable(100, 40), Resizable(100, 40)},
       1,
       300,
       2,
       RowFitKind::kFitted,
       {N, 0, 1, 2, N},
       {0, 100, 100}},
      {"shrinking stops at the minimums",
       {N, 0, 1, N},
       {Resizable(300, 40), Resizable(300, 40)},
       0,
       100,
       2,
       RowFitKind::kFitted,
       {N, 0, 1, N},
       {50, 50}},
      {"a later bar that does not fit starts the next row",
       {N, 0, 1, 2, N},
       {Resizable(60, 50), Resizable(60, 50), Resizable(60, 50)},
       0,
       120,
       2,
       RowFitKind::kFitted,
       {N, 0, 1, N, 2, N},
       {60, 60, 60}},
      {"placeholders and hidden bars take no part",
       {N, 0, -7, 1, 2, N},
       {Resizable(100, 40), Resizable(100, 40), Resizable(100, 40)},
       0,
       300,
       2,
       RowFitKind::kFitted,
       {N, 0, -7, 1, 2, N},
       {150, 150, 100}},
  };
  // Copied by value, because the fitting edits entries and bars in place while the table is const.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    // The case is recognised by the word "hidden" in its name, so renaming it would leave bar 2
    // visible and change the result. Hidden, it keeps its 100 while the other two share 300.
    if (std::string(c.name).find("hidden") != std::string::npos) c.bars[2].visible = false;
    const RowFitResult r = FitResizableRow(c.entries, c.bars, c.self, c.avail, c.border);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(c.entries, c.wantEntries);
    EXPECT_EQ(Lengths(c.bars), c.wantLengths);
  }
}

TEST(ResizableRowRules, SpreadingTakesTheRowThicknessAndStopsAtItsBound) {
  std::vector<RowBar> bars{Resizable(100, 40, 150), Resizable(100, 40, 90)};
  std::vector<int> entries{N, 0, 1, N};
  FitResizableRow(entries, bars, 0, 202, 2);
  EXPECT_EQ(bars[0].thickness, 150);
  // The thinner bar is raised from 90 to the 150 of the thickest one, so the row has a single
  // thickness.
  EXPECT_EQ(bars[1].thickness, 150);
  EXPECT_EQ(Lengths(bars), (std::vector<int>{101, 101}));

  // A difference far beyond what the bars can give ends with every bar at its minimum.
  std::vector<RowBar> big{Resizable(32767, 40), Resizable(32767, 40)};
  const std::vector<int> row{0, 1};
  // The return value is the part that could not be spread. Both bars give 32767 - 40 = 32727,
  // together 65454, so -4546 of the -70000 is left over.
  EXPECT_EQ(SpreadRowLength(big, row, -70000, 150), -70000 + 2 * (32767 - 40));
  EXPECT_EQ(Lengths(big), (std::vector<int>{40, 40}));
  // Nothing at all to spread leaves the row untouched.
  EXPECT_EQ(SpreadRowLength(big, row, 0, 7), 0);
  EXPECT_EQ(big[0].thickness, 150);
}

TEST(ResizableRowRules, AHiddenBarGetsItsLengthBackPixelByPixel) {
  // Three bars share 361 pixels; the middle one is hidden, the row fitted without it, then it
  // comes back and takes its 120 pixels from the other two, one pixel at a time.
  std::vector<RowBar> bars{Resizable(100, 40), Resizable(100, 40), Resizable(100, 40)};
  std::vector<int> entries{N, 0, 1, 2, N};
  FitResizableRow(entries, bars, 0, 361, 2);
  // Stops the test on failure, since the pending length read next and the final comparison both
  // rest on these numbers.
  ASSERT_EQ(Lengths(bars), (std::vector<int>{121, 120, 120}));
  // The hidden bar's own length field still holds its share, but it is saved here because it is
  // the amount to be taken back.
  const int pending = bars[1].length;
  bars[1].visible = false;
  FitResizableRow(entries, bars, 0, 361, 2);
  // The two visible bars had 241 pixels together and gain 120, which is 60 for each.
  EXPECT_EQ(bars[0].length + bars[2].length, 361);
  bars[1].visible = true;
  // Lists the bars that give pixels, without the returning one. Each gives 60 again, which
  // restores the starting lengths exactly.
  EXPECT_EQ(TakeBackPendingLength(bars, {0, 2}, pending), pending);
  EXPECT_EQ(Lengths(bars), (std::vector<int>{121, 120, 120}));
}

TEST(ResizableRowRules, TakingBackStopsWhenTheOthersAreAtTheirMinimum) {
  std::vector<RowBar> bars{Resizable(45, 40), Resizable(100, 40), Resizable(42, 40)};
  // Bar 0 can spare 5 pixels and bar 2 only 2, so 7 of the 100 are returned. The length of bar 1
  // is not raised here; the caller learns from the result how much was really freed.
  EXPECT_EQ(TakeBackPendingLength(bars, {0, 2}, 100), 7);
  EXPECT_EQ(Lengths(bars), (std::vector<int>{40, 100, 40}));
}

TEST(ResizableRowRules, ExpandingTakesEverythingAboveTheOthersMinimums) {
  std::vector<RowBar> bars{Resizable(100, 40), Resizable(50, 40), Resizable(80, 30)};
  // Bar 0 gives 60 and bar 2 gives 50, so bar 1 grows from 50 to 160 and the row's total of 230 is
  // unchanged.
  ExpandInRow(bars, {0, 1, 2}, 1);
  EXPECT_EQ(Lengths(bars), (std::vector<int>{40, 160, 30}));
}

TEST(ResizableRowRules, RowSplitter) {
  // A top row 150 thick whose splitter (4 high, half 2) is dragged 40 pixels down.
  EXPECT_EQ(RowSplitterThickness(148 + 40, 2, 150, 30, 1000, true), 190);
  // The bottom row measures from its far edge: 40 pixels up makes it 40 thicker.
  EXPECT_EQ(RowSplitterThickness(2 - 40, 2, 150, 30, 1000, false), 190);
  // Never below twice the minimum, never above the frame's room, nothing without room.
  EXPECT_EQ(RowSplitterThickness(-500, 2, 150, 30, 1000, true), 60);
  EXPECT_EQ(RowSplitterThickness(5000, 2, 150, 30, 400, true), 400);
  EXPECT_EQ(RowSplitterThickness(5000, 2, 150, 30, 0, true), 150);

  std::vector<RowBar> bars{Resizable(100, 40, 150), Resizable(100, 40, 150), Resizable(100, 40, 120),
                           Fixed(30)};
  // The dragged row grows from 150 to 190, and the 40 pixels come off the resizable bar of the
  // neighbouring row: 120 - 40 = 80.
  ApplyRowSplitter(bars, {0, 1}, {2, 3}, 190);
  EXPECT_EQ(bars[0].thickness, 190);
  EXPECT_EQ(bars[1].thickness, 190);
  EXPECT_EQ(bars[2].thickness, 80);
  EXPECT_EQ(bars[3].thickness, 0);  // not resizable: not touched
  // A neighbour never goes below nothing.
  ApplyRowSplitter(bars, {0}, {2}, 400);
  EXPECT_EQ(bars[2].thickness, 0);
}

TEST(ResizableRowRules, InRowSplitterDrop) {
  struct Case {
    const char* name;
    int self, neighbour, delta;
    std::vector<int> want;
  };
  // A negative delta makes the dragged bar longer and the neighbour shorter. For -80 the neighbour
  // could give only 60 before its minimum of 40, so the bar ends at 160 and not at 180.
  const Case cases[] = {
      {"next splitter 30 to the right", 0, 1, -30, {130, 70, 100}},
      {"next splitter 30 to the left", 0, 1, 30, {70, 130, 100}},
      {"the neighbour stops at its minimum; the missing pixels stay with the dragged bar",
       0,
       1,
       -80,
       {160, 40, 100}},
      {"the bar itself stops at its minimum", 1, 2, 90, {100, 40, 190}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RowBar> bars{Resizable(100, 40), Resizable(100, 40), Resizable(100, 40)};
    ApplyInRowSplitter(bars, c.self, c.neighbour, c.delta);
    EXPECT_EQ(Lengths(bars), c.want);
  }
  // The splitter position plus half its width gives the new length, 130 + 2. With the last flag
  // false the bar grows towards lower coordinates: 100 + 30 + 2 = 132.
  EXPECT_EQ(InRowSplitterLength(130, 2, 100, 40, true), 132);
  EXPECT_EQ(InRowSplitterLength(10, 2, 100, 40, true), 40);
  EXPECT_EQ(InRowSplitterLength(-30, 2, 100, 40, false), 132);
}

TEST(ResizableRowRules, InRowTrackerLimits) {
  // The bar spans 100..200 of a dock bar 0..500; later bars need 150, earlier ones 100.
  const TrackerRange next = InRowTrackerRange(true, 100, 200, 40, 0, 500, 150, 100);
  // The bar keeps its minimum, 100 + 40, and the later bars keep theirs, 500 - 150 = 350.
  EXPECT_EQ(next.low, 140);
  EXPECT_EQ(next.high, 350);
  const TrackerRange prev = InRowTrackerRange(false, 100, 200, 40, 0, 500, 150, 60);
  EXPECT_EQ(prev.low, 60);
  // Mirrored limits: room of 60 for the earlier bars at the low end, and 200 - 40 at the high end.
  EXPECT_EQ(prev.high, 160);
  // A dock bar too short for the row: the range collapses instead of inverting.
  const TrackerRange tight = InRowTrackerRange(true, 100, 200, 40, 0, 120, 150, 0);
  // Unchecked, the low end would be 140 and the high end 120 - 150 = -30.
  EXPECT_EQ(tight.low, tight.high);
}

TEST(ResizableRowRules, DockedLengthLeftIsNeverBelowThree) {
  // The first length wins while it is positive; otherwise the second is used, and 3 is the floor
  // when neither helps.
  EXPECT_EQ(DockedLengthLeft(300, 500), 300);
  EXPECT_EQ(DockedLengthLeft(0, 500), 500);
  EXPECT_EQ(DockedLengthLeft(0, 0), 3);
  EXPECT_EQ(DockedLengthLeft(-5, -9), 3);
}

TEST(ResizableRowRules, HugeAndTinyLengthsEndWithoutNegativeSizes) {
  for (int avail : {0, 1, 3, 32767}) {
    SCOPED_TRACE(avail);
    std::vector<RowBar> bars{Resizable(32767, 40), Resizable(32767, 40), Resizable(1, 40)};
    std::vector<int> entries{N, 0, 1, 2, N};
    FitResizableRow(entries, bars, 0, avail, 2);
    for (const RowBar& b : bars) {
      EXPECT_GT(b.length, 0);
      EXPECT_GE(b.thickness, 0);
    }
    // The minimum is checked for bar 0 alone, the one being fitted. A bar pushed into another row
    // keeps its length, so the last one may stay at 1, below its minimum of 40.
    EXPECT_GE(bars[0].length, bars[0].minLength);
    for (int start : RowStarts(bars, {0, 1, 2})) EXPECT_GE(start, 0);
  }
}

}  // namespace
}  // namespace kv::toolkit
