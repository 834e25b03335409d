#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {

const int W = 75;
const int H = 3;

struct Target {
  std::unique_ptr<RasterBitmap> bitmap;
  std::unique_ptr<Rasterizer> r;
  Target(RasterPixelMode mode, bool alpha) {
    bitmap.reset(new RasterBitmap(W, H, 4, mode, alpha, true));
    r.reset(new Rasterizer(bitmap.get(), 0, (const RasterHalftoneParams*)nullptr, nullptr));
    const RasterPixelColor black = {0, 0, 0};
    r->clear(black);
  }
};

void fillRandom(std::mt19937& rng, unsigned char* p, size_t n, int zeroOneIn = 0) {
  for (size_t i = 0; i < n; ++i) {
    p[i] = (unsigned char)rng();
    if (zeroOneIn && rng() % zeroOneIn == 0) p[i] = 0;
    if (zeroOneIn && rng() % zeroOneIn == 0) p[i] = 255;
  }
}

// The bytes of one pixel (and its alpha) of a bitmap.
std::vector<int> pixel(const RasterBitmap* b, int x, int y) {
  std::vector<int> v;
  const unsigned char* row = b->row(y);
  if (b->mode == mono1) {
    v.push_back((row[x >> 3] >> (7 - (x & 7))) & 1);
  } else {
    int n = rasterComponents(b->mode);
    for (int k = 0; k < n; ++k) v.push_back(row[x * n + k]);
  }
  if (b->alpha) v.push_back(b->alpha[y * b->width + x]);
  return v;
}

struct Special {
  const char* name;
  RasterPipeRunFn fn;
  RasterPipeRunFn general;
  RasterPixelMode mode;
  int kind;  // 0 solid, 1 shaped, 2 shaped with alpha, 3 soft mask, 4 soft mask with alpha
};

const Special specials[] = {
    {"SolidMono1", runSolidMono1, runGeneralMono1, mono1, 0},
    {"SolidMono8", runSolidMono8, runGeneralMono8, mono8, 0},
    {"SolidRGB8", runSolidRGB8, runGeneralRGB8, rgb8, 0},
    {"SolidBGR8", runSolidBGR8, runGeneralBGR8, bgr8, 0},
    {"ShapedMono1", runShapedMono1, runGeneralMono1, mono1, 1},
    {"ShapedMono8", runShapedMono8, runGeneralMono8, mono8, 1},
    {"ShapedRGB8", runShapedRGB8, runGeneralRGB8, rgb8, 1},
    {"ShapedBGR8", runShapedBGR8, runGeneralBGR8, bgr8, 1},
    {"ShapedAlphaMono1", runShapedAlphaMono1, runGeneralMono1, mono1, 2},
    {"ShapedAlphaMono8", runShapedAlphaMono8, runGeneralMono8, mono8, 2},
    {"ShapedAlphaRGB8", runShapedAlphaRGB8, runGeneralRGB8, rgb8, 2},
    {"ShapedAlphaBGR8", runShapedAlphaBGR8, runGeneralBGR8, bgr8, 2},
    {"SoftMaskedMono8", runSoftMaskedMono8, runGeneralMono8, mono8, 3},
    {"SoftMaskedRGB8", runSoftMaskedRGB8, runGeneralRGB8, rgb8, 3},
    {"SoftMaskedAlphaMono8", runSoftMaskedAlphaMono8, runGeneralMono8, mono8, 4},
    {"SoftMaskedAlphaRGB8", runSoftMaskedAlphaRGB8, runGeneralRGB8, rgb8, 4},
};

}  // namespace

