/*
 * Checks how a 'name' table is read, from a font file on disk or from a buffer already in memory.
 * The file tests build small fonts from listed records, write them to a temporary directory, load
 * the table of one face and ask it for strings by their ids. Null reports failure at both steps:
 * from the loader when there is no usable table, and from the lookup when no record can be
 * returned.
 */
#include "engine/content/fontfile/TrueTypeNameTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/FontTestSupport.h"
#include "engine/core/base/ByteString.h"

namespace {
Bytes fontWithNames(const std::vector<SfntNameRecord>& records) {
  std::vector<SfntTable> tables = basicTrueTypeTables(2);
  tables.push_back({"name", buildNameTable(records)});
  // The explicit length 4 is needed because the version tag starts with a zero byte, where a plain
  // C string would end.
  return buildSfnt(std::string("\0\1\0\0", 4), tables);
}

// A null name becomes "(null)", so it fails the comparison instead of being dereferenced. The
// explicit length keeps the zero bytes inside UTF-16 text.
std::string nameStr(const ByteString* s) {
  return s ? std::string(s->data, (size_t)s->length) : std::string("(null)");
}

}  // namespace

TEST(TrueTypeNameTable, PicksRecordsByTheirIds) {
  TestTempDir dir;
  writeBytes(dir.file("names.ttf"), fontWithNames({
                                        {3, 1, 0x409, 1, sfntUtf16("Sample Sans")},
                                        {1, 0, 0, 1, "Sample Mac"},
                                        {3, 1, 0x409, 6, ""},  // empty: never taken
                                        {3, 1, 0x409, 6, sfntUtf16("SampleSans-Bold")},
                                        {0, 3, 0, 4, sfntUtf16("U")},
                                    }));
  std::unique_ptr<TrueTypeNameTable> table(readTrueTypeNameTable(dir.file("names.ttf").c_str(), 0));
  ASSERT_TRUE(table);
  std::unique_ptr<ByteString> name(table->getName(3, 1, 0x409, 1));
  // Platforms 3 and 0 give UTF-16 with the byte order mark FE FF put in front; platform 1 gives
  // its bytes as stored.
  EXPECT_EQ(nameStr(name.get()), "\xFE\xFF" + sfntUtf16("Sample Sans"));
  name.reset(table->getName(1, 0, 0, 1));
  EXPECT_EQ(nameStr(name.get()), "Sample Mac");
  name.reset(table->getName(3, 1, 0x409, 6));
  EXPECT_EQ(nameStr(name.get()), "\xFE\xFF" + sfntUtf16("SampleSans-Bold"));
  name.reset(table->getName(0, 3, 0, 4));
  EXPECT_EQ(nameStr(name.get()), "\xFE\xFF" + sfntUtf16("U"));
  EXPECT_EQ(table->getName(3, 1, 0x412, 1), nullptr);  // no Korean record
  EXPECT_EQ(table->getName(3, 1, 0x409, 2), nullptr);
}

TEST(TrueTypeNameTable, CollectionFaces) {
  TestTempDir dir;
  std::vector<Bytes> fonts;
  for (const char* n : {"First", "Second", "Third"}) fonts.push_back(fontWithNames({{1, 0, 0, 1, n}}));
  writeBytes(dir.file("three.ttc"), buildCollection(fonts));
  // Face numbers outside the collection, here 3 and -1, fall back to the first face.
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
  Bytes names = buildNameTable({{1, 0, 0, 1, "Name"}});
  Bytes outside = names;
  // Records start at byte 6 and keep their string offset at byte 10, so the offset becomes 200
  // although the only string has four bytes.
  set16(outside, 6 + 10, 200);
  unsigned char* copy = (unsigned char*)malloc(outside.size());
  memcpy(copy, outside.data(), outside.size());
  TrueTypeNameTable table(copy, (int)outside.size());
  EXPECT_EQ(table.getName(1, 0, 0, 1), nullptr);
  Bytes counted = names;
  // The count sits at byte 2. Fifty records would need 6 + 50 * 12 = 606 bytes, and then even the
  // intact first record is not returned.
  set16(counted, 2, 50);
  copy = (unsigned char*)malloc(counted.size());
  memcpy(copy, counted.data(), counted.size());
  TrueTypeNameTable tooMany(copy, (int)counted.size());
  EXPECT_EQ(tooMany.getName(1, 0, 0, 1), nullptr);

  // A 'name' entry that claims more bytes than the file has.
  std::vector<SfntTable> tables = basicTrueTypeTables(2);
  tables.push_back({"name", names});
  Bytes font = buildSfnt(std::string("\0\1\0\0", 4), tables);
  // After the 12-byte header come 16-byte directory entries with the length at byte 12, so this is
  // the length of the seventh entry.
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
  // With position 0, rfind can match only at the start, so this tests a prefix.
  EXPECT_EQ(nameStr(ps.get()).rfind("\xFE\xFF" + sfntUtf16("NotoSansCJK"), 0), 0u);
}
