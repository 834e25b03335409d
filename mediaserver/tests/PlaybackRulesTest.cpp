/*
 * Pins the playback arithmetic with tables of inputs and expected results: volume to sound level,
 * picture to window rectangle, and the size limits.
 */
#include "mediaserver/PlaybackRules.h"

#include <gtest/gtest.h>

namespace kv::mediaserver {
namespace {

TEST(PlaybackRules, SoundLevelFollowsTheVolumeRule) {
  // The levels follow 6000 * log10(volume / 100): 50 gives -1806, while 1 would give -12000 and is
  // held at -10000.
  const struct {
    int volume;
    long level;
  } cases[] = {{100, 0},    {200, 0},    {150, 0},    {50, -1806},
               {25, -3612}, {1, -10000}, {0, -10000}, {-5, -10000}};
  for (const auto& c : cases) EXPECT_EQ(soundLevel(c.volume), c.level) << c.volume;
  // Halving lowers by the same 18 dB wherever it starts below the clip's own level.
  EXPECT_NEAR(soundLevel(40) - soundLevel(80), -1806, 1);
}

TEST(PlaybackRules, FitsThePictureIntoTheWindow) {
  // Letterboxed: 400 * 360 / 640 = 225 high, and (300 - 225) / 2 = 37 from the top. In the last
  // row the width rounds down to 0 and left is 32767 / 2 = 16383.
  const struct {
    int ww, wh, pw, ph;
    bool keep;
    int left, top, width, height;
  } cases[] = {
      {400, 300, 640, 360, true, 0, 37, 400, 225},  // letterboxed
      {400, 300, 300, 400, true, 87, 0, 225, 300},  // pillarboxed
      {400, 300, 640, 360, false, 0, 0, 400, 300},  // stretched
      {400, 300, 0, 0, true, 0, 0, 400, 300},       // size not known yet
      {0, 300, 640, 360, true, 0, 0, 0, 300},      {32767, 32767, 1, 65535, true, 16383, 0, 0, 32767},
  };
  for (const auto& c : cases) {
    const PictureRect r = fitPicture(c.ww, c.wh, c.pw, c.ph, c.keep);
    EXPECT_EQ(r.left, c.left) << c.ww << "x" << c.wh << " " << c.pw << "x" << c.ph;
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
  }
}

TEST(PlaybackRules, RefusesPicturesTooLargeToHold) {
  EXPECT_TRUE(pictureSizePlayable(1280, 720));
  EXPECT_TRUE(pictureSizePlayable(4096, 4096));
  EXPECT_FALSE(pictureSizePlayable(16000, 16000));
  EXPECT_FALSE(pictureSizePlayable(0, 720));
  // Only 100000 pixels in all, so the limit applies to a side as well as to the area.
  EXPECT_FALSE(pictureSizePlayable(100000, 1));
  EXPECT_DOUBLE_EQ(rateFactor(200), 2.0);
}

}  // namespace
}  // namespace kv::mediaserver
