/*
 * Lists a temporary folder through DirReader and compares names and folder flags with what was
 * created there. Entries are gathered in a map because the order in which a folder is read is not
 * fixed. The end of the list and a folder that can't be read look the same to the caller: a null
 * entry.
 */
#include "engine/core/base/DirReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tests/support/TestTempDir.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"

TEST(DirReaderTest, ListsFilesAndFoldersWithDotEntries) {
  TestTempDir dir;
  std::filesystem::create_directory(std::filesystem::u8path(dir.file("sub")));
  FILE* f = openFileUtf8(dir.file("a.pdf").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  f = openFileUtf8(dir.file("\xC3\xA9t\xC3\xA9.txt").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);

  std::map<std::string, bool> seen;
  DirReader reader(dir.path().c_str());
  while (DirEntry* e = reader.getNextEntry()) {
    // The caller owns each entry and frees it.
    std::unique_ptr<DirEntry> owned(e);
    seen[e->name->data] = e->isDirectory;
  }
  // Asking again after the end must be harmless and give null again.
  EXPECT_EQ(reader.getNextEntry(), nullptr);
  std::map<std::string, bool> expected = {
      {".", true}, {"..", true}, {"sub", true}, {"a.pdf", false}, {"\xC3\xA9t\xC3\xA9.txt", false}};
  EXPECT_EQ(seen, expected);
}

TEST(DirReaderTest, MissingFolderGivesNothing) {
  TestTempDir dir;
  // Construction itself reports no failure; a missing folder shows at the first request.
  DirReader reader(dir.file("absent").c_str());
  EXPECT_EQ(reader.getNextEntry(), nullptr);
}
