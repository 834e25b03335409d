#include "engine/rasterizer/RasterShadingBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Value {
  double v;
};

struct Band {
  double t0, t1;
  double c0, c1;
};

// A linear ramp: every two steps differ.
double ramp(double t) { return t; }
// Equal at the ends of the first quarter, different at its middle: a band whose ends match
// while a colour inside it differs.
double spike(double t) { return t > 0.1 && t < 0.2 ? 1 : 0; }

// The bands of [0, 1] in 8 steps, the axis `length` pixels long on the device.
std::vector<Band> walk(const ShadingBandPolicy& policy, double length, double (*color)(double)) {
  std::vector<Band> bands;
  walkShadingBands<Value>(
      policy, 8, 0, 1, [&](double t, Value* c) { c->v = color(t); },
      [](const Value& a, const Value& b) { return std::fabs(a.v - b.v) < 0.01; },
      [&](double t, double* x, double* y) {
        *x = t * length;
        *y = 0;
      },
      [&](double t0, double t1, const Value& c0, const Value& c1) {
        bands.push_back({t0, t1, c0.v, c1.v});
        return true;
      });
  return bands;
}

TEST(RasterShadingBands, StepsFromTheDeviceLength) {
  const ShadingBandPolicy wide = {256, true, true, true}, narrow = {128, false, false, false};
  struct Case {
    const ShadingBandPolicy* policy;
    double l2;
    int steps;
  } cases[] = {{&wide, 25, 8},        {&wide, 65535, 255},   {&wide, 65536, 256}, {&wide, NAN, 256},
               {&narrow, 16383, 127}, {&narrow, 16384, 128}, {&narrow, NAN, 128}};
  for (const Case& c : cases) EXPECT_EQ(shadingBandSteps(*c.policy, c.l2), c.steps) << c.l2;
}

// The first band and the colour it ends in, under each choice of the pixel test and of when
// the colour at a band's end is taken afresh.
TEST(RasterShadingBands, FirstBandPerPolicy) {
  struct Case {
    const char* what;
    ShadingBandPolicy policy;
    double length;  // device pixels of the axis
    double (*color)(double);
    double t1, c1;
  } cases[] = {
      // Half a pixel a step: the band of two steps is one pixel long.
      {"one pixel ends a band", {256, true, false, true}, 4, ramp, 0.25, 0.25},
      {"under one pixel ends a band", {128, false, false, false}, 4, ramp, 0.125, 0.25},
      {"end colour always afresh", {128, false, true, false}, 4, ramp, 0.125, 0.125},
      {"end colour afresh once a band was found", {128, false, false, false}, 1000, spike, 0.125, 1},
  };
  for (const Case& c : cases) {
    std::vector<Band> bands = walk(c.policy, c.length, c.color);
    ASSERT_FALSE(bands.empty()) << c.what;
    EXPECT_EQ(bands[0].t0, 0) << c.what;
    EXPECT_EQ(bands[0].t1, c.t1) << c.what;
    EXPECT_EQ(bands[0].c1, c.c1) << c.what;
    // The bands tile the range, each starting where and in the colour the last one ended.
    for (size_t i = 1; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].t0, bands[i - 1].t1) << c.what << " band " << i;
      EXPECT_EQ(bands[i].c0, bands[i - 1].c1) << c.what << " band " << i;
    }
    EXPECT_EQ(bands.back().t1, 1) << c.what;
  }
}

TEST(RasterShadingBands, BandStopsTheWalk) {
  int bands = 0;
  walkShadingBands<Value>(
      {128, false, false, false}, 8, 0, 1, [](double t, Value* c) { c->v = t; },
      [](const Value&, const Value&) { return false; },
      [](double t, double* x, double* y) {
        *x = t * 1000;
        *y = 0;
      },
      [&](double, double, const Value&, const Value&) { return ++bands < 3; });
  EXPECT_EQ(bands, 3);
}

// ---------------------------------------------------------------- radial

TEST(RasterShadingBands, RadialStepsAndToleranceFromTheProbeTravel) {
  const RadialBandPolicy wide = {256, true, true}, narrow = {128, false, false};
  struct Case {
    const RadialBandPolicy* policy;
    double travel0, travel1;  // squared device travel of each probe point
    int steps;
    double tolerance;
  } cases[] = {
      // Under eight pixels: the minimum steps, and a circle must stay within one pixel.
      {&wide, 25, 9, 8, 1},
      {&narrow, 63.9, 0, 8, 1},
      {&wide, 64, 0, 8, 2},
      // The farther probe point counts.
      {&wide, 100, 2500, 50, 2},
      {&narrow, 2500, 100, 50, 2},
      {&wide, 65535, 1, 255, 2},
      {&wide, 1, 65536, 256, 2},
      {&narrow, 16383, 0, 127, 2},
      {&narrow, 0, 16384, 128, 2},
      // A travel that is not a number or infinite, whichever probe point it is, takes the most.
      {&wide, NAN, 4, 256, 2},
      {&wide, 4, NAN, 256, 2},
      {&narrow, 4, INFINITY, 128, 2},
  };
  for (const Case& c : cases) {
    double tolerance = 0;
    EXPECT_EQ(radialBandSteps(*c.policy, c.travel0, c.travel1, &tolerance), c.steps)
        << c.travel0 << " " << c.travel1;
    EXPECT_EQ(tolerance, c.tolerance) << c.travel0 << " " << c.travel1;
  }
}

