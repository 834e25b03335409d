// The tag manager's files: bookmark files written and read back (as a table of files), the
// export's safety, and "ColoredBookmark" archives written by make_tag_archives.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "panels/document/CUserTagManager.h"
#include "platform/os/File.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestTempDir.h"
#include "text/CPageViewInfo.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Sets only the page; every other field keeps the value Create gave it, so a test states just what
// it needs.
CPageViewInfo* tagOn(int page) {
  CPageViewInfo* tag = CPageViewInfo::Create();
  tag->page = page;
  return tag;
}

// Copies UTF-16 code units one by one, without joining surrogate pairs: U+1F600 becomes two
// wchar_t values on any platform. Comparisons with titles rely on that form.
std::wstring units(const char16_t* text) {
  std::wstring out;
  for (; *text; ++text) out += (wchar_t)*text;
  return out;
}

// Each tag as "page|title|colour".
std::vector<std::string> tagsText(const CUserTagManager& tags) {
  std::vector<std::string> out;
  for (int i = 0; i < tags.GetTagCount(); ++i) {
    const CPageViewInfo* t = tags.GetTag(i);
    std::string title;
    // Characters outside ASCII become '?', which keeps the expected tables plain. Tests of other
    // scripts compare the title itself instead.
    for (wchar_t c : t->title) title += c < 0x80 ? (char)c : '?';
    char colour[16];
    // The colour is printed as one number whose lowest byte is red, so it reads in the reverse
    // order of the file's line: "TagColor=0,0,255" shows as FF0000.
    snprintf(colour, sizeof colour, "%06X", t->tagColor);
    out.push_back(std::to_string(t->page) + "|" + title + "|" + colour);
  }
  return out;
}

// Writes the text as a file in the test's temporary folder, imports it and returns the number of
// tags added. The name must differ between cases only to keep their files apart.
int importText(CUserTagManager& tags, const std::string& name, const std::string& text) {
  const std::string path = tempFile(name);
  writeWholeFile(path, text);
  return tags.ImportFromFile(path.c_str());
}

// Builds one record, each line closed by end. The title line is passed whole, key included, so
// that a case can give "TitleU=", "Title=" or a key that is no title at all.
std::string record(const std::string& titleLine, int page, const std::string& colour = "0,0,255",
                   const std::string& end = "\r\n") {
  return titleLine + end + "WindowSize=800x600" + end + "ScrollPos=1,2" + end + "CenterPos=100,200" + end +
         "Zoom=150 1" + end + "Rotate=90" + end + "Page=" + std::to_string(page) + end + "ViewMode=3" + end +
         "TagColor=" + colour + end;
}

// Installed as the write check, it turns every write down and so stands for a disk that fails.
bool refuseWrites() { return false; }

}  // namespace

