// Text quads put in order, their mark lines, the highlight's bulging band, pen widths and the
// multiply blend.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "annotations/MarkupAnnotRules.h"

using namespace kv::annot;

namespace {

// A quad from the drawing names: origin, height side v, baseline side h.
CParallelogram quad(double ox, double oy, double vx, double vy, double hx, double hy) {
  return {ox, oy, vx, vy, hx, hy};
}

void expectQuad(const CParallelogram& q, const CParallelogram& e) {
  EXPECT_NEAR(q.x, e.x, 1e-9);
  EXPECT_NEAR(q.y, e.y, 1e-9);
  EXPECT_NEAR(q.ux, e.ux, 1e-9);
  EXPECT_NEAR(q.uy, e.uy, 1e-9);
  EXPECT_NEAR(q.vx, e.vx, 1e-9);
  EXPECT_NEAR(q.vy, e.vy, 1e-9);
}

// A point of the cubic curve a, b, c, d at t.
void cubicAt(const double* p, double t, double* out) {
  const double u = 1 - t;
  for (int k = 0; k < 2; ++k)
    out[k] = u * u * u * p[k] + 3 * u * u * t * p[2 + k] + 3 * u * t * t * p[4 + k] + t * t * t * p[6 + k];
}

}  // namespace

TEST(MarkupAnnotRulesTest, QuadNormalisation) {
  struct {
    const char* what;
    CParallelogram in;
    int flag;
    CParallelogram out;
  } cases[] = {
      {"left to right, height up: kept", quad(10, 20, 0, 12, 50, 0), 0, quad(10, 20, 0, 12, 50, 0)},
      // Height side clockwise of the baseline: origin at the old baseline end, baseline reversed.
      {"height down: mirrored", quad(10, 20, 0, -12, 50, 0), 0, quad(60, 20, 0, -12, -50, 0)},
      {"right to left, height up: mirrored", quad(60, 20, 0, 12, -50, 0), 0, quad(10, 20, 0, 12, 50, 0)},
      {"flagged: turned 180 degrees", quad(10, 20, 0, 12, 50, 0), 1, quad(60, 32, 0, -12, -50, 0)},
      {"any flag value turns", quad(10, 20, 0, 12, 50, 0), 4, quad(60, 32, 0, -12, -50, 0)},
      // A nearly level baseline is judged by y alone: the far corner higher than the origin.
      {"near level, far corner higher", quad(0, 0, -1, 10, 100, 0.0005), 0, quad(0, 0, -1, 10, 100, 0.0005)},
      {"near level, far corner lower", quad(0, 0, 1, -10, 100, 0.0005), 0,
       quad(100, 0.0005, 1, -10, -100, -0.0005)},
      // Vertical text running down the page with its height side to the right.
      {"vertical, kept", quad(100, 200, 12, 0, 0, -50), 0, quad(100, 200, 12, 0, 0, -50)},
      {"vertical, mirrored", quad(100, 200, -12, 0, 0, -50), 0, quad(100, 150, -12, 0, 0, 50)},
      {"zero quad", quad(5, 5, 0, 0, 0, 0), 0, quad(5, 5, 0, 0, 0, 0)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    CParallelogram q = c.in;
    NormalizeQuad(&q, c.flag);
    expectQuad(q, c.out);
    // Both forms cover the same region.
    const CPDFRect before = TransformedRectBounds(c.in), after = TransformedRectBounds(q);
    EXPECT_NEAR(before.x1, after.x1, 1e-9);
    EXPECT_NEAR(before.y1, after.y1, 1e-9);
    EXPECT_NEAR(before.x2, after.x2, 1e-9);
    EXPECT_NEAR(before.y2, after.y2, 1e-9);
  }
  NormalizeQuad(nullptr, 0);
}

TEST(MarkupAnnotRulesTest, MarkLines) {
  const CParallelogram q = quad(10, 20, 0, 12, 50, 0);
  const CPDFRect strike = StrikeLine(q), under = UnderLine(q);
  EXPECT_DOUBLE_EQ(strike.x1, 10);
  EXPECT_DOUBLE_EQ(strike.y1, 26);
  EXPECT_DOUBLE_EQ(strike.x2, 60);
  EXPECT_DOUBLE_EQ(strike.y2, 26);
  EXPECT_DOUBLE_EQ(under.x1, 10);
  EXPECT_DOUBLE_EQ(under.y1, 21.2);
  EXPECT_DOUBLE_EQ(under.x2, 60);
  EXPECT_DOUBLE_EQ(under.y2, 21.2);
  // Slanted text: the lines follow the baseline.
  const CPDFRect slanted = UnderLine(quad(0, 0, -6, 8, 30, 40));
  EXPECT_NEAR(slanted.x1, -0.6, 1e-12);
  EXPECT_NEAR(slanted.y1, 0.8, 1e-12);
  EXPECT_NEAR(slanted.x2, 29.4, 1e-12);
  EXPECT_NEAR(slanted.y2, 40.8, 1e-12);
}

TEST(MarkupAnnotRulesTest, BandBulgesBeyondBothEnds) {
  // A quad 10 points high and 50 long: the band's curves reach 1.77 points beyond each end at
  // mid-height and meet the corners.
  double corners[8], band[16];
  QuadCorners(quad(100, 200, 0, 10, 50, 0), corners);
  BandPoints(corners, band);
  EXPECT_DOUBLE_EQ(band[0], 100);  // Q0 = P3, the top of the start edge
  EXPECT_DOUBLE_EQ(band[1], 210);
  EXPECT_DOUBLE_EQ(band[6], 100);  // Q3 = P0
  EXPECT_DOUBLE_EQ(band[7], 200);
  EXPECT_DOUBLE_EQ(band[8], 150);  // Q4 = P1
  EXPECT_DOUBLE_EQ(band[9], 200);
  EXPECT_DOUBLE_EQ(band[14], 150);  // Q7 = P2
  EXPECT_DOUBLE_EQ(band[15], 210);
  double mid[2];
  cubicAt(band, 0.5, mid);
  EXPECT_NEAR(mid[0], 100 - 1.76775, 1e-4);
  EXPECT_NEAR(mid[1], 205, 1e-9);
  EXPECT_NEAR(100 - mid[0], kBandBulge * 10, 1e-12);
  cubicAt(band + 8, 0.5, mid);
  EXPECT_NEAR(mid[0], 150 + 1.76775, 1e-4);
  EXPECT_NEAR(mid[1], 205, 1e-9);

  // A text rectangle bands its left and right edges the same way.
  RectCorners(CPDFRect{100, 200, 150, 210}, corners);
  double fromRect[16];
  BandPoints(corners, fromRect);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(fromRect[i], band[i], 1e-9) << i;

  // Turned text: the bulge follows the quad.
  QuadCorners(quad(100, 200, -10, 0, 0, 50), corners);  // a line running up the page
  BandPoints(corners, band);
  cubicAt(band, 0.5, mid);
  EXPECT_NEAR(mid[0], 95, 1e-9);
  EXPECT_NEAR(mid[1], 200 - 1.76775, 1e-4);

  // A zero edge: no offsets on that end, nothing that is not a number.
  QuadCorners(quad(0, 0, 0, 0, 50, 0), corners);
  BandPoints(corners, band);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(band[i])) << i;
  EXPECT_DOUBLE_EQ(band[2], 0);
  EXPECT_DOUBLE_EQ(band[3], 0);
}

