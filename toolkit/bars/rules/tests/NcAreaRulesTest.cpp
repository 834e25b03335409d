/*
 * Checks the non-client area of docked bars: which edges may carry a splitter strip, where strips,
 * caption and client lie in the window, which hit code a strip returns, and how caption buttons
 * and text share the caption. The permissions computed in the first test are an input of the
 * layout, and the layout is in turn what the hit test reads. Everything is computed from plain
 * structs without a window.
 */
#include "toolkit/bars/rules/NcAreaRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

// Takes the edges in the order left, top, right, bottom, so the rows of the table can be read as
// four ones and zeros.
SplitterPermissions Perm(bool l, bool t, bool r, bool b) { return {l, t, r, b}; }

TEST(NcAreaRules, SplitterPermissionsTable) {
  struct Case {
    const char* name;
    DockSide side;
    bool dynamic;
    int ring;
    RowPlace place;
    SplitterPermissions want;
  };
  // The four values tell, in this order: first in its row, a row before this one, last in its row,
  // a row after this one. A bar alone on its side is therefore both first and last, with no row on
  // either side.
  const RowPlace alone{true, false, true, false};
  const RowPlace middle{false, true, false, true};
  // In an inner ring the strip facing the middle of the frame is kept even for a lone bar: bottom
  // for a top bar, right for a left one. The other strips need a neighbour bar or row on their
  // side.
  const Case cases[] = {
      {"ring 0 keeps every strip", DockSide::kTop, false, 0, alone, Perm(1, 1, 1, 1)},
      {"inner top ring, alone: no strips towards the frame or the row's ends", DockSide::kTop, false, 1,
       alone, Perm(0, 0, 0, 1)},
      {"inner top ring, between bars and rows", DockSide::kTop, false, 2, middle, Perm(1, 1, 1, 1)},
      {"inner left ring, alone", DockSide::kLeft, false, 1, alone, Perm(0, 0, 1, 0)},
      {"inner right ring, alone", DockSide::kRight, false, 1, alone, Perm(1, 0, 0, 0)},
      {"inner bottom ring, alone", DockSide::kBottom, false, 1, alone, Perm(0, 1, 0, 0)},
      {"inner right ring, last bar of a later row",
       DockSide::kRight,
       false,
       1,
       {false, true, true, false},
       Perm(1, 1, 0, 0)},
      {"container, horizontal, alone", DockSide::kTop, true, 0, alone, Perm(0, 0, 0, 0)},
      {"container, vertical, between", DockSide::kLeft, true, 0, middle, Perm(1, 1, 1, 1)},
      {"container, vertical, first of a later row",
       DockSide::kRight,
       true,
       0,
       {true, true, false, false},
       Perm(1, 0, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComputeSplitterPermissions(c.side, c.dynamic, c.ring, c.place), c.want);
  }
}

TEST(NcAreaRules, StripsAndCaptionOfDockedBars) {
  NcInput in;
  in.width = 200;
  in.height = 150;
  in.hasCaption = true;
  in.captionAtTop = true;
  in.captionHeight = in.captionWidth = 18;

  in.side = DockSide::kTop;
  // The same input is changed step by step through this test, so whatever one block sets stays in
  // force for the next unless it is reset there.
  NcLayout top = ComputeNcLayout(in);
  EXPECT_EQ(top.nextSplitter, (IntRect{196, 0, 200, 150}));
  EXPECT_EQ(top.rowSplitter, (IntRect{0, 146, 200, 150}));
  EXPECT_EQ(top.prevSplitter, IntRect{});
  EXPECT_EQ(top.caption, (IntRect{0, 0, 196, 18}));
  // One pixel stays free between caption and client, 18 to 19. The extents checked below do not
  // count it: 18 + 4 = 22 vertically.
  EXPECT_EQ(top.client, (IntRect{0, 19, 196, 146}));
  EXPECT_EQ(top.ncExtentX, 4);
  EXPECT_EQ(top.ncExtentY, 22);

  // A bottom bar after a fixed bar: its row splitter on top, its previous splitter at the left,
  // the caption after both.
  in.side = DockSide::kBottom;
  in.prevSplitter = true;
  NcLayout bottom = ComputeNcLayout(in);
  EXPECT_EQ(bottom.rowSplitter, (IntRect{0, 0, 200, 4}));
  // The previous splitter starts under the row splitter, at 4, so the two strips do not overlap.
  EXPECT_EQ(bottom.prevSplitter, (IntRect{0, 4, 4, 150}));
  EXPECT_EQ(bottom.caption, (IntRect{4, 4, 196, 22}));

  // A left column with its caption down the left side.
  in.side = DockSide::kLeft;
  in.prevSplitter = false;
  in.captionAtTop = false;
  NcLayout left = ComputeNcLayout(in);
  EXPECT_EQ(left.nextSplitter, (IntRect{0, 146, 200, 150}));
  EXPECT_EQ(left.rowSplitter, (IntRect{196, 0, 200, 150}));
  EXPECT_EQ(left.caption, (IntRect{0, 0, 18, 146}));
  EXPECT_EQ(left.client, (IntRect{19, 0, 196, 146}));
  EXPECT_EQ(left.ncExtentX, 22);

  // Without permissions no strips; a window too small normalises instead of inverting.
  in.side = DockSide::kRight;
  in.permissions = Perm(0, 0, 0, 0);
  // A caption 18 wide cannot fit into 3 pixels, so subtracting it unchecked would leave a negative
  // client width.
  in.width = in.height = 3;
  NcLayout tiny = ComputeNcLayout(in);
  EXPECT_EQ(tiny.rowSplitter, IntRect{});
  EXPECT_EQ(tiny.nextSplitter, IntRect{});
  EXPECT_GE(tiny.client.width(), 0);
  EXPECT_GE(tiny.client.height(), 0);
}

TEST(NcAreaRules, SplitterHitCodes) {
  NcInput in;
  in.width = 200;
  in.height = 150;
  in.prevSplitter = true;
  const NcLayout l = ComputeNcLayout(in);
  // Point (100, 148) lies in the row strip at the bottom. The first flag after the point picks the
  // axis of the answer: 15 when true, 11 when false for the same strip. A result of 1 means that
  // no splitter takes the point.
  EXPECT_EQ(NcSplitterHitCode(l, 100, 148, true, false, true, false, true), 15);  // HTBOTTOM
  EXPECT_EQ(NcSplitterHitCode(l, 100, 148, false, false, true, false, true), 11);
  EXPECT_EQ(NcSplitterHitCode(l, 198, 50, true, false, true, false, true), 11);  // HTRIGHT
  EXPECT_EQ(NcSplitterHitCode(l, 198, 50, true, true, true, false, true), 1);    // last in its row
  EXPECT_EQ(NcSplitterHitCode(l, 198, 50, true, false, false, false, true), 1);  // may not resize
  EXPECT_EQ(NcSplitterHitCode(l, 1, 50, true, false, true, false, true), 10);    // HTLEFT
  EXPECT_EQ(NcSplitterHitCode(l, 1, 50, true, false, true, true, true), 1);      // first in its row
  EXPECT_EQ(NcSplitterHitCode(l, 100, 50, true, false, true, false, true), 1);
}

TEST(NcAreaRules, CaptionButtonsAtTheCaptionsEnd) {
  // A caption 200 wide and 18 high: Close is 12 × 12 at the right end, the next button 3
  // pixels to its left.
  const IntRect caption{0, 0, 200, 18};
  const IntRect close = PlaceCaptionButton(caption, true, nullptr);
  EXPECT_EQ(close, (IntRect{185, 3, 197, 15}));
  // Passing the button placed before chains the positions: 185 - 3 = 182 is the right end and 182
  // - 12 = 170 the left. A null pointer starts at the caption's end instead.
  const IntRect autoHide = PlaceCaptionButton(caption, true, &close);
  EXPECT_EQ(autoHide, (IntRect{170, 3, 182, 15}));

  // Down the left: each further button 3 pixels below the one before it.
  const IntRect side{0, 0, 18, 200};
  const IntRect first = PlaceCaptionButton(side, false, nullptr);
  EXPECT_EQ(first, (IntRect{3, 3, 15, 15}));
  const IntRect second = PlaceCaptionButton(side, false, &first);
  EXPECT_EQ(second.top, first.bottom + 3);
  const IntRect third = PlaceCaptionButton(side, false, &second);
  EXPECT_EQ(third.top, second.bottom + 3);

  // The text stops one pixel short of the innermost button, 170 - 1 = 169. With the last flag set
  // it is the left end that gives way, to 182 + 1 = 183.
  EXPECT_EQ(ShortenCaptionText({2, 0, 198, 18}, autoHide, true, false), (IntRect{2, 0, 169, 18}));
  EXPECT_EQ(ShortenCaptionText({2, 0, 198, 18}, autoHide, true, true), (IntRect{183, 0, 198, 18}));
  EXPECT_EQ(ShortenCaptionText({0, 2, 18, 198}, second, false, false),
            (IntRect{0, second.bottom + 1, 18, 198}));
}

}  // namespace
}  // namespace kv::toolkit
