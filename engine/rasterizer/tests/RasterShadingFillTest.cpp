#include "engine/rasterizer/RasterShadingFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterBlend.h"
#include "engine/rasterizer/Rasterizer.h"

namespace {

RasterShadeColor grey(double v) {
  RasterShadeColor c = {};
  c.c[0] = (int)(v * 65536);
  return c;
}

// A device stand-in: a mono8 page, one-component colours turned into grey bytes, an optional
// group bitmap of the page's size (drawn into while open, never composited).
struct ShadingTarget : RasterShadingTarget {
  RasterBitmap page;
  Rasterizer pageRasterizer;
  std::unique_ptr<RasterBitmap> groupBitmap;
  std::unique_ptr<Rasterizer> groupRasterizer;
  Rasterizer* current;
  double matrix[6] = {1, 0, 0, 1, 0, 0};
  double clip[4];
  bool visible = true;
  std::function<bool(const double*)> boxVisible;
  int groupsBegun = 0, groupsEnded = 0;
  double groupFillAlpha = -1;
  std::vector<RasterShadeColor> colors;  // as the fill handed them over
  std::unique_ptr<RasterShadingFill> filler;
  int abortAfter = -1;  // polls answered "go on" before the first "stop"
  int polls = 0;

  ShadingTarget(int w, int h)
      : page(w, h, 1, mono8, false, true),
        pageRasterizer(&page, 0, (const RasterHalftoneParams*)nullptr, nullptr),
        current(&pageRasterizer),
        clip{0, 0, (double)w, (double)h} {
    const RasterPixelColor black = {0, 0, 0};
    pageRasterizer.clear(black);
  }

  void shadingClipBox(double* box) override { memcpy(box, clip, sizeof(clip)); }
  bool isShadingBoxVisible(double x0, double y0, double x1, double y1) override {
    const double b[4] = {x0, y0, x1, y1};
    return visible && (!boxVisible || boxVisible(b));
  }
  void beginShadingGroup(const double*) override {
    ++groupsBegun;
    groupBitmap.reset(new RasterBitmap(page.width, page.height, 1, mono8, true, true));
    groupRasterizer.reset(
        new Rasterizer(groupBitmap.get(), 0, (const RasterHalftoneParams*)nullptr, nullptr));
    const RasterPixelColor black = {0, 0, 0};
    groupRasterizer->clear(black);
    groupRasterizer->state->fillAlpha = 0.25;  // the fill must set 1.0 itself
    current = groupRasterizer.get();
  }
  void endShadingGroup(const double*) override {
    ++groupsEnded;
    groupFillAlpha = current->state->fillAlpha;
    current = &pageRasterizer;
  }
  Rasterizer* shadingRasterizer() override { return current; }
  const double* shadingMatrix() override { return matrix; }
  static unsigned char greyByte(const RasterShadeColor& c) {
    long long v = ((long long)c.c[0] * 255 + 0x8000) >> 16;
    return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  void setShadingColor(const RasterShadeColor& c) override {
    colors.push_back(c);
    const unsigned char b = greyByte(c);
    const RasterPixelColor color = {b, b, b};
    current->setFillColor(color);
  }
  void shadingPixelColor(const RasterShadeColor& c, unsigned char* pixel) override {
    ++pixelColors;
    pixel[0] = greyByte(c);
  }
  int pixelColors = 0;
  bool shadingAborted() override { return abortAfter >= 0 && polls++ >= abortAfter; }

  // A new one-component fill on this target.
  RasterShadingFill& fill() {
    filler.reset(new RasterShadingFill(this, 1));
    return *filler;
  }
  size_t pieces() const { return filler ? (size_t)filler->piecesPainted : 0; }

  int at(int x, int y) const { return page.row(y)[x]; }
  int painted() const {
    int n = 0;
    for (int y = 0; y < page.height; ++y) {
      for (int x = 0; x < page.width; ++x) n += at(x, y) != 0;
    }
    return n;
  }
};

struct FunctionShade : RasterFunctionShade {
  std::function<double(double, double)> f;
  FunctionShade(double ax0, double ay0, double ax1, double ay1, std::function<double(double, double)> fA)
      : f(fA) {
    x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    memcpy(matrix, identity, sizeof(matrix));
  }
  void getColor(double x, double y, RasterShadeColor* c) const override { *c = grey(f(x, y)); }
};

// Colour t itself (domain 0..1 unless changed): grey from black to white.
struct AxialShade : RasterAxialShade {
  AxialShade(double ax0, double ay0, double ax1, double ay1, bool e0 = false, bool e1 = false) {
    x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1, t0 = 0, t1 = 1, extend0 = e0, extend1 = e1;
  }
  void getColor(double t, RasterShadeColor* c) const override { *c = grey(t); }
};

struct RadialShade : RasterRadialShade {
  RadialShade(double ax0, double ay0, double ar0, double ax1, double ay1, double ar1, bool e0, bool e1) {
    x0 = ax0, y0 = ay0, r0 = ar0, x1 = ax1, y1 = ay1, r1 = ar1, t0 = 0, t1 = 1, extend0 = e0, extend1 = e1;
  }
  // 0.2 at t0 rising to 0.8 at t1, so that both ends differ from the black page.
  void getColor(double t, RasterShadeColor* c) const override { *c = grey(0.2 + 0.6 * t); }
};

struct Mesh : RasterTriangleMesh {
  std::vector<std::vector<double>> tris;  // x0 y0 x1 y1 x2 y2 and three greys (16.16)
  Mesh() { count = 0; }
  void add(std::vector<double> t) {
    tris.push_back(t);
    count = (int)tris.size();
  }
  void getTriangle(int i, double* xy, RasterShadeColor* colors) const override {
    for (int k = 0; k < 6; ++k) xy[k] = tris[i][k];
    for (int k = 0; k < 3; ++k) {
      colors[k] = RasterShadeColor{};
      colors[k].c[0] = (int)tris[i][6 + k];
    }
  }
  void getBounds(double* box) const override {
    box[0] = box[1] = 1e30;
    box[2] = box[3] = -1e30;
    for (const auto& t : tris) {
      for (int k = 0; k < 3; ++k) {
        box[0] = std::fmin(box[0], t[2 * k]);
        box[1] = std::fmin(box[1], t[2 * k + 1]);
        box[2] = std::fmax(box[2], t[2 * k]);
        box[3] = std::fmax(box[3], t[2 * k + 1]);
      }
    }
  }
};

// Square patches with straight sides, corners in the order C00, C01, C10, C11.
struct Patches : RasterPatchMesh {
  std::vector<RasterShadePatch> patches;
  Patches() { count = 0; }
  void add(double x, double y, double size, const int corners[4]) {
    RasterShadePatch p = {};
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        p.x[i][j] = x + size * j / 3;
        p.y[i][j] = y + size * i / 3;
      }
    }
    p.color[0][0].c[0] = corners[0];
    p.color[0][1].c[0] = corners[1];
    p.color[1][0].c[0] = corners[2];
    p.color[1][1].c[0] = corners[3];
    patches.push_back(p);
    count = (int)patches.size();
  }
  void getPatch(int i, RasterShadePatch* p) const override { *p = patches[i]; }
  void getBounds(double* box) const override {
    box[0] = box[1] = 1e30;
    box[2] = box[3] = -1e30;
    for (const auto& p : patches) {
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
          box[0] = std::fmin(box[0], p.x[i][j]);
          box[1] = std::fmin(box[1], p.y[i][j]);
          box[2] = std::fmax(box[2], p.x[i][j]);
          box[3] = std::fmax(box[3], p.y[i][j]);
        }
      }
    }
  }
};

}  // namespace

