// The compact form of CMaps and the parsed copies of installed CMap and CID-to-Unicode files
// kept in the engine's cache folder: a kept copy gives the same map as the text, and a
// damaged or stale one is never taken.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/cmap/PdfCMap.h"
#include "engine/content/cmap/PdfCMapCache.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/ParsedFileCache.h"
#include "tests/support/ContentTestSupport.h"

using testsupport::ErrorCapture;
using testsupport::ScratchDir;
using testsupport::SettingsScope;

namespace {

PdfCMap* parsedText(const std::string& text) {
  PdfCMap* cmap = new PdfCMap(new ByteString("Adobe-Korea1"), new ByteString("Test"));
  const char* p = text.c_str();
  cmap->parseText(nullptr, readTextChar, &p);
  return cmap;
}

// Every one- and two-byte code and a spread of three- and four-byte ones, each as CID, code
// and length, as text to compare two maps by.
std::string answersOf(const PdfCMap* cmap) {
  std::string out;
  auto ask = [&](const char* bytes, int n) {
    unsigned code;
    int used;
    unsigned cid = cmap->getCID(bytes, n, &code, &used);
    out += std::to_string(cid) + "/" + std::to_string(code) + "/" + std::to_string(used) + " ";
  };
  for (unsigned c = 0; c < 0x10000; ++c) {
    char b[2] = {(char)(c >> 8), (char)c};
    ask(b + 1, 1);
    ask(b, 2);
  }
  for (unsigned c = 0; c < 0x1000000; c += 0x10101) {
    char b[4] = {(char)(c >> 16), (char)(c >> 8), (char)c, (char)(c >> 4)};
    ask(b, 3);
    ask(b, 4);
  }
  out += "w" + std::to_string(cmap->getWMode()) + " s" + std::to_string(cmap->getSupplement()) +
         (cmap->isIdentity() ? " identity" : "");
  return out;
}

std::string cmapText(const std::string& body) {
  return "%!PS-Adobe-3.0 Resource-CMap\n/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n" +
         body + "\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// A CMap file large enough to be kept: runs of two-byte codes, some single codes between.
std::string bigBody(unsigned firstCID) {
  std::string body = "/Supplement 2 def\n";
  char line[64];
  for (int block = 0; block < 10; ++block) {
    body += "100 begincidrange\n";
    for (int i = 0; i < 100; ++i) {
      unsigned high = 0x81 + (unsigned)block * 12 + (unsigned)i / 10, low = 0x20 + (unsigned)(i % 10) * 20;
      snprintf(line, sizeof line, "<%02x%02x> <%02x%02x> %u\n", high, low, high, low + 12,
               firstCID + (unsigned)(block * 1000 + i * 13));
      body += line;
    }
    body += "endcidrange\n";
  }
  body += "2 begincidchar\n<41> 7\n<ff> 9\nendcidchar\n";
  return body;
}

// The engine's cache folder is the scratch folder while the object lives.
struct CacheFolderScope {
  explicit CacheFolderScope(const ScratchDir& dir) { setTempDir(dir.path().c_str()); }
  ~CacheFolderScope() { tempDirPath[0] = '\0'; }
};

// The CMap as a fresh in-memory cache loads it (so that only the cache folder is shared).
PdfCMap* loadWithFreshCache(const char* name) {
  PdfCMapCache cache;
  ByteString collection("Adobe-Korea1"), cMapName(name);
  return PdfCMap::load(&cache, &collection, &cMapName);
}

}  // namespace

TEST(PdfCMapCompactTest, CompactFormRebuildsTheSameMap) {
  ErrorCapture errors;
  const char* cases[] = {
      "1 begincidrange\n<8140> <817e> 633\nendcidrange\n",
      // One- and two-byte codes, runs that break in the middle, an unset hole between.
      "2 begincidrange\n<20> <7e> 1\n<a1a1> <a1fe> 100\nendcidrange\n3 begincidchar\n<a1b0> 5\n<a1b1> "
      "6\n<a1d0> "
      "0\nendcidchar\n",
      // Three- and four-byte codes, CIDs near the top of their range.
      "2 begincidrange\n<8fa1a1> <8fa1fe> 4294967200\n<d800dc00> <d800dcff> 70000\nendcidrange\n",
      "/WMode 1 def\n/Supplement 6 def\n1 begincidchar\n<0041> 65\nendcidchar\n",
      "",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    PdfCMap* parsed = parsedText(text);
    std::string form = parsed->compactForm();
    PdfCMap* rebuilt = PdfCMap::fromCompactForm(new ByteString("Adobe-Korea1"), new ByteString("Test"), form);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->compactForm(), form);
    EXPECT_EQ(answersOf(rebuilt), answersOf(parsed));
    EXPECT_EQ(rebuilt->getVectorCount(), parsed->getVectorCount());
    rebuilt->release();
    parsed->release();
  }
}

