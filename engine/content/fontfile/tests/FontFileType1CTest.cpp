/*
 * Checks the CFF parser in two ways. Small programs built in memory have known names, charsets,
 * encodings and CID maps, and they go through parseType1C, which keeps their bytes alive. Outside
 * Windows, CFF data from installed OpenType fonts and from Ghostscript output is also parsed, and
 * compareWithCffLib holds each result against a text dump from a Python script. Those peer tests
 * skip when their tools are absent, so a run without them covers just the built programs.
 */
#include "engine/content/fontfile/FontFileType1C.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <sstream>

#include "engine/content/fontfile/FontFileTrueType.h"
#include "tests/support/FontTestSupport.h"
#include "engine/core/base/ByteString.h"

namespace {
// The parser reads the caller's bytes: the tests keep every program alive to the end.
std::unique_ptr<FontFileType1C> parseType1C(const Bytes& bytes) {
  // A list does not move its elements when it grows, so the data pointers given to earlier parsers
  // stay valid.
  static std::list<Bytes> keep;
  keep.push_back(bytes);
  return std::unique_ptr<FontFileType1C>(FontFileType1C::make(keep.back().data(), (int)keep.back().size()));
}

std::string nameOf(const FontFileType1C& f) {
  return std::string(f.getName()->data, (size_t)f.getName()->length);
}
}  // namespace