// Random runs through each specialised function and through the general function of its
// mode, set up so that preparePipe picks the specialised one: the same bytes, except where
// the specialised function is documented to round differently.
TEST(RasterPipe, SpecialisedRunsMatchTheGeneralRules) {
  std::mt19937 rng(12345);
  for (const Special& sp : specials) {
    SCOPED_TRACE(sp.name);
    bool hasAlpha = sp.mode != mono1;
    for (int trial = 0; trial < 300; ++trial) {
      Target a(sp.mode, hasAlpha), b(sp.mode, hasAlpha);
      int rowBytes = a.bitmap->rowSize;
      fillRandom(rng, a.bitmap->data, (size_t)rowBytes * H);
      if (hasAlpha) fillRandom(rng, a.bitmap->alpha, W * H, 4);
      // A transparent destination, as a fresh page is under its first text and shapes.
      if (hasAlpha && trial % 5 == 2) memset(a.bitmap->alpha, 0, W * H);
      // Translucent fills without coverage (the inside of a shape at a constant alpha) over
      // stretches of equal pixels, as stacks of such fills leave the page.
      const bool shapeless = sp.kind >= 2 && trial % 8 == 5;
      if (shapeless && sp.mode != mono1) {
        const int n = rasterComponents(sp.mode);
        for (int yy = 0; yy < H; ++yy) {
          unsigned char* row = a.bitmap->row(yy);
          unsigned char* al = a.bitmap->alpha + yy * W;
          for (int x = 1; x < W; ++x) {
            if (rng() % 6 == 0) continue;
            memcpy(row + x * n, row + (x - 1) * n, (size_t)n);
            al[x] = al[x - 1];
          }
        }
      }
      memcpy(b.bitmap->data, a.bitmap->data, (size_t)rowBytes * H);
      if (hasAlpha) memcpy(b.bitmap->alpha, a.bitmap->alpha, W * H);
      std::vector<unsigned char> alphaBefore(W * H, 255);
      if (hasAlpha) memcpy(alphaBefore.data(), a.bitmap->alpha, W * H);
      std::unique_ptr<RasterBitmap> mask;
      if (sp.kind >= 3) {
        mask.reset(new RasterBitmap(W, H, 1, mono8, false, true));
        fillRandom(rng, mask->data, (size_t)mask->rowSize * H, 4);
      }
      for (Target* t : {&a, &b}) {
        RasterDrawState* st = t->r->state;
        std::mt19937 tr(trial);  // the same transfer tables for both targets
        if (trial % 2) {
          fillRandom(tr, st->transferRed, 256);
          fillRandom(tr, st->transferGreen, 256);
          fillRandom(tr, st->transferBlue, 256);
          fillRandom(tr, st->transferGray, 256);
        }
        st->softMask = mask.get();  // borrowed: softMaskOwned stays 0
      }
      RasterPixelColor color = {(unsigned char)rng(), (unsigned char)rng(), (unsigned char)rng()};
      int alphaIn = (sp.kind == 2 || sp.kind == 4) ? (int)(rng() % 255) : 255;
      // Shapeless runs of the modes that pick these functions without a shape are prepared so.
      bool withShape = sp.kind != 0 && !(shapeless && (sp.mode == mono8 || sp.mode == rgb8));
      RasterCompositePipe pa, pb;
      a.r->preparePipe(&pa, &color, alphaIn, withShape, false);
      b.r->preparePipe(&pb, &color, alphaIn, withShape, false);
      ASSERT_EQ(pa.runFunction, sp.fn);
      int n = rasterComponents(sp.mode);
      int y = (int)(rng() % H);
      int x0 = (int)(rng() % W), x1 = (int)(rng() % W);
      if (trial % 7 == 0) x1 = x0 - 1;  // empty run
      if (x1 < x0 - 1) std::swap(x0, x1);
      std::vector<unsigned char> shape(W, 255), colors(W * 3);
      fillRandom(rng, shape.data(), W, 3);
      fillRandom(rng, colors.data(), colors.size());
      if (trial % 11 == 0) std::fill(shape.begin(), shape.end(), 0);
      if (trial % 4 == 1) {
        // Stretches of no, full and partial coverage, as coverage rows of fills and glyphs
        // come: the functions take whole stretches of eight bytes their own way.
        for (int i = 0; i < W;) {
          int len = 1 + (int)(rng() % 20), kind = (int)(rng() % 3);
          for (int k = 0; k < len && i < W; ++k, ++i)
            shape[i] = kind == 0 ? 0 : kind == 1 ? 255 : (unsigned char)rng();
        }
      }
      if (shapeless) std::fill(shape.begin(), shape.end(), 255);
      const unsigned char* shapeArg = sp.kind != 0 && !shapeless ? shape.data() : nullptr;
      const unsigned char* colorArg = trial % 3 == 0 ? colors.data() : nullptr;
      sp.fn(a.r.get(), &pa, x0, x1, y, shapeArg, colorArg);
      sp.general(b.r.get(), &pb, x0, x1, y, shapeArg, colorArg);
      for (int yy = 0; yy < H; ++yy) {
        for (int x = 0; x < W; ++x) {
          std::vector<int> pA = pixel(a.bitmap.get(), x, yy), pB = pixel(b.bitmap.get(), x, yy);
          int tolerance = 0;
          if (yy == y && x >= x0 && x <= x1) {
            int s = shape[x - x0];
            int aDest = alphaBefore[yy * W + x];
            if (sp.kind == 4) {
              int m = mask->row(y)[x];
              // Soft mask times shape first: the source alpha may round the other way.
              if (divideBy255(alphaIn * divideBy255(m * s)) != divideBy255(s * divideBy255(alphaIn * m))) {
                continue;
              }
            }
            if (sp.mode == bgr8 && (sp.kind == 1 || sp.kind == 2)) {
              // Where the general rules round (result alpha 255), the quotient truncates:
              // at most one apart before the transfer.
              int aSrc = sp.kind == 1 ? s : divideBy255(alphaIn * s);
              if (s != 0 && alphaUnion(aDest, aSrc) == 255 && aSrc != 255) {
                if (trial % 2) continue;
                tolerance = 1;
              }
            }
          }
          ASSERT_EQ(pA.size(), pB.size());
          for (size_t k = 0; k < pA.size(); ++k) {
            bool isAlpha = hasAlpha && k == pA.size() - 1;
            ASSERT_LE(std::abs(pA[k] - pB[k]), isAlpha ? 0 : tolerance)
                << "trial " << trial << " x " << x << " y " << yy << " byte " << k;
          }
        }
      }
      (void)n;
    }
  }
}

