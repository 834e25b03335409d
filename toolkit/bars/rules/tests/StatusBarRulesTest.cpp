/*
 * Checks the drawing and placement rules of a status bar: whether a pane shows text or a border,
 * how far the last pane stretches, where the size grip is and how it is hit, and the room for a
 * control inside a pane. Flags of the bar and styles of the single pane are passed separately, and
 * their combination decides.
 */
#include "toolkit/bars/rules/StatusBarRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

using namespace statusbar;

TEST(StatusBarRules, TextAndBorders) {
  EXPECT_TRUE(StatusPaneDrawsText(kDefaultFlags, 0, false));
  EXPECT_FALSE(StatusPaneDrawsText(kDefaultFlags, kPaneDisabled, false));  // a disabled pane shows no text
  EXPECT_TRUE(StatusPaneDrawsText(kToolkitLook, kPaneDisabled, false));
  EXPECT_FALSE(StatusPaneDrawsText(kToolkitLook, 0, true));

  // Pane 0 is the exception: it needs kFirstPaneBorder, while pane 1 has a border with the default
  // flags.
  EXPECT_FALSE(StatusPaneHasBorder(kDefaultFlags, 0, 0));
  EXPECT_TRUE(StatusPaneHasBorder(kDefaultFlags | kFirstPaneBorder, 0, 0));
  EXPECT_TRUE(StatusPaneHasBorder(kDefaultFlags, 1, 0));
  EXPECT_FALSE(StatusPaneHasBorder(kDefaultFlags, 2, kPaneNoBorders));
  EXPECT_FALSE(StatusPaneHasBorder(kDefaultFlags | kPaneSeparators, 1, 0));
  EXPECT_TRUE(StatusPaneHasBorder(kPaneSeparators, 1, 0));  // separators count only in the toolkit look
}

TEST(StatusBarRules, LastPaneGripAndControls) {
  const IntRect client{0, 0, 600, 22};
  // The grip costs its 16 pixels and a gap of 2, so the pane ends at 600 - 18 = 582. Without a
  // grip neither is deducted and it reaches 600.
  EXPECT_EQ(StatusLastPaneRect({400, 2, 500, 20}, client, kPaneStretch, true, 16, 2, 0),
            (IntRect{400, 2, 582, 20}));
  EXPECT_EQ(StatusLastPaneRect({400, 2, 500, 20}, client, kPaneStretch, false, 16, 2, 0),
            (IntRect{400, 2, 600, 20}));
  EXPECT_EQ(StatusLastPaneRect({400, 2, 500, 20}, client, 0, true, 16, 2, 80), (IntRect{400, 2, 486, 20}));

  EXPECT_EQ(StatusGripRect(client, false, true, 17), (IntRect{583, 0, 600, 22}));
  EXPECT_TRUE(IsEmpty(StatusGripRect(client, true, true, 17)));    // a maximised parent
  EXPECT_TRUE(IsEmpty(StatusGripRect(client, false, false, 17)));  // no border
  // Here 17 is both the grip size passed in and the result, HTBOTTOMRIGHT. The flag before the
  // point turns that into 16, HTBOTTOMLEFT, and 0 means the grip was not hit.
  EXPECT_EQ(StatusGripHitTest(client, false, true, 17, false, {590, 10}), 17);
  EXPECT_EQ(StatusGripHitTest(client, false, true, 17, true, {590, 10}), 16);
  EXPECT_EQ(StatusGripHitTest(client, true, true, 17, false, {590, 10}), 0);
  EXPECT_EQ(StatusGripHitTest(client, false, true, 17, false, {500, 10}), 0);

  // The vertical inset is 2 for a pane with a border and 1 without; the horizontal inset is 2 in
  // both cases.
  EXPECT_EQ(StatusPaneControlRect({100, 2, 200, 20}, kDefaultFlags, 0, 2), (IntRect{102, 4, 198, 18}));
  EXPECT_EQ(StatusPaneControlRect({100, 2, 200, 20}, kDefaultFlags, kPaneNoBorders, 2),
            (IntRect{102, 3, 198, 19}));
}

}  // namespace
}  // namespace kv::toolkit
