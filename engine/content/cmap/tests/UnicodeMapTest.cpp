#include "engine/content/cmap/UnicodeMap.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/cmap/UnicodeMapTables.h"

namespace {

std::string mapped(const UnicodeMap& map, unsigned u) {
  char out[UnicodeMap::maxBytes];
  int n = map.mapUnicode(u, out);
  return std::string(out, (size_t)n);
}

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
  char small[1];
  EXPECT_EQ(mapUnicodeToUTF8(0xE9, small, 1), 0);
  EXPECT_EQ(mapUnicodeToUCS2(0x41, small, 1), 0);
}

TEST(UnicodeMapTest, RangeTablesMapAndSpellOut) {
  UnicodeMap latin1("Latin1", latin1UnicodeRanges, latin1UnicodeRangeCount);
  UnicodeMap ascii7("ASCII7", ascii7UnicodeRanges, ascii7UnicodeRangeCount);
  struct Case {
    const UnicodeMap* map;
    unsigned u;
    std::string bytes;
  } cases[] = {
      {&latin1, 0x41, "A"},
      {&latin1, 0xE9, "\xE9"},
      {&latin1, 0x80, ""},
      {&latin1, 0xFB03, "ffi"},
      {&latin1, 0xFB01, "fi"},
      {&latin1, 0x2026, "..."},
      {&latin1, 0x2122, "TM"},
      {&latin1, 0x2014, "-"},
      {&latin1, 0x4E00, ""},
      {&ascii7, 0xE9, "e"},
      {&ascii7, 0xC6, "AE"},
      {&ascii7, 0xDF, "ss"},
      {&ascii7, 0xFB03, "ffi"},
      {&ascii7, 0x2026, "..."},
      {&ascii7, 0xA9, "(C)"},
      {&ascii7, 0xFFFF, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mapped(*c.map, c.u), c.bytes) << std::hex << c.u;
  }
  expectSortedAndDisjoint(latin1UnicodeRanges, latin1UnicodeRangeCount);
  expectSortedAndDisjoint(ascii7UnicodeRanges, ascii7UnicodeRangeCount);
  expectSortedAndDisjoint(symbolUnicodeRanges, symbolUnicodeRangeCount);
  expectSortedAndDisjoint(zapfDingbatsUnicodeRanges, zapfDingbatsUnicodeRangeCount);
}

TEST(UnicodeMapTest, SymbolicFontEncodings) {
  UnicodeMap symbol("Symbol", symbolUnicodeRanges, symbolUnicodeRangeCount);
  UnicodeMap dingbats("ZapfDingbats", zapfDingbatsUnicodeRanges, zapfDingbatsUnicodeRangeCount);
  EXPECT_EQ(mapped(symbol, 0x03B1), "a");      // alpha
  EXPECT_EQ(mapped(symbol, 0x0391), "A");      // Alpha
  EXPECT_EQ(mapped(symbol, 0x2200), "\x22");   // universal
  EXPECT_EQ(mapped(symbol, 0x0020), " ");
  EXPECT_EQ(mapped(symbol, 0x0041), "");       // Latin A has no Symbol glyph
  EXPECT_EQ(mapped(dingbats, 0x2701), "\x21");  // a1
  EXPECT_EQ(mapped(dingbats, 0x260E), "%");  // a4
  EXPECT_EQ(mapped(dingbats, 0x2713), "\x33");  // check mark
}

TEST(UnicodeMapTest, ReferenceCountDeletesAtZero) {
  UnicodeMap* map = new UnicodeMap("UTF-8", mapUnicodeToUTF8);
  map->addRef();
  map->release();
  EXPECT_EQ(mapped(*map, 0x41), "A");
  map->release();  // deleted here; the sanitizer builds check that nothing leaks
}
