/*
 * Drives GlyphNameTable through growth, replacement and reservation, then checks the generated
 * built-in names in three steps: the lists themselves, the slot array that indexes them, and the
 * generator's own check. Capacities are compared exactly, so a change to the first capacity, the
 * growth step or the fill limit shows up here. The list tests read global arrays and need no table
 * object.
 */
#include "engine/content/fontfile/tables/GlyphNameTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/content/fontfile/tables/GlyphNameList.h"
#include "tests/support/ContentTestSupport.h"

TEST(GlyphNameTableTest, GrowsWhenHalfFullAndKeepsEveryName) {
  GlyphNameTable table;
  EXPECT_EQ(table.getCapacity(), 31);
  for (int i = 0; i < 15; ++i) {
    // The string is a temporary that dies with this statement, so the later lookups depend on add
    // copying the name.
    table.add(("g" + std::to_string(i)).c_str(), 100 + i);
  }
  EXPECT_EQ(table.getCapacity(), 31);
  // Fifteen adds reach the limit 31 / 2 = 15, so the sixteenth first grows the table to 2 * 31 + 1
  // = 63.
  table.add("g15", 115);
  EXPECT_EQ(table.getCapacity(), 63);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(table.lookup(("g" + std::to_string(i)).c_str()), 100 + i);
  }
  EXPECT_EQ(table.lookup("g16"), 0);
  EXPECT_EQ(table.lookup(""), 0);
}

TEST(GlyphNameTableTest, ReAddingANameReplacesItsCodeAndStillCounts) {
  GlyphNameTable table;
  table.add("space", 202);
  table.add("space", 32);
  EXPECT_EQ(table.lookup("space"), 32);
  EXPECT_EQ(table.getCount(), 2);
}

// A reservation ends at the capacity the adds would reach one at a time, so that adding the
// built-in lists at start rehashes once; names added without copying sit beside copied ones.
TEST(GlyphNameTableTest, ReserveReachesTheCapacityOfTheAddsAtOnce) {
  // 15 adds still fit capacity 31 and 16 are the first to need 63; 4700 end at 16383, as 8191 / 2
  // = 4095 is too few.
  for (int n : {1, 15, 16, 17, 4700}) {
    GlyphNameTable grown, reserved;
    std::vector<std::string> names;
    // All names are in place before the first addStatic, which keeps the bare pointer: a vector
    // growing later could move the short strings and leave it dangling.
    for (int i = 0; i < n; ++i) names.push_back("n" + std::to_string(i));
    reserved.reserve(n);
    int reservedCapacity = reserved.getCapacity();
    for (int i = 0; i < n; ++i) {
      grown.add(names[i].c_str(), i + 1);
      if (i % 2)
        reserved.addStatic(names[i].c_str(), i + 1);
      else
        reserved.add(names[i].c_str(), i + 1);
    }
    EXPECT_EQ(reserved.getCapacity(), grown.getCapacity()) << n;
    EXPECT_EQ(reserved.getCapacity(), reservedCapacity) << n;
    for (int i = 0; i < n; ++i) EXPECT_EQ(reserved.lookup(names[i].c_str()), i + 1) << n;
    reserved.add("n0", -5);  // a copied name replacing the code of a stored one
    EXPECT_EQ(reserved.lookup("n0"), -5);
  }
  GlyphNameTable table;
  table.reserve(-1);
  // Both requests are ignored: one is not positive, the other exceeds the limit of 1 << 22.
  table.reserve(1 << 30);
  EXPECT_EQ(table.getCapacity(), 31);
}

TEST(GlyphNameTableTest, HashIsSeventeenfoldOverUnsignedBytes) {
  EXPECT_EQ(GlyphNameTable::hash(""), 0u);
  EXPECT_EQ(GlyphNameTable::hash("A"), 65u);
  EXPECT_EQ(GlyphNameTable::hash("AB"), 65u * 17 + 66);
  // A signed char would add -1 here in place of 255.
  EXPECT_EQ(GlyphNameTable::hash("\xFF"), 255u);
}

