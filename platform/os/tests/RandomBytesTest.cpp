#include "platform/os/RandomBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

TEST(RandomBytesTest, SystemSourceGivesDistinctNonZeroBlocks)
{
    std::set<std::vector<uint8_t>> seen;
    for (int i = 0; i < 8; ++i) {
        std::vector<uint8_t> block(16, 0);
        ASSERT_TRUE(systemRandomBytes(block.data(), block.size()));
        EXPECT_NE(block, std::vector<uint8_t>(16, 0));
        seen.insert(block);
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST(RandomBytesTest, LargeRequestIsFilledToTheEnd)
{
    // Zero bytes in the last kilobyte would hint at a short read.
    std::vector<uint8_t> big(1 << 20, 0);
    ASSERT_TRUE(systemRandomBytes(big.data(), big.size()));
    int zeros = 0;
    for (size_t i = big.size() - 1024; i < big.size(); ++i)
        zeros += big[i] == 0;
    EXPECT_LT(zeros, 24);
}

TEST(RandomBytesTest, LocalTimeFieldsAreInRange)
{
    int32_t f[9];
    localTimeFields(f);
    EXPECT_GE(f[0], 0);
    EXPECT_LE(f[0], 61);
    EXPECT_LE(f[1], 59);
    EXPECT_LE(f[2], 23);
    EXPECT_GE(f[3], 1);
    EXPECT_LE(f[3], 31);
    EXPECT_LE(f[4], 11);
    EXPECT_GE(f[5], 120); // 2020 or later
    EXPECT_LE(f[6], 6);
    EXPECT_LE(f[7], 365);
}

} // namespace
