// Font dictionaries: order and left-out entries, synthetic references of direct font
// dictionaries (also when two documents take them at once), and the font cache.
#include "engine/content/font/GfxFontDict.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/font/GfxFont.h"
#include "tests/support/FontDictTestSupport.h"
#include "engine/core/base/ByteString.h"

using fonttest::FontDocument;

namespace {

const char* helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

std::vector<PdfRef> idsOf(const GfxFontDict& dict) {
  std::vector<PdfRef> out;
  for (int i = 0; i < dict.getCount(); ++i) out.push_back(dict.getFont(i)->getID());
  return out;
}

TEST(GfxFontDict, EntriesThatAreNoFontsTakeNoSlot) {
  FontDocument doc;
  doc.object(5, helvetica);
  doc.open();
  gfxtest::ErrorLog log;
  PdfObject fonts = gfxtest::parseObject(std::string("<< /A 5 0 R /B 42 /C ") + helvetica + " >>", doc.xref);
  GfxFontDict dict(doc.xref, nullptr, fonts.getDict());
  ASSERT_EQ(dict.getCount(), 2);
  EXPECT_STREQ(dict.getFont(0)->getTag()->data, "A");
  EXPECT_STREQ(dict.getFont(1)->getTag()->data, "C");
  EXPECT_EQ(dict.getFont(0)->getID().num, 5);
  EXPECT_EQ(dict.lookup("B"), nullptr);
  EXPECT_TRUE(log.has("font resource is not a dictionary")) << log.joined();
  fonts.release();
}

TEST(GfxFontDict, SyntheticReferencesOfDirectFonts) {
  FontDocument doc;
  doc.open();
  PdfObject fonts =
      gfxtest::parseObject(std::string("<< /A ") + helvetica + " /B " + helvetica + " >>", doc.xref);
  // Inside a referenced Font dictionary: from its number, one generation per entry, stable.
  PdfRef owner = {12, 0};
  GfxFontDict first(doc.xref, &owner, fonts.getDict());
  GfxFontDict again(doc.xref, &owner, fonts.getDict());
  std::vector<PdfRef> ids = idsOf(first);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].num, 12 + GfxFontDict::syntheticBase);
  EXPECT_EQ(ids[0].gen, 100000);
  EXPECT_EQ(ids[1].gen, 100001);
  EXPECT_EQ(again.getFont(0), first.getFont(0));  // from the cache
  EXPECT_EQ(again.getFont(1), first.getFont(1));

  // Without a reference: a fresh number each time, above any number a file can hold.
  GfxFontDict direct(doc.xref, nullptr, fonts.getDict());
  std::vector<PdfRef> directIds = idsOf(direct);
  ASSERT_EQ(directIds.size(), 2u);
  EXPECT_NE(directIds[0].num, directIds[1].num);
  EXPECT_GE(directIds[0].num, 2 * GfxFontDict::syntheticBase);
  EXPECT_NE(direct.getFont(0), first.getFont(0));
  fonts.release();
}

// Two documents load direct fonts on two threads at once: every font gets its own number.
TEST(GfxFontDict, SyntheticNumbersAreUniqueAcrossThreads) {
  constexpr int rounds = 300;
  std::vector<PdfRef> seen[2];
  FontDocument docs[2];
  for (FontDocument& d : docs) d.open();
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      PdfObject fonts =
          gfxtest::parseObject(std::string("<< /A ") + helvetica + " /B " + helvetica + " >>", docs[t].xref);
      for (int i = 0; i < rounds; ++i) {
        GfxFontDict dict(docs[t].xref, nullptr, fonts.getDict());
        for (const PdfRef& r : idsOf(dict)) seen[t].push_back(r);
      }
      fonts.release();
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<int> numbers;
  for (auto& list : seen) {
    EXPECT_EQ(list.size(), 2u * rounds);
    for (const PdfRef& r : list) numbers.insert(r.num);
  }
  EXPECT_EQ(numbers.size(), 4u * rounds);
}

}  // namespace
