// The reader-data directory: blocks listed before the last "startxref" load; a directory in
// the wrong place, or entries that point outside the file, load nothing.
#include "writer/customdata/CCustomDataDict.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/CorpusManifest.h"
#include "tests/support/RunCommand.h"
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
      {"lines of 100 characters or more are passed over whole",
       BookFile({}, {"%%" + std::string(97, 'A') + "%%Cut:10,3", "%%" + std::string(92, 'B') + ":10,3",
                     "%%" + std::string(93, 'C') + ":10,3"}),
       {std::string(92, 'B')}},
      {"no startxref after the directory",
       BookFile({{"Talk", "x"}}).substr(0, BookFile({{"Talk", "x"}}).rfind("startxref")),
       {}},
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

TEST(CCustomDataDict, ARepeatedNameReplacesItsBlock) {
  TestTempDir dir;
  std::string file = BookFile({{"Talk", "first"}, {"Other", "ab"}});
  // A second line for "Talk" pointing at the bytes of "Other".
  const size_t other = file.find("ab");
  file.insert(file.find(kEnd), "%%Talk:" + std::to_string(other) + ",2\r\n");
  CCustomDataDict dict;
  ASSERT_EQ(dict.LoadFromFile(dir.write("twice.pdf", file).c_str()), 1);
  ASSERT_NE(dict.Lookup("Talk"), nullptr);
  EXPECT_EQ(std::string(dict.Lookup("Talk")->data.begin(), dict.Lookup("Talk")->data.end()), "ab");
  EXPECT_EQ(dict.totalSize, 2 + 2);
  EXPECT_EQ(dict.firstOffset, static_cast<long long>(file.find("first")));
}

TEST(CCustomDataDict, OnlyTheTailOfALongFileIsSearched) {
  TestTempDir dir;
  struct Case {
    const char* what;
    size_t bodyBytes;
    bool found;
  } cases[] = {
      {"a file under 4096 bytes is searched whole", 3000, true},
      {"the directory within the last 4096 bytes", 100000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string block(c.bodyBytes, 'z');
    CCustomDataDict dict;
    ASSERT_EQ(dict.LoadFromFile(dir.write("long.pdf", BookFile({{"Big", block}, {"Talk", "t"}})).c_str()), 1);
    EXPECT_EQ(dict.Lookup("Big") != nullptr, c.found);
    EXPECT_EQ(dict.Lookup("Talk") != nullptr, c.found);
  }
  // A directory that starts before the last 4096 bytes has no Begin marker to be found.
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back("%%Entry" + std::to_string(i) + ":10,1");
  CCustomDataDict dict;
  ASSERT_EQ(dict.LoadFromFile(dir.write("many.pdf", BookFile({{"Talk", "t"}}, many)).c_str()), 1);
  EXPECT_TRUE(dict.blocks.empty());
}

TEST(CCustomDataDict, AWidePathWithKoreanLettersLoads) {
  TestTempDir dir;
  const std::string path =
      dir.write("\xEC\xB1\x85 \xED\x95\x9C\xEA\xB8\x80.pdf", BookFile({{"Talk", "<Talks/>"}}));
  const std::string folder = dir.path();
  const std::wstring wideFolder(folder.begin(), folder.end());
  const std::wstring full = wideFolder + L"/\ucc45 \ud55c\uae00.pdf";
  CCustomDataDict dict;
  ASSERT_EQ(dict.LoadFromFile(full.c_str()), 1);
  ASSERT_NE(dict.Lookup("Talk"), nullptr);
  EXPECT_EQ(dict.Lookup("Talk")->length, 8);
  EXPECT_EQ(dict.LoadFromFile((wideFolder + L"/\ucc45.pdf").c_str()), 0);
}

// Real files with blocks put before their last "startxref" by the script: the blocks load with
// their names, offsets and lengths, and the peer's check finds nothing new in them.
TEST(CCustomDataDict, BlocksAddedToCorpusFilesLoadCorpus) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  const std::vector<CorpusEntry> entries = readCorpusManifest();
  if (entries.empty()) GTEST_SKIP() << "no corpus";
  const std::string script =
      std::string(kaviroTestSourceDir()) + "/writer/customdata/tests/append_data_directory.py";
  TestTempDir dir;
  int checked = 0, passed = 0;
  // Every fifteenth file, so that small and large ones, updated and linearized ones, come in.
  for (size_t k = 0; k < entries.size(); k += 15) {
    const CorpusEntry& entry = entries[k];
    SCOPED_TRACE(entry.file);
    const std::string source = corpusDir() + "/" + entry.file;
    std::string report;
    const int before = runCommandStatus("qpdf --check " + shellQuote(source) + " >/dev/null 2>&1");
    const std::string target = dir.path("with-data.pdf");
    std::string listed;
    ASSERT_TRUE(runCommand("/usr/bin/python3 " + shellQuote(script) + " " + shellQuote(source) + " " +
                               shellQuote(target) +
                               " Talk=700 ColoredBookmark=" + std::to_string(1000 + k * 10) + " Empty=0",
                           &listed));
    CCustomDataDict dict;
    ASSERT_EQ(dict.LoadFromFile(target.c_str()), 1);
    std::istringstream lines(listed);
    std::string name;
    long long offset, length, total = 0;
    const std::string bytes = readWholeFile(target);
    while (lines >> name >> offset >> length) {
      const CCustomData* block = dict.Lookup(name);
      ASSERT_NE(block, nullptr) << name;
      EXPECT_EQ(block->offset, offset);
      EXPECT_EQ(block->length, length);
      EXPECT_EQ(std::string(block->data.begin(), block->data.end()), bytes.substr(offset, length));
      total += length;
    }
    EXPECT_EQ(dict.blocks.size(), 3u);
    EXPECT_EQ(dict.totalSize, total);
    // The peer's verdict is no worse than before: a pass stays a pass. (A linearized file is no
    // longer one with data after its first section, so its warnings on the hints go.)
    const int after = runCommandStatus("qpdf --check " + shellQuote(target) + " 2>&1", &report);
    EXPECT_TRUE(after == 0 || after == before) << before << " then " << after << "\n" << report;
    passed += before == 0;
    ++checked;
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(passed, 0);
}
