// Graphics-state updates of the raster device: dashes, colours by pixel mode, transfer
// tables, what a plain state change leaves alone, and the box test.
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterBlend.h"
#include "tests/support/GfxTestSupport.h"

namespace {

const unsigned char whiteState[3] = {255, 255, 255};

// A device with its page already begun on a 20 x 20 point graphics state, so the rasterizer's draw
// state can be inspected as soon as one is constructed. Members are destroyed in reverse order, so
// the device goes before the graphics state it was given.
struct StatePage {
  std::unique_ptr<GfxGraphicsState> state;
  RasterOutputDev dev;
  explicit StatePage(RasterPixelMode mode = rgb8) : dev(mode, whiteState, true, true) {
    createRefCountLock();
    double box[4] = {0, 0, 20, 20};
    state.reset(new GfxGraphicsState(box, 0, 1, nullptr, 72, 72));
    dev.beginPage(1, state.get());
  }
  // Looked up anew on each call, so a check made after saveState or restoreState reads the state
  // the rasterizer holds at that moment.
  RasterDrawState* ds() { return dev.getRasterizer()->state; }
};

// Parses one function dictionary. The parsed object is released here, while the returned function
// belongs to the caller, who must check it for null and delete it.
Function* function(const std::string& text) {
  PdfObject obj = gfxtest::parseObject(text);
  Function* f = Function::parse(&obj, nullptr, 0);
  obj.release();
  return f;
}

}  // namespace

TEST(RasterOutputDevStateTest, DashKeepsTwentyEntriesAndClampsNegativeOnes) {
  StatePage p;
  double* dash = (double*)memAllocArray(25, sizeof(double));  // the state frees it
  // Entry i holds i + 1, so a kept entry tells its own position: index 19 must read 20, which
  // shows that the first twenty are kept, not the last.
  for (int i = 0; i < 25; ++i) dash[i] = i + 1;
  dash[1] = -3;
  p.state->setLineDash(dash, 25, 2.5);
  p.dev.dashChanged(p.state.get());
  ASSERT_EQ(p.ds()->dashCount, 20);
  EXPECT_EQ(p.ds()->dashArray[0], 1);
  EXPECT_EQ(p.ds()->dashArray[1], 0);
  EXPECT_EQ(p.ds()->dashArray[19], 20);
  EXPECT_EQ(p.ds()->dashPhase, 2.5);
  // An empty dash must also reset the count of 20 left by the step before.
  p.state->setLineDash(nullptr, 0, 0);
  p.dev.dashChanged(p.state.get());
  EXPECT_EQ(p.ds()->dashCount, 0);
}

TEST(RasterOutputDevStateTest, ColoursBecomeBytesOfThePixelMode) {
  GfxColorValue c = {};
  c.c[0] = 0x10000;  // red
  c.c[1] = 0x8000;
  // The mono8 value is the grey of (1, 0.5, 0): 0.3 + 0.59 x 0.5 = 0.595, times 255 is 151.7,
  // rounded to 152.
  struct Case {
    RasterPixelMode mode;
    unsigned char r, g, b;
  } cases[] = {{rgb8, 255, 128, 0}, {mono8, 152, 0, 0}};
  for (const Case& k : cases) {
    StatePage p(k.mode);
    p.state->setFillColorSpace(GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceRGB));
    p.state->setStrokeColorSpace(GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceRGB));
    p.state->setFillColor(&c);
    p.state->setStrokeColor(&c);
    p.dev.fillColorChanged(p.state.get());
    p.dev.strokeColorChanged(p.state.get());
    RasterDrawState* ds = p.ds();
    EXPECT_EQ(ds->fillColor[0], k.r) << k.mode;
    EXPECT_EQ(ds->strokeColor[0], k.r) << k.mode;
    // The g and b of the mono8 case are only fillers, so they are compared for rgb8 alone.
    if (k.mode == rgb8) {
      EXPECT_EQ(ds->fillColor[1], k.g);
      EXPECT_EQ(ds->fillColor[2], k.b);
    }
  }
  // Components beyond 0..1 saturate instead of wrapping.
  EXPECT_EQ(RasterOutputDev::colorToByte(0x20000), 255);
  EXPECT_EQ(RasterOutputDev::colorToByte(-5), 0);
  // Half of 0x10000 gives 127.5, which rounds up.
  EXPECT_EQ(RasterOutputDev::colorToByte(0x8000), 128);
}

