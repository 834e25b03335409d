/*
 * Checks how codes become Unicode values, one or several for a code, from bfchar and bfrange text,
 * from value arrays and from files named in the settings. Text is merged into a map whose table
 * grows with the codes, and valuesOf() reads the result back, an empty list standing for no
 * mapping. Later entries and merged maps overwrite earlier ones, so the order of the steps decides
 * many of the expected values. Settings must be in place before usecmap or a settings call looks
 * for a file, and references to maps are given back with release().
 */
#include "engine/content/cmap/ToUnicodeMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "tests/support/ContentTestSupport.h"
#include "engine/core/base/ByteString.h"

using testsupport::ErrorCapture;
using testsupport::ScratchDir;
using testsupport::SettingsScope;

namespace {

typedef std::vector<unsigned> Values;

// Returns the values in order, cut off at capacity. The buffer has eight places, so capacity must
// not be larger than 8. The count returned by mapToUnicode() is the number of values written.
Values valuesOf(const ToUnicodeMap* map, unsigned code, int capacity = 8) {
  unsigned out[8];
  int n = map->mapToUnicode(code, out, capacity);
  return Values(out, out + n);
}

// Makes an empty map and merges body into it. bits is the width of the map's codes and sets which
// ones are reported as too wide: with 16, codes above FFFF. The caller owns the reference
// returned, and the map does not need body afterwards.
ToUnicodeMap* toUnicodeFromText(const std::string& body, int bits = 16) {
  ToUnicodeMap* map = new ToUnicodeMap();
  const char* p = body.c_str();
  map->mergeCMap(readTextChar, &p, bits);
  return map;
}

// Adds the usual frame around body, including a codespace block that must neither add mappings nor
// raise a message.
std::string toUnicodeCMap(const std::string& body) {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
         "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
         "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
         body + "\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

}  // namespace

TEST(ToUnicodeMapTest, CharsAndRangesWithSeveralValues) {
  ErrorCapture errors;
  // A range counts up in the last value only: 0202 is 2 above 0200, so <00410042> becomes 41, 44.
  // A list instead gives each code its own destination, and these may differ in length.
  ToUnicodeMap* map = toUnicodeFromText(
      toUnicodeCMap("2 beginbfchar <0041> <00660069> <0042> <0043> endbfchar\n"
                    "2 beginbfrange <0100> <0102> <0041> <0200> <0202> <00410042> endbfrange\n"
                    "1 beginbfrange <0300> <0301> [<0061> <00620063>] endbfrange\n"));
  EXPECT_EQ(valuesOf(map, 0x41), (Values{0x66, 0x69}));
  // With room for one value, the first is returned and the rest is left out.
  EXPECT_EQ(valuesOf(map, 0x41, 1), (Values{0x66}));
  EXPECT_EQ(valuesOf(map, 0x42), (Values{0x43}));
  EXPECT_EQ(valuesOf(map, 0x100), (Values{0x41}));
  EXPECT_EQ(valuesOf(map, 0x102), (Values{0x43}));
  EXPECT_EQ(valuesOf(map, 0x200), (Values{0x41, 0x42}));
  EXPECT_EQ(valuesOf(map, 0x202), (Values{0x41, 0x44}));
  EXPECT_EQ(valuesOf(map, 0x300), (Values{0x61}));
  EXPECT_EQ(valuesOf(map, 0x301), (Values{0x62, 0x63}));
  EXPECT_EQ(valuesOf(map, 0x103), Values{});
  // A code far beyond the table answers with no values, just like 0103, which lies inside the
  // table but in no range.
  EXPECT_EQ(valuesOf(map, 0x100000), Values{});
  // The table starts at 256 codes and grows in whole steps of 256, so the highest code 0x301 leads
  // to 0x400 = 1024.
  EXPECT_EQ(map->getLength(), 1024);
  EXPECT_TRUE(errors.reports.empty());
  map->release();
}

TEST(ToUnicodeMapTest, EightBitRangePastTheLastCode) {
  ErrorCapture errors;
  // With 8-bit codes the last one is FF, so of the four codes FE to 0101 only two fit. The range
  // is reported once and clipped, not dropped, and the table stays at 256.
  ToUnicodeMap* map = toUnicodeFromText("1 beginbfrange <00FE> <0101> <0041> endbfrange", 8);
  EXPECT_EQ(valuesOf(map, 0xFE), (Values{0x41}));
  EXPECT_EQ(valuesOf(map, 0xFF), (Values{0x42}));
  EXPECT_EQ(map->getLength(), 256);
  EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Invalid entry in bfrange block in ToUnicode CMap"}));
  EXPECT_EQ(errors.reports[0].category, 0);
  map->release();
}

TEST(ToUnicodeMapTest, ArrayLongerThanItsRange) {
  ErrorCapture errors;
  // The third destination is dropped; "]" then begins the next triple, which is malformed,
  // and the one after it runs into the end of the block.
  ToUnicodeMap* map = toUnicodeFromText(
      "2 beginbfrange <0010> <0011> [<0061> <0062> <0063>] <0020> <0020> <0078> endbfrange");
  EXPECT_EQ(valuesOf(map, 0x10), (Values{0x61}));
  EXPECT_EQ(valuesOf(map, 0x11), (Values{0x62}));
  EXPECT_EQ(valuesOf(map, 0x12), Values{});
  // The tokens are taken three at a time, so "]", <0020> and <0020> form the bad entry and <0078>
  // is left without partners. Code 20 is therefore never mapped, and two messages result.
  EXPECT_EQ(valuesOf(map, 0x20), Values{});
  EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Illegal entry in bfrange block in ToUnicode CMap",
                                                      "Illegal entry in bfrange block in ToUnicode CMap"}));
  map->release();
}

