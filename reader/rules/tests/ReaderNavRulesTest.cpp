/*
 * Checks the arithmetic behind a custom scroll bar and the quick bar with plain numbers. The
 * scroll tests build a geometry from total, page and track, then convert between thumb pixels and
 * document positions; drag, page, line, repeat and wheel steps are checked against that same
 * conversion. The quick bar tests go from a kind's button column to a layout and from a layout to
 * the window rectangle, with drag limits and opaque pixel runs checked apart. Rectangles are half
 * open and written left, top, right, bottom.
 */
#include "reader/rules/ReaderNavRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using namespace kv::reader;

// The first pair is the range already set, the second the one wanted. Scrolling starts above twice
// the page: a total of 20 with a page of 10 disables the bar, 21 applies. Equality is decided
// first, so 0, 0 after 0, 0 is unchanged rather than disabled.
TEST(ScrollBarRange, DisablesWithoutScrollingAndSkipsAnUnchangedRange) {
  EXPECT_EQ(ScrollRangeActionFor(0, 0, 100, 100), ScrollRangeAction::kDisable);
  EXPECT_EQ(ScrollRangeActionFor(0, 0, 100, 150), ScrollRangeAction::kDisable);
  EXPECT_EQ(ScrollRangeActionFor(0, 0, 20, 10), ScrollRangeAction::kDisable);
  EXPECT_EQ(ScrollRangeActionFor(0, 0, 21, 10), ScrollRangeAction::kApply);
  EXPECT_EQ(ScrollRangeActionFor(21, 10, 21, 10), ScrollRangeAction::kUnchanged);
  EXPECT_EQ(ScrollRangeActionFor(0, 0, 0, 0), ScrollRangeAction::kUnchanged);
  EXPECT_EQ(ScrollRangeActionFor(5, 0, INT_MIN, 0), ScrollRangeAction::kDisable);
}

TEST(ScrollBarGeometry, SharesOfTheTrack) {
  // The thumb takes the page's share of the track, 400 * 250 / 1000 = 100, which leaves 300 of
  // travel for a maximum of 1000 - 250 = 750. Positions convert by the same ratio: 500 * 400 /
  // 1000 = 200, and 200 * 1000 / 400 = 500 on the way back.
  const ScrollBarGeometry g = ScrollBarGeometryFor(1000, 250, 400);
  EXPECT_EQ(g.maximum, 750);
  EXPECT_EQ(g.travel, 300);
  EXPECT_EQ(g.thumbLength, 100);
  EXPECT_EQ(g.lineStep, 8);
  EXPECT_FALSE(g.thumbRaised);
  EXPECT_EQ(ScrollThumbFor(g, 500), 200);
  // Positions outside 0 to maximum are clamped, so the thumb never leaves its travel.
  EXPECT_EQ(ScrollThumbFor(g, 5000), 300);
  EXPECT_EQ(ScrollThumbFor(g, -5), 0);
  EXPECT_EQ(ScrollPositionFor(g, 200), 500);
  // The end of travel is exactly the maximum, even where the share would round down.
  const ScrollBarGeometry odd = ScrollBarGeometryFor(997, 250, 401);
  EXPECT_EQ(ScrollPositionFor(odd, odd.travel), odd.maximum);
  // A drag far off the track asks for a thumb offset of 0 + 1000 - 10 = 990 and is held at the end
  // of travel; the opposite drag is held at 0.
  EXPECT_EQ(ScrollTrackPosition(odd, ScrollTrackMode::kDrag, 0, 1000, 0, 10), odd.maximum);
  EXPECT_EQ(ScrollTrackPosition(odd, ScrollTrackMode::kDrag, 0, -1000, 0, 10), 0);
  // No range: nothing to share.
  const ScrollBarGeometry none = ScrollBarGeometryFor(0, 0, 400);
  // With a total of 0 the share position * track / total would divide by zero, so both conversions
  // must answer 0 instead.
  EXPECT_EQ(ScrollThumbFor(none, 10), 0);
  EXPECT_EQ(ScrollPositionFor(none, 10), 0);
}

