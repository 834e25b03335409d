/*
 * Checks how the engine splits and joins paths, picks its base folder and names temporary files.
 * The base and temporary folders are global buffers, and HOME belongs to the whole process, so
 * tests that change them put them back or empty them at the end.
 */
#include "engine/core/base/EnginePaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>

#include "engine/core/base/ByteString.h"

namespace {
std::string takePath(ByteString* s) {
  std::unique_ptr<ByteString> owned(s);
  return std::string(s->data, (size_t)s->length);
}

// Null removes the variable on both branches: on Windows, _putenv_s with an empty value deletes
// it.
void setHome(const char* value) {
#ifdef _WIN32
  _putenv_s("HOME", value ? value : "");
#else
  if (value)
    setenv("HOME", value, 1);
  else
    unsetenv("HOME");
#endif
}
}  // namespace

TEST(EnginePathsTest, GetDirName) {
  // The last slash decides; without one the last backslash, and then a colon. Slash and backslash
  // are dropped but the colon is kept, so "C:file.pdf" gives "C:", while "/top" gives an empty
  // string and not "/".
  struct {
    const char* path;
    const char* dir;
  } cases[] = {
      {"a/b\\c.pdf", "a"},  // a '/' wins over a later backslash
      {"a\\b\\c.pdf", "a\\b"},
      {"C:file.pdf", "C:"},
      {"file.pdf", ""},
      {"/x/y/z", "/x/y"},
      {"/top", ""},
      {"C:\\dir\\f", "C:\\dir"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(takePath(getDirName(c.path)), c.dir) << c.path;
}

TEST(EnginePathsTest, JoinPathAppendsInPlace) {
  ByteString p("dir/");
  // The first argument is changed and returned; no new string is made.
  EXPECT_EQ(joinPath(&p, "name"), &p);
  EXPECT_STREQ(p.data, "dir//name");  // no test for a separator already there
}

TEST(EnginePathsTest, BaseDirFallsBackToHomeThenDot) {
  const char* saved = getenv("HOME");
  // Copied because changing the environment may invalidate the pointer from getenv; later saved
  // serves just to tell whether HOME was set.
  std::string savedHome = saved ? saved : "";
  baseDirPath[0] = '\0';
  setHome(nullptr);
  EXPECT_EQ(takePath(getBaseDir()), ".");
  setHome("/home/pupil");
  EXPECT_EQ(takePath(getBaseDir()), "/home/pupil");
  // A base folder that is set goes before HOME.
  strcpy(baseDirPath, "/data/app");
  EXPECT_EQ(takePath(getBaseDir()), "/data/app");
  baseDirPath[0] = '\0';
  setHome(saved ? savedHome.c_str() : nullptr);
}

TEST(EnginePathsTest, SetTempDirKeepsOldOnEmptyAndCutsAt1024) {
  setTempDir("/tmp/one");
  setTempDir("");
  setTempDir(nullptr);
  EXPECT_STREQ(tempDirPath, "/tmp/one");
  std::string longDir(3000, 'd');
  setTempDir(longDir.c_str());
  EXPECT_EQ(strlen(tempDirPath), 1024u);
  tempDirPath[0] = '\0';
}

TEST(EnginePathsTest, TempFileNames) {
  std::string a = takePath(makeTempFileName("/tmp", nullptr, (void*)0x1234abcd));
  // The name is made of the folder, a prefix ("_tmp_" when null is given), the pointer in hex and
  // two more hex fields.
  EXPECT_TRUE(std::regex_match(a, std::regex("/tmp/_tmp_1234abcd_[0-9a-f]+_[0-9a-f]+"))) << a;
  std::string b = takePath(makeTempFileName("C:/t", "_objstm_", (void*)0x10));
  EXPECT_TRUE(std::regex_match(b, std::regex("C:/t/_objstm_10_[0-9a-f]+_[0-9a-f]+"))) << b;
}