TEST(ToUnicodeMapTest, MalformedEntries) {
  // The messages mark different outcomes. A malformed token or a missing operand is an illegal
  // entry. A well-formed code that is too wide, such as 10000 in a 16-bit map, is an invalid one.
  // A destination with bad digits is reported without the name of a block.
  struct Case {
    const char* text;
    std::vector<std::string> messages;
  } cases[] = {
      {"1 beginbfchar <00zz> <0041> endbfchar", {"Illegal entry in bfchar block in ToUnicode CMap"}},
      {"1 beginbfchar <0041> 0042 endbfchar", {"Illegal entry in bfchar block in ToUnicode CMap"}},
      {"1 beginbfchar <0041> endbfchar", {"Illegal entry in bfchar block in ToUnicode CMap"}},
      {"1 beginbfchar <10000> <0041> endbfchar", {"Invalid entry in bfchar block in ToUnicode CMap"}},
      {"1 beginbfchar <0041> <00G1> endbfchar", {"Illegal entry in ToUnicode CMap"}},
      {"1 beginbfchar <0041> <0066zzzz> endbfchar", {"Illegal entry in ToUnicode CMap"}},
      {"1 beginbfrange <0041> <0042> /x endbfrange", {"Illegal entry in bfrange block in ToUnicode CMap"}},
      {"1 beginbfrange <0041> <0042> endbfrange", {"Illegal entry in bfrange block in ToUnicode CMap"}},
  };
  for (const Case& c : cases) {
    ErrorCapture errors;
    ToUnicodeMap* map = toUnicodeFromText(c.text);
    EXPECT_EQ(errors.texts(), c.messages) << c.text;
    if (std::string(c.text).find("<10000>") != std::string::npos) {
      EXPECT_EQ(valuesOf(map, 0x10000), (Values{0x41}));  // reported, still added
    }
    map->release();
  }
}

// Both ranges span all 32-bit codes. The first is cut at 0x1000000 codes, which bounds the table.
// The second has a list with one destination, so it sets code 0 and ends there. No code is too
// wide for 32 bits, so no message is expected.
TEST(ToUnicodeMapTest, HugeRangesStayBounded) {
  ErrorCapture errors;
  ToUnicodeMap* map = toUnicodeFromText(
      "1 beginbfrange <00000000> <FFFFFFFF> <0041> endbfrange\n"
      "1 beginbfrange <00000000> <FFFFFFFF> [<0041>] endbfrange",
      32);
  EXPECT_EQ(map->getLength(), 0x1000000);
  EXPECT_EQ(valuesOf(map, 0), (Values{0x41}));
  // The value still counts up with the code to the very end: 0x41 + 0xFFFFFF = 0x1000040.
  EXPECT_EQ(valuesOf(map, 0xFFFFFF), (Values{0x41 + 0xFFFFFF}));  // the last code kept
  EXPECT_TRUE(errors.reports.empty());
  map->release();
}