TEST(MarkupAnnotRulesTest, Directions) {
  const double pi = 3.14159265358979323846;
  EXPECT_EQ(Direction(1, 0), 0);
  EXPECT_EQ(Direction(-1, 0), pi);
  EXPECT_EQ(Direction(-1, -0.0), pi);  // never -pi
  EXPECT_EQ(Direction(0, 1), pi / 2);
  EXPECT_EQ(Direction(0, -1), -pi / 2);
  EXPECT_EQ(Direction(0, 0), 0);
  EXPECT_NEAR(Direction(-1, -1), -3 * pi / 4, 1e-15);
  EXPECT_EQ(Direction(std::numeric_limits<double>::quiet_NaN(), 1), 0);
  EXPECT_EQ(Direction(std::numeric_limits<double>::infinity(), 1), 0);
}

TEST(MarkupAnnotRulesTest, PenWidths) {
  struct {
    CParallelogram q;
    double dpi;
    int pixels;
  } cases[] = {
      {quad(0, 0, 0, 10, 50, 0), 144, 1},  // 1.27
      {quad(0, 0, 0, 10, 50, 0), 720, 6},  // 6.34
      {quad(0, 0, 0, 10, 50, 0), 72, 0},
      {quad(0, 0, 0, 10, 0, 0), 720, 0},  // no baseline
      {quad(0, 0, 0, 0, 50, 0), 720, 0},  // no height
      {quad(0, 0, 0, 1e300, 50, 0), 720, kMaxPenPixels},
      {quad(0, 0, 0, std::numeric_limits<double>::quiet_NaN(), 50, 0), 720, 0},
  };
  for (auto& c : cases) EXPECT_EQ(MarkPenPixels(c.q, c.dpi), c.pixels) << c.dpi;
  // A stored underline without quads is level: one pixel (a zero pen) at every zoom.
  for (double dpi : {72.0, 144.0, 720.0}) EXPECT_EQ(LinePenPixels(CPDFRect{10, 21.2, 60, 21.2}, dpi), 0);
  EXPECT_EQ(LinePenPixels(CPDFRect{10, 0, 60, 24}, 144), 4);
}

