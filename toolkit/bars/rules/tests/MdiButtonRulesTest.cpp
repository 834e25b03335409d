/*
 * Checks the geometry and click rules of the caption buttons that a menu bar shows for an MDI
 * child, using plain rectangles and flags, so no window is needed. The flags decide which
 * sub-buttons exist, the flags and button size give the group's size, and the layout turns both
 * into rectangles. Hit testing reads those rectangles, and its result selects the click action and
 * the tip. The last test places the finished group at the far end of the bar.
 */
#include "toolkit/bars/rules/MdiButtonRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

TEST(MdiButtonRules, FlagsFollowTheChildsBoxesAndClose) {
  using namespace mdibtn;
  EXPECT_EQ(MdiCaptionFlags(true, true, true, false), kValid | kClose | kMaximize | kMinimizeRestore);
  EXPECT_EQ(MdiCaptionFlags(false, true, false, false), kValid | kMaximize);
  EXPECT_EQ(MdiCaptionFlags(true, true, true, true) & kHelp, kHelp);
  EXPECT_EQ(MdiCaptionFlags(true, false, true, true) & kHelp, 0u);  // help needs a maximise box
}

TEST(MdiButtonRules, GroupSizesAndSubButtons) {
  const IntSize b = MdiCaptionButtonSize(true, 16, 16, 0, 0);
  EXPECT_EQ(b, (IntSize{16, 16}));  // max(17, 18) - 2
  // The icon case gives a square: max(22 + 1, 20 + 2) - 2 = 21. Without an icon each given
  // dimension just loses 2.
  EXPECT_EQ(MdiCaptionButtonSize(true, 22, 20, 0, 0), (IntSize{21, 21}));
  EXPECT_EQ(MdiCaptionButtonSize(false, 0, 0, 18, 17), (IntSize{16, 15}));

  struct Case {
    unsigned flags;
    // A leading 2, then 16 + 2 per sub-button. kMinimizeRestore brings two of them, and kMaximize
    // beside it adds no third: 2 + 2 * 18 + 18 = 56 with close.
    int along;
  } cases[] = {
      {mdibtn::kValid | mdibtn::kMinimizeRestore | mdibtn::kMaximize | mdibtn::kClose, 2 * 16 + 6 + 18},
      {mdibtn::kValid | mdibtn::kMaximize, 2 + 18},
      {mdibtn::kValid | mdibtn::kMaximize | mdibtn::kHelp | mdibtn::kClose, 2 + 3 * 18},
      {mdibtn::kValid, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MdiCaptionGroupSize(c.flags, b, true), (IntSize{c.along, 18})) << c.flags;
    EXPECT_EQ(MdiCaptionGroupSize(c.flags, b, false), (IntSize{18, c.along})) << c.flags;
  }
  EXPECT_EQ(MdiCaptionButtonLayoutSize(0, {56, 18}, {23, 20}, true), (IntSize{1, 1}));  // no child
  // Along the bar the group keeps its 56; across it, 18 grows to the bar's 20.
  EXPECT_EQ(MdiCaptionButtonLayoutSize(mdibtn::kValid, {56, 18}, {23, 20}, true), (IntSize{56, 20}));
  EXPECT_EQ(MdiCaptionButtonLayoutSize(mdibtn::kValid, {18, 56}, {23, 20}, false), (IntSize{23, 56}));

  // Minimise, restore and close along a horizontal bar 20 high.
  const unsigned full = mdibtn::kValid | mdibtn::kMinimizeRestore | mdibtn::kMaximize | mdibtn::kClose;
  const MdiCaptionRects r = LayoutMdiCaptionRects(full, b, {100, 0, 156, 20}, true);
  // Starts 2 in from 100 and steps by 18; (20 - 16) / 2 = 2 centres it across.
  EXPECT_EQ(r.minimize, (IntRect{102, 2, 118, 18}));
  EXPECT_EQ(r.restore, (IntRect{120, 2, 136, 18}));
  EXPECT_EQ(r.close, (IntRect{138, 2, 154, 18}));
  // With kMinimizeRestore set, the restore rectangle stands in for the maximise one, so this stays
  // empty despite kMaximize.
  EXPECT_TRUE(IsEmpty(r.maximize));
  EXPECT_TRUE(IsEmpty(r.help));
  // Only a maximise box: one button, which restores the child.
  const MdiCaptionRects m =
      LayoutMdiCaptionRects(mdibtn::kValid | mdibtn::kMaximize, b, {0, 0, 20, 20}, true);
  EXPECT_EQ(m.maximize, (IntRect{2, 2, 18, 18}));
  EXPECT_EQ(HitMdiCaption(m, {10, 10}), MdiCaptionHit::kMaximize);
  EXPECT_TRUE(MdiCaptionClickAction(MdiCaptionHit::kMaximize).mdiRestore);
  // Vertical: stacked from the top, centred across.
  const MdiCaptionRects v = LayoutMdiCaptionRects(full, b, {0, 0, 23, 60}, false);
  // (23 - 16) / 2 truncates to 3; close, the third, starts at 2 + 2 * 18 = 38.
  EXPECT_EQ(v.minimize, (IntRect{3, 2, 19, 18}));
  EXPECT_EQ(v.close, (IntRect{3, 38, 19, 54}));
  // A bar rectangle of zero width yields no buttons, whatever the flags.
  EXPECT_TRUE(IsEmpty(LayoutMdiCaptionRects(full, b, {5, 5, 5, 20}, true).close));
}

