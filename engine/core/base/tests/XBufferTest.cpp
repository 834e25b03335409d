#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "engine/core/base/XBuffer.h"

TEST(XBuffer, GrowsInStepsAndKeepsTheBytes) {
  XBuffer b(4, 10);
  EXPECT_EQ(b.capacity, 4);
  EXPECT_TRUE(b.putData("abc", 3));
  EXPECT_EQ(b.capacity, 4);
  EXPECT_TRUE(b.putData("defgh", 5));  // 8 bytes: one step of 10
  EXPECT_EQ(b.capacity, 10);
  EXPECT_TRUE(b.putData("0123456789012", 13));  // 21 bytes: three steps
  EXPECT_EQ(b.capacity, 30);
  EXPECT_EQ(b.length, 21);
  EXPECT_EQ(memcmp(b.data, "abcdefgh0123456789012", 21), 0);
  EXPECT_EQ(b.putData(nullptr, 0), 0);
  EXPECT_FALSE(b.putData("x", -1));
  EXPECT_EQ(b.length, 21);
  EXPECT_EQ(b.error, 10);  // a refused write is a short one
}

TEST(XBuffer, RefusesWhatPassesTheIntRange) {
  XBuffer b(0, 0);  // no room yet, steps of one byte
  EXPECT_EQ(b.data, nullptr);
  EXPECT_TRUE(b.putData("ab", 2));
  EXPECT_EQ(b.capacity, 2);
  b.position = b.length = INT_MAX - 1;  // as if nearly full, without allocating it
  EXPECT_FALSE(b.putData("cd", 2));
  b.position = b.length = 2;
  EXPECT_EQ(memcmp(b.data, "ab", 2), 0);
  XBuffer huge(0xFFFFFFFFu, 4096);  // not reserved up front
  EXPECT_EQ(huge.capacity, 0);
}
