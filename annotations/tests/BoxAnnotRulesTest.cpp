// The hit tests of the annotations drawn in a box over client rectangles: the band of the
// rectangle, redaction, text box and stamp, the ellipse's outline, the stamp's turn about its
// pivot, the sticky note's icon; the line widths in pixels; hostile rectangles and numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "annotations/AnnotSubjects.h"
#include "annotations/BoxAnnotRules.h"

using namespace kv::annot;

namespace {

constexpr PixelRect kRect200x100 = {100, 100, 300, 200};

}  // namespace

TEST(BoxAnnotRulesTest, BandOfARectangle) {
  // A 1-point line at 96 dots per inch: 1 pixel, half of it 0.
  const int half = HalfLineWidthPixels(1.0, 96);
  ASSERT_EQ(half, 0);
  struct Case {
    const char* what;
    PixelPoint p;
    bool filled;
    int expected;
  } cases[] = {
      {"8 pixels inside the left edge: the band", {108, 150}, false, kHitBody},
      {"the centre of an unfilled rectangle", {200, 150}, false, kHitNothing},
      {"the centre of a filled rectangle", {200, 150}, true, kHitBody},
      {"10 pixels inside: the deep rectangle, unfilled", {110, 150}, false, kHitNothing},
      {"on the top edge's middle: its handle", {200, 100}, false, 4},
      {"on the top-left corner", {100, 100}, false, 0},
      {"near the bottom-right corner", {303, 203}, false, 2},
      {"5 pixels left of the box: its margin", {95, 130}, false, kHitBody},
      {"6 pixels left of the box", {94, 130}, false, kHitNothing},
      {"5 pixels left of the left edge's middle: its handle", {95, 150}, false, 7},
      {"below the box's margin", {200, 205}, true, kHitNothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BandHitTest(kRect200x100, kRect200x100, half, c.p, c.filled), c.expected) << c.what;
    // Corners stored the other way round hit alike.
    const PixelRect turned = {300, 200, 100, 100};
    EXPECT_EQ(BandHitTest(turned, turned, half, c.p, c.filled), c.expected) << c.what << " (turned)";
  }
}

TEST(BoxAnnotRulesTest, ThickLinesWidenTheBand) {
  // A 10-point line at 144 dots per inch: 20 pixels, half 10, so the band reaches 20 inside.
  const int half = HalfLineWidthPixels(10.0, 144);
  ASSERT_EQ(half, 10);
  EXPECT_EQ(BandHitTest(kRect200x100, kRect200x100, half, {119, 150}, false), kHitBody);
  EXPECT_EQ(BandHitTest(kRect200x100, kRect200x100, half, {120, 150}, false), kHitNothing);
}

TEST(BoxAnnotRulesTest, SmallRectanglesSendEveryPointToTheHandleTest) {
  // 20 x 20 pixels (and a redaction's deep rectangle under 5 pixels): no point of the box's
  // margin misses, filled or not.
  for (PixelRect r : {PixelRect{0, 0, 20, 20}, PixelRect{0, 0, 200, 24}, PixelRect{0, 0, 24, 200}}) {
    int misses = 0, handles = 0;
    for (int y = r.top - 5; y < r.bottom + 5; ++y)
      for (int x = r.left - 5; x < r.right + 5; ++x) {
        const int hit = BandHitTest(r, r, 0, {x, y}, false);
        misses += hit == kHitNothing;
        handles += hit >= 0 && hit < 8;
      }
    EXPECT_EQ(misses, 0) << r.right << " x " << r.bottom;
    EXPECT_GT(handles, 0);
  }
}

TEST(BoxAnnotRulesTest, BetweenTheBandAndTheBoxTheInteriorRuleHolds) {
  // A redaction's box is a point wider than its area: beyond the band but inside the box's
  // margin, a filled one is hit and an unfilled one is not.
  const PixelRect box = {80, 80, 320, 220}, inner = kRect200x100;
  EXPECT_EQ(BandHitTest(box, inner, 0, {85, 150}, true), kHitBody);
  EXPECT_EQ(BandHitTest(box, inner, 0, {85, 150}, false), kHitNothing);
  EXPECT_EQ(BandHitTest(box, inner, 0, {96, 130}, false), kHitBody);
}

