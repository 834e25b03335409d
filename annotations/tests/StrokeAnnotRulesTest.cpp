// Line endings, the ends a line is drawn between, ink smoothing, the hit codes of lines,
// polylines and ink strokes, pen widths and scaling points into a rectangle.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "annotations/StrokeAnnotRules.h"

using namespace kv::annot;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

void expectPoint(const TFPoint& p, double x, double y, double tolerance = 1e-9) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
}

}  // namespace

TEST(StrokeAnnotRulesTest, OpenArrowAndSquare) {
  // The line (100, 100)-(200, 100), width 2, "OpenArrow" at the start and "Square" at the end.
  const double line[4] = {100, 100, 200, 100};
  TFPoint ends[2];
  DrawnLineEnds(line, L"OpenArrow", L"Square", 2, ends);
  expectPoint(ends[0], 100, 100);  // an open arrow does not pull
  expectPoint(ends[1], 198, 100);  // the square pulls its end in by the width
  const EndingOutline arrow = LineEndingOutline(L"OpenArrow", ends[0], ends[1], 2);
  ASSERT_EQ(arrow.figure, kEndingOpen);
  ASSERT_EQ(arrow.count, 3);
  expectPoint(arrow.points[0], 117.588, 109);
  expectPoint(arrow.points[1], 102, 100);  // the tip
  expectPoint(arrow.points[2], 117.588, 91);
  const EndingOutline square = LineEndingOutline(L"Square", ends[1], ends[0], 2);
  ASSERT_EQ(square.figure, kEndingClosed);
  ASSERT_EQ(square.count, 4);
  expectPoint(square.points[0], 192, 94);
  expectPoint(square.points[1], 204, 94);
  expectPoint(square.points[2], 204, 106);
  expectPoint(square.points[3], 192, 106);
}

TEST(StrokeAnnotRulesTest, EndingShapes) {
  const TFPoint at = {0, 0}, up = {0, 10};
  // Turning shapes follow the line; upright ones do not.
  EndingOutline e = LineEndingOutline(L"ClosedArrow", at, up, 1);
  EXPECT_EQ(e.figure, kEndingClosed);
  expectPoint(e.points[1], 0, 1);
  expectPoint(e.points[0], -4.5, 8.794);
  e = LineEndingOutline(L"ROpenArrow", at, up, 1);  // points back at the line
  EXPECT_EQ(e.figure, kEndingOpen);
  expectPoint(e.points[1], 0, -1);
  e = LineEndingOutline(L"RClosedArrow", at, TFPoint{10, 0}, 2);
  EXPECT_EQ(e.figure, kEndingClosed);
  expectPoint(e.points[1], -2, 0);
  e = LineEndingOutline(L"Square", at, up, 1);
  expectPoint(e.points[0], -3, -3);
  e = LineEndingOutline(L"Diamond", at, up, 2);
  EXPECT_EQ(e.count, 4);
  expectPoint(e.points[0], 5.5858, 0);
  e = LineEndingOutline(L"Circle", at, up, 1);
  EXPECT_EQ(e.figure, kEndingCurves);
  EXPECT_EQ(e.count, 13);
  expectPoint(e.points[0], 3, 0);
  expectPoint(e.points[3], 0, 3);
  expectPoint(e.points[12], 3, 0);
  e = LineEndingOutline(L"Slash", at, TFPoint{10, 0}, 1);  // 18 long at 60 degrees
  ASSERT_EQ(e.count, 2);
  EXPECT_NEAR(std::hypot(e.points[1].x - e.points[0].x, e.points[1].y - e.points[0].y), 18, 1e-5);
  e = LineEndingOutline(L"Butt", at, TFPoint{10, 0}, 1);  // 6 long across the line, 0.5 outside
  expectPoint(e.points[0], -0.5, -3);
  expectPoint(e.points[1], -0.5, 3);
  // Names are compared as they stand.
  for (const wchar_t* name : {L"openarrow", L"OPENARROW", L"", L"None", L"Square "})
    EXPECT_EQ(LineEndingOutline(name, at, up, 1).figure, kEndingNothing);
  EXPECT_EQ(LineEndingOutline(nullptr, at, up, 1).figure, kEndingNothing);
}

