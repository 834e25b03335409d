// Text positions for the text-select tool: hit testing a point, the caret line, and moving a
// position by characters, words and lines in the direction of the text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/base/RefCountLock.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/PageWord.h"
#include "text/tests/TextFixture.h"

namespace {

using texttest::show;
using texttest::TextDoc;

class CaretTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  fonttest::ConfiguredSettings settings{""};
};

TEST_F(CaretTest, HitTestNearTheText) {
  TextDoc doc({show("F1", 12, 72, 700, "two words") + show("F1", 12, 72, 660, "far below")});
  ASSERT_TRUE(doc.ok());
  CTextService* s = doc.service.get();
  TextPosition p = {0, 0};
  double caret[4];
  // On the baseline 15 points after the last word: that word, at its end.
  double end = 72 + 12 * 4.501;  // Helvetica: t w o, space, w o r d s
  ASSERT_TRUE(s->HitTestTextPosition(1, &p, caret, end + 15, 701));
  EXPECT_EQ(p.word, 1);
  EXPECT_EQ(p.ch, 5);
  EXPECT_NEAR(caret[0], end, 0.05);  // the caret stands at the word's end, top then bottom
  EXPECT_GT(caret[1], caret[3]);
  EXPECT_FALSE(s->HitTestTextPosition(1, &p, caret, end + 25, 701));
  // Inside the first word, nearest to the edge after its second letter; no caret asked.
  ASSERT_TRUE(s->HitTestTextPosition(1, &p, nullptr, 72 + 12 * (0.278 + 0.722) + 0.5, 703));
  EXPECT_EQ(p.word, 0);
  EXPECT_EQ(p.ch, 2);
  EXPECT_FALSE(s->HitTestTextPosition(0, &p, caret, 80, 700));
  EXPECT_FALSE(s->HitTestTextPosition(1, nullptr, caret, 80, 700));
}

TEST_F(CaretTest, MovingByCharactersWordsAndLines) {
  // A capital before small capitals is a word with no space after it.
  TextDoc doc(
      {show("F1", 12, 72, 700, "two words") + "BT /F1 12 Tf 72 686 Td (T) Tj /F1 9 Tf (ext) Tj ET\n"});
  ASSERT_TRUE(doc.ok());
  CTextService* s = doc.service.get();
  double caret[4];
  struct Case {
    const char* name;
    TextPosition from;
    int dx, dy;
    int result;
    TextPosition to;
  } cases[] = {
      {"right from the end of a spaced word", {0, 3}, 1, 0, 1, {1, 0}},
      {"right from the end of a glued word", {2, 1}, 1, 0, 1, {3, 1}},
      {"left from the start of a glued word", {3, 0}, -1, 0, 1, {2, 0}},
      {"left from the start of a spaced word", {1, 0}, -1, 0, 1, {0, 3}},
      {"left from the page start", {0, 0}, -1, 0, -1, kBeforePageStart},
      {"a word on", {0, 2}, 2, 0, 1, {1, 0}},
      {"a word back", {1, 2}, -2, 0, 1, {0, 3}},
      {"a line down", {0, 1}, 0, 1, 1, {2, 0}},
      {"down from the last line", {3, 1}, 0, 1, kTextPositionMax, kAfterPageEnd},
      {"up from the first line", {1, 1}, 0, -1, -1, kBeforePageStart},
      {"a place past the end moves on",
       {kTextPositionMax, kTextPositionMax},
       1,
       0,
       kTextPositionMax,
       kAfterPageEnd},
  };
  for (const Case& c : cases) {
    TextPosition p = c.from;
    ASSERT_EQ(s->GetCaretRect(1, &p, caret), 1) << c.name;
    p = c.from;
    EXPECT_EQ(s->MoveTextPosition(1, &p, caret, c.dx, c.dy), c.result) << c.name;
    EXPECT_EQ(p.word, c.to.word) << c.name;
    EXPECT_EQ(p.ch, c.to.ch) << c.name;
  }
  TextPosition clamped = {9, 9};
  ASSERT_EQ(s->GetCaretRect(1, &clamped, caret), 1);
  EXPECT_EQ(clamped.word, 3);
  EXPECT_EQ(clamped.ch, 3);
}

// Text running down the page: the down key moves along the text, the right key to the line
// before (lines follow each other leftwards).
TEST_F(CaretTest, KeysTurnWithTheText) {
  TextDoc doc(
      {"BT /F1 12 Tf 0 -1 1 0 300 700 Tm (first column) Tj ET\n"
       "BT /F1 12 Tf 0 -1 1 0 280 700 Tm (second one) Tj ET\n"});
  ASSERT_TRUE(doc.ok());
  CTextService* s = doc.service.get();
  double caret[4];
  TextPosition p = {2, 0};  // "second"
  ASSERT_EQ(s->GetCaretRect(1, &p, caret), 1);
  EXPECT_EQ(s->MoveTextPosition(1, &p, caret, 0, 1), 1);
  EXPECT_EQ(p.word, 2);
  EXPECT_EQ(p.ch, 1);
  EXPECT_EQ(s->MoveTextPosition(1, &p, caret, 1, 0), 1);
  EXPECT_EQ(p.word, 0);  // "first", at the same height
  EXPECT_EQ(p.ch, 2);
  EXPECT_NEAR(caret[0], 300 + 0.931 * 12, 0.05);
}

// A word turned by 30 degrees: its box holds points that lie outside its slanted outline.
TEST(CaretQuad, SlantedWordOutline) {
  double a = 30 * 3.14159265358979323846 / 180, c = std::cos(a), sn = std::sin(a);
  PageChar ch;
  ch.fontSize = 10;
  ch.dx = 6 * c;
  ch.dy = -6 * sn;  // up and to the right, y down
  ch.ascentDx = -8 * sn;
  ch.ascentDy = -8 * c;
  ch.descentDx = 2 * sn;
  ch.descentDy = 2 * c;
  PageWord w(ch);
  for (int i = 0; i < 5; ++i) {
    ch.x = 100 + i * ch.dx;
    ch.y = 100 + i * ch.dy;
    w.addChar(ch, 'a');
  }
  EXPECT_NE(w.rotation % 90, 0);
  double midX = 100 + 2.5 * ch.dx - 3 * sn, midY = 100 + 2.5 * ch.dy - 3 * c;
  EXPECT_TRUE(PointInsideWordQuad(&w, midX, midY));
  // The box's top-left corner region lies above the slanted top edge.
  double x = w.xMin + 1, y = w.yMin + 1;
  EXPECT_TRUE(x <= w.xMax && y <= w.yMax);
  EXPECT_FALSE(PointInsideWordQuad(&w, x, y));
}

}  // namespace