// A code wider than the map's codes is reported and kept, but beside the table: one line of a
// CMap must not grow a 16-bit map to sixteen million slots.
TEST(ToUnicodeMapTest, WideCodesDoNotGrowTheTable) {
  ErrorCapture errors;
  // Three codes exceed 16 bits and are reported. FFFFFF and 012345 can still be looked up, 1000000
  // cannot. The normal code 0100 comes last and needs the table's second step of 256.
  ToUnicodeMap* map = toUnicodeFromText(
      "3 beginbfchar <FFFFFF> <0041> <012345> <00660069> <1000000> <0042> endbfchar\n"
      "1 beginbfchar <0100> <0043> endbfchar");
  EXPECT_EQ(map->getLength(), 512);  // grown for 0x100 only
  EXPECT_EQ(valuesOf(map, 0xFFFFFF), (Values{0x41}));
  EXPECT_EQ(valuesOf(map, 0x12345), (Values{0x66, 0x69}));
  EXPECT_EQ(valuesOf(map, 0x1000000), Values{});  // past the widest code kept
  EXPECT_EQ(valuesOf(map, 0x100), (Values{0x43}));
  // 0x200 is the first code past the table of 512, so this also covers the lookup just outside it.
  EXPECT_EQ(valuesOf(map, 0x200), Values{});
  EXPECT_EQ(errors.texts().size(), 3u);
  map->release();
}

TEST(ToUnicodeMapTest, TextEndsAtItsFirstNulAndHighBytesAreOrdinary) {
  // The byte FF would be -1 if taken as a signed char, which a reader could confuse with the end
  // of the text. It stands before the first entry, so such a mix-up would lose the mapping of code
  // 1.
  std::string text = "% \xE9\xFF comment\n1 beginbfchar <0001> <0041> endbfchar";
  // The zero byte is added as a counted string because a literal would end at it. What follows it
  // must not be read, so code 2 has no values.
  text += std::string(1, '\0') + " 1 beginbfchar <0002> <0042> endbfchar";
  ToUnicodeMap* map = new ToUnicodeMap();
  const char* p = text.data();
  map->mergeCMap(readTextChar, &p, 16);
  EXPECT_EQ(valuesOf(map, 1), (Values{0x41}));
  EXPECT_EQ(valuesOf(map, 2), Values{});
  map->release();
}

TEST(ToUnicodeMapTest, MergeSetAndIdentity) {
  ToUnicodeMap* a =
      toUnicodeFromText("1 beginbfchar <0005> <0045> endbfchar 1 beginbfchar <0006> <00660066> endbfchar");
  ToUnicodeMap* b =
      toUnicodeFromText("1 beginbfchar <0300> <0061> endbfchar 1 beginbfchar <0006> <00670067> endbfchar");
  // Code 0x300 gave b a table of 1024 codes, and a grows to that length. All slots of b are
  // copied, so the 0x45 at code 5 is wiped by a zero. Code 6 has two values in both maps, and
  // those of b win.
  a->mergeMap(b);
  EXPECT_EQ(a->getLength(), b->getLength());
  EXPECT_EQ(valuesOf(a, 5), Values{});  // b's zero slots overwrite
  EXPECT_EQ(valuesOf(a, 0x300), (Values{0x61}));
  EXPECT_EQ(valuesOf(a, 6), (Values{0x67, 0x67}));

  unsigned three[3] = {0x31, 0x32, 0x33};
  // The same call stores several values or one, depending on the count. The last of the three
  // calls uses a code far outside the table, which must neither write nor make it grow.
  a->setMapping(7, three, 3);
  a->setMapping(8, three, 1);
  a->setMapping(0x7FFFFFFF, three, 1);  // outside the table: ignored
  EXPECT_EQ(valuesOf(a, 7), (Values{0x31, 0x32, 0x33}));
  EXPECT_EQ(valuesOf(a, 8), (Values{0x31}));
  a->release();
  b->release();

  // The identity map has no table at all, hence length 0, and answers a code with the code itself.
  ToUnicodeMap* identity = ToUnicodeMap::makeIdentity();
  EXPECT_EQ(valuesOf(identity, 0x1234), (Values{0x1234}));
  EXPECT_EQ(identity->getLength(), 0);
  identity->release();

  // make8Bit() reads 256 values, one for each code. A value of 0 means unmapped, so code 66 yields
  // an empty list instead of a zero.
  unsigned values[256] = {0};
  values[65] = 0x391;
  ToUnicodeMap* eight = ToUnicodeMap::make8Bit(values);
  EXPECT_EQ(valuesOf(eight, 65), (Values{0x391}));
  EXPECT_EQ(valuesOf(eight, 66), Values{});
  eight->release();
}

