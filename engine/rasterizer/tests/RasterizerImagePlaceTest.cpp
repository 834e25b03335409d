#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/tests/RasterImageTestSupport.h"

using namespace rastertest;

namespace {

// A job placing the whole of a tw x th window under mat, clipped to the target only.
RasterImageWindowJob jobFor(Rasterizer& r, const double* mat, const unsigned char* buf, int tw, int th,
                            int comps, RasterImageOutput output) {
  RasterImageWindowJob job;
  memset(&job, 0, sizeof(job));
  EXPECT_EQ(r.computeImagePlacement(mat, job.placement), rasterOk);
  job.buf = buf;
  job.bw = job.tw = tw;
  job.bh = job.th = th;
  job.nComps = comps;
  memcpy(job.mat, mat, sizeof(job.mat));
  job.x0c = std::max(job.placement.xMin, 0);
  job.y0c = std::max(job.placement.yMin, 0);
  job.x1c = std::min(job.placement.xMax, r.bitmap->width - 1);
  job.y1c = std::min(job.placement.yMax, r.bitmap->height - 1);
  job.clipInside = true;
  job.nearest = true;
  job.output = output;
  return job;
}

}  // namespace

TEST(RasterizerImagePlace, ModeChoice) {
  struct Case {
    double xShear;
    bool swap;
    int tw;
    ImagePlacementMode mode;
  } cases[] = {
      {0.5, false, 5, generalScaled},   {0, true, 5, swappedScaled},    {0, false, 5, straightScaled},
      {0.5, true, 10, generalUnscaled}, {0, true, 10, swappedUnscaled}, {0, false, 10, straightUnscaled},
  };
  for (const Case& c : cases) {
    RasterImageWindowJob job;
    memset(&job, 0, sizeof(job));
    job.placement.xShear = c.xShear;
    job.placement.swapAxes = c.swap;
    job.placement.scaledWidth = 10;
    job.placement.scaledHeight = 4;
    job.tw = c.tw;
    job.th = 4;
    EXPECT_EQ(Rasterizer::placementModeFor(job), c.mode);
  }
}

TEST(RasterizerImagePlace, MirroredImageFillsItsRowsInReverse) {
  const unsigned char window[10] = {10, 20, 30, 40, 50, 10, 20, 30, 40, 50};
  const double mirrored[6] = {-4, 0, 0, 1, 8, 2};
  for (RasterImageOutput out : {imageOutputDirect, imageOutputPipe}) {
    Canvas cv(16, 8, mono8);
    RasterImageWindowJob job = jobFor(cv.r, mirrored, window, 5, 2, 1, out);
    ASSERT_EQ(Rasterizer::placementModeFor(job), straightUnscaled);
    EXPECT_EQ(job.placement.xSign, -1);
    cv.r.placeImageWindow(job);
    for (int y = 2; y <= 3; ++y) {
      for (int x = 0; x < 16; ++x) EXPECT_EQ(cv.at(x, y), x >= 4 && x <= 8 ? (9 - x) * 10 : 0) << x;
    }
    EXPECT_EQ(cv.at(5, 1) + cv.at(5, 4), 0);
  }
}

// The cached road's placement of an image at its device size puts every pixel where the
// plain road does, whichever way the image is turned.
TEST(RasterizerImagePlace, UnscaledPlacementMatchesDrawImage) {
  const double cases[][6] = {
      {12, 0, 0, 9, 3.5, 4.25},                                 // upright
      {12, 0, 0, -9, 3.5, 14.25},                               // flipped
      {-12, 0, 0, 9, 15.5, 4.25},                               // mirrored
      {-12, 0, 0, -9, 15.5, 14.25}, {0, 12, -9, 0, 14.5, 3.5},  // quarter turns
      {0, -12, 9, 0, 4.5, 16.5},
  };
  for (const auto& mat : cases) {
    Canvas plain(24, 24, rgb8), placed(24, 24, rgb8);
    ImageRows img = gradientImage(4, 3, 3);
    ASSERT_EQ(plain.r.drawImage(ImageRows::next, &img, rgb8, false, 4, 3, mat), rasterOk);
    ImagePlacement p;
    placed.r.computeImagePlacement(mat, p);
    ImageRows again = gradientImage(4, 3, 3);
    std::unique_ptr<RasterBitmap> scaled(
        placed.r.resampleImage(ImageRows::next, &again, rgb8, 3, false, 4, 3, p.scaledWidth, p.scaledHeight));
    RasterImageWindowJob job =
        jobFor(placed.r, mat, scaled->data, p.scaledWidth, p.scaledHeight, 3, imageOutputPipe);
    ASSERT_TRUE(Rasterizer::placementModeFor(job) == straightUnscaled ||
                Rasterizer::placementModeFor(job) == swappedUnscaled);
    placed.r.placeImageWindow(job);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        int a[3], b[3];
        plain.rgb(x, y, a);
        placed.rgb(x, y, b);
        ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2])
            << "matrix " << mat[0] << " " << mat[1] << " " << mat[2] << " " << mat[3] << " at " << x << ","
            << y << ": " << a[0] << "," << a[1] << " vs " << b[0] << "," << b[1];
      }
    }
  }
}

