// Find on a page: the hits of search texts over pages written here, as the text each hit
// selects, and the ranges where their exact places matter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/RefCountLock.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/tests/TextFixture.h"

namespace {

using texttest::show;
using texttest::showUnicode;
using texttest::TextDoc;
using texttest::utf8;

std::vector<uint16_t> units(const std::u16string& s) {
  std::vector<uint16_t> out(s.begin(), s.end());
  out.push_back(0);
  return out;
}

struct Options {
  bool matchCase = false, wholeWord = false, acrossLines = false;
  int mode = 1;
};

class FindTextTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  fonttest::ConfiguredSettings settings{""};

  // Each hit as the text it selects; "-" when HasMatch disagrees with FindText.
  std::vector<std::string> hits(TextDoc& doc, const std::u16string& text, Options o = {}) {
    std::vector<uint16_t> q = units(text);
    CTextService* s = doc.service.get();
    int has = s->HasMatch(1, q.data(), o.matchCase, o.wholeWord, o.mode, o.acrossLines);
    CTextSelection* found = s->FindText(1, q.data(), o.matchCase, o.wholeWord, o.mode, o.acrossLines);
    std::vector<std::string> out;
    if ((found != nullptr) != (has != 0)) out.push_back("-");
    for (int i = 0; found && i < found->GetRangeCount(); ++i) {
      TextRange* r = found->GetRange(i);
      CTextSelection* sel = s->SelectText(1, true, false, r->startWord, r->startChar, r->endWord, r->endChar);
      out.push_back(sel ? utf8(sel->text, sel->textLength) : "?");
      delete sel;
    }
    delete found;
    return out;
  }
};

typedef std::vector<std::string> Hits;

TEST_F(FindTextTest, CaseWholeWordsModesAndLigatures) {
  TextDoc doc({show("F1", 12, 72, 700, "A file of word WORD Word and words.") +
               show("F1", 12, 72, 686, "banana \\311cole \\351cole renew yorkshire new york")});
  ASSERT_TRUE(doc.ok());
  Options whole, exact, phrase, wholePhrase, all;
  whole.wholeWord = true;
  exact.matchCase = true;
  phrase.mode = 0;
  wholePhrase.mode = 0;
  wholePhrase.wholeWord = true;
  all.mode = 2;
  struct Case {
    const char* name;
    std::u16string text;
    Options options;
    Hits expected;
  } cases[] = {
      {"ligature in the search text", u"\uFB01le", {}, {"file"}},
      {"without case", u"Word", {}, {"word", "WORD", "Word", "word"}},
      {"with case", u"Word", exact, {"Word"}},
      {"whole words", u"word", whole, {"word", "WORD", "Word"}},
      {"accented capital only itself", u"\u00C9cole", {}, {"\u00C9cole"}},
      {"every place in a word", u"an", {}, {"an", "an", "an"}},
      {"phrase as suffix and prefix", u"new york", phrase, {"new york", "new york"}},
      {"whole-word phrase", u"new york", wholePhrase, {"new york"}},
      {"any of the words", u"banana renew", {}, {"banana", "renew"}},
      {"all of the words", u"banana renew", all, {"banana", "renew"}},
      {"all, one missing", u"banana river", all, {}},
      {"one token in phrase mode", u"york", phrase, {"york", "york"}},
      {"spaces only", u"   \t ", {}, {}},
      {"nothing", u"zebra", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(hits(doc, c.text, c.options), c.expected) << c.name;

  // The places of the hits of "an" in "banana" (after the one in "and") and of the phrase over
  // "renew yorkshire".
  std::vector<uint16_t> q = units(u"an");
  CTextSelection* found = doc.service->FindText(1, q.data(), false, false, 1, false);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->GetRangeCount(), 3);
  EXPECT_EQ(found->GetRange(1)->startChar, 1);  // b-an-ana
  EXPECT_EQ(found->GetRange(2)->startChar, 3);
  EXPECT_EQ(found->GetRange(1)->startWord, found->GetRange(2)->startWord);
  delete found;
  q = units(u"new york");
  found = doc.service->FindText(1, q.data(), false, false, 0, false);
  ASSERT_NE(found, nullptr);
  TextRange* r = found->GetRange(0);
  EXPECT_EQ(r->startChar, 2);  // re-new
  EXPECT_EQ(r->endWord, r->startWord + 1);
  EXPECT_EQ(r->endChar, 4);  // york-shire
  delete found;
}

TEST_F(FindTextTest, WordsBrokenAtLineEnds) {
  TextDoc doc({show("F1", 12, 72, 700, "They co-") + show("F1", 12, 72, 686, "operate on the coop") +
               show("F1", 12, 72, 672, "erate and then") + show("F1", 12, 72, 658, "stop here.") +
               showUnicode("K1", 12, 72, 600, U"\uAC00\uB098") +
               showUnicode("K1", 12, 72, 586, U"\uB2E4\uB77C")});
  ASSERT_TRUE(doc.ok());
  Options across, phrase;
  across.acrossLines = true;
  phrase.mode = 0;
  struct Case {
    const char* name;
    std::u16string text;
    Options options;
    Hits expected;
  } cases[] = {
      {"hyphenated at the line end", u"cooperate", {}, {"cooperate"}},
      // The copied text of the hit keeps the space that joins the two lines.
      {"split without a hyphen", u"cooperate", across, {"cooperate", "coop erate"}},
      {"Hangul runs across the line end", u"\uB098\uB2E4", {}, {"\uB098 \uB2E4"}},
      {"a phrase over a line end", u"then stop", phrase, {"then stop"}},
  };
  for (const Case& c : cases) EXPECT_EQ(hits(doc, c.text, c.options), c.expected) << c.name;

  std::vector<uint16_t> q = units(u"cooperate");
  CTextSelection* found = doc.service->FindText(1, q.data(), false, false, 1, true);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->GetRangeCount(), 2);
  TextRange hyphenated = *found->GetRange(0), split = *found->GetRange(1);
  EXPECT_EQ(hyphenated.startChar, 0);
  EXPECT_EQ(hyphenated.endWord, hyphenated.startWord + 1);
  EXPECT_EQ(hyphenated.endChar, 7);  // "co-" counts two letters
  EXPECT_EQ(split.endWord, split.startWord + 1);
  EXPECT_EQ(split.endChar, 5);
  delete found;
}

// A search text longer than the prepared buffer, and more tokens than are kept, find nothing
// and cost nothing; pages out of range answer at once.
TEST_F(FindTextTest, LongSearchTextsAndBadPages) {
  TextDoc doc({show("F1", 12, 72, 700, "short page")});
  ASSERT_TRUE(doc.ok());
  std::u16string longWord(5000, u'x'), manyTokens;
  for (int i = 0; i < 300; ++i) manyTokens += u"page ";
  EXPECT_EQ(hits(doc, longWord), Hits{});
  EXPECT_EQ(hits(doc, u"short" + longWord), Hits{});
  Options all;
  all.mode = 2;
  // The hundredth token keeps the rest of the text, spaces and all, and matches no word.
  EXPECT_EQ(hits(doc, manyTokens, all), Hits{});
  EXPECT_EQ(hits(doc, manyTokens), (Hits(99, "page")));
  std::vector<uint16_t> q = units(u"page");
  EXPECT_EQ(doc.service->HasMatch(0, q.data(), false, false, 1, false), 0);
  EXPECT_EQ(doc.service->FindText(2, q.data(), false, false, 1, false), nullptr);
}

}  // namespace
