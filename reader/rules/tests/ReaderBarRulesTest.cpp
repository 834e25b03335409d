/*
 * Checks the rules for the reader's top and bottom bars, their sliders, page icons, course table
 * and skin values. Most bar rules start from a width class, small or wide, and a course kind,
 * which together choose picture names, button ids and rectangles. The slider tests map positions
 * to pixels and back through a SliderGeometry built by the Slider helper, so the two directions
 * are checked against each other. Extreme inputs are passed throughout, and the rules are expected
 * to clamp them or answer with no value instead of overflowing.
 */
#include "reader/rules/ReaderBarRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwctype>
#include <string>
#include <vector>

namespace {

using kv::reader::BarButton;
using kv::reader::BarWidthClass;
using kv::reader::SkinRect;

// Lets a table state a button on one line. The last value is the toggle, which is -1 throughout
// the bottom bar's table.
BarButton B(int id, int left, int top, int right, int bottom, int toggle) {
  return BarButton{id, SkinRect{left, top, right, bottom}, toggle};
}

// Keeps the order and any repeated id, so a comparison also pins the sequence of a row.
std::vector<int> Ids(const std::vector<BarButton>& buttons) {
  std::vector<int> ids;
  for (const BarButton& b : buttons) ids.push_back(b.commandId);
  return ids;
}

TEST(TopBar, WidthClassChangesBetween1215And1216) {
  EXPECT_EQ(kv::reader::BarWidthClassOf(1215), BarWidthClass::kSmall);
  EXPECT_EQ(kv::reader::BarWidthClassOf(1216), BarWidthClass::kWide);
  EXPECT_EQ(kv::reader::BarWidthClassOf(0), BarWidthClass::kSmall);
  EXPECT_EQ(kv::reader::BarWidthClassOf(INT_MAX), BarWidthClass::kWide);
}

TEST(TopBar, MainMenuPicturesByClassCourseKindLayoutAndLock) {
  struct Case {
    BarWidthClass cls;
    int kind;
    bool onePage, unlocked;
    const wchar_t *normal, *hover;
  };
  // Kinds 0, 1, 3, 5 and 10 share one family of names, in which the two-page view adds "2page".
  // Kinds 11 and 12 have their own endings, _2 and _3, and leave the page view out: the wide row
  // of kind 11 has onePage false and still no "2page" in its name.
  const Case cases[] = {
      {BarWidthClass::kWide, 0, true, true, L"Main\\btn_mainmenu_normal_unlock.bmp",
       L"Main\\btn_mainmenu_over_unlock.bmp"},
      {BarWidthClass::kWide, 10, true, false, L"Main\\btn_mainmenu_normal_lock.bmp",
       L"Main\\btn_mainmenu_over_lock.bmp"},
      {BarWidthClass::kWide, 5, false, true, L"Main\\btn_mainmenu_2page_normal_unlock.bmp",
       L"Main\\btn_mainmenu_2page_over_unlock.bmp"},
      {BarWidthClass::kWide, 1, false, false, L"Main\\btn_mainmenu_2page_normal_lock.bmp",
       L"Main\\btn_mainmenu_2page_over_lock.bmp"},
      {BarWidthClass::kWide, 11, false, true, L"Main\\btn_mainmenu_normal_2_unlock.bmp",
       L"Main\\btn_mainmenu_over_2_unlock.bmp"},
      {BarWidthClass::kWide, 12, true, false, L"Main\\btn_mainmenu_normal_3_lock.bmp",
       L"Main\\btn_mainmenu_over_3_lock.bmp"},
      {BarWidthClass::kSmall, 0, true, true, L"Main\\btn_mainmenu_small_normal_unlock.bmp",
       L"Main\\btn_mainmenu_small_over_unlock.bmp"},
      {BarWidthClass::kSmall, 3, false, false, L"Main\\btn_mainmenu_2page_small_normal_lock.bmp",
       L"Main\\btn_mainmenu_2page_small_over_lock.bmp"},
      {BarWidthClass::kSmall, 11, true, false, L"Main\\btn_mainmenu_small_normal_2_lock.bmp",
       L"Main\\btn_mainmenu_small_over_2_lock.bmp"},
      {BarWidthClass::kSmall, 12, true, true, L"Main\\btn_mainmenu_small_normal_3_unlock.bmp",
       L"Main\\btn_mainmenu_small_over_3_unlock.bmp"},
      {BarWidthClass::kWide, 13, true, true, L"", L""},
      {BarWidthClass::kSmall, -1, true, true, L"", L""},
  };
  for (const Case& c : cases) {
    const auto p = kv::reader::TopMenuPictures(c.cls, c.kind, c.onePage, c.unlocked);
    EXPECT_EQ(p.normal, c.normal) << c.kind;
    EXPECT_EQ(p.hover, c.hover) << c.kind;
  }
}

TEST(TopBar, MainMenuRowsAndTheSquareOf920) {
  // The course kind chooses the ids, not the width class. Kinds 11 and 12 have 914 in place of 901
  // and 902, and kind 11 alone also has 912, which makes its row one entry longer.
  const std::vector<int> row0to10 = {900, 901, 902, 903, 39910, 905, 906, 907, 908, 32840, 910, 911, 920};
  const std::vector<int> row11 = {900, 914, 903, 39910, 905, 906, 907, 908, 32840, 910, 912, 913, 911, 920};
  const std::vector<int> row12 = {900, 914, 903, 39910, 905, 906, 907, 908, 32840, 910, 913, 911, 920};
  for (int kind = 0; kind <= 10; ++kind) {
    EXPECT_EQ(Ids(kv::reader::TopMenuButtons(BarWidthClass::kWide, kind)), row0to10) << kind;
    EXPECT_EQ(Ids(kv::reader::TopMenuButtons(BarWidthClass::kSmall, kind)), row0to10) << kind;
  }
  EXPECT_EQ(Ids(kv::reader::TopMenuButtons(BarWidthClass::kWide, 11)), row11);
  EXPECT_EQ(Ids(kv::reader::TopMenuButtons(BarWidthClass::kSmall, 12)), row12);
  // The valid kinds are 0 to 12; one step outside on either side gives an empty row.
  EXPECT_TRUE(kv::reader::TopMenuButtons(BarWidthClass::kWide, 13).empty());
  EXPECT_TRUE(kv::reader::TopMenuButtons(BarWidthClass::kSmall, -1).empty());

  // First, second and last row button and the square, one pixel off the top and the bottom.
  struct Case {
    BarWidthClass cls;
    int kind;
    BarButton first, second, last, square;
  };
  // The buttons of a row stand at a fixed step, and the toggle is the index in the row. For the
  // wide kind 11 the step is 112 - 22 = 90, so 911 at index 12 starts at 22 + 12 * 90 = 1102. Kind
  // 0 steps by 98, which gives 21 + 11 * 98 = 1099. The square 920 stands outside this grid with a
  // size and top of its own.
  const Case cases[] = {
      {BarWidthClass::kWide, 0, B(900, 21, 9, 105, 65, 0), B(901, 119, 9, 203, 65, 1),
       B(911, 1099, 9, 1183, 65, 11), B(920, 1185, 16, 1211, 40, 12)},
      {BarWidthClass::kWide, 11, B(900, 22, 9, 106, 65, 0), B(914, 112, 9, 196, 65, 1),
       B(911, 1102, 9, 1186, 65, 12), B(920, 1186, 16, 1212, 40, 13)},
      {BarWidthClass::kWide, 12, B(900, 21, 9, 105, 65, 0), B(914, 119, 9, 203, 65, 1),
       B(911, 1099, 9, 1183, 65, 11), B(920, 1185, 16, 1211, 40, 12)},
      {BarWidthClass::kSmall, 7, B(900, 44, 9, 106, 59, 0), B(901, 107, 9, 169, 59, 1),
       B(911, 737, 9, 799, 59, 11), B(920, 817, 16, 837, 34, 12)},
      {BarWidthClass::kSmall, 11, B(900, 6, 9, 66, 59, 0), B(914, 67, 9, 127, 59, 1),
       B(911, 738, 9, 798, 59, 12), B(920, 798, 16, 818, 34, 13)},
  };
  for (const Case& c : cases) {
    const auto row = kv::reader::TopMenuButtons(c.cls, c.kind);
    // Ends the test if the row is too short, because the indexes below, size - 2 among them, would
    // read outside it.
    ASSERT_GE(row.size(), 3u);
    EXPECT_EQ(row[0], c.first) << c.kind;
    EXPECT_EQ(row[1], c.second) << c.kind;
    EXPECT_EQ(row[row.size() - 2], c.last) << c.kind;
    EXPECT_EQ(row.back(), c.square) << c.kind;
  }
}

TEST(TopBar, PageEditSelectsBeforeTheLastParenthesisElseTheFirstSlashElseAll) {
  struct Case {
    const wchar_t* text;
    int end;
  };
  // In "iv (4)/240" the last parenthesis opens at index 3, so the selection covers the label and
  // its blank, and the slash no longer matters. A mark at index 0 leaves nothing in front of it,
  // so "/240" and "(4)" are selected whole.
  const Case cases[] = {
      {L"12/240", 2}, {L"iv (4)/240", 3}, {L"7 (a) (b)", 6}, {L"12", 2},
      {L"/240", 4},   {L"(4)", 3},        {L"", 0},          {L"3/4/5", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(kv::reader::PageEditSelectionEnd(c.text), c.end) << c.text;
}

TEST(SkinCommandNames, AllFortyOneNamesInAnyCaseNumbersAndUnknownWords) {
  struct Case {
    const wchar_t* name;
    int id;
  };
  const Case names[] = {
      {L"LOGO", 32903},
      {L"HELP", 57664},
      {L"TITLE", 32921},
      {L"PAGE_NO", 1099},
      {L"TOTAL_PAGE", 32914},
      {L"ZOOM", 32816},
      {L"HAND_TOOL", 32842},
      {L"ZOOM_TOOL", 32826},
      {L"VIEW_SINGLEPAGE", 32803},
      {L"VIEW_DOUBLEPAGE", 32804},
      {L"ZOOM_IN", 32786},
      {L"ZOOM_OUT", 32787},
      {L"ID_PLAYER_AUTO_OPEN", 33773},
      {L"FIT_TO_PAGE", 32779},
      {L"FIT_TO_WIDTH", 32823},
      {L"FIT_TO_HEIGHT", 32851},
      {L"GOTO_FIRST", 32796},
      {L"GOTO_PREV", 32771},
      {L"GOTO_NEXT", 32772},
      {L"GOTO_LAST", 32797},
      {L"GOTO", 32801},
      {L"VIEW_OUTLINE", 23368},
      {L"VIEW_SEARCH", 23341},
      {L"VIEW_ADDDOC", 23340},
      {L"VIEW_BOOKMARK", 32892},
      {L"VIEW_PAGETHUMB", 32864},
      {L"VIEW_ANNOTATION", 33157},
      {L"ANNOT_FREE_LINE", 32944},
      {L"ANNOT_MEMO", 32942},
      {L"ANNOT_DELETE", 33033},
      {L"VIEW_EMBEDDEDFILE", 33290},
      {L"PRINT", 57607},
      {L"SAVE", 57604},
      {L"MENU", 32841},
      {L"FULL_SCREEN", 32800},
      {L"RESTORE", 32854},
      {L"NO_SKIN", 32920},
      {L"MINIMIZE_WINDOW", 32931},
      {L"MAXIMIZE_WINDOW", 32932},
      {L"RESTORE_WINDOW", 32933},
      {L"EXIT", 57665},
  };
  // Ties the table to the number in the test's name, so a dropped row stops the build instead of
  // going unnoticed.
  static_assert(std::size(names) == 41);
  for (const Case& c : names) {
    std::wstring lower = c.name, mixed = c.name;
    // Letters at odd indexes are lowered in mixed, so GOTO becomes GoTo.
    for (size_t i = 0; i < lower.size(); ++i) {
      lower[i] = wchar_t(std::towlower(lower[i]));
      if (i % 2) mixed[i] = lower[i];
    }
    EXPECT_EQ(kv::reader::SkinCommandIdFromName(c.name), c.id) << c.name;
    EXPECT_EQ(kv::reader::SkinCommandIdFromName(lower), c.id) << lower;
    EXPECT_EQ(kv::reader::SkinCommandIdFromName(mixed), c.id) << mixed;
  }
  // A name made of digits is taken as the id itself. Words must match as a whole and are not
  // trimmed: the trailing blank makes GOTO_NEXT unknown, and unknown words answer 0.
  EXPECT_EQ(kv::reader::SkinCommandIdFromName(L"32772"), 32772);
  EXPECT_EQ(kv::reader::SkinCommandIdFromName(L"NEXT_PAGE"), 0);
  EXPECT_EQ(kv::reader::SkinCommandIdFromName(L"GOTO_NEXT "), 0);
}

TEST(BottomBar, ModeOneButtonsOfBothClasses) {
  struct Case {
    int id;
    BarButton wide, small;
  };
  const Case cases[] = {
      {1201, B(1201, 16, 12, 48, 42, -1), B(1201, 12, 10, 37, 33, -1)},
      {1202, B(1202, 152, 12, 184, 42, -1), B(1202, 122, 10, 147, 33, -1)},
      {1099, B(1099, 636, 12, 684, 36, -1), B(1099, 346, 8, 382, 26, -1)},
      {32801, B(32801, 692, 12, 724, 42, -1), B(32801, 390, 10, 415, 33, -1)},
      {591, B(591, 752, 12, 868, 36, -1), B(591, 438, 8, 512, 26, -1)},
      {23341, B(23341, 875, 12, 907, 42, -1), B(23341, 521, 10, 546, 33, -1)},
      {1203, B(1203, 919, 17, 943, 39, -1), B(1203, 554, 11, 576, 31, -1)},
      {1204, B(1204, 1024, 17, 1048, 39, -1), B(1204, 640, 11, 662, 31, -1)},
      {6237, B(6237, 1054, 12, 1114, 36, -1), B(6237, 664, 8, 700, 26, -1)},
      {32851, B(32851, 1106, 12, 1138, 42, -1), B(32851, 705, 10, 730, 33, -1)},
      {1207, B(1207, 1143, 17, 1167, 39, -1), B(1207, 736, 11, 758, 31, -1)},
  };
  // Both classes list the same ids in the same order, which lets one table check the two rows side
  // by side.
  const auto wide = kv::reader::BottomButtons(BarWidthClass::kWide);
  const auto small = kv::reader::BottomButtons(BarWidthClass::kSmall);
  // The sizes are asserted first because the loop indexes both rows by the table's count.
  ASSERT_EQ(wide.size(), std::size(cases));
  ASSERT_EQ(small.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(wide[i], cases[i].wide) << cases[i].id;
    EXPECT_EQ(small[i], cases[i].small) << cases[i].id;
  }
}

TEST(BottomBar, PicturesSlidersAndTheClipHandle) {
  // The second argument is the unlocked state. It changes the background and hover names, while
  // the track and thumb names checked here carry no lock word.
  const auto wideLocked = kv::reader::BottomPictures(BarWidthClass::kWide, false);
  EXPECT_EQ(wideLocked.background, L"Main\\btn_progress_normal_lock.bmp");
  EXPECT_EQ(wideLocked.hover, L"Main\\btn_progress_over_lock.bmp");
  EXPECT_EQ(wideLocked.pageTrack, L"Main\\bar_progress_off.bmp");
  EXPECT_EQ(wideLocked.pageThumb, L"Main\\btn_progress.bmp");
  const auto small = kv::reader::BottomPictures(BarWidthClass::kSmall, true);
  EXPECT_EQ(small.background, L"Main\\btn_progress_small_normal_unlock.bmp");
  EXPECT_EQ(small.pageTrackActive, L"Main\\bar_progress_small_on.bmp");
  EXPECT_EQ(small.zoomTrack, L"Main\\bar_viewer_zoom_small.bmp");
  EXPECT_EQ(small.zoomThumb, L"Main\\btn_viewer_zoom_small.bmp");

  using kv::reader::SliderPlace;
  // The second argument is added to an offset that depends on the class: 40 + 204 = 244 for the
  // wide page slider and 3 + 162 = 165 for the small one. The zoom slider works the same way, with
  // 40 + 946 = 986.
  EXPECT_EQ(kv::reader::PageSliderPlaceOnBuild(BarWidthClass::kWide, 40), (SliderPlace{244, 17, 300, 25}));
  EXPECT_EQ(kv::reader::ZoomSliderPlace(BarWidthClass::kWide, 40), (SliderPlace{986, 16, 76, 25}));
  EXPECT_EQ(kv::reader::PageSliderPlaceOnBuild(BarWidthClass::kSmall, 3), (SliderPlace{165, 11, 150, 21}));
  EXPECT_EQ(kv::reader::ZoomSliderPlace(BarWidthClass::kSmall, 3), (SliderPlace{580, 13, 60, 21}));
  // On a resize the class follows from the width in the first argument, so 1216 and 1215 give
  // different tops and heights. The left edge is the sum of the other two arguments, 20 + 204 =
  // 224, and the slider is longer than on build: 400 instead of 300.
  EXPECT_EQ(kv::reader::PageSliderPlaceOnResize(1216, 20, 204), (SliderPlace{224, 17, 400, 25}));
  EXPECT_EQ(kv::reader::PageSliderPlaceOnResize(1215, 20, 162), (SliderPlace{182, 11, 160, 21}));
  // The room left beside the 1184 wide background is split evenly: (1280 - 1184) / 2 = 48.
  EXPECT_EQ(kv::reader::BottomBarMargin(1280, 1184), 48);

  // Course kind 11: six buttons 78 apart at top 40, the handle centred over the background.
  const auto row = kv::reader::ClipHandleButtons(11, 480, 4);
  EXPECT_EQ(Ids(row), (std::vector<int>{39910, 39910, 917, 912, 913, 915, 916}));
  EXPECT_EQ(row[0], B(39910, 16, 41, 84, 91, 0));
  // Button n starts at 16 + 78 * n, so index 5 starts at 406.
  EXPECT_EQ(row[5], B(915, 406, 41, 474, 91, 5));
  // The handle is 111 wide, and (480 - 111) / 2 = 184.5 loses its half. It stands last in the row
  // although it is drawn at the top.
  EXPECT_EQ(row[6], B(916, 184, 0, 295, 29, 6));
  // With 7 as the last argument the handle moves to the left edge instead of the middle, and
  // ClipHandlePictures below gives it the "_l" picture.
  EXPECT_EQ(kv::reader::ClipHandleButtons(11, 480, 7).back(), B(916, 0, 0, 111, 29, 6));
  // 39910 stands twice in the row, so an id alone does not tell these two buttons apart.
  EXPECT_EQ(Ids(kv::reader::ClipHandleButtons(1, 480, 4)),
            (std::vector<int>{921, 39910, 39910, 917, 919, 915, 916}));
  EXPECT_EQ(Ids(kv::reader::ClipHandleButtons(12, 480, 4)),
            (std::vector<int>{39910, 39910, 917, 913, 915, 916}));
  EXPECT_EQ(Ids(kv::reader::ClipHandleButtons(3, 480, 4)), (std::vector<int>{39910, 39910, 917, 916}));
  const auto en = kv::reader::ClipHandlePictures(11, 7);
  EXPECT_EQ(en.normal, L"Main\\btn_tool_popup_en_handle_l.png");
  EXPECT_EQ(en.hover, L"Main\\btn_tool_popup_en_pre.bmp");
  EXPECT_EQ(kv::reader::ClipHandlePictures(0, 4).normal, L"Main\\btn_tool_popup_handle.png");
  EXPECT_EQ(kv::reader::ClipHandlePictures(12, 4).hover, L"Main\\btn_tool_popup_en2_pre.bmp");
}

TEST(BottomBar, LabelDisplayOffsetAndLongLabels) {
  // The offset is the label's number minus the page: 25 - 31 = -6. A label that is no number, such
  // as iv, counts as 0. The last offset would be -2147483649, one below what an int can hold, and
  // stops at INT_MIN.
  EXPECT_EQ(kv::reader::PageLabelDisplayOffset(L"iv", 4), -4);
  EXPECT_EQ(kv::reader::PageLabelDisplayOffset(L"25", 31), -6);
  EXPECT_EQ(kv::reader::PageLabelDisplayOffset(L"", 1), -1);
  EXPECT_EQ(kv::reader::PageLabelDisplayOffset(L"-2147483648", 1), INT_MIN);
  EXPECT_EQ(kv::reader::CutPageEditText(std::wstring(10240, L'7')).size(), kv::reader::kPageEditTextLimit);
  EXPECT_EQ(kv::reader::CutPageEditText(L"12"), L"12");
}

// The margins are set last, once the range and the sizes are in place. A test that changes a size
// afterwards, as the scaled one does with channelWidth, keeps the margins worked out here.
kv::reader::SliderGeometry Slider(int minimum, int maximum, int channel, int thumb) {
  kv::reader::SliderGeometry g;
  g.minimum = minimum;
  g.maximum = maximum;
  g.channelWidth = channel;
  g.channelHeight = 25;
  g.thumbWidth = thumb;
  g.thumbHeight = 25;
  kv::reader::SetSliderMargins(g);
  return g;
}

TEST(BitmapSlider, ThumbLiesOnTheMarginsAtBothEndsAndTheInverseReturnsThePosition) {
  // One odd and one even thumb, because half of an odd width is rounded.
  for (int thumb : {15, 16}) {
    const auto g = Slider(1, 240, 300, thumb);
    EXPECT_EQ(kv::reader::SliderThumbStart(g, 240), 300 - 2 - thumb) << thumb;
    EXPECT_EQ(kv::reader::SliderThumbStart(g, 1), 2) << thumb;
    EXPECT_EQ(kv::reader::SliderPixelOfPosition(g, 1), kv::reader::SliderDragLow(g));
    // An odd thumb's halves differ by one: the drag may go one pixel past the last position's.
    EXPECT_EQ(kv::reader::SliderDragHigh(g) - kv::reader::SliderPixelOfPosition(g, 240), thumb % 2);
    // The start of the 15 pixel thumb travels from 2 to 283, which is 281 pixels for 239 steps.
    // With more than one pixel for each step, going to the pixel and back may be off by one at
    // most.
    for (int p = 1; p <= 240; ++p) {
      const int back = kv::reader::SliderPositionOfPixel(g, kv::reader::SliderPixelOfPosition(g, p));
      EXPECT_LE(std::abs(back - p), 1) << p;
    }
  }
}

// Scaling gives positions 1 to 100 as much of the track as 100 to 400, so positions above 100 lie
// about three times as close together. The ends of the range still reach the ends of the track.
TEST(BitmapSlider, ScaledRangePutsOneHundredInTheMiddle) {
  auto g = Slider(1, 400, 76, 12);
  g.scaled = true;
  const int low = kv::reader::SliderDragLow(g), high = kv::reader::SliderDragHigh(g);
  const int middle = kv::reader::SliderPixelOfPosition(g, 100);
  EXPECT_LE(std::abs(middle - (low + high) / 2), 1);
  EXPECT_EQ(kv::reader::SliderPixelOfPosition(g, 400), high);
  EXPECT_LT(kv::reader::SliderPixelOfPosition(g, 50), middle);
  EXPECT_GT(kv::reader::SliderPixelOfPosition(g, 200), middle);
  // The inverse on a wide track comes back within a step of the track.
  g.channelWidth = 1000;
  for (int p : {10, 50, 100, 150, 250, 400}) {
    const int back = kv::reader::SliderPositionOfPixel(g, kv::reader::SliderPixelOfPosition(g, p));
    // The tolerance is wider above 100, where 300 positions share one half of the track against 99
    // in the other.
    EXPECT_LE(std::abs(back - p), p <= 100 ? 2 : 3) << p;
  }
  // The pixel lies far past the 1000 pixel channel, and the clamp brings whatever position results
  // back to the maximum.
  EXPECT_EQ(kv::reader::ClampSliderPosition(kv::reader::SliderPositionOfPixel(g, 5000), 1, 400), 400);
}

TEST(BitmapSlider, ZeroSpansAndTracksAnswerTheMinimumAndNothingOverflows) {
  // A zero span, a track no wider than its thumb, a zero-width channel.
  for (const auto& g : {Slider(5, 5, 300, 15), Slider(1, 240, 19, 15), Slider(1, 240, 0, 0)}) {
    // With no span or no travel there is nothing to divide by, so the pixel reads as the minimum,
    // and the minimum itself still has a defined pixel.
    EXPECT_EQ(kv::reader::SliderPositionOfPixel(g, 100), g.minimum);
    EXPECT_EQ(kv::reader::SliderPixelOfPosition(g, g.minimum), g.leftMargin + g.thumbWidth / 2);
  }
  // A maximum of 100 or less is not scaled (maximum / 200 would be 0).
  auto small = Slider(1, 100, 300, 15);
  // Taken before the flag is set, as the value that the slider marked as scaled has to repeat.
  const int plain = kv::reader::SliderPixelOfPosition(small, 50);
  small.scaled = true;
  EXPECT_EQ(kv::reader::SliderPixelOfPosition(small, 50), plain);
  EXPECT_EQ(kv::reader::SliderPositionOfPixel(small, plain),
            kv::reader::SliderPositionOfPixel(Slider(1, 100, 300, 15), plain));
  // Extreme ranges and pixels stay ints.
  auto huge = Slider(INT_MIN, INT_MAX, 300, 15);
  huge.scaled = true;
  // The span from INT_MIN to INT_MAX is 4294967295 and does not fit an int, so the rule has to
  // work in a wider type. The pixel must still land inside the 300 pixel channel. The calls cast
  // to void have no expected result; they only run the arithmetic with extreme values.
  for (int p : {INT_MIN, -1, 0, 100, INT_MAX}) {
    const int pixel = kv::reader::SliderPixelOfPosition(huge, p);
    EXPECT_GE(pixel, 0);
    EXPECT_LE(pixel, 300);
    (void)kv::reader::SliderPositionOfPixel(huge, pixel);
  }
  (void)kv::reader::SliderPositionOfPixel(huge, INT_MAX);
  (void)kv::reader::SliderPositionOfPixel(Slider(1, 1000000, INT_MAX, 0), INT_MIN);
  // A page count of 0 gives the range 1 to 0: positions settle on the minimum after the maximum.
  EXPECT_EQ(kv::reader::ClampSliderPosition(7, 1, 0), 1);
}

TEST(BitmapSlider, KeysAndTipTexts) {
  struct Case {
    unsigned key;
    int position, expected;
  };
  // The keys are Win32 virtual key codes: 0x24 is Home, 0x23 End, 0x21 Page Up, 0x22 Page Down,
  // and 0x25 to 0x28 are the arrows. The page keys move by the last argument, 20, and results stay
  // within 1 to 240, so 235 + 20 ends at 240.
  const Case cases[] = {
      {0x24, 50, 1},  {0x23, 50, 240},  {0x21, 1, 1}, {0x21, 50, 30}, {0x22, 235, 240},
      {0x27, 50, 51}, {0x28, 240, 240}, {0x25, 1, 1}, {0x26, 50, 49},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::reader::SliderKeyPosition(c.key, c.position, 1, 240, 20), c.expected)
        << c.key << " " << c.position;
  // 0x41 is the letter A. Having no value tells a foreign key apart from a slider key that leaves
  // the position where it was.
  EXPECT_FALSE(kv::reader::SliderKeyPosition(0x41, 5, 1, 240, 20).has_value());
  // Position plus page step is twice INT_MAX here, so the sum must be formed in a wider type
  // before it is clamped.
  EXPECT_EQ(kv::reader::SliderKeyPosition(0x22, INT_MAX, INT_MIN, INT_MAX, INT_MAX), INT_MAX);

  auto tip = kv::reader::SliderTipTexts(12, 240, 0, {});
  EXPECT_EQ(tip.first, L"12 / ");
  EXPECT_EQ(tip.second, L"240  ");
  // The offset is added to both numbers: 6 - 4 = 2 and 240 - 4 = 236.
  tip = kv::reader::SliderTipTexts(6, 240, -4, {L"i", L"ii", L"iii"});
  EXPECT_EQ(tip.first, L"2 / ");
  EXPECT_EQ(tip.second, L"236  iii");
  // Position and offset add up to twice INT_MAX, which is shown in full instead of wrapping to a
  // negative number.
  EXPECT_EQ(kv::reader::SliderTipTexts(INT_MAX, INT_MAX, INT_MAX, {L"x"}).first, L"4294967294 / ");
}

TEST(PageIcon, SizeFollowsTheZoomAndAZeroZoomKeepsEverything) {
  // At 100 percent an icon takes a quarter of its picture's size: 96 * 200 / 400 = 48, and 97 *
  // 100 / 400 = 24.25 drops to 24.
  EXPECT_EQ(kv::reader::PageIconSize(96, 96, 200)->width, 48);
  EXPECT_EQ(kv::reader::PageIconSize(96, 96, 50)->height, 12);
  EXPECT_EQ(kv::reader::PageIconSize(97, 30, 100)->width, 24);
  EXPECT_FALSE(kv::reader::PageIconSize(96, 96, 0).has_value());
  EXPECT_FALSE(kv::reader::PageIconSize(96, 96, -5).has_value());
  // The product of the two INT_MAX values needs more than 32 bits, and the result is capped at
  // 32767.
  EXPECT_EQ(kv::reader::PageIconSize(INT_MAX, 96, INT_MAX)->width, 32767);

  kv::reader::IconPlaceInput in;
  in.x = 500;
  in.y = 300;
  in.clientLeft = 10;
  in.clientTop = 20;
  in.originX = 100;
  in.originY = 30;
  in.scrollX = 40;
  in.scrollY = 10;
  in.pageWidth = 800;
  in.pageHeight = 600;
  in.zoomPercent = 200;
  auto place = kv::reader::PageIconRecordPlace(in);
  // The page's left edge lies at 10 + 100 - 40 = 70 and its middle row at 20 + 30 - 10 + 300 =
  // 340, so x is counted from the edge and y from half the page height. Divided by the zoom factor
  // 2 they give 215 and -20.
  EXPECT_DOUBLE_EQ(place->x, (500 - 70) / 2.0);
  EXPECT_DOUBLE_EQ(place->y, (300 - 340) / 2.0);
  in.twoPages = true;
  place = kv::reader::PageIconRecordPlace(in);
  // With two pages x is counted from half the page width as well: 70 + 400 = 470, which gives 15.
  EXPECT_DOUBLE_EQ(place->x, (500 - 470) / 2.0);
  in.zoomPercent = 0;
  EXPECT_FALSE(kv::reader::PageIconRecordPlace(in).has_value());
}

TEST(PageIcon, ADraggedIconStaysTenPixelsInsideAndTipsSitAboveTheirPoint) {
  const SkinRect parent{0, 0, 1280, 1024};
  struct Case {
    SkinRect proposed, kept;
  };
  // The icon keeps its size and only moves. A right edge of 1308 is 38 beyond 1280 - 10 = 1270, so
  // the left edge goes from 1260 to 1222.
  const Case cases[] = {
      {{1260, 100, 1308, 148}, {1222, 100, 1270, 148}},
      {{-30, 100, 18, 148}, {10, 100, 58, 148}},
      {{100, 1000, 148, 1048}, {100, 966, 148, 1014}},
      {{100, -5, 148, 43}, {100, 10, 148, 58}},
      {{500, 500, 548, 548}, {500, 500, 548, 548}},
      {{-10, -10, 2000, 2000}, {10, 10, 2020, 2020}},  // larger than the parent: the top left wins
  };
  for (const Case& c : cases) {
    const SkinRect r = kv::reader::KeepIconInside(c.proposed, parent);
    EXPECT_EQ(r.left, c.kept.left);
    EXPECT_EQ(r.top, c.kept.top);
    EXPECT_EQ(r.right, c.kept.right);
    EXPECT_EQ(r.bottom, c.kept.bottom);
  }
  // The tip is centred on the point, 224 - 150 / 2 = 149, and its bottom edge touches it, 96 - 40
  // = 56.
  const auto o = kv::reader::TooltipOrigin(224, 96, 150, 40);
  EXPECT_EQ(o.left, 149);
  EXPECT_EQ(o.top, 56);
}

TEST(CourseTable, TheEntryOfAFileAndTheCombosPlaces) {
  using kv::reader::Course;
  using kv::reader::TocChoice;
  std::vector<Course> courses(2);
  courses[0].title = L"Grammar";
  // A unit holds its title, file, hidden flag and sections, and a section holds a title and a
  // file.
  courses[0].units = {{L"Unit 1", L"g/u1.pdf", false, {{L"1.1", L"g/u1s1.pdf"}, {L"1.2", L"g/u1s2.pdf"}}},
                      {L"Unit 2", L"g/u2.pdf", true, {{L"2.1", L"g/u2s1.pdf"}}},
                      {L"Unit 3", L"g/u3.pdf", false, {}}};
  courses[1].title = L"Reading";
  courses[1].units = {{L"Hidden", L"r/h.pdf", true, {}}, {L"Unit A", L"r/a.pdf", false, {}}};
  struct Case {
    const wchar_t* text;
    TocChoice choice;
    bool matched;
  };
  // A choice is the course, unit and section as indexes, with -1 for none, and the text is looked
  // for inside the file paths. Unit indexes count hidden units too, so u3 is unit 2. u2s1 lies in
  // a hidden unit, so the choice steps back to unit 0 and drops the section, while matched stays
  // true.
  const Case cases[] = {
      {L"u1s2", {0, 0, 1}, true},      {L"u1.pdf", {0, 0, -1}, true},
      {L"u2s1", {0, 0, -1}, true},  // hidden: the unit before
      {L"u3", {0, 2, -1}, true},       {L"r/a", {1, 1, -1}, true},
      {L"r/h", {1, -1, -1}, true},  // none visible before
      {L"nothing", {0, 0, -1}, false},
  };
  for (const Case& c : cases) {
    const auto m = kv::reader::FindTocEntry(courses, c.text);
    EXPECT_EQ(m.choice, c.choice) << c.text;
    EXPECT_EQ(m.matched, c.matched) << c.text;
  }
  EXPECT_EQ(kv::reader::VisibleUnits(courses[0]), (std::vector<int>{0, 2}));
  EXPECT_EQ(kv::reader::FindTocEntry({}, L"x").choice, TocChoice{});
  // A course with 10,000 units, none visible: no unit.
  Course wide;
  wide.units.resize(10000);
  for (auto& u : wide.units) u.hidden = true;
  EXPECT_TRUE(kv::reader::VisibleUnits(wide).empty());
  // Without a match the choice falls back to the first course, and its unit is -1 because none is
  // visible.
  EXPECT_EQ(kv::reader::FindTocEntry({wide}, L"zz").choice, (TocChoice{0, -1, -1}));

  // The three combos stand 426 pixels apart. For kind 11 the third is hidden and the other two
  // move right by half a step, 213, from 19 to 232 and from 445 to 658.
  const auto three = kv::reader::TocComboLayoutFor(1280, 1);
  EXPECT_EQ(three.left[0], 19);
  EXPECT_EQ(three.left[1], 445);
  EXPECT_EQ(three.left[2], 871);
  EXPECT_TRUE(three.thirdShown);
  const auto two = kv::reader::TocComboLayoutFor(1280, 11);
  EXPECT_EQ(two.left[0], 232);
  EXPECT_EQ(two.left[1], 658);
  EXPECT_FALSE(two.thirdShown);
}

TEST(BarSkinValues, SplitsTransparencyAndColoursStayInRange) {
  // A split must be a column of the 1184 wide picture, so the largest is 1183. A negative value
  // also goes to the last column, not the first, and a width of 0 leaves only 0.
  EXPECT_EQ(kv::reader::ClampBarSplit(-1, 1184), 1183);
  EXPECT_EQ(kv::reader::ClampBarSplit(5000, 1184), 1183);
  EXPECT_EQ(kv::reader::ClampBarSplit(20, 1184), 20);
  EXPECT_EQ(kv::reader::ClampBarSplit(20, 0), 0);
  EXPECT_EQ(kv::reader::ClampBarTransparency(60), 60);
  EXPECT_EQ(kv::reader::ClampBarTransparency(-3), 0);
  EXPECT_EQ(kv::reader::ClampBarTransparency(250), 100);
  // The text gives red, green and blue, while the result is 0x00BBGGRR: 16 becomes the 0x10 of
  // blue and 255 the low byte.
  EXPECT_EQ(kv::reader::ParseBarTransparentColor(L"255,0,16"), 0x1000FFu);
  // Each part is clamped by itself: 300 becomes 255, -4 becomes 0, and the last number, too large
  // for an int, becomes 255. Blanks after the commas are accepted.
  EXPECT_EQ(kv::reader::ParseBarTransparentColor(L"300, -4, 99999999999"), 0xFF00FFu);
  EXPECT_FALSE(kv::reader::ParseBarTransparentColor(L"1,2").has_value());
  EXPECT_FALSE(kv::reader::ParseBarTransparentColor(L"a,b,c").has_value());
}

}  // namespace