TEST(RasterShadingColors, ClosenessAndAverage) {
  struct Case {
    int a, b;
    bool close;
  } cases[] = {{0, 1024, true},     {0, 1025, false},          {5000, 3976, true},
               {5000, 3975, false}, {INT_MIN, INT_MAX, false}, {INT_MAX, INT_MAX, true}};
  for (const Case& c : cases) {
    RasterShadeColor a = {}, b = {};
    a.c[1] = c.a;
    b.c[1] = c.b;
    EXPECT_EQ(shadingColorsClose(a, b, 2), c.close) << c.a << " " << c.b;
    EXPECT_TRUE(shadingColorsClose(a, b, 1));  // component 1 is not counted
  }
  RasterShadeColor a = {}, b = {}, avg;
  a.c[0] = -3;
  a.c[1] = INT_MAX;
  b.c[1] = INT_MAX;
  shadingColorAverage(a, b, 2, &avg);
  EXPECT_EQ(avg.c[0], -1);  // truncated toward zero
  EXPECT_EQ(avg.c[1], INT_MAX);
}

TEST(RasterShadingFill, SizesFromTheDevice) {
  struct Split {
    double l2;
    int splits;
  } splits[] = {{25, 8},      {99, 9},      {100, 10},  {16384, 128}, {40000, 200},
                {65535, 255}, {65536, 256}, {1e6, 256}, {NAN, 256}};
  for (const Split& s : splits) EXPECT_EQ(RasterShadingFill::axialMaxSplits(s.l2), s.splits) << s.l2;
  struct Angles {
    double r;
    int n;
  } angles[] = {{0.5, 3}, {1, 6}, {10, 22}, {100, 70}, {1000, 200}, {NAN, 3}, {INFINITY, 200}};
  for (const Angles& a : angles) EXPECT_EQ(RasterShadingFill::radialAngleCount(a.r), a.n) << a.r;
  // Patches are cut at most six deep up to 4096 patches, less beyond, so that a mesh of a
  // million patches is not cut into billions of pieces.
  struct Limit {
    int count, depth;
  } limits[] = {{0, 6},     {1, 6},       {4096, 6},    {4097, 5},   {16384, 5},
                {16385, 4}, {1 << 20, 2}, {1 << 24, 0}, {INT_MAX, 0}};
  for (const Limit& l : limits) EXPECT_EQ(RasterShadingFill::patchDepthLimit(l.count), l.depth) << l.count;
}

