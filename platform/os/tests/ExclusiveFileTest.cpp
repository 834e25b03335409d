/*
 * Tries OsExclusiveFile on real files in the system's temporary folder. The inner blocks end each
 * object's life before the contents are read back through an ordinary stream, so the check does
 * not meet a file that is still held.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/ExclusiveFile.h"

namespace {
std::string makeFile(const char* name, const std::string& content) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(OsExclusiveFile, WritesAndCutsTheFile) {
  std::string path = makeFile("kv_exclusive_write.bin", "0123456789");
  {
    OsExclusiveFile f;
    ASSERT_TRUE(f.open(path.c_str(), 259));
    EXPECT_EQ(f.size(), 10);
    ASSERT_TRUE(f.seek(4));
    // The two letters replace bytes 4 and 5 and leave the position at 6, so the cut there turns
    // 0123456789 into 0123ab.
    ASSERT_TRUE(f.write("ab", 2));
    ASSERT_TRUE(f.truncateHere());
  }
  EXPECT_EQ(readFile(path), "0123ab");
  {
    OsExclusiveFile f;
    ASSERT_TRUE(f.open(path.c_str(), 259));
    ASSERT_TRUE(f.truncateTo(2));
  }
  EXPECT_EQ(readFile(path), "01");
  std::filesystem::remove(path);
}

TEST(OsExclusiveFile, RefusesASecondOpenAndMissingFiles) {
  std::string path = makeFile("kv_exclusive_twice.bin", "x");
  OsExclusiveFile first, second;
  ASSERT_TRUE(first.open(path.c_str(), 259));
  EXPECT_FALSE(second.open(path.c_str(), 259));
  EXPECT_NE(second.error(), 0);
  first.close();
  // The object that was just refused is used again: a failed open does not spoil it for a later
  // one.
  EXPECT_TRUE(second.open(path.c_str(), 259));
  second.close();
  std::filesystem::remove(path);
  // The file was removed above, so this open meets a name that no longer exists.
  OsExclusiveFile missing;
  EXPECT_FALSE(missing.open(path.c_str(), 259));
  EXPECT_NE(missing.error(), 0);
}
}  // namespace