TEST(PdfCMapCompactTest, DamagedCompactFormsAreRefused) {
  ErrorCapture errors;
  PdfCMap* parsed =
      parsedText("1 begincidrange\n<8140> <817e> 633\nendcidrange\n1 begincidchar\n<41> 3\nendcidchar\n");
  const std::string good = parsed->compactForm();
  parsed->release();
  // identity, mode, supplement; the root: 2 records; a run at 0x41; a branch at 0x81 whose node
  // has one run of 63 codes from 0x40.
  const std::string head = std::string("\0\0\0\0\0\0\0\0\0", 9);
  ASSERT_EQ(good, head + std::string("\x02\x00"
                                     "\x00\x41\x00\x01\x03\x00\x00\x00"
                                     "\x01\x81"
                                     "\x01\x00"
                                     "\x00\x40\x3e\x01\x79\x02\x00\x00",
                                     22));
  auto run = [](int first, int count, int isSet) {
    return std::string("\x00", 1) + (char)first + (char)(count - 1) + (char)isSet +
           std::string("\x05\0\0\0", 4);
  };
  auto node = [](int records, const std::string& body) {
    return std::string(1, (char)records) + '\0' + body;
  };
  auto branch = [](int byte) { return std::string("\x01", 1) + (char)byte; };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"identity flag 2", "\x02" + good.substr(1)},
      {"a byte more", good + '\0'},
      {"run past byte 255", head + node(1, run(250, 7, 1))},
      {"records out of order", head + node(2, run(0x50, 1, 1) + run(0x40, 1, 1))},
      {"overlapping runs", head + node(2, run(0x40, 4, 1) + run(0x43, 1, 1))},
      {"a branch inside a run", head + node(2, run(0x40, 4, 1) + branch(0x42) + node(0, ""))},
      {"unknown record kind", head + node(1, std::string("\x07\x40", 2))},
      {"isSet of 2", head + node(1, run(0x40, 1, 2))},
      {"more than 256 records", head + std::string("\x01\x01", 2)},
      {"codes of five bytes",
       head +
           node(1, branch(1) + node(1, branch(2) + node(1, branch(3) + node(1, branch(4) + node(0, "")))))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PdfCMap::fromCompactForm(new ByteString("A"), new ByteString("B"), c.bytes), nullptr);
  }
  // Every cut of the good form is refused too.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(PdfCMap::fromCompactForm(new ByteString("A"), new ByteString("B"), good.substr(0, n)), nullptr);
  }
  // Four-byte codes are the deepest allowed.
  std::string deepest =
      head + node(1, branch(1) + node(1, branch(2) + node(1, branch(3) + node(1, run(4, 1, 1)))));
  PdfCMap* deep = PdfCMap::fromCompactForm(new ByteString("A"), new ByteString("B"), deepest);
  ASSERT_NE(deep, nullptr);
  unsigned code;
  int used;
  EXPECT_EQ(deep->getCID("\x01\x02\x03\x04", 4, &code, &used), 5u);
  deep->release();
}