// Which function preparePipe picks: features that the specialised functions lack keep the
// general one.
TEST(RasterPipe, SelectionFallsBackToTheGeneralFunction) {
  RasterBitmap rgbA(4, 1, 1, rgb8, true, true), rgbNoA(4, 1, 1, rgb8, false, true),
      bgrA(4, 1, 1, bgr8, true, true), monoA(4, 1, 1, mono1, true, true);
  RasterBitmap mask(4, 1, 1, mono8, false, true);
  RasterPixelColor c = {1, 2, 3};
  struct Case {
    RasterBitmap* target;
    int alphaIn;
    bool withShape, groupCorrection, softMask, matte, blend, knockout;
    RasterPipeRunFn expect;
  };
  const Case cases[] = {
      {&rgbA, 255, false, false, false, false, false, false, runSolidRGB8},
      {&rgbNoA, 255, false, false, false, false, false, false, runGeneralRGB8},
      {&monoA, 255, false, false, false, false, false, false, runGeneralMono1},
      {&rgbA, 255, false, false, false, false, true, false, runGeneralRGB8},
      {&rgbA, 255, true, false, false, false, false, false, runShapedRGB8},
      {&rgbA, 128, true, false, false, false, false, false, runShapedAlphaRGB8},
      {&rgbA, 128, false, false, false, false, false, false, runShapedAlphaRGB8},
      {&bgrA, 128, false, false, false, false, false, false, runGeneralBGR8},
      {&rgbA, 255, false, false, true, false, false, false, runSoftMaskedRGB8},
      {&rgbA, 100, false, false, true, false, false, false, runSoftMaskedAlphaRGB8},
      {&rgbA, 128, true, true, false, false, false, false, runGeneralRGB8},
      {&rgbA, 128, true, false, false, false, false, true, runGeneralRGB8},
      {&rgbA, 255, true, false, true, false, false, false, runSoftMaskedRGB8},
      {&rgbA, 100, true, false, true, false, false, false, runSoftMaskedAlphaRGB8},
      {&rgbA, 255, true, false, true, true, false, false, runGeneralRGB8},
      {&bgrA, 255, true, false, true, false, false, false, runGeneralBGR8},
      {&rgbA, 255, true, false, true, false, true, false, runGeneralRGB8},
  };
  for (const Case& cs : cases) {
    Rasterizer r(cs.target, 0, (const RasterHalftoneParams*)nullptr, nullptr);
    if (cs.softMask) r.state->softMask = &mask;
    r.state->hasMatte = cs.matte;
    if (cs.blend) r.state->blendFunction = rasterBlendMultiply;
    r.state->knockoutGroup = cs.knockout;
    RasterCompositePipe pipe;
    r.preparePipe(&pipe, &c, cs.alphaIn, cs.withShape, cs.groupCorrection);
    EXPECT_EQ(pipe.runFunction, cs.expect) << (&cs - cases);
  }
}

