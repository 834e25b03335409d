#include "engine/content/fontfile/SfntVerticalSubstitution.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/FontTestSupport.h"

namespace {

SfntVerticalSubstitution readOf(const Bytes& gsub) {
  SfntVerticalSubstitution s;
  s.read(gsub.data(), gsub.size());
  return s;
}

TEST(SfntVerticalSubstitution, VerticalFeaturesSubstituteTheirGlyphs) {
  GsubLookup listed{{GsubSingle{{5, 9}, {20, 21}}}};
  GsubLookup ranged{{GsubSingle{{10, 11, 12, 30}, {}, 100, true}}};
  GsubLookup backwards{{GsubSingle{{10, 11}, {}, -5}}};
  GsubLookup extended{{GsubSingle{{40}, {41}}}, true};
  GsubLookup other{{GsubSingle{{5, 9, 10}, {50, 51, 52}}}};
  GsubLookup ligatures{{GsubSingle{{5}, {60}}}, false, 4};  // not a single substitution
  struct Case {
    const char* name;
    std::vector<GsubFeature> features;
    std::vector<GsubLookup> lookups;
    std::map<int, int> expected;  // glyph: its vertical form
  } cases[] = {
      {"a list of substitutes", {{"vert", {0}}}, {listed}, {{5, 20}, {9, 21}, {6, 6}, {0, 0}, {21, 21}}},
      {"a delta over ranges", {{"vert", {0}}}, {ranged}, {{10, 110}, {12, 112}, {13, 13}, {30, 130}}},
      {"a negative delta", {{"vert", {0}}}, {backwards}, {{10, 5}, {11, 6}, {12, 12}}},
      {"through an extension", {{"vert", {0}}}, {extended}, {{40, 41}, {39, 39}}},
      {"vrt2 where there is no vert", {{"vrt2", {0}}}, {listed}, {{5, 20}, {9, 21}}},
      {"vert before vrt2", {{"vrt2", {1}}, {"vert", {0}}}, {listed, other}, {{5, 20}, {10, 10}}},
      {"other features left alone", {{"liga", {0}}}, {listed}, {{5, 5}, {9, 9}}},
      {"other lookup types left alone", {{"vert", {0}}}, {ligatures}, {{5, 5}}},
      // Lookups apply in the list's order (not the feature's), each to what the one before left.
      {"lookups chained",
       {{"vert", {1, 0}}},
       {listed, GsubLookup{{GsubSingle{{20}, {70}}}}},
       {{5, 70}, {9, 21}, {20, 70}}},
      {"lookups in list order",
       {{"vert", {1, 0}}},
       {GsubLookup{{GsubSingle{{20}, {70}}}}, listed},
       {{5, 20}, {20, 70}}},
      // The first subtable of a lookup that covers the glyph wins.
      {"first subtable",
       {{"vert", {0}}},
       {GsubLookup{{GsubSingle{{5}, {80}}, GsubSingle{{5, 6}, {81, 82}}}}},
       {{5, 80}, {6, 82}}},
      {"a lookup index past the list", {{"vert", {7, 0}}}, {listed}, {{5, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SfntVerticalSubstitution s = readOf(buildGsub(c.features, c.lookups));
    for (const auto& [glyph, form] : c.expected) EXPECT_EQ(s.substitute(glyph), form) << glyph;
  }
  EXPECT_TRUE(readOf(buildGsub({{"liga", {0}}}, {listed})).empty());
  EXPECT_FALSE(readOf(buildGsub({{"vert", {0}}}, {listed})).empty());
}

// Cut or spoiled tables read what they still hold and never reach past their bytes (the
// sanitizer build checks the reads); glyphs outside 16 bits stay as they are.
TEST(SfntVerticalSubstitution, DamagedTablesStayWithinTheirBytes) {
  Bytes whole = buildGsub({{"vert", {0, 1}}}, {GsubLookup{{GsubSingle{{5, 9}, {20, 21}}}},
                                               GsubLookup{{GsubSingle{{10, 11, 12}, {}, 3, true}}, true}});
  for (size_t n = 0; n <= whole.size(); ++n) {
    SfntVerticalSubstitution s;
    s.read(whole.data(), n);
    for (int g : {0, 5, 9, 10, 12, 65535}) {
      int v = s.substitute(g);
      EXPECT_TRUE(v >= 0 && v <= 65535) << n;
    }
  }
  SfntVerticalSubstitution s = readOf(whole);
  EXPECT_EQ(s.substitute(11), 14);
  EXPECT_EQ(s.substitute(-1), -1);
  EXPECT_EQ(s.substitute(70000), 70000);

  // Every byte spoiled in turn: the reader answers within its bytes, whatever they say.
  for (size_t at = 0; at < whole.size(); ++at) {
    Bytes spoiled = whole;
    spoiled[at] ^= 0xA5;
    SfntVerticalSubstitution t = readOf(spoiled);
    for (int g : {5, 9, 11}) {
      int v = t.substitute(g);
      EXPECT_TRUE(v >= 0 && v <= 65535) << at;
    }
  }

  // Not a GSUB table at all.
  EXPECT_FALSE(SfntVerticalSubstitution().read(nullptr, 0));
  Bytes version2 = whole;
  set16(version2, 0, 2);
  EXPECT_FALSE(SfntVerticalSubstitution().read(version2.data(), version2.size()));
}

// Records of many scripts that all name one feature of many lookups, which are all one lookup
// of many subtables, which are all one subtable: the work is bounded by what the bytes hold,
// not by the product of the counts (50 million lookups named, 200 million subtables).
TEST(SfntVerticalSubstitution, RepeatedRecordsAreReadOnce) {
  const unsigned lookupCount = 10000, subtableCount = 20000, recordCount = 5000;
  Bytes lookupList;
  put16(lookupList, lookupCount);
  for (unsigned i = 0; i < lookupCount; ++i) put16(lookupList, 2 + 2 * lookupCount);
  put16(lookupList, 1);
  put16(lookupList, 0);
  put16(lookupList, subtableCount);
  for (unsigned k = 0; k < subtableCount; ++k) put16(lookupList, 6 + 2 * subtableCount);
  append(lookupList, buildSingleSubstitution(GsubSingle{{5}, {20}}));

  Bytes featureList;
  put16(featureList, recordCount);
  for (unsigned i = 0; i < recordCount; ++i) {
    appendText(featureList, "vert");
    put16(featureList, 2 + 6 * recordCount);
  }
  put16(featureList, 0);
  put16(featureList, lookupCount);
  for (unsigned i = 0; i < lookupCount; ++i) put16(featureList, i);

  Bytes gsub;
  put16(gsub, 1);
  put16(gsub, 0);
  put16(gsub, 10);
  ASSERT_LT(12 + lookupList.size(), 65536u);
  put16(gsub, (unsigned)(12 + lookupList.size()));
  put16(gsub, 12);
  put16(gsub, 0);
  append(gsub, lookupList);
  append(gsub, featureList);
  SfntVerticalSubstitution s = readOf(gsub);
  EXPECT_EQ(s.substitute(5), 20);
  EXPECT_EQ(s.substitute(6), 6);
}

}  // namespace
