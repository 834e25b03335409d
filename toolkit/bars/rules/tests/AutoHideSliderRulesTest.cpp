#include "toolkit/bars/rules/AutoHideSliderRules.h"

#include <gtest/gtest.h>

#include "toolkit/bars/rules/MiniFrameRules.h"

namespace kv::toolkit {
namespace {

TEST(AutoHideSliderRules, TheLimitStopsAtAreasThenDockBars) {
  SliderSideEdge sides[4];
  sides[0].dockBarVisible = true;  // a tool bar row at the top
  sides[0].dockBar = {0, 0, 800, 30};
  sides[2].areaVisible = true;  // the left auto-hide area, in front of the left dock bar
  sides[2].area = {0, 30, 24, 600};
  sides[2].dockBarVisible = true;
  sides[2].dockBar = {0, 30, 200, 600};
  const IntRect client{0, 0, 800, 600};
  EXPECT_EQ(SliderLimit(client, sides, false), (IntRect{24, 30, 800, 600}));
  EXPECT_EQ(SliderLimit(client, sides, true), (IntRect{800, 30, 24, 600}));
  EXPECT_TRUE(SliderCanShow({0, 0, 20, 20}));
  EXPECT_FALSE(SliderCanShow({0, 0, 800, 19}));  // a free area 19 pixels high shows nothing
}

TEST(AutoHideSliderRules, SizeAndPlace) {
  const IntRect limit{24, 30, 800, 600};
  EXPECT_EQ(SliderRect(limit, DockSide::kTop, 300, 5), (IntRect{24, 30, 800, 50}));  // 5 shows 20
  EXPECT_EQ(SliderRect(limit, DockSide::kBottom, 300, 5000), limit);                 // cut to the free area
  EXPECT_EQ(SliderRect(limit, DockSide::kLeft, 200, 0), (IntRect{24, 30, 224, 600}));
  EXPECT_EQ(SliderRect(limit, DockSide::kRight, 200, 0), (IntRect{600, 30, 800, 600}));
}

TEST(AutoHideSliderRules, InsetsHitTestAndResize) {
  EXPECT_EQ(SliderInsets(DockSide::kLeft, true, true, 18, 0), (IntRect{2, 20, 5, 2}));
  EXPECT_EQ(SliderInsets(DockSide::kBottom, true, false, 0, 18), (IntRect{20, 5, 2, 2}));
  EXPECT_EQ(SliderInsets(DockSide::kTop, false, true, 18, 18), (IntRect{2, 2, 2, 5}));

  const IntRect w{0, 0, 200, 600};
  EXPECT_EQ(SliderHitTest(DockSide::kLeft, w, {196, 300}), hit::kRight);
  EXPECT_EQ(SliderHitTest(DockSide::kLeft, w, {194, 300}), hit::kClient);
  EXPECT_EQ(SliderHitTest(DockSide::kTop, {0, 0, 800, 100}, {10, 95}), hit::kBottom);
  EXPECT_EQ(SliderHitTest(DockSide::kRight, {600, 0, 800, 600}, {604, 10}), hit::kLeft);
  EXPECT_EQ(SliderHitTest(DockSide::kBottom, {0, 500, 800, 600}, {10, 504}), hit::kTop);

  // The inner edge keeps 20 pixels from the limit both ways.
  const IntRect limit{24, 30, 800, 600};
  EXPECT_EQ(SliderResize({24, 30, 224, 600}, DockSide::kLeft, limit, {5000, 0}).right, 780);
  EXPECT_EQ(SliderResize({24, 30, 224, 600}, DockSide::kLeft, limit, {-5000, 0}).right, 44);
  EXPECT_EQ(SliderResize({24, 500, 800, 600}, DockSide::kBottom, limit, {0, 40}).top, 50);
  // A limit too small for two margins holds the edge at its low side.
  EXPECT_EQ(SliderResize({0, 0, 30, 30}, DockSide::kTop, {0, 0, 30, 30}, {0, 25}).bottom, 20);
  EXPECT_EQ(SliderStoredThickness(DockSide::kTop, {700, 120}, {2, 20, 2, 5}), 145);
  EXPECT_EQ(SliderStoredThickness(DockSide::kRight, {200, 500}, {5, 20, 2, 2}), 207);
}

TEST(AutoHideSliderRules, SlideFrames) {
  EXPECT_EQ(SlideOutExtents(600, 5), (std::vector<int>{0, 100, 200, 300, 400, 600}));
  EXPECT_EQ(SlideBackExtents(600, 5), (std::vector<int>{400, 300, 200, 100, 0}));
  EXPECT_TRUE(SlideOutExtents(600, 0).empty());
  EXPECT_TRUE(SliderAnimates(true, 5, 10, false));
  EXPECT_FALSE(SliderAnimates(true, 0, 10, false));
  EXPECT_FALSE(SliderAnimates(true, 5, 0, false));
  EXPECT_FALSE(SliderAnimates(true, 5, 10, true));
  EXPECT_FALSE(SliderAnimates(false, 5, 10, false));

  // Growing from the area's side, the content moving with the edge.
  const IntRect full{24, 30, 224, 600};
  SlideFrame f = SlideFrameAt(full, DockSide::kLeft, 100, {195, 550});
  EXPECT_EQ(f.slider, (IntRect{24, 30, 124, 600}));
  EXPECT_EQ(f.content, (IntPoint{-95, 0}));
  f = SlideFrameAt({24, 500, 800, 600}, DockSide::kBottom, 40, {770, 93});
  EXPECT_EQ(f.slider, (IntRect{24, 560, 800, 600}));
  EXPECT_EQ(f.content, (IntPoint{0, 0}));
  f = SlideFrameAt({24, 30, 800, 130}, DockSide::kTop, 40, {770, 93});
  EXPECT_EQ(f.content, (IntPoint{0, -53}));
}

TEST(AutoHideSliderRules, PacingAndTheHideDelay) {
  EXPECT_EQ(SlideFrameWaitMs(1000, 1003, 10), 7);
  EXPECT_EQ(SlideFrameWaitMs(1000, 1020, 10), 0);
  EXPECT_EQ(SlideFrameWaitMs(1000, 900, 10), 10);  // a clock that went back: one frame at most
  EXPECT_EQ(SlideFrameWaitMs(1000, 1000, 0), 0);
  EXPECT_TRUE(SliderStartsHideDelay(false, false, false, false));
  EXPECT_FALSE(SliderStartsHideDelay(true, false, false, false));  // focus inside never hides
  EXPECT_FALSE(SliderStartsHideDelay(false, true, false, false));
  EXPECT_FALSE(SliderStartsHideDelay(false, false, true, false));
  EXPECT_FALSE(SliderStartsHideDelay(false, false, false, true));
}

}  // namespace
}  // namespace kv::toolkit
