// Selections: the copied text with line breaks, spaces and hyphens as a reader expects them,
// and the highlight quads in PDF space, merged along a line.
#include "text/CTextSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/base/RefCountLock.h"
#include "text/CTextService.h"
#include "text/PageText.h"
#include "text/PageWord.h"
#include "text/tests/TextFixture.h"

namespace {

using texttest::show;
using texttest::TextDoc;
using texttest::utf8;

class CTextSelectionTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  fonttest::ConfiguredSettings settings{""};
};

// The whole page selected on an entry the caller holds.
std::string selectAllText(CTextService* service, CTextPageCacheEntry* entry) {
  PtrList* words = entry->words->words;
  PageWord* last = (PageWord*)words->items[words->length - 1];
  CTextSelection* s = service->SelectRange(entry, true, false, 0, 0, words->length - 1, last->length);
  std::string out = s ? utf8(s->text, s->textLength) : "";
  delete s;
  return out;
}

TEST_F(CTextSelectionTest, HyphensAndLineBreaksInCopiedText) {
  std::string content = show("F1", 12, 72, 700, "We co-") + show("F1", 12, 72, 686, "operate on an exam") +
                        "BT /K1 12 Tf 174.7 686 Td <00AD> Tj ET\n" + show("F1", 12, 72, 672, "ple of 1990-") +
                        show("F1", 12, 72, 658, "style.");
  TextDoc doc({content});
  ASSERT_TRUE(doc.ok());
  // Laid out: lines run on, a hyphen between letters and a soft hyphen are dropped, a hyphen
  // after a digit stays.
  EXPECT_EQ(doc.text(), "We cooperate on an example of 1990-style.");
  // Without the layout every line ends in CR LF and the words keep their hyphens.
  CTextPageCacheEntry* own = doc.service->ExtractPageText(1);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->blocks, nullptr);
  EXPECT_EQ(selectAllText(doc.service.get(), own), "We co-\r\noperate on an exam\r\nple of 1990-\r\nstyle.");
  delete own;
}

TEST_F(CTextSelectionTest, RangesAndPartsOfWords) {
  TextDoc doc({show("F1", 12, 72, 700, "alpha beta gamma") + show("F1", 12, 72, 686, "delta epsilon") +
               show("F1", 12, 72, 672, "zeta")});
  ASSERT_TRUE(doc.ok());
  CTextService* s = doc.service.get();
  EXPECT_EQ(s->SelectText(1, true, false, 1, 2, 1, 2), nullptr);  // empty
  EXPECT_EQ(s->SelectText(0, true, false, 0, 0, 1, 1), nullptr);  // no page 0
  CTextSelection* backwards = s->SelectText(1, true, false, 3, 2, 0, 3);
  ASSERT_NE(backwards, nullptr);
  EXPECT_EQ(utf8(backwards->text, backwards->textLength), "ha beta gamma de");
  EXPECT_EQ(backwards->anchor.startWord, 0);
  EXPECT_EQ(backwards->anchor.startChar, 3);
  EXPECT_EQ(backwards->GetRangeCount(), 1);
  delete backwards;
  CTextSelection* firstLine = s->SelectText(1, true, true, 1, 0, 4, 3);
  ASSERT_NE(firstLine, nullptr);
  EXPECT_EQ(utf8(firstLine->text, firstLine->textLength), "beta gamma");
  delete firstLine;
  // A start at the end of a word that more words follow starts with the next word.
  CTextSelection* fromEnd = s->SelectText(1, true, false, 0, 5, 1, 4);
  ASSERT_NE(fromEnd, nullptr);
  EXPECT_EQ(utf8(fromEnd->text, fromEnd->textLength), "beta");
  EXPECT_EQ(fromEnd->words->length, 1);
  delete fromEnd;

  CTextSelection* page = s->SelectPage(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetRangeCount(), 3);
  EXPECT_EQ(page->quads->length, 0);
  EXPECT_EQ(page->text, nullptr);
  double box[4] = {1, 1, 1, 1};
  page->GetBoundingBox(box);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[3], 0);
  // The same ranges again give one quad per line.
  CTextSelection* refreshed = s->RefreshSelection(page);
  ASSERT_NE(refreshed, nullptr);
  EXPECT_EQ(refreshed->quads->length, 3);
  EXPECT_EQ(refreshed->text, nullptr);
  delete refreshed;
  delete page;
}

