/*
 * Checks the conversions between the player's own units and those of its back ends: rates,
 * volumes, version strings, seek positions and clip ranges. The cases sit at the limits, where
 * input is out of range, empty or not a number.
 */
#include "media/MediaLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace kv::media;

TEST(MediaServerScales, RoundRatesToWholePercentsWithinTheServersRange) {
  struct Case {
    double rate;
    int percent;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Rounds to the nearest percent, so 0.999 gives 100, then limits to 50 through 200. NaN falls
  // back to normal speed.
  const Case cases[] = {{1.0, 100}, {0.3, 50},  {1.234, 123}, {2.5, 200}, {0.0, 50},
                        {-3, 50},   {nan, 100}, {inf, 200},   {-inf, 50}, {0.999, 100}};
  for (const Case& c : cases) EXPECT_EQ(ServerRatePercent(c.rate), c.percent) << c.rate;
  EXPECT_EQ(ClampServerVolume(250), 200);
  EXPECT_EQ(ClampServerVolume(-5), 0);
  EXPECT_EQ(ClampVolume(250), 100);
}

TEST(DirectShowVolumeLevel, IsSixtyDecibelsPerDecadeBelowFullVolume) {
  struct Case {
    int volume;
    long level;
  };
  // Levels are hundredths of a decibel: 6000 * log10(volume / 100). Volume 50 gives -1806; volume
  // 2 would give about -10194 and is held at the floor of -10000.
  const Case cases[] = {{50, -1806},  {1, -10000}, {100, 0},  {0, -10000}, {250, 0},
                        {-3, -10000}, {10, -6000}, {99, -26}, {2, -10000}, {3, -9137}};
  for (const Case& c : cases) EXPECT_EQ(DirectShowVolumeLevel(c.volume), c.level) << c.volume;
}

TEST(LibVlcVersion, FromTwoPointTwoOnIsAccepted) {
  EXPECT_FALSE(LibVlcVersionAccepted("2.1.5 Rincewind"));
  EXPECT_TRUE(LibVlcVersionAccepted("2.2.4 Weatherwax"));
  EXPECT_TRUE(LibVlcVersionAccepted("3.0.18 Vetinari"));
  EXPECT_FALSE(LibVlcVersionAccepted(""));
  EXPECT_FALSE(LibVlcVersionAccepted(nullptr));
  EXPECT_FALSE(LibVlcVersionAccepted("version 3"));
  // The number is major * 10 + minor, so 2.2 gives 22; oversized digits stop at the int maximum
  // instead of overflowing.
  EXPECT_EQ(LibVlcVersionTimesTen("2.2"), 22);
  EXPECT_EQ(LibVlcVersionTimesTen("99999999999999999999999"), std::numeric_limits<int>::max());
  EXPECT_EQ(WmpVersionTimesTen(L"12.0.7601.16982"), 120);
  EXPECT_EQ(WmpVersionTimesTen(L"11.0.5721.5145"), 110);
  EXPECT_EQ(WmpVersionTimesTen(L""), 0);
}

TEST(SeekPositions, AreWholeMillisecondsWithinRange) {
  EXPECT_EQ(ServerSeekMs(10.0), 10000);
  EXPECT_EQ(ServerSeekMs(1.2349), 1234);
  EXPECT_EQ(ServerSeekMs(-1), 0);
  EXPECT_EQ(ServerSeekMs(std::nan("")), 0);
  EXPECT_EQ(ServerSeekMs(1e12), std::numeric_limits<int>::max());
  EXPECT_EQ(VlcSeekMs(0.05), 0);
  EXPECT_EQ(VlcSeekMs(0.1004), 100);
  // Rounds where ServerSeekMs cuts off: 1234.5 becomes 1235. A very early target such as 0.05 s
  // goes to 0.
  EXPECT_EQ(VlcSeekMs(1.2345), 1235);
}

TEST(ClipRange, ShortStartsAndEndsAreWidened) {
  struct Case {
    int start, end, wantStart, wantEnd;
  };
  // A start below 100 becomes 0 and an end from 1 to 99 becomes 100. An end of 0 or less is left
  // alone.
  const Case cases[] = {{50, 50, 0, 100},    {0, 0, 0, 0},           {99, 1, 0, 100},
                        {100, 99, 100, 100}, {150, 2000, 150, 2000}, {-5, -5, 0, -5}};
  for (const Case& c : cases) {
    ClipRange r = AdjustClipRange(c.start, c.end);
    EXPECT_EQ(r.startMs, c.wantStart) << c.start << " " << c.end;
    EXPECT_EQ(r.endMs, c.wantEnd) << c.start << " " << c.end;
  }
  EXPECT_FALSE(AdjustClipRange(50, 50).Whole());  // the graph now plays only the first 100 ms
  EXPECT_TRUE(AdjustClipRange(0, 0).Whole());
  EXPECT_EQ(ReferenceTimeOfMs(100), 1000000);
  // A unit is 100 ns, so this is 2.0009999 s; the excess is dropped, not rounded up to 2.001.
  EXPECT_DOUBLE_EQ(SecondsOfReferenceTime(20009999), 2.0);
}

}  // namespace