TEST(BoxAnnotRulesTest, EllipseOutline) {
  const int half = HalfLineWidthPixels(1.0, 96);
  // The point on the outline 30 pixels right of the top middle: x = 230, and y where
  // (30 / 100)^2 + (dy / 50)^2 = 1.
  const int onOutlineY = 150 - (int)std::lround(50 * std::sqrt(1 - 0.09));
  struct Case {
    const char* what;
    PixelPoint p;
    int expected;
  } cases[] = {
      {"the centre", {200, 150}, kHitNothing},
      {"the top middle: handle 4", {200, 100}, 4},
      {"the outline 30 pixels right of it", {230, onOutlineY}, kHitBody},
      {"the right end: handle 5", {300, 150}, 5},
      {"inside, 20 pixels from the outline", {200, 120}, kHitNothing},
      {"5 pixels inside the outline, past the handle", {200, 105}, kHitBody},
      {"a corner of the box, far from the outline", {105, 105}, kHitNothing},
      {"outside the box", {200, 90}, kHitNothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EllipseHitTest(kRect200x100, kRect200x100, half, c.p), c.expected) << c.what;
    // An upright ellipse of the same shape answers the same at the mirrored point.
    const PixelRect upright = {100, 100, 200, 300};
    const PixelPoint mirrored = {100 + (c.p.y - 100), 100 + (c.p.x - 100)};
    const int expectedUpright = c.expected == 4 ? 7 : c.expected == 5 ? 6 : c.expected;
    EXPECT_EQ(EllipseHitTest(upright, upright, half, mirrored), expectedUpright) << c.what << " (upright)";
  }
}

TEST(BoxAnnotRulesTest, FlatEllipsesAreHitNearTheirLine) {
  // No width or no height: no division by zero, the line between the corners is what is hit.
  const PixelRect box = {50, 0, 150, 200};
  const PixelRect vertical = {100, 0, 100, 200}, horizontal = {0, 100, 200, 100}, dot = {100, 100, 100, 100};
  EXPECT_EQ(EllipseHitTest(box, vertical, 0, {104, 60}), kHitBody);
  EXPECT_EQ(EllipseHitTest(box, vertical, 0, {106, 60}), kHitNothing);
  EXPECT_EQ(EllipseHitTest(box, vertical, 0, {100, 0}), 0);
  EXPECT_EQ(EllipseHitTest(PixelRect{0, 50, 200, 150}, horizontal, 0, {50, 96}), kHitBody);
  EXPECT_EQ(EllipseHitTest(PixelRect{0, 50, 200, 150}, horizontal, 2, {50, 93}), kHitBody);
  EXPECT_EQ(EllipseHitTest(PixelRect{0, 50, 200, 150}, horizontal, 0, {50, 93}), kHitNothing);
  EXPECT_EQ(EllipseHitTest(box, dot, 0, {102, 103}), 0);
  EXPECT_EQ(EllipseHitTest(box, dot, 0, {110, 110}), kHitNothing);
}

TEST(BoxAnnotRulesTest, StampPivotAndTurn) {
  EXPECT_EQ(PivotPercent(0x1E64).x, 100);
  EXPECT_EQ(PivotPercent(0x1E64).y, 30);
  EXPECT_EQ(PivotPercent(-1).x, 50);
  EXPECT_EQ(PivotPercent(-1).y, 50);
  // Unturned: the point itself.
  const PixelRect r = {100, 100, 300, 150};
  EXPECT_EQ(TurnBackAboutPivot(r, -1, 0, {7, 9}).x, 7);
  // Turned 90 degrees about the centre (200, 125): the point 80 below the centre, outside the
  // 50-pixel-high rectangle, turns back to 80 right of it, inside.
  const PixelPoint below = {200, 205};
  for (int angle : {90, 450, -270}) {
    const PixelPoint back = TurnBackAboutPivot(r, -1, angle, below);
    EXPECT_NEAR(back.x, 280, 1) << angle;
    EXPECT_NEAR(back.y, 125, 1) << angle;
    EXPECT_NE(BandHitTest(r, r, 0, back, true), kHitNothing) << angle;
  }
  EXPECT_EQ(BandHitTest(r, r, 0, below, true), kHitNothing);
  // The pivot of 0x1E64 lies at the right edge, 30 % down: (300, 115).
  const PixelPoint aboutPivot = TurnBackAboutPivot(r, 0x1E64, 180, {310, 115});
  EXPECT_NEAR(aboutPivot.x, 290, 1);
  EXPECT_NEAR(aboutPivot.y, 115, 1);
}