// Smoothing stretches the samples over the whole pixels the image touches and samples each
// pixel at its centre: 2 samples over 4 pixels have their centres at x = 1 and 3, and a pixel
// centre between them mixes both by its distance.
TEST(RasterizerImagePlace, BilinearSamplingAndNearestAlpha) {
  const unsigned char window[4] = {0, 100, 200, 255};
  const double mat[6] = {3.5, 0, 0, 3.5, 0, 0};  // 4 x 4 device pixels from a 2 x 2 window
  Canvas cv(8, 8, mono8);
  RasterImageWindowJob job = jobFor(cv.r, mat, window, 2, 2, 1, imageOutputDirect);
  job.interp = true;
  job.nearest = false;
  ASSERT_EQ(Rasterizer::placementModeFor(job), straightScaled);
  cv.r.placeImageWindow(job);
  EXPECT_EQ(cv.at(0, 0), 0);    // before the first sample's centre: that sample
  EXPECT_EQ(cv.at(1, 0), 25);   // a quarter of the way from the first centre to the second
  EXPECT_EQ(cv.at(2, 0), 75);   // three quarters of the way
  EXPECT_EQ(cv.at(3, 0), 100);  // past the last centre: the last sample
  EXPECT_EQ(cv.at(1, 1), 72);   // weights 144, 48, 48, 16 of 256
  EXPECT_EQ(cv.at(3, 3), 255);
  // The last column and the last row are still smoothed along the other axis (the image's
  // edge held), not copied as sharp cells.
  EXPECT_EQ(cv.at(3, 1), 138);  // 100 and 255 at weights 192, 64
  EXPECT_EQ(cv.at(3, 2), 216);  // at weights 64, 192
  EXPECT_EQ(cv.at(1, 3), 213);  // 200 and 255 at weights 192, 64

  // Alpha is never interpolated: columns with alpha 0 stay untouched although their
  // colours are blended.
  const unsigned char alpha[4] = {0, 255, 0, 255};
  const unsigned char grey[4] = {200, 200, 200, 200};
  Canvas a(8, 8, mono8);
  RasterImageWindowJob aj = jobFor(a.r, mat, grey, 2, 2, 1, imageOutputPipe);
  aj.alpha = alpha;
  aj.withShape = true;
  aj.interp = true;
  aj.nearest = false;
  a.r.placeImageWindow(aj);
  EXPECT_EQ(a.at(1, 1), 0);
  EXPECT_EQ(a.at(2, 1), 0);
  EXPECT_EQ(a.at(3, 1), 200);
}

// A smoothed step keeps its place among the whole pixels the image covers: the edge between
// samples 2 and 3 of 4 grown over pixels 1 to 6 lies at x = 4, so pixels 3 and 4 take mirrored
// shares of it; over pixels 1 to 7 it lies on the centre of pixel 4.
TEST(RasterizerImagePlace, SmoothedGrowthKeepsThePhaseOfTheSamples) {
  const unsigned char window[8] = {0, 0, 255, 255, 0, 0, 255, 255};  // two rows, copied one to one
  for (double e : {0.0, 0.5}) {
    SCOPED_TRACE(e);
    const double mat[6] = {6, 0, 0, 2, 1 + e, 0};
    Canvas cv(10, 2, mono8);
    RasterImageWindowJob job = jobFor(cv.r, mat, window, 4, 2, 1, imageOutputDirect);
    job.interp = true;
    job.nearest = false;
    cv.r.placeImageWindow(job);
    if (e == 0) {
      EXPECT_EQ(cv.at(2, 0), 0);
      EXPECT_NEAR(cv.at(3, 0) + cv.at(4, 0), 255, 3);
      EXPECT_LT(cv.at(3, 0), 64);
      EXPECT_EQ(cv.at(5, 0), 255);
    } else {
      EXPECT_EQ(cv.at(3, 0), 0);
      EXPECT_NEAR(cv.at(4, 0), 128, 2);
      EXPECT_EQ(cv.at(5, 0), 255);
    }
  }
}

