#include "media/MediaPositionClock.h"

#include <gtest/gtest.h>

namespace {

using namespace kv::media;

TEST(ServerPosition, RunsOnFromTheLastAnswerForTenSecondsThenAsks) {
  // A seek to 10 s at clock 5000.
  ServerPositionEstimate at4 = EstimateServerPosition(true, 10000, 5000, 9000);
  EXPECT_FALSE(at4.askServer);
  EXPECT_DOUBLE_EQ(at4.seconds, 14.0);
  EXPECT_FALSE(EstimateServerPosition(true, 10000, 5000, 15000).askServer);  // 10 s: still estimated
  EXPECT_TRUE(EstimateServerPosition(true, 10000, 5000, 16000).askServer);   // 11 s: asks
  // Not playing: the position stands.
  ServerPositionEstimate paused = EstimateServerPosition(false, 10000, 5000, 60000);
  EXPECT_FALSE(paused.askServer);
  EXPECT_DOUBLE_EQ(paused.seconds, 10.0);
  EXPECT_DOUBLE_EQ(EstimateServerPosition(true, 10000, 5000, 4000).seconds, 10.0);
}

TEST(EstimatedPositions, RunAtTheRate) {
  EXPECT_DOUBLE_EQ(AdvancedPosition(true, 1.5, 1000, 3000, 2.0), 5.5);
  EXPECT_DOUBLE_EQ(AdvancedPosition(false, 1.5, 1000, 3000, 2.0), 1.5);
  EXPECT_DOUBLE_EQ(AdvancedPosition(true, 1.5, 1000, 3000, 0.0), 3.5);  // no rate: the normal speed
  EXPECT_DOUBLE_EQ(VlcEstimatedPosition(2000, 0, 1000, 0.5), 2.5);
}

}  // namespace