TEST(PdfCMapCompactTest, InstalledCMapIsKeptAndFollowsItsFiles) {
  ErrorCapture errors;
  ScratchDir dir;
  CacheFolderScope folder(dir);
  SettingsScope settings(dir.write("ovixrc", "cMapDir Adobe-Korea1 \"" + dir.path() + "\"\n"));
  dir.write("Big-H", cmapText(bigBody(1000)));
  // The vertical CMap is small itself: its kept copy depends on the horizontal one's file.
  dir.write("Big-V", cmapText("/WMode 1 def\n/Big-H usecmap\n1 begincidchar\n<8120> 5\nendcidchar\n"));

  PdfCMap* textH = loadWithFreshCache("Big-H");
  PdfCMap* textV = loadWithFreshCache("Big-V");
  ASSERT_NE(textH, nullptr);
  ASSERT_NE(textV, nullptr);
  std::string entryV = ParsedFileCache::entryFile("cmap", dir.path("Big-V"));
  std::vector<ParsedFileCache::Source> sources;
  std::string payload;
  ASSERT_TRUE(ParsedFileCache::read(entryV, &sources, &payload));
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].path, dir.path("Big-V"));
  EXPECT_EQ(sources[1].path, dir.path("Big-H"));
  EXPECT_EQ(payload, textV->compactForm());

  PdfCMap* keptV = loadWithFreshCache("Big-V");
  EXPECT_EQ(answersOf(keptV), answersOf(textV));
  keptV->release();

  // A kept copy is what a later load takes: an entry holding another map for the same files
  // answers with that map.
  ParsedFileCache::write(entryV, sources, textH->compactForm());
  PdfCMap* other = loadWithFreshCache("Big-V");
  EXPECT_EQ(answersOf(other), answersOf(textH));
  other->release();

  // Damaged entries are passed over for the text.
  std::string good = ParsedFileCache::encode(sources, textV->compactForm());
  std::string flipped = good;
  flipped[flipped.size() - 3] ^= 0x40;
  std::string badForm = ParsedFileCache::encode(sources, textV->compactForm() + "x");
  for (const std::string& bytes : {good.substr(0, good.size() / 2), flipped, badForm, std::string("junk")}) {
    dir.write(std::filesystem::u8path(entryV).filename().string(), bytes);
    PdfCMap* again = loadWithFreshCache("Big-V");
    EXPECT_EQ(answersOf(again), answersOf(textV));
    again->release();
  }

  // A change of the used file alone (another size) makes the vertical CMap's copy stale.
  dir.write("Big-H", cmapText(bigBody(5000) + "%longer\n"));
  PdfCMap* changedV = loadWithFreshCache("Big-V");
  unsigned code;
  int used;
  EXPECT_EQ(textV->getCID("\x81\x34", 2, &code, &used), 1013u);
  EXPECT_EQ(changedV->getCID("\x81\x34", 2, &code, &used), 5013u);
  changedV->release();
  textH->release();
  textV->release();
}

TEST(PdfCMapCompactTest, CidToUnicodeTableIsKeptAndDamagedCopiesArePassedOver) {
  ErrorCapture errors;
  ScratchDir dir;
  CacheFolderScope folder(dir);
  std::string text;
  char line[16];
  for (unsigned cid = 0; cid < 4000; ++cid) {
    snprintf(line, sizeof line, "%04x\n", cid % 7 ? 0xAC00 + cid : 0);
    text += line;
  }
  std::string file = dir.write("Adobe-Korea1.cid", text);
  ByteString path(file.c_str()), collection("Adobe-Korea1");
  auto valuesOf = [&]() {
    std::string out;
    ToUnicodeMap* map = ToUnicodeMap::readCidToUnicodeFile(&path, &collection);
    unsigned u[4];
    for (unsigned cid = 0; cid < 4100; ++cid) {
      int n = map->mapToUnicode(cid, u, 4);
      out += std::to_string(n ? u[0] : 0) + " ";
    }
    map->release();
    return out;
  };
  const std::string expected = valuesOf();
  ASSERT_NE(expected.find("44033 "), std::string::npos);
  std::string entry = ParsedFileCache::entryFile("cid2u", file);
  std::vector<ParsedFileCache::Source> sources;
  std::string payload;
  ASSERT_TRUE(ParsedFileCache::read(entry, &sources, &payload));
  EXPECT_EQ(payload.size(), 4000 * sizeof(unsigned));
  EXPECT_EQ(valuesOf(), expected);

  // Another table for the same file is taken (the copy is used), a payload of a size that is
  // no table or an entry of two sources is not.
  std::vector<unsigned> other(10, 0x41);
  ParsedFileCache::write(entry, sources,
                         std::string((const char*)other.data(), other.size() * sizeof(unsigned)));
  EXPECT_EQ(valuesOf().substr(0, 6), "65 65 ");
  std::vector<ParsedFileCache::Source> two = {sources[0], sources[0]};
  for (const std::string& bytes :
       {ParsedFileCache::encode(sources, payload + "x"), ParsedFileCache::encode(two, payload)}) {
    dir.write(std::filesystem::u8path(entry).filename().string(), bytes);
    EXPECT_EQ(valuesOf(), expected);
  }
}
