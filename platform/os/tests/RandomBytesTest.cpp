/*
 * Checks systemRandomBytes by what random output almost surely shows: blocks that differ, are not
 * all zero and are filled to the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "platform/os/RandomBytes.h"

namespace {

TEST(RandomBytesTest, SystemSourceGivesDistinctNonZeroBlocks) {
  std::set<std::vector<uint8_t>> seen;
  for (int i = 0; i < 8; ++i) {
    std::vector<uint8_t> block(16, 0);
    ASSERT_TRUE(systemRandomBytes(block.data(), block.size()));
    EXPECT_NE(block, std::vector<uint8_t>(16, 0));
    seen.insert(block);
  }
  // The set keeps equal blocks once, so a repetition lowers the count.
  EXPECT_EQ(seen.size(), 8u);
}

TEST(RandomBytesTest, LargeRequestIsFilledToTheEnd) {
  // Zero bytes in the last kilobyte would hint at a short read.
  std::vector<uint8_t> big(1 << 20, 0);
  ASSERT_TRUE(systemRandomBytes(big.data(), big.size()));
  int zeros = 0;
  for (size_t i = big.size() - 1024; i < big.size(); ++i) zeros += big[i] == 0;
  // Random bytes give about 1024 / 256 = 4 zeros here.
  EXPECT_LT(zeros, 24);
}

}  // namespace
