/*
 * Checks LayoutTipBalloon with fixed numbers: the size of the box, the places of pointer, text and
 * icon, and the flips near the screen's left and top edges. Box, pointer and text positions are
 * relative to the balloon's window, so a test adds window.left or window.top to get a screen
 * position.
 */
#include "toolkit/controls/rules/TipBalloonRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

const IntRect kScreen{0, 0, 1280, 1000};

TEST(TipBalloonRules, PointerBelowTheRightEndPointsAtTheTarget) {
  const TipBalloon t = LayoutTipBalloon(100, 13, 16, 16, {500, 400, 650, 422}, kScreen);
  EXPECT_EQ(t.boxWidth, 100 + 24 + 21);
  EXPECT_EQ(t.boxHeight, 33);
  EXPECT_FALSE(t.pointerLeft);
  EXPECT_FALSE(t.below);
  // The pointer's tip lands on the target point (left + 6, top + 6).
  EXPECT_EQ(t.window.left + t.pointer[1].x, 506);
  EXPECT_EQ(t.window.top + t.pointer[1].y, 406);
  EXPECT_EQ(t.pointer[0], (IntPoint{t.boxWidth - 12, 23}));
  EXPECT_EQ(t.window.height(), 33 + 25);
  EXPECT_EQ(t.text, (IntPoint{16 + 17, 10}));
  EXPECT_EQ(t.icon, (IntPoint{12, 10}));
}

TEST(TipBalloonRules, FlipsNearTheLeftAndTopEdges) {
  // An item starting at x 10 turns the pointer to the left, and one starting at y 10 puts the
  // balloon below; the third case needs both at once.
  struct Case {
    IntRect target;
    bool left, below;
  } cases[] = {
      {{10, 400, 160, 422}, true, false},
      {{500, 10, 650, 32}, false, true},
      {{10, 10, 160, 32}, true, true},
  };
  for (const auto& c : cases) {
    const TipBalloon t = LayoutTipBalloon(100, 13, 0, 0, c.target, kScreen);
    EXPECT_EQ(t.pointerLeft, c.left) << c.target.left << "," << c.target.top;
    EXPECT_EQ(t.below, c.below) << c.target.left << "," << c.target.top;
    if (c.left) {
      EXPECT_EQ(t.pointer[1].x, 12);
      EXPECT_GE(t.window.left, kScreen.left);
    }
    if (c.below) {
      EXPECT_EQ(t.pointer[1].y, 10);  // the pointer goes up from the box
      EXPECT_EQ(t.box.top, 25);
      EXPECT_EQ(t.text.y, 35);
      EXPECT_GT(t.window.top, c.target.top);  // the balloon hangs below the item
    }
  }
}

}  // namespace
}  // namespace kv::toolkit
