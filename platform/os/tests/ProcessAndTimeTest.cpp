/*
 * Checks the process id and the local time by facts that hold in any time zone.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/os/LocalTime.h"
#include "platform/os/Process.h"

TEST(OsProcessTest, ProcessIdIsStable) {
  EXPECT_NE(osProcessId(), 0ul);
  EXPECT_EQ(osProcessId(), osProcessId());
}

TEST(OsLocalTimeTest, ConvertsAKnownMoment) {
  struct tm t = {};
  ASSERT_TRUE(osLocalTime(1705320000, &t));  // 2024-01-15 12:00 UTC: the 14th to the 16th anywhere
  // struct tm counts years from 1900 and months from 0.
  EXPECT_EQ(t.tm_year, 124);
  EXPECT_EQ(t.tm_mon, 0);
  EXPECT_GE(t.tm_mday, 14);
  EXPECT_LE(t.tm_mday, 16);
}
