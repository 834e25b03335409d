// CMaps embedded in the document: the Encoding of a Type 0 font as a name or a CMap stream.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/cmap/PdfCMap.h"
#include "tests/support/ContentTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"

using testsupport::ErrorCapture;
using testsupport::ScratchDir;
using testsupport::SettingsScope;

namespace {

// A CMap stream object over text, which must outlive it; useCMap is a name, a stream object
// (taken over) or null for none.
PdfObject cmapStream(const std::string& text, const char* cMapName, PdfObject* useCMap) {
  // The dictionary is filled before the stream is made because the stream gets it on construction.
  // A null cMapName or useCMap leaves its key out, so the parser meets a stream without that
  // entry.
  PdfObject dict;
  dict.makeDict(nullptr);
  if (cMapName) {
    PdfObject name;
    name.makeName(cMapName);
    dict.getDict()->set("CMapName", &name);
  }
  if (useCMap) {
    dict.getDict()->set("UseCMap", useCMap);
  }
  PdfObject stream;
  stream.makeStream(new MemStream((char*)text.data(), 0, (int)text.size(), &dict));
  return stream;
}

// Looks up the first code in bytes. The length comes from the string, so a code with a zero byte
// must be built with an explicit size: the bare literal "\x00\x41" would arrive as an empty
// string.
unsigned cidOf(const PdfCMap* cmap, const std::string& bytes, int* used = nullptr) {
  unsigned code;
  int n;
  unsigned cid = cmap->getCID(bytes.data(), (int)bytes.size(), &code, &n);
  if (used) {
    *used = n;
  }
  return cid;
}

}  // namespace

TEST(PdfCMapStreamTest, StreamUsingAFileCMap) {
  ScratchDir dir;
  dir.write("UniKS-UCS2-H",
            "1 begincidrange <ac00> <acff> 1000 endcidrange\n"
            "1 begincidrange <0020> <007e> 1 endcidrange\n");
  // The settings must name the scratch folder for this collection before parse() runs, since the
  // UseCMap name is resolved to a file through them.
  SettingsScope settings(dir.write("ovixrc", "cMapDir Adobe-Korea1 \"" + dir.path() + "\"\n"));
  ByteString collection("Adobe-Korea1");

  // The used file has made AC a lead byte, so the one-byte <ac> is refused and reported, while
  // <ad00> is new and accepted. The message shows that the used CMap is in place before the
  // stream's own entries are read.
  std::string text = "1 begincidchar <ac> 7 endcidchar 1 begincidchar <ad00> 9 endcidchar";
  PdfObject use;
  use.makeName("UniKS-UCS2-H");
  PdfObject stream = cmapStream(text, "Custom-H", &use);
  ErrorCapture errors;
  PdfCMap* cmap = PdfCMap::parse(&collection, &stream);
  ASSERT_TRUE(cmap);
  EXPECT_EQ(cmap->getCMapName()->compare("Custom-H"), 0);
  // AC01 lies 1 above the start of the file's first range, hence 1000 + 1. The next check works
  // alike: 0x41 - 0x20 + 1 = 34.
  EXPECT_EQ(cidOf(cmap, "\xac\x01"), 1001u);
  EXPECT_EQ(cidOf(cmap, std::string("\x00\x41", 2)), 34u);
  EXPECT_EQ(cidOf(cmap, std::string("\xad\x00", 2)), 9u);
  EXPECT_EQ(cidOf(cmap, std::string("\x00\xb7", 2)), 104u);  // the used file CMap's repair
  EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Invalid CID (ac - ac [1 bytes]) in CMap"}));
  cmap->release();
  stream.release();
}

TEST(PdfCMapStreamTest, StreamsNamesAndOtherEncodings) {
  ScratchDir dir;
  SettingsScope settings(dir.write("ovixrc", ""));
  ByteString collection("Adobe-Japan1");

  // A stream without a name, using the vertical identity CMap.
  PdfObject use;
  use.makeName("Identity-V");
  std::string text = "1 begincidchar <0041> 5 endcidchar";
  PdfObject stream = cmapStream(text, nullptr, &use);
  PdfCMap* cmap = PdfCMap::parse(&collection, &stream);
  ASSERT_TRUE(cmap);
  EXPECT_EQ(cmap->getCMapName(), nullptr);
  // The identity property comes over from the used CMap, and the stream's own entry for 0041 wins
  // over it. The writing mode does not come over: Identity-V by itself reports 1, yet the check
  // below expects 0.
  EXPECT_TRUE(cmap->isIdentity());
  EXPECT_EQ(cidOf(cmap, std::string("\x00\x41", 2)), 5u);
  EXPECT_EQ(cidOf(cmap, "\x30\x42"), 0x3042u);  // left to the identity mapping
  EXPECT_EQ(cmap->getWMode(), 0);               // the stream's own text says nothing
  cmap->release();
  stream.release();

  // An empty message list stands for an encoding that must parse; a case with messages must yield
  // null.
  struct Case {
    PdfObject encoding;
    std::vector<std::string> messages;
  };
  std::vector<Case> cases(3);
  cases[0].encoding.makeName("Identity-H");
  cases[1].encoding.makeName("90ms-RKSJ-H");
  // Two messages come from two levels: the search for the file reports the first, and parse(),
  // left without a CMap, adds the second.
  cases[1].messages = {"Couldn't find '90ms-RKSJ-H' CMap file for 'Adobe-Japan1' collection",
                       "Unknown CMap '90ms-RKSJ-H' for character collection 'Adobe-Japan1'"};
  // An integer is neither a name nor a stream, so it is refused before a CMap is looked for.
  cases[2].encoding.makeInt(3);
  cases[2].messages = {"Invalid Encoding in Type 0 font"};
  for (Case& c : cases) {
    ErrorCapture errors;
    PdfCMap* result = PdfCMap::parse(&collection, &c.encoding);
    EXPECT_EQ(result != nullptr, c.messages.empty());
    EXPECT_EQ(errors.texts(), c.messages);
    if (result) {
      result->release();
    }
    // The encoding object still belongs to the test after parse(), whether that succeeded or not.
    c.encoding.release();
  }
}