// Samples premultiplied over a matte colour by the soft mask are divided back out before they
// are composited: grey 200, premultiplied over white at mask 128, was 145; at 128 over black
// that gives 73 (not 114, which is the premultiplied sample mixed with the matte once more).
TEST(RasterPipe, AMatteIsDividedOutOfTheSamples) {
  Target t(mono8, true);
  memset(t.bitmap->alpha, 255, W * H);
  RasterBitmap mask(W, H, 1, mono8, false, true);
  memset(mask.data, 128, (size_t)mask.rowSize * H);
  t.r->state->softMask = &mask;
  const RasterPixelColor white = {255, 255, 255};
  t.r->setMatteColor(&white);
  RasterPixelColor c = {200, 0, 0};
  RasterCompositePipe pipe;
  t.r->preparePipe(&pipe, &c, 255, true, false);
  unsigned char shape[1] = {255};
  pipe.runFunction(t.r.get(), &pipe, 2, 2, 1, shape, nullptr);
  EXPECT_NEAR(t.bitmap->row(1)[2], 73, 1);
  t.r->state->softMask = nullptr;
  EXPECT_EQ(unmatteColor(200, 255, 128), 145);
  EXPECT_EQ(unmatteColor(10, 0, 255), 10);
  EXPECT_EQ(unmatteColor(100, 0, 64), 255);  // beyond the range: clamped
  EXPECT_EQ(unmatteColor(0, 255, 64), 0);
  EXPECT_EQ(unmatteColor(77, 40, 0), 40);  // not painted
}

