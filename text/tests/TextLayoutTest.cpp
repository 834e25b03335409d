// The block layout on pages written here: the copied text of each layout fixture (golden
// text), and the block structure behind it.
#include "text/TextBlockLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/RefCountLock.h"
#include "text/CTextService.h"
#include "text/PageText.h"
#include "text/PageTextBlock.h"
#include "text/PageWord.h"
#include "text/tests/TextFixture.h"

namespace {

using texttest::show;
using texttest::showUnicode;
using texttest::TextDoc;

class TextLayoutTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  fonttest::ConfiguredSettings settings{""};
};

// Lines of Helvetica from the top: one Tj per line, `spacing` points apart.
std::string lines(double x, double y, double size, double spacing, const std::vector<std::string>& texts,
                  const char* font = "F1") {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) out += show(font, size, x, y - spacing * i, texts[i]);
  return out;
}

// A page with one thread of two beads: the first bead low on the page, the second at its top.
std::vector<std::string> threadObjects() {
  std::string page = std::to_string(texttest::pageObject(0)) + " 0 R";
  return {"<< /Type /Thread /F 13 0 R /I << /Title (Story) >> >>",
          "<< /Type /Bead /T 12 0 R /N 14 0 R /V 14 0 R /P " + page + " /R [60 100 560 300] >>",
          "<< /Type /Bead /T 12 0 R /N 13 0 R /V 13 0 R /P " + page + " /R [60 500 560 760] >>"};
}

