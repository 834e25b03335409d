#include <gtest/gtest.h>

#include <vector>

#include "book/output/PrintRasterAreas.h"

// Failure messages show the rectangles (found by argument lookup in PrintRect's namespace).
static void PrintTo(const PrintRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

std::vector<PrintRect> merged(std::vector<PrintRect> areas) {
  MergePrintRasterAreas(&areas);
  return areas;
}

TEST(PrintRasterAreas, TheDivisorKeepsPatchesAtOrBelow400Dpi) {
  struct Case {
    int dpi, divisor;
  } cases[] = {{1200, 3}, {600, 2}, {300, 1}, {400, 1}, {401, 2}, {72, 1}, {2400, 6}, {2401, 6}, {0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(PrintRasterDivisor(c.dpi), c.divisor) << c.dpi;
    EXPECT_LE(c.dpi / c.divisor, 400) << c.dpi;
  }
}

TEST(PrintRasterAreas, ContainingAreasMergeOthersStay) {
  const PrintRect a = {0, 0, 100, 100}, b = {10, 10, 20, 20}, c = {200, 200, 300, 300};
  const PrintRect overlap = {50, 50, 150, 150}, whole = {0, 0, 300, 300};
  // A group is listed as its bounds, then its members in list order.
  EXPECT_EQ(merged({a, b, c}), (std::vector<PrintRect>{a, a, b, c}));
  EXPECT_EQ(merged({b, a}), (std::vector<PrintRect>{a, b, a}));
  // Overlapping areas that do not contain one another stay apart.
  EXPECT_EQ(merged({a, overlap}), (std::vector<PrintRect>{a, overlap}));
  // A merge that grows a group's bounds lets it take in more on the next pass.
  EXPECT_EQ(merged({b, c, whole}), (std::vector<PrintRect>{whole, b, whole, c}));
  EXPECT_EQ(merged({a}), (std::vector<PrintRect>{a}));
  EXPECT_TRUE(merged({}).empty());
}

TEST(PrintRasterAreas, NineOrMoreGroupsAreServedFromTheirUnion) {
  for (int count : {8, 9, 600}) {
    std::vector<PrintRect> areas;
    for (int i = 0; i < count; ++i) areas.push_back({i * 20, 5, i * 20 + 10, 15});
    std::vector<PrintRect> out = merged(areas);
    if (count < 9) {
      EXPECT_EQ(out, areas);
      EXPECT_EQ(PlanPrintPatches(out).size(), (size_t)count);
    } else {
      ASSERT_EQ(out.size(), areas.size() + 1) << count;
      EXPECT_EQ(out[0], (PrintRect{0, 5, (count - 1) * 20 + 10, 15}));
      EXPECT_EQ(std::vector<PrintRect>(out.begin() + 1, out.end()), areas);
      // One render draws every area.
      std::vector<PrintPatch> plan = PlanPrintPatches(out);
      ASSERT_EQ(plan.size(), 1u);
      EXPECT_EQ(plan[0].parts.size(), (size_t)count);
    }
  }
}

TEST(PrintRasterAreas, EachEnclosingAreaIsRenderedOnce) {
  const PrintRect outer = {0, 0, 100, 100}, inner = {10, 10, 50, 50}, innermost = {20, 20, 30, 30},
                  apart = {200, 0, 300, 100}, nested = {210, 10, 220, 20};
  std::vector<PrintRect> list = merged({outer, inner, innermost, apart, nested});
  std::vector<PrintPatch> plan = PlanPrintPatches(list);
  // Two enclosing areas, two bitmaps. Inside the first, the outer area is drawn and what lies
  // within it only counted; the second draws its members.
  ASSERT_EQ(plan.size(), 2u);
  ASSERT_EQ(plan[0].parts.size(), 1u);
  EXPECT_EQ(list[(size_t)plan[0].parts[0]], outer);
  ASSERT_EQ(plan[1].parts.size(), 1u);
  EXPECT_EQ(list[(size_t)plan[1].area], apart);
  EXPECT_EQ(list[(size_t)plan[1].parts[0]], apart);
  // An area alone is drawn whole.
  plan = PlanPrintPatches({outer, apart});
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_TRUE(plan[0].parts.empty() && plan[1].parts.empty());
}

TEST(PrintRasterAreas, SlicesAreGrownByOneDotAtTheDivisor) {
  PrintRect slice = PrintSliceOf({30, 60, 91, 120}, 3);
  EXPECT_EQ(slice, (PrintRect{9, 19, 31, 41}));
  EXPECT_EQ(PrintSliceTarget(slice, 3), (PrintRect{27, 57, 93, 123}));
  EXPECT_EQ(PrintSliceOf({30, 60, 91, 120}, 1), (PrintRect{29, 59, 92, 121}));
}

TEST(PrintRasterAreas, ASliceThatNeverRendersStopsBelowOneDpi) {
  int tries = 0;
  EXPECT_EQ(RenderPrintSlice(1200, 3, [&](int) { return ++tries, false; }), 0);
  EXPECT_EQ(tries, 1200 - 3 + 1);
  // A slice that renders at a lower resolution keeps that divisor.
  EXPECT_EQ(RenderPrintSlice(1200, 3, [](int d) { return d >= 5; }), 5);
  EXPECT_EQ(RenderPrintSlice(0.5F, 1, [](int) { return true; }), 0);
}

}  // namespace
