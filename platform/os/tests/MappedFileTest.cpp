/*
 * Maps and stamps real files in a test folder, compares the results with what was written, and
 * checks that folders and missing names are refused.
 */
#include "platform/os/MappedFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/os/File.h"
#include "tests/support/TestTempDir.h"

TEST(OsMappedFileTest, ViewHoldsTheWholeFileAndOnlyRegularFilesMap) {
  TestTempDir folder;
  // 70000 bytes reach past 64 KB and end inside a 4096-byte page, since 17 pages make 69632.
  std::string bytes(70000, '\0');
  // i * 7 alone repeats every 256 bytes, which would make each page look the same. The second term
  // shifts the pattern from page to page: byte 0 is 0 and byte 4096 is 1, so a page mapped in the
  // wrong place shows.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (char)(i * 7 + i / 4096);
  // A name with a two-byte and a three-byte UTF-8 form.
  std::string path = folder.write("f\xC3\xA9nt\xE0\xA4\x95.bin", bytes);
  std::unique_ptr<MappedFile> mapped(MappedFile::open(path.c_str()));
  ASSERT_NE(mapped, nullptr);
  ASSERT_EQ(mapped->size(), bytes.size());
  EXPECT_EQ(std::string((const char*)mapped->data(), mapped->size()), bytes);

  EXPECT_EQ(MappedFile::open(folder.write("empty", "").c_str()), nullptr);
  EXPECT_EQ(MappedFile::open(folder.path("missing").c_str()), nullptr);
  EXPECT_EQ(MappedFile::open(folder.path().c_str()), nullptr);
  EXPECT_EQ(MappedFile::open(nullptr), nullptr);
}

TEST(OsMappedFileTest, StampTellsSizeAndTimeOfRegularFilesOnly) {
  TestTempDir folder;
  std::string path = folder.write("a", "12345");
  long long size = -1, time = 0;
  ASSERT_TRUE(osFileStamp(path.c_str(), &size, &time));
  EXPECT_EQ(size, 5);
  long long size2 = -1, time2 = 0;
  // Another write time, a second earlier, reads as another stamp.
  int64_t seconds = 0;
  ASSERT_TRUE(osFileStatus(path.c_str(), nullptr, &seconds));
  ASSERT_TRUE(osSetFileModified(path.c_str(), seconds - 1));
  ASSERT_TRUE(osFileStamp(path.c_str(), &size2, &time2));
  EXPECT_EQ(size2, 5);
  // Only the order of the two stamps is compared, so the test does not depend on their unit.
  EXPECT_LT(time2, time);
  EXPECT_FALSE(osFileStamp(folder.path().c_str(), &size, &time));
  EXPECT_FALSE(osFileStamp(folder.path("missing").c_str(), &size, &time));
}
