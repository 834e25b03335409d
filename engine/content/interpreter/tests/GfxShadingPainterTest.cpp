// Function-based, axial and radial shading painters, driven directly on an interpreter whose
// device keeps every filled piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/ShadingPainterSupport.h"

using namespace shadingtest;

namespace {

// A grey that rises linearly from 0 at t = 0 to 1 at t = 1.
const char* linearGrey = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";

std::string axialDict(double x0, double y0, double x1, double y1, const char* extend = "") {
  return "/ShadingType 2 /ColorSpace /DeviceGray /Coords [" + std::to_string(x0) + " " + std::to_string(y0) +
         " " + std::to_string(x1) + " " + std::to_string(y1) + "] /Function 3 0 R " + extend;
}

std::string radialDict(double x0, double y0, double r0, double x1, double y1, double r1,
                       const char* extend = "") {
  return "/ShadingType 3 /ColorSpace /DeviceGray /Coords [" + std::to_string(x0) + " " + std::to_string(y0) +
         " " + std::to_string(r0) + " " + std::to_string(x1) + " " + std::to_string(y1) + " " +
         std::to_string(r1) + "] /Function 3 0 R " + extend;
}

// Loads dict (its Function the grey ramp, object 3) and paints it, unscaled, clipped to the
// box from 0 to 100; false when the shading does not load.
bool paintGreyOverBox(PainterHarness& h, const std::string& dict) {
  h.doc.object(3, linearGrey);
  if (!h.load(dict)) return false;
  double clip[4] = {0, 0, 100, 100};
  h.start(identity, clip);
  h.paint();
  return true;
}

double minOf(const std::vector<double>& v) {
  double m = v[0];
  for (double x : v) m = x < m ? x : m;
  return m;
}

double maxOf(const std::vector<double>& v) {
  double m = v[0];
  for (double x : v) m = x > m ? x : m;
  return m;
}

// ---- function-based shadings ----

TEST(GfxShadingPainterTest, ConstantFunctionShadingIsSplitTwiceIntoSixteenCells) {
  PainterHarness h;
  h.doc.object(3, "<< /FunctionType 2 /Domain [0 10] /C0 [0.5] /C1 [0.5] /N 1 >>");
  ASSERT_TRUE(h.load("/ShadingType 1 /ColorSpace /DeviceGray /Domain [0 40 0 40] /Function 3 0 R"));
  double clip[4] = {0, 0, 100, 100};
  h.start(identity, clip);
  h.paint();
  ASSERT_EQ(h.device.pieces.size(), 16u);
  // Quarters of quarters, each in the order (x0,y0), (x0,yM), (xM,y0), (xM,yM), each a closed
  // rectangle.
  const double corners[4][2] = {{0, 0}, {0, 20}, {20, 0}, {20, 20}};
  for (int i = 0; i < 16; ++i) {
    const Piece& p = h.device.pieces[(size_t)i];
    double x = corners[i / 4][0] + corners[i % 4][0] / 2, y = corners[i / 4][1] + corners[i % 4][1] / 2;
    EXPECT_EQ(p.color[0], comp(0.5));
    ASSERT_GE(p.xs.size(), 4u);
    std::vector<double> xs(p.xs.begin(), p.xs.begin() + 4), ys(p.ys.begin(), p.ys.begin() + 4);
    EXPECT_EQ(xs, (std::vector<double>{x, x + 10, x + 10, x})) << i;
    EXPECT_EQ(ys, (std::vector<double>{y, y, y + 10, y + 10})) << i;
    EXPECT_TRUE(p.flags.back() & GfxPathData::flagClosed);
  }
  EXPECT_EQ(h.device.calls.front(), "fillsShadings");
  EXPECT_EQ(h.device.count("isBoxVisible"), 2);
  EXPECT_EQ(h.device.count("fillColorChanged"), 16);
}

// Functions whose corners agree while their inside does not: a spot in the middle of the
// domain's first quarter, and a wave whose period is the quarter's width. Judged by corners
// the quarters were uniform and painted whole in their centre's colour (a 50 x 50 square of
// the spot's colour; one flat grey for the wave).
TEST(GfxShadingPainterTest, FunctionShadingFindsWhatItsCornersMiss) {
  struct Case {
    const char* name;
    const char* function;
    double darkArea;  // of pieces darker than 0.5
    double tolerance;
  } cases[] = {
      {"spot", "{ 25 sub dup mul exch 25 sub dup mul add 64 lt { 0 } { 1 } ifelse }", 3.14159 * 64, 80},
      {"wave", "{ pop 7.2 mul sin 1 add 2 div }", 5000, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PainterHarness h;
    h.doc.stream(3, "/FunctionType 4 /Domain [0 100 0 100] /Range [0 1]", c.function);
    ASSERT_TRUE(h.load("/ShadingType 1 /ColorSpace /DeviceGray /Domain [0 100 0 100] /Function 3 0 R"));
    double clip[4] = {0, 0, 100, 100};
    h.start(identity, clip);
    h.paint();
    double dark = 0;
    for (const Piece& p : h.device.pieces) {
      if (p.color[0] < comp(0.5)) dark += (maxOf(p.xs) - minOf(p.xs)) * (maxOf(p.ys) - minOf(p.ys));
    }
    EXPECT_NEAR(dark, c.darkArea, c.tolerance);
  }
}

TEST(GfxShadingPainterTest, NarrowFunctionShadingIsOneCellInTheCentreColour) {
  PainterHarness h;
  h.doc.stream(3, "/FunctionType 4 /Domain [0 3 0 10] /Range [0 1]", "{add 20 div}");
  ASSERT_TRUE(h.load("/ShadingType 1 /ColorSpace /DeviceGray /Domain [0 3 0 10] /Function 3 0 R"));
  double clip[4] = {0, 0, 100, 100};
  h.start(identity, clip);
  h.paint();
  ASSERT_EQ(h.device.pieces.size(), 1u);
  EXPECT_EQ(h.device.pieces[0].color[0], comp((1.5 + 5) / 20));
  EXPECT_EQ(std::vector<double>(h.device.pieces[0].xs.begin(), h.device.pieces[0].xs.begin() + 4),
            (std::vector<double>{0, 3, 3, 0}));
}

TEST(GfxShadingPainterTest, FunctionShadingStopsAtDepthSixAndMapsThroughItsMatrix) {
  PainterHarness h;
  h.doc.stream(3, "/FunctionType 4 /Domain [0 1000 0 1000] /Range [0 1]", "{add 2000 div}");
  ASSERT_TRUE(
      h.load("/ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1000 0 1000] /Matrix [0.5 0 0 0.5 100 100] "
             "/Function 3 0 R"));
  double clip[4] = {0, 0, 1000, 1000};
  h.start(identity, clip);
  h.paint();
  // Every cell still differs by more than 1/256 at depth 6 and is 7.8 units wide.
  ASSERT_EQ(h.device.pieces.size(), 4096u);
  for (const Piece& p : h.device.pieces) {
    EXPECT_GE(minOf(p.xs), 100);
    EXPECT_LE(maxOf(p.xs), 600);
    EXPECT_GE(minOf(p.ys), 100);
    EXPECT_LE(maxOf(p.ys), 600);
  }
}

TEST(GfxShadingPainterTest, FunctionShadingAsksAboutItsDomainUnderItsMatrix) {
  PainterHarness h;
  h.doc.object(3, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>");
  ASSERT_TRUE(
      h.load("/ShadingType 1 /ColorSpace /DeviceGray /Domain [0 10 0 10] /Matrix [1 0 0 1 500 500] "
             "/Function 3 0 R"));
  double clip[4] = {0, 0, 100, 100};
  h.start(identity, clip);
  h.paint();
  EXPECT_EQ(h.device.calls[1], "isBoxVisible 0 0 100 100 0");
  EXPECT_EQ(h.device.calls[2], "isBoxVisible 500 500 510 510 0");
}

// ---- axial shadings ----

struct AxialSteps {
  double length;
  size_t bands;
  bool exact;  // otherwise at most
};

class AxialStepTest : public testing::TestWithParam<AxialSteps> {};

// A linear grey changes by more than 1/256 per step, so bisection goes on until the split
// points are within one device unit: with a power-of-two step count every step is a band.
TEST_P(AxialStepTest, StepCountFollowsTheDeviceLengthOfTheAxis) {
  AxialSteps c = GetParam();
  PainterHarness h;
  h.doc.object(3, linearGrey);
  ASSERT_TRUE(h.load(axialDict(0, 5, c.length, 5)));
  double clip[4] = {0, 0, c.length, 10};
  h.start(identity, clip);
  h.paint();
  if (c.exact)
    EXPECT_EQ(h.device.pieces.size(), c.bands);
  else
    EXPECT_LE(h.device.pieces.size(), c.bands);
  double x = 0;
  for (const Piece& p : h.device.pieces) {
    // Bands follow one another along the axis and span the clip box across it.
    EXPECT_NEAR(p.xs[0], x, 1e-9);
    EXPECT_EQ(p.ys[0], 0);
    EXPECT_EQ(p.ys[1], 10);
    x = p.xs[2];
  }
  EXPECT_NEAR(x, c.length, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Lengths, AxialStepTest,
                         testing::Values(AxialSteps{5, 8, true}, AxialSteps{100, 100, false},
                                         AxialSteps{1000, 256, true}));

TEST(GfxShadingPainterTest, AxialBandsTakeTheMeanColourOfTheirEnds) {
  PainterHarness h;
  h.doc.object(3, linearGrey);
  ASSERT_TRUE(h.load(axialDict(0, 5, 1000, 5)));
  double clip[4] = {0, 0, 1000, 10};
  h.start(identity, clip);
  h.paint();
  ASSERT_EQ(h.device.pieces.size(), 256u);
  for (int k = 0; k < 256; ++k) {
    // Band k runs from t = k/256 to (k+1)/256, whose greys are 256k and 256(k+1).
    EXPECT_EQ(h.device.pieces[(size_t)k].color[0], 256 * k + 128) << k;
    EXPECT_NEAR(h.device.pieces[(size_t)k].xs[0], k * 1000.0 / 256, 1e-9);
  }
}

TEST(GfxShadingPainterTest, ConstantAxialShadingIsFourBands) {
  PainterHarness h;
  h.doc.object(3, "<< /FunctionType 2 /Domain [0 1] /C0 [0.25] /C1 [0.25] /N 1 >>");
  ASSERT_TRUE(h.load(axialDict(0, 5, 100, 5)));
  double clip[4] = {0, 0, 100, 10};
  h.start(identity, clip);
  h.paint();
  // Quarters of the 100 steps are always split; then the colours are close.
  std::vector<double> starts;
  for (const Piece& p : h.device.pieces) {
    starts.push_back(p.xs[0]);
    EXPECT_EQ(p.color[0], comp(0.25));
  }
  EXPECT_EQ(starts, (std::vector<double>{0, 25, 50, 75}));
}

// Object 3: a grey function of t, black but for white from lo to hi.
void addBandFunction(PainterHarness& h, double lo, double hi) {
  h.doc.object(3, "<< /FunctionType 3 /Domain [0 1] /Bounds [" + std::to_string(lo) + " " +
                      std::to_string(hi) +
                      "] /Encode [0 1 0 1 0 1] /Functions ["
                      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >> "
                      "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1 >> "
                      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >> ] >>");
}

// Black with a white band: matching ends must not hide the colour between them. The band is
// found wherever it lies on the axis, down to about one device unit per split point; one
// narrower than two split steps is at least half white (its bands average it with black).
TEST(GfxShadingPainterTest, AxialBandBetweenMatchingEndsIsPainted) {
  struct Case {
    double length, lo, hi;
  };
  for (Case c :
       {Case{100, 0.40, 0.45}, Case{100, 0.07, 0.09}, Case{1000, 0.62, 0.63}, Case{300, 0.1, 0.1045}}) {
    SCOPED_TRACE(c.length);
    SCOPED_TRACE(c.lo);
    PainterHarness h;
    addBandFunction(h, c.lo, c.hi);
    ASSERT_TRUE(h.load(axialDict(0, 5, c.length, 5)));
    double clip[4] = {0, 0, c.length, 10};
    h.start(identity, clip);
    h.paint();
    // One split point is at most 4 device units from the next here.
    double lo = c.lo * c.length - 4, hi = c.hi * c.length + 4, mid = (c.lo + c.hi) * 0.5 * c.length;
    int brightest = 0;
    for (const Piece& p : h.device.pieces) {
      if (p.color[0] == 0) continue;
      EXPECT_GE(minOf(p.xs), lo);
      EXPECT_LE(maxOf(p.xs), hi);
      if (minOf(p.xs) <= mid && maxOf(p.xs) >= mid) brightest = std::max(brightest, p.color[0]);
    }
    EXPECT_GE(brightest, (c.hi - c.lo) * c.length >= 4 ? comp(1) : comp(1) / 2);
  }
}

TEST(GfxShadingPainterTest, AxialWithoutExtendPaintsOnlyBetweenThePerpendiculars) {
  for (bool extend : {false, true}) {
    PainterHarness h;
    h.doc.object(3, linearGrey);
    ASSERT_TRUE(h.load(axialDict(0, 5, 100, 5, extend ? "/Extend [true true]" : "")));
    double clip[4] = {-50, 0, 150, 10};
    h.start(identity, clip);
    h.paint();
    ASSERT_FALSE(h.device.pieces.empty());
    double lo = 1e9, hi = -1e9;
    for (const Piece& p : h.device.pieces) {
      lo = std::min(lo, minOf(p.xs));
      hi = std::max(hi, maxOf(p.xs));
    }
    EXPECT_NEAR(lo, extend ? -50 : 0, 1e-9);
    EXPECT_NEAR(hi, extend ? 150 : 100, 1e-9);
    // The extended parts take the end colours.
    EXPECT_EQ(h.device.pieces.front().color[0], extend ? 0 : comp(1 / 64.0) / 2);
  }
}

// However short, an axis splits the box into its two extended halves, each in its end's
// colour up to the axis; an axis of no length paints nothing.
TEST(GfxShadingPainterTest, ShortAxisSplitsTheBoxIntoItsExtendedHalves) {
  PainterHarness h;
  ASSERT_TRUE(paintGreyOverBox(h, axialDict(50, 50, 50.005, 50.005, "/Extend [true true]")));
  ASSERT_FALSE(h.device.pieces.empty());
  for (const Piece& p : h.device.pieces) {
    bool before = true, after = true;  // every corner on the start's side, the end's side
    for (size_t i = 0; i < p.xs.size(); ++i) {
      double s = (p.xs[i] - 50) + (p.ys[i] - 50);
      before = before && s <= 1e-6;
      after = after && s >= 0.01 - 1e-6;
    }
    if (before) EXPECT_EQ(p.color[0], 0);
    if (after) EXPECT_EQ(p.color[0], comp(1));
    // Pieces of the axis itself lie between the two colours.
    if (!before && !after) EXPECT_TRUE(p.color[0] > 0 && p.color[0] < comp(1)) << p.color[0];
  }
  EXPECT_EQ(h.device.pieces.front().color[0], 0);
  EXPECT_EQ(h.device.pieces.back().color[0], comp(1));

  PainterHarness none;
  ASSERT_TRUE(paintGreyOverBox(none, axialDict(50, 50, 50, 50, "/Extend [true true]")));
  EXPECT_TRUE(none.device.pieces.empty());
}

// ---- radial shadings ----

TEST(GfxShadingPainterTest, ConcentricCirclesPaintAnnuli) {
  PainterHarness h;
  ASSERT_TRUE(paintGreyOverBox(h, radialDict(50, 50, 10, 50, 50, 40)));
  ASSERT_FALSE(h.device.pieces.empty());
  double r = 10;
  for (const Piece& p : h.device.pieces) {
    ASSERT_EQ(p.subpaths(), 2);
    size_t second = p.subpathStart(1);
    // The nearer circle anticlockwise, then the farther one clockwise.
    EXPECT_NEAR(p.xs[0] - 50, r, 1e-9);
    EXPECT_GT(p.signedArea(0), 0);
    EXPECT_LT(p.signedArea(second), 0);
    double rq = p.xs[second] - 50;
    EXPECT_GT(rq, r);
    r = rq;
  }
  EXPECT_NEAR(r, 40, 1e-9);
}

TEST(GfxShadingPainterTest, PointInsideLargerCircleWithExtendPaintsTheOutsideInTheEndColour) {
  PainterHarness h;
  ASSERT_TRUE(paintGreyOverBox(h, radialDict(50, 50, 0, 50, 50, 20, "/Extend [false true]")));
  ASSERT_GE(h.device.pieces.size(), 2u);
  const Piece& outer = h.device.pieces.back();
  EXPECT_EQ(outer.color[0], comp(1));
  ASSERT_EQ(outer.subpaths(), 2);
  EXPECT_EQ(std::vector<double>(outer.xs.begin(), outer.xs.begin() + 4),
            (std::vector<double>{0, 0, 100, 100}));
  EXPECT_EQ(std::vector<double>(outer.ys.begin(), outer.ys.begin() + 4),
            (std::vector<double>{0, 100, 100, 0}));
  size_t circle = outer.subpathStart(1);
  EXPECT_EQ(outer.xs[circle], 70);
  EXPECT_EQ(outer.ys[circle], 50);
  // The box and the circle wind in opposite directions, so the disc stays unpainted.
  EXPECT_LT(outer.signedArea(0), 0);
  EXPECT_GT(outer.signedArea(circle), 0);
}

// Equal concentric circles never grow: extended at both ends they fill their own disc in the
// start colour and leave the rest of the clip alone.
TEST(GfxShadingPainterTest, EqualConcentricCirclesExtendOnlyInsideThemselves) {
  PainterHarness h;
  ASSERT_TRUE(paintGreyOverBox(h, radialDict(50, 50, 20, 50, 50, 20, "/Extend [true true]")));
  for (const Piece& p : h.device.pieces)
    for (size_t i = 0; i < p.xs.size(); ++i)
      EXPECT_LE(std::hypot(p.xs[i] - 50, p.ys[i] - 50), 20 + 1e-6) << "a piece reaches the clip box";
  ASSERT_FALSE(h.device.pieces.empty());
  EXPECT_EQ(h.device.pieces.back().color[0], comp(0));
}

TEST(GfxShadingPainterTest, EqualSeparateCirclesPaintParallelStrips) {
  PainterHarness h;
  ASSERT_TRUE(paintGreyOverBox(h, radialDict(20, 50, 10, 80, 50, 10)));
  ASSERT_FALSE(h.device.pieces.empty());
  for (const Piece& p : h.device.pieces) {
    EXPECT_EQ(p.subpaths(), 2);
    EXPECT_GE(minOf(p.ys), 40 - 1e-9);
    EXPECT_LE(maxOf(p.ys), 60 + 1e-9);
    EXPECT_GE(minOf(p.xs), 10 - 1e-9);
    EXPECT_LE(maxOf(p.xs), 90 + 1e-9);
  }
  // The first band starts on the start circle's outer tangent point.
  EXPECT_NEAR(h.device.pieces[0].xs[0], 20, 1e-9);
  EXPECT_NEAR(h.device.pieces[0].ys[0], 60, 1e-9);
}

TEST(GfxShadingPainterTest, RadialDomainGivenBackwardsRunsBackwards) {
  PainterHarness h;
  ASSERT_TRUE(paintGreyOverBox(h, radialDict(50, 50, 0, 50, 50, 40, "/Domain [1 0]")));
  ASSERT_GT(h.device.pieces.size(), 2u);
  // From t = 1 at the centre down to t = 0 at the rim, not stuck at the domain's start.
  EXPECT_GT(h.device.pieces.front().color[0], comp(0.9));
  EXPECT_LT(h.device.pieces.back().color[0], comp(0.1));
}

// Concentric circles, black with a white band of radii between: the band is found wherever
// it lies, down to about one device unit per step; one narrower than two steps is at least
// half white.
TEST(GfxShadingPainterTest, RadialBandBetweenMatchingEndsIsPainted) {
  struct Case {
    double radius, lo, hi;
  };
  for (Case c :
       {Case{100, 0.40, 0.45}, Case{100, 0.07, 0.09}, Case{1000, 0.62, 0.63}, Case{300, 0.1, 0.1045}}) {
    SCOPED_TRACE(c.radius);
    SCOPED_TRACE(c.lo);
    PainterHarness h;
    addBandFunction(h, c.lo, c.hi);
    ASSERT_TRUE(h.load(radialDict(0, 0, 0, 0, 0, c.radius)));
    double clip[4] = {-c.radius, -c.radius, c.radius, c.radius};
    h.start(identity, clip);
    h.paint();
    // A step is at most 4 device units here.
    double lo = c.lo * c.radius - 4, hi = c.hi * c.radius + 4, mid = (c.lo + c.hi) * 0.5 * c.radius;
    int brightest = 0;
    for (const Piece& p : h.device.pieces) {
      ASSERT_EQ(p.subpaths(), 2);
      double inner = p.xs[0], outer = p.xs[p.subpathStart(1)];
      if (p.color[0] == 0) continue;
      EXPECT_GE(inner, lo);
      EXPECT_LE(outer, hi);
      if (inner <= mid && outer >= mid) brightest = std::max(brightest, p.color[0]);
    }
    EXPECT_GE(brightest, (c.hi - c.lo) * c.radius >= 4 ? comp(1) : comp(1) / 2);
  }
}

struct RadialSteps {
  double r1;
  int steps;     // N
  size_t bands;  // 0: only bounded by N
};

class RadialStepTest : public testing::TestWithParam<RadialSteps> {};

// Concentric circles from radius 0: the probe points travel r1 device units.
TEST_P(RadialStepTest, StepCountAndProbeToleranceFollowTheTravel) {
  RadialSteps c = GetParam();
  PainterHarness h;
  ASSERT_TRUE(paintGreyOverBox(h, radialDict(50, 50, 0, 50, 50, c.r1)));
  if (c.bands) {
    EXPECT_EQ(h.device.pieces.size(), c.bands);
  }
  EXPECT_LE(h.device.pieces.size(), (size_t)c.steps);
  // Every band ends on a circle at a whole step.
  double step = c.r1 / c.steps;
  for (const Piece& p : h.device.pieces) {
    double rq = p.xs[p.subpathStart(1)] - 50;
    double k = rq / step;
    EXPECT_NEAR(k, std::round(k), 1e-6);
  }
}

// 5 units: N = 8 with tolerance 1 (steps of 0.625 are bisected down to one); with tolerance 2
// two steps would be one band. 100 units: N = 100 with tolerance 2, so bands of two steps
// occur. Thousands: N = 256.
INSTANTIATE_TEST_SUITE_P(Travel, RadialStepTest,
                         testing::Values(RadialSteps{5, 8, 8}, RadialSteps{100, 100, 0},
                                         RadialSteps{1000, 256, 256}));

TEST(GfxShadingPainterTest, RadialToleranceTwoMergesSteps) {
  PainterHarness h;
  ASSERT_TRUE(paintGreyOverBox(h, radialDict(50, 50, 0, 50, 50, 100)));
  EXPECT_GT(h.device.pieces.size(), 50u);
  EXPECT_LT(h.device.pieces.size(), 100u);
}

struct RadialExtent {
  const char* name;
  double x0, r0, x1, r1;
  const char* extend;
  double xLo, xHi;  // the painted x range
};

class RadialExtentTest : public testing::TestWithParam<RadialExtent> {};

TEST_P(RadialExtentTest, PaintsOnlyTheExtendedParts) {
  RadialExtent c = GetParam();
  PainterHarness h;
  h.doc.object(3, linearGrey);
  ASSERT_TRUE(h.load(radialDict(c.x0, 50, c.r0, c.x1, 50, c.r1, c.extend)));
  double clip[4] = {0, 0, 200, 100};
  h.start(identity, clip);
  h.paint();
  ASSERT_FALSE(h.device.pieces.empty());
  double lo = 1e9, hi = -1e9;
  for (const Piece& p : h.device.pieces) {
    lo = std::min(lo, minOf(p.xs));
    hi = std::max(hi, maxOf(p.xs));
  }
  EXPECT_NEAR(lo, c.xLo, 0.5) << c.name;
  EXPECT_NEAR(hi, c.xHi, 0.5) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cones, RadialExtentTest,
                         testing::Values(
                             // Without extends only the bands between circle(0) and circle(1).
                             RadialExtent{"none", 40, 5, 80, 10, "", 35, 90},
                             // Extended both ways: the start side stops where the circles shrink to nothing
                             // (s = -1: the point x = 0), the end side at the circle whose left edge reaches
                             // the clip box's right edge (s = 33/7: centre 1600/7, radius 200/7).
                             RadialExtent{"both", 40, 5, 80, 10, "/Extend [true true]", 0, 1800.0 / 7},
                             // A start circle of radius 0 has nothing before it.
                             RadialExtent{"apex at start", 40, 0, 80, 20, "/Extend [true false]", 40, 100},
                             // Circles shrinking to radius 0 at the end have nothing after it.
                             RadialExtent{"apex at end", 40, 20, 80, 0, "/Extend [false true]", 20, 80}),
                         [](const testing::TestParamInfo<RadialExtent>& info) {
                           std::string s = info.param.name;
                           for (char& ch : s) ch = ch == ' ' ? '_' : ch;
                           return s;
                         });

}  // namespace