TEST(GlyphNameListTest, HoldsTheGlyphListAsciiNamesAndDingbats) {
  std::map<std::string, int> names;
  for (int i = 0; i < glyphNameUnicodeCount; ++i) {
    EXPECT_TRUE(names.emplace(glyphNameUnicodeList[i].name, glyphNameUnicodeList[i].code).second)
        << "duplicate " << glyphNameUnicodeList[i].name;
  }
  for (int c = '!'; c <= '~'; ++c) {
    std::string name(1, (char)c);
    if (c == '[') {
      EXPECT_EQ(names.count(name), 0u);
    } else {
      // operator[] enters a missing name with code 0, which differs from each c in this range, so
      // an absent name fails too.
      EXPECT_EQ(names[name], c) << name;
    }
  }
  EXPECT_EQ(names["fi"], 0xFB01);
  EXPECT_EQ(names["Euro"], 0x20AC);
  EXPECT_EQ(names["hyphen"], 0x002D);
  EXPECT_EQ(names["kabengali"], 0x0995);
  EXPECT_EQ(names.count("dalethatafpatah"), 0u);  // stands for two code points

  std::map<std::string, int> dingbats;
  for (int i = 0; i < zapfDingbatsNameCount; ++i) {
    dingbats.emplace(zapfDingbatsNameList[i].name, zapfDingbatsNameList[i].code);
    // The built-in lookup reaches both lists through one slot array, so a shared name would have
    // one of its codes hidden.
    EXPECT_EQ(names.count(zapfDingbatsNameList[i].name), 0u);
  }
  EXPECT_EQ(dingbats.size(), 201u);
  EXPECT_EQ(dingbats["a1"], 0x2701);
  EXPECT_EQ(dingbats["a2"], 0x2702);
  EXPECT_EQ(dingbats["a4"], 0x260E);
}

// The generated slot table answers every built-in name with its code, and nothing else.
TEST(GlyphNameListTest, BuiltinLookupFindsEveryListedName) {
  for (int i = 0; i < glyphNameUnicodeCount; ++i) {
    EXPECT_EQ(lookupBuiltinGlyphName(glyphNameUnicodeList[i].name), glyphNameUnicodeList[i].code)
        << glyphNameUnicodeList[i].name;
  }
  for (int i = 0; i < zapfDingbatsNameCount; ++i) {
    EXPECT_EQ(lookupBuiltinGlyphName(zapfDingbatsNameList[i].name), zapfDingbatsNameList[i].code)
        << zapfDingbatsNameList[i].name;
  }
  int filled = 0;
  for (int i = 0; i < builtinGlyphNameSlotCount; ++i) filled += builtinGlyphNameSlots[i] != 0;
  EXPECT_EQ(filled, glyphNameUnicodeCount + zapfDingbatsNameCount);
  EXPECT_LE(2 * filled, builtinGlyphNameSlotCount);  // probes stay short and always end
  for (const char* unknown : {"", "[", "a0", "a207", "Aacute.sc", "uni0041", "dalethatafpatah", "AAAA"})
    EXPECT_EQ(lookupBuiltinGlyphName(unknown), 0) << unknown;
}

// The generated sources must match what the generator makes from the packaged lists today.
TEST(GlyphNameListTest, GeneratedSourcesAreUpToDate) {
  if (!testsupport::haveTool("python3")) {
    GTEST_SKIP() << "python3 is not available";
  }
  std::string script = std::string(KAVIRO_SOURCE_DIR) + "/tools/gen/glyphlist.py";
  std::string out;
  bool ok = testsupport::runCommand("python3 '" + script + "' --check 2>&1", &out);
  // A Python import error means a missing package, not stale sources; the 2>&1 above brings its
  // text into out.
  if (!ok && out.find("No module named") != std::string::npos) {
    GTEST_SKIP() << "python3-fonttools is not installed";
  }
  EXPECT_TRUE(ok) << out;
}
