/*
 * Checks the push button's rules on plain values, without a window: text alignment from style
 * bits, the part under a point, the press and hover state machine, and the type predicates. The
 * tracking tests drive one ButtonTrack through down, move, up and lost calls, and each step relies
 * on the state the earlier ones left.
 */
#include "toolkit/controls/rules/ButtonRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

TEST(ButtonRules, CaptionAlignment) {
  struct Case {
    uint32_t style;
    int alignment;
  };
  // Bits 0x300 decide when set: 0x100 gives 4, 0x200 gives 6, both give 5. Otherwise the low bits
  // choose, as 0x2 gives 4.
  const Case cases[] = {
      {0x0, 5}, {0x1, 5},         {0x300, 5},        {0x100, 4}, {0x200, 6}, {0x2 | 0x300, 5},
      {0x2, 4}, {0x3 | 0x200, 6}, {0x4 | 0x1000, 5}, {0xB, 5},   {0x8, 5},   {0x9 | 0x100, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(ButtonTextAlignment(c.style), c.alignment) << std::hex << c.style;
}

TEST(ButtonRules, PartsOfPlainAndSplitButtons) {
  const IntRect client{0, 0, 100, 24};
  struct Case {
    bool split;
    int x, y;
    bool onButton;
    int part;
  };
  // The drop-down part starts at 100 - 18 = 82, so 81 is still the main part. The right edge is
  // exclusive: 100 hits nothing.
  const Case cases[] = {
      {false, 95, 5, true, 1}, {false, 5, 5, false, 0}, {true, 5, 5, true, 1},   {true, 81, 5, true, 1},
      {true, 82, 5, true, 2},  {true, 99, 23, true, 2}, {true, 100, 5, true, 0}, {true, 5, -1, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ButtonPartAt(client, c.split, 18, c.x, c.y, c.onButton), c.part) << c.split << " " << c.x;
  // A drop-down part wider than the button leaves no main part.
  EXPECT_EQ(ButtonPartAt({0, 0, 10, 10}, true, 18, 5, 5, true), 2);
}

TEST(ButtonRules, APressOnOnePartReleasedOnTheOtherIsNoClick) {
  ButtonTrack t;
  ButtonTrackDown(t, 1);
  ButtonTrackMove(t, 2, true, true);
  EXPECT_FALSE(ButtonTrackUp(t, 2));
  ButtonTrackDown(t, 2);
  EXPECT_TRUE(ButtonTrackUp(t, 2));
  EXPECT_FALSE(t.capture || t.hover || t.pressed || t.tracking);
}

TEST(ButtonRules, MovingOutOfAPressedButtonAndBack) {
  ButtonTrack t;
  EXPECT_TRUE(ButtonTrackDown(t, 1));
  EXPECT_TRUE(t.pressed && t.hover && t.capture);
  EXPECT_TRUE(ButtonTrackMove(t, 0, true, true));
  EXPECT_FALSE(t.hover || t.pressed);
  EXPECT_TRUE(t.capture);  // still tracking: the release must come here
  // The result reports a change of state, so repeating the same move returns false.
  EXPECT_FALSE(ButtonTrackMove(t, 0, true, true));
  EXPECT_TRUE(ButtonTrackMove(t, 1, true, true));
  EXPECT_TRUE(t.hover && t.pressed);
  EXPECT_TRUE(ButtonTrackUp(t, 1));
}

TEST(ButtonRules, HoverWithoutPressAndLostCapture) {
  ButtonTrack t;
  EXPECT_TRUE(ButtonTrackMove(t, 1, false, true));
  // Hovering alone takes the capture, and leaving gives it back.
  EXPECT_TRUE(t.hover && !t.pressed && t.capture);
  EXPECT_FALSE(ButtonTrackMove(t, 1, false, true));
  EXPECT_TRUE(ButtonTrackMove(t, 0, false, true));
  EXPECT_FALSE(t.capture);
  // An unrelated active window shows no hover.
  EXPECT_FALSE(ButtonTrackMove(t, 1, false, false));
  // A press that loses the capture ends: the release that follows is no click.
  ButtonTrackDown(t, 1);
  ButtonTrackLost(t);
  EXPECT_FALSE(t.capture || t.pressed || t.tracking);
  EXPECT_FALSE(ButtonTrackUp(t, 1));
  // A press on part 0, outside the button, starts nothing.
  EXPECT_FALSE(ButtonTrackDown(t, 0));
}

TEST(ButtonRules, ButtonTypes) {
  for (int type : {2, 3, 4, 5, 6, 9}) EXPECT_TRUE(IsCheckButtonType(type)) << type;
  for (int type : {0, 1, 7, 8, 11}) EXPECT_FALSE(IsCheckButtonType(type)) << type;
  // Types 4 and 9 are in both groups; 2 is a check type only.
  EXPECT_TRUE(IsRadioButtonType(4));
  EXPECT_TRUE(IsRadioButtonType(9));
  EXPECT_FALSE(IsRadioButtonType(2));
  for (int type : {0, 1, 8, 11}) EXPECT_TRUE(IsPushButtonType(type)) << type;
}

}  // namespace
}  // namespace kv::toolkit
