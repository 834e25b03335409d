// Triangle-mesh and patch-mesh shading painters, driven directly on an interpreter whose
// device keeps every filled piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/shading/GfxGouraudTriangleShading.h"
#include "engine/content/shading/GfxPatchMeshShading.h"
#include "tests/support/ShadingPainterSupport.h"

using namespace shadingtest;

namespace {

const std::string triangleMesh = std::string("/ShadingType 4 /BitsPerFlag 8 /ColorSpace /DeviceGray ") +
                                 "/BitsPerCoordinate 16 /BitsPerComponent 16 " + meshDecodeGray16;
const std::string patchMesh = std::string("/ShadingType 6 /BitsPerFlag 8 /ColorSpace /DeviceGray ") +
                              "/BitsPerCoordinate 16 /BitsPerComponent 16 " + meshDecodeGray16;

const double bigClip[4] = {0, 0, 65535, 65535};

std::string triangle(double x0, double y0, unsigned c0, double x1, double y1, unsigned c1, double x2,
                     double y2, unsigned c2) {
  BitWriter w;
  putVertex(&w, 0, x0, y0, {c0});
  putVertex(&w, 0, x1, y1, {c1});
  putVertex(&w, 0, x2, y2, {c2});
  return w.bytes;
}

TEST(GfxMeshPainterTest, TriangleOfCloseColoursIsFilledAtOnceInItsFirstColour) {
  PainterHarness h;
  ASSERT_TRUE(h.load(triangleMesh, true, triangle(0, 0, 32768, 100, 0, 32800, 0, 100, 32900)));
  h.start(identity, bigClip);
  h.paint();
  ASSERT_EQ(h.device.pieces.size(), 1u);
  auto* mesh = (GfxGouraudTriangleShading*)h.shading;
  EXPECT_EQ(h.device.pieces[0].color[0], mesh->vertices[0].color.c[0]);
  EXPECT_EQ(std::vector<double>(h.device.pieces[0].xs.begin(), h.device.pieces[0].xs.begin() + 3),
            (std::vector<double>{0, 100, 0}));
  EXPECT_EQ(std::vector<double>(h.device.pieces[0].ys.begin(), h.device.pieces[0].ys.begin() + 3),
            (std::vector<double>{0, 0, 100}));
}

TEST(GfxMeshPainterTest, NarrowTriangleIsFilledAtOnce) {
  PainterHarness h;
  ASSERT_TRUE(h.load(triangleMesh, true, triangle(0, 0, 0, 3, 0, 65535, 0, 100, 0)));
  h.start(identity, bigClip);
  h.paint();
  ASSERT_EQ(h.device.pieces.size(), 1u);
  EXPECT_EQ(h.device.pieces[0].color[0], 0);
  // Scaled up on the device the same triangle is split.
  PainterHarness big;
  ASSERT_TRUE(big.load(triangleMesh, true, triangle(0, 0, 0, 3, 0, 65535, 0, 100, 0)));
  const double scale[6] = {10, 0, 0, 10, 0, 0};
  big.start(scale, bigClip);
  big.paint();
  EXPECT_GT(big.device.pieces.size(), 1u);
}

TEST(GfxMeshPainterTest, TriangleIsSplitIntoQuartersInsideItself) {
  PainterHarness h;
  ASSERT_TRUE(h.load(triangleMesh, true, triangle(0, 0, 0, 1000, 0, 65535, 0, 1000, 0)));
  h.start(identity, bigClip);
  h.paint();
  // The colours never get close within depth 6 and the pieces stay large: 4^6 pieces.
  ASSERT_EQ(h.device.pieces.size(), 4096u);
  // The first piece is the corner at p0, split six times; its colour is p0's.
  const Piece& first = h.device.pieces[0];
  EXPECT_EQ(first.color[0], 0);
  EXPECT_DOUBLE_EQ(first.xs[1], 1000.0 / 64);
  for (const Piece& p : h.device.pieces) {
    for (size_t i = 0; i < p.xs.size(); ++i) {
      EXPECT_GE(p.xs[i], 0);
      EXPECT_GE(p.ys[i], 0);
      EXPECT_LE(p.xs[i] + p.ys[i], 1000 + 1e-9);
    }
  }
}

// Patch counts and the depth each patch starts at: a patch whose colours stay apart is split
// down to depth 6, so it makes 4^(6 - start depth) pieces.
struct PatchDepth {
  int patches;
  int startDepth;
};

class PatchStartDepthTest : public testing::TestWithParam<PatchDepth> {};

TEST_P(PatchStartDepthTest, LargerMeshesStartDeeper) {
  PatchDepth c = GetParam();
  BitWriter w;
  const unsigned corners[4] = {0, 65535, 65535, 0};  // grey rises along each row
  for (int i = 0; i < c.patches; ++i) putPatch(&w, 3000, corners);
  PainterHarness h;
  ASSERT_TRUE(h.load(patchMesh, true, w.bytes));
  ASSERT_EQ(((GfxPatchMeshShading*)h.shading)->nPatches, c.patches);
  h.start(identity, bigClip);
  h.paint();
  EXPECT_EQ(h.device.pieces.size(), (size_t)c.patches << (2 * (6 - c.startDepth)));
}

INSTANTIATE_TEST_SUITE_P(Counts, PatchStartDepthTest,
                         testing::Values(PatchDepth{16, 0}, PatchDepth{17, 1}, PatchDepth{65, 2},
                                         PatchDepth{200, 3}));

TEST(GfxMeshPainterTest, PatchIsFilledAlongItsBoundaryCurves) {
  BitWriter w;
  const unsigned corners[4] = {30000, 30000, 30000, 30000};
  putPatch(&w, 300, corners);
  PainterHarness h;
  ASSERT_TRUE(h.load(patchMesh, true, w.bytes));
  h.start(identity, bigClip);
  h.paint();
  ASSERT_EQ(h.device.pieces.size(), 1u);
  const Piece& p = h.device.pieces[0];
  // Start, then four curves of three points each, along p[0][*], p[*][3], p[3][*], p[*][0].
  ASSERT_GE(p.xs.size(), 13u);
  std::vector<double> xs(p.xs.begin(), p.xs.begin() + 13), ys(p.ys.begin(), p.ys.begin() + 13);
  EXPECT_EQ(xs, (std::vector<double>{0, 100, 200, 300, 300, 300, 300, 200, 100, 0, 0, 0, 0}));
  EXPECT_EQ(ys, (std::vector<double>{0, 0, 0, 0, 100, 200, 300, 300, 300, 300, 200, 100, 0}));
  EXPECT_TRUE(p.flags[1] & GfxPathData::flagCurve);
  EXPECT_EQ(p.color[0], ((GfxPatchMeshShading*)h.shading)->patches[0].color[0][0].c[0]);
}

TEST(GfxMeshPainterTest, PatchSplitsIntoItsFourCornersInOrder) {
  BitWriter w;
  const unsigned corners[4] = {0, 65535, 65535, 0};
  putPatch(&w, 6, corners);  // 3 units per quarter: split once only
  PainterHarness h;
  ASSERT_TRUE(h.load(patchMesh, true, w.bytes));
  h.start(identity, bigClip);
  h.paint();
  ASSERT_EQ(h.device.pieces.size(), 4u);
  // The sub-patches at p[0][0], p[3][0], p[0][3], p[3][3]: their first points, and their
  // colours (that of their own p[0][0]: the corner, the midpoints of the p[0][0]-p[3][0] and
  // p[0][0]-p[0][3] edges, the centre).
  const double starts[4][2] = {{0, 0}, {0, 3}, {3, 0}, {3, 3}};
  const GfxShadingPatch& patch = ((GfxPatchMeshShading*)h.shading)->patches[0];
  int c00 = patch.color[0][0].c[0], c03 = patch.color[0][1].c[0];
  int c30 = patch.color[1][0].c[0], c33 = patch.color[1][1].c[0];
  int centre = ((c00 + c30) / 2 + (c03 + c33) / 2) / 2;
  const int colors[4] = {c00, (c00 + c30) / 2, (c00 + c03) / 2, centre};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(h.device.pieces[(size_t)i].xs[0], starts[i][0]) << i;
    EXPECT_DOUBLE_EQ(h.device.pieces[(size_t)i].ys[0], starts[i][1]) << i;
    EXPECT_EQ(h.device.pieces[(size_t)i].color[0], colors[i]) << i;
  }
}

