// Whether a UTF-16 path names something: files and folders do, names of nothing and no name
// do not.
#include "platform/os/FileExists.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestTempDir.h"

namespace {

std::wstring wide(const std::string& utf8) {
  std::wstring text(utf8.size(), L'\0');
  text.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                                  static_cast<int>(text.size())));
  return text;
}

}  // namespace

TEST(OsFileExists, FilesAndFoldersExistNamesOfNothingDoNot) {
  TestTempDir folder;
  // A Hangul name: the path reaches the system as UTF-16.
  const std::string file = folder.write("\xED\x95\x9C\xEA\xB8\x80.pdf", "%PDF-1.4\n");
  const struct {
    std::wstring path;
    BOOL exists;
  } cases[] = {
      {wide(file), TRUE},
      {wide(folder.path()), TRUE},
      {wide(folder.path("missing.pdf")), FALSE},
      {wide(folder.path("missing/child.pdf")), FALSE},
      {L"", FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.path.c_str()), c.exists) << file;
  EXPECT_FALSE(FileExists(nullptr));
}