// Codes scattered over a wide range, as a subset font's CIDs are: every value is found, on
// both sides of the table's page boundaries, and a merge overwrites exactly the codes of the
// other map's table (its unused stretches and the end of a table of any length included).
TEST(ToUnicodeMapTest, ScatteredCodesAcrossTheTable) {
  ToUnicodeMap* a = toUnicodeFromText(
      "2 beginbfchar <00FF> <0041> <0100> <0042> endbfchar 1 beginbfrange <01FE> <0202> <0061> endbfrange "
      "1 beginbfchar <D8A3> <D55C> endbfchar 1 beginbfchar <0010> <00660069> endbfchar");
  // The highest code D8A3 is rounded up to the next multiple of 256, which is D900.
  EXPECT_EQ(a->getLength(), 0xD900);
  // The probes sit on both sides of each edge: FF and 100, 1FF and 200, the ends of the range 1FE
  // to 202 with the codes next to it, and D8FF and D900 at the end of the table.
  struct Case {
    unsigned code;
    Values values;
  } cases[] = {{0xFE, {}},      {0xFF, {0x41}},     {0x100, {0x42}}, {0x101, {}},     {0x1FD, {}},
               {0x1FE, {0x61}}, {0x1FF, {0x62}},    {0x200, {0x63}}, {0x202, {0x65}}, {0x203, {}},
               {0x8000, {}},    {0xD8A3, {0xD55C}}, {0xD8FF, {}},    {0xD900, {}},    {0x10, {0x66, 0x69}}};
  for (const Case& c : cases) EXPECT_EQ(valuesOf(a, c.code), c.values) << std::hex << c.code;
  // D55C is a Hangul syllable, and it has to be found although it follows a long unused stretch.
  EXPECT_TRUE(a->looksKorean());

  // A table of 300 codes: the codes it holds take its values, 0 included; the codes above
  // keep theirs.
  std::vector<unsigned> values(300, 0);
  values[0xFF] = 0x5A;
  values[299] = 0x7A;
  ToUnicodeMap* b = new ToUnicodeMap(nullptr, values.data(), (int)values.size(), nullptr, 0, 0);
  EXPECT_EQ(b->getLength(), 300);
  a->mergeMap(b);
  EXPECT_EQ(a->getLength(), 0xD900);
  // Code 0x100 is 256, below the 300 codes of b, so b's zero clears it, while 0x1FE is 510 and
  // keeps its value. Code 0x10 is also below 300 and has a zero in b, yet it keeps its two values:
  // a zero slot does not remove an entry with several values.
  struct Case merged[] = {{0xFF, {0x5A}},  {0x100, {}},        {299, {0x7A}},       {0x1FE, {0x61}},
                          {0x202, {0x65}}, {0xD8A3, {0xD55C}}, {0x10, {0x66, 0x69}}};
  for (const Case& c : merged) EXPECT_EQ(valuesOf(a, c.code), c.values) << std::hex << c.code;
  // Merged into a map of 256 codes, the table grows to the other's length.
  ToUnicodeMap* small = new ToUnicodeMap();
  small->mergeMap(a);
  EXPECT_EQ(small->getLength(), 0xD900);
  for (const Case& c : merged) {
    // Only codes with a single value are compared here; cleared codes and the one with two values
    // are passed over.
    if (c.values.size() == 1) EXPECT_EQ(valuesOf(small, c.code), c.values) << std::hex << c.code;
  }
  small->release();
  b->release();
  a->release();

  // Korean told from a value far past a stretch of unused codes, and kana there likewise.
  for (auto [value, korean] : {std::pair{0xAC00u, true}, std::pair{0x3042u, false}}) {
    // Code 9000 lies far from 41, so a scan that gave up at the first unused stretch would miss
    // the value that decides.
    ToUnicodeMap* far = toUnicodeFromText("1 beginbfchar <0041> <0041> endbfchar 1 beginbfchar <9000> <" +
                                          std::string(value == 0xAC00u ? "AC00" : "3042") + "> endbfchar");
    EXPECT_EQ(far->looksKorean(), korean);
    far->release();
  }
}