TEST(PdfCMapStreamTest, UseCMapChainsStopAtTheDepthLimit) {
  ScratchDir dir;
  SettingsScope settings(dir.write("ovixrc", ""));
  ByteString collection("Adobe-Japan1");
  // Each stream uses the next; the innermost mapping lies beyond the limit.
  std::vector<std::unique_ptr<std::string>> texts;
  PdfObject next;
  next.makeNull();
  // The chain is longer than the limit, so its innermost streams cannot be reached. Level i maps
  // the one-byte code i to CID 100 + i, which makes the depth reached readable from the CIDs.
  const int chain = PdfCMap::maxNesting + 4;
  // Built from the inside out, because a stream needs the one it uses at hand. The last one made,
  // level 0, is the one parsed.
  for (int i = chain - 1; i >= 0; --i) {
    char entry[64];
    snprintf(entry, sizeof(entry), "1 begincidchar <%02x> %d endcidchar", i, 100 + i);
    // The strings live on the heap one by one, so growth of the vector does not move the bytes
    // that earlier streams still read.
    texts.emplace_back(new std::string(entry));
    PdfObject* use = next.isNull() ? nullptr : &next;
    PdfObject stream = cmapStream(*texts.back(), nullptr, use);
    next.release();
    next = stream;  // moved
  }
  ErrorCapture errors;
  PdfCMap* cmap = PdfCMap::parse(&collection, &next);
  ASSERT_TRUE(cmap);
  EXPECT_EQ(cidOf(cmap, std::string(1, '\0')), 100u);
  // Level 15 is the deepest one read, giving 100 + 15. Level 16 below is cut off, so its code
  // answers 0 while the outer levels stay usable.
  EXPECT_EQ(cidOf(cmap, "\x0f"), 115u);
  EXPECT_EQ(cidOf(cmap, "\x10"), 0u);
  ASSERT_FALSE(errors.reports.empty());
  EXPECT_EQ(errors.reports[0].text, "Too deeply nested UseCMap in CMap stream");
  cmap->release();
  next.release();
}

// Some makers write the code-to-CID map of a font with bfchar and bfrange blocks: their
// destinations are the CIDs (one per code, a start for a range, or a list for a range).
TEST(PdfCMapStreamTest, BfBlocksMapCodesToCids) {
  ScratchDir dir;
  SettingsScope settings(dir.write("ovixrc", ""));
  ByteString collection("Adobe-Identity");
  // The blocks mix good and flawed entries. The string (bad) is no CID, the list for 70 to 73 has
  // a name in third place and nothing for 73, and the range 80 to 7F runs backwards.
  std::string text =
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "3 beginbfchar <41> <0005> <42> <01F4> <43> (bad) endbfchar\n"
      "3 beginbfrange <60> <62> <0010> <70> <73> [<0020> <0030> /x] <80> <7F> <0040> endbfrange\n";
  PdfObject stream = cmapStream(text, "Custom", nullptr);
  ErrorCapture errors;
  PdfCMap* cmap = PdfCMap::parse(&collection, &stream);
  ASSERT_TRUE(cmap);
  // The codes are written as characters: "`" is 0x60, so 60 to 62 give 16, 17 and 18, and "c" just
  // past the range gives 0. "p" and "q" take 0x20 and 0x30 from the list, and "r" and "s" stay
  // unmapped.
  struct Case {
    const char* code;
    unsigned cid;
  } cases[] = {{"A", 5}, {"B", 500}, {"C", 0},  {"`", 16}, {"a", 17}, {"b", 18},
               {"c", 0}, {"p", 32},  {"q", 48}, {"r", 0},  {"s", 0},  {"\x80", 0}};
  for (const Case& c : cases) EXPECT_EQ(cidOf(cmap, c.code), c.cid) << c.code;
  // The bfrange block yields a single message although both its list and its last range are
  // flawed.
  EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Illegal entry in bfchar block in CMap",
                                                      "Illegal entry in bfrange block in CMap"}));
  cmap->release();
  stream.release();
}