TEST(RasterPipe, GeneralRulesExamples) {
  // Colour 200 with shape 128 over grey 0 of alpha 255: 100, alpha stays 255.
  {
    Target t(mono8, true);
    memset(t.bitmap->alpha, 255, W * H);
    RasterPixelColor c = {200, 0, 0};
    RasterCompositePipe pipe;
    t.r->preparePipe(&pipe, &c, 255, true, false);
    unsigned char shape[1] = {128};
    runGeneralMono8(t.r.get(), &pipe, 3, 3, 1, shape, nullptr);
    EXPECT_EQ(t.bitmap->row(1)[3], 100);
    EXPECT_EQ(t.bitmap->alpha[W + 3], 255);
    unsigned char none[4] = {0, 0, 0, 0};
    runGeneralMono8(t.r.get(), &pipe, 4, 7, 1, none, nullptr);
    for (int x = 4; x <= 7; ++x) EXPECT_EQ(t.bitmap->row(1)[x], 0);
  }
  // A source alpha that rounds to 0 over a pixel of alpha 0: colour 0 and alpha 0, without a
  // division by the zero result alpha (also in the BGR8 functions that always divide).
  for (RasterPipeRunFn fn : {runGeneralBGR8, runShapedAlphaBGR8, runGeneralRGB8}) {
    Target t(fn == runGeneralRGB8 ? rgb8 : bgr8, true);
    memset(t.bitmap->data, 77, (size_t)t.bitmap->rowSize * H);
    RasterPixelColor c = {200, 100, 50};
    RasterCompositePipe pipe;
    t.r->preparePipe(&pipe, &c, 1, true, false);
    unsigned char shape[1] = {100};
    fn(t.r.get(), &pipe, 2, 2, 0, shape, nullptr);
    EXPECT_EQ(pixel(t.bitmap.get(), 2, 0), (std::vector<int>{0, 0, 0, 0}));
  }
  // BGR8 stores blue, green, red and reads them back in that order.
  {
    Target t(bgr8, true);
    RasterPixelColor c = {10, 20, 30};
    RasterCompositePipe pipe;
    t.r->preparePipe(&pipe, &c, 255, false, false);
    EXPECT_EQ(pipe.runFunction, runSolidBGR8);
    pipe.runFunction(t.r.get(), &pipe, 0, 1, 0, nullptr, nullptr);
    EXPECT_EQ(pixel(t.bitmap.get(), 1, 0), (std::vector<int>{30, 20, 10, 255}));
    RasterPixelColor white = {255, 255, 255};
    t.r->preparePipe(&pipe, &white, 128, true, false);
    unsigned char shape[1] = {255};
    runGeneralBGR8(t.r.get(), &pipe, 1, 1, 0, shape, nullptr);
    // 128 of white over (10, 20, 30): colorMix(128, d, 255).
    EXPECT_EQ(pixel(t.bitmap.get(), 1, 0), (std::vector<int>{colorMix(128, 30, 255), colorMix(128, 20, 255),
                                                             colorMix(128, 10, 255), 255}));
  }
  // Solid runs take the transfer and ignore a shape row.
  {
    Target t(rgb8, true);
    for (int i = 0; i < 256; ++i) t.r->state->transferRed[i] = (unsigned char)(255 - i);
    RasterPixelColor c = {10, 20, 30};
    RasterCompositePipe pipe;
    t.r->preparePipe(&pipe, &c, 255, false, false);
    unsigned char shape[3] = {0, 0, 0};
    pipe.runFunction(t.r.get(), &pipe, 0, 2, 2, shape, nullptr);
    EXPECT_EQ(pixel(t.bitmap.get(), 2, 2), (std::vector<int>{245, 20, 30, 255}));
  }
}

TEST(RasterPipe, TransferUnderZeroSourceAlpha) {
  // aSrc 0 (from the soft mask) over an opaque pixel: the general rules rewrite the pixel as
  // T[cDest]; the mono8 and rgb8 functions leave pixels under a zero mask byte alone.
  for (RasterPixelMode mode : {mono8, mono1}) {
    Target t(mode, mode != mono1);
    RasterBitmap mask(W, H, 1, mono8, false, true);
    memset(mask.data, 0, (size_t)mask.rowSize * H);
    if (t.bitmap->alpha) memset(t.bitmap->alpha, 255, W * H);
    memset(t.bitmap->data, mode == mono1 ? 0xff : 60, (size_t)t.bitmap->rowSize * H);
    for (int i = 0; i < 256; ++i) t.r->state->transferGray[i] = (unsigned char)(255 - i);
    t.r->state->softMask = &mask;
    RasterPixelColor c = {200, 0, 0};
    RasterCompositePipe pipe;
    t.r->preparePipe(&pipe, &c, 255, true, false);
    unsigned char shape[1] = {255};
    pipe.runFunction(t.r.get(), &pipe, 0, 0, 0, shape, nullptr);
    if (mode == mono8) {
      EXPECT_EQ(t.bitmap->row(0)[0], 60);
    } else {
      EXPECT_EQ(t.bitmap->row(0)[0] & 0x80, 0);  // white (255) transferred to 0
    }
  }
}

