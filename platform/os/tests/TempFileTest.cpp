/*
 * Runs the temporary-file functions against the real file system, with the files placed in a test
 * folder. A new file must be usable for both reading and writing, while a name already taken must
 * fail with an error of its own kind and keep its contents. The rest checks the system's temporary
 * folder and offsets too large for 32 bits.
 */
#include "platform/os/TempFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/File.h"
#include "tests/support/TestTempDir.h"

namespace fs = std::filesystem;

TEST(TempFileTest, CreatesANewFileForReadingAndWriting) {
  TestTempDir folder;
  std::string path = folder.file("_tmp_new");
  // Starting from -1 shows that the 0 below was written by the call.
  int error = -1;
  FILE* f = osCreateTempFile(path.c_str(), &error);
  ASSERT_TRUE(f);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(fwrite("abcdef", 1, 6, f), 6u);
  // C requires a seek or flush between writing and reading on the same stream, so this step is
  // more than a move to "cd".
  ASSERT_TRUE(osSeekFile64(f, 2));
  // The third byte stays zero and ends the string for the comparison.
  char got[3] = {0};
  ASSERT_EQ(fread(got, 1, 2, f), 2u);
  EXPECT_STREQ(got, "cd");
  fclose(f);
  EXPECT_EQ(readWholeFile(path), "abcdef");
#ifndef _WIN32
  // Only the owner may read what the engine spills.
  EXPECT_EQ(fs::status(fs::u8path(path)).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
#endif
}

TEST(TempFileTest, AnExistingNameIsRefusedAndLeftAlone) {
  TestTempDir folder;
  std::string path = folder.file("_tmp_taken");
  { std::ofstream(fs::u8path(path), std::ios::binary) << "keep"; }
  int error = 0;
  EXPECT_EQ(osCreateTempFile(path.c_str(), &error), nullptr);
  EXPECT_TRUE(osIsNameTakenError(error));
  EXPECT_EQ(readWholeFile(path), "keep");

  // A missing folder is a different failure.
  std::string nowhere = folder.file("missing/_tmp_x");
  EXPECT_EQ(osCreateTempFile(nowhere.c_str(), &error), nullptr);
  EXPECT_NE(error, 0);
  EXPECT_FALSE(osIsNameTakenError(error));
}

#ifndef _WIN32
TEST(TempFileTest, APlantedLinkIsNotFollowed) {
  TestTempDir folder;
  std::string target = folder.file("victim");
  { std::ofstream(fs::u8path(target), std::ios::binary) << "precious"; }
  std::string link = folder.file("_tmp_link");
  fs::create_symlink(fs::u8path(target), fs::u8path(link));
  int error = 0;
  // The link itself makes the name taken. Had the open gone through it, the file behind it would
  // have been reached.
  EXPECT_EQ(osCreateTempFile(link.c_str(), &error), nullptr);
  EXPECT_TRUE(osIsNameTakenError(error));
  EXPECT_EQ(readWholeFile(target), "precious");
}
#endif

TEST(TempFileTest, SystemFolderExists) {
  char buffer[1025];
  int n = osSystemTempDir(buffer, (int)sizeof buffer);
  ASSERT_GT(n, 0);
  EXPECT_EQ((int)strlen(buffer), n);
  EXPECT_TRUE(osIsDirectory(buffer));
  EXPECT_NE(buffer[n - 1], '/');
  // Two bytes hold one character and the NUL, too few for a folder such as /tmp.
  char tiny[2];
  EXPECT_EQ(osSystemTempDir(tiny, (int)sizeof tiny), 0);
}

TEST(TempFileTest, SeeksBeyondFourGigabytes) {
  TestTempDir folder;
  std::string path = folder.file("_tmp_far");
  int error = 0;
  FILE* f = osCreateTempFile(path.c_str(), &error);
  ASSERT_TRUE(f);
  // This is 5368709127. An offset cut to 32 bits would land at 1073741831 instead, and the file
  // size checked at the end would give that away.
  const long long far = (5LL << 30) + 7;
  ASSERT_TRUE(osSeekFile64(f, far));
  ASSERT_EQ(fputc('x', f), 'x');
  // The write moved the position one byte on, so the read needs this seek to find the same byte.
  ASSERT_TRUE(osSeekFile64(f, far));
  EXPECT_EQ(fgetc(f), 'x');
  EXPECT_FALSE(osSeekFile64(f, -1));
  fclose(f);
  std::error_code ec;
  EXPECT_EQ((long long)fs::file_size(fs::u8path(path), ec), far + 1);
}