TEST(RasterizerImagePlace, GeneralPlacementSkipsPixelsOutsideTheWindow) {
  std::vector<unsigned char> window(4 * 4, 200);
  const double sheared[6] = {16, 0, 8, 16, 2, 2};
  Canvas cv(32, 32, mono8);
  RasterImageWindowJob job = jobFor(cv.r, sheared, window.data(), 4, 4, 1, imageOutputPipe);
  // The window holds reduced columns 2..3 and rows 0..1 of a 4 x 4 reduction.
  job.bw = 2;
  job.bh = 2;
  job.xs0 = 2;
  ASSERT_EQ(Rasterizer::placementModeFor(job), generalScaled);
  cv.r.placeImageWindow(job);
  int painted = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (!cv.at(x, y)) continue;
      ++painted;
      // Only the upper right quarter of the sheared square.
      double v = (y - 2) / 16.0, u = (x - 2 - 8 * v) / 16.0;
      ASSERT_TRUE(u >= 0.45 && u <= 1.05 && v >= -0.05 && v <= 0.55) << x << "," << y;
    }
  }
  EXPECT_GT(painted, 40);
}

TEST(RasterizerImagePlace, AbortIsPolledByWindowWidth) {
  struct Counter {
    int asked = 0;
    int stopAt = 0;
  } counter;
  std::vector<unsigned char> window(11 * 301, 90);
  const double mat[6] = {11, 0, 0, 301, 0, 0};  // 11 x 301 device pixels
  for (int stop = 0; stop < 2; ++stop) {
    counter.asked = 0;
    counter.stopAt = stop ? 1 : 0;
    RasterBitmap bitmap(16, 310, 1, mono8, false, true);
    RenderCancel cancel(
        [](void* d) {
          Counter* c = (Counter*)d;
          ++c->asked;
          return c->stopAt && c->asked >= c->stopAt ? 1 : 0;
        },
        &counter);
    Rasterizer r(&bitmap, 0, (const RasterHalftoneParams*)nullptr, &cancel);
    const RasterPixelColor black = {0, 0, 0};
    r.clear(black);
    RasterImageWindowJob job = jobFor(r, mat, window.data(), 11, 301, 1, imageOutputDirect);
    r.placeImageWindow(job);
    if (!stop) {
      EXPECT_EQ(counter.asked, 3);  // after rows 91, 182 and 273 (11 units a row)
      EXPECT_EQ(bitmap.row(300)[5], 90);
    } else {
      EXPECT_EQ(counter.asked, 1);
      EXPECT_EQ(bitmap.row(90)[5], 90);
      EXPECT_EQ(bitmap.row(91)[5], 0);
    }
  }
}

// A grey window stored straight into a colour bitmap gives every pixel what the same window
// spread to three components gives, in every placement mode, smoothed or not, inside the
// clip or clipped per pixel, in both byte orders.
TEST(RasterizerImagePlace, GreyWindowOnAColourTargetMatchesItsColourCopy) {
  struct Case {
    const char* name;
    double mat[6];
  };
  const Case cases[] = {
      {"straight, grown", {17, 0, 0, 13, 2.5, 3.25}},
      {"mirrored and flipped", {-17, 0, 0, -13, 20.5, 17.25}},
      {"quarter turn", {0, 15, -11, 0, 14.5, 2.5}},
      {"sheared", {14, 2, 5, 12, 1.5, 2}},
  };
  const int tw = 5, th = 4;
  std::vector<unsigned char> grey(tw * th), rgb(tw * th * 3);
  for (int i = 0; i < tw * th; ++i) {
    grey[i] = (unsigned char)(i * 53 % 256);
    rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = grey[i];
  }
  for (const Case& c : cases) {
    for (RasterPixelMode mode : {rgb8, bgr8}) {
      for (int variant = 0; variant < 4; ++variant) {
        const bool interp = variant & 1, clipped = variant & 2;
        SCOPED_TRACE(std::string(c.name) + (mode == bgr8 ? " bgr" : " rgb") + (interp ? " smoothed" : "") +
                     (clipped ? " clipped" : ""));
        Canvas fromGrey(24, 24, mode, false, false, 7), fromRgb(24, 24, mode, false, false, 7);
        for (Canvas* cv : {&fromGrey, &fromRgb}) {
          if (clipped) cv->r.clipToRect(4.2, 3.7, 15.6, 12.3);
          const bool isGrey = cv == &fromGrey;
          RasterImageWindowJob job = jobFor(cv->r, c.mat, isGrey ? grey.data() : rgb.data(), tw, th,
                                            isGrey ? 1 : 3, imageOutputDirect);
          job.interp = interp;
          job.nearest = !interp;
          job.clipInside = !clipped;
          cv->r.placeImageWindow(job);
        }
        int inked = 0;
        for (int y = 0; y < 24; ++y) {
          for (int x = 0; x < 24; ++x) {
            int a[3], b[3];
            fromGrey.rgb(x, y, a);
            fromRgb.rgb(x, y, b);
            ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << x << "," << y;
            inked += a[0] != 7;
          }
        }
        EXPECT_GT(inked, 20);
      }
    }
  }
}