TEST(FontFileType1C, NameKeyedCharsetAndEncoding) {
  CffSpec spec;
  spec.name = "Small";
  spec.strings = {"custom"};
  // Entry i belongs to glyph i + 1, as glyph 0 is implied; three entries therefore make four
  // glyphs. SIDs 0 to 390 are the standard strings, so 391 is the first one in spec.strings.
  spec.charset = {34, 391, 35};  // A, custom, B
  spec.codes = {65, 200, 66};
  auto f = parseType1C(buildCff(spec));
  ASSERT_TRUE(f);
  EXPECT_EQ(nameOf(*f), "Small");
  EXPECT_FALSE(f->isCIDKeyed());
  EXPECT_EQ(f->getGlyphCount(), 4);
  const char* const* enc = f->getEncoding();
  ASSERT_TRUE(enc);
  EXPECT_STREQ(enc[65], "A");
  EXPECT_STREQ(enc[200], "custom");
  EXPECT_STREQ(enc[66], "B");
  EXPECT_EQ(enc[67], nullptr);
  // Starts away from 0 to show that the call resets the count even when it returns null.
  int count = 5;
  EXPECT_EQ(f->getCidToGidMap(&count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(FontFileType1C, StrayLeadingByteIsSkipped) {
  CffSpec spec;
  spec.charset = {34};
  spec.codes = {65};
  Bytes cff = buildCff(spec);
  // Offsets in a CFF program count from its header, so the parser must take the header's place,
  // now byte 1, as their base.
  cff.insert(cff.begin(), '\n');
  auto f = parseType1C(cff);
  ASSERT_TRUE(f);
  EXPECT_STREQ(f->getEncoding()[65], "A");
}

TEST(FontFileType1C, CidToGidMap) {
  CffSpec spec;
  spec.cidKeyed = true;
  spec.charset = {1, 2, 700, 5};
  spec.fdSelect = {0, 0, 0, 0, 0};
  auto f = parseType1C(buildCff(spec));
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->isCIDKeyed());
  EXPECT_EQ(f->getEncoding(), nullptr);
  int count = 0;
  int* map = f->getCidToGidMap(&count);
  ASSERT_TRUE(map);
  // The map is indexed by CID and runs to the highest one, 700, hence 701 entries. CID 700 is the
  // third charset entry and so glyph 3; a CID without a glyph, such as 3, gives 0.
  EXPECT_EQ(count, 701);
  EXPECT_EQ(map[700], 3);
  EXPECT_EQ(map[5], 4);
  EXPECT_EQ(map[1], 1);
  EXPECT_EQ(map[3], 0);
  // The caller owns the map and must release it with free, not delete[].
  free(map);
}

TEST(FontFileType1C, DamagedProgramsFail) {
  CffSpec spec;
  spec.charset = {34, 35};
  spec.codes = {65, 66};
  Bytes good = buildCff(spec);
  // Without this check the failures below could come from a program that does not parse even when
  // whole.
  ASSERT_TRUE(parseType1C(good));
  for (size_t cut : {(size_t)0, (size_t)3, (size_t)10, good.size() / 2, good.size() - 3}) {
    Bytes bytes(good.begin(), good.begin() + cut);
    EXPECT_FALSE(parseType1C(bytes)) << "cut at " << cut;
  }
  Bytes badOffSize = good;
  // The 4-byte header and the 2-byte count come first, so the offset size is byte 6; CFF allows 1
  // to 4.
  badOffSize[6] = 9;  // Name INDEX offset size
  EXPECT_FALSE(parseType1C(badOffSize));
}

TEST(FontFileType1C, RealOperandsAndBuiltinTables) {
  // A Top DICT with a real operand in front, the ISOAdobe charset and the Standard
  // encoding (offsets 0), and the CharStrings at the end.
  Bytes top;
  // Operand 30 starts a real number packed in nibbles: 1, point, 5, end, which reads as 1.5.
  top.push_back(30);
  top.push_back(0x1a);  // 1.
  top.push_back(0x5f);  // 5 end
  top.push_back(0x0c);
  top.push_back(0x02);  // ItalicAngle-ish operator: no effect
  Bytes header = {1, 0, 4, 1};
  Bytes name = cffIndex({Bytes{'R'}});
  Bytes strings = cffIndex({});
  Bytes gsubrs = cffIndex({});
  Bytes charStrings = cffIndex({Bytes{14}, Bytes{14}, Bytes{14}});
  Bytes topWithOffset = top;
  // The offset must be known before it is written. Its operand takes 5 bytes and the operator 1,
  // and these 6 are added to the size of an INDEX measured without them.
  int charStringsAt = (int)(header.size() + name.size() + cffIndex({topWithOffset}).size() + 6 +
                            strings.size() + gsubrs.size());
  cffInt(topWithOffset, charStringsAt);
  topWithOffset.push_back(17);
  Bytes out = header;
  append(out, name);
  append(out, cffIndex({topWithOffset}));
  append(out, strings);
  append(out, gsubrs);
  ASSERT_EQ((int)out.size(), charStringsAt);
  append(out, charStrings);
  auto f = parseType1C(out);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->getGlyphCount(), 3);
  EXPECT_EQ(f->getCharset()[1], 1);  // ISOAdobe: glyph 1 is "space"
  EXPECT_STREQ(f->getEncoding()[0x41], "A");
  // Standard encoding has quoteright where ASCII has the straight quote, so this tells the two
  // apart.
  EXPECT_STREQ(f->getEncoding()[0x27], "quoteright");
  // Type 2 charstrings use bias 107 for fewer than 1240 subroutines; here there are none.
  EXPECT_EQ(f->getGlobalSubrBias(), 107);
}

#ifndef _WIN32
namespace {
// Compares the parser's view of a CFF program with fontTools' cffLib.
void compareWithCffLib(const FontFileType1C& font, const std::string& dump) {
  // The dump is read word by word: a keyword, then one value, or a number and a value for charset
  // and encoding. Line breaks carry no meaning, so each value has to be a single word.
  std::istringstream in(dump);
  std::string kind;
  std::map<int, std::string> peerCharset;
  std::map<int, std::string> peerEncoding;
  std::string peerName;
  int peerCid = -1;
  int peerGlyphs = -1;
  while (in >> kind) {
    if (kind == "name") {
      in >> peerName;
    } else if (kind == "cid") {
      in >> peerCid;
    } else if (kind == "glyphs") {
      in >> peerGlyphs;
    } else if (kind == "charset") {
      int gid;
      std::string v;
      in >> gid >> v;
      peerCharset[gid] = v;
    } else if (kind == "encoding") {
      int code;
      std::string v;
      in >> code >> v;
      peerEncoding[code] = v;
    }
  }
  ASSERT_EQ(nameOf(font), peerName);
  ASSERT_EQ(font.isCIDKeyed(), peerCid == 1);
  ASSERT_EQ(font.getGlyphCount(), peerGlyphs);
  char text[256];
  for (int gid = 0; gid < font.getGlyphCount(); ++gid) {
    if (font.isCIDKeyed()) {
      // In a CID-keyed font the charset holds CIDs, compared as numbers; otherwise it holds string
      // ids that getString turns into names.
      ASSERT_EQ(std::to_string(font.getCharset()[gid]), peerCharset[gid]) << "glyph " << gid;
    } else {
      ASSERT_TRUE(font.getString(font.getCharset()[gid], text));
      ASSERT_EQ(std::string(text), peerCharset[gid]) << "glyph " << gid;
    }
  }
  if (font.isCIDKeyed()) {
    int count = 0;
    int* map = font.getCidToGidMap(&count);
    std::map<int, int> expected;
    // peerCharset is ordered by glyph, so when two glyphs share a CID the lower one is kept:
    // glyphs 3 and 7 both with CID 20 give 3.
    for (auto& [gid, cid] : peerCharset) {
      int c = atoi(cid.c_str());
      if (!expected.count(c)) expected[c] = gid;
    }
    ASSERT_EQ(count, expected.rbegin()->first + 1);
    for (int cid = 0; cid < count; ++cid) {
      int want = expected.count(cid) ? expected[cid] : 0;
      ASSERT_EQ(map[cid], want) << "cid " << cid;
    }
    free(map);
  } else if (!peerEncoding.empty()) {
    const char* const* enc = font.getEncoding();
    ASSERT_TRUE(enc);
    for (int code = 0; code < 256; ++code) {
      std::string got = enc[code] ? enc[code] : "";
      std::string want = peerEncoding.count(code) ? peerEncoding[code] : "";
      if (got == ".notdef") got = "";
      EXPECT_EQ(got, want) << "code " << code;
    }
  }
}
}  // namespace

// The CFF tables of installed OpenType fonts (name-keyed URW fonts, CID-keyed Noto CJK).
TEST(FontFileType1C, OpenTypeCffTablesEqualCffLib) {
  std::string python = pythonWithFontTools();
  if (python.empty()) GTEST_SKIP() << "python3-fonttools not installed";
  struct Case {
    const char* path;
    int face;
  } cases[] = {
      {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", 0},
      {"/usr/share/fonts/opentype/urw-base35/D050000L.otf", 0},
      {"/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf", 0},
      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
  };
  int compared = 0;
  for (const Case& c : cases) {
    std::string path = installedFont(c.path);
    if (path.empty()) continue;
    SCOPED_TRACE(c.path);
    std::unique_ptr<FontFileTrueType> otf(FontFileTrueType::load(path.c_str(), c.face));
    ASSERT_TRUE(otf);
    const unsigned char* cff;
    int length;
    ASSERT_TRUE(otf->getCffBlock(&cff, &length));
    std::unique_ptr<FontFileType1C> font(FontFileType1C::make(cff, length));
    ASSERT_TRUE(font);
    bool ok;
    std::string dump = runPeer(
        python + " " + peerScript("cff_dump.py") + " sfnt '" + path + "' " + std::to_string(c.face), &ok);
    ASSERT_TRUE(ok);
    compareWithCffLib(*font, dump);
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no OpenType CFF fonts installed";
}

// FontFile3 streams as Ghostscript's pdfwrite embeds them (name-keyed subsets of URW
// Type 1 fonts with their own encodings, and a CID-keyed subset).
TEST(FontFileType1C, GhostscriptFontFile3EqualsCffLib) {
  std::string python = pythonWithFontTools();
  if (python.empty()) GTEST_SKIP() << "python3-fonttools not installed";
  bool ok;
  runPeer("gs --version && qpdf --version", &ok);
  if (!ok) GTEST_SKIP() << "Ghostscript or qpdf missing";
  TestTempDir dir;
  std::string list = runPeer(python + " " + peerScript("make_fontfile3.py") + " '" + dir.path() + "'", &ok);
  ASSERT_TRUE(ok) << "could not make FontFile3 streams";
  std::istringstream in(list);
  std::string file;
  int compared = 0;
  bool sawCid = false;
  while (std::getline(in, file)) {
    if (file.empty()) continue;
    SCOPED_TRACE(file);
    std::unique_ptr<FontFileType1C> font(FontFileType1C::load(file.c_str()));
    ASSERT_TRUE(font);
    sawCid |= font->isCIDKeyed();
    std::string dump = runPeer(python + " " + peerScript("cff_dump.py") + " cff '" + file + "'", &ok);
    ASSERT_TRUE(ok);
    compareWithCffLib(*font, dump);
    ++compared;
  }
  // Unlike the installed-font test, this one does not skip on an empty list: too few streams is a
  // failure.
  EXPECT_GE(compared, 3);
  if (installedFont("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc").size()) {
    EXPECT_TRUE(sawCid);
  }
}
#endif