TEST(RasterPipe, GroupCorrectionAndBlend) {
  // Group correction with s = 255 or aDest = 0 leaves the source colour as it is.
  for (int alpha : {255, 0}) {
    Target t(mono8, true);
    memset(t.bitmap->data, 50, (size_t)t.bitmap->rowSize * H);
    memset(t.bitmap->alpha, alpha, W * H);
    RasterCompositePipe pipe;
    t.r->preparePipe(&pipe, nullptr, 255, true, true);
    unsigned char shape[1] = {(unsigned char)(alpha == 255 ? 255 : 100)};
    unsigned char color[1] = {180};
    pipe.runFunction(t.r.get(), &pipe, 0, 0, 0, shape, color);
    int aSrc = shape[0];
    int aI = alphaUnion(alpha, aSrc);
    int expect = aI == aSrc  ? 180
                 : aI == 255 ? colorMix(aSrc, 50, 180)
                             : ((aI - aSrc) * 50 + aSrc * 180) / aI;
    EXPECT_EQ(t.bitmap->row(0)[0], expect);
  }
  // Multiply, screen and overlay computed in place match the blend functions.
  struct Wrapped {
    static void multiply(const unsigned char* s, const unsigned char* d, unsigned char* b,
                         RasterPixelMode m) {
      rasterBlendMultiply(s, d, b, m);
    }
    static void screen(const unsigned char* s, const unsigned char* d, unsigned char* b, RasterPixelMode m) {
      rasterBlendScreen(s, d, b, m);
    }
    static void overlay(const unsigned char* s, const unsigned char* d, unsigned char* b, RasterPixelMode m) {
      rasterBlendOverlay(s, d, b, m);
    }
  };
  const RasterBlendFunction pairs[3][2] = {{rasterBlendMultiply, Wrapped::multiply},
                                           {rasterBlendScreen, Wrapped::screen},
                                           {rasterBlendOverlay, Wrapped::overlay}};
  std::mt19937 rng(7);
  for (const auto& pr : pairs) {
    Target a(rgb8, true), b(rgb8, true);
    fillRandom(rng, a.bitmap->data, (size_t)a.bitmap->rowSize * H);
    fillRandom(rng, a.bitmap->alpha, W * H);
    memcpy(b.bitmap->data, a.bitmap->data, (size_t)a.bitmap->rowSize * H);
    memcpy(b.bitmap->alpha, a.bitmap->alpha, W * H);
    a.r->state->blendFunction = pr[0];
    b.r->state->blendFunction = pr[1];
    std::vector<unsigned char> colors(W * 3), shape(W);
    fillRandom(rng, colors.data(), colors.size());
    fillRandom(rng, shape.data(), shape.size());
    for (int alphaIn : {255, 200}) {
      RasterCompositePipe pa, pb;
      a.r->preparePipe(&pa, nullptr, alphaIn, alphaIn != 255, false);
      b.r->preparePipe(&pb, nullptr, alphaIn, alphaIn != 255, false);
      const unsigned char* sh = alphaIn != 255 ? shape.data() : nullptr;
      pa.runFunction(a.r.get(), &pa, 0, W - 1, 1, sh, colors.data());
      pb.runFunction(b.r.get(), &pb, 0, W - 1, 1, sh, colors.data());
    }
    EXPECT_EQ(memcmp(a.bitmap->data, b.bitmap->data, (size_t)a.bitmap->rowSize * H), 0);
    EXPECT_EQ(memcmp(a.bitmap->alpha, b.bitmap->alpha, W * H), 0);
  }
}

