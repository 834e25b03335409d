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

}  // namespace
