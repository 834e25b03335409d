/*
 * Checks how Unicode values become bytes, through maps driven by a function (UTF-8, UCS-2) and
 * maps driven by range tables (Latin1, ASCII7, Symbol, ZapfDingbats), then through the text
 * helpers that take a map or an encoding name. The map tests compare single values through mapped,
 * where a value without a mapping shows up as an empty string. The text helpers return ByteString
 * objects that the tests must free, which bytesOf does while copying out the bytes.
 */
#include "engine/content/cmap/UnicodeMap.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/cmap/UnicodeMapTables.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "tests/support/FontDictTestSupport.h"

namespace {

// Uses the returned count as the length, because the bytes may include zeros: 0x41 in UCS-2LE
// gives two bytes, 'A' and 0.
std::string mapped(const UnicodeMap& map, unsigned u) {
  char out[UnicodeMap::maxBytes];
  int n = map.mapUnicode(u, out);
  return std::string(out, (size_t)n);
}

// Both ends of a range are inclusive, so a range ending at 0x7E may be followed by one starting at
// 0x7F but not at 0x7E. A byteCount of 0 would make an entry look the same as a value that has no
// mapping.
void expectSortedAndDisjoint(const UnicodeMapRange* ranges, int count) {
  for (int i = 0; i < count; ++i) {
    EXPECT_LE(ranges[i].first, ranges[i].last) << i;
    EXPECT_GE(ranges[i].byteCount, 1u);
    if (i > 0) {
      EXPECT_GT(ranges[i].first, ranges[i - 1].last) << i;
    }
  }
}

}  // namespace

