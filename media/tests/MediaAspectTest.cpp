/*
 * Pins the integer geometry that fits a media rectangle to a clip's proportions: the height stays,
 * the width is derived from it and centred, and a clip size that is not positive leaves the
 * rectangle as it was.
 */
#include "media/MediaAspect.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using kv::media::FitToAspect;
using kv::media::GrowForControlChild;
using kv::media::MediaRect;

TEST(MediaAspect, NarrowsOrWidensAroundTheCentreAtTheWindowsHeight) {
  struct Case {
    MediaRect rect;
    int width, height;
    MediaRect fitted;
  };
  const Case cases[] = {
      {{0, 0, 400, 300}, 640, 360, {-66, 0, 467, 300}},  // 300 x 640 / 360 = 533 wide
      {{0, 0, 400, 300}, 360, 640, {116, 0, 284, 300}},  // 168 wide
      {{10, 20, 410, 320}, 4, 3, {10, 20, 410, 320}},    // fits already
      {{0, 0, 400, 300}, 0, 360, {0, 0, 400, 300}},      // size not known yet
      {{0, 0, 400, 300}, 640, -1, {0, 0, 400, 300}},
      {{0, 0, 400, 0}, 640, 360, {200, 0, 200, 0}},                                  // no height: no width
      {{INT_MIN, 0, INT_MAX, INT_MAX}, INT_MAX, 1, {INT_MIN, 0, INT_MAX, INT_MAX}},  // clamped, no overflow
  };
  for (const Case& c : cases) {
    MediaRect got = FitToAspect(c.rect, c.width, c.height);
    EXPECT_EQ(got, c.fitted) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
}

TEST(MediaAspect, TheControlsHostGrowsAPixelAboveAndBelow) {
  // The height goes from 300 to 302 before the width is derived, so the width is 302 * 4 / 3 = 402
  // in integers, not 400.
  MediaRect grown = GrowForControlChild({0, 10, 400, 310}, 4, 3);
  EXPECT_EQ(grown.top, 9);
  EXPECT_EQ(grown.bottom, 311);
  EXPECT_EQ(grown.Width(), 302 * 4 / 3);
}

}  // namespace
