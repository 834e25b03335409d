#include "platform/os/OsVersion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

TEST(OsVersionTest, TheSystemTellsItsVersion) {
  const OsVersion v = osVersion();
  ASSERT_TRUE(v.known);
  EXPECT_GE(v.major, 2u);
#ifdef _WIN32
  // Every version the program runs on is of the NT family, from 2000 (5.0) on.
  EXPECT_GE(v.major, 5u);
  EXPECT_EQ(v.platformId, (unsigned long)VER_PLATFORM_WIN32_NT);
  // The system's own record says the same.
  OSVERSIONINFOW record;
  memset(&record, 0xAB, sizeof record);
  ASSERT_TRUE(osVersionRecord(&record));
  EXPECT_EQ(record.dwOSVersionInfoSize, sizeof(OSVERSIONINFOW));
  EXPECT_EQ(record.dwMajorVersion, v.major);
  EXPECT_EQ(record.dwMinorVersion, v.minor);
  EXPECT_EQ(record.dwBuildNumber, v.build);
  EXPECT_EQ(record.dwPlatformId, v.platformId);
  EXPECT_EQ(std::wstring(record.szCSDVersion), std::wstring(v.servicePack));
#else
  EXPECT_EQ(v.platformId, 0u);
  EXPECT_EQ(v.servicePack[0], L'\0');
#endif
}