TEST_F(TextLayoutTest, GoldenTextOfLayoutFixtures) {
  const std::vector<std::string> leftColumn = {
      "The left column holds the start", "of a paragraph that runs on", "over five lines of text set in",
      "one font and size before it", "goes on in the"};
  const std::vector<std::string> rightColumn = {"right column where it ends.", "A second paragraph starts",
                                                "here and stays in the right", "column until the last of its",
                                                "lines on this page."};
  struct Case {
    const char* name;
    std::string content;
    std::string expected;
    std::string catalogExtra;
    std::vector<std::string> extraObjects;
  } cases[] = {
      {"two columns", lines(72, 700, 10, 12, leftColumn) + lines(224, 700, 10, 12, rightColumn),
       "The left column holds the start of a paragraph that runs on over five lines of text set in one font "
       "and "
       "size before it goes on in the right column where it ends.\r\nA second paragraph starts here and "
       "stays in "
       "the right column until the last of its lines on this page."},
      {"two columns drawn right first",
       lines(224, 700, 10, 12, rightColumn) + lines(72, 700, 10, 12, leftColumn),
       // Drawn in this order the right column is no column of the left one's group: the paragraph
       // breaks between them, but the reading order stays.
       "The left column holds the start of a paragraph that runs on over five lines of text set in one font "
       "and "
       "size before it goes on in the\r\nright column where it ends.\r\nA second paragraph starts here and "
       "stays "
       "in the right column until the last of its lines on this page."},
      {"article thread",
       lines(72, 740, 12, 14, {"Second part of the story,", "read after the first."}) +
           lines(72, 400, 12, 14, {"Not in the thread."}) +
           lines(72, 280, 12, 14, {"First part of the story,", "read before the second."}),
       "First part of the story, read before the second. Second part of the story, read after the first.\r\n"
       "Not in the thread.",
       "/Threads [12 0 R]", threadObjects()},
      {"price list", lines(72, 700, 12, 14, {"Apples 1.20", "Pears 2.30", "Plums 0.90"}),
       "Apples 1.20\r\nPears 2.30\r\nPlums 0.90"},
      {"prices in a sentence", lines(72, 700, 12, 14, {"It rose from 1.20", "to 2.30 within 12", "months."}),
       "It rose from 1.20 to 2.30 within 12 months."},
      {"hyphenation", lines(72, 700, 12, 14, {"Pupils co-", "operate well, as the 1990-", "report says."}),
       "Pupils cooperate well, as the 1990-report says."},
      {"abbreviations", lines(72, 700, 12, 14, {"We thank Mr.", "Smith for the end.", "Then we go."}),
       "We thank Mr. Smith for the end.\r\nThen we go."},
      {"mixed sizes on one baseline", show("F1", 24, 72, 700, "Big") + show("F1", 10, 112, 700, "small text"),
       "Big\r\nsmall text"},
      {"one letter before smaller text", show("F1", 24, 72, 700, "B") + show("F1", 10, 91, 700, "small text"),
       "B small text"},
      {"slight rotation",
       show("F1", 12, 72, 700, "Level words") +
           "BT /F1 12 Tf 0.99905 0.04362 -0.04362 0.99905 150 700 Tm (turned words) Tj ET\n",
       "Level words\r\nturned words"},
      {"one-syllable Hangul words",
       showUnicode("K1", 12, 72, 700, U"\uAC00\uB098 \uB2E4") +
           showUnicode("K1", 12, 72, 686, U"\uB77C \uB9C8 \uBC14"),
       "\uAC00\uB098 \uB2E4 \uB77C \uB9C8 \uBC14"},
      {"a one-syllable word before longer words",
       showUnicode("K1", 12, 72, 700, U"\uAC00\uB098 \uB2E4") +
           showUnicode("K1", 12, 72, 686, U"\uB77C\uB9C8 \uBC14\uC0AC"),
       "\uAC00\uB098 \uB2E4\uB77C\uB9C8 \uBC14\uC0AC"},
      {"longer Hangul words",
       showUnicode("K1", 12, 72, 700, U"\uAC00\uB098 \uB2E4\uB77C") +
           showUnicode("K1", 12, 72, 686, U"\uB9C8\uBC14 \uC0AC"),
       "\uAC00\uB098 \uB2E4\uB77C \uB9C8\uBC14 \uC0AC"},
      // Vertical columns read right to left: drawn in that order they form one paragraph, drawn
      // the other way round each column starts a block of its own.
      {"vertical columns",
       showUnicode("V1", 12, 300, 700, U"\u6F22\u5B57\u66F8") +
           showUnicode("V1", 12, 280, 700, U"\u65E5\u672C\u8A9E"),
       "\u6F22\u5B57\u66F8 \u65E5\u672C\u8A9E"},
      {"vertical columns drawn left first",
       showUnicode("V1", 12, 280, 700, U"\u65E5\u672C\u8A9E") +
           showUnicode("V1", 12, 300, 700, U"\u6F22\u5B57\u66F8"),
       "\u6F22\u5B57\u66F8\r\n\u65E5\u672C\u8A9E"},
  };
  for (const Case& c : cases) {
    TextDoc doc({c.content}, "", c.catalogExtra, c.extraObjects);
    ASSERT_TRUE(doc.ok()) << c.name;
    EXPECT_EQ(doc.text(), c.expected) << c.name << "\n" << doc.blocks();
  }
}

// The block trees behind the text: paragraphs end where the spacing jumps, two columns of one
// style form one group with two items, a thread's beads are the items of its group.
TEST_F(TextLayoutTest, BlockStructure) {
  std::vector<std::string> paragraph = {"Five lines of twelve point text", "set with fourteen points from",
                                        "one baseline to the next one", "make up a single block of",
                                        "text on this page."};
  struct Case {
    const char* name;
    std::string content;
    std::string outline;
    std::string catalogExtra;
    std::vector<std::string> extraObjects;
  } cases[] = {
      {"five lines and one far below",
       lines(72, 700, 12, 14, paragraph) + show("F1", 12, 72, 700 - 4 * 14 - 40, "A new block."),
       // Two leaves; the line below continues the paragraph's column.
       "(#1:(lines 0-4 lines 5-5))"},
      {"two columns",
       lines(72, 700, 10, 12,
             {"Text in two columns of one", "font and size is read down", "the left column first,"}) +
           lines(212, 700, 10, 12,
                 {"then down the right one,", "which continues the text", "of the left column."}),
       "(#1:(lines 0-2) #2:(lines 3-5))"},
      {"article thread",
       lines(72, 740, 12, 14, {"Second part of the story,", "read after the first."}) +
           lines(72, 400, 12, 14, {"Not in the thread."}) +
           lines(72, 280, 12, 14, {"First part of the story,", "read before the second."}),
       "(#1:(lines 0-1) #2:(lines 2-3)) | lines 4-4", "/Threads [12 0 R]", threadObjects()},
  };
  for (const Case& c : cases) {
    TextDoc doc({c.content}, "", c.catalogExtra, c.extraObjects);
    ASSERT_TRUE(doc.ok()) << c.name;
    EXPECT_EQ(doc.blocks(), c.outline) << c.name;
  }
}