TEST(MdiButtonRules, ClicksAndTips) {
  const IntSize b{16, 16};
  const unsigned full =
      mdibtn::kValid | mdibtn::kMinimizeRestore | mdibtn::kMaximize | mdibtn::kClose | mdibtn::kHelp;
  // Four sub-buttons fill 2 + 4 * 18 = 74, starting at 2, 20, 38 and 56; x = 19 falls between 18
  // and 20.
  const MdiCaptionRects r = LayoutMdiCaptionRects(full, b, {0, 0, 74, 20}, true);
  struct Case {
    int x;
    MdiCaptionHit hit;
    unsigned command;
    bool hides;
    unsigned tip;
  } cases[] = {
      {5, MdiCaptionHit::kHelp, 0xF180, false, 0xE145},
      {23, MdiCaptionHit::kMinimize, 0xF020, true, 0xEF02},
      {41, MdiCaptionHit::kRestore, 0xF120, true, 0xEF12},
      {59, MdiCaptionHit::kClose, 0xF060, false, 0xEF06},
      {19, MdiCaptionHit::kNone, 0, false, 0},  // the gap between two sub-buttons
  };
  for (const Case& c : cases) {
    const MdiCaptionHit hit = HitMdiCaption(r, {c.x, 10});
    EXPECT_EQ(hit, c.hit) << c.x;
    const MdiCaptionClick click = MdiCaptionClickAction(hit);
    EXPECT_EQ(click.sysCommand, c.command) << c.x;
    EXPECT_EQ(click.hideButtons, c.hides) << c.x;
    // Even kRestore works through its system command here; mdiRestore belongs to the lone maximise
    // button.
    EXPECT_FALSE(click.mdiRestore);
    EXPECT_EQ(MdiCaptionTipId(hit), c.tip);
  }
}

TEST(MdiButtonRules, DocumentButtonAndGroupPlacement) {
  EXPECT_EQ(MdiDocButtonSize(false, {}), (IntSize{19, 19}));  // a child without an icon
  EXPECT_EQ(MdiDocButtonSize(true, {20, 20}), (IntSize{23, 23}));

  const IntRect client{0, 0, 400, 22};
  // The group moves to the bar's far end.
  MdiGroupPlacement p = PlaceMdiCaptionGroup({200, 1, 256, 21}, nullptr, client, true);
  // Ends 1 short of the client edge: 400 - 1 = 399, and 399 - 56 = 343.
  EXPECT_EQ(p.group, (IntRect{343, 1, 399, 21}));
  // With a content-expand button after it the two change places: the expand button first.
  const IntRect expand{380, 1, 394, 21};
  p = PlaceMdiCaptionGroup({200, 1, 256, 21}, &expand, client, true);
  // The group takes over the expand button's right edge, 394 - 56 = 338; the expand button, 14
  // wide, then ends 1 before it, at 337.
  EXPECT_EQ(p.group, (IntRect{338, 1, 394, 21}));
  EXPECT_EQ(p.expand, (IntRect{323, 1, 337, 21}));
  // Vertical bars move along the height.
  p = PlaceMdiCaptionGroup({1, 50, 21, 106}, nullptr, {0, 0, 22, 300}, false);
  EXPECT_EQ(p.group, (IntRect{1, 243, 21, 299}));
}

}  // namespace
}  // namespace kv::toolkit