// Covers the edges of each encoding. UTF-8 writes a lone surrogate such as 0xD800 as three
// ordinary bytes and stops after 0x10FFFF. UCS-2 has only two bytes per value, so 0x1F600 gives
// nothing instead of a surrogate pair.
TEST(UnicodeMapTest, FunctionMaps) {
  UnicodeMap utf8("UTF-8", mapUnicodeToUTF8);
  UnicodeMap ucs2("UCS-2", mapUnicodeToUCS2);
  UnicodeMap ucs2le("UCS-2LE", mapUnicodeToUCS2LE);
  struct Case {
    const UnicodeMap* map;
    unsigned u;
    std::string bytes;
  } cases[] = {
      {&utf8, 0x41, "A"},
      {&utf8, 0xE9, "\xC3\xA9"},
      {&utf8, 0x20AC, "\xE2\x82\xAC"},
      {&utf8, 0xD800, "\xED\xA0\x80"},
      {&utf8, 0x1F600, "\xF0\x9F\x98\x80"},
      {&utf8, 0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {&utf8, 0x110000, ""},
      {&ucs2, 0x20AC, std::string("\x20\xAC", 2)},
      {&ucs2, 0x1F600, ""},
      {&ucs2le, 0x20AC, std::string("\xAC\x20", 2)},
      {&ucs2le, 0x41, std::string("A\0", 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mapped(*c.map, c.u), c.bytes) << c.map->getKind() << " " << std::hex << c.u;
  }
  // Both values need two bytes, so a one-byte buffer must give a count of 0, not a cut-off
  // sequence.
  char small[1];
  EXPECT_EQ(mapUnicodeToUTF8(0xE9, small, 1), 0);
  EXPECT_EQ(mapUnicodeToUCS2(0x41, small, 1), 0);
}

// A table may spell a value out in several bytes when the encoding has no single code for it:
// 0xFB03 becomes "ffi" and 0x2122 becomes "TM". ASCII7 also drops accents, so 0xE9 becomes "e". A
// value outside the ranges, such as 0x4E00, gives no bytes.
TEST(UnicodeMapTest, RangeTablesMapAndSpellOut) {
  UnicodeMap latin1("Latin1", latin1UnicodeRanges, latin1UnicodeRangeCount);
  UnicodeMap ascii7("ASCII7", ascii7UnicodeRanges, ascii7UnicodeRangeCount);
  struct Case {
    const UnicodeMap* map;
    unsigned u;
    std::string bytes;
  } cases[] = {
      {&latin1, 0x41, "A"},     {&latin1, 0xE9, "\xE9"},  {&latin1, 0x80, ""},     {&latin1, 0xFB03, "ffi"},
      {&latin1, 0xFB01, "fi"},  {&latin1, 0x2026, "..."}, {&latin1, 0x2122, "TM"}, {&latin1, 0x2014, "-"},
      {&latin1, 0x4E00, ""},    {&ascii7, 0xE9, "e"},     {&ascii7, 0xC6, "AE"},   {&ascii7, 0xDF, "ss"},
      {&ascii7, 0xFB03, "ffi"}, {&ascii7, 0x2026, "..."}, {&ascii7, 0xA9, "(C)"},  {&ascii7, 0xFFFF, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mapped(*c.map, c.u), c.bytes) << std::hex << c.u;
  }
  expectSortedAndDisjoint(latin1UnicodeRanges, latin1UnicodeRangeCount);
  expectSortedAndDisjoint(ascii7UnicodeRanges, ascii7UnicodeRangeCount);
  expectSortedAndDisjoint(symbolUnicodeRanges, symbolUnicodeRangeCount);
  expectSortedAndDisjoint(zapfDingbatsUnicodeRanges, zapfDingbatsUnicodeRangeCount);
}

// The expected bytes are codes in the font's own encoding, not ASCII text, so Greek alpha comes
// out as the byte for "a".
TEST(UnicodeMapTest, SymbolicFontEncodings) {
  UnicodeMap symbol("Symbol", symbolUnicodeRanges, symbolUnicodeRangeCount);
  UnicodeMap dingbats("ZapfDingbats", zapfDingbatsUnicodeRanges, zapfDingbatsUnicodeRangeCount);
  EXPECT_EQ(mapped(symbol, 0x03B1), "a");     // alpha
  EXPECT_EQ(mapped(symbol, 0x0391), "A");     // Alpha
  EXPECT_EQ(mapped(symbol, 0x2200), "\x22");  // universal
  EXPECT_EQ(mapped(symbol, 0x0020), " ");
  EXPECT_EQ(mapped(symbol, 0x0041), "");        // Latin A has no Symbol glyph
  EXPECT_EQ(mapped(dingbats, 0x2701), "\x21");  // a1
  EXPECT_EQ(mapped(dingbats, 0x260E), "%");     // a4
  EXPECT_EQ(mapped(dingbats, 0x2713), "\x33");  // check mark
}

// The count starts at 1, goes to 2 with addRef and back to 1 with the first release, so the map
// must still work at that point.
TEST(UnicodeMapTest, ReferenceCountDeletesAtZero) {
  UnicodeMap* map = new UnicodeMap("UTF-8", mapUnicodeToUTF8);
  map->addRef();
  map->release();
  EXPECT_EQ(mapped(*map, 0x41), "A");
  map->release();  // deleted here; the sanitizer builds check that nothing leaks
}

namespace {
// Takes ownership of the string, which must not be used after the call.
std::string bytesOf(ByteString* s) {
  std::string out(s->data, (size_t)s->length);
  delete s;
  return out;
}
}  // namespace

// With a null target the helpers return a new string. With a target they append to it and return
// the same object, so it is freed once, through target.
TEST(UnicodeMapTest, WideTextAndPdfTextInAMapsEncoding) {
  UnicodeMap utf8("UTF-8", mapUnicodeToUTF8);
  const wchar_t units[] = {L'A', 0xE9, 0xD55C};
  EXPECT_EQ(bytesOf(unicodeToEncoding(&utf8, units, 3, nullptr)), "A\xC3\xA9\xED\x95\x9C");
  ByteString* target = new ByteString("x");
  EXPECT_EQ(unicodeToEncoding(&utf8, units, 1, target), target);
  EXPECT_EQ(bytesOf(target), "xA");

  // The lengths are explicit because the UTF-16 literals contain zero bytes. In the five-byte case
  // the mark takes two bytes and 41 00 makes one unit, which leaves a lone 42.
  struct Case {
    std::string text;
    std::string utf8;
  } cases[] = {
      {std::string("\xFE\xFF\x00\x41\xAC\x00", 6), "A\xEA\xB0\x80"},  // big-endian
      {std::string("\xFF\xFE\x41\x00\x42", 5), "A"},                  // little-endian, odd byte dropped
      {"a\x80", "a\xE2\x80\xA2"},                                     // PDFDocEncoding: bullet
  };
  for (const Case& c : cases) {
    ByteString text(c.text.data(), (int)c.text.size());
    EXPECT_EQ(bytesOf(pdfTextToEncoding(&utf8, &text, nullptr)), c.utf8) << c.text;
  }
}

// Every resident map's name gives its bytes, with the mark that lets a reader tell UTF-16 and
// UTF-8 apart; a name no map has chooses as no name does.
TEST(UnicodeMapTest, PdfTextStringsInEveryResidentEncoding) {
  fonttest::ConfiguredSettings settings("");
  // The UTF-8 literal is split after its mark because a hex escape takes every hex digit that
  // follows, so "\xBFA" would be read as one escape. With a null name, U+AC00 does not fit
  // PDFDocEncoding and becomes marked big-endian UTF-16, while "Ab" under an unknown name stays
  // one byte per letter.
  struct Case {
    const char* encoding;
    std::wstring text;
    std::string bytes;
  } cases[] = {
      {"PDFDOC", L"Ab\u2022", "Ab\x80"},
      {"UCS-2", L"A\uAC00", std::string("\xFE\xFF\x00\x41\xAC\x00", 6)},
      {"UCS-2LE", L"A\uAC00", std::string("\xFF\xFE\x41\x00\x00\xAC", 6)},
      {"UTF-8", L"A\u00E9",
       "\xEF\xBB\xBF"
       "A\xC3\xA9"},
      {"Latin1", L"A\u00E9", "A\xE9"},
      {"ASCII7", L"A\u2026", "A..."},
      {"Symbol", L"\u03B1", "a"},
      {"ZapfDingbats", L"\u2701", "!"},
      {"Bogus", L"Ab", "Ab"},
      {nullptr, L"\uAC00", std::string("\xFE\xFF\xAC\x00", 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytesOf(makePdfTextString(c.text.c_str(), c.encoding)), c.bytes)
        << (c.encoding ? c.encoding : "null");
  }
  // What a text string reads back as: the UTF-16 marks both ways.
  ByteString* little = makePdfTextString(L"A\uAC00", "UCS-2LE");
  // The mark is not counted, so two units come back. Reading the bytes in the wrong order would
  // give 0x00AC for the second one.
  wchar_t back[4] = {};
  EXPECT_EQ(pdfTextToWide(little, back, 4), 2);
  EXPECT_EQ(back[1], (wchar_t)0xAC00);
  delete little;
}
