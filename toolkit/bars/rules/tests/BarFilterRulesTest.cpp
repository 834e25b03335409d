/*
 * Pins how a bar filter mask is read: whether it has a bit in each required group, whether it
 * carries point or hit-test bits, and whether a bar's facts pass it. The tests share no state and
 * call the rules with literal masks, so they can run in any order.
 */
#include "toolkit/bars/rules/BarFilterRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

TEST(BarFilterRules, AMaskLackingAGroupFindsNothingPointBitsOrNot) {
  // Each mask has no bit in at least one of 0x0007, 0x0300 and 0x0C00. Adding 0x8000 to 0x0CFF
  // does not make up for the missing 0x0300.
  const uint32_t masks[] = {0x0FF8, 0x0CFF, 0x03FF, 0x0000, 0x8000 | 0x0CFF, 0xFFFFF000u, 0x0300 | 0x0C00};
  for (uint32_t m : masks) EXPECT_FALSE(BarMaskHasAllGroups(m)) << std::hex << m;
  // 0x0501 has one bit in each required group and none in 0x00F8, so the side bits are not
  // required here.
  const uint32_t full[] = {0x0FFF, 0x05FF, 0x8584, 0x857C, 0x0501};
  for (uint32_t m : full) EXPECT_TRUE(BarMaskHasAllGroups(m)) << std::hex << m;
}

TEST(BarFilterRules, PointAndHitTestBits) {
  EXPECT_FALSE(BarMaskHasPointBits(0x0FFF));
  EXPECT_TRUE(BarMaskHasPointBits(0x8584));
  EXPECT_TRUE(BarMaskHasPointBits(0x80000000u | 0x0FFF));
  EXPECT_FALSE(BarMaskHasPointBits(0x08000000));  // not a bit of the table
  EXPECT_FALSE(BarMaskHasHitTestBits(0x8584 | 0x10000));
  EXPECT_TRUE(BarMaskHasHitTestBits(0x20000));
  EXPECT_TRUE(BarHitCodeMatchesMask(0x80000000u, 1));
  EXPECT_FALSE(BarHitCodeMatchesMask(0x80000000u, 15));
  EXPECT_TRUE(BarHitCodeMatchesMask(0x200000, 15));
  // Two hit-test bits can never both match.
  EXPECT_FALSE(BarHitCodeMatchesMask(0x200000 | 0x40000, 15));
  // With no hit-test bit in the mask, the hit code does not restrict the match.
  EXPECT_TRUE(BarHitCodeMatchesMask(0x0FFF, 7));
}

TEST(BarFilterRules, GroupsTable) {
  BarFilterFacts dockedTop;
  dockedTop.visible = dockedTop.windowVisible = true;
  dockedTop.dockBarId = 0xE81B;
  // The variants start as copies of the docked bar, so a differing result comes from the few facts
  // changed.
  BarFilterFacts floating = dockedTop;
  floating.floating = true;
  BarFilterFacts fixedLeft = dockedTop;
  fixedLeft.fixed = true;
  fixedLeft.dockBarId = 0xE81C;
  BarFilterFacts minimizedInContainer = dockedTop;
  minimizedInContainer.minimizedOnRow = true;
  minimizedInContainer.dockBarId = 0xE81F;
  BarFilterFacts hidden = dockedTop;
  hidden.visible = hidden.windowVisible = false;

  struct Case {
    const char* name;
    uint32_t mask;
    const BarFilterFacts* facts;
    bool want;
  };
  // 0x857C and 0x8584 differ in the side bits: the first has 0x0078 and lacks 0x0080, which the
  // floating bar needs.
  const Case cases[] = {
      {"all bars", 0x0FFF, &dockedTop, true},
      {"docked, non-minimised, visible (drag tracking)", 0x857C, &dockedTop, true},
      {"a floating bar fails the docked mask", 0x857C, &floating, false},
      {"floating mask", 0x8584, &floating, true},
      {"a fixed bar needs 0x0001", 0x05FE, &fixedLeft, false},
      {"fixed bar docked left", 0x0521, &fixedLeft, true},
      {"left only excludes the top", 0x0525, &dockedTop, false},
      {"a container's id passes any side bit", 0x0512, &minimizedInContainer, true},
      {"a minimised bar needs 0x0002", 0x057C, &minimizedInContainer, false},
      {"hidden bars need 0x0200 and 0x0800", 0x05FF, &hidden, false},
      {"hidden bars", 0x0AFF, &hidden, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BarPassesMaskGroups(c.mask, *c.facts), c.want);
  }
}

}  // namespace
}  // namespace kv::toolkit