TEST(ToUnicodeMapTest, LooksKorean) {
  // One Hangul value is enough, even after kana, and the halfwidth form FFA1 counts too. Kana or
  // bopomofo without Hangul is not Korean, and an empty map counts as Korean. 1AC00 passes because
  // it is cut to AC00.
  struct Case {
    std::vector<unsigned> values;
    bool korean;
  } cases[] = {
      {{0x41, 0xAC00}, true},
      {{0x41, 0x42, 0x3042}, false},
      {{}, true},
      {{0x3042, 0x41, 0xD55C}, true},
      {{0xFFA1}, true},
      {{0x3105}, false},
      {{0x1AC00}, true},  // only the low 16 bits count
  };
  for (const Case& c : cases) {
    ToUnicodeMap* map = new ToUnicodeMap(nullptr, c.values.data(), (int)c.values.size(), nullptr, 0, 0);
    EXPECT_EQ(map->looksKorean(), c.korean);
    // Asked a second time because the answer must not change between calls.
    EXPECT_EQ(map->looksKorean(), c.korean);
    map->release();
  }
}

TEST(ToUnicodeMapTest, UseCMapOfCollectionsAndFiles) {
  ScratchDir dir;
  dir.write("Adobe-Korea1-UCS2", toUnicodeCMap("1 beginbfrange <0001> <0003> <AC00> endbfrange"));
  dir.write("Extra-UCS", toUnicodeCMap("1 beginbfchar <0010> <0058> endbfchar"));
  dir.write("Loop-A", toUnicodeCMap("/Loop-B usecmap 1 beginbfchar <0020> <0059> endbfchar"));
  dir.write("Loop-B", toUnicodeCMap("/Loop-A usecmap"));
  dir.write("Self-UCS2", toUnicodeCMap("/Self-UCS2 usecmap 1 beginbfchar <0021> <005A> endbfchar"));
  SettingsScope settings(dir.write("ovixrc", "toUnicodeDir \"" + dir.path() + "\"\n"));

  ErrorCapture errors;
  // The text is applied in order. Code 2 is set to 41 and then replaced by the collection's AC01,
  // while code 3 is set after usecmap and so keeps 42 instead of AC02. Extra-UCS adds code 10
  // without disturbing the others, and the missing name costs a message but does not stop the
  // reading.
  ToUnicodeMap* map = toUnicodeFromText(
      "1 beginbfchar <0002> <0041> endbfchar\n"
      "/Adobe-Korea1-UCS2 usecmap /Extra-UCS usecmap /Missing usecmap\n"
      "1 beginbfchar <0003> <0042> endbfchar");
  EXPECT_EQ(valuesOf(map, 1), (Values{0xAC00}));
  EXPECT_EQ(valuesOf(map, 2), (Values{0xAC01}));  // the collection map came later
  EXPECT_EQ(valuesOf(map, 3), (Values{0x42}));
  EXPECT_EQ(valuesOf(map, 0x10), (Values{0x58}));
  EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Couldn't find ToUnicode CMap file for 'Missing'"}));
  map->release();

  ByteString collection("Adobe-Korea1");
  // The settings find the file under the collection's name with -UCS2 appended, but the map is
  // named after the collection alone.
  ToUnicodeMap* fromSettings = settings->getToUnicodeFromFile(&collection);
  ASSERT_TRUE(fromSettings);
  EXPECT_EQ(fromSettings->getName()->compare("Adobe-Korea1"), 0);
  EXPECT_EQ(valuesOf(fromSettings, 3), (Values{0xAC02}));
  fromSettings->release();

  // Cycles through files and through collection maps stop at the depth limit.
  for (const char* useName : {"Loop-A", "Self-UCS2"}) {
    // The capture from above is still active and holds the message about the missing file, so it
    // is emptied before each loop case.
    errors.clear();
    ToUnicodeMap* loop = toUnicodeFromText(std::string("/") + useName + " usecmap");
    ASSERT_FALSE(errors.reports.empty()) << useName;
    // Only the last message is compared; others may come before it.
    EXPECT_EQ(errors.reports.back().text, "Too deeply nested usecmap in ToUnicode CMap");
    loop->release();
  }
}

