#include "platform/os/File.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/os/FileName.h"
#include "platform/os/LocalTime.h"
#include "tests/support/FailingWrites.h"
#include "tests/support/TestTempDir.h"

TEST(OsFileTest, FoldersStatusTimesAndReplacement) {
  TestTempDir folder;
  // A name with a two-byte and a three-byte UTF-8 form.
  std::string sub = folder.path("d\xC3\xA9j\xE0\xA4\x95");
  EXPECT_TRUE(osMakeDirectory(sub.c_str()));
  EXPECT_FALSE(osMakeDirectory(sub.c_str()));  // exists
  EXPECT_FALSE(osMakeDirectory(folder.path("missing/child").c_str()));
  EXPECT_TRUE(osIsDirectory(sub.c_str()));

  std::string a = sub + "/a.txt", b = sub + "/b.txt";
  writeWholeFile(a, "12345");
  writeWholeFile(b, "old");
  long long size = -1;
  int64_t modified = 0;
  ASSERT_TRUE(osFileStatus(a.c_str(), &size, &modified));
  EXPECT_EQ(size, 5);
  EXPECT_FALSE(osFileStatus((sub + "/none").c_str(), &size, &modified));

  const int64_t when = 1262347384;  // 2010-01-01 12:03:04 UTC
  ASSERT_TRUE(osSetFileModified(a.c_str(), when));
  ASSERT_TRUE(osFileStatus(a.c_str(), &size, &modified));
  EXPECT_EQ(modified, when);

  ASSERT_TRUE(osReplaceFile(a.c_str(), b.c_str()));
  ASSERT_TRUE(osFileStatus(b.c_str(), &size, &modified));
  EXPECT_EQ(size, 5);
  EXPECT_EQ(modified, when);
  EXPECT_FALSE(osFileStatus(a.c_str(), nullptr, nullptr));
  EXPECT_FALSE(osReplaceFile(a.c_str(), b.c_str()));  // the source is gone: b stays
  EXPECT_TRUE(osFileStatus(b.c_str(), &size, nullptr));
}

TEST(OsFileTest, AWriteCheckFailsTheWritesItRefuses) {
  TestTempDir folder;
  std::string source = folder.write("source.bin", "abcdef");
  std::string target = folder.path("target.bin");
  int error = 0;
  FILE* from = osOpenFile(source.c_str(), "rb", &error);
  FILE* to = osOpenFile(target.c_str(), "wb", &error);
  ASSERT_TRUE(from && to);
  // Without a check every write goes ahead.
  EXPECT_EQ(osSetWriteCheck(nullptr), nullptr);
  EXPECT_EQ(osWriteFile(to, "12", 2), 2u);
  static bool (*const refuse)() = [] { return false; };
  EXPECT_EQ(osSetWriteCheck(refuse), nullptr);
  EXPECT_EQ(osWriteFile(to, "34", 2), 0u);
  EXPECT_FALSE(osCopyFileBytes(from, 0, to, 6, &error));
  EXPECT_NE(error, 0);
  EXPECT_EQ(osSetWriteCheck(nullptr), refuse);
  // The count of the test support: the second write from now fails, the others go ahead.
  failNthWrite(2);
  EXPECT_EQ(osWriteFile(to, "56", 2), 2u);
  EXPECT_FALSE(osCopyFileBytes(from, 0, to, 6, &error));
  EXPECT_TRUE(osCopyFileBytes(from, 2, to, 4, &error));
  failNthWrite(0);
  EXPECT_EQ(osSetWriteCheck(nullptr), nullptr);
  fclose(from);
  fclose(to);
  EXPECT_EQ(readWholeFile(target), "1256cdef");
}

TEST(OsLocalTimeTest, LocalTimeRoundTrips) {
  for (int64_t moment : {int64_t(315532800), int64_t(1262347384), int64_t(1720000000)}) {
    struct tm local = {};
    ASSERT_TRUE(osLocalTime(moment, &local));
    int64_t back = 0;
    ASSERT_TRUE(osLocalToUtc(&local, &back));
    EXPECT_EQ(back, moment);
  }
}

TEST(OsFileNameTest, SystemNamesComeBackUnitForUnit) {
  // ASCII, two- and three-byte forms, and a lone surrogate half as the system may hand out.
  const wchar_t units[] = {L'C', L':', L'/', 0xE9, 0x915, 0xD83D, L'x'};
  const int count = sizeof(units) / sizeof(units[0]);
  char name[32];
  int bytes = encodeUtf8FileName(units, count, name, sizeof(name));
  EXPECT_EQ(bytes, 3 + 2 + 3 + 3 + 1);
  EXPECT_STREQ(name, "C:/\xC3\xA9\xE0\xA4\x95\xED\xA0\xBDx");
  wchar_t back[16];
  bool complete = false;
  ASSERT_EQ(decodeUtf8FileName(name, back, 15, &complete), count);
  EXPECT_TRUE(complete);
  EXPECT_EQ(std::wstring(back, count), std::wstring(units, count));

  // A name that does not fit leaves the buffer empty: it is never cut.
  EXPECT_EQ(encodeUtf8FileName(units, count, name, bytes), -1);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(encodeUtf8FileName(units, count, name, bytes + 1), bytes);
}