TEST(StrokeAnnotRulesTest, PulledEnds) {
  struct {
    const char* what;
    double line[4];
    const wchar_t *start, *end;
    double width;
    TFPoint s, e;
  } cases[] = {
      // Running left and down: neither coordinate of a pulled start moves.
      {"left and down, circle", {200, 200, 100, 100}, L"Circle", L"", 2, {200, 200}, {100, 100}},
      {"up and right, circle both", {0, 0, 30, 40}, L"Circle", L"Circle", 5, {3, 4}, {27, 36}},
      {"zero width pulls by 1", {0, 0, 10, 0}, L"Diamond", L"ClosedArrow", 0, {1, 0}, {9, 0}},
      {"open endings stay", {0, 0, 10, 0}, L"OpenArrow", L"Butt", 3, {0, 0}, {10, 0}},
      {"lower case does not pull", {0, 0, 10, 0}, L"square", L"circle", 3, {0, 0}, {10, 0}},
      {"zero length", {5, 5, 5, 5}, L"Square", L"Square", 2, {5, 5}, {5, 5}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFPoint ends[2];
    DrawnLineEnds(c.line, c.start, c.end, c.width, ends);
    expectPoint(ends[0], c.s.x, c.s.y);
    expectPoint(ends[1], c.e.x, c.e.y);
  }
}

TEST(StrokeAnnotRulesTest, InkSmoothing) {
  std::vector<TFPoint> out;
  // Two points: a curve to the midpoint and a line on: the straight segment.
  const TFPoint two[] = {{0, 0}, {10, 20}};
  SmoothStroke(two, 2, &out);
  ASSERT_EQ(out.size(), 5u);
  expectPoint(out[0], 0, 0);
  expectPoint(out[3], 5, 10);
  expectPoint(out[4], 10, 20);
  for (const TFPoint& p : out) EXPECT_NEAR(p.y, 2 * p.x, 1e-12);  // every point on the segment
  // One point: a line of zero length there.
  const TFPoint one[] = {{7, 8}};
  SmoothStroke(one, 1, &out);
  ASSERT_EQ(out.size(), 2u);
  expectPoint(out[0], 7, 8);
  expectPoint(out[1], 7, 8);
  // Three points: the curve between the midpoints has the middle point as its control.
  const TFPoint three[] = {{0, 0}, {10, 10}, {20, 0}};
  SmoothStroke(three, 3, &out);
  ASSERT_EQ(out.size(), 8u);
  expectPoint(out[3], 5, 5);
  expectPoint(out[4], (5 + 20) / 3.0, (5 + 20) / 3.0);  // (M1 + 2 P1) / 3
  expectPoint(out[5], (15 + 20) / 3.0, (5 + 20) / 3.0);
  expectPoint(out[6], 15, 5);
  expectPoint(out[7], 20, 0);
  // Points that are not numbers are left out; none at all gives nothing.
  const TFPoint holed[] = {{kNaN, 0}, {0, 0}, {5, kNaN}, {10, 20}, {kNaN, kNaN}};
  SmoothStroke(holed, 5, &out);
  ASSERT_EQ(out.size(), 5u);
  expectPoint(out[4], 10, 20);
  SmoothStroke(holed, 1, &out);
  EXPECT_TRUE(out.empty());
  SmoothStroke(nullptr, 3, &out);
  EXPECT_TRUE(out.empty());
}

TEST(StrokeAnnotRulesTest, InkHitCodes) {
  const std::vector<std::vector<TFPoint>> strokes = {{{0, 0}, {100, 0}},
                                                     {{0, 50}, {50, 50}, {100, 50}, {150, 50}}};
  const double t = InkTolerance(144);
  EXPECT_DOUBLE_EQ(t, 2.5);
  struct {
    TFPoint p;
    int code;
  } cases[] = {
      {{100, 50}, 0x20003},  // the third point of the second stroke
      {{101, 51}, 0x20003}, {{0, 0}, 0x10001}, {{100, 2}, 0x10002},
      {{75, 52}, 8},  // on a segment, away from every point
      {{75, 56}, 8},  // 2t + width = 6
      {{75, 56.5}, -1},     {{200, 200}, -1},  {{kNaN, 0}, -1},
  };
  for (auto& c : cases) EXPECT_EQ(InkHitCode(strokes, c.p, t, 1.0), c.code) << c.p.x << "," << c.p.y;
  EXPECT_EQ(InkHitCode({}, TFPoint{0, 0}, t, 1), -1);
  // Points that are not numbers are passed over but keep their places in the codes.
  const std::vector<std::vector<TFPoint>> holed = {{{kNaN, kNaN}, {10, 10}, {kNaN, 0}, {30, 10}}};
  EXPECT_EQ(InkHitCode(holed, TFPoint{10, 10}, t, 1), 0x10002);
  EXPECT_EQ(InkHitCode(holed, TFPoint{20, 10}, t, 1), -1);  // no segment through a hole
}

TEST(StrokeAnnotRulesTest, HostileInkStaysLinear) {
  // 100,000 points, every other one not a number: one pass, no quadratic work.
  std::vector<std::vector<TFPoint>> strokes(1);
  for (int i = 0; i < 100000; ++i) strokes[0].push_back(i % 2 ? TFPoint{kNaN, 1.0 * i} : TFPoint{1.0 * i, 0});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(InkHitCode(strokes, TFPoint{-1000, -1000}, 2.5, 1), -1);
  std::vector<TFPoint> out;
  SmoothStroke(strokes[0].data(), strokes[0].size(), &out);
  EXPECT_EQ(out.size(), 2 + 3 * (50000u - 1));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  const std::vector<std::vector<TFPoint>> huge = {{{1e300, 1e300}, {-1e300, -1e300}}};
  InkHitCode(huge, TFPoint{0, 0}, 2.5, 1);  // answers without overflowing into a crash
}

TEST(StrokeAnnotRulesTest, LineHitCodes) {
  // A level line from (100, 200) to (300, 200), pen 1 pixel.
  const PixelRect box = {100, 200, 300, 200};
  const PixelPoint a = {100, 200}, b = {300, 200};
  struct {
    int x, y, code;
  } cases[] = {
      {200, 196, 8},   // 4 above: in the box grown by 5, within w + 10
      {200, 195, 8},   // 5 above: the grown box's top edge is inside
      {200, 194, -1},  // 6 above: the box test comes first
      {200, 204, 8},   // the bottom edge of the grown box is outside
      {200, 205, -1},  //
      {100, 200, 0x10001}, {104, 203, 0x10001}, {300, 200, 0x10002}, {296, 197, 0x10002}, {305, 200, -1},
  };
  for (auto& c : cases) EXPECT_EQ(LineHitCode(box, a, b, 1, c.x, c.y), c.code) << c.x << "," << c.y;
  // A very short line: both ends report the start.
  const PixelRect tiny = {100, 100, 103, 100};
  EXPECT_EQ(LineHitCode(tiny, {100, 100}, {103, 100}, 1, 100, 100), 0x10001);
  EXPECT_EQ(LineHitCode(tiny, {100, 100}, {103, 100}, 1, 103, 100), 0x10001);
  // A slanted line: its box holds points far from the segment.
  const PixelRect slanted = {0, 0, 100, 100};
  EXPECT_EQ(LineHitCode(slanted, {0, 0}, {100, 100}, 2, 90, 10), -1);
  EXPECT_EQ(LineHitCode(slanted, {0, 0}, {100, 100}, 2, 58, 50), 8);
}

TEST(StrokeAnnotRulesTest, PolylineHitCodes) {
  const PixelPoint v[] = {{100, 100}, {200, 100}, {200, 200}};
  const PixelRect box = {100, 100, 200, 200};
  struct {
    int x, y, code;
  } cases[] = {
      {100, 100, 0x10001},  // A
      {202, 98, 0x10002},   // B
      {200, 200, 8},        // C is no handle: it lies on the last segment
      {150, 108, 8},        // within w + 10 of the first segment
      {150, 112, -1},       //
      {150, 150, -1},       // inside the box, far from both segments
      {300, 300, -1},
  };
  for (auto& c : cases) EXPECT_EQ(PolylineHitCode(box, v, 3, 1, c.x, c.y), c.code) << c.x << "," << c.y;
  // Without points nothing is hit, not even inside the box.
  EXPECT_EQ(PolylineHitCode(box, nullptr, 0, 1, 150, 100), -1);
  // Repeated vertices are no segment.
  const PixelPoint same[] = {{100, 100}, {100, 100}};
  EXPECT_EQ(PolylineHitCode(PixelRect{100, 100, 100, 100}, same, 2, 1, 103, 103), 0x10001);
  EXPECT_EQ(PolylineHitCode(PixelRect{100, 100, 100, 100}, same, 2, 10, 112, 100), -1);
}

TEST(StrokeAnnotRulesTest, PenPixels) {
  EXPECT_EQ(HitPenPixels(1.0, 144), 2);
  EXPECT_EQ(DrawPenPixels(1.0, 144), 2);
  EXPECT_EQ(HitPenPixels(1.5, 96), 2);
  EXPECT_EQ(DrawPenPixels(0.0, 720), 0);
  EXPECT_EQ(HitPenPixels(kNaN, 96), 0);
  EXPECT_EQ(HitPenPixels(1, 0), 0);
  EXPECT_EQ(DrawPenPixels(1e300, 96), kMaxStrokePixels);
  EXPECT_EQ(HitPenPixels(1e300, 96), kMaxStrokePixels);
  EXPECT_EQ(DrawPenPixels(-5, 96), 0);
}

TEST(StrokeAnnotRulesTest, BoundsAndScaling) {
  std::vector<TFPoint> pts = {{10, 20}, {30, 60}, {kNaN, 0}, {20, 40}};
  double b[4];
  ASSERT_TRUE(PointBounds(pts.data(), pts.size(), b));
  EXPECT_EQ(b[0], 10);
  EXPECT_EQ(b[1], 20);
  EXPECT_EQ(b[2], 30);
  EXPECT_EQ(b[3], 60);
  ScalePointsInto(pts.data(), pts.size(), b, 0, 0, 40, 80);
  expectPoint(pts[0], 0, 0);
  expectPoint(pts[1], 40, 80);
  expectPoint(pts[3], 20, 40);
  // An old extent of 0: that axis keeps its scale and only moves.
  std::vector<TFPoint> level = {{10, 5}, {30, 5}};
  PointBounds(level.data(), level.size(), b);
  ScalePointsInto(level.data(), level.size(), b, 100, 200, 140, 300);
  expectPoint(level[0], 100, 200);
  expectPoint(level[1], 140, 200);
  EXPECT_FALSE(PointBounds(nullptr, 0, b));
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[3], 0);
}
