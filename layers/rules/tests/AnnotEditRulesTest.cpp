/*
 * Checks, with exact numbers, the arithmetic behind selecting, moving, resizing and reshaping
 * annotations. Drags are followed in client pixels first: the move ghost, the eight resize handles
 * and the line end with Shift. A client offset then becomes a page offset, cut so that the box
 * stays on the page. The rest covers selection steps, packed notice values, property codes,
 * cursors, arrow keys and double clicks. Only the zoom and rotation test builds a book layout; the
 * others work on plain values.
 */
#include "layers/rules/AnnotEditRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "book/layout/tests/TablePageSource.h"

namespace {

using kv::layers::AnnotChangeValue;
using kv::layers::AttachmentChosenValue;
using kv::layers::Band;
using kv::layers::CanEditHighlights;
using kv::layers::ClampMoveOffset;
using kv::layers::DecideSelect;
using kv::layers::DoubleClickNotice;
using kv::layers::DoubleClickOf;
using kv::layers::HandleAnchor;
using kv::layers::HandleCursor;
using kv::layers::kAnnotDeleted;
using kv::layers::kAnnotReshaped;
using kv::layers::kAnnotSelected;
using kv::layers::LineOctant;
using kv::layers::MoveDrag;
using kv::layers::NormalizePageRect;
using kv::layers::NudgeOffset;
using kv::layers::PageOffset;
using kv::layers::PageOffsetOfMove;
using kv::layers::Point;
using kv::layers::PropertyCodes;
using kv::layers::PropertyFacts;
using kv::layers::ScaleRect;
using kv::layers::SelectedFacts;
using kv::layers::SelectStep;
using kv::layers::SnapLineEnd;
using kv::layers::TrackedCorner;

// The move tracker sees the corners the rectangle tracker reports (its minimum size is 4 by 4)
// and draws its ghost only once the drag has passed 4 pixels in one direction.
TEST(AnnotMoveTracker, GhostOffsetFollowsTheReportedCornerPastTheThreshold) {
  struct Case {
    Point mouse;
    bool drawn;
    Point offset;
  };
  const Case cases[] = {
      {{103, 110}, true, {4, 10}},  // 3 right is reported as the minimum 4
      {{100, 90}, true, {4, -10}},  // no horizontal movement counts as positive
      {{102, 103}, false, {0, 0}},  // reported as (4, 4): not past 4
      {{96, 104}, false, {0, 0}},   // (-4, 4)
      {{95, 100}, true, {-5, 4}},   // 5 left passes
      {{100, 100}, false, {0, 0}},  // the press point itself
      {{INT_MAX, 100}, true, {INT_MAX - 100, 4}},
  };
  for (const Case& c : cases) {
    // A fresh drag for each case, because started stays set once a step has passed the threshold.
    MoveDrag drag;
    drag.press = {100, 100};
    // The drag sees the tracked corner, not the raw mouse: from the press at (100, 100) a mouse at
    // (103, 110) becomes the corner (104, 110), and its 10 pixels down start the ghost at offset
    // (4, 10).
    const Point corner = TrackedCorner(drag.press, c.mouse, MoveDrag::kMinimum, MoveDrag::kMinimum);
    EXPECT_EQ(drag.Step(corner), c.drawn) << c.mouse.x << "," << c.mouse.y;
    EXPECT_EQ(drag.started, c.drawn);
    EXPECT_EQ(drag.offset.x, c.offset.x) << c.mouse.x << "," << c.mouse.y;
    EXPECT_EQ(drag.offset.y, c.offset.y) << c.mouse.x << "," << c.mouse.y;
  }
  // Once started, a later corner back inside the threshold still moves the ghost.
  MoveDrag drag;
  drag.press = {0, 0};
  EXPECT_TRUE(drag.Step({0, 20}));
  EXPECT_TRUE(drag.Step({1, 1}));
  EXPECT_EQ(drag.offset.x, 1);
  EXPECT_EQ(drag.offset.y, 1);
}

TEST(AnnotScaleTracker, HandleAnchorsTakeIntegerMiddles) {
  const Band r = {11, -7, 100, 50};
  // Handles 0 to 3 are the corners clockwise from the top left, 4 to 7 the middles of the top,
  // right, bottom and left edges. (11 + 100) / 2 gives 55 and (-7 + 50) / 2 gives 21.
  const Point expected[8] = {{11, -7}, {100, -7}, {100, 50}, {11, 50},
                             {55, -7}, {100, 21}, {55, 50},  {11, 21}};
  for (int h = 0; h < 8; ++h) {
    const Point a = HandleAnchor(r, h);
    EXPECT_EQ(a.x, expected[h].x) << "handle " << h;
    EXPECT_EQ(a.y, expected[h].y) << "handle " << h;
  }
  // Truncated toward 0 for negative sums too.
  EXPECT_EQ(HandleAnchor(Band{-11, -5, 0, 0}, 4).x, -5);
  // (-5 + 0) / 2 is -2.5 and gives -2; rounding down would give -3.
  EXPECT_EQ(HandleAnchor(Band{-11, -5, 0, 0}, 5).y, -2);
  // The two edges add up to more than an int holds, so a plain int sum would overflow here.
  EXPECT_EQ(HandleAnchor(Band{INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}, 6).x, INT_MAX - 1);
}

TEST(AnnotScaleTracker, EdgesFollowTheHandleWithShiftAspectAndCtrlCentre) {
  struct Case {
    const char* what;
    Band initial;
    int handle;
    Point mouse;
    bool shift, ctrl;
    Band result;
  };
  const Band r = {0, 0, 100, 50};
  // With Shift the axis with the larger ratio leads. The mouse at (150, 60) makes 150 / 100 = 1.5
  // and 60 / 50 = 1.2, so the height becomes 50 x 1.5 = 75; at (110, 100) the height leads with 2
  // and the width becomes 200. Ctrl moves the opposite edge by the same amount the other way: with
  // both keys the right edge gains 50 and the bottom 25, so left ends at -50 and top at -25.
  const Case cases[] = {
      {"handle 2 plain", r, 2, {150, 60}, false, false, {0, 0, 150, 60}},
      {"handle 2 shift, width leads", r, 2, {150, 60}, true, false, {0, 0, 150, 75}},
      {"handle 2 shift, height leads", r, 2, {110, 100}, true, false, {0, 0, 200, 100}},
      {"handle 0 shift, width leads to the top", r, 0, {-50, -5}, true, false, {-50, -25, 100, 50}},
      {"handle 1 shift, height leads to the right", r, 1, {101, -50}, true, false, {0, -50, 200, 50}},
      {"handle 3 shift, height leads to the left", r, 3, {1, 100}, true, false, {-100, 0, 100, 100}},
      {"handle 5 ctrl by 10 widens by 20", r, 5, {110, 25}, false, true, {-10, 0, 110, 50}},
      {"handle 4 moves the top only", r, 4, {80, -20}, false, false, {0, -20, 100, 50}},
      {"handle 7 ctrl", r, 7, {10, 0}, false, true, {10, 0, 90, 50}},
      {"handle 6 ctrl", r, 6, {0, 60}, false, true, {0, -10, 100, 60}},
      {"handle 2 shift ctrl", r, 2, {150, 60}, true, true, {-50, -25, 150, 75}},
      {"shift on an edge handle changes nothing", r, 5, {150, 90}, true, false, {0, 0, 150, 50}},
      {"inverted past the anchor", r, 2, {-20, -10}, false, false, {0, 0, -20, -10}},
      // An annotation of no width or height takes the ratio 1 on that axis.
      {"zero width", {10, 10, 10, 60}, 2, {30, 110}, true, false, {10, 10, 10, 110}},
      {"zero height", {10, 10, 60, 10}, 2, {110, 30}, true, false, {10, 10, 110, 10}},
      {"no size at all: the width stays with Shift",
       {10, 10, 10, 10},
       0,
       {0, 0},
       true,
       true,
       {10, 0, 10, 20}},
      {"not a handle", r, 8, {150, 60}, true, true, r},
  };
  for (const Case& c : cases) {
    // The edges come back as dragged, not sorted: handle 2 pulled to (-20, -10) leaves right at
    // -20 and left at 0. Code that needs left <= right has to normalise the result itself.
    const Band b = ScaleRect(c.initial, c.handle, c.mouse, c.shift, c.ctrl);
    EXPECT_EQ(b.left, c.result.left) << c.what;
    EXPECT_EQ(b.top, c.result.top) << c.what;
    EXPECT_EQ(b.right, c.result.right) << c.what;
    EXPECT_EQ(b.bottom, c.result.bottom) << c.what;
  }
  // Enormous rectangles and mice: every sum is cut to int (the sanitizer build sees no overflow).
  const Band huge = ScaleRect(Band{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 2, {INT_MAX, INT_MIN}, true, true);
  EXPECT_EQ(huge.bottom, INT_MIN);
}

// Points chosen for their angles from a fixed end at (100, 100); y grows downwards. A diagonal
// end lies |trunc(cos(octant x 45 degrees) x length)| away along both axes.
TEST(AnnotLineTracker, ShiftSnapsTheMovingEndToTheNearestOctant) {
  struct Case {
    const char* what;
    Point moving;
    int octant;     // a diagonal's octant, -1 for a straight line
    Point snapped;  // a straight line's end
  };
  const Point fixed = {100, 100};
  // The switch from straight to diagonal is not at 22.5 degrees. Below the horizontal it falls
  // between 21.90 and 22.05, above it between 22.98 and 23.51, so rounding to the nearest multiple
  // of 45 would fail the second and the fourth case.
  const Case cases[] = {
      {"21.90 degrees below stays horizontal", {1100, 502}, -1, {1100, 100}},
      {"22.05 degrees below snaps to octant 1", {1100, 505}, 1, {}},
      {"23.51 degrees above snaps to octant 7", {1100, -335}, 7, {}},
      {"22.98 degrees above stays horizontal", {1100, -324}, -1, {1100, 100}},
      {"dx 0 stays vertical", {100, 400}, -1, {100, 400}},
      {"dy 0 stays horizontal", {-300, 100}, -1, {-300, 100}},
      {"88 degrees is vertical", {110, 400}, -1, {100, 400}},
      {"174 degrees is horizontal", {0, 110}, -1, {0, 100}},
      {"222 degrees is octant 5", {0, 10}, 5, {}},
      {"132 degrees is octant 3", {0, 210}, 3, {}},
  };
  for (const Case& c : cases) {
    const Point s = SnapLineEnd(fixed, c.moving);
    if (c.octant < 0) {
      EXPECT_EQ(s.x, c.snapped.x) << c.what;
      EXPECT_EQ(s.y, c.snapped.y) << c.what;
      continue;
    }
    const double dx = c.moving.x - fixed.x, dy = c.moving.y - fixed.y;
    // For the end (0, 10) the offset is (-100, -90), its length 134.5 and cos 225 degrees -0.707;
    // that makes -95.1, cut to 95, and the line ends at (5, 5). The absolute value is needed
    // because the cosine is negative for octants 3 and 5.
    const int d = std::abs(
        static_cast<int>(std::cos(c.octant * 3.14159265358979323846 / 4) * std::sqrt(dx * dx + dy * dy)));
    EXPECT_GT(d, 0) << c.what;
    // Octants 1 and 7 point right; 1 and 3 point down the screen.
    const int sx = c.octant == 1 || c.octant == 7 ? 1 : -1;
    const int sy = c.octant == 1 || c.octant == 3 ? 1 : -1;
    EXPECT_EQ(s.x, fixed.x + sx * d) << c.what;
    EXPECT_EQ(s.y, fixed.y + sy * d) << c.what;
  }
  EXPECT_EQ(LineOctant(1000, 405), 1);
  EXPECT_EQ(LineOctant(1000, -435), 7);
  EXPECT_EQ(LineOctant(1000, -424), 0);
  // The ends coinciding stay as they are.
  const Point same = SnapLineEnd(fixed, fixed);
  EXPECT_EQ(same.x, 100);
  EXPECT_EQ(same.y, 100);
}

TEST(AnnotMove, ThePageEdgesStopAMove) {
  // Left, bottom, right, top in page points, y growing upwards. The offset is cut just enough for
  // the leading edge to touch the limit: 300 to the right would put 60 at 360, past 300, so dx
  // becomes 240 and the left edge ends at 250.
  const double box[4] = {10, 100, 60, 150};
  struct Case {
    const char* what;
    PageOffset offset;
    double x0, y0;  // where the box's lower-left corner ends
  };
  const Case cases[] = {
      {"30 points past the left edge stops at 0", {-40, 0}, 0, 100},
      {"past the crop box's right edge stops there", {300, 0}, 250, 100},
      {"below the bottom edge stops at 0", {0, -130}, 10, 0},
      {"past the top edge stops there", {0, 300}, 10, 350},
      {"inside the page moves freely", {20, -20}, 30, 80},
  };
  for (const Case& c : cases) {
    const PageOffset o = ClampMoveOffset(box, 300, 400, c.offset);
    EXPECT_DOUBLE_EQ(box[0] + o.dx, c.x0) << c.what;
    EXPECT_DOUBLE_EQ(box[1] + o.dy, c.y0) << c.what;
  }
  // The lower bound is the page origin even where the crop box starts further in.
  const double inner[4] = {60, 60, 80, 80};
  EXPECT_DOUBLE_EQ(ClampMoveOffset(inner, 300, 400, {-55, 0}).dx, -55);
  // Nothing non-finite gets through.
  const double inf = std::numeric_limits<double>::infinity();
  const double bad[4] = {0, 0, inf, 10};
  EXPECT_EQ(ClampMoveOffset(bad, 300, 400, {5, 5}).dx, 0);
  // A NaN in dx drops the finite dy as well, not just its own axis.
  EXPECT_EQ(ClampMoveOffset(box, 300, 400, {std::nan(""), 5}).dy, 0);
  double out[4];
  const double nanRect[4] = {0, std::nan(""), 1, 1};
  EXPECT_FALSE(NormalizePageRect(nanRect, out));
  const double inverted[4] = {50, 40, 10, 20};
  ASSERT_TRUE(NormalizePageRect(inverted, out));
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 20);
  EXPECT_EQ(out[2], 50);
  EXPECT_EQ(out[3], 40);
}

// A client offset becomes a page offset through the page's zoom and rotation, as the layer asks
// the book's layout (here at 144 dpi, two pixels a point).
TEST(AnnotMove, TheClientOffsetGoesThroughThePagesZoomAndRotation) {
  for (int rotate : {0, 90}) {
    LayoutFixture f;
    f.pages.Add(300, 400, rotate);
    f.input.viewMode = 1;
    f.input.resolution = 144;
    f.input.clientWidth = 900;
    f.input.clientHeight = 900;
    BookLayout layout = f.LaidOut();
    struct Pt {
      float x, y;
    };
    auto toPage = [&](int x, int y) {
      int page = 1;
      Pt p = {0, 0};
      layout.ViewToPagePoint(x, y, &page, &p.x, &p.y);
      return p;
    };
    // 100 pixels at two pixels a point are 50 points, along x on the upright page and along y on
    // the turned one.
    const PageOffset o = PageOffsetOfMove(toPage, 100, 0);
    if (rotate == 0) {
      EXPECT_NEAR(o.dx, 50, 0.01);
      EXPECT_NEAR(o.dy, 0, 0.01);
    } else {
      // Turned a quarter clockwise, the screen's right is the page's up.
      EXPECT_NEAR(o.dx, 0, 0.01);
      EXPECT_NEAR(o.dy, 50, 0.01);
      // And the clamp acts on the page's axis: a box 20 points below the top edge stops there.
      const double box[4] = {10, 330, 60, 380};
      // The box top is at 380; 50 up would make 430, so dy is cut to 20.
      const PageOffset c = ClampMoveOffset(box, 300, 400, o);
      EXPECT_NEAR(box[3] + c.dy, 400, 0.01);
      EXPECT_NEAR(c.dx, 0, 0.01);
    }
  }
}

TEST(AnnotSelectionRules, PressesNoticesAndEditing) {
  // The second flag makes the press a toggle: remove when the first flag is set, add when not.
  // Without it the first flag decides between keeping the selection and replacing it.
  EXPECT_EQ(DecideSelect(true, true), SelectStep::kRemove);
  EXPECT_EQ(DecideSelect(false, true), SelectStep::kAdd);
  EXPECT_EQ(DecideSelect(true, false), SelectStep::kKeep);
  EXPECT_EQ(DecideSelect(false, false), SelectStep::kReplace);

  // The kind fills the top byte and the id the low 24 bits. A negative id is stored as all ones,
  // so -3 gives FFFFFF and not FFFFFD, and a large id loses its upper bits: 0x1234567 keeps
  // 0x234567.
  EXPECT_EQ(AnnotChangeValue(kAnnotSelected, 12), 0x5000000C);
  EXPECT_EQ(AnnotChangeValue(kAnnotDeleted, -3), 0x20FFFFFF);
  EXPECT_EQ(AnnotChangeValue(kAnnotReshaped, 0x1234567), 0x30234567);
  EXPECT_EQ(AttachmentChosenValue(0x7F000010), 0x90000010);

  const SelectedFacts mark = {1, L"KXhighlight", 0};
  // Every selected annotation has to qualify, and an empty selection does not. One that differs in
  // the type, in the flag 0x80 (locked in PDF) or in a single character of the name spoils the
  // whole selection.
  EXPECT_TRUE(CanEditHighlights({mark, mark}));
  EXPECT_FALSE(CanEditHighlights({}));
  EXPECT_FALSE(CanEditHighlights({mark, {1, L"KXhighlight ", 0}}));
  EXPECT_FALSE(CanEditHighlights({mark, {1, L"kxhighlight", 0}}));
  EXPECT_FALSE(CanEditHighlights({mark, {1, L"KXhighlight", 0x80}}));
  EXPECT_FALSE(CanEditHighlights({mark, {5, L"KXhighlight", 0}}));
  EXPECT_TRUE(CanEditHighlights({{1, L"KXhighlight", 0x40}})) << "read-only is not locked";
}

TEST(AnnotSelectionRules, PropertyAnnouncementOrder) {
  struct Case {
    const char* what;
    PropertyFacts facts;
    std::vector<int> codes;
  };
  // The order is part of the result and is not sorted by number. The first flag puts 0xE01, 0xE04
  // and 0xE05 in front; type 10 gets 0xE02 and 0xE03 only with the other flags, while types 1 and
  // 12 get 0xE02 without any.
  const Case cases[] = {
      {"text box", {10, true, true, true}, {0xE01, 0xE04, 0xE05, 0xE02, 0xE03, 0xE07, 0xE08}},
      {"typewriter", {10, true, false, false}, {0xE01, 0xE04, 0xE05, 0xE07, 0xE08}},
      {"rectangle", {6, false, true, true}, {0xE02, 0xE03, 0xE07, 0xE08}},
      {"highlight", {1, false, false, false}, {0xE02, 0xE07, 0xE08}},
      {"file attachment", {12, false, false, false}, {0xE02, 0xE07, 0xE08}},
      {"sticky note", {2, false, false, false}, {0xE07, 0xE08}},
  };
  for (const Case& c : cases) EXPECT_EQ(PropertyCodes(c.facts), c.codes) << c.what;
}

TEST(AnnotSelectionRules, CursorsNudgesAndDoubleClicks) {
  const int cursors[10] = {30983, 30984, 30983, 30984, 30985, 30986, 30985, 30986, 215, 215};
  for (int hit = 0; hit < 8; ++hit) EXPECT_EQ(HandleCursor(hit), cursors[hit]) << hit;
  // The upper bits are not masked off: 0x10001 is not taken for handle 1, which would give 30984.
  EXPECT_EQ(HandleCursor(0x10001), 215);

  Point p;
  // 0x25 to 0x28 are the Windows arrow keys left, up, right and down. A step is 10 pixels, or 1
  // with the flag set; Delete (0x2E) is no nudge.
  ASSERT_TRUE(NudgeOffset(0x25, false, &p));
  EXPECT_EQ(p.x, -10);
  ASSERT_TRUE(NudgeOffset(0x26, true, &p));
  EXPECT_EQ(p.y, -1);
  ASSERT_TRUE(NudgeOffset(0x27, true, &p));
  EXPECT_EQ(p.x, 1);
  ASSERT_TRUE(NudgeOffset(0x28, false, &p));
  EXPECT_EQ(p.y, 10);
  EXPECT_FALSE(NudgeOffset(0x2E, false, &p));

  // Type 12 has its own code, 50, and packs the last argument instead of the id, cut to 24 bits:
  // 0x12345678 gives 0x345678. Type 6 packs the id under kind 0x01, where -1 becomes FFFFFF. For
  // type 10 the flag turns the code to 0.
  DoubleClickNotice n = DoubleClickOf(10, false, 14, 14);
  EXPECT_EQ(n.code, 11);
  EXPECT_EQ(n.value, 0x7000000E);
  n = DoubleClickOf(12, false, 14, 0x12345678);
  EXPECT_EQ(n.code, 50);
  EXPECT_EQ(n.value, 0x90345678);
  n = DoubleClickOf(6, false, -1, 0);
  EXPECT_EQ(n.code, 11);
  EXPECT_EQ(n.value, 0x01FFFFFF);
  EXPECT_EQ(DoubleClickOf(10, true, 14, 14).code, 0);
}

}  // namespace
