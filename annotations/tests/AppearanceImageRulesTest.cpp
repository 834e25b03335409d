// The sizes of appearance images: scales, fixed sizes, posters, placement and turns.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "annotations/AppearanceImageRules.h"

using namespace kv::annot;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(AppearanceImageRulesTest, ZoomPercent) {
  EXPECT_EQ(ZoomPercent(96, 96), 100);
  EXPECT_EQ(ZoomPercent(192, 96), 200);
  EXPECT_EQ(ZoomPercent(72, 96), 75);
  EXPECT_EQ(ZoomPercent(96.5f, 96), 101);
  EXPECT_EQ(ZoomPercent(0, 96), 0);
  EXPECT_EQ(ZoomPercent(96, 0), 0);
  EXPECT_EQ(ZoomPercent(kNaN, 96), 0);
  EXPECT_EQ(ZoomPercent(1e300, 1), INT_MAX);
}

// A fixed-size annotation keeps its size at 100 % whatever the zoom.
TEST(AppearanceImageRulesTest, FixedSize) {
  const double box[4] = {100, 500, 172, 536};
  PixelPoint s = FixedSize(box, 96);
  EXPECT_EQ(s.x, 96);
  EXPECT_EQ(s.y, 48);
  for (int zoom : {25, 50, 100, 200, 6400}) EXPECT_EQ(AppearanceScale(box, true, 100, zoom, 96), 100);
  s = FixedSize(box, 72);
  EXPECT_EQ(s.x, 72);
  const double huge[4] = {0, 0, 1e30, kNaN};
  s = FixedSize(huge, 96);
  EXPECT_EQ(s.x, INT_MAX);
  EXPECT_EQ(s.y, 0);
}

TEST(AppearanceImageRulesTest, AppearanceScale) {
  struct {
    double box[4];
    int scalePercent, zoom;
    int expected;
  } cases[] = {
      // 150 x 75 points at 100 % and 96 dpi: 200 x 100 pixels.
      {{0, 0, 150, 75}, 100, 100, 100},
      {{0, 0, 150, 75}, 100, 200, 200},
      {{0, 0, 150, 75}, 50, 200, 100},
      // 2000 x 2000 pixels at 200 %: lowered to about a megapixel.
      {{0, 0, 750, 750}, 100, 200, 52},
      // 20000 pixels wide: none.
      {{0, 0, 15000, 10}, 100, 100, 0},
      // Exactly 10240 wide passes; 10241 does not.
      {{0, 0, 7680, 1}, 100, 100, 100},
      {{0, 0, 7681, 1}, 100, 100, 0},
      // Under a pixel.
      {{0, 0, 0.5, 10}, 100, 100, 0},
      {{10, 0, 0, 10}, 100, 100, 0},
      // A box of 1e30 points, infinities and NaN: none, without an undefined conversion.
      {{0, 0, 1e30, 1e30}, 100, 100, 0},
      {{-kInf, 0, kInf, 10}, 100, 100, 0},
      {{0, 0, kNaN, 10}, 100, 100, 0},
      // No zoom, or a scale that would fall under 1 %.
      {{0, 0, 150, 75}, 100, 0, 0},
      {{0, 0, 384000, 384000}, 100, 2, 0},
      {{0, 0, 150, 75}, INT_MAX, INT_MAX, 0},
  };
  for (auto& c : cases) {
    const int scale = AppearanceScale(c.box, false, c.scalePercent, c.zoom, 96);
    EXPECT_EQ(scale, c.expected) << c.box[2] << " x " << c.box[3] << " at " << c.zoom;
    if (scale > 0) {
      const double e = scale / 100.0 * 96 / 72;
      EXPECT_LE((long long)((c.box[2] - c.box[0]) * e) * (long long)((c.box[3] - c.box[1]) * e),
                kMaxImagePixels);
    }
  }
  EXPECT_EQ(AppearanceScale(cases[0].box, false, 100, 100, 0), 0);
}

TEST(AppearanceImageRulesTest, PosterSizes) {
  struct {
    int w, h, ew, eh;
  } cases[] = {
      {800, 600, 800, 600},
      {1024, 1024, 1024, 1024},
      // Above a megapixel: 95 %, then 5 % less at a time.
      {1100, 1000, 1045, 950},
      {2000, 2000, 1000, 1000},
      {10240, 10240, 1024, 1024},
      // Above 10240 on a side: divided down, and no further.
      {20480, 100, 10240, 50},
      {30000, 30000, 10240, 10240},
      {30000, 7000, 10240, 2389},
      {0, 100, 0, 0},
      {-5, 100, 0, 0},
      {INT_MAX, INT_MAX, 10240, 10240},
  };
  for (auto& c : cases) {
    const PixelPoint s = PosterImageSize(c.w, c.h);
    EXPECT_EQ(s.x, c.ew) << c.w << " x " << c.h;
    EXPECT_EQ(s.y, c.eh) << c.w << " x " << c.h;
  }
}

TEST(AppearanceImageRulesTest, PlaceImage) {
  const PixelRect rect = {10, 20, 110, 70};  // 100 x 50
  struct {
    int w, h;
    bool fit, own;
    PixelRect expected;
  } cases[] = {
      {200, 100, false, false, {10, 20, 110, 70}},  // fills
      {60, 30, false, true, {30, 30, 90, 60}},      // own size, centred
      {200, 200, true, false, {35, 20, 85, 70}},    // fitted by height
      {400, 100, true, false, {10, 32, 110, 57}},   // fitted by width
      {200, 100, true, false, {10, 20, 110, 70}},   // same proportions
  };
  for (auto& c : cases) {
    const PixelRect r = PlaceImage(rect, c.w, c.h, c.fit, c.own);
    EXPECT_EQ(r.left, c.expected.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.expected.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.right, c.expected.right) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.w << "x" << c.h;
  }
  PlaceImage(PixelRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 1, INT_MAX, true, false);
  PlaceImage(rect, 0, 0, true, false);
}

TEST(AppearanceImageRulesTest, RotationOrigin) {
  const PixelRect t = {10, 20, 110, 70};
  struct {
    int rotation, x, y, degrees;
  } cases[] = {{0, 10, 20, 0},     {90, 110, 20, 90},  {180, 110, 70, 180},
               {270, 10, 70, 270}, {450, 110, 20, 90}, {-90, 10, 70, 270}};
  for (auto& c : cases) {
    int x = 0, y = 0, d = -1;
    ASSERT_TRUE(RotationOrigin(t, c.rotation, &x, &y, &d)) << c.rotation;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(d, c.degrees);
  }
  int x, y, d;
  EXPECT_FALSE(RotationOrigin(t, 45, &x, &y, &d));
  RotationOrigin(t, INT_MIN, &x, &y, &d);
}
