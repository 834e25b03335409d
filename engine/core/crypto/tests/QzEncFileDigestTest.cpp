#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/crypto/QzEncLib.h"
#include "tests/support/TestTempDir.h"

namespace {

// Wide form of a test path (ASCII only, as the temporary folder and names here are).
std::wstring wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

void writeFile(const std::string& path, const std::string& contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary);
  f << contents;
}

std::string digestOfText(const std::string& contents) {
  uint8_t digest[16];
  QzEncMd5Rounds5(reinterpret_cast<const uint8_t*>(contents.data()), int(contents.size()), digest);
  char* hex = QzEncHexEncode(digest, 16);
  std::string out = hex;
  free(hex);
  return out;
}

TEST(QzEncFileDigestTest, DigestOfTheWholeFile) {
  TestTempDir dir;
  // Larger than one read chunk so the file is streamed in several pieces.
  std::string contents;
  for (int i = 0; i < 50000; ++i) contents += char('a' + i % 26);
  writeFile(dir.file("picture.bmp"), contents);
  char out[33];
  EXPECT_EQ(QzEncFileDigest(wide(dir.file("picture.bmp")).c_str(), out), 0);
  EXPECT_EQ(std::string(out), digestOfText(contents));
}

TEST(QzEncFileDigestTest, FailuresLeaveTheOutputAlone) {
  TestTempDir dir;
  writeFile(dir.file("empty.bmp"), "");
  char out[33];
  std::memset(out, 'q', sizeof out);
  EXPECT_EQ(QzEncFileDigest(wide(dir.file("missing.bmp")).c_str(), out), -1);
  EXPECT_EQ(QzEncFileDigest(wide(dir.file("empty.bmp")).c_str(), out), -2);
  EXPECT_EQ(QzEncFileDigest(nullptr, out), -1);
  EXPECT_EQ(out[0], 'q');
  EXPECT_EQ(out[32], 'q');
}

TEST(QzEncFileDigestTest, NameMustBeTheDigest) {
  TestTempDir dir;
  const std::string contents = "BM skin picture bytes";
  const std::string digest = digestOfText(contents);
  std::string lower = digest;
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));

  const struct {
    std::string relative;
    bool expected;
  } cases[] = {
      {"skin.v2/" + digest + ".png", true},    // a '.' in the folder name does not matter
      {"skin/" + digest, true},                // no extension at all
      {"skin.v2/" + digest, true},             // nor then, with a '.' further up
      {"skin/" + digest + ".tar.bmp", false},  // only the last extension is cut
      {"skin/" + lower + ".png", false},       // the digest text is upper case
      {"skin/x" + digest + ".png", false},
      {"skin/" + digest.substr(1) + ".png", false},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file(c.relative);
    writeFile(path, contents);
    EXPECT_EQ(QzEncCheckFileDigestName(wide(path).c_str()), c.expected) << c.relative;
  }

  // A name with no folder part at all is refused, even when the file opens.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.file("skin"));
  const bool bare = QzEncCheckFileDigestName(wide(digest).c_str());
  std::filesystem::current_path(saved);
  EXPECT_FALSE(bare);
}

#ifdef _WIN32
TEST(QzEncFileDigestTest, BackslashPaths) {
  TestTempDir dir;
  const std::string contents = "another picture";
  const std::string digest = digestOfText(contents);
  writeFile(dir.file(digest + ".bmp"), contents);
  std::string path = dir.file(digest + ".bmp");
  for (char& c : path)
    if (c == '/') c = '\\';
  EXPECT_TRUE(QzEncCheckFileDigestName(wide(path).c_str()));
}
#endif

}  // namespace
