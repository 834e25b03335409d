// What every shading painter shares: the device may paint the shading itself, the abort
// callback stops the painting, and hostile geometry never hangs or escapes the bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/ShadingPainterSupport.h"

using namespace shadingtest;

namespace {

const char* deviceCall(int type) {
  static const char* names[] = {"",
                                "fillFunctionShading",
                                "fillAxialShading",
                                "fillRadialShading",
                                "fillGouraudShading",
                                "fillGouraudShading",
                                "fillPatchMeshShading",
                                "fillPatchMeshShading"};
  return names[type];
}

class ShadingTypeTest : public testing::TestWithParam<int> {};

TEST_P(ShadingTypeTest, DeviceThatPaintsShadingsGetsOneCallAndNothingElse) {
  int type = GetParam();
  PainterHarness h;
  ASSERT_TRUE(loadSample(&h, type));
  h.device.paintsShadings = true;
  double clip[4] = {0, 0, 100, 100};
  h.start(identity, clip);
  h.paint();
  EXPECT_EQ(h.device.calls, (std::vector<std::string>{"fillsShadings", deviceCall(type)}));
}

TEST_P(ShadingTypeTest, DeviceThatDeclinesGetsPieces) {
  int type = GetParam();
  PainterHarness h;
  ASSERT_TRUE(loadSample(&h, type));
  double clip[4] = {0, 0, 100, 100};
  h.start(identity, clip);
  h.paint();
  EXPECT_EQ(h.device.calls[0], "fillsShadings");
  EXPECT_GT(h.device.pieces.size(), 1u);
  EXPECT_EQ(h.device.count("fillPath"), h.device.count("fillColorChanged"));
}

struct AbortState {
  int calls = 0;
  int answerTrueFrom = 0;  // the call (counted from 1) from which the answer is true
};

int abortAfter(void* data) {
  AbortState* s = (AbortState*)data;
  ++s->calls;
  return s->calls >= s->answerTrueFrom ? 1 : 0;
}

TEST_P(ShadingTypeTest, AbortCallbackStopsThePainting) {
  int type = GetParam();
  // Immediately: the function cells and mesh pieces return before filling anything, the
  // axial and radial painters finish the band in progress.
  PainterHarness h;
  ASSERT_TRUE(loadSample(&h, type));
  AbortState now;
  now.answerTrueFrom = 1;
  double clip[4] = {0, 0, 100, 100};
  RenderCancel nowCancel(abortAfter, &now);
  h.start(identity, clip, &nowCancel);
  h.paint();
  EXPECT_EQ(h.device.pieces.size(), (type == 2 || type == 3) ? 1u : 0u);
  EXPECT_GE(now.calls, 1);

  // Later: painting stops well short of the full set of pieces.
  PainterHarness full;
  ASSERT_TRUE(loadSample(&full, type));
  full.start(identity, clip);
  full.paint();
  PainterHarness later;
  ASSERT_TRUE(loadSample(&later, type));
  AbortState after3;
  after3.answerTrueFrom = 3;
  RenderCancel after3Cancel(abortAfter, &after3);
  later.start(identity, clip, &after3Cancel);
  later.paint();
  EXPECT_LT(later.device.pieces.size(), full.device.pieces.size());
  EXPECT_LE(later.device.pieces.size(), 3u);
}

// Matrices that no page should have: not a number, infinite, singular, huge. The painters
// finish, within the bounds of their subdivision.
TEST_P(ShadingTypeTest, HostileMatricesFinishWithinBounds) {
  int type = GetParam();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double matrices[][6] = {{nan, 0, 0, nan, 0, 0},       {inf, 0, 0, inf, 0, 0},
                                {0, 0, 0, 0, 0, 0},           {1e300, 0, 0, 1e300, 0, 0},
                                {1e-300, 0, 0, 1e-300, 0, 0}, {1, nan, nan, 1, inf, 0}};
  // Most pieces: 4^6 cells or pieces per triangle or patch (one of each in the samples), 256
  // bands plus the extended parts.
  const size_t bound = (type == 2 || type == 3) ? 259 : type == 5 ? 2 * 4096 : 4096;
  for (const auto& m : matrices) {
    PainterHarness h;
    ASSERT_TRUE(loadSample(&h, type));
    double clip[4] = {0, 0, 100, 100};
    h.start(m, clip);
    h.paint();
    EXPECT_LE(h.device.pieces.size(), bound) << m[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Types, ShadingTypeTest, testing::Range(1, 8));

// Coordinates far beyond any page, and a domain of zero area.
TEST(GfxShadingPainterCommonTest, HugeCoordinatesAndEmptyDomainsFinish) {
  const char* shadings[] = {
      "/ShadingType 1 /ColorSpace /DeviceGray /Domain [0 0 0 0] /Function 3 0 R",
      "/ShadingType 1 /ColorSpace /DeviceGray /Domain [-99999999999 99999999999 -99999999999 99999999999] "
      "/Function 3 0 R",
      "/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 99999999999 -99999999999] /Extend [true true] "
      "/Function 3 0 R",
      "/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 0 0] /Extend [true true] /Function 3 0 R",
      "/ShadingType 3 /ColorSpace /DeviceGray /Coords [0 0 0 99999999999 0 99999999999] /Extend [true true] "
      "/Function 3 0 R",
      "/ShadingType 3 /ColorSpace /DeviceGray /Coords [0 0 99999999999 1 0 -99999999999] /Extend [true true] "
      "/Function 3 0 R",
      "/ShadingType 3 /ColorSpace /DeviceGray /Coords [50 50 0 50 50 0] /Extend [true true] /Function 3 0 R",
      "/ShadingType 3 /ColorSpace /DeviceGray /Coords [10 50 -20 90 50 -5] /Extend [true true] /Function 3 0 "
      "R",
  };
  for (const char* dict : shadings) {
    PainterHarness h;
    h.doc.stream(3, "/FunctionType 4 /Domain [-1 1 -1 1] /Range [0 1]", "{pop}");
    ASSERT_TRUE(h.load(dict)) << dict;
    double clip[4] = {0, 0, 100, 100};
    h.start(identity, clip);
    h.paint();
    EXPECT_LE(h.device.pieces.size(), 4096u) << dict;
  }
}

}  // namespace