TEST(UserTagFiles, ExportThenImportKeepsEveryField) {
  const std::string path = tempFile("round.bmk");
  CUserTagManager out;
  CPageViewInfo* hangul = tagOn(4);
  hangul->windowCx = 1024;
  hangul->windowCy = 700;
  hangul->scrollX = -5;
  hangul->scrollY = 9000;
  // Both centres are exact in binary and whole in thousandths (12.75 gives 12750, -0.5 gives
  // -500), so the trip through the file's integers loses nothing.
  hangul->centerX = 12.75f;
  hangul->centerY = -0.5f;
  hangul->zoom = 175;
  hangul->zoomMode = 2;
  hangul->rotation = 270;
  hangul->viewMode = 4;
  // The title mixes three-byte UTF-8 characters with one beyond the 16-bit range, which needs a
  // surrogate pair in memory and four bytes in the file.
  out.AddTag(hangul, units(u"\uD55C\uAD6D\uC5B4 \U0001F600").c_str(), 0x123456);
  // The blanks and the tab around this title are gone after the round trip; the import below
  // expects "padded title".
  out.AddTag(tagOn(1), L"  padded title \t");
  ASSERT_EQ(out.ExportToFile(path.c_str()), 1);

  const std::string text = readWholeFile(path);
  // Position 0 matters: the count is the very first thing in the file, with no byte order mark
  // before it.
  EXPECT_EQ(text.find("Count=2\r\nTitleU=\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xF0\x9F\x98\x80\r\n"), 0u)
      << text;
  EXPECT_NE(text.find("\r\nCenterPos=12750,-500\r\nZoom=175 2\r\n"), std::string::npos) << text;
  // 0x123456 split from its low byte up: 0x56 is 86, 0x34 is 52, 0x12 is 18.
  EXPECT_NE(text.find("\r\nTagColor=86,52,18\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  // The export leaves nothing behind in the ".part" file beside its target.
  EXPECT_TRUE(readWholeFile(path + ".part").empty());

  CUserTagManager in;
  ASSERT_EQ(in.ImportFromFile(path.c_str()), 2);
  const CPageViewInfo* back = in.GetTag(0);
  EXPECT_EQ(back->title, units(u"\uD55C\uAD6D\uC5B4 \U0001F600"));
  EXPECT_EQ(back->windowCx, 1024);
  EXPECT_EQ(back->windowCy, 700);
  EXPECT_EQ(back->scrollX, -5);
  EXPECT_EQ(back->scrollY, 9000);
  EXPECT_FLOAT_EQ(back->centerX, 12.75f);
  EXPECT_FLOAT_EQ(back->centerY, -0.5f);
  EXPECT_EQ(back->zoom, 175);
  EXPECT_EQ(back->zoomMode, 2);
  EXPECT_EQ(back->rotation, 270);
  EXPECT_EQ(back->page, 4);
  EXPECT_EQ(back->viewMode, 4);
  EXPECT_EQ(back->tagColor, 0x123456u);
  EXPECT_EQ(in.GetTag(1)->title, L"padded title");
  EXPECT_EQ(in.GetSortedTag(0)->tag, back);  // the index is sorted after the import

  // Importing again adds nothing: every page has its tag.
  EXPECT_EQ(in.ImportFromFile(path.c_str()), 0);
  EXPECT_EQ(in.GetTagCount(), 2);
}

// Files as other writers and damaged copies have them.
TEST(UserTagFiles, ImportReadsWhatTheFileHolds) {
  const std::string longTitle(3000, 'L');
  // 102400 characters, well past the 65536 at which a line ends the import.
  const std::string hugeLine(100 * 1024, 'x');
  // One file: its whole text, the number ImportFromFile must return, and the tags then held, in
  // the form tagsText gives.
  struct Case {
    const char* name;
    std::string text;
    int added;
    std::vector<std::string> tags;
  } cases[] = {
      {"lf-only",
       "Count=2\n" + record("TitleU=one", 1, "0,0,255", "\n") + record("TitleU=two", 2, "0,255,0", "\n"),
       2,
       {"1|one|FF0000", "2|two|00FF00"}},
      {"count-says-more",
       "Count=3\r\n" + record("TitleU=a", 1) + record("TitleU=b", 2),
       2,
       {"1|a|FF0000", "2|b|FF0000"}},
      {"page-zero-dropped",
       "Count=2\r\n" + record("TitleU=zero", 0) + record("TitleU=next", 3),
       1,
       {"3|next|FF0000"}},
      {"no-title-line-keeps-previous",
       "Count=2\r\n" + record("TitleU=kept", 1) + record("Name=other", 2),
       2,
       {"1|kept|FF0000", "2|kept|FF0000"}},
      {"long-title",
       "Count=2\r\n" + record("TitleU=" + longTitle, 5) + record("TitleU=after", 6),
       2,
       {"5|" + longTitle + "|FF0000", "6|after|FF0000"}},
      {"line-past-64k-ends",
       "Count=3\r\n" + record("TitleU=a", 1) + "TitleU=" + hugeLine + "\r\n" + record("TitleU=c", 3),
       1,
       {"1|a|FF0000"}},
      {"colour-clamped", "Count=1\r\n" + record("TitleU=c", 1, "300,-5,128"), 1, {"1|c|8000FF"}},
      {"ansi-title", "Count=1\r\n" + record("Title=  plain  ", 2), 1, {"2|plain|FF0000"}},
      {"count-zero", "Count=0\r\n" + record("TitleU=a", 1), 0, {}},
      {"no-count", record("TitleU=a", 1), 0, {}},
      {"count-huge", "Count=2147483647\r\n" + record("TitleU=a", 1), 1, {"1|a|FF0000"}},
      {"fields-missing",
       "Count=2\r\nTitleU=a\r\nPage=7\r\nTitleU=b\r\nZoom=50\r\nPage=8\r\n",
       2,
       {"7|a|0000FF", "8|b|0000FF"}},
      {"same-page-twice", "Count=2\r\n" + record("TitleU=a", 4) + record("TitleU=b", 4), 1, {"4|a|FF0000"}},
  };
  // Together the cases show that Count is an upper limit: zero or a missing count reads nothing,
  // while a count too large stops at the end of the file. A dropped record, such as one on page 0,
  // does not stop those after it, but an overlong line does. For a page given twice the first tag
  // stays. A missing title repeats the one before, whereas a missing colour gives the default
  // 0000FF.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh manager for each case, since a page that already has a tag would refuse the next
    // case's record.
    CUserTagManager tags;
    EXPECT_EQ(importText(tags, std::string(c.name) + ".bmk", c.text), c.added);
    EXPECT_EQ(tagsText(tags), c.tags);
  }

  // The fields of a record: a record that lacks some keeps their defaults.
  CUserTagManager tags;
  // "Zoom=50" lacks the second number that "Zoom=150 1" has, so the zoom is taken and the mode
  // stays 0.
  ASSERT_EQ(importText(tags, "fields.bmk", "Count=1\nTitleU=a\nZoom=50\nPage=8\n"), 1);
  EXPECT_EQ(tags.GetTag(0)->zoom, 50);
  EXPECT_EQ(tags.GetTag(0)->zoomMode, 0);
  EXPECT_EQ(tags.GetTag(0)->windowCx, 0);
  EXPECT_EQ(tags.GetTag(0)->viewMode, 0);

  // Text after "TitleU=" that is no UTF-8 reads as replacement characters.
  CUserTagManager broken;
  ASSERT_EQ(importText(broken, "broken.bmk", "Count=1\r\n" + record("TitleU=a\xFF\xC3(b", 1)), 1);
  // 0xFF can never occur in UTF-8, and 0xC3 needs a continuation byte that '(' is not. Each gives
  // one replacement character, and the '(' itself must survive.
  EXPECT_EQ(broken.GetTag(0)->title, L"a\xFFFD\xFFFD(b");

  // Centres past the file's 32-bit integer are clamped to it.
  CUserTagManager distant;
  ASSERT_EQ(importText(distant, "distant.bmk",
                       "Count=1\r\nTitleU=f\r\nCenterPos=99999999999999,-99999999999999\r\nPage=1\r\n"),
            1);
  // The file counts in thousandths, so the 32-bit limits 2147483647 and -2147483648 come back
  // divided by 1000.
  EXPECT_FLOAT_EQ(distant.GetTag(0)->centerX, 2147483.647f);
  EXPECT_FLOAT_EQ(distant.GetTag(0)->centerY, -2147483.648f);

  CUserTagManager none;
  EXPECT_EQ(none.ImportFromFile(tempFile("missing.bmk").c_str()), 0);
}

// A "Title=" line is read in the system's ANSI code page: on a Korean system (the windows test
// run under LANG=ko_KR) a CP949 title, its bytes made with iconv -t CP949.
TEST(UserTagFiles, TitleLinesReadInTheAnsiCodePage) {
#ifdef _WIN32
  if (::GetACP() != 949) {
    // In the run meant to be Korean a wrong code page must fail, because a skip would hide that
    // the title was never tested.
    if (std::getenv("KAVIRO_EXPECT_KOREAN")) FAIL() << "the code page is " << ::GetACP() << ", not 949";
    GTEST_SKIP() << "not a Korean system";
  }
  CUserTagManager tags;
  // Six bytes make three characters of two bytes each; the blank at the end is trimmed.
  ASSERT_EQ(importText(tags, "cp949.bmk", "Count=1\r\n" + record("Title=\xC7\xD1\xB1\xB9\xBE\xEE ", 3)), 1);
  EXPECT_EQ(tags.GetTag(0)->title, units(u"\uD55C\uAD6D\uC5B4"));
  // Exported, the title becomes a UTF-8 line.
  const std::string path = tempFile("cp949-out.bmk");
  ASSERT_EQ(tags.ExportToFile(path.c_str()), 1);
  EXPECT_NE(readWholeFile(path).find("TitleU=\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\r\n"), std::string::npos);
#else
  GTEST_SKIP() << "the ANSI code page is the windows build's";
#endif
}

TEST(UserTagFiles, ExportWritesSafely) {
  const std::string path = tempFile("safe.bmk");
  writeWholeFile(path, "previous");

  // Centres beyond the written integer, and NaN, are clamped.
  CUserTagManager tags;
  CPageViewInfo* distant = tagOn(1);
  // In thousandths this would exceed even the range of a float. It is written as 2147483647, and
  // the NaN below as 0.
  distant->centerX = 3.0e38f;
  distant->centerY = std::numeric_limits<float>::quiet_NaN();
  tags.AddTag(distant);
  CPageViewInfo* lineBreak = tagOn(2);
  // A raw line break would cut the title line in two and spoil the record, so the export writes a
  // space for each of the two characters, hence the double space expected below.
  tags.AddTag(lineBreak, L"two\r\nlines");

  // A failed write keeps the previous file.
  const OsWriteCheck before = osSetWriteCheck(refuseWrites);
  EXPECT_EQ(tags.ExportToFile(path.c_str()), 0);
  osSetWriteCheck(before);
  EXPECT_EQ(readWholeFile(path), "previous");
  EXPECT_TRUE(readWholeFile(path + ".part").empty());
  // A target whose folder does not exist is also reported as 0.
  EXPECT_EQ(tags.ExportToFile(tempFile("no-such-folder/x.bmk").c_str()), 0);

  ASSERT_EQ(tags.ExportToFile(path.c_str()), 1);
  const std::string text = readWholeFile(path);
  EXPECT_NE(text.find("CenterPos=2147483647,0\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TitleU=two  lines\r\n"), std::string::npos) << text;
  CUserTagManager back;
  EXPECT_EQ(back.ImportFromFile(path.c_str()), 2);

  // With no tags the file is deleted, and a missing file is no failure.
  CUserTagManager empty;
  EXPECT_EQ(empty.ExportToFile(path.c_str()), 1);
  long long size = 0;
  int64_t modified = 0;
  EXPECT_FALSE(osFileStatus(path.c_str(), &size, &modified));
  EXPECT_EQ(empty.ExportToFile(path.c_str()), 1);
}

// Archives written by make_tag_archives.py with the class library's string prefixes.
class UserTagArchives : public ::testing::Test {
protected:
  // Runs once before the first test of this fixture, so the script runs once and the tests share
  // its archives. Without python3, made stays false and SetUp skips each test.
  static void SetUpTestSuite() {
    if (!haveTool("python3")) return;
    folder = tempFile("archives");
    made = runCommand(
        "python3 " +
        shellQuote(std::string(KAVIRO_SOURCE_DIR) + "/panels/document/tests/make_tag_archives.py") + " " +
        shellQuote(folder));
  }
  void SetUp() override {
    if (!made) GTEST_SKIP() << "python3 could not write the archives";
  }
  // Reads one archive by its name without the extension and returns what LoadFromDocument answers,
  // which the tests expect to equal the number of tags then held.
  int load(CUserTagManager& tags, const char* name) {
    const std::vector<unsigned char> bytes = readFileBytes(folder + "/" + name + ".arc");
    return tags.LoadFromDocument(bytes.data(), bytes.size());
  }
  // Static because the test framework creates a new fixture object for each test.
  static std::string folder;
  static bool made;
};
std::string UserTagArchives::folder;
bool UserTagArchives::made = false;

TEST_F(UserTagArchives, RecordsLoadInTheirOrder) {
  CUserTagManager tags;
  tags.AddTag(tagOn(9));  // replaced by the archive's
  ASSERT_EQ(load(tags, "pages-3-minus1-3"), 1);
  ASSERT_EQ(tags.GetTagCount(), 1);
  const CPageViewInfo* t = tags.GetTag(0);
  EXPECT_EQ(t->page, 3);
  EXPECT_EQ(t->rotation, 90);
  EXPECT_EQ(t->viewMode, 2);
  EXPECT_EQ(t->zoom, 150);
  EXPECT_EQ(t->zoomMode, 1);
  EXPECT_FLOAT_EQ(t->centerX, 12.5f);
  EXPECT_FLOAT_EQ(t->centerY, -3.25f);
  EXPECT_EQ(t->scrollX, 10);
  EXPECT_EQ(t->scrollY, 20);
  EXPECT_EQ(t->windowCx, 800);
  EXPECT_EQ(t->windowCy, 600);
  EXPECT_EQ(t->title, L"Third");
  EXPECT_EQ(t->tagColor, 0x00FF00u);
  EXPECT_EQ(tags.GetSortedTag(0)->tag, t);

  // Every string prefix: byte, 0xFF + word, 0xFFFF + double word, and UTF-16 units.
  ASSERT_EQ(load(tags, "prefixes"), 5);
  // The lengths choose the prefix: 10 fits a byte, 300 needs a word, and 70000 exceeds 65535 and
  // needs a double word.
  EXPECT_EQ(tags.GetTag(0)->title, std::wstring(10, L'b'));
  EXPECT_EQ(tags.GetTag(1)->title, std::wstring(300, L'w'));
  EXPECT_EQ(tags.GetTag(2)->title, std::wstring(70000, L'd'));
  EXPECT_EQ(tags.GetTag(3)->title, units(u"\uD55C\uAD6D\uC5B4"));
  EXPECT_EQ(tags.GetTag(4)->title, L"short");
  EXPECT_EQ(tags.GetTag(4)->page, 5);
}

// Damaged archives keep the records read before the damage and allocate nothing they claim.
TEST_F(UserTagArchives, DamagedArchivesKeepWhatWasRead) {
  // The tags expected after loading each archive; their number is also the expected return value.
  const struct {
    const char* name;
    std::vector<std::string> tags;
  } cases[] = {
      {"page-zero", {"2|two|0000FF"}},
      {"cut-in-second", {"1|one|0000FF"}},
      {"count-huge", {"1|one|0000FF"}},
      {"string-4gib", {"1|one|0000FF"}},
      {"string-quad", {}},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CUserTagManager tags;
    // This tag must be gone after the load even where the archive yields nothing, as the empty
    // lists show.
    tags.AddTag(tagOn(7));
    EXPECT_EQ(load(tags, c.name), (int)c.tags.size());
    EXPECT_EQ(tagsText(tags), c.tags);
  }
  CUserTagManager tags;
  // A null buffer answers 0 even though the size claims 100 bytes.
  EXPECT_EQ(tags.LoadFromDocument(nullptr, 100), 0);
}