TEST(ScrollBarGeometry, TallLayoutsScrollEndToEndWithoutOverflow) {
  // 10,000 pages 4,400 pixels high each (a letter page at 400 %) over a 1,000-pixel track.
  const int total = 44000000, page = 1000, track = 1000;
  // The page's true share is 1000 * 1000 / 44000000, far below one pixel, so the thumb is raised
  // to its minimum length. A product such as maximum * track is about 4.4e10, which a 32-bit int
  // cannot hold.
  const ScrollBarGeometry g = ScrollBarGeometryFor(total, page, track);
  EXPECT_EQ(g.thumbLength, kScrollBarMinThumb);
  EXPECT_TRUE(g.thumbRaised);
  EXPECT_EQ(g.travel, track - kScrollBarMinThumb);
  int previous = -1;
  for (int t = 0; t <= g.travel; t += 7) {
    const int p = ScrollPositionFor(g, t);
    EXPECT_GE(p, previous);
    EXPECT_LE(p, g.maximum);
    // One thumb pixel stands for some 44,000 document pixels, so going to a position and back may
    // lose one pixel to rounding, but no more.
    EXPECT_LE(std::abs(ScrollThumbFor(g, p) - t), 1) << t;
    previous = p;
  }
  // The loop steps by 7 and can pass over the last pixel, so the two ends are matched exactly
  // here.
  EXPECT_EQ(ScrollPositionFor(g, g.travel), g.maximum);
  EXPECT_EQ(ScrollThumbFor(g, g.maximum), g.travel);
  EXPECT_EQ(ScrollTrackPosition(g, ScrollTrackMode::kBottom, 0, 0, 0, 0), g.maximum);
  EXPECT_EQ(ScrollTrackPosition(g, ScrollTrackMode::kTop, 500, 0, 0, 0), 0);
  // The widest range there is.
  const ScrollBarGeometry wide = ScrollBarGeometryFor(INT_MAX, 100, 1 << 20);
  // INT_MAX times a track of 2^20 needs about 51 bits, so this fails if the product is formed in
  // 32 bits.
  EXPECT_EQ(ScrollPositionFor(wide, wide.travel), wide.maximum);
  EXPECT_GE(ScrollThumbFor(wide, INT_MAX / 2), 0);
  EXPECT_EQ(ScrollWheelPosition(wide, wide.travel, -120 * 1000, 3), wide.maximum);
}