// Parameters are turned into colours through the functions before anything is compared or
// painted: t = 0.25 through C0 [1 0 0], C1 [0 0 1] is (0.75, 0, 0.25), never the raw t.
TEST(GfxMeshPainterTest, MeshesWithFunctionsPaintFunctionColours) {
  const std::string common =
      "/ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 16 /BitsPerFlag 8 "
      "/Decode [0 65535 0 65535 0 1] /Function 3 0 R";
  const char* func = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
  const unsigned t = 16384;  // 0.25 of 65535
  for (int type : {4, 6}) {
    BitWriter w;
    if (type == 4) {
      putVertex(&w, 0, 0, 0, {t});
      putVertex(&w, 0, 100, 0, {t});
      putVertex(&w, 0, 0, 100, {t});
    } else {
      const unsigned corners[4] = {t, t, t, t};
      putPatch(&w, 100, corners);
    }
    PainterHarness h;
    h.doc.object(3, func);
    ASSERT_TRUE(h.load("/ShadingType " + std::to_string(type) + " " + common, true, w.bytes));
    h.start(identity, bigClip);
    h.paint();
    ASSERT_EQ(h.device.pieces.size(), 1u) << type;
    const Piece& p = h.device.pieces[0];
    EXPECT_NEAR(p.color[0], comp(0.75), 8) << type;
    EXPECT_EQ(p.color[1], 0) << type;
    EXPECT_NEAR(p.color[2], comp(0.25), 8) << type;
  }
}