TEST(BoxAnnotRulesTest, StickyNoteIcon) {
  // 32 points at 96 dots per inch: 42 pixels, whatever the zoom.
  const PixelRect icon = StickyIconRect({100, 700}, 32, 32, 96);
  EXPECT_EQ(icon.left, 100);
  EXPECT_EQ(icon.top, 700);
  EXPECT_EQ(icon.right, 142);
  EXPECT_EQ(icon.bottom, 742);
  EXPECT_EQ(StickyIconRect({0, 0}, 32, 32, 144).right, 64);
  EXPECT_EQ(StickyHitTest(icon, {146, 746}), kHitBody);
  EXPECT_EQ(StickyHitTest(icon, {147, 720}), kHitNothing);
  EXPECT_EQ(StickyHitTest(icon, {95, 695}), kHitBody);
  EXPECT_EQ(StickyHitTest(icon, {94, 720}), kHitNothing);
}

TEST(BoxAnnotRulesTest, LineWidthsInPixels) {
  struct Case {
    double points, resolution;
    int pen, half;
  } cases[] = {
      {1.5, 144, 3, 1},
      {1.5, 96, 2, 1},
      {2, 144, 4, 2},
      {1, 96, 1, 0},
      {0, 96, 0, 0},
      {-3, 96, 0, 0},
      {1e9, 144, kMaxLinePixels, kMaxLinePixels / 2},
      {std::numeric_limits<double>::quiet_NaN(), 96, 0, 0},
      {std::numeric_limits<double>::infinity(), 96, kMaxLinePixels, kMaxLinePixels / 2},
      {1, 0, 0, 0},
      {1, -96, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PenWidthPixels(c.points, c.resolution), c.pen) << c.points << " at " << c.resolution;
    EXPECT_EQ(HalfLineWidthPixels(c.points, c.resolution), c.half) << c.points << " at " << c.resolution;
  }
  EXPECT_EQ(ConstructedLineWidth(0.1), 1.0);
  EXPECT_EQ(ConstructedLineWidth(0.11), 0.11);
  EXPECT_EQ(ConstructedLineWidth(0), 1.0);
  EXPECT_EQ(ConstructedLineWidth(std::nan("")), 1.0);
  EXPECT_EQ(ConstructedLineWidth(0.5), 0.5);
}

TEST(BoxAnnotRulesTest, HostileRectanglesAndPoints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge[4] = {-1e30, nan, 1e30, std::numeric_limits<double>::infinity()};
  double held[4];
  ClampPageRect(huge, held);
  EXPECT_EQ(held[0], -kMaxPagePoints);
  EXPECT_EQ(held[1], 0);
  EXPECT_EQ(held[2], kMaxPagePoints);
  EXPECT_EQ(held[3], kMaxPagePoints);
  EXPECT_TRUE(IsDrawableShape({-100, -100, 5000, 5000}));
  EXPECT_FALSE(IsDrawableShape({0, 0, kMaxShapePixels + 1, 10}));
  // The ends of int: nothing overflows (the sanitizers watch), the answers stay in range.
  const PixelRect extremes[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                                {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
                                {INT_MAX - 1, 0, INT_MAX, 1},
                                {0, 0, 0, 0}};
  const PixelPoint points[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {0, 0}, {-1, 1}};
  for (const PixelRect& r : extremes)
    for (const PixelPoint& p : points) {
      for (int half : {0, -5, INT_MAX}) {
        const int band = BandHitTest(r, r, half, p, true);
        EXPECT_TRUE(band >= -1 && band <= 8);
        const int ellipse = EllipseHitTest(r, r, half, p);
        EXPECT_TRUE(ellipse >= -1 && ellipse <= 8);
      }
      for (int angle : {INT_MIN, INT_MAX, 90, -1})
        for (int hotspot : {INT_MIN, -1, 0xFFFF, INT_MAX}) TurnBackAboutPivot(r, hotspot, angle, p);
      StickyHitTest(StickyIconRect(p, INT_MAX, INT_MIN, 96), p);
      StickyIconRect(p, 32, 32, nan);
    }
}

TEST(BoxAnnotRulesTest, DefaultSubjects) {
  EXPECT_STREQ(DefaultSubject(13), L"Redact");
  EXPECT_STREQ(DefaultSubject(10), L"Text Box");
  EXPECT_STREQ(DefaultSubject(1010), L"Text Box");
  EXPECT_STREQ(DefaultSubject(2), L"Sticky Note");
  EXPECT_STREQ(DefaultSubject(0), L"");
  EXPECT_STREQ(DefaultSubject(14), L"");
  EXPECT_STREQ(DefaultSubject(-1), L"");
}
