/*
 * Feeds the Type 1 parser short hand-written headers and segmented binary forms, and checks the
 * name, font matrix and encoding it reports, with null or default values where an entry is absent.
 * Outside Windows, installed fonts are also parsed and compared with a dump that a Python script
 * prints. The make helper keeps the text it converts for the whole run, since the parser goes on
 * reading it; tests that call FontFileType1::make themselves hold the bytes in a local instead.
 */
#include "engine/content/fontfile/FontFileType1.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

#include "engine/content/fontfile/tables/BuiltinEncodings.h"
#include "tests/support/FontTestSupport.h"

namespace {
std::unique_ptr<FontFileType1> make(const std::string& text) {
  static std::vector<Bytes> keep;  // the parser reads the caller's bytes
  keep.emplace_back(text.begin(), text.end());
  return std::unique_ptr<FontFileType1>(FontFileType1::make(keep.back().data(), (int)keep.back().size()));
}

Bytes segment(int type, const std::string& data) {
  // Marker, type and a 4-byte length with the low byte first: 300 bytes give 2C 01 00 00. Type 1
  // is text and type 2 binary.
  Bytes b = {0x80, (unsigned char)type};
  uint32_t n = (uint32_t)data.size();
  for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(n >> (8 * i)));
  appendText(b, data);
  return b;
}
}  // namespace

TEST(FontFileType1, NameMatrixAndEncodingLines) {
  // The first lines end in CR LF, CR and LF in turn, and one line holds two puts. 8#101 is octal
  // for 65, and code 300 lies outside the 256 entries, so it has to be dropped.
  auto f = make(
      "%!PS-AdobeFont-1.0: Test 001\r\n"
      "/FontMatrix [0.002 0 0.0001 0.002 0 0] readonly def\r"
      "/FontName /Test-Bold def\n"
      "/Encoding 256 array\n"
      "0 1 255 {1 index exch /.notdef put} for\n"
      "dup 8#101 /A put dup 66 /B put\n"
      "  dup 300 /toolarge put\n"
      "dup 32 /space put\n"
      "readonly def\n"
      "dup 67 /C put\n");
  EXPECT_STREQ(f->getName(), "Test-Bold");
  const char* const* enc = f->getEncoding();
  ASSERT_TRUE(enc);
  EXPECT_STREQ(enc[65], "A");
  EXPECT_STREQ(enc[66], "B");
  EXPECT_STREQ(enc[32], "space");
  EXPECT_EQ(enc[67], nullptr);  // after the end of the encoding
  EXPECT_EQ(enc[0], nullptr);
  EXPECT_DOUBLE_EQ(f->getFontMatrix()[0], 0.002);
  EXPECT_DOUBLE_EQ(f->getFontMatrix()[2], 0.0001);
}

TEST(FontFileType1, StandardEncodingAndDefaults) {
  auto f = make("%!FontType1\n/FontName /Std def\n/Encoding StandardEncoding def\n");
  EXPECT_STREQ(f->getName(), "Std");
  // Compares pointers: the parser hands out the shared table itself, not a copy.
  EXPECT_EQ(f->getEncoding(), standardEncoding);
  EXPECT_DOUBLE_EQ(f->getFontMatrix()[0], 0.001);

  auto none = make("%!FontType1\n");
  EXPECT_EQ(none->getName(), nullptr);
  EXPECT_EQ(none->getEncoding(), nullptr);
}

TEST(FontFileType1, BinarySegmentsAreJoined) {
  // The name is split across two segments, so it reads as Segmented just when the 6-byte header
  // between them is removed.
  Bytes pfb = segment(1, "%!PS-AdobeFont-1.0\n/FontName /Seg");
  append(pfb, segment(1, "mented def\n/Encoding StandardEncoding def\n"));
  append(pfb, segment(2, std::string("\x01\x02\x03", 3)));
  // The end marker, type 3, carries no length.
  Bytes tail = {0x80, 0x03};
  append(pfb, tail);
  std::unique_ptr<FontFileType1> f(FontFileType1::make(pfb.data(), (int)pfb.size()));
  EXPECT_STREQ(f->getName(), "Segmented");
  EXPECT_EQ(f->getEncoding(), standardEncoding);

  // A segment whose length passes the end stops the joining.
  Bytes bad = segment(1, "/FontName /Short def\n");
  // Raises the low length byte from 21 to 255, far past the 27 bytes there are.
  bad[2] = 0xFF;
  std::unique_ptr<FontFileType1> g(FontFileType1::make(bad.data(), (int)bad.size()));
  EXPECT_EQ(g->getName(), nullptr);
}

TEST(FontFileType1, OnlyTheFirstHundredLinesAreRead) {
  std::string text = "%!FontType1\n";
  for (int i = 0; i < 120; ++i) text += "% filler\n";
  text += "/FontName /Late def\n";
  EXPECT_EQ(make(text)->getName(), nullptr);
}

#ifndef _WIN32
// Names and encodings equal what t1disasm shows of installed Type 1 fonts (text and
// binary forms).
TEST(FontFileType1, InstalledFontsEqualT1disasm) {
  std::string python = pythonWithFontTools();
  bool ok;
  runPeer("command -v t1disasm", &ok);
  if (!ok || python.empty()) GTEST_SKIP() << "t1utils or python3 missing";
  const char* fonts[] = {
      "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
      "/usr/share/fonts/type1/urw-base35/D050000L.t1",
      "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1",
      "/usr/share/fonts/X11/Type1/NimbusRoman-BoldItalic.pfb",
      "/usr/share/fonts/X11/Type1/D050000L.pfb",
  };
  int compared = 0;
  for (const char* c : fonts) {
    std::string path = installedFont(c);
    if (path.empty()) continue;
    SCOPED_TRACE(c);
    std::string dump = runPeer(python + " " + peerScript("t1_dump.py") + " '" + path + "'", &ok);
    ASSERT_TRUE(ok);
    Bytes bytes = readBytes(path);
    std::unique_ptr<FontFileType1> font(FontFileType1::make(bytes.data(), (int)bytes.size()));
    std::istringstream in(dump);
    std::string kind;
    std::map<int, std::string> peerEncoding;
    bool standard = false;
    std::string peerName;
    while (in >> kind) {
      if (kind == "name") {
        in >> peerName;
      } else if (kind == "encoding") {
        // The word after encoding is either standard, for the whole table, or a code followed by
        // its glyph name.
        std::string v;
        in >> v;
        if (v == "standard") {
          standard = true;
        } else {
          int code = atoi(v.c_str());
          in >> peerEncoding[code];
        }
      }
    }
    ASSERT_TRUE(font->getName());
    EXPECT_EQ(std::string(font->getName()), peerName);
    const char* const* enc = font->getEncoding();
    ASSERT_TRUE(enc);
    if (standard) {
      EXPECT_EQ(enc, standardEncoding);
    } else {
      for (int code = 0; code < 256; ++code) {
        // A null entry and a code missing from the dump both count as empty.
        std::string got = enc[code] ? enc[code] : "";
        std::string want = peerEncoding.count(code) ? peerEncoding[code] : "";
        EXPECT_EQ(got, want) << "code " << code;
      }
    }
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no Type 1 fonts installed";
}
#endif