TEST(GfxMeshPainterTest, EmptyMeshPaintsNothingAndTestsOnlyTheClip) {
  for (const std::string& dict : {triangleMesh, patchMesh}) {
    PainterHarness h;
    ASSERT_TRUE(h.load(dict, true, ""));
    h.start(identity, bigClip);
    h.paint();
    EXPECT_TRUE(h.device.pieces.empty());
    EXPECT_EQ(h.device.count("isBoxVisible"), 1) << dict;
    EXPECT_EQ(h.device.count("fillColorChanged"), 0);
  }
}

// A mesh of more than 4096 triangles starts them deeper so that the whole mesh stays within
// 2^24 pieces: here one large, colourful triangle among tiny ones.
TEST(GfxMeshPainterTest, VeryLargeTriangleMeshesStartDeeper) {
  for (int tiny : {4095, 4096}) {
    BitWriter w;
    for (int i = 0; i < tiny; ++i) {
      putVertex(&w, 0, 0, 0, {0});
      putVertex(&w, 0, 1, 0, {65535});
      putVertex(&w, 0, 0, 1, {0});
    }
    putVertex(&w, 0, 0, 0, {0});
    putVertex(&w, 0, 1000, 0, {65535});
    putVertex(&w, 0, 0, 1000, {0});
    PainterHarness h;
    ASSERT_TRUE(h.load(triangleMesh, true, w.bytes));
    ASSERT_EQ(((GfxGouraudTriangleShading*)h.shading)->nTriangles, tiny + 1);
    h.start(identity, bigClip);
    h.paint();
    EXPECT_EQ(h.device.pieces.size(), (size_t)tiny + (tiny + 1 > 4096 ? 1024 : 4096)) << tiny;
  }
}

}  // namespace
