// The reader-data directory: blocks listed before the last "startxref" load; a directory in
// the wrong place, or entries that point outside the file, load nothing.
#include "writer/customdata/CCustomDataDict.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestTempDir.h"

namespace {

const std::string kBegin = "%%--BeginOfTavroReaderDataDirectory--%%";
const std::string kEnd = "%%--EndOfTavroReaderDataDirectory--%%";

// A file of a body, the blocks appended after it, the directory lines and the final
// "startxref" (after `gap` between the End marker and it).
std::string BookFile(const std::vector<std::pair<std::string, std::string>>& blocks,
                     const std::vector<std::string>& extraLines = {}, const std::string& gap = "\n") {
  std::string file = "%PDF-1.4\n1 0 obj << >> endobj\n";
  std::string directory = kBegin + "\r\n";
  for (const auto& block : blocks) {
    directory += "%%" + block.first + ":" + std::to_string(file.size()) + "," +
                 std::to_string(block.second.size()) + "\r\n";
    file += block.second;
  }
  for (const std::string& line : extraLines) directory += line + "\r\n";
  return file + directory + kEnd + gap + "startxref\n9\n%%EOF\n";
}

}  // namespace

TEST(CCustomDataDict, LoadsTheListedBlocks) {
  TestTempDir dir;
  const std::string path =
      dir.write("book.pdf", BookFile({{"ColoredBookmark", "tags\0bytes"}, {"Talk", "<Talks/>"}}));
  CCustomDataDict dict;
  ASSERT_EQ(dict.LoadFromFile(path.c_str()), 1);
  ASSERT_NE(dict.Lookup("ColoredBookmark"), nullptr);
  EXPECT_EQ(std::string(dict.Lookup("ColoredBookmark")->data.data(), 4), "tags");
  ASSERT_NE(dict.Lookup("Talk"), nullptr);
  EXPECT_EQ(std::string(dict.Lookup("Talk")->data.begin(), dict.Lookup("Talk")->data.end()), "<Talks/>");
  EXPECT_EQ(dict.totalSize, 4 + 8);
  EXPECT_EQ(dict.startXRef, 9);
  EXPECT_EQ(dict.Lookup("Other"), nullptr);
  dict.RemoveAll();
  EXPECT_EQ(dict.Lookup("Talk"), nullptr);
}

TEST(CCustomDataDict, IgnoresDirectoriesOutOfPlaceAndEntriesOutsideTheFile) {
  TestTempDir dir;
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> loaded;
  } cases[] = {
      {"two line-break bytes before startxref", BookFile({{"Talk", "x"}}, {}, "\r\n"), {}},
      {"no directory", "%PDF-1.4\nstartxref\n9\n%%EOF\n", {}},
      {"past the end", BookFile({{"Talk", "x"}}, {"%%Far:999999,10", "%%Long:10,999999"}), {"Talk"}},
      {"negative numbers", BookFile({}, {"%%Neg:-5,3", "%%Neg2:5,-3"}), {}},
      {"huge numbers", BookFile({}, {"%%Big:99999999999999999999999,1", "%%Big2:1,9223372036854775807"}), {}},
      {"no numbers", BookFile({}, {"%%Bad:abc", "%%Half:12", "%%:"}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("case.pdf", c.file);
    CCustomDataDict dict;
    EXPECT_EQ(dict.LoadFromFile(path.c_str()), 1);
    std::vector<std::string> names;
    for (const auto& block : dict.blocks) names.push_back(block.first);
    EXPECT_EQ(names, c.loaded);
  }
  CCustomDataDict dict;
  EXPECT_EQ(dict.LoadFromFile((dir.path() + "/missing.pdf").c_str()), 0);
}