namespace {

// A device-space square patch of straight sides (control points at the thirds).
RasterShadePatch squareDevicePatch(double x, double y, double size) {
  RasterShadePatch p = {};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      p.x[i][j] = x + size * j / 3;
      p.y[i][j] = y + size * i / 3;
    }
  }
  return p;
}

}  // namespace

TEST(RasterShadingFill, PatchDepthFollowsBendsColoursAndSize) {
  struct Case {
    const char* name;
    double size, bend, twist;
    int limit, depth;
  } cases[] = {
      {"flat, one colour plane", 64, 0, 0, 6, 0},
      // The two triangles of a quad miss the bilinear colour by a quarter of the twist.
      {"twist of 8 steps", 64, 0, 8, 6, 0},
      {"twist of 9 steps", 64, 0, 9, 6, 1},
      {"full twist", 64, 0, 255, 6, 3},
      {"full twist, limited", 64, 0, 255, 2, 2},
      // Pieces are not cut below about a pixel.
      {"full twist, 1.5 pixels", 1.5, 0, 255, 6, 1},
      // Each halving leaves a quarter of the bend: 8, 2, 0.5.
      {"bent by 8 pixels", 64, 8, 0, 6, 2},
      {"bent by 8.1 pixels", 64, 8.1, 0, 6, 3},
      {"bent far", 64, 1e9, 0, 6, 6},
  };
  for (const Case& c : cases) {
    RasterShadePatch p = squareDevicePatch(0, 0, c.size);
    p.x[1][1] += c.bend;
    EXPECT_EQ(RasterShadingFill::patchDepth(p, c.twist, c.limit), c.depth) << c.name;
  }
  RasterShadePatch p = squareDevicePatch(0, 0, 64);
  p.y[2][3] = NAN;
  EXPECT_EQ(RasterShadingFill::patchDepth(p, 255, 6), 0);
  EXPECT_EQ(RasterShadingFill::patchDepth(squareDevicePatch(0, 0, 64), NAN, 6), 0);
  // Corners that make the quad itself twisted (not a parallelogram) count as a bend.
  // Here a bilinear patch whose corner (3, 3) lies 7.9 pixels right: the triangles miss its
  // centre by almost 2 pixels, and the halves' by under half a pixel.
  p = squareDevicePatch(0, 0, 64);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) p.x[i][j] += 7.9 * i * j / 9;
  }
  EXPECT_EQ(RasterShadingFill::patchDepth(p, 0, 6), 1);
}

TEST(RasterShadingFill, InvisibleClipDrawsNothing) {
  ShadingTarget t(16, 16);
  t.visible = false;
  t.pageRasterizer.state->fillAlpha = 0.5;
  t.fill().fillAxialShading(AxialShade(0, 0, 16, 0));
  t.fill().fillFunctionShading(FunctionShade(0, 0, 16, 16, [](double, double) { return 1; }));
  EXPECT_EQ(t.painted(), 0);
  EXPECT_EQ(t.groupsBegun, 0);
  EXPECT_TRUE(t.colors.empty());
}