TEST(ToUnicodeMapTest, CollectionAndUnicodeFiles) {
  ScratchDir dir;
  // The line position is the CID. The unreadable third line is reported but still takes its place,
  // so 0041 belongs to CID 3 and the length is 4.
  std::string cid = dir.write("korea.cid", "0000\n0020\nzz\n0041\n");
  std::string uni = dir.write("remap.u2u",
                              "0041 0061\n"
                              "FB01 0066 0069\n"
                              "zz 0041\n"
                              "0042 0062 qq 0063\n"
                              "0043\n"
                              "110000 0041\n"
                              "\n");
  std::string config =
      dir.write("ovixrc", "cidToUnicode Adobe-Korea1 \"" + cid + "\"\nunicodeToUnicode Batang \"" + uni +
                              "\"\nunicodeToUnicode Gulim \"" + uni + "\"\n");
  SettingsScope settings(config);
  // Placed after the settings and still catching all bad lines, which shows that the two files are
  // read when first asked for and not along with the configuration.
  ErrorCapture errors;

  ByteString collection("Adobe-Korea1");
  ToUnicodeMap* cidMap = settings->getToUnicodeFromFile(&collection);
  ASSERT_TRUE(cidMap);
  EXPECT_EQ(cidMap->getLength(), 4);
  EXPECT_EQ(valuesOf(cidMap, 1), (Values{0x20}));
  EXPECT_EQ(valuesOf(cidMap, 2), Values{});
  EXPECT_EQ(valuesOf(cidMap, 3), (Values{0x41}));
  ToUnicodeMap* again = settings->getToUnicodeFromFile(&collection);
  EXPECT_EQ(again, cidMap);  // from the cache
  again->release();
  cidMap->release();

  // The configured name Batang is found inside the longer font name, past the subset prefix and
  // before the style.
  ByteString font("ABCDEF+Batang-Bold");
  ToUnicodeMap* u2u = settings->getUnicodeToUnicode(&font);
  ASSERT_TRUE(u2u);
  EXPECT_EQ(valuesOf(u2u, 0x41), (Values{0x61}));
  EXPECT_EQ(valuesOf(u2u, 0xFB01), (Values{0x66, 0x69}));
  // The value read before the bad token is kept, and 0063 after it is lost.
  EXPECT_EQ(valuesOf(u2u, 0x42), (Values{0x62}));
  // The length is the highest accepted code plus one, FB01 + 1, so the refused code 110000 has not
  // enlarged the table.
  EXPECT_EQ(u2u->getLength(), 0xFB02);
  u2u->release();
  ByteString other("Times");
  EXPECT_EQ(settings->getUnicodeToUnicode(&other), nullptr);

  auto line = [&](int n) {
    return "Bad line (" + std::to_string(n) + ") in unicodeToUnicode file '" + uni + "'";
  };
  EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Bad line (3) in cidToUnicode file '" + cid + "'",
                                                      line(3), line(4), line(5), line(6), line(7)}));
}

// Each line of a collection's file is one CID's value, read as a hex number after optional
// white space and 0x; digits alone are the usual line, the others read as before.
TEST(ToUnicodeMapTest, CidToUnicodeLinesOfEverySpelling) {
  ScratchDir dir;
  ErrorCapture errors;
  // The lines end in CR LF, LF or CR alone, and CR LF must count as one ending, or all later CIDs
  // would shift. The last line has no ending and still counts.
  std::string path =
      dir.write("korea.cid", "41\r\n 0x42\n43zz\n\n12345678\r0000044\n123456789\nffffFFFF\n\t45\r" +
                                 std::string(70, '7') + "\n46");
  ByteString file(path.c_str()), collection("Adobe-Korea1");
  ToUnicodeMap* map = ToUnicodeMap::readCidToUnicodeFile(&file, &collection);
  ASSERT_TRUE(map);
  // Reading stops at the first character that is no hex digit, so 43zz gives 43. 123456789 does
  // not fit in 32 bits and is held at FFFFFFFF, as are the first 63 sevens. The empty fourth line
  // leaves CID 3 unmapped.
  const Values want[] = {{0x41},       {0x42},       {0x43}, {},           {0x12345678}, {0x44},
                         {0xFFFFFFFF}, {0xFFFFFFFF}, {0x45}, {0xFFFFFFFF}, {0x7777777},  {0x46}};
  // The 70 sevens are a line of 63 bytes and one of the rest.
  ASSERT_EQ(map->getLength(), (int)(sizeof want / sizeof want[0]));
  for (unsigned cid = 0; cid < sizeof want / sizeof want[0]; ++cid)
    EXPECT_EQ(valuesOf(map, cid), want[cid]) << cid;
  // Only the empty line is reported; trailing letters and numbers that are too large pass without
  // a message.
  EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Bad line (4) in cidToUnicode file '" + path + "'"}));
  map->release();
}