// Quads are in PDF space, one per line: a word of a larger size merges only when the heights
// are alike.
TEST_F(CTextSelectionTest, QuadsMergeAlongALine) {
  TextDoc doc({show("F1", 12, 72, 700, "one line of words") + show("F1", 10, 72, 550, "small") +
               show("F1", 18, 104, 550, "larger") + show("F1", 10, 72, 400, "small") +
               show("F1", 24, 104, 400, "Huge")});
  ASSERT_TRUE(doc.ok());
  CTextSelection* line = doc.service->SelectText(1, false, false, 0, 0, 3, 5);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->quads->length, 1);
  CParallelogram* q = (CParallelogram*)line->quads->items[0];
  EXPECT_NEAR(q->x, 72, 0.01);
  EXPECT_NEAR(q->y, 700 - 0.207 * 12, 0.05);  // the descent of Helvetica
  EXPECT_GT(q->uy, 12);
  EXPECT_EQ(q->vy, 0);
  EXPECT_EQ(line->words->length, 4);
  TextBaseline* base = (TextBaseline*)line->baselines->items[0];
  EXPECT_NEAR(base->y1, 700, 0.01);
  EXPECT_NEAR(base->x2, q->x + q->vx, 0.01);
  delete line;
  CTextSelection* alike = doc.service->SelectText(1, false, false, 4, 0, 5, 6);
  ASSERT_NE(alike, nullptr);
  EXPECT_EQ(alike->quads->length, 1);
  delete alike;
  CTextSelection* unlike = doc.service->SelectText(1, false, false, 6, 0, 7, 4);
  ASSERT_NE(unlike, nullptr);
  EXPECT_EQ(unlike->quads->length, 2);
  delete unlike;
}

// On a page turned a quarter the text runs up the PDF page: quads come back upright in PDF
// space, around where the text was drawn.
TEST_F(CTextSelectionTest, QuadsOfARotatedPage) {
  TextDoc doc({show("F1", 12, 100, 300, "turned page")}, "/Rotate 90");
  ASSERT_TRUE(doc.ok());
  CTextSelection* s = doc.service->SelectText(1, true, false, 0, 0, 1, 4);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(utf8(s->text, s->textLength), "turned page");
  ASSERT_EQ(s->quads->length, 1);
  double box[4];
  s->GetBoundingBox(box);
  EXPECT_NEAR(box[0], 100, 0.5);
  EXPECT_NEAR(box[1], 300 - 0.207 * 12, 0.5);
  EXPECT_GT(box[2], 150);
  EXPECT_NEAR(box[3], 300 + 0.931 * 12, 0.5);
  delete s;
}

// Glyphs of one word in two directions: a quad per character, merged where they agree. The
// character where the direction turns ends at the next one's box, so it stands alone.
TEST(CTextSelectionQuads, MixedDirectionsGiveAQuadPerDirection) {
  PageChar c;
  c.fontSize = 10;
  c.ascentDy = -8;
  c.descentDy = 2;
  c.dx = 6;
  c.x = 100;
  c.y = 100;
  PageWord w(c);
  for (int i = 0; i < 3; ++i) {
    c.x = 100 + 6 * i;
    w.addChar(c, 'a');
  }
  double a = 30 * 3.14159265358979323846 / 180;
  for (int i = 0; i < 2; ++i) {
    c.dx = 6 * std::cos(a);
    c.dy = 6 * std::sin(a);
    c.ascentDx = 8 * std::sin(a);
    c.ascentDy = -8 * std::cos(a);
    c.descentDx = -2 * std::sin(a);
    c.descentDy = 2 * std::cos(a);
    c.x = 118 + i * c.dx;
    c.y = 100 + i * c.dy;
    w.addChar(c, 'b');
  }
  ASSERT_EQ(w.rotation, -1);
  CTextService service(nullptr);
  CTextSelection s(1);
  const double box[4] = {0, 0, 612, 792};
  service.AddWordQuads(&s, box, 0, &w, 0, 5, false);
  EXPECT_EQ(s.quads->length, 3);
  EXPECT_EQ(s.words->length, 1);
}

TEST(CTextSelectionText, SeparatorsAndGrowth) {
  CTextSelection s(1);
  const uint16_t ab[] = {'a', 'b'};
  s.AppendText(ab, 2, true, true);  // the first text still gets its separator
  s.AppendText(ab, 1, false, true);
  s.AppendText(nullptr, 0, true, false);
  s.AppendText(ab + 1, 1, false, false);
  EXPECT_EQ(utf8(s.text, s.textLength), "\r\nab a\r\nb");
  EXPECT_EQ(s.textCapacity, 4096);
  std::vector<uint16_t> many(5000, 'x');
  s.AppendText(many.data(), (int)many.size(), false, false);
  EXPECT_EQ(s.textLength, 5009);
  EXPECT_EQ(s.textCapacity, 8192);
  EXPECT_EQ(s.text[s.textLength], 0);
}

}  // namespace
