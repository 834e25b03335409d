#include "engine/content/fontfile/TrueTypeNameTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/FontTestSupport.h"
#include "engine/core/base/ByteString.h"

namespace {
struct NameRecord {
  int platform, encoding, language, nameId;
  std::string bytes;
};

Bytes nameTable(const std::vector<NameRecord>& records) {
  Bytes b;
  put16(b, 0);
  put16(b, (unsigned)records.size());
  put16(b, (unsigned)(6 + 12 * records.size()));
  unsigned offset = 0;
  for (const NameRecord& r : records) {
    put16(b, (unsigned)r.platform);
    put16(b, (unsigned)r.encoding);
    put16(b, (unsigned)r.language);
    put16(b, (unsigned)r.nameId);
    put16(b, (unsigned)r.bytes.size());
    put16(b, offset);
    offset += (unsigned)r.bytes.size();
  }
  for (const NameRecord& r : records) appendText(b, r.bytes);
  return b;
}

Bytes fontWithNames(const std::vector<NameRecord>& records) {
  std::vector<SfntTable> tables = basicTrueTypeTables(2);
  tables.push_back({"name", nameTable(records)});
  return buildSfnt(std::string("\0\1\0\0", 4), tables);
}

std::string nameStr(const ByteString* s) {
  return s ? std::string(s->data, (size_t)s->length) : std::string("(null)");
}

std::string utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += '\0';
    out += c;
  }
  return out;
}

// A collection of the fonts, their table offsets moved to where each font starts.
Bytes collection(const std::vector<Bytes>& fonts) {
  Bytes ttc;
  appendText(ttc, "ttcf");
  put32(ttc, 0x00010000);
  put32(ttc, (uint32_t)fonts.size());
  size_t directory = ttc.size();
  for (size_t i = 0; i < fonts.size(); ++i) put32(ttc, 0);
  for (size_t i = 0; i < fonts.size(); ++i) {
    Bytes font = fonts[i];
    size_t start = ttc.size();
    int n = (font[4] << 8) | font[5];
    for (int t = 0; t < n; ++t) {
      size_t e = 12 + 16 * t + 8;
      uint32_t off = ((uint32_t)font[e] << 24) | (font[e + 1] << 16) | (font[e + 2] << 8) | font[e + 3];
      set32(font, e, (uint32_t)(off + start));
    }
    set32(ttc, directory + 4 * i, (uint32_t)start);
    append(ttc, font);
  }
  return ttc;
}
}  // namespace

TEST(TrueTypeNameTable, PicksRecordsByTheirIds) {
  TestTempDir dir;
  writeBytes(dir.file("names.ttf"), fontWithNames({
                                        {3, 1, 0x409, 1, utf16("Sample Sans")},
                                        {1, 0, 0, 1, "Sample Mac"},
                                        {3, 1, 0x409, 6, ""},  // empty: never taken
                                        {3, 1, 0x409, 6, utf16("SampleSans-Bold")},
                                        {0, 3, 0, 4, utf16("U")},
                                    }));
  std::unique_ptr<TrueTypeNameTable> table(readTrueTypeNameTable(dir.file("names.ttf").c_str(), 0));
  ASSERT_TRUE(table);
  std::unique_ptr<ByteString> name(table->getName(3, 1, 0x409, 1));
  EXPECT_EQ(nameStr(name.get()), "\xFE\xFF" + utf16("Sample Sans"));
  name.reset(table->getName(1, 0, 0, 1));
  EXPECT_EQ(nameStr(name.get()), "Sample Mac");
  name.reset(table->getName(3, 1, 0x409, 6));
  EXPECT_EQ(nameStr(name.get()), "\xFE\xFF" + utf16("SampleSans-Bold"));
  name.reset(table->getName(0, 3, 0, 4));
  EXPECT_EQ(nameStr(name.get()), "\xFE\xFF" + utf16("U"));
  EXPECT_EQ(table->getName(3, 1, 0x412, 1), nullptr);  // no Korean record
  EXPECT_EQ(table->getName(3, 1, 0x409, 2), nullptr);
}

TEST(TrueTypeNameTable, CollectionFaces) {
  TestTempDir dir;
  std::vector<Bytes> fonts;
  for (const char* n : {"First", "Second", "Third"}) fonts.push_back(fontWithNames({{1, 0, 0, 1, n}}));
  writeBytes(dir.file("three.ttc"), collection(fonts));
  struct Case {
    int face;
    const char* name;
  } cases[] = {{0, "First"}, {1, "Second"}, {2, "Third"}, {3, "First"}, {-1, "First"}};
  for (const Case& c : cases) {
    std::unique_ptr<TrueTypeNameTable> table(readTrueTypeNameTable(dir.file("three.ttc").c_str(), c.face));
    ASSERT_TRUE(table) << c.face;
    std::unique_ptr<ByteString> name(table->getName(1, 0, 0, 1));
    EXPECT_EQ(nameStr(name.get()), c.name) << c.face;
  }
}

TEST(TrueTypeNameTable, DamagedTables) {
  TestTempDir dir;
  EXPECT_EQ(readTrueTypeNameTable(dir.file("missing.ttf").c_str(), 0), nullptr);
  writeBytes(dir.file("nonames.ttf"), buildSfnt(std::string("\0\1\0\0", 4), basicTrueTypeTables(2)));
  EXPECT_EQ(readTrueTypeNameTable(dir.file("nonames.ttf").c_str(), 0), nullptr);

  // A record pointing outside the table, and a count larger than the table holds.
  Bytes names = nameTable({{1, 0, 0, 1, "Name"}});
  Bytes outside = names;
  set16(outside, 6 + 10, 200);
  unsigned char* copy = (unsigned char*)malloc(outside.size());
  memcpy(copy, outside.data(), outside.size());
  TrueTypeNameTable table(copy, (int)outside.size());
  EXPECT_EQ(table.getName(1, 0, 0, 1), nullptr);
  Bytes counted = names;
  set16(counted, 2, 50);
  copy = (unsigned char*)malloc(counted.size());
  memcpy(copy, counted.data(), counted.size());
  TrueTypeNameTable tooMany(copy, (int)counted.size());
  EXPECT_EQ(tooMany.getName(1, 0, 0, 1), nullptr);

  // A 'name' entry that claims more bytes than the file has.
  std::vector<SfntTable> tables = basicTrueTypeTables(2);
  tables.push_back({"name", names});
  Bytes font = buildSfnt(std::string("\0\1\0\0", 4), tables);
  set32(font, 12 + 16 * 6 + 12, 0x7FFFFFF0);
  writeBytes(dir.file("long.ttf"), font);
  EXPECT_EQ(readTrueTypeNameTable(dir.file("long.ttf").c_str(), 0), nullptr);
}

TEST(TrueTypeNameTable, InstalledCollection) {
  REQUIRE_FONT(path, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  std::unique_ptr<TrueTypeNameTable> table(readTrueTypeNameTable(path.c_str(), 1));
  ASSERT_TRUE(table);
  std::unique_ptr<ByteString> ps(table->getName(3, 1, 0x409, 6));
  ASSERT_TRUE(ps);
  EXPECT_EQ(nameStr(ps.get()).rfind("\xFE\xFF" + utf16("NotoSansCJK"), 0), 0u);
}
