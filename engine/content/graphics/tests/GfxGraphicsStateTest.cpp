#include "engine/content/graphics/GfxGraphicsState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxPathData.h"
#include "tests/support/GfxTestSupport.h"

namespace {

class GfxGraphicsStateTest : public ::testing::Test {
protected:
  void SetUp() override { gfxtest::ensureEngine(); }
};

std::vector<double> matrix(const GfxGraphicsState* s) { return std::vector<double>(s->ctm, s->ctm + 6); }

std::vector<double> clipBox(const GfxGraphicsState* s) {
  return {s->clipXMin, s->clipYMin, s->clipXMax, s->clipYMax};
}

struct Orientation {
  int rotate;
  int upsideDown;
  // Where the page's top-left, top-right and bottom-left corners land on the device, as
  // fractions (0 or 1) of the device width and height, y measured in device coordinates.
  double tl[2], tr[2], bl[2];
  bool swapsSides;
};

class PageMatrices : public GfxGraphicsStateTest, public ::testing::WithParamInterface<Orientation> {};

TEST_P(PageMatrices, MapThePageOntoTheDevice) {
  const Orientation& o = GetParam();
  const double box[4] = {10, 20, 622, 812};  // 612 x 792 points, off the origin
  for (double dpi : {72.0, 150.0}) {
    GfxGraphicsState state(box, o.rotate, o.upsideDown, nullptr, dpi, dpi * 2);
    double k[2] = {dpi / 72, dpi * 2 / 72};
    double w = o.swapsSides ? 792 * k[0] : 612 * k[0];
    double h = o.swapsSides ? 612 * k[1] : 792 * k[1];
    EXPECT_NEAR(state.pageWidth, w, 1e-9);
    EXPECT_NEAR(state.pageHeight, h, 1e-9);
    EXPECT_EQ(clipBox(&state), (std::vector<double>{0, 0, state.pageWidth, state.pageHeight}));
    struct {
      double ux, uy;
      const double* want;
    } corners[] = {{box[0], box[3], o.tl}, {box[2], box[3], o.tr}, {box[0], box[1], o.bl}};
    for (const auto& c : corners) {
      double dx, dy;
      state.transform(c.ux, c.uy, &dx, &dy);
      EXPECT_NEAR(dx, c.want[0] * w, 1e-9) << "rotate " << o.rotate << " at " << c.ux << "," << c.uy;
      EXPECT_NEAR(dy, c.want[1] * h, 1e-9) << "rotate " << o.rotate << " at " << c.ux << "," << c.uy;
    }
    // The user clip box of the untouched page is the page box.
    double x0, y0, x1, y1;
    state.getUserClipBox(&x0, &y0, &x1, &y1);
    EXPECT_NEAR(x0, box[0], 1e-9);
    EXPECT_NEAR(y0, box[1], 1e-9);
    EXPECT_NEAR(x1, box[2], 1e-9);
    EXPECT_NEAR(y1, box[3], 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Rotations, PageMatrices,
                         ::testing::Values(Orientation{0, 1, {0, 0}, {1, 0}, {0, 1}, false},
                                           Orientation{0, 0, {0, 1}, {1, 1}, {0, 0}, false},
                                           Orientation{90, 1, {1, 0}, {1, 1}, {0, 0}, true},
                                           Orientation{90, 0, {1, 1}, {1, 0}, {0, 1}, true},
                                           Orientation{180, 1, {1, 1}, {0, 1}, {1, 0}, false},
                                           Orientation{180, 0, {1, 0}, {0, 0}, {1, 1}, false},
                                           Orientation{270, 1, {0, 1}, {0, 0}, {1, 1}, true},
                                           Orientation{270, 0, {0, 0}, {0, 1}, {1, 0}, true},
                                           // Other values count as no rotation.
                                           Orientation{45, 1, {0, 0}, {1, 0}, {0, 1}, false},
                                           Orientation{-90, 0, {0, 1}, {1, 1}, {0, 0}, false}),
                         [](const ::testing::TestParamInfo<Orientation>& info) {
                           return "rotate" +
                                  std::to_string(info.param.rotate < 0 ? 1000 - info.param.rotate
                                                                       : info.param.rotate) +
                                  (info.param.upsideDown ? "_topdown" : "_bottomup");
                         });

TEST_F(GfxGraphicsStateTest, KnownPageMatrix) {
  const double box[4] = {0, 0, 612, 792};
  GfxGraphicsState state(box, 90, 1, nullptr, 72, 72);
  EXPECT_EQ(matrix(&state), (std::vector<double>{0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(state.pageWidth, 792);
  EXPECT_EQ(state.pageHeight, 612);
}

TEST_F(GfxGraphicsStateTest, MatricesConcatenateAndClamp) {
  const double box[4] = {0, 0, 100, 100};
  GfxGraphicsState state(box, 0, 0, nullptr, 72, 72);
  state.concatMatrix(2, 0, 0, 3, 10, 20);
  EXPECT_EQ(matrix(&state), (std::vector<double>{2, 0, 0, 3, 10, 20}));
  state.concatMatrix(0, 1, -1, 0, 5, 5);  // a quarter turn in the scaled space
  EXPECT_EQ(matrix(&state), (std::vector<double>{0, 3, -2, 0, 20, 35}));
  state.concatMatrix(1e12, 0, 0, -1e12, 0, 0);
  EXPECT_EQ(matrix(&state), (std::vector<double>{0, 1e10, 1e10, 0, 20, 35}));
  state.setMatrix(1, 2, 3, 4, -2e10, 2e10);
  EXPECT_EQ(matrix(&state), (std::vector<double>{1, 2, 3, 4, -1e10, 1e10}));
  state.setMatrix(2, 0, 0, 2, 0, 0);
  state.shiftMatrixAndClip(3, -4);
  EXPECT_EQ(matrix(&state), (std::vector<double>{2, 0, 0, 2, 3, -4}));
  EXPECT_EQ(clipBox(&state), (std::vector<double>{3, -4, 103, 96}));
}

TEST_F(GfxGraphicsStateTest, ClipBoxesShrinkConservatively) {
  const double box[4] = {0, 0, 200, 100};
  GfxGraphicsState state(box, 0, 1, nullptr, 72, 72);  // y flipped: device y = 100 - user y
  state.clipToRect(10, 10, 50, 40);
  EXPECT_EQ(clipBox(&state), (std::vector<double>{10, 60, 50, 90}));
  double x0, y0, x1, y1;
  state.getUserClipBox(&x0, &y0, &x1, &y1);
  EXPECT_EQ((std::vector<double>{x0, y0, x1, y1}), (std::vector<double>{10, 10, 50, 40}));

  // A path's box, control points included.
  state.moveTo(20, 20);
  state.curveTo(0, 90, 70, 30, 30, 20);
  state.clip();
  EXPECT_EQ(clipBox(&state), (std::vector<double>{10, 60, 50, 80}));

  // A stroke widens the box by half the line width in device units.
  GfxGraphicsState other(box, 0, 1, nullptr, 144, 144);  // 2 device units per point
  other.setLineWidth(4);
  other.moveTo(10, 10);
  other.lineTo(20, 10);
  other.clipToStrokePath();
  EXPECT_EQ(clipBox(&other), (std::vector<double>{16, 176, 44, 184}));

  // Miter joins reach up to half the miter limit in line widths beyond the points, and
  // projecting caps half the diagonal; round joins and caps only half the width.
  struct Reach {
    int join, cap;
    bool bend;
    double expected;  // device units beyond the points' box, at 2 units per point and width 4
  } reaches[] = {{0, 0, true, 40}, {0, 0, false, 4}, {1, 1, true, 4}, {2, 2, false, 5.656854}};
  for (const Reach& r : reaches) {
    GfxGraphicsState s(box, 0, 1, nullptr, 144, 144);
    s.setLineWidth(4);
    s.setLineJoin(r.join);
    s.setLineCap(r.cap);
    s.moveTo(50, 40);
    s.lineTo(60, 40);
    if (r.bend) s.lineTo(50, 45);
    s.clipToStrokePath();
    EXPECT_NEAR(clipBox(&s)[0], 100 - r.expected, 1e-4) << r.join << " " << r.cap;
  }

  // A move point left open after the last subpath encloses nothing and widens nothing.
  GfxGraphicsState trailing(box, 0, 1, nullptr, 72, 72);
  trailing.moveTo(10, 10);
  trailing.lineTo(40, 10);
  trailing.lineTo(40, 30);
  trailing.closePath();
  trailing.moveTo(150, 5);
  trailing.clip();
  EXPECT_EQ(clipBox(&trailing), (std::vector<double>{10, 70, 40, 90}));

  // An empty path shrinks the box towards the device origin.
  GfxGraphicsState empty(box, 0, 1, nullptr, 72, 72);
  empty.clip();
  EXPECT_EQ(clipBox(&empty), (std::vector<double>{0, 0, 0, 0}));

  // A singular matrix sees nothing of user space.
  GfxGraphicsState singular(box, 0, 1, nullptr, 72, 72);
  singular.setMatrix(0, 0, 0, 0, 5, 5);
  singular.getUserClipBox(&x0, &y0, &x1, &y1);
  EXPECT_EQ((std::vector<double>{x0, y0, x1, y1}), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(GfxGraphicsStateTest, TextGeometry) {
  const double box[4] = {0, 0, 100, 100};
  GfxGraphicsState state(box, 0, 0, nullptr, 144, 144);  // ctm scales by 2
  state.setFont(nullptr, 12);
  state.setTextMatrix(1, 0, 0.5, 1, 10, 20);
  EXPECT_DOUBLE_EQ(state.getTransformedFontSize(), 2 * 12 * sqrt(1.25));
  double m11, m12, m21, m22;
  state.getFontMatrix(&m11, &m12, &m21, &m22);
  EXPECT_EQ((std::vector<double>{m11, m12, m21, m22}), (std::vector<double>{24, 0, 12, 24}));
  state.textMoveTo(4, 2);
  EXPECT_EQ((std::vector<double>{state.lineX, state.lineY, state.curX, state.curY}),
            (std::vector<double>{4, 2, 15, 22}));
  state.textShift(2, 1);
  EXPECT_EQ((std::vector<double>{state.curX, state.curY}), (std::vector<double>{17.5, 23}));
  // Horizontal scaling is not part of the font matrix.
  state.setHorizScaling(0.5);
  state.getFontMatrix(&m11, &m12, &m21, &m22);
  EXPECT_EQ(m11, 24);
}

TEST_F(GfxGraphicsStateTest, SaveAndRestoreShareThePath) {
  gfxtest::TestDocument doc;
  CrossRefTable* xref = doc.open();
  const double box[4] = {0, 0, 100, 100};
  GfxGraphicsState* bottom = new GfxGraphicsState(box, 0, 0, xref, 72, 72);
  EXPECT_EQ(bottom->fillColorSpace, bottom->strokeColorSpace);
  EXPECT_EQ(bottom->fillColorSpace->getKind(), gfxColorSpaceDeviceGray);
  EXPECT_EQ(bottom->restore(), bottom);  // nothing saved

  bottom->moveTo(1, 1);
  bottom->setLineWidth(3);
  double* dash = (double*)malloc(2 * sizeof(double));
  dash[0] = 2;
  dash[1] = 1;
  bottom->setLineDash(dash, 2, 0.5);

  // q: a copy that shares the path pointer and holds its own references.
  int spaceCount = bottom->fillColorSpace->refCount;
  GfxGraphicsState* top = new GfxGraphicsState(bottom, 0);
  top->saved = bottom;
  EXPECT_EQ(top->path, bottom->path);
  EXPECT_EQ(top->path->refCount, 1);
  EXPECT_NE(top->lineDash, bottom->lineDash);
  EXPECT_EQ(top->lineDash[1], 1);
  EXPECT_EQ(bottom->fillColorSpace->refCount, spaceCount + 2);
  top->setLineWidth(9);
  top->setFillColorSpace(GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceRGB));
  top->lineTo(5, 5);

  // Q: the line drawn after q stays; the saved parameters come back.
  GfxGraphicsState* restored = top->restore();
  EXPECT_EQ(restored, bottom);
  EXPECT_EQ(bottom->lineWidth, 3);
  EXPECT_EQ(bottom->fillColorSpace->getKind(), gfxColorSpaceDeviceGray);
  EXPECT_EQ(bottom->fillColorSpace->refCount, spaceCount);
  EXPECT_EQ(bottom->path->length, 2);
  double px, py;
  bottom->getPathPoint(&px, &py);
  EXPECT_EQ((std::vector<double>{px, py}), (std::vector<double>{5, 5}));

  // A detached copy owns its own path record.
  GfxGraphicsState* detached = new GfxGraphicsState(bottom, 1);
  EXPECT_NE(detached->path, bottom->path);
  detached->lineTo(9, 9);
  EXPECT_EQ(bottom->path->length, 2);
  delete detached;

  // A path kept by a recorded operator survives clearPath.
  GfxPathData* kept = bottom->path;
  kept->incRef();
  bottom->clearPath();
  EXPECT_TRUE(bottom->path->isEmpty());
  EXPECT_EQ(kept->length, 2);
  sharedPathRelease(kept);

  // A state deleted with saved states below it takes them along (checked by the sanitizers).
  GfxGraphicsState* again = new GfxGraphicsState(bottom, 0);
  again->saved = bottom;
  GfxGraphicsState* third = new GfxGraphicsState(again, 0);
  third->saved = again;
  third->clearPath();
  delete third;
}

TEST_F(GfxGraphicsStateTest, CopiesHoldReferencesOnTransferFunctions) {
  const double box[4] = {0, 0, 10, 10};
  GfxGraphicsState state(box, 0, 0, nullptr, 72, 72);
  PdfObject obj = gfxtest::parseObject("/Identity");
  Function* f = Function::parse(&obj, nullptr, 0);
  obj.release();
  Function* funcs[4] = {f, nullptr, nullptr, nullptr};
  state.setTransfer(funcs);
  {
    GfxGraphicsState copy(&state, 1);
    EXPECT_EQ(copy.transfer[0], f);
    EXPECT_EQ(f->refCount, 2);
  }
  EXPECT_EQ(f->refCount, 1);
  state.setTransfer(nullptr);
}

}  // namespace