TEST(MarkupAnnotRulesTest, AlphaAndBlend) {
  EXPECT_EQ(AlphaOfOpacity(100), 255);
  EXPECT_EQ(AlphaOfOpacity(50), 127);
  EXPECT_EQ(AlphaOfOpacity(0), 0);
  EXPECT_EQ(AlphaOfOpacity(-5), 0);
  EXPECT_EQ(AlphaOfOpacity(500), 255);
  // White under an opaque band becomes the band's colour; under a white mask nothing changes.
  for (unsigned c = 0; c < 256; ++c) {
    EXPECT_EQ(MultiplyByte(c, 255), c);
    EXPECT_EQ(MultiplyByte(255, c), c);
  }
  EXPECT_EQ(MultiplyByte(255, 128), 128);
  EXPECT_EQ(MultiplyByte(128, 128), 64);
  EXPECT_EQ(MultiplyByte(0, 200), 0);
}

TEST(MarkupAnnotRulesTest, EvenOddSpans) {
  struct Span {
    int y, x0, x1;
  };
  auto spans = [](const std::vector<double>& xy, const std::vector<int>& counts, int w, int h) {
    std::vector<Span> out;
    EvenOddSpans(xy.data(), counts.data(), (int)counts.size(), w, h, [&](int y, int x0, int x1) {
      out.push_back({y, x0, x1});
    });
    return out;
  };
  // A square from (10, 10) to (20, 20): rows 10 to 19, pixels 10 to 19.
  std::vector<Span> s = spans({10, 10, 20, 10, 20, 20, 10, 20}, {4}, 100, 100);
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(s[0].y, 10);
  EXPECT_EQ(s[9].y, 19);
  EXPECT_EQ(s[0].x0, 10);
  EXPECT_EQ(s[0].x1, 20);
  // Two overlapping squares: the overlap is outside by the even-odd rule.
  s = spans({0, 0, 20, 0, 20, 10, 0, 10, 10, 0, 30, 0, 30, 10, 10, 10}, {4, 4}, 100, 100);
  ASSERT_EQ(s.size(), 20u);
  EXPECT_EQ(s[0].x0, 0);
  EXPECT_EQ(s[0].x1, 10);
  EXPECT_EQ(s[1].x0, 20);
  EXPECT_EQ(s[1].x1, 30);
  // Cut to the target; far outside, not finite or without area: nothing, and no work per pixel.
  s = spans({-1e9, -1e9, 1e9, -1e9, 1e9, 1e9, -1e9, 1e9}, {4}, 50, 40);
  ASSERT_EQ(s.size(), 40u);
  EXPECT_EQ(s[0].x0, 0);
  EXPECT_EQ(s[0].x1, 50);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(spans({nan, 0, 10, nan, 10, 10}, {3}, 100, 100).empty());
  EXPECT_TRUE(spans({0, 5, 50, 5, 90, 5}, {3}, 100, 100).empty());
  EXPECT_TRUE(spans({200, 200, 300, 200, 300, 300}, {3}, 100, 100).empty());
  EXPECT_TRUE(spans({}, {}, 100, 100).empty());
}
