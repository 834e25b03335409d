#include "platform/os/File.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/LocalTime.h"

namespace {
namespace fs = std::filesystem;

struct Folder {
  fs::path dir;
  std::string utf8;
  Folder() {
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir = fs::temp_directory_path() / ("kvfile" + std::to_string(stamp % 1000000007));
    fs::create_directories(dir);
    std::u8string u = dir.generic_u8string();
    utf8.assign(u.begin(), u.end());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string path(const char* name) const { return utf8 + "/" + name; }
};

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(fs::u8path(path), std::ios::binary);
  out << bytes;
}
}  // namespace

TEST(OsFileTest, FoldersStatusTimesAndReplacement) {
  Folder folder;
  // A name with a two-byte and a three-byte UTF-8 form.
  std::string sub = folder.path("d\xC3\xA9j\xE0\xA4\x95");
  EXPECT_TRUE(osMakeDirectory(sub.c_str()));
  EXPECT_FALSE(osMakeDirectory(sub.c_str()));  // exists
  EXPECT_FALSE(osMakeDirectory(folder.path("missing/child").c_str()));
  EXPECT_TRUE(osIsDirectory(sub.c_str()));

  std::string a = sub + "/a.txt", b = sub + "/b.txt";
  writeFile(a, "12345");
  writeFile(b, "old");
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

TEST(OsLocalTimeTest, LocalTimeRoundTrips) {
  for (int64_t moment : {int64_t(315532800), int64_t(1262347384), int64_t(1720000000)}) {
    struct tm local = {};
    ASSERT_TRUE(osLocalTime(moment, &local));
    int64_t back = 0;
    ASSERT_TRUE(osLocalToUtc(&local, &back));
    EXPECT_EQ(back, moment);
  }
}
