/*
 * Checks the rules for a single tool bar button: its measured size, the text used for measuring,
 * the arrow part, the style bits after a click or a check, menu placement, hit testing and the
 * mnemonic. Sizes come from a struct describing the button's parts, with a default size as the
 * lower bound or fallback. Style rules take a bit set and return a new one.
 */
#include "toolkit/bars/rules/ToolBarButtonRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::toolkit {
namespace {

constexpr IntSize kDefault{23, 22};

// Marks the command as known. Without that flag the text and arrow are ignored and the default
// size is the answer, as the test for unregistered commands shows.
BarButtonParts Command(IntSize icon = {16, 16}) {
  BarButtonParts p;
  p.commandKnown = true;
  p.icon = icon;
  return p;
}

TEST(ToolBarButtonRules, ASeparatorTakesSixPixelsAlongAndTheDefaultAcross) {
  BarButtonParts sep;
  sep.separator = true;
  EXPECT_EQ(MeasureBarButton(sep, kDefault), (IntSize{6, 22}));
  sep.horizontal = false;
  EXPECT_EQ(MeasureBarButton(sep, kDefault), (IntSize{23, 6}));
}

TEST(ToolBarButtonRules, AnUnregisteredCommandMeasuresTheDefaultSizeMenuOrNot) {
  BarButtonParts p;
  EXPECT_EQ(MeasureBarButton(p, kDefault), kDefault);
  p.dropDown = true;
  p.hasText = true;
  p.text = {200, 13};
  EXPECT_EQ(MeasureBarButton(p, kDefault), kDefault);
}

TEST(ToolBarButtonRules, ButtonsGrowWithTheirIconTextAndArrow) {
  struct Case {
    const char* what;
    BarButtonParts parts;
    IntSize size;
  };
  BarButtonParts iconOnly = Command();
  BarButtonParts withText = Command();
  withText.hasText = true;
  withText.text = {40, 13};
  BarButtonParts vertical = withText;
  vertical.horizontal = false;
  BarButtonParts dropDown = Command();
  dropDown.dropDown = true;
  BarButtonParts verticalDropDown = dropDown;
  verticalDropDown.horizontal = false;
  BarButtonParts large = Command();
  large.largeIcon = true;
  BarButtonParts noIcon = Command({0, 0});
  noIcon.hasText = true;
  noIcon.text = {30, 13};
  // Built without Command(), so the command stays unknown; a shown control is measured by its own
  // size nevertheless.
  BarButtonParts control;
  control.ctrlShown = true;
  control.ctrlSize = {120, 18};
  BarButtonParts tallControl = control;
  tallControl.ctrlSize = {80, 30};
  // Sums show where the pixels go. Text next to an icon takes 16 + 40 plus 12 of spacing, and text
  // without an icon 30 + 12 = 42. The arrow adds 11 along the bar, so to the height when the bar
  // is vertical. A large icon doubles 16 to 32 before the 6 of padding. A control 18 high is
  // raised to the default 22, but one 30 high is not cut.
  const Case cases[] = {
      {"icon only", iconOnly, {23, 22}},
      {"icon and text", withText, {16 + 40 + 6 + 6, 22}},
      {"text down a vertical bar", vertical, {23, 16 + 40 + 3 + 6}},
      {"drop-down arrow", dropDown, {23 + 11, 22}},
      {"drop-down arrow down a vertical bar", verticalDropDown, {23, 22 + 11}},
      {"large icon", large, {38, 38}},
      {"text without icon", noIcon, {42, 22}},
      {"a control keeps its width", control, {120, 22}},
      {"a taller control", tallControl, {80, 30}},
  };
  for (const Case& c : cases) EXPECT_EQ(MeasureBarButton(c.parts, kDefault), c.size) << c.what;
}

TEST(ToolBarButtonRules, HugeTextsAndIconsMeasureWithoutOverflow) {
  // Doubling 1 << 30 already exceeds a 32-bit int, and so does adding a text of two billion
  // pixels. A sum that wrapped round would show up as a size of zero or less.
  BarButtonParts p = Command({1 << 30, 1 << 30});
  p.largeIcon = true;
  p.hasText = true;
  p.text = {2000000000, 13};
  p.dropDown = true;
  const IntSize s = MeasureBarButton(p, kDefault);
  EXPECT_GT(s.cx, 0);
  EXPECT_GT(s.cy, 0);
}

TEST(ToolBarButtonRules, TheMeasuredTextDropsMnemonicsAndKeepsDoubledAmpersands) {
  struct Case {
    std::wstring in, out;
  };
  // Read from left to right, a pair yields one ampersand and a single one is dropped, at the end
  // of the text too. So three before the x are a pair and a mnemonic mark, leaving "&x". A tab is
  // kept here; cutting at it is the job of ButtonTextBeforeTab.
  const Case cases[] = {
      {L"&File", L"File"},
      {L"Save && Close", L"Save & Close"},
      {L"Ends in &", L"Ends in "},
      {L"&&&x", L"&x"},
      {L"", L""},
      {L"a\tb", L"a\tb"},
      {L"&&&&", L"&&"},
  };
  for (const Case& c : cases) EXPECT_EQ(ButtonTextForMeasure(c.in), c.out);
  EXPECT_EQ(ButtonTextForMeasure(std::wstring(10000, L'&')), std::wstring(5000, L'&'));
  EXPECT_EQ(ButtonTextBeforeTab(L"Open\tCtrl+O\tmore"), L"Open");
  EXPECT_EQ(ButtonTextBeforeTab(L"Open"), L"Open");
}

TEST(ToolBarButtonRules, TheArrowPartIsElevenPixelsAtTheFarEnd) {
  const IntRect r{10, 2, 44, 24};
  // The far end is the right one, 44 - 11 = 33, unless the last flag moves the arrow to the left,
  // 10 + 11 = 21. On a vertical bar it is the bottom, 33 - 11 = 22.
  EXPECT_EQ(ButtonDropDownRect(r, true, false), (IntRect{33, 2, 44, 24}));
  EXPECT_EQ(ButtonDropDownRect(r, true, true), (IntRect{10, 2, 21, 24}));
  EXPECT_EQ(ButtonDropDownRect({0, 0, 23, 33}, false, false), (IntRect{0, 22, 23, 33}));
}

TEST(ToolBarButtonRules, ReleasingAndCheckingChangeOnlyTheirBits) {
  const uint32_t box = kTbbsCheckBox | kTbbsPressed;
  // Released over an indeterminate check box: checked; over a checked one: unchecked.
  EXPECT_EQ(StyleAfterRelease(box | kTbbsIndeterminate, true), kTbbsCheckBox | kTbbsChecked);
  EXPECT_EQ(StyleAfterRelease(box | kTbbsChecked, true), uint32_t(kTbbsCheckBox));
  // Released off the button: only the pressed bit goes.
  EXPECT_EQ(StyleAfterRelease(box | kTbbsChecked, false), kTbbsCheckBox | kTbbsChecked);
  // A disabled check box and a plain button do not toggle.
  EXPECT_EQ(StyleAfterRelease(box | kTbbsDisabled, true), kTbbsCheckBox | kTbbsDisabled);
  EXPECT_EQ(StyleAfterRelease(kTbbsPressed, true), 0u);

  // State 0 is unchecked, 1 checked and 2 indeterminate. The check box bit is added even to a
  // style that lacked it, the former state bits are replaced, and the disabled bit survives.
  EXPECT_EQ(StyleWithCheck(0, 2), kTbbsCheckBox | kTbbsIndeterminate);
  EXPECT_EQ(StyleWithCheck(kTbbsIndeterminate, 1), kTbbsCheckBox | kTbbsChecked);
  EXPECT_EQ(StyleWithCheck(kTbbsChecked | kTbbsDisabled, 0), kTbbsCheckBox | kTbbsDisabled);

  // Tracking swaps the check state for the pressed bit, and ending it clears both; the check box
  // and disabled bits pass through.
  EXPECT_EQ(StyleWhenTracked(kTbbsChecked | kTbbsIndeterminate | kTbbsCheckBox, true),
            kTbbsCheckBox | kTbbsPressed);
  EXPECT_EQ(StyleWhenTracked(kTbbsPressed | kTbbsChecked | kTbbsDisabled, false), uint32_t(kTbbsDisabled));
}

TEST(ToolBarButtonRules, MenusOpenAwayFromTheBarsEdge) {
  EXPECT_EQ(TrackPopupAlignment(BarEdgeFromDockBarId(0xE81C)), 1);
  EXPECT_EQ(TrackPopupAlignment(BarEdgeFromDockBarId(0xE81D)), 3);
  EXPECT_EQ(TrackPopupAlignment(BarEdgeFromDockBarId(0xE81E)), 6);
  EXPECT_EQ(TrackPopupAlignment(BarEdgeFromDockBarId(0xE81B)), 4);
  EXPECT_EQ(TrackPopupAlignment(BarEdge::kFloating), 4);
  // The first argument takes numbers of the kind TrackPopupAlignment returns above.
  EXPECT_EQ(ButtonTrackFlags(4, false, false, false, false), 0x824u);
  EXPECT_EQ(ButtonTrackFlags(1, true, true, true, false), 0x8961u);
  EXPECT_EQ(ButtonTrackFlags(6, false, false, false, true), 0xAA6u);
}

TEST(ToolBarButtonRules, TheNearestButtonPrefersOneWhoseBandHoldsThePoint) {
  // The first member of a candidate is the number handed back, not its place in the list: a hit on
  // the second one gives 3.
  const std::vector<HitCandidate> two{{0, {0, 0, 23, 22}}, {3, {100, 30, 123, 52}}};
  // Inside a rectangle: that button, nearest or not.
  EXPECT_EQ(HitTestCandidates(two, {5, 5}, false, true), 0);
  // With the first flag false a point outside both rectangles hits nothing, and -1 says so.
  EXPECT_EQ(HitTestCandidates(two, {30, 40}, false, true), -1);
  // (30, 40) is nearer the first button's centre, but only the second's row holds it.
  EXPECT_EQ(HitTestCandidates(two, {30, 40}, true, true), 3);
  // Across a vertical bar the bands are columns: neither holds x = 60, so the nearer wins.
  EXPECT_EQ(HitTestCandidates(two, {60, 20}, true, false), 0);
  // Equal distances keep the first.
  const std::vector<HitCandidate> mirrored{{1, {0, 0, 10, 10}}, {2, {20, 0, 30, 10}}};
  // Both centres, (5, 5) and (25, 5), are equally far from x = 15, and neither column holds the
  // point.
  EXPECT_EQ(HitTestCandidates(mirrored, {15, 40}, true, false), 1);
  EXPECT_EQ(HitTestCandidates({}, {15, 40}, true, false), -1);
}

TEST(ToolBarButtonRules, TheMnemonicFollowsTheFirstAmpersand) {
  EXPECT_EQ(ButtonMnemonic(L"&File"), L'F');
  EXPECT_EQ(ButtonMnemonic(L"Sa&ve"), L'v');
  // A final ampersand has no character after it, so the answer is 0, the same as for a text
  // without any.
  EXPECT_EQ(ButtonMnemonic(L"Ends&"), 0);
  EXPECT_EQ(ButtonMnemonic(L"None"), 0);
}

}  // namespace
}  // namespace kv::toolkit
