/*
 * Pins the threshold matrices that halftone screens build from their parameters: exact values for
 * small screens, and size rounding, tone correction, value range and repeatability for larger
 * ones. Each test fills in a parameter set, constructs a screen from it and reads mat, a square
 * table stored row by row. The exact values matter because a changed threshold changes which
 * pixels print black.
 */
#include "engine/rasterizer/RasterHalftoneScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
std::vector<int> matrix(const RasterHalftoneScreen& s) {
  return std::vector<int>(s.mat, s.mat + s.size * s.size);
}

// The last three values leave the thresholds uncorrected: gamma 1, and black and white limits at
// the ends of the range. Tests then override one of them at a time.
RasterHalftoneParams params(RasterHalftoneType type, int size, int dotRadius = 2) {
  return RasterHalftoneParams{type, size, dotRadius, 1.0, 0.0, 1.0};
}
}  // namespace

TEST(RasterHalftoneScreen, ExactMatrices) {
  // Null parameters select a built-in 2 by 2 screen.
  RasterHalftoneScreen def(nullptr);
  EXPECT_EQ(def.size, 2);
  EXPECT_EQ(matrix(def), (std::vector<int>{85, 170, 255, 1}));

  RasterHalftoneParams d4 = params(dispersed, 4);
  RasterHalftoneScreen dispersed4(&d4);
  // Sixteen cells share the range in steps of 255 / 15 = 17. The lowest is 1 instead of 0, as a
  // threshold of 0 would turn grey 0 white. The clustered screen below holds the same values in
  // another order.
  EXPECT_EQ(matrix(dispersed4),
            (std::vector<int>{17, 255, 34, 204, 153, 85, 170, 102, 51, 221, 1, 238, 187, 119, 136, 68}));

  RasterHalftoneParams c4 = params(clustered, 4);
  RasterHalftoneScreen clustered4(&c4);
  EXPECT_EQ(matrix(clustered4),
            (std::vector<int>{136, 1, 85, 221, 34, 170, 255, 119, 68, 204, 153, 17, 238, 102, 51, 187}));
}

TEST(RasterHalftoneScreen, SizesArePowersOfTwo) {
  RasterHalftoneParams p10 = params(dispersed, 10);
  EXPECT_EQ(RasterHalftoneScreen(&p10).size, 16);
  RasterHalftoneParams s4 = params(stochasticClustered, 4, 3);
  RasterHalftoneScreen stochastic(&s4);
  // The requested 4 grows to 8 with a dot radius of 3, while a radius of 0 leaves it at 4 in the
  // last test.
  EXPECT_EQ(stochastic.size, 8);
  EXPECT_EQ(stochastic.log2Size, 3);
  // Coordinates wrap at the screen size, so the matrix tiles the page: 9 becomes column 1 and 10
  // becomes row 2.
  EXPECT_EQ(stochastic.threshold(9, 10), stochastic.mat[2 * 8 + 1]);
  // A size from a hostile settings file is capped.
  RasterHalftoneParams huge = params(clustered, 1 << 30);
  EXPECT_EQ(RasterHalftoneScreen(&huge).size, RasterHalftoneScreen::maxSize);
}

TEST(RasterHalftoneScreen, ToneCorrection) {
  RasterHalftoneParams black = params(dispersed, 16);
  black.blackThreshold = 0.5;
  RasterHalftoneParams white = params(dispersed, 16);
  white.whiteThreshold = 0.5;
  RasterHalftoneParams plain = params(dispersed, 16);
  RasterHalftoneScreen b(&black), w(&white), p(&plain);
  for (int i = 0; i < 256; ++i) {
    // The black limit raises low thresholds to 128 and the white limit lowers high ones to it. A
    // threshold of 200 stays 200 in b and becomes 128 in w.
    EXPECT_EQ(b.mat[i], p.mat[i] < 128 ? 128 : p.mat[i]);
    EXPECT_EQ(w.mat[i], p.mat[i] > 128 ? 128 : p.mat[i]);
  }
  RasterHalftoneParams gamma = params(dispersed, 4);
  gamma.gamma = 2.0;
  RasterHalftoneScreen g(&gamma);
  // Cells 0, 1 and 8 hold 17, 255 and 51 in the uncorrected 4 by 4 dispersed matrix checked above.
  EXPECT_EQ(g.mat[0], 1);    // 17: (17/255)^2 * 255 = 1.13
  EXPECT_EQ(g.mat[1], 255);  // 255 stays
  EXPECT_EQ(g.mat[8], 10);   // 51: 10.2
}

TEST(RasterHalftoneScreen, EveryKindKeepsBlackAndWhite) {
  RasterHalftoneType types[] = {dispersed, clustered, stochasticClustered};
  for (RasterHalftoneType t : types) {
    for (int dot = 0; dot <= 3; ++dot) {
      RasterHalftoneParams p = params(t, t == stochasticClustered ? 64 : 16, dot);
      RasterHalftoneScreen s(&p);
      for (int i = 0; i < s.size * s.size; ++i) {
        ASSERT_GE(s.mat[i], 1) << t << " " << i;  // grey 0 is black
        ASSERT_LE(s.mat[i], 255);                 // grey 255 is white
      }
    }
  }
}

TEST(RasterHalftoneScreen, StochasticScreensAreDeterministic) {
  RasterHalftoneParams p = params(stochasticClustered, 64, 2);
  // Built one after the other from equal parameters, so random choices must not depend on what an
  // earlier screen consumed.
  RasterHalftoneScreen a(&p), b(&p);
  EXPECT_EQ(matrix(a), matrix(b));
  RasterHalftoneScreen copy(a);
  EXPECT_EQ(matrix(copy), matrix(a));
  // The same matrix in every build: a checksum of this screen.
  unsigned sum = 0;
  // The sum depends on order as well as values, and unsigned overflow wraps in a defined way, so
  // it is the same on platforms with a 32-bit unsigned.
  for (int i = 0; i < a.size * a.size; ++i) sum = sum * 31 + a.mat[i];
  EXPECT_EQ(sum, 749318045u);
  // A dot radius of 0 makes every cell its own dot: the full threshold, no division by 0.
  RasterHalftoneParams single = params(stochasticClustered, 4, 0);
  RasterHalftoneScreen one(&single);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(one.mat[i], 255);
}