// Colour only at 0.3, a point of the grid of ten steps, or at 0.4375, a point that halving at
// the mean meets.
double gridSpike(double t) { return t > 0.29 && t < 0.31 ? 1 : 0; }
double meanSpike(double t) { return t > 0.43 && t < 0.44 ? 1 : 0; }
double flat(double) { return 0; }

// The bands of [0, 1] in n steps, the first probe point travelling speed0 pixels along x over
// the range, the second speed1 along y.
std::vector<Band> walkRadial(const RadialBandPolicy& policy, int n, double tolerance, double speed0,
                             double speed1, double (*color)(double)) {
  std::vector<Band> bands;
  walkRadialBands<Value>(
      policy, n, tolerance, 0, 1, [&](double t, Value* c) { c->v = color(t); },
      [](const Value& a, const Value& b) { return std::fabs(a.v - b.v) < 0.01; },
      [&](double t, double* p) {
        p[0] = t * speed0;
        p[1] = 0;
        p[2] = 0;
        p[3] = t * speed1;
      },
      [&](double t0, double t1, const Value& c0, const Value& c1) {
        bands.push_back({t0, t1, c0.v, c1.v});
        return true;
      });
  return bands;
}

// The ends of the bands, under each choice of the tolerance test and of where a band is halved.
TEST(RasterShadingBands, RadialBandsPerPolicy) {
  struct Case {
    const char* what;
    RadialBandPolicy policy;
    int n;
    double speed0, speed1;  // device pixels each probe point travels over the range
    double (*color)(double);
    std::vector<double> ends;
  } cases[] = {
      // Ten steps of one colour: every band whose ends match is taken whole, once halved.
      {"halved on the grid", {256, true, true}, 10, 1000, 1000, flat, {0.5, 0.7, 0.8, 0.9, 1}},
      {"halved at the mean", {128, false, false}, 10, 1000, 1000, flat, {0.5, 0.75, 0.875, 0.9375, 1}},
      // Half a pixel a step: a band of two steps moves its circle one pixel, the tolerance.
      {"one pixel ends a band", {256, true, true}, 8, 4, 4, ramp, {0.25, 0.375, 0.625, 0.75, 0.875, 1}},
      {"under one pixel ends a band",
       {256, false, true},
       8,
       4,
       4,
       ramp,
       {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1}},
      // The second probe point moves four times as far: it keeps the bands to one step.
      {"both probe points within the tolerance",
       {256, true, true},
       8,
       4,
       16,
       ramp,
       {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1}},
      // A colour between matching ends inside the first band: the check inside a band asks the
      // points that the halving meets, so the first band is not taken whole.
      {"a grid walk asks the grid inside a band",
       {256, true, true},
       10,
       1000,
       1000,
       gridSpike,
       {0.2, 0.3, 0.4, 0.7, 0.8, 0.9, 1}},
      {"a mean walk asks the means inside a band",
       {128, false, false},
       10,
       1000,
       1000,
       meanSpike,
       {0.25, 0.34375, 0.671875, 0.8359375, 0.91796875, 1}},
  };
  for (const Case& c : cases) {
    std::vector<Band> bands = walkRadial(c.policy, c.n, 1, c.speed0, c.speed1, c.color);
    ASSERT_EQ(bands.size(), c.ends.size()) << c.what;
    for (size_t i = 0; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].t0, i ? bands[i - 1].t1 : 0) << c.what << " band " << i;
      EXPECT_DOUBLE_EQ(bands[i].t1, c.ends[i]) << c.what << " band " << i;
      // Each band starts in the colour the last one ended in, and ends in its end's colour.
      if (i) {
        EXPECT_EQ(bands[i].c0, bands[i - 1].c1) << c.what << " band " << i;
      }
      EXPECT_EQ(bands[i].c1, c.color(bands[i].t1)) << c.what << " band " << i;
    }
  }
}

TEST(RasterShadingBands, RadialBandStopsTheWalk) {
  int bands = 0;
  walkRadialBands<Value>(
      {128, false, false}, 8, 1, 0, 1, [](double t, Value* c) { c->v = t; },
      [](const Value&, const Value&) { return false; },
      [](double t, double* p) {
        p[0] = p[2] = t * 1000;
        p[1] = p[3] = 0;
      },
      [&](double, double, const Value&, const Value&) { return ++bands < 3; });
  EXPECT_EQ(bands, 3);
}

TEST(RasterShadingBands, DomainPointEitherWayRound) {
  struct Case {
    double t0, t1, s, t;
  } cases[] = {
      {0, 1, 0.25, 0.25}, {1, 0, 0.25, 0.75},
      {2, 4, 0.5, 3},     {4, 2, 0.5, 3},
      {0, 1, 1.5, 1},     {1, 0, 1.5, 0},
      {1, 0, -0.5, 1},    {0, 1, NAN, 0},
      {3, 1, NAN, 3},     {-INFINITY, INFINITY, 0.5, -INFINITY},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shadingDomainAt(c.t0, c.t1, c.s), c.t) << c.t0 << " " << c.t1 << " " << c.s;
}

}  // namespace