TEST(RasterShadingFill, TranslucentShadingsGoThroughOneGroup) {
  RasterBitmap mask(16, 16, 1, mono8, false, true);
  struct Case {
    const char* name;
    double alpha;
    bool blend, softMask;
    int groups;
  } cases[] = {{"opaque", 1.0, false, false, 0},
               {"alpha 0.5", 0.5, false, false, 1},
               {"multiply", 1.0, true, false, 1},
               {"soft mask", 1.0, false, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShadingTarget t(16, 16);
    RasterDrawState* st = t.pageRasterizer.state;
    st->fillAlpha = c.alpha;
    if (c.blend) st->blendFunction = rasterBlendMultiply;
    if (c.softMask) st->softMask = &mask;
    t.fill().fillAxialShading(AxialShade(0, 0, 16, 0));
    st->softMask = nullptr;
    EXPECT_EQ(t.groupsBegun, c.groups);
    EXPECT_EQ(t.groupsEnded, c.groups);
    if (c.groups) {
      EXPECT_EQ(t.groupFillAlpha, 1.0);
      EXPECT_EQ(t.painted(), 0);  // drawn into the group only
      EXPECT_EQ(t.groupBitmap->alpha[8 * 16 + 8], 255);
    } else {
      EXPECT_EQ(t.painted(), 16 * 16);  // column 0 too: a strip's colour is its ends' average
    }
  }
}

TEST(RasterShadingFill, FunctionShadingPieces) {
  {
    // Constant colour: split twice, judged on the sixteen quarters of quarters, two triangles
    // each.
    ShadingTarget t(64, 64);
    t.fill().fillFunctionShading(FunctionShade(0, 0, 64, 64, [](double, double) { return 0.5; }));
    EXPECT_EQ(t.pieces(), 16u);
    EXPECT_EQ(t.painted(), 64 * 64);
  }
  {
    // Under 2 device pixels wide: one piece, the colour at the domain's centre.
    ShadingTarget t(64, 64);
    t.fill().fillFunctionShading(
        FunctionShade(10, 0, 11.5, 64, [](double x, double y) { return (x + y) / 100; }));
    ASSERT_EQ(t.pieces(), 1u);
    EXPECT_EQ(t.colors[0].c[0], grey((10.75 + 32) / 100).c[0]);
  }
  {
    // A gradient through the domain's matrix (domain 0..1 scaled to the page): every pixel
    // lands within a piece's colour step of the exact value.
    ShadingTarget t(128, 128);
    FunctionShade sh(0, 0, 1, 1, [](double x, double y) { return (x + y) / 2; });
    const double m[6] = {128, 0, 0, 128, 0, 0};
    memcpy(sh.matrix, m, sizeof(m));
    t.fill().fillFunctionShading(sh);
    EXPECT_EQ(t.pieces(), 4096u);  // depth 6 everywhere: colours are never close
    for (int y = 0; y < 128; y += 9) {
      for (int x = 0; x < 128; x += 7) {
        EXPECT_NEAR(t.at(x, y), (x + y + 1) * 255.0 / 256, 3) << x << "," << y;
      }
    }
  }
}

// Functions whose corners agree while their inside does not: a spot in the middle of the
// domain's first quarter, and a wave whose period is the quarter's width. Judged by corners
// the quarters were uniform and painted whole in their centre's colour (a 32 x 32 white
// square; one flat grey).
TEST(RasterShadingFill, FunctionShadingFindsWhatItsCornersMiss) {
  struct Case {
    const char* name;
    std::function<double(double, double)> f;
  } cases[] = {
      {"spot", [](double x, double y) { return (x - 16) * (x - 16) + (y - 16) * (y - 16) < 36 ? 1.0 : 0.0; }},
      {"wave", [](double x, double) { return 0.5 + 0.5 * std::sin(x * 6.283185307179586 / 32); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShadingTarget t(64, 64);
    t.fill().fillFunctionShading(FunctionShade(0, 0, 64, 64, c.f));
    int wrong = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) wrong += std::abs(t.at(x, y) - 255 * c.f(x + 0.5, y + 0.5)) > 48;
    }
    EXPECT_LE(wrong, 64 * 64 / 50);
  }
}

TEST(RasterShadingFill, AxialRanges) {
  {
    // A ramp along x, black to white over 256 pixels: strips of 4 pixels (1024 apart in
    // colour, still close), each pixel within one colour step.
    ShadingTarget t(256, 8);
    t.fill().fillAxialShading(AxialShade(0, 0, 256, 0));
    EXPECT_EQ(t.pieces(), 64u);
    for (int x = 0; x < 256; x += 5) EXPECT_NEAR(t.at(x, 4), x, 3) << x;
  }
  {
    // The axis lies wholly left of the clip box: an empty range, nothing drawn and no group;
    // with the end extended the box gets the end colour.
    for (int extend = 0; extend < 2; ++extend) {
      ShadingTarget t(16, 16);
      t.pageRasterizer.state->fillAlpha = 0.5;
      t.clip[0] = 8;
      t.fill().fillAxialShading(AxialShade(0, 0, 4, 0, false, extend != 0));
      EXPECT_EQ(t.groupsBegun, extend);
      if (extend) {
        EXPECT_EQ(t.groupBitmap->row(8)[12], 255);
        for (const RasterShadeColor& c : t.colors) EXPECT_EQ(c.c[0], 65536);
      } else {
        EXPECT_TRUE(t.colors.empty());
      }
    }
  }
  {
    // A 0.005-unit axis still has a direction: extended, it splits the box into the start
    // colour's half and the end colour's half at the axis (the peers' reading); only an axis of
    // no length paints nothing.
    ShadingTarget t(32, 32);
    AxialShade sh(10.5, 20.5, 10.505, 20.5, true, true);
    sh.t0 = 0.5;  // grey, so that the pieces show on the black page
    t.fill().fillAxialShading(sh);
    // (This rasterizer does not anti-alias: the pixels beside the axis take whichever piece
    // touches them last.)
    for (int y : {0, 20, 31}) {
      for (int x : {0, 8}) EXPECT_EQ(t.at(x, y), 128) << x << "," << y;
      for (int x : {12, 31}) EXPECT_EQ(t.at(x, y), 255) << x << "," << y;
    }
    ShadingTarget none(32, 32);
    none.fill().fillAxialShading(AxialShade(10.5, 20.5, 10.5, 20.5, true, true));
    EXPECT_EQ(none.painted(), 0);
  }
}

// Black with a white band [lo, hi) of the axis: the ends of every quarter match, the colour
// lies between them.
struct BandShade : AxialShade {
  double lo, hi;
  BandShade(double length, double loA, double hiA) : AxialShade(0, 0, length, 0), lo(loA), hi(hiA) {}
  void getColor(double t, RasterShadeColor* c) const override { *c = grey(t >= lo && t < hi ? 1 : 0); }
};

TEST(RasterShadingFill, AxialBandBetweenMatchingEndsIsPainted) {
  // white: the band spans two split steps or more, so its middle is painted pure white; a
  // narrower one is at least half white (its pieces average it with the black around).
  struct Case {
    int length;
    double lo, hi;
    bool white;
  };
  for (Case c : {Case{256, 0.40, 0.45, true}, Case{100, 0.07, 0.09, true}, Case{200, 0.62, 0.635, false},
                 Case{600, 0.1, 0.104, false}}) {
    SCOPED_TRACE(c.length);
    SCOPED_TRACE(c.lo);
    ShadingTarget t(c.length, 4);
    t.fill().fillAxialShading(BandShade(c.length, c.lo, c.hi));
    // Each piece also covers the pixel left of its span (later pieces paint over it), so the
    // band may show up to two pixels early; nothing is painted farther from it than one split
    // step (the axis cut into 64 steps at least).
    double step = c.length / 64.0, lo = c.lo * c.length, hi = c.hi * c.length;
    int brightest = 0;
    for (int x = 0; x < c.length; ++x) {
      if (x >= lo - 3 && x <= hi + 1) brightest = std::max(brightest, t.at(x, 2));
      if (x < lo - step - 2 || x > hi + step) {
        EXPECT_EQ(t.at(x, 2), 0) << x;
      }
    }
    EXPECT_GE(brightest, c.white ? 255 : 128);
  }
}

// A hard stop: black before the parameter at, white from it.
struct StepShade : AxialShade {
  double at;
  StepShade(double x0, double x1, double atA) : AxialShade(x0, 0, x1, 0), at(atA) {}
  void getColor(double t, RasterShadeColor* c) const override { *c = grey(t >= at ? 1 : 0); }
};

TEST(RasterShadingFill, AHardStopLandsWithinAStepOfItsPlace) {
  // Only the band that holds the stop takes a mixed colour, one split step long at most (the
  // axis is cut into at most 256), and each piece also covers the pixel left of its span; the
  // pixels farther off keep their side's colour, whichever way the axis runs. Taking a band's
  // end colour from the point the halving came from moved the stop by another whole band.
  struct Case {
    int length;
    double stop;
    bool backwards;
  };
  for (Case c : {Case{417, 0.5, false}, Case{417, 0.5, true}, Case{200, 0.3, false}, Case{200, 0.6, true},
                 Case{1000, 0.45, false}}) {
    SCOPED_TRACE(c.length);
    SCOPED_TRACE(c.backwards ? "backwards" : "forwards");
    ShadingTarget t(c.length, 4);
    t.fill().fillAxialShading(c.backwards ? StepShade(c.length, 0, c.stop) : StepShade(0, c.length, c.stop));
    double step = c.length / (double)std::min(c.length, 256);
    double x = c.backwards ? (1 - c.stop) * c.length : c.stop * c.length;
    for (int px = 0; px < c.length; ++px) {
      bool beforeStop = (px + 1 < x - step - 1), afterStop = px > x + step;
      if (!beforeStop && !afterStop) continue;
      // Left of the stop: black forwards, white backwards.
      int want = beforeStop != c.backwards ? 0 : 255;
      EXPECT_EQ(t.at(px, 2), want) << px << " (stop at " << x << ")";
    }
  }
}

// Concentric circles from the centre out to radius R, black with a white band [lo, hi) of the
// parameter: the ends of the whole and of every big ring match, the colour lies between them.
struct RadialBandShade : RasterRadialShade {
  double lo, hi;
  RadialBandShade(double c, double R, double loA, double hiA) : lo(loA), hi(hiA) {
    x0 = x1 = y0 = y1 = c, r0 = 0, r1 = R, t0 = 0, t1 = 1, extend0 = extend1 = false;
  }
  void getColor(double t, RasterShadeColor* c) const override { *c = grey(t >= lo && t < hi ? 1 : 0); }
};

TEST(RasterShadingFill, RadialBandBetweenMatchingEndsIsPainted) {
  // white: the band is at least twice as wide as the widest ring whose ends differ (2 pixels),
  // so some ring has both ends in it and is pure white; a narrower band that still spans a
  // step (the travel is cut into at most 128) is at least half white.
  struct Case {
    int radius;
    double lo, hi;
    bool white;
  };
  for (Case c : {Case{100, 0.40, 0.45, true}, Case{60, 0.05, 0.15, true}, Case{60, 0.07, 0.12, false},
                 Case{120, 0.62, 0.635, false}, Case{300, 0.1, 0.11, false}, Case{300, 0.8, 0.85, true}}) {
    SCOPED_TRACE(c.radius);
    SCOPED_TRACE(c.lo);
    const int size = 2 * c.radius + 4, centre = c.radius + 2;
    ShadingTarget t(size, size);
    t.fill().fillRadialShading(RadialBandShade(centre, c.radius, c.lo, c.hi));
    // Along the row through the centre, to the right: nothing farther from the band than one
    // step (and the pixel the spans' edges reach) is painted.
    double step = c.radius / std::fmin(c.radius, 128.0), lo = c.lo * c.radius, hi = c.hi * c.radius;
    int brightest = 0;
    for (int d = 0; centre + d < size; ++d) {
      int v = t.at(centre + d, centre);
      if (d >= lo - 2 && d <= hi + 2) brightest = std::max(brightest, v);
      if (d < lo - step - 2 || d > hi + step + 2) {
        EXPECT_EQ(v, 0) << d;
      }
    }
    EXPECT_GE(brightest, c.white ? 255 : 128);
  }
}

TEST(RasterShadingFill, RadialDomainGivenBackwardsRunsBackwards) {
  // Concentric circles from the centre out to radius 30, the domain from 1 to 0: the centre
  // takes the colour at 1 (0.8), the rim the colour at 0 (0.2).
  ShadingTarget t(64, 64);
  RadialShade sh(32, 32, 0, 32, 32, 30, false, false);
  sh.t0 = 1;
  sh.t1 = 0;
  t.fill().fillRadialShading(sh);
  // Within a ring or two of each end (the rings are about two pixels wide).
  EXPECT_GT(t.at(32, 32), 204 - 20);
  EXPECT_NEAR(t.at(32 + 15, 32), 128, 12);
  EXPECT_LT(t.at(32 + 28, 32), 51 + 20);
}

TEST(RasterShadingFill, AbortAfterTheFirstPieceClosesTheGroup) {
  {
    ShadingTarget t(64, 16);
    t.pageRasterizer.state->fillAlpha = 0.5;
    t.abortAfter = 0;
    t.fill().fillAxialShading(AxialShade(0, 0, 64, 0));
    EXPECT_EQ(t.pieces(), 1u);
    EXPECT_EQ(t.groupsBegun, 1);
    EXPECT_EQ(t.groupsEnded, 1);
  }
  {
    // Radial: the start extension and the first ring, no end extension.
    ShadingTarget t(64, 64);
    t.abortAfter = 0;
    t.fill().fillRadialShading(RadialShade(20, 32, 5, 40, 32, 5, true, true));
    EXPECT_EQ(t.pieces(), 2u);
    EXPECT_EQ(t.colors[0].c[0], grey(0.2).c[0]);
  }
  {
    // Meshes stop at once: the first triangle's first poll fires.
    ShadingTarget t(64, 64);
    t.abortAfter = 0;
    Mesh mesh;
    mesh.add({0, 0, 60, 0, 0, 60, 0, 65536, 0});
    mesh.add({60, 60, 60, 0, 0, 60, 0, 0, 0});
    t.fill().fillGouraudShading(mesh);
    EXPECT_TRUE(t.colors.empty());
    EXPECT_EQ(t.polls, 1);
  }
}

TEST(RasterShadingFill, RadialExtensions) {
  const int inner = 51, outer = 204;  // greys of 0.2 and 0.8
  {
    // Two equal concentric circles are nested: the disc gets t0's colour. They never grow,
    // so nothing outside them is painted.
    ShadingTarget t(64, 64);
    t.fill().fillRadialShading(RadialShade(32, 32, 10, 32, 32, 10, true, true));
    EXPECT_EQ(t.at(32, 32), inner);
    EXPECT_EQ(t.at(0, 0), 0);
    EXPECT_EQ(t.at(63, 63), 0);
    EXPECT_EQ(t.at(32, 44), 0);
  }
  {
    // A start circle inside a larger end circle, only the end extended: no inner disc.
    ShadingTarget t(64, 64);
    t.fill().fillRadialShading(RadialShade(32, 32, 5, 32, 32, 20, false, true));
    EXPECT_EQ(t.at(32, 32), 0);
    EXPECT_EQ(t.at(2, 2), outer);
    // Halfway through the band; on the left, where the spans' extra pixel points outward.
    EXPECT_NEAR(t.at(32 - 12, 32), 51 + 153 * 7 / 15, 6);
  }
  {
    // Side by side: the start extension runs back until the circles leave the box, the end
    // extension on past the box's other side.
    ShadingTarget t(128, 32);
    t.fill().fillRadialShading(RadialShade(40, 16, 8, 88, 16, 8, true, true));
    EXPECT_EQ(t.at(1, 16), inner);
    EXPECT_EQ(t.at(126, 16), outer);
    // Later circles cover earlier ones: the last circle reaching x = 64 has s = 2/3.
    EXPECT_NEAR(t.at(64, 16), 153, 6);
    ShadingTarget n(128, 32);
    n.fill().fillRadialShading(RadialShade(40, 16, 8, 88, 16, 8, false, false));
    EXPECT_EQ(n.at(1, 16), 0);
    EXPECT_EQ(n.at(126, 16), 0);
    EXPECT_EQ(n.at(64, 16), t.at(64, 16));
  }
  {
    // Circles that touch (radius difference 10, centres 10 apart) all meet at x = 10: the end
    // extension grows to the right of that point's tangent and leaves the left side alone,
    // where a nested pair's extension would cover everything outside the end circle.
    ShadingTarget t(64, 64);
    t.fill().fillRadialShading(RadialShade(20, 32, 10, 30, 32, 20, false, true));
    EXPECT_EQ(t.at(5, 32), 0);
    EXPECT_EQ(t.at(2, 10), 0);
    EXPECT_EQ(t.at(60, 32), outer);
    EXPECT_EQ(t.at(60, 5), outer);
  }
  {
    // Circles that move apart (centres 10 apart, radii 5 and 14) grow faster than the box, so
    // the end extension stops where the radius reaches the box's diagonal, with its last
    // circle (centre x = 105, radius 90.5) still over the right half of the end circle. Later
    // circles cross the whole inside of the end circle: none of it keeps a 0..1 band there.
    ShadingTarget t(64, 64);
    t.fill().fillRadialShading(RadialShade(10, 32, 5, 20, 32, 14, false, true));
    int ghost = 0;
    for (int y = 20; y <= 44; ++y) {
      for (int x = 8; x <= 32; ++x) {
        if ((x + 0.5 - 20) * (x + 0.5 - 20) + (y + 0.5 - 32) * (y + 0.5 - 32) < 12 * 12)
          ghost += t.at(x, y) != outer;
      }
    }
    EXPECT_EQ(ghost, 0);
    EXPECT_EQ(t.at(30, 32), outer);
    EXPECT_EQ(t.at(60, 60), outer);
    // Left of the start circle no circle from 0 on passes.
    EXPECT_EQ(t.at(2, 32), 0);
  }
  {
    // Past radius 0 the parameter means nothing: circles that shrink towards the end are
    // extended up to the tip of their cone at x = 60, a start circle of radius 0 not at all.
    // Beyond those points the radius would be negative and the circles a mirrored cone.
    struct Case {
      RadialShade shade;
      int blankFrom, blankTo;  // columns that stay unpainted
    };
    for (const Case& c : {Case{RadialShade(20, 16, 12, 40, 16, 6, true, true), 62, 127},
                          Case{RadialShade(60, 16, 0, 90, 16, 10, true, true), 0, 58}}) {
      SCOPED_TRACE(c.blankFrom);
      ShadingTarget t(128, 32);
      t.fill().fillRadialShading(c.shade);
      int stray = 0;
      for (int y = 0; y < 32; ++y) {
        for (int x = c.blankFrom; x <= c.blankTo; ++x) stray += t.at(x, y) != 0;
      }
      EXPECT_EQ(stray, 0);
      EXPECT_GT(t.painted(), 300);
    }
  }
}

// A parametric mesh whose function steps from grey 0.2 to 0.8 at parameter 0.5.
template <class Base>
struct SteppedShade : Base {
  SteppedShade() { this->parametric = true; }
  void colorOf(const RasterShadeColor& t, RasterShadeColor* c) const override {
    *c = grey(t.c[0] < 32768 ? 0.2 : 0.8);
  }
};

TEST(RasterShadingFill, GouraudTriangles) {
  {
    // Each pixel takes the plane through the corners' colours at its centre.
    ShadingTarget t(64, 64);
    Mesh mesh;
    mesh.add({0, 0, 60, 0, 0, 60, 0, 65536, 32768});  // greys 0, 255, 128
    t.fill().fillGouraudShading(mesh);
    EXPECT_EQ(t.pieces(), 1u);
    EXPECT_EQ(t.pixelColors, 3);
    EXPECT_TRUE(t.colors.empty());  // no fill colour: the colours run per pixel
    const int points[][2] = {{10, 20}, {30, 10}, {5, 40}, {40, 5}, {1, 1}, {50, 2}};
    for (const auto& q : points) {
      double want = 255 * (q[0] + 0.5) / 60 + 128 * (q[1] + 0.5) / 60;
      EXPECT_NEAR(t.at(q[0], q[1]), want, 1) << q[0] << "," << q[1];
    }
    EXPECT_EQ(t.at(63, 63), 0);
  }
  {
    // Through a function: a parameter from 0 on the left to 1 on the right, the colour
    // stepping at the middle as the function does, not running straight between the ends.
    ShadingTarget t(64, 64);
    SteppedShade<Mesh> mesh;
    mesh.add({0, 0, 64, 0, 0, 64, 0, 65536, 0});
    mesh.add({64, 64, 64, 0, 0, 64, 65536, 65536, 0});
    t.fill().fillGouraudShading(mesh);
    EXPECT_EQ(t.pieces(), 2u);
    for (int y : {5, 30, 60}) {
      EXPECT_EQ(t.at(10, y), 51) << y;
      EXPECT_EQ(t.at(29, y), 51) << y;
      EXPECT_EQ(t.at(34, y), 204) << y;
      EXPECT_EQ(t.at(60, y), 204) << y;
    }
  }
  {
    // Corners of no area, far off or not numbers paint at most their corners' colours.
    ShadingTarget t(64, 64);
    Mesh mesh;
    mesh.add({10, 10, 50, 10, 30, 10, 0, 65536, 32768});
    mesh.add({10, 20, 50, 20.0001, 30, 20.0002, 0, 65536, 32768});
    mesh.add({NAN, 0, 60, 30, 0, 60, 65536, 65536, 65536});
    mesh.add({-1e300, 0, 1e300, 30, 0, 1e300, 0, 65536, 0});
    t.fill().fillGouraudShading(mesh);
    EXPECT_EQ(t.pieces(), 4u);
  }
  // Vertices are mapped once, through the matrix, and filled at their device positions.
  ShadingTarget t(32, 32);
  const double m[6] = {2, 0, 0, 2, 1, 1};
  memcpy(t.matrix, m, sizeof(m));
  Mesh mesh;
  mesh.add({0, 0, 8, 0, 0, 8, 65536, 65536, 65536});
  t.fill().fillGouraudShading(mesh);
  EXPECT_EQ(t.at(1, 1), 255);
  EXPECT_EQ(t.at(17, 1), 255);
  EXPECT_EQ(t.at(18, 1), 0);
  EXPECT_EQ(t.at(1, 17), 255);
  EXPECT_EQ(t.at(1, 18), 0);
  // A mesh whose box is not visible paints nothing.
  ShadingTarget hidden(32, 32);
  hidden.boxVisible = [](const double* b) { return b[2] - b[0] > 100; };  // the clip box only
  hidden.fill().fillGouraudShading(mesh);
  EXPECT_EQ(hidden.pieces(), 0u);
  EXPECT_EQ(hidden.painted(), 0);
}

TEST(RasterShadingFill, PatchMeshes) {
  {
    // Straight sides, colours in a plane: two triangles, each pixel in the corners' run.
    ShadingTarget t(64, 64);
    Patches p;
    const int corners[4] = {0, 65536, 0, 65536};
    p.add(0, 0, 64, corners);
    t.fill().fillPatchMeshShading(p);
    EXPECT_EQ(t.pieces(), 2u);
    for (int x = 0; x < 64; x += 9) EXPECT_NEAR(t.at(x, 32), 255 * (x + 0.5) / 64, 1) << x;
  }
  {
    // One bright corner: the bilinear run u * v, which the patch is cut finely enough for.
    ShadingTarget t(64, 64);
    Patches p;
    const int corners[4] = {0, 0, 0, 65536};
    p.add(0, 0, 64, corners);
    t.fill().fillPatchMeshShading(p);
    EXPECT_EQ(t.pieces(), 2u << 6);  // cut three deep
    for (int y = 4; y < 64; y += 12) {
      for (int x = 4; x < 64; x += 12) {
        double want = 255 * ((x + 0.5) / 64) * ((y + 0.5) / 64);
        EXPECT_NEAR(t.at(x, y), want, 2) << x << "," << y;
      }
    }
  }
  {
    // A bent patch follows its curves: the right side bulges 8 pixels out in the middle.
    ShadingTarget t(96, 64);
    Patches p;
    const int corners[4] = {65536, 65536, 65536, 65536};
    p.add(0, 0, 64, corners);
    p.patches[0].x[1][3] += 32.0 / 3;
    p.patches[0].x[2][3] += 32.0 / 3;
    t.fill().fillPatchMeshShading(p);
    // The right side is x(v) = 64 + 32 v (1 - v): 72 at v = 1/2.
    EXPECT_EQ(t.at(70, 32), 255);
    EXPECT_EQ(t.at(74, 32), 0);
  }
  {
    // Through a function: parameters 0 on the left, 1 on the right, a step at the middle.
    ShadingTarget t(64, 64);
    SteppedShade<Patches> p;
    const int corners[4] = {0, 65536, 0, 65536};
    p.add(0, 0, 64, corners);
    t.fill().fillPatchMeshShading(p);
    for (int y : {5, 30, 60}) {
      EXPECT_EQ(t.at(10, y), 51) << y;
      EXPECT_EQ(t.at(29, y), 51) << y;
      EXPECT_EQ(t.at(34, y), 204) << y;
      EXPECT_EQ(t.at(60, y), 204) << y;
    }
  }
}