TEST(ScrollBarTracking, StepsPressesRepeatAndWheel) {
  const ScrollBarGeometry g = ScrollBarGeometryFor(1000, 250, 400);  // thumb 100, travel 300
  // Line and page steps start from thumb, while a drag ignores it and works from the values saved
  // at the press. A page step moves by the thumb's own length: 100 + 100 = 200 gives 500, and 250
  // + 100 = 350 is cut to the travel of 300, which gives 750. kNone just converts the current
  // thumb, 100 * 1000 / 400 = 250.
  struct Case {
    ScrollTrackMode mode;
    int thumb, cursor, startThumb, startCursor;
    int position;
  } cases[] = {
      {ScrollTrackMode::kLineUp, 100, 0, 0, 0, 230},    // (100 - 8) * 1000 / 400
      {ScrollTrackMode::kLineDown, 100, 0, 0, 0, 270},  // 108
      {ScrollTrackMode::kPageUp, 100, 0, 0, 0, 0},
      {ScrollTrackMode::kPageDown, 100, 0, 0, 0, 500},
      {ScrollTrackMode::kPageDown, 250, 0, 0, 0, 750},
      {ScrollTrackMode::kDrag, 0, 150, 50, 100, 250},  // 50 + 150 - 100 = 100
      {ScrollTrackMode::kNone, 100, 0, 0, 0, 250},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScrollTrackPosition(g, c.mode, c.thumb, c.cursor, c.startThumb, c.startCursor), c.position)
        << int(c.mode);

  // The thumb covers pixels 100 to 199: its first pixel already drags, and pixel 200 is the first
  // one beyond it.
  EXPECT_EQ(ScrollPressMode(g, 100, 99), ScrollTrackMode::kPageUp);
  EXPECT_EQ(ScrollPressMode(g, 100, 100), ScrollTrackMode::kDrag);
  EXPECT_EQ(ScrollPressMode(g, 100, 199), ScrollTrackMode::kDrag);
  EXPECT_EQ(ScrollPressMode(g, 100, 200), ScrollTrackMode::kPageDown);

  // The repeat steps toward the pointer and stops over the thumb or at either end.
  int thumb = 0, position = 0;
  int steps = 0;
  // Each round turns the thumb into a position and the position back into a thumb, so rounding
  // would add up here if the two conversions disagreed. With the pointer at 350 the positions are
  // 250, 500 and 750, and the third equals the maximum.
  for (;;) {
    const ScrollRepeat tick = ScrollRepeatTick(g, ScrollTrackMode::kPageDown, thumb, 350);
    if (tick.step) {
      position = ScrollTrackPosition(g, ScrollTrackMode::kPageDown, thumb, 0, 0, 0);
      thumb = ScrollThumbFor(g, position);
      ++steps;
    }
    // Leaving on a tick without a step matters too: nothing would change in the next round and the
    // loop would not end.
    if (tick.stop || !tick.step || ScrollRepeatAtEnd(g, ScrollTrackMode::kPageDown, position)) break;
  }
  EXPECT_EQ(steps, 3);  // 100, 200, then the end of travel
  EXPECT_EQ(thumb, 300);
  EXPECT_TRUE(ScrollRepeatAtEnd(g, ScrollTrackMode::kPageDown, g.maximum));
  EXPECT_TRUE(ScrollRepeatAtEnd(g, ScrollTrackMode::kPageUp, 0));
  EXPECT_TRUE(ScrollRepeatTick(g, ScrollTrackMode::kPageDown, 100, 150).stop);
  // The pointer at 50 lies behind a thumb at 100, and a page-down repeat must not run away from
  // it.
  EXPECT_FALSE(ScrollRepeatTick(g, ScrollTrackMode::kPageDown, 100, 50).step);

  // The wheel scrolls by lines of the system's count a notch.
  EXPECT_EQ(ScrollWheelPosition(g, 100, -120, 3), 310);  // 100 + 24 pixels
  // One notch up is three lines of 8 pixels: 100 - 24 = 76, and 76 * 1000 / 400 = 190.
  EXPECT_EQ(ScrollWheelPosition(g, 100, 120, 3), 190);
  // Ten notches up ask for 240 pixels from a thumb at 10, and one notch down from 290 asks for
  // 314; both are held at the ends of travel.
  EXPECT_EQ(ScrollWheelPosition(g, 10, 1200, 3), 0);
  EXPECT_EQ(ScrollWheelPosition(g, 290, -120, 3), g.maximum);
  EXPECT_FALSE(ScrollWheelPosition(g, 100, 0, 3));
  EXPECT_FALSE(ScrollWheelPosition(ScrollBarGeometryFor(0, 0, 400), 0, 120, 3));
}

TEST(ScrollBarPicture, ThumbAndChannelSlices) {
  // A slice gives its source start and length, a flag, then its target start and length. The same
  // source rows serve both ends, told apart by the flag. Order counts: the first body slice covers
  // 8 to 24 and the grip starts at 16, so drawn in list order the grip comes out on top.
  const int w = 16;
  using S = ScrollSlice;
  // Long thumb: caps, body, grips, middle.
  EXPECT_EQ(ScrollThumbSlices(w, 100), (std::vector<S>{{0, 8, false, 0, 8},
                                                       {0, 8, true, 92, 8},
                                                       {8, 1, false, 8, 16},
                                                       {8, 1, false, 84, 8},
                                                       {16, 16, false, 16, 16},
                                                       {16, 16, true, 68, 16},
                                                       {32, 1, false, 32, 36}}));
  // Shorter than 4w: no grips.
  EXPECT_EQ(ScrollThumbSlices(w, 64),
            (std::vector<S>{{0, 8, false, 0, 8}, {0, 8, true, 56, 8}, {8, 1, false, 8, 48}}));
  // Shorter than w: two squeezed caps.
  EXPECT_EQ(ScrollThumbSlices(w, 16), (std::vector<S>{{0, 8, false, 0, 8}, {0, 8, true, 8, 8}}));
  // An odd length gives the spare pixel to the second cap, 4 + 5 = 9, so no gap is left.
  EXPECT_EQ(ScrollThumbSlices(w, 9), (std::vector<S>{{0, 8, false, 0, 4}, {0, 8, true, 4, 5}}));
  EXPECT_TRUE(ScrollThumbSlices(w, 0).empty());
  // Channel of a 16 x 48 picture.
  EXPECT_EQ(ScrollChannelSlices(w, 48, 300, true),
            (std::vector<S>{{39, 1, false, 8, 284}, {40, 8, false, 292, 8}, {40, 8, true, 0, 8}}));
  // Without caps, a single source row is stretched over the whole channel.
  EXPECT_EQ(ScrollChannelSlices(w, 48, 300, false), (std::vector<S>{{39, 1, false, 0, 300}}));
  // A channel shorter than its two caps of 8 is halved between them and has no middle.
  EXPECT_EQ(ScrollChannelSlices(w, 48, 10, true),
            (std::vector<S>{{40, 8, true, 0, 5}, {40, 8, false, 5, 5}}));
  // Pictures too small to hold the pieces are not used.
  EXPECT_TRUE(ScrollPictureUsable(16, 48));
  EXPECT_FALSE(ScrollPictureUsable(16, 32));
  EXPECT_FALSE(ScrollPictureUsable(0, 48));
  EXPECT_TRUE(ScrollChannelSlices(16, 20, 300, true).empty());
}