TEST(RasterOutputDevStateTest, TransferTablesComeFromAllFourFunctionsOrTheFirst) {
  StatePage p;
  Function* invert = function("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
  Function* half = function("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >>");
  Function* twoOut = function("<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >>");
  ASSERT_TRUE(invert && half && twoOut);
  // All four usable: each table from its own function.
  Function* four[4] = {invert->copy(), half->copy(), invert->copy(), half->copy()};
  // The state gets copies, so the three originals can be used again below and deleted at the end.
  p.state->setTransfer(four);
  p.dev.transferChanged(p.state.get());
  // Inverting 0 gives 255; halving 255 gives 127.5, stored as 128; halving 100 gives 50.
  EXPECT_EQ(p.ds()->transferRed[0], 255);
  EXPECT_EQ(p.ds()->transferGreen[255], 128);
  EXPECT_EQ(p.ds()->transferGray[100], 50);
  // The third has two outputs: all four follow the first.
  Function* mixed[4] = {half->copy(), invert->copy(), twoOut->copy(), invert->copy()};
  p.state->setTransfer(mixed);
  p.dev.transferChanged(p.state.get());
  for (const unsigned char* t :
       {p.ds()->transferRed, p.ds()->transferGreen, p.ds()->transferBlue, p.ds()->transferGray})
    EXPECT_EQ(t[200], 100);
  // None usable: identity.
  Function* none[4] = {twoOut->copy(), nullptr, nullptr, nullptr};
  // A table left over from the halving step would give about 39 at index 77, so reading 77 proves
  // it was replaced.
  p.state->setTransfer(none);
  p.dev.transferChanged(p.state.get());
  EXPECT_EQ(p.ds()->transferBlue[77], 77);
  delete invert;
  delete half;
  delete twoOut;
}

TEST(RasterOutputDevStateTest, StateChangeLeavesBlendOpacitiesAndTransferAlone) {
  StatePage p;
  p.state->setBlendMode(1);
  p.dev.blendModeChanged(p.state.get());
  p.state->setFillOpacity(0.5);
  p.dev.fillOpacityChanged(p.state.get());
  p.state->setStrokeOpacity(0.25);
  p.dev.strokeOpacityChanged(p.state.get());
  // Written straight into the table as a marker: no transfer function is set, so a rebuilt table
  // would hold 10 here.
  p.ds()->transferRed[10] = 99;
  EXPECT_EQ(p.ds()->blendFunction, rasterBlendTable[1]);

  // The graphics state now disagrees with the draw state on blend mode and opacities, and their
  // own callbacks are deliberately not called. If stateChanged copied them, fillAlpha would become
  // 1 instead of staying 0.5.
  p.state->setBlendMode(0);
  p.state->setFillOpacity(1);
  p.state->setStrokeOpacity(1);
  p.state->setLineWidth(7);
  p.state->setLineCap(1);
  p.dev.stateChanged(p.state.get());
  EXPECT_EQ(p.ds()->blendFunction, rasterBlendTable[1]);
  EXPECT_EQ(p.ds()->fillAlpha, 0.5);
  EXPECT_EQ(p.ds()->strokeAlpha, 0.25);
  EXPECT_EQ(p.ds()->transferRed[10], 99);
  // The new width and cap show that stateChanged did its work, so the unchanged values above are
  // not the result of a call that did nothing.
  EXPECT_EQ(p.ds()->lineWidth, 7);
  EXPECT_EQ(p.ds()->lineCap, 1);
}

TEST(RasterOutputDevStateTest, SaveAndRestoreOfTheDrawStateAndAnUnbalancedRestore) {
  StatePage p;
  p.state->setLineWidth(2);
  p.dev.lineWidthChanged(p.state.get());
  p.dev.saveState(p.state.get());
  p.state->setLineWidth(3);
  p.dev.lineWidthChanged(p.state.get());
  // The graphics state still says 3; only the rasterizer's draw state goes back to 2.
  p.dev.restoreState(p.state.get());
  EXPECT_EQ(p.ds()->lineWidth, 2);
  p.dev.restoreState(p.state.get());  // nothing saved: ignored
  EXPECT_EQ(p.ds()->lineWidth, 2);
}

TEST(RasterOutputDevStateTest, BoxVisibility) {
  StatePage p;
  EXPECT_TRUE(p.dev.isBoxVisible(1, 1, 5, 5, outputDevBoxFill, nullptr, p.state.get(), nullptr));
  EXPECT_FALSE(p.dev.isBoxVisible(30, 30, 40, 40, outputDevBoxFill, nullptr, p.state.get(), nullptr));
  // A stroke's box grows by the line width.
  p.state->setLineWidth(30);
  p.dev.lineWidthChanged(p.state.get());
  // Half the width is 15, which already brings the left edge from 30 to 15, inside the 20-wide
  // page.
  EXPECT_TRUE(p.dev.isBoxVisible(30, 30, 40, 40, outputDevBoxStroke, nullptr, p.state.get(), nullptr));
  // An empty clip box answers without asking the rasterizer.
  p.state->clipXMin = 10;
  p.state->clipXMax = 5;
  // The same box was visible in the first check, so only the inverted clip, 10 to 5, can make the
  // answer false.
  EXPECT_FALSE(p.dev.isBoxVisible(1, 1, 5, 5, outputDevBoxFill, nullptr, p.state.get(), nullptr));
}
