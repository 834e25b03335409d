/*
 * Checks how codes of one to four bytes become CIDs, from CMap text in memory, from files in a
 * scratch folder and from the identity names that need no file. Text cases go through fromText()
 * and are probed with lookup(), which gathers the CID, the code value and the bytes used for one
 * comparison. File cases write their CMaps, point the settings at the folder and mostly ask the
 * settings, so file search, usecmap and the cache take part. A SettingsScope has to exist before a
 * file is asked for, and an ErrorCapture before the parse whose messages it compares. CMaps are
 * reference counted, and a test gives back what it received with release().
 */
#include "engine/content/cmap/PdfCMap.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/cmap/PdfCMapCache.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "tests/support/ContentTestSupport.h"
#include "engine/core/base/ByteString.h"

using testsupport::ErrorCapture;
using testsupport::ScratchDir;
using testsupport::SettingsScope;

namespace {

// One answer of getCID(). An unmapped code has cid 0, and used then tells the cases apart: 2 means
// the first byte is a lead byte whose second byte has no CID, 1 means that a single byte was
// taken.
struct Lookup {
  unsigned cid;
  unsigned code;
  int used;
  bool operator==(const Lookup& o) const { return cid == o.cid && code == o.code && used == o.used; }
};

// Lets a failed comparison print the three numbers. The stream is put back to decimal after the
// code, or used and later output would appear in hex.
std::ostream& operator<<(std::ostream& os, const Lookup& l) {
  return os << "{cid " << l.cid << ", code 0x" << std::hex << l.code << std::dec << ", used " << l.used
            << "}";
}

// The fields start unset, so this relies on getCID() writing both code and used even when nothing
// is mapped.
Lookup lookup(const PdfCMap* cmap, const std::string& bytes) {
  Lookup l;
  l.cid = cmap->getCID(bytes.data(), (int)bytes.size(), &l.code, &l.used);
  return l;
}

// Parses text with no cache, passing null in its place, and hands the caller the reference to
// release. The reader moves p forward up to the terminating NUL. Callers pass temporary strings,
// so the CMap must not refer to the text once this returns.
PdfCMap* fromText(const std::string& text) {
  PdfCMap* cmap = new PdfCMap(new ByteString("Adobe-Korea1"), new ByteString("Test"));
  const char* p = text.c_str();
  cmap->parseText(nullptr, readTextChar, &p);
  return cmap;
}

// Wraps body in the PostScript frame of a real CMap file, so the parser also has to pass over
// tokens that mean nothing to it. The Supplement of 2 set here is what the middle dot test reads
// back.
std::string cmapFile(const std::string& body) {
  return "%!PS-Adobe-3.0 Resource-CMap\n/CIDInit /ProcSet findresource begin\n"
         "12 dict begin\nbegincmap\n/CIDSystemInfo 3 dict dup begin\n"
         "  /Registry (Adobe) def\n  /Ordering (Korea1) def\n  /Supplement 2 def\nend def\n" +
         body + "\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// Settings whose "Adobe-Korea1" CMap folder is the scratch folder.
std::string configWithCMapDir(const ScratchDir& dir) {
  return dir.write("ovixrc", "cMapDir Adobe-Korea1 \"" + dir.path() + "\"\n");
}

}  // namespace

// The last byte counts up from the start of the range: 0x7E - 0x40 = 62, so 817E gives 633 + 62 =
// 695. 817F is past the range but still uses two bytes because 81 is a lead byte. A lone 81, or a
// byte that leads nothing, uses one byte and answers 0.
TEST(PdfCMapTest, RangeMapsLastByteAndShortCodesAnswerZero) {
  ErrorCapture errors;
  PdfCMap* cmap = fromText("1 begincidrange\n<8140> <817e> 633\nendcidrange\n");
  EXPECT_EQ(lookup(cmap, "\x81\x40"), (Lookup{633, 0x8140, 2}));
  EXPECT_EQ(lookup(cmap, "\x81\x7e"), (Lookup{695, 0x817E, 2}));
  EXPECT_EQ(lookup(cmap, "\x81\x7f"), (Lookup{0, 0x817F, 2}));
  EXPECT_EQ(lookup(cmap, "\x81"), (Lookup{0, 0x81, 1}));
  EXPECT_EQ(lookup(cmap, "A"), (Lookup{0, 0x41, 1}));
  EXPECT_EQ(cmap->getWMode(), 0);
  EXPECT_TRUE(errors.reports.empty());
  cmap->release();
}

// The order of the three blocks matters. The range silently drops the CID that <20> had, as 20
// must now lead two-byte codes. The later attempt to give <20> a CID again is refused with a
// message, so the two-byte codes survive; 20FF is 100 + 255 = 355.
TEST(PdfCMapTest, ARangeTurnsAOneByteCodeIntoALeadByte) {
  ErrorCapture errors;
  PdfCMap* cmap = fromText(
      "1 begincidchar <20> 1 endcidchar\n"
      "1 begincidrange <2000> <20ff> 100 endcidrange\n"
      "1 begincidchar <20> 5 endcidchar\n");
  EXPECT_EQ(lookup(cmap, std::string("\x20\x00", 2)), (Lookup{100, 0x2000, 2}));
  EXPECT_EQ(lookup(cmap, "\x20\xff"), (Lookup{355, 0x20FF, 2}));
  EXPECT_EQ(lookup(cmap, "\x20"), (Lookup{0, 0x20, 1}));
  EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Invalid CID (20 - 20 [1 bytes]) in CMap"}));
  EXPECT_EQ(errors.reports[0].category, 1);
  cmap->release();
}

// The keys are picked up before and after the entry blocks, so a reader that stops at the first
// block or at its end would fail one of the two texts.
TEST(PdfCMapTest, WritingModeAndSupplementAnywhereInTheText) {
  for (const char* text :
       {"/WMode 1 def 1 begincidchar <41> 7 endcidchar", "1 begincidchar <41> 7 endcidchar /WMode 1 def"}) {
    PdfCMap* cmap = fromText(std::string(text) + " /Supplement 6 def");
    EXPECT_EQ(cmap->getWMode(), 1) << text;
    EXPECT_EQ(cmap->getSupplement(), 6) << text;
    EXPECT_EQ(lookup(cmap, "A").cid, 7u) << text;
    cmap->release();
  }
}

TEST(PdfCMapTest, BadEntriesAreReportedAndSkipped) {
  // A probe of {0, 0x01, 1} shows that nothing was stored: 01 never became a lead byte, so the
  // lookup takes a single byte. The number before a block keyword does not limit it, as "1
  // begincidrange" with two entries still reads the second one after the first was refused.
  struct Case {
    const char* text;
    std::vector<std::string> messages;
    Lookup probe;  // looked up as the two bytes 01 02
  } cases[] = {
      // Odd digit counts, bad digits, codes longer than 4 bytes.
      {"3 begincidchar <123> 5 <zz> 6 <0102030405> 7 endcidchar",
       {"Illegal entry in cidchar block in CMap", "Illegal entry in cidchar block in CMap",
        "Illegal entry in cidchar block in CMap"},
       {0, 0x01, 1}},
      {"1 begincidchar <0102> endcidchar", {"Illegal entry in cidchar block in CMap"}, {0, 0x01, 1}},
      {"1 begincidrange <0102030405> <01020304ff> 9 <0102> <0102> 8 endcidrange",
       {"Illegal entry in cidrange block in CMap"},
       {8, 0x0102, 2}},
      // Mismatched lengths are left out without a message.
      {"1 begincidrange <0102> <010203> 9 <0102> <01ff> 4 endcidrange", {}, {4, 0x0102, 2}},
      {"1 begincidrange <0102> <0102> endcidrange",
       {"Illegal entry in cidrange block in CMap"},
       {0, 0x01, 1}},
      // A comment that holds a block keyword starts no block.
      {"% 1 begincidchar\n<0102> 3 1 begincidchar <0102> 4 endcidchar", {}, {4, 0x0102, 2}},
  };
  // The capture is made anew for each text, so messages of one case are not counted in the next.
  for (const Case& c : cases) {
    ErrorCapture errors;
    PdfCMap* cmap = fromText(c.text);
    EXPECT_EQ(errors.texts(), c.messages) << c.text;
    EXPECT_EQ(lookup(cmap, "\x01\x02"), c.probe) << c.text;
    cmap->release();
  }
}

// Entries read alike however the tokens are spelled: plain lines are read straight from the
// bytes, other spellings token by token, and both give the same CIDs.
TEST(PdfCMapTest, EntriesReadAlikeWhateverTheirSpelling) {
  // Odd spellings are read leniently: 7x counts as 7, and a number too large for an int is held at
  // 0x7FFFFFFF. In the range cases 0102 lies 2 above 0100, hence 20 + 2 = 22.
  struct Case {
    const char* text;
    Lookup probe;  // looked up as the two bytes 01 02
  } cases[] = {
      {"1 begincidchar\n<0102> 7\nendcidchar", {7, 0x0102, 2}},
      {"1 begincidchar <0102>\t7\rendcidchar", {7, 0x0102, 2}},
      {"1 begincidchar <01 02> 7 endcidchar", {7, 0x0102, 2}},
      {"1 begincidchar <0102>7 endcidchar", {7, 0x0102, 2}},
      {"1 begincidchar <0102> 7% a note\nendcidchar", {7, 0x0102, 2}},
      {"1 begincidchar <0102> 0007 endcidchar", {7, 0x0102, 2}},
      {"1 begincidchar <0102> +7 endcidchar", {7, 0x0102, 2}},
      {"1 begincidchar <0102> 7x endcidchar", {7, 0x0102, 2}},
      {"1 begincidchar <0102> 123456789 endcidchar", {123456789, 0x0102, 2}},
      {"1 begincidchar <0102> 99999999999 endcidchar", {0x7FFFFFFF, 0x0102, 2}},
      {"1 begincidchar <0102> 7", {7, 0x0102, 2}},  // the text ends after the CID
      {"1 begincidrange <0100> <01ff> 20 endcidrange", {22, 0x0102, 2}},
      {"1 begincidrange <0100><01FF>20 endcidrange", {22, 0x0102, 2}},
      {"1 begincidrange\r\n<0100>  <01ff>\t\t20\r\nendcidrange", {22, 0x0102, 2}},
      {"1 begincidrange <0100> <01zz> 20 endcidrange", {20, 0x0100, 2}},  // the high code reads as 01
      {"2 begincidchar <0102> 7 <0102> 8 endcidchar", {8, 0x0102, 2}},
  };
  for (const Case& c : cases) {
    PdfCMap* cmap = fromText(c.text);
    // One case expects the code 0100, so its own bytes are looked up instead of 01 02. The length
    // is given because the second byte is zero.
    Lookup probe =
        lookup(cmap, c.probe.code == 0x0100 ? std::string("\x01\x00", 2) : std::string("\x01\x02"));
    EXPECT_EQ(probe, c.probe) << c.text;
    cmap->release();
  }

  // Many plain entries, which cross the boundaries of the blocks a source hands over at
  // every offset: each reads as written, from a text and from a file.
  std::string text = "600 begincidchar\n";
  // Entry i has the code <01d0>, or <0001d0> when i divides by 3, where d is the last digit of i,
  // and the CID 37 * i. Codes of two lengths and CIDs of one to five digits keep shifting where an
  // entry falls. Entry 591, for example, is <000110> with CID 21867.
  for (int i = 0; i < 600; ++i)
    text += "<" + std::string(i % 3 ? "01" : "0001") + (char)('0' + i % 10) + "0> " + std::to_string(i * 37) +
            "\n";
  text += "endcidchar\n";
  ScratchDir dir;
  SettingsScope settings(configWithCMapDir(dir));
  dir.write("Many", text);
  ByteString collection("Adobe-Korea1"), name("Many");
  // Loaded directly, with null for the cache, so the file is really read here.
  PdfCMap* fromFile = PdfCMap::load(nullptr, &collection, &name);
  ASSERT_TRUE(fromFile);
  PdfCMap* fromString = fromText(text);
  for (PdfCMap* cmap : {fromString, fromFile}) {
    for (int i = 590; i < 600; ++i) {
      // Later entries of a code replace earlier ones: the last ten cover each code once.
      std::string code = i % 3 ? std::string("\x01") + (char)((i % 10) * 16)
                               : std::string("\x00\x01", 2) + (char)((i % 10) * 16);
      EXPECT_EQ(lookup(cmap, code).cid, (unsigned)(i * 37)) << i;
    }
  }
  fromFile->release();
  fromString->release();
}

// Each of the 20000 entries has its own first three bytes and so needs its own table for the last
// byte, which is more than the cap allows. The count must stop exactly at the cap, and the many
// refused entries together give one message.
TEST(PdfCMapTest, NodeCapStopsHostileTrees) {
  ErrorCapture errors;
  std::string text = "20000 begincidchar\n";
  char entry[32];
  for (int i = 0; i < 20000; ++i) {
    // The counter fills the upper three bytes and the last byte is 00, so entry 1 is <00000100>.
    // It comes early, well before the cap, and the check at the end expects it to be still there.
    snprintf(entry, sizeof(entry), "<%06x00> 1\n", i);
    text += entry;
  }
  text += "endcidchar\n";
  PdfCMap* cmap = fromText(text);
  EXPECT_EQ(cmap->getVectorCount(), PdfCMap::maxVectors);
  EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Too many multi-byte codes in CMap"}));
  EXPECT_EQ(lookup(cmap, std::string("\x00\x00\x01\x00", 4)).cid, 1u);
  cmap->release();
}

// The folder holds no files of these names, so the mappings have to be built in. Codes are two
// bytes wide and are their own CIDs, and only the name ending in V sets the writing mode to 1.
TEST(PdfCMapTest, IdentityNamesWithoutAFile) {
  ScratchDir dir;
  SettingsScope settings(configWithCMapDir(dir));
  ByteString collection("Adobe-Korea1");
  for (const char* name : {"Identity", "Identity-H", "Identity-V"}) {
    ByteString cMapName(name);
    PdfCMap* cmap = settings->getCMap(&collection, &cMapName);
    ASSERT_TRUE(cmap) << name;
    EXPECT_TRUE(cmap->isIdentity());
    EXPECT_EQ(cmap->getWMode(), std::string(name) == "Identity-V" ? 1 : 0) << name;
    // Three bytes: the first two are one code, the last byte alone answers 0.
    EXPECT_EQ(lookup(cmap, "\x01\x02\x03"), (Lookup{0x0102, 0x0102, 2}));
    EXPECT_EQ(lookup(cmap, "\x03"), (Lookup{0, 0x03, 1}));
    cmap->release();
  }
  // The capture starts after the identity names, so the list compared below belongs to the missing
  // file alone. Asked directly, the settings give one message and null.
  ErrorCapture errors;
  ByteString missing("NoSuch-H");
  EXPECT_EQ(settings->getCMap(&collection, &missing), nullptr);
  EXPECT_EQ(errors.texts(),
            (std::vector<std::string>{"Couldn't find 'NoSuch-H' CMap file for 'Adobe-Korea1' collection"}));
}

// Code 00B7 is the middle dot, and CID 104 is filled in for it where a Unicode-based Korean CMap
// leaves it out. The UTF-8 file needs it under the bytes C2 B7. The UTF-16 file maps the dot to
// 100 itself, and that value must stay. KSC-H gets no repair, so its dot answers 0.
TEST(PdfCMapTest, KoreanMiddleDotRepair) {
  ScratchDir dir;
  dir.write("UniKS-UCS2-H", cmapFile("1 begincidrange <0020> <007e> 1 endcidrange"));
  dir.write("UniKS-UTF8-V", cmapFile("1 begincidrange <20> <7e> 1 endcidrange"));
  dir.write("UniKS-UTF16-H", cmapFile("1 begincidrange <0020> <007e> 1 endcidrange\n"
                                      "1 begincidchar <00b7> 100 endcidchar"));
  dir.write("KSC-H", cmapFile("1 begincidrange <0020> <007e> 1 endcidrange"));
  SettingsScope settings(configWithCMapDir(dir));
  ByteString collection("Adobe-Korea1");
  const std::string twoByteA("\x00\x41", 2);
  struct Case {
    const char* name;
    std::string dot;
    unsigned cid;
    std::string a;
  } cases[] = {
      {"UniKS-UCS2-H", std::string("\x00\xb7", 2), 104, twoByteA},
      {"UniKS-UTF8-V", "\xc2\xb7", 104, "A"},
      {"UniKS-UTF16-H", std::string("\x00\xb7", 2), 100, twoByteA},
      {"KSC-H", std::string("\x00\xb7", 2), 0, twoByteA},
  };
  for (const Case& c : cases) {
    ByteString name(c.name);
    PdfCMap* cmap = settings->getCMap(&collection, &name);
    ASSERT_TRUE(cmap) << c.name;
    EXPECT_EQ(lookup(cmap, c.dot).cid, c.cid) << c.name;
    // The letter A checks that the repair left the file's own range alone: 0x41 - 0x20 + 1 = 34 in
    // all four files.
    EXPECT_EQ(lookup(cmap, c.a).cid, 34u) << c.name;
    EXPECT_EQ(cmap->getSupplement(), 2);
    cmap->release();
  }
}

TEST(PdfCMapTest, UseCMapTakesOverTheOtherMapping) {
  ScratchDir dir;
  // The base makes 81 a lead byte and maps 8141 to 11. The derived file replaces that one CID by
  // 500, keeps the neighbours, and has its one-byte <81> refused, as it would hide the whole
  // range.
  dir.write("Base-H", cmapFile("1 begincidrange <8140> <81ff> 10 endcidrange\n"
                               "1 begincidchar <20> 1 endcidchar"));
  dir.write("Derived-V", cmapFile("/Base-H usecmap\n/WMode 1 def\n"
                                  "1 begincidchar <8141> 500 endcidchar\n"
                                  "1 begincidchar <81> 9 endcidchar"));
  // A one-byte code on top of the two-byte identity: 41 now answers by itself with one byte, while
  // a pair such as 12 34 still falls through to the identity CID 0x1234.
  dir.write("OnIdentity", cmapFile("/Identity-H usecmap 1 begincidchar <41> 3 endcidchar"));
  SettingsScope settings(configWithCMapDir(dir));
  ByteString collection("Adobe-Korea1");
  ByteString derivedName("Derived-V");
  ErrorCapture errors;
  PdfCMap* derived = settings->getCMap(&collection, &derivedName);
  ASSERT_TRUE(derived);
  // The writing mode is the derived file's own; the base says nothing about it.
  EXPECT_EQ(derived->getWMode(), 1);
  EXPECT_EQ(lookup(derived, "\x81\x40").cid, 10u);
  EXPECT_EQ(lookup(derived, "\x81\x41").cid, 500u);
  EXPECT_EQ(lookup(derived, "\x20").cid, 1u);
  EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Invalid CID (81 - 81 [1 bytes]) in CMap"}));
  derived->release();

  ByteString onIdentityName("OnIdentity");
  PdfCMap* onIdentity = settings->getCMap(&collection, &onIdentityName);
  ASSERT_TRUE(onIdentity);
  EXPECT_TRUE(onIdentity->isIdentity());
  EXPECT_EQ(lookup(onIdentity, "A").cid, 3u);
  EXPECT_EQ(lookup(onIdentity, "\x12\x34").cid, 0x1234u);
  onIdentity->release();
}

// A file that names itself, or two that name each other, would load forever without the limit. The
// outer CMap still comes out usable with its own entry: A is 2 in Self-H, and B is 3 in Ping-H.
// Unwinding from the limit must give a single message, not one for each level.
TEST(PdfCMapTest, UseCMapCyclesStopAtTheDepthLimit) {
  ScratchDir dir;
  dir.write("Self-H", cmapFile("/Self-H usecmap 1 begincidchar <41> 2 endcidchar"));
  dir.write("Ping-H", cmapFile("/Pong-H usecmap 1 begincidchar <42> 3 endcidchar"));
  dir.write("Pong-H", cmapFile("/Ping-H usecmap 1 begincidchar <43> 4 endcidchar"));
  SettingsScope settings(configWithCMapDir(dir));
  ByteString collection("Adobe-Korea1");
  for (const char* name : {"Self-H", "Ping-H"}) {
    ErrorCapture errors;
    ByteString cMapName(name);
    PdfCMap* cmap = settings->getCMap(&collection, &cMapName);
    ASSERT_TRUE(cmap) << name;
    EXPECT_EQ(lookup(cmap, "A").cid, name[0] == 'S' ? 2u : 0u);
    EXPECT_EQ(lookup(cmap, "B").cid, name[0] == 'P' ? 3u : 0u);
    ASSERT_EQ(errors.reports.size(), 1u) << name;
    // Only the phrase is searched for, so the rest of the message may vary.
    EXPECT_NE(errors.reports[0].text.find("Too deeply nested usecmap"), std::string::npos);
    cmap->release();
  }
}

// Five CMaps are loaded through a cache of four slots with the newest in front, which leaves E, D,
// C, B and drops A. Asking for C again has to return the cached object and reorder the slots to C,
// E, D, B.
TEST(PdfCMapTest, CacheKeepsFourAndMovesHitsToTheFront) {
  ScratchDir dir;
  const char* names[] = {"A-H", "B-H", "C-H", "D-H", "E-H"};
  for (const char* name : names) {
    dir.write(name, cmapFile("1 begincidchar <41> 1 endcidchar"));
  }
  SettingsScope settings(configWithCMapDir(dir));
  ByteString collection("Adobe-Korea1");
  PdfCMap* first = nullptr;
  for (const char* name : names) {
    ByteString cMapName(name);
    PdfCMap* cmap = settings->getCMap(&collection, &cMapName);
    ASSERT_TRUE(cmap);
    // Holding on to the first CMap also keeps its address from being reused, so the pointer
    // comparison with the slots below is meaningful.
    if (!first) {
      first = cmap;  // our reference keeps it alive after the cache lets it go
    } else {
      // Only the test's reference goes; the cache holds its own, which keeps the CMap in its slot.
      cmap->release();
    }
  }
  PdfCMapCache* cache = settings->cMapCache;
  auto slotName = [&](int i) { return std::string(cache->getSlot(i)->getCMapName()->data); };
  EXPECT_EQ(slotName(0), "E-H");
  EXPECT_EQ(slotName(3), "B-H");
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(cache->getSlot(i), first);
  }
  ByteString cName("C-H");
  PdfCMap* c = settings->getCMap(&collection, &cName);
  // The same pointer shows a hit, not a second load of the file. Only the entries that stood in
  // front of C move back, so B stays last.
  EXPECT_EQ(c, cache->getSlot(0));
  EXPECT_EQ(slotName(1), "E-H");
  EXPECT_EQ(slotName(2), "D-H");
  EXPECT_EQ(slotName(3), "B-H");
  c->release();
  first->release();
}
