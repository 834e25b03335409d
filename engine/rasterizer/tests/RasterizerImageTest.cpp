/*
 * Draws small synthetic images through Rasterizer onto in-memory canvases and compares single
 * pixels with values worked out by hand or with a second drawing. Source pixels are pulled row by
 * row through a callback and its state object, whose call count shows whether anything was read
 * before an image was refused or skipped. A matrix maps the unit square to the device: entries 0
 * and 1 are the step across the source columns, 2 and 3 the step down the rows, 4 and 5 the
 * origin. The last two tests check the geometry calculations alone, without drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/tests/RasterImageTestSupport.h"

using namespace rastertest;

TEST(RasterizerImage, ResampleAveragesWithTruncationAndReversesBgr) {
  for (RasterPixelMode mode : {rgb8, bgr8}) {
    Canvas cv(4, 4, mode);
    ImageRows img;
    img.color = {{10, 20, 30, 40, 50, 60, 70, 80, 90}};
    img.alpha = {{0, 255, 255}};
    std::unique_ptr<RasterBitmap> s(cv.r.resampleImage(ImageRows::next, &img, mode, 3, true, 3, 1, 1, 1));
    ASSERT_NE(s, nullptr);
    // k = 8388608 / 3; (120 k) >> 23 = 39; alpha (510 k) >> 23 = 169.
    std::vector<int> got(s->data, s->data + 3);
    // The factor k is cut to 2796202, so the sum 120 comes out as 39.99 and truncates to 39
    // although the exact mean is 40; alpha gives 169 instead of 170 the same way. With bgr8 the
    // three means are stored in the opposite order.
    EXPECT_EQ(got, mode == rgb8 ? std::vector<int>({39, 49, 59}) : std::vector<int>({59, 49, 39}));
    EXPECT_EQ(s->alpha[0], 169);
  }
}

TEST(RasterizerImage, WrongModeOrSingularMatrixReadsNoRow) {
  const double mat[6] = {4, 0, 0, 4, 1, 1};
  const double singular[6] = {4, 2, 2, 1, 1, 1};
  Canvas rgb(8, 8, rgb8), grey(8, 8, mono8), bits(8, 8, mono1);
  // One row source serves all four calls, so the zero count at the end proves that each refusal
  // came before the first read. The singular matrix has the determinant 4 * 1 - 2 * 2 = 0.
  ImageRows img = gradientImage(2, 2, 3);
  EXPECT_EQ(rgb.r.drawImage(ImageRows::next, &img, mono8, false, 2, 2, mat), modeMismatch);
  EXPECT_EQ(grey.r.drawImage(ImageRows::next, &img, rgb8, false, 2, 2, mat), modeMismatch);
  EXPECT_EQ(bits.r.drawImage(ImageRows::next, &img, bgr8, false, 2, 2, mat), modeMismatch);
  EXPECT_EQ(rgb.r.drawImage(ImageRows::next, &img, rgb8, false, 2, 2, singular), singularMatrix);
  EXPECT_EQ(img.calls, 0);
}

TEST(RasterizerImage, AxisAlignedImagesCoverThePixelsTheyReachInto) {
  Canvas cv(16, 8, mono8);
  ImageRows img;
  img.color = {{200}};
  // The image spans x = 10.5 to 12.5, which touches columns 10, 11 and 12. Partly covered columns
  // take the full value 200, not a share of it.
  const double mat[6] = {2, 0, 0, 1, 10.5, 3};
  ASSERT_EQ(cv.r.drawImage(ImageRows::next, &img, mono8, false, 1, 1, mat), rasterOk);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(cv.at(x, 3), x >= 10 && x <= 12 ? 200 : 0) << x;
  // The lower edge lies on the boundary of row 4 (or a hundredth of a pixel past it): the
  // image does not reach into row 4.
  EXPECT_EQ(cv.at(11, 4), 0);
  Canvas past(16, 8, mono8);
  ImageRows again;
  again.color = {{200}};
  const double nearly[6] = {2, 0, 0, 1.005, 10.5, 3};
  past.r.drawImage(ImageRows::next, &again, mono8, false, 1, 1, nearly);
  EXPECT_EQ(past.at(11, 3), 200);
  EXPECT_EQ(past.at(11, 4), 0);

  // d < 0: the first source row is at the bottom, in the last row above f = 10.
  Canvas f(16, 16, mono8);
  ImageRows rows;
  rows.color = {{10}, {20}, {30}, {40}};
  // The origin is the bottom edge: y runs from 10 up to 2, so each of the four source rows fills
  // two device rows, the first one rows 9 and 8 and the last one rows 3 and 2.
  const double flip[6] = {4, 0, 0, -8, 2, 10};
  f.r.drawImage(ImageRows::next, &rows, mono8, false, 1, 4, flip);
  EXPECT_EQ(f.at(3, 9), 10);
  EXPECT_EQ(f.at(3, 10), 0);
  EXPECT_EQ(f.at(3, 2), 40);
  EXPECT_EQ(f.at(3, 1), 0);
  EXPECT_EQ(f.at(6, 5), 0);  // columns 2..5 only

  // A start edge a hair before a boundary (a page 841.44 high with the scan at 841.4400024)
  // starts at that boundary, upright and flipped: four rows stay four rows.
  for (double d : {4.0, -4.0}) {
    Canvas hair(8, 12, mono8);
    ImageRows four;
    four.color = {{10}, {20}, {30}, {40}};
    const double start = 2 - 1e-5;
    // With d < 0 the origin is the lower edge, so 4 is added to make both directions cover the
    // same box, rows 2 to 5. Taking the floor of the raw edge would start at row 1 and stretch
    // four source rows over five.
    const double mat[6] = {4, 0, 0, d, 1 - 1e-5, d > 0 ? start : start + 4};
    hair.r.drawImage(ImageRows::next, &four, mono8, false, 1, 4, mat);
    EXPECT_EQ(hair.at(2, 1), 0) << d;
    EXPECT_EQ(hair.at(0, 3), 0) << d;
    for (int y = 2; y < 6; ++y)
      EXPECT_EQ(hair.at(2, y), d > 0 ? 10 * (y - 1) : 10 * (6 - y)) << d << " " << y;
    EXPECT_EQ(hair.at(2, 6), 0) << d;
  }
}

TEST(RasterizerImage, ClippedImageMatchesTheUnclippedOneInsideTheClip) {
  const double upright[6] = {23.5, 0, 0, 19.25, 2.5, 3.75};
  const double flipped[6] = {23.5, 0, 0, -19.25, 2.5, 23};
  const double rotated[6] = {17, 8, -9, 15, 14, 1};
  for (const double* mat : {upright, flipped, rotated}) {
    for (int withPath = 0; withPath < 2; ++withPath) {
      // Each canvas needs a row source of its own, because the position and the call count are
      // kept in it.
      ImageRows a = gradientImage(5, 4, 3, true), b = a;
      Canvas full(32, 32, rgb8), clipped(32, 32, rgb8);
      full.r.drawImage(ImageRows::next, &a, rgb8, true, 5, 4, mat);
      clipped.r.clipToRect(8.5, 6.25, 20, 17);
      RasterVectorPath tri;
      // The triangle sends the drawing through a clip that holds a path as well as a rectangle.
      // The largest x + y in the rectangle is 19 + 16 = 35, short of the diagonal at 40, so the
      // expected picture is the same with and without it.
      if (withPath) {
        tri.moveTo(0, 0);
        tri.lineTo(40, 0);
        tri.lineTo(0, 40);
        tri.close(false);
        clipped.r.clipToPath(tri, 0);
      }
      clipped.r.drawImage(ImageRows::next, &b, rgb8, true, 5, 4, mat);
      // Clipping does not shorten the reading: all four source rows are still asked for.
      EXPECT_EQ(b.calls, 4);
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          // Pixels the diagonal of the path crosses depend on the scan converter's rule.
          if (withPath && x + y >= 38 && x + y <= 40) continue;
          // Pixels partly inside the rectangle count as inside: the left edge 8.5 admits column 8
          // and the top edge 6.25 admits row 6, while the right edge 20 and the bottom edge 17 lie
          // on boundaries and end at column 19 and row 16.
          bool inClip = x >= 8 && x <= 19 && y >= 6 && y <= 16 && (!withPath || x + y < 39);
          int want[3] = {0, 0, 0}, got[3];
          if (inClip) full.rgb(x, y, want);
          clipped.rgb(x, y, got);
          ASSERT_EQ(got[0], want[0]) << x << "," << y << " path " << withPath;
          ASSERT_EQ(got[1], want[1]) << x << "," << y << " path " << withPath;
        }
      }
    }
  }
}

TEST(RasterizerImage, RotatedImagesSampleTheRightSourcePixels) {
  const double pi = 3.14159265358979;
  for (double deg : {30.0, 90.0, 200.0}) {
    double s = 24, cs = std::cos(deg * pi / 180), sn = std::sin(deg * pi / 180);
    double mat[6] = {s * cs, s * sn, -s * sn, s * cs, 32, 32};
    ImageRows img = gradientImage(4, 4, 3, true);
    Canvas cv(64, 64, rgb8);
    ASSERT_EQ(cv.r.drawImage(ImageRows::next, &img, rgb8, true, 4, 4, mat), rasterOk);
    EXPECT_EQ(img.calls, 4);
    for (int u = 0; u < 4; ++u) {
      for (int v = 0; v < 4; ++v) {
        // A source pixel covers 6 x 6 device pixels here, so its centre lies 3 pixels from its
        // nearest edge and rounding to a device pixel cannot land in a neighbour.
        double fu = (u + 0.5) / 4, fv = (v + 0.5) / 4;
        int x = (int)std::floor(mat[0] * fu + mat[2] * fv + mat[4]);
        int y = (int)std::floor(mat[1] * fu + mat[3] * fv + mat[5]);
        int c[3];
        cv.rgb(x, y, c);
        if (u % 2 == 0) {  // alpha 0: the background stays
          EXPECT_EQ(c[0] + c[1] + c[2], 0) << deg << " " << u << "," << v;
        } else {
          EXPECT_EQ(c[0], u * 16) << deg << " " << u << "," << v;
          EXPECT_EQ(c[1], v * 16) << deg << " " << u << "," << v;
        }
      }
    }
  }
}

TEST(RasterizerImage, InvisibleImagesReadNoRow) {
  Canvas cv(32, 32, rgb8);
  cv.r.clipToRect(0, 0, 16, 16);
  const double outside[6] = {8, 0, 0, 8, 20, 2};
  // The corners are (28, 20), (34, 26), (22, 32 - 6) and (28, 32), so the whole diamond lies
  // beyond the clip's edge at 16.
  const double rotatedOutside[6] = {6, 6, -6, 6, 28, 20};
  const double inside[6] = {8, 0, 0, 8, 4, 4};
  for (const double* mat : {outside, rotatedOutside}) {
    EXPECT_FALSE(cv.r.isImageVisible(mat));
    ImageRows img = gradientImage(2, 2, 3);
    // An image outside the clip is a success with nothing to do, unlike a singular matrix, which
    // drawImage reports as an error.
    EXPECT_EQ(cv.r.drawImage(ImageRows::next, &img, rgb8, false, 2, 2, mat), rasterOk);
    EXPECT_EQ(img.calls, 0);
  }
  EXPECT_TRUE(cv.r.isImageVisible(inside));
  const double singular[6] = {1, 1, 1, 1, 0, 0};
  EXPECT_FALSE(cv.r.isImageVisible(singular));
}

TEST(RasterizerImage, SourceRectOfDeviceRect) {
  // There is no translation, so device rectangles are measured from the image's origin. Device 10
  // to 20 of 100 is 5 to 10 of 50 source pixels; the expected 2 to 13 includes a margin of three
  // on each side.
  const double m[4] = {100, 0, 0, 100};
  int u0, u1, v0, v1;
  ASSERT_TRUE(Rasterizer::sourceRectOfDeviceRect(m, 10, 20, 10, 20, 100, 100, 50, 50, u0, u1, v0, v1));
  EXPECT_EQ(u0, 2);
  EXPECT_EQ(u1, 13);
  EXPECT_EQ(v0, 2);
  EXPECT_EQ(v1, 13);
  // Flipped: device rows above the origin map to positive source rows.
  const double f[4] = {100, 0, 0, -100};
  // The rectangle covers the whole image, so the margin has no room and the result stops at the
  // source's limits, 0 and 50.
  ASSERT_TRUE(Rasterizer::sourceRectOfDeviceRect(f, 0, 100, -100, 0, 100, 100, 50, 50, u0, u1, v0, v1));
  EXPECT_EQ(v0, 0);
  EXPECT_EQ(v1, 50);
  // A rectangle that maps wholly beyond the source needs nothing.
  EXPECT_FALSE(Rasterizer::sourceRectOfDeviceRect(m, 200, 300, 0, 10, 100, 100, 50, 50, u0, u1, v0, v1));
}

TEST(RasterizerImage, PlacementOfEachKindOfMatrix) {
  Canvas cv(64, 64, rgb8);
  struct Case {
    double mat[6];
    bool swap;
    int xSign, ySign;
    bool sheared;
    // The maxima are one past the last pixel: x from 5.5 to 15.5 gives xMin 5 and xMax 16. tx and
    // ty are the pixel of the origin, which is the far end when the axis is reversed, as in the
    // flipped case with ty 26.
    int tx, ty, xMin, xMax, yMin, yMax;
  } cases[] = {
      {{10, 0, 0, 20, 5.5, 6.5}, false, 1, 1, false, 5, 6, 5, 16, 6, 27},
      {{10, 0, 0, -20, 5.5, 26.5}, false, 1, -1, false, 5, 26, 5, 16, 6, 27},
      {{-10, 0, 0, 20, 15.5, 6.5}, false, -1, 1, false, 15, 6, 5, 16, 6, 27},
      {{0, 10, -20, 0, 25.5, 6.5}, true, -1, -1, false, 25, 6, 5, 26, 6, 17},
      {{10, 0, 5, 20, 5.5, 6.5}, false, 1, 1, true, 5, 6, 5, 21, 6, 27},
      // Start edges a hair before a boundary start there: the image keeps its size.
      {{10, 0, 0, 20, 5 - 1e-5, 6 - 1e-5}, false, 1, 1, false, 5, 6, 5, 15, 6, 26},
      {{10, 0, 0, -20, 5 - 1e-5, 26 - 1e-5}, false, 1, -1, false, 5, 25, 5, 15, 6, 26},
  };
  for (const Case& c : cases) {
    ImagePlacement p;
    ASSERT_EQ(cv.r.computeImagePlacement(c.mat, p), rasterOk);
    EXPECT_EQ(p.swapAxes, c.swap) << c.mat[0] << " " << c.mat[2];
    EXPECT_EQ(p.xSign, c.xSign);
    EXPECT_EQ(p.ySign, c.ySign);
    // Only the presence of a shear is compared, not its amount.
    EXPECT_EQ(p.xShear != 0 || p.yShear != 0, c.sheared);
    EXPECT_EQ(p.tx, c.tx);
    EXPECT_EQ(p.ty, c.ty);
    EXPECT_EQ(p.xMin, c.xMin);
    EXPECT_EQ(p.xMax, c.xMax);
    EXPECT_EQ(p.yMin, c.yMin);
    EXPECT_EQ(p.yMax, c.yMax);
    // No clip was set, and each box lies well within the 64 x 64 target.
    EXPECT_EQ(p.clipResult, allInside);
  }
  // A quarter turn with both start edges a hair before boundaries.
  ImagePlacement turned;
  // Here the source columns run down the device and the rows run across it, so x grows by 20 and y
  // by 10. Without the snap to the boundary the box would start at 4 and 5 and be a pixel too
  // large each way.
  const double quarter[6] = {0, 10, 20, 0, 5 - 1e-5, 6 - 1e-5};
  ASSERT_EQ(cv.r.computeImagePlacement(quarter, turned), rasterOk);
  EXPECT_EQ(turned.xMin, 5);
  EXPECT_EQ(turned.xMax, 25);
  EXPECT_EQ(turned.yMin, 6);
  EXPECT_EQ(turned.yMax, 16);
  EXPECT_EQ(turned.tx, 5);
  EXPECT_EQ(turned.ty, 6);
  ImagePlacement p;
  const double singular[6] = {1, 2, 2, 4, 0, 0};
  EXPECT_EQ(cv.r.computeImagePlacement(singular, p), singularMatrix);
}
