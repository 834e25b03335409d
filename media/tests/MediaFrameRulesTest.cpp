/*
 * Checks the pure arithmetic behind the frame's timers, fades and repeats, with no frame or player
 * involved. Timer ids and waits come first, then PlanFades, whose plan feeds the volume functions,
 * and last the two repeat rules. Those rules keep their progress in a play count owned by the
 * caller, so the order of calls within a test matters.
 */
#include "media/MediaFrameRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace kv::media;

// The top byte holds the timer's purpose and the low 24 bits the media id: purpose 5 with id 7
// gives 0x05000007. Ids that differ only above those 24 bits therefore share a timer id.
TEST(MediaTimers, CarryTheMediaIdBelowTheirPurpose) {
  EXPECT_EQ(MediaTimerId(MediaTimer::kSegment, 0x123456), 0x03123456u);
  EXPECT_EQ(MediaTimerId(MediaTimer::kRangeEnd, 7), 0x05000007u);
  EXPECT_EQ(MediaTimerId(MediaTimer::kFadeIn, 0x7F123456), 0x08123456u);  // only 24 bits of the id
  EXPECT_EQ(MediaTimerId(MediaTimer::kFadeOut, -1), 0x09FFFFFFu);
  EXPECT_TRUE(IsMediaTimer(0x09000007u, MediaTimer::kFadeOut, 7));
  EXPECT_FALSE(IsMediaTimer(0x08000007u, MediaTimer::kFadeOut, 7));
}

TEST(MediaTimers, ElapsesAreMediaTimeAtTheRateAndNeverNegative) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double seconds, rate;
    int ms;
  };
  // The wait is seconds / rate * 1000 with the fraction dropped, so 0.0015 s gives 1. A rate of 0
  // or NaN counts as 1, negative or NaN seconds give 0, and a huge wait is capped.
  const Case cases[] = {{2.0, 1.0, 2000}, {2.0, 2.0, 1000}, {1.0, 0.5, 2000},
                        {0.0015, 1.0, 1}, {-3.0, 1.0, 0},   {2.0, 0.0, 2000},
                        {2.0, nan, 2000}, {nan, 1.0, 0},    {1e12, 1.0, kMaxTimerElapseMs}};
  for (const Case& c : cases) EXPECT_EQ(MediaElapseMs(c.seconds, c.rate), c.ms) << c.seconds << " " << c.rate;
  EXPECT_EQ(MediaElapseMsOfMs(1500, 1.5), 1000);
  EXPECT_EQ(MediaElapseMsOfMs(-20, 1.0), 0);
}

TEST(MediaFades, OneSecondOnTenRiseAndFallBetweenZeroAndFifty) {
  FadePlan plan = PlanFades(1.0, 10.0, false, 0, 0);
  ASSERT_TRUE(plan.valid);
  EXPECT_DOUBLE_EQ(plan.fade, 1.0);
  EXPECT_DOUBLE_EQ(plan.length, 10.0);
  // The ticks every 100 ms: 0, 5, 10, ... 50 going in, 50 ... 0 going out.
  for (int tick = 0; tick <= 10; ++tick) {
    double p = tick / 10.0;
    EXPECT_EQ(FadeInVolume(plan, p + 1e-9, 0), tick * 5) << tick;
    EXPECT_EQ(FadeOutVolume(plan, 9.0 + p - 1e-9, 0), 50 - tick * 5) << tick;
  }
  // The fade-out starts one fade before the end: 10 - 1 = 9 s from the start.
  EXPECT_DOUBLE_EQ(FadeOutWait(plan, 0, 0), 9.0);
}

TEST(MediaFades, StayWithinZeroAndFiftyAndNeedALengthToFadeOver) {
  // Longer than half the length: cut to half of it.
  FadePlan cut = PlanFades(8.0, 10.0, false, 0, 0);
  ASSERT_TRUE(cut.valid);
  EXPECT_DOUBLE_EQ(cut.fade, 5.0);
  // Runs from before the clip to past its end, since a reported position may lie outside the fade.
  for (double p = -3; p < 15; p += 0.37) {
    EXPECT_GE(FadeInVolume(cut, p, 0), 0);
    EXPECT_LE(FadeInVolume(cut, p, 0), 50);
    EXPECT_GE(FadeOutVolume(cut, p, 0), 0);
    EXPECT_LE(FadeOutVolume(cut, p, 0), 50);
  }
  // Without a play length the media's duration less the start offset.
  FadePlan fromDuration = PlanFades(1.0, 0, true, 30.0, 10.0);
  ASSERT_TRUE(fromDuration.valid);
  EXPECT_DOUBLE_EQ(fromDuration.length, 20.0);
  // Positions count from the start offset: 10.5 - 10 is half of the 1 s fade, so half of 50.
  EXPECT_EQ(FadeInVolume(fromDuration, 10.5, 10.0), 25);
  // Nothing to divide by: no fades rather than a division by 0.
  EXPECT_FALSE(PlanFades(0, 10.0, false, 0, 0).valid);    // no fade duration
  EXPECT_FALSE(PlanFades(1.0, 0, false, 0, 0).valid);     // no length, no duration
  EXPECT_FALSE(PlanFades(1.0, 0, true, 5.0, 5.0).valid);  // the start offset at the end
  EXPECT_FALSE(PlanFades(1.0, 0, true, 5.0, 9.0).valid);  // and beyond it
  EXPECT_FALSE(PlanFades(std::nan(""), 10, false, 0, 0).valid);
  // An invalid plan answers 50, the full level of a fade, so a clip without fades is not muted.
  EXPECT_EQ(FadeInVolume(FadePlan{}, 0.5, 0), 50);
}

TEST(MediaRepeats, RangeEndsReplayUntilTheRepeatCountIsReached) {
  double plays = 0;
  EXPECT_EQ(OnRangeEnd(0, 2, &plays), RangeEndStep::kNothing);
  // Two identical calls give different answers because the count in plays moves on between them.
  EXPECT_EQ(OnRangeEnd(3.0, 2, &plays), RangeEndStep::kReplay);  // seeks back once
  EXPECT_EQ(OnRangeEnd(3.0, 2, &plays), RangeEndStep::kClose);   // then 206 and 251
  plays = 0;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(OnRangeEnd(3.0, 0, &plays), RangeEndStep::kReplay);
  // Endless range replays leave the count at 0, whereas endless media ends below leave it at 1.
  EXPECT_EQ(plays, 0);
}

TEST(MediaRepeats, MediaEndsReachTheHostOnlyAtTheLastRepetition) {
  double plays = 0;
  EXPECT_TRUE(MediaEndReachesHost(1, &plays));
  plays = 0;
  EXPECT_FALSE(MediaEndReachesHost(3, &plays));
  EXPECT_FALSE(MediaEndReachesHost(3, &plays));
  EXPECT_TRUE(MediaEndReachesHost(3, &plays));
  plays = 0;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(MediaEndReachesHost(0, &plays));  // without end
  EXPECT_EQ(plays, 1);
}

}  // namespace
