/*
 * Pins down two text helpers called with plain values, so no document is opened. InfoPlaceholder
 * turns a placeholder name into the document's length or path, and into an empty text for anything
 * else; CopyInfoAnswer reports a length or fills a caller's buffer.
 */
#include "book/setup/InfoStrings.h"

#include <gtest/gtest.h>

using kv::book::CopyInfoAnswer;
using kv::book::InfoPlaceholder;

TEST(InfoStrings, ThePlaceholdersOfALocalAndADownloadedDocument) {
  const std::wstring path = L"C:\\books\\a.pdf";
  EXPECT_EQ(InfoPlaceholder("_FILE_LENGTH_", true, 1234, L"", path), L"1234");
  EXPECT_EQ(InfoPlaceholder("_FILE_LENGTH_", true, 5000000000LL, L"", path), L"5000000000");
  EXPECT_EQ(InfoPlaceholder("_FILE_PATH_", true, 1, L"", path), path);
  // With an address given, the local file of a downloaded document is not named.
  EXPECT_EQ(InfoPlaceholder("_FILE_PATH_", true, 1, L"http://127.0.0.1/a.pdf", L"C:\\t\\doc.tmp"), L"");
  EXPECT_EQ(InfoPlaceholder("_file_path_", true, 1, L"", path), L"");
  EXPECT_EQ(InfoPlaceholder("Title", true, 1, L"", path), L"");
  EXPECT_EQ(InfoPlaceholder("_FILE_LENGTH_", false, 1234, L"", path), L"");
  EXPECT_EQ(InfoPlaceholder(nullptr, true, 1234, L"", path), L"");
}

TEST(InfoStrings, TheLengthFirstThenTheTextCutToTheBuffer) {
  const std::wstring answer = L"12345";
  EXPECT_EQ(CopyInfoAnswer(answer, nullptr, 0), 5);
  struct Case {
    int capacity;
    const wchar_t* want;  // the buffer afterwards
  } cases[] = {{6, L"12345"}, {10, L"12345"}, {3, L"12"}, {1, L""}, {0, L"xxxxxxx"}, {-4, L"xxxxxxx"}};
  // The capacity counts the terminator: 3 holds "12" and the null, 1 only the null.
  for (const Case& c : cases) {
    wchar_t buffer[8] = L"xxxxxxx";
    EXPECT_EQ(CopyInfoAnswer(answer, buffer, c.capacity), 0);
    EXPECT_EQ(std::wstring(buffer), c.want) << c.capacity;
  }
}