// The layout needs words and lines; it runs once per entry.
TEST_F(TextLayoutTest, LayoutNeedsWordsAndLines) {
  TextDoc doc({show("F1", 12, 72, 700, "one line")});
  ASSERT_TRUE(doc.ok());
  CTextService* s = doc.service.get();
  EXPECT_EQ(s->BuildBlocks(nullptr), nullptr);
  CTextPageCacheEntry* own = s->ExtractPageText(1);
  ASSERT_NE(own, nullptr);
  std::vector<int>* lines = own->lineStarts;
  own->lineStarts = nullptr;
  EXPECT_EQ(s->BuildBlocks(own), nullptr);
  own->lineStarts = lines;
  own->pageNumber = 2;
  EXPECT_EQ(s->BuildBlocks(own), nullptr);
  own->pageNumber = 1;
  PtrList* blocks = s->BuildBlocks(own);
  ASSERT_NE(blocks, nullptr);
  EXPECT_EQ(s->BuildBlocks(own), blocks);
  EXPECT_EQ(own->leafBlocks->length, 1);
  delete own;
  CTextPageCacheEntry empty(new PageText(true), 1);
  EXPECT_EQ(s->BuildLines(1, &empty), nullptr);
  EXPECT_EQ(s->BuildBlocks(&empty), nullptr);
}

// Right-to-left words are reversed in place and their lines read from the right; the line's
// end flags follow the word that now ends it.
TEST_F(TextLayoutTest, RightToLeftLinesKeepTheirEnds) {
  TextDoc doc({show("F4", 12, 72, 700, "\\004\\005\\006") + show("F4", 12, 72, 686, "\\004\\005 \\006\\004") +
               show("F1", 12, 72, 672, "Latin after.")});
  ASSERT_TRUE(doc.ok());
  struct Seen {
    std::string text;
    int flags;
  };
  std::vector<Seen> seen;
  doc.withEntry(1, [&](CTextPageCacheEntry* entry) {
    ASSERT_NE(entry, nullptr);
    PtrList* words = entry->words->words;
    for (int i = 0; i < words->length; ++i) {
      PageWord* w = (PageWord*)words->items[i];
      seen.push_back({texttest::utf8(std::u32string(w->chars, w->chars + w->length)), w->flags});
    }
  });
  ASSERT_EQ(seen.size(), 5u);
  // One word alone on its line: reversed, still ending the line.
  EXPECT_EQ(seen[0].text, "\u05D2\u05D1\u05D0");
  EXPECT_TRUE(seen[0].flags & WordReversed);
  EXPECT_TRUE(seen[0].flags & WordLineEnd);
  // Two words: read from the right, the line end moved to the word drawn first.
  EXPECT_EQ(seen[1].text, "\u05D0\u05D2");
  EXPECT_EQ(seen[2].text, "\u05D1\u05D0");
  EXPECT_FALSE(seen[1].flags & WordLineEnd);
  EXPECT_TRUE(seen[2].flags & WordLineEnd);
  EXPECT_FALSE(seen[3].flags & WordReversed);
}

}  // namespace