TEST(RasterPipe, Mono1ResultAtTheThresholdSetsTheBit) {
  Target t(mono1, false);
  const RasterHalftoneScreen* screen = t.r->state->screen;
  for (int x = 0; x < 4; ++x) {
    int th = screen->threshold(x, 0);
    for (int delta : {0, -1}) {
      RasterPixelColor c = {(unsigned char)(th + delta), 0, 0};
      RasterCompositePipe pipe;
      t.r->preparePipe(&pipe, &c, 255, false, false);
      pipe.runFunction(t.r.get(), &pipe, x, x, 0, nullptr, nullptr);
      EXPECT_EQ((t.bitmap->row(0)[0] >> (7 - x)) & 1, delta == 0 ? 1 : 0) << x;
    }
  }
}

TEST(RasterPipe, CoverageRowsBecomeAlphas) {
  RasterBitmap bitmap(8, 1, 1, mono8, true, true);
  Rasterizer r(&bitmap, 1, (const RasterHalftoneParams*)nullptr, nullptr);
  const RasterPixelColor black = {0, 0, 0};
  r.clear(black);
  RasterBitmap* aa = r.aaBuffer;
  memset(aa->data, 0, (size_t)aa->rowSize * 4);
  for (int row = 0; row < 4; ++row) aa->row(row)[0] = 0xff;  // pixels 0, 1 fully covered
  aa->row(0)[1] = 0xc0;                                      // pixel 2: 2 of 16
  RasterPixelColor white = {255, 255, 255};
  RasterCompositePipe pipe;
  r.preparePipe(&pipe, &white, 255, true, false);
  r.emitCoverageRow(&pipe, 0, 3, 0);
  EXPECT_EQ(bitmap.alpha[0], 255);
  EXPECT_EQ(bitmap.alpha[1], 255);
  EXPECT_EQ(bitmap.alpha[2], r.aaAlphaTable[2]);
  EXPECT_EQ(bitmap.alpha[3], 0);
  EXPECT_EQ(bitmap.row(0)[2], 255);
}

TEST(RasterPipe, CoverageRowsCountEachPixelsSubSamples) {
  // Pixels share bytes of the sub-sample rows two by two: whatever the row's ends, each
  // pixel's alpha comes from its own four bits of each of the four rows.
  RasterBitmap bitmap(120, 1, 1, mono8, true, true);
  Rasterizer r(&bitmap, 1, (const RasterHalftoneParams*)nullptr, nullptr);
  RasterBitmap* aa = r.aaBuffer;
  srand(7);
  for (int row = 0; row < 4; ++row)
    for (int i = 0; i < aa->rowSize; ++i)
      aa->row(row)[i] = i % 5 == 0 ? 0xff : i % 5 == 1 ? 0 : (unsigned char)rand();
  // Stretches of sixteen pixels and more wholly covered or clear in all four rows (fills and
  // their gaps), one of them broken in a single row.
  for (int row = 0; row < 4; ++row) {
    memset(aa->row(row) + 16, 0xff, 20);
    memset(aa->row(row) + 40, 0, 16);
  }
  aa->row(2)[33] = 0xfe;
  const RasterPixelColor white = {255, 255, 255};
  const int ends[][2] = {{0, 119}, {1, 118}, {3, 3}, {6, 7}, {5, 10}, {31, 95}, {32, 111}};
  for (const auto& e : ends) {
    const RasterPixelColor black = {0, 0, 0};
    r.clear(black);
    RasterCompositePipe pipe;
    r.preparePipe(&pipe, &white, 255, true, false);
    r.emitCoverageRow(&pipe, e[0], e[1], 0);
    for (int x = 0; x < 120; ++x) {
      int count = 0;
      for (int row = 0; row < 4; ++row)
        for (int bit = 0; bit < 4; ++bit) count += (aa->row(row)[x / 2] >> ((x & 1 ? 0 : 4) + bit)) & 1;
      int expected = x >= e[0] && x <= e[1] ? r.aaAlphaTable[count] : 0;
      EXPECT_EQ(bitmap.alpha[x], expected) << x << " in " << e[0] << ".." << e[1];
    }
  }
}