// ---- the quick bar

std::vector<int> Ids(const std::vector<QuickColumnEntry>& column) {
  std::vector<int> ids;
  for (const QuickColumnEntry& e : column) ids.push_back(e.id);
  return ids;
}

TEST(QuickBar, EveryCourseKindsColumn) {
  // The lists a and b are the two groups that QuickLayout can close. Kind 12 is written out
  // because it has 41016 after 41008, while b begins with it.
  const std::vector<int> a = {41009, 41010, 41011}, b = {41016, 41005, 41006, 41007, 41008};
  auto join = [](std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct Case {
    int kind;
    int height;
    const wchar_t* family;
    std::vector<int> ids;
  };
  const std::vector<Case> cases = {
      {0, 505, L"505", join({{41001, 41002, 41003}, a, {41004}, b, {41012}})},
      {5, 505, L"505", join({{41001, 41002, 41003}, a, {41004}, b, {41012}})},
      {4, 585, L"582", join({{41017, 41018, 41001, 41002, 41003}, a, {41004}, b, {41012}})},
      {6, 544, L"544", join({{41001, 41002, 41003}, a, {41004}, b, {41012, 41019}})},
      {7, 585, L"582", join({{41001, 41002, 41003}, a, {41004}, b, {41012, 41019, 41020}})},
      {9, 544, L"544", join({{41001, 41002, 41015, 41003}, a, {41004}, b, {41012}})},
      {10, 624, L"624", join({{41017, 41018, 41001, 41002, 41015, 41003}, a, {41004}, b, {41012}})},
      {11, 585, L"582", join({{41013, 41014, 41001, 41002, 41003}, a, {41004}, b, {41012}})},
      {12, 544, L"544",
       join({{41014, 41001, 41002, 41003}, a, {41004, 41005, 41006, 41007, 41008, 41016, 41012}})},
  };
  // The family is the part of the picture's name that differs, not a height: kind 4 is 585 high
  // but belongs to family 582, which returns in btn_plusmenu_on582.bmp below.
  for (const Case& c : cases) {
    const auto column = QuickColumn(c.kind);
    ASSERT_TRUE(column) << c.kind;
    EXPECT_EQ(Ids(*column), c.ids) << c.kind;
    EXPECT_EQ(QuickBackgroundHeight(c.kind), c.height);
    EXPECT_EQ(QuickFamily(c.kind), c.family);
  }
  // Kinds outside the known range must be refused by each lookup in its own way: no column, an
  // invalid layout, an empty picture name.
  for (int kind : {-1, 13, INT_MAX}) {
    EXPECT_FALSE(QuickColumn(kind));
    EXPECT_FALSE(QuickLayout(kind, false, false, true, true).valid);
    EXPECT_TRUE(QuickBackgroundImage(kind, true, false).empty());
  }
  EXPECT_EQ(QuickButtons().size(), 20u);
  EXPECT_EQ(QuickBackgroundImage(4, false, true), L"Quick\\btn_plusmenu_on582_1.bmp");
  EXPECT_EQ(QuickBackgroundImage(4, false, false), L"Quick\\btn_plusmenu_on582.bmp");
  // The folded picture carries no family number.
  EXPECT_EQ(QuickBackgroundImage(4, true, false), L"Quick\\btn_plusmenu_off.bmp");
}

TEST(QuickBar, SizesPlacesAndPictureRowsByGroups) {
  // Kind 0 with both groups open, upward: 504 high, the column from row 2, the picture from row 0.
  QuickLayoutResult open = QuickLayout(0, false, false, true, true);
  EXPECT_EQ(open.width, 174);
  EXPECT_EQ(open.height, 504);
  EXPECT_EQ(open.firstImageRow, 0);
  auto place = [](const QuickLayoutResult& r, int id) {
    // An id missing from the layout yields a default QuickButtonPlace, so a lookup cannot fail by
    // itself.
    for (const QuickButtonPlace& p : r.buttons)
      if (p.id == id) return p;
    return QuickButtonPlace{};
  };
  // The first three buttons take 40 rows each, 2 + 3 * 40 = 122. The three of group A take 28
  // each, 122 + 84 = 206, then 41004 takes 40 and the five of group B 140, which puts 41012 at
  // 386.
  EXPECT_EQ(place(open, 41001).y, 2);
  EXPECT_EQ(place(open, 41009).y, 122);
  EXPECT_EQ(place(open, 41004).y, 206);
  EXPECT_EQ(place(open, 41012).y, 386);
  EXPECT_FALSE(place(open, 41013).visible);
  // Group B closed: 140 less, the picture from row 140; its buttons hidden.
  const QuickLayoutResult noB = QuickLayout(0, false, false, true, false);
  EXPECT_EQ(noB.height, 364);
  // An upward bar shows the lower part of its picture, so the rows saved by the closed group are
  // skipped at the top.
  EXPECT_EQ(noB.firstImageRow, 140);
  EXPECT_FALSE(place(noB, 41005).visible);
  EXPECT_EQ(place(noB, 41012).y, 246);
  // Both closed, downward: the column below the plus button, the picture from row 0.
  const QuickLayoutResult down = QuickLayout(10, false, true, false, false);
  EXPECT_EQ(down.height, 624 - 84 - 140);
  EXPECT_EQ(down.firstImageRow, 0);
  EXPECT_EQ(place(down, 41017).y, 79);
  EXPECT_EQ(down.background, L"Quick\\btn_plusmenu_on624_1.bmp");
  // Folded: 64 x 64, every button hidden.
  const QuickLayoutResult folded = QuickLayout(7, true, false, true, true);
  EXPECT_EQ(folded.width, 64);
  EXPECT_EQ(folded.height, 64);
  for (const QuickButtonPlace& p : folded.buttons) EXPECT_FALSE(p.visible);

  // Where the window goes: unfolding upward keeps the plus button's bottom and moves 55 left.
  const QuickRect plus{1000, 600, 1064, 664};
  // Left is 1000 - 55 = 945 and right 945 + 174 = 1119; the bottom stays at 664, so the top is 664
  // - 364 = 300. Downward the top stays at 600 and the height of 400 is added.
  EXPECT_EQ(QuickWindowRect(plus, noB, false, false, false), (QuickRect{945, 300, 1119, 664}));
  EXPECT_EQ(QuickWindowRect(plus, down, false, true, false), (QuickRect{945, 600, 1119, 1000}));
  // A group closing keeps the bar's bottom (upward) and its left.
  const QuickRect bar{945, 160, 1119, 664};
  EXPECT_EQ(QuickWindowRect(bar, noB, false, false, true), (QuickRect{945, 300, 1119, 664}));
  // Folding moves 55 right and keeps the bottom (upward) or the top (downward).
  EXPECT_EQ(QuickWindowRect(bar, folded, true, false, false), (QuickRect{1000, 600, 1064, 664}));
  EXPECT_EQ(QuickWindowRect(bar, folded, true, true, false), (QuickRect{1000, 160, 1064, 224}));

  EXPECT_TRUE(QuickOpensDownward(100, 768));
  // The turn comes at 352: with half the folded height of 64 added it is 384, exactly half of 768.
  EXPECT_FALSE(QuickOpensDownward(352, 768));
  EXPECT_TRUE(QuickOpensDownward(351, 768));
}

TEST(QuickBar, DragMarginsClickWindowAndSeeThroughRuns) {
  const QuickRect parent{0, 0, 1000, 800};
  // An open bar keeps 14 pixels from each edge. A folded one keeps 69 at the sides, 14 + 55,
  // because unfolding moves it 55 left: from 867 it opens at 812 and ends at 986, still 14 short
  // of 1000.
  EXPECT_EQ(QuickClampMoving({990, -50, 1054, 14}, parent, true), (QuickRect{867, 14, 931, 78}));
  EXPECT_EQ(QuickClampMoving({-50, 900, 124, 1404}, parent, false), (QuickRect{14, 282, 188, 786}));
  EXPECT_EQ(QuickClampMoving({-50, 0, 14, 64}, parent, true), (QuickRect{69, 14, 133, 78}));
  EXPECT_EQ(QuickClampMoving({400, 300, 574, 804}, parent, false), (QuickRect{400, 282, 574, 786}));
  EXPECT_EQ(QuickClampMoving({400, 300, 464, 364}, parent, true), (QuickRect{400, 300, 464, 364}));

  const int64_t f = 10000000;
  EXPECT_TRUE(QuickPressIsClick(f / 10, f));
  EXPECT_TRUE(QuickPressIsClick(400 * f, f));
  EXPECT_FALSE(QuickPressIsClick(400 * f + 1, f));
  // A second argument of 0 counts as a click, although 5 is more than 400 * 0.
  EXPECT_TRUE(QuickPressIsClick(5, 0));

  const uint32_t G = 0x00FF00, R = 0xFF0000, W = 0xFFFFFF, g2 = 0xFF00FF00;  // alpha ignored
  const uint32_t px[] = {G, R, R,  G,                                        //
                         W, G, g2, W,                                        //
                         G, G, G,  G};
  EXPECT_EQ(QuickOpaqueRuns(px, 4, 3, 0), (std::vector<QuickRect>{{1, 0, 3, 1}, {0, 1, 1, 2}, {3, 1, 4, 2}}));
  // The last argument is the first picture row used, and the results count from it: row 1 of the
  // picture comes out as row 0. A negative start works like 0, as the three runs below show.
  EXPECT_EQ(QuickOpaqueRuns(px, 4, 3, 1), (std::vector<QuickRect>{{0, 0, 1, 1}, {3, 0, 4, 1}}));
  EXPECT_TRUE(QuickOpaqueRuns(px, 4, 3, 99).empty());
  EXPECT_EQ(QuickOpaqueRuns(px, 4, 3, -5).size(), 3u);
  EXPECT_TRUE(QuickOpaqueRuns(nullptr, 4, 3, 0).empty());

  // Runs repeated row after row join into taller rectangles covering the same pixels.
  const uint32_t shape[] = {G, R, R, G, R,  //
                            G, R, R, G, R,  //
                            R, R, R, G, R,  //
                            G, R, R, G, G};
  const std::vector<QuickRect> runs = QuickOpaqueRuns(shape, 5, 4, 0);
  const std::vector<QuickRect> joined = QuickJoinRows(runs);
  // Runs join only when left and right both match in touching rows. The run 1 to 3 stops at row 2,
  // where it widens to 0 to 3, and starts anew in row 3.
  EXPECT_EQ(joined, (std::vector<QuickRect>{{1, 0, 3, 2}, {4, 0, 5, 3}, {0, 2, 3, 3}, {1, 3, 3, 4}}));
  auto covered = [](const std::vector<QuickRect>& rects) {
    // Cells are counted rather than marked, so overlapping rectangles would show up as a 2.
    std::vector<int> cells(20, 0);
    for (const QuickRect& r : rects)
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) ++cells[y * 5 + x];
    return cells;
  };
  EXPECT_EQ(covered(joined), covered(runs));
  EXPECT_TRUE(QuickJoinRows({}).empty());
}

}  // namespace
