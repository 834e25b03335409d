// Shading fills of the raster device: a translucent shading goes through one isolated group,
// an abort still closes it, and meshes with functions follow the function between vertices.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/devices/raster/tests/RasterDeviceTestSupport.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

using namespace rastertest;

namespace {

const unsigned char whiteShading[3] = {255, 255, 255};

// The raster device, counting the groups it opens and paints.
class CountingDevice : public RasterOutputDev {
public:
  int begun = 0, painted = 0;
  CountingDevice() : RasterOutputDev(rgb8, whiteShading, true, true) {}
  void beginGroup(GfxGraphicsState* state, const double* bbox, GfxColorSpace* cs, bool isolated,
                  bool knockout, bool forSoftMask) override {
    ++begun;
    EXPECT_TRUE(isolated);
    EXPECT_FALSE(knockout);
    RasterOutputDev::beginGroup(state, bbox, cs, isolated, knockout, forSoftMask);
  }
  void paintGroup(GfxGraphicsState* state, const double* bbox) override {
    ++painted;
    RasterOutputDev::paintGroup(state, bbox);
  }
};

struct Drawn {
  std::unique_ptr<RasterBitmap> page;
  int groupsBegun, groupsPainted, openGroups;
};

Drawn draw(const std::string& pdf, RenderCancel::PollFunc abort = nullptr) {
  createRefCountLock();
  TempFile file(pdf);
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  EXPECT_TRUE(doc.isOk());
  CountingDevice device;
  device.startDoc(doc.getXRef(), nullptr);
  RenderCancel cancel(abort, nullptr);
  renderPage(&doc, 1, &device, PageRenderParams(), abort ? &cancel : nullptr);
  Drawn d;
  d.groupsBegun = device.begun;
  d.groupsPainted = device.painted;
  d.openGroups = device.getGroupDepth();
  d.page.reset(device.detachBitmap());
  return d;
}

// A 100 x 100 page: a grey backdrop on the left half, then the shading /A under /G.
std::string shadingPage(const std::string& shading, const std::string& extGState) {
  return onePage("0.5 g 0 0 50 100 re f /G gs /A sh",
                 "<< /Shading << /A 5 0 R >> /ExtGState << /G 6 0 R >> >>", 100, 100, {shading, extGState});
}

const std::string constantBlue =
    "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Extend [true true] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 0 1] /N 1 >> >>";

int alwaysStop(void*) { return 1; }

}  // namespace

TEST(RasterOutputDevShadingTest, TranslucentShadingIsPaintedOnceThroughAGroup) {
  // Alpha 0.5: one isolated group, composited once, so the pieces' overlapping edges never
  // darken: the colour is the same over each half of the backdrop.
  Drawn half = draw(shadingPage(constantBlue, "<< /ca 0.5 >>"));
  EXPECT_EQ(half.groupsBegun, 1);
  EXPECT_EQ(half.groupsPainted, 1);
  EXPECT_EQ(half.openGroups, 0);
  for (int y = 0; y < 100; y += 3) {
    for (int x = 0; x < 100; x += 3) {
      Rgb want = x < 50 ? Rgb{64, 64, 191} : Rgb{128, 128, 255};
      ASSERT_TRUE(near(pixel(*half.page, x, y), want, 1)) << x << "," << y << " " << pixel(*half.page, x, y);
    }
  }
  // A blend mode too; opaque and normal shadings draw directly.
  Drawn multiply = draw(shadingPage(constantBlue, "<< /BM /Multiply >>"));
  EXPECT_EQ(multiply.groupsBegun, 1);
  EXPECT_TRUE(near(pixel(*multiply.page, 10, 10), {0, 0, 128}, 1)) << pixel(*multiply.page, 10, 10);
  Drawn opaque = draw(shadingPage(constantBlue, "<< /ca 1 >>"));
  EXPECT_EQ(opaque.groupsBegun, 0);
  EXPECT_EQ(pixel(*opaque.page, 10, 10), (Rgb{0, 0, 255}));
}

TEST(RasterOutputDevShadingTest, AbortAfterTheFirstStripStillClosesTheGroup) {
  const std::string ramp =
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
  Drawn d = draw(shadingPage(ramp, "<< /ca 0.5 >>"), alwaysStop);
  EXPECT_EQ(d.groupsBegun, 1);
  EXPECT_EQ(d.groupsPainted, 1);
  EXPECT_EQ(d.openGroups, 0);
  // One strip at the start of the axis; the rest of the page keeps its backdrop.
  EXPECT_NE(pixel(*d.page, 0, 50), (Rgb{128, 128, 128}));
  EXPECT_EQ(pixel(*d.page, 20, 50), (Rgb{128, 128, 128}));
  EXPECT_EQ(pixel(*d.page, 99, 50), (Rgb{255, 255, 255}));
}

TEST(RasterOutputDevShadingTest, MeshWithAFunctionFollowsIt) {
  // One triangle with parameters 0, 0 and 1 and a grey ramp of t squared: halfway along, the
  // grey is 0.25 (the function of the parameter's mean), not 0.5 (the mean of the ends' greys).
  std::string data;
  auto vertex = [&](int x, int y, int t) {
    data += (char)0;
    data += (char)(x >> 8);
    data += (char)x;
    data += (char)(y >> 8);
    data += (char)y;
    data += (char)t;
  };
  vertex(0, 0, 0);
  vertex(65535, 0, 0);
  vertex(0, 65535, 255);
  std::string mesh = streamObject(
      "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerFlag 8 /BitsPerCoordinate 16 /BitsPerComponent 8 "
      "/Decode [0 100 0 100 0 1] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>",
      data);
  Drawn d = draw(shadingPage(mesh, "<< >>"));
  // User (10, 50): t = 0.5; device y = 100 - 50.
  Rgb mid = pixel(*d.page, 10, 50);
  EXPECT_NEAR(mid.r, 64, 6) << mid;
  Rgb low = pixel(*d.page, 10, 90);  // t = 0.1
  EXPECT_NEAR(low.r, 3, 4) << low;
}
