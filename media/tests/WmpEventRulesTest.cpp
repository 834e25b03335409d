#include "media/WmpEventRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kv::media;

// The control's states in the order it reports them, and the codes that follow (0: none; a
// negative code is posted with 0 instead of the sink's value).
std::vector<int> Posts(WmpSinkState sink, const std::vector<int>& states) {
  std::vector<int> codes;
  for (int state : states) {
    WmpPost post = WmpPlayStateChange(sink, state);
    codes.push_back(post.code == 0 ? 0 : post.withValue ? post.code : -post.code);
  }
  return codes;
}

TEST(WmpEvents, BecomeTheFramesCodes) {
  WmpSinkState once;
  // ready, playing, paused, paused again, playing, ended, stopped: 205, 202, 201, 206, then the close
  EXPECT_EQ(Posts(once, {10, 3, 2, 2, 3, 8, 1}), (std::vector<int>{0, 205, 202, 0, 201, 206, -251}));
  WmpSinkState endless;
  endless.repeatLimit = 0;
  EXPECT_EQ(Posts(endless, {3, 8, 1, 3, 8, 1}), (std::vector<int>{205, 206, 0, 205, 206, 0}));
  // A stop the back end asked for (its last state set to stopped first) changes nothing.
  WmpSinkState asked;
  asked.lastState = 1;
  asked.endedCount = 1;
  EXPECT_EQ(Posts(asked, {1, 4, 6, 7, 9, 11}), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

}  // namespace
