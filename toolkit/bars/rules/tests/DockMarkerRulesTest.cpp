#include "toolkit/bars/rules/DockMarkerRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

TEST(DockMarkerRules, ModesAndGroups) {
  struct Case {
    int kind, bar, window, none;
  } cases[] = {{0, 22, 18, 14}, {1, 23, 19, 15}, {2, 24, 20, 16}, {3, 25, 21, 17},
               {8, 26, 0, 0},   {4, 0, 0, 0},    {-1, 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(MarkerTrackingMode(c.kind, MarkerTarget::kBar), c.bar) << c.kind;
    EXPECT_EQ(MarkerTrackingMode(c.kind, MarkerTarget::kWindow), c.window) << c.kind;
    EXPECT_EQ(MarkerTrackingMode(c.kind, MarkerTarget::kNone), c.none) << c.kind;
    EXPECT_EQ(IsKnownMarkerKind(c.kind), c.bar != 0) << c.kind;
  }
  EXPECT_EQ(InnerMarkerGroup(true, true, false, false), 7);    // a pair that only tabs
  EXPECT_EQ(InnerMarkerGroup(true, false, true, false), 7);    // side by side only
  EXPECT_EQ(InnerMarkerGroup(true, false, false, false), -1);  // neither: no inner markers
  EXPECT_EQ(InnerMarkerGroup(false, false, false, true), 6);   // the view
  EXPECT_EQ(InnerMarkerGroup(false, false, false, false), 7);  // another window
}

TEST(DockMarkerRules, HighlightRectangles) {
  IntRect out;
  const IntRect bar{100, 100, 301, 201};
  struct Case {
    int kind;
    IntRect bar, other;
  } cases[] = {
      {0, {100, 100, 301, 150}, {100, 100, 301, 140}},
      {1, {100, 151, 301, 201}, {100, 161, 301, 201}},
      {2, {100, 100, 200, 201}, {100, 100, 130, 201}},
      {3, {201, 100, 301, 201}, {271, 100, 301, 201}},
      {8, bar, bar},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(MarkerHighlightRect(c.kind, bar, MarkerTarget::kBar, 40, 12, out));
    EXPECT_EQ(out, c.bar) << c.kind;
    ASSERT_TRUE(MarkerHighlightRect(c.kind, bar, MarkerTarget::kWindow, 40, 12, out));
    EXPECT_EQ(out, c.other) << c.kind;  // the dragged bar's thickness, at least 30
  }
  EXPECT_FALSE(MarkerHighlightRect(5, bar, MarkerTarget::kBar, 40, 40, out));

  // The top outer marker: a band at least 30 high along the free area between the markers.
  const std::vector<IntRect> outer = {
      {390, 40, 420, 70}, {390, 530, 420, 560}, {10, 290, 40, 320}, {770, 290, 800, 320}};
  IntRect area;
  ASSERT_TRUE(OuterHighlightArea(outer, area));
  EXPECT_EQ(area, (IntRect{10, 40, 800, 560}));
  ASSERT_TRUE(MarkerHighlightRect(0, area, MarkerTarget::kNone, 24, 0, out));
  EXPECT_EQ(out, (IntRect{10, 40, 800, 70}));
  EXPECT_FALSE(OuterHighlightArea({outer[0], outer[1], outer[2]}, area));
}

TEST(DockMarkerRules, CentreHighlightTab) {
  // A 30-pixel target: a 15-pixel tab.
  HighlightShape s = HighlightTabShape(8, 200, 30, false);
  ASSERT_TRUE(s.tab);
  EXPECT_EQ(s.body, (IntRect{0, 0, 200, 15}));
  EXPECT_EQ(s.tabRect, (IntRect{8, 15, 44, 30}));
  s = HighlightTabShape(8, 200, 30, true);  // at the right under right to left
  EXPECT_EQ(s.tabRect, (IntRect{156, 15, 192, 30}));
  s = HighlightTabShape(8, 200, 100, false);
  EXPECT_EQ(s.tabRect, (IntRect{8, 82, 44, 100}));
  s = HighlightTabShape(8, 30, 100, false);  // narrower than the tab: half the way to the edge
  EXPECT_EQ(s.tabRect, (IntRect{8, 82, 19, 100}));
  EXPECT_FALSE(HighlightTabShape(0, 200, 100, false).tab);
  EXPECT_FALSE(HighlightTabShape(8, 0, 0, false).tab);
}

}  // namespace
}  // namespace kv::toolkit
