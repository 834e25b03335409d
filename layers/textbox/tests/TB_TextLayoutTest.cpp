// The content model's layout: the break rule, wrapping, justifying, fitting, and the measures,
// on a fixed-width measurer (500 units a Latin character, 1000 a wide one: 50 and 100 at the
// size of 100 these tests use) and on FreeType over NanumGothic.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "layers/textbox/TB_FreeTypeMeasurer.h"
#include "layers/textbox/TB_Text.h"

namespace {

TB_FontDesc font(int height) {
  TB_FontDesc f;
  f.face = u"Test";
  f.height = height;
  return f;
}

struct Box {
  TB_FixedMeasurer measurer;
  TB_FontDesc desc = font(-100);
  TB_Text text;
  Box(uint32_t flags, int w, int h) : text(&measurer, flags, &desc, 0, 0, w, h) {}
};

// The lines of a laid-out text as "first-last" pairs, paragraph by paragraph.
std::vector<std::pair<int, int>> linesOf(const TB_Text& t) {
  std::vector<std::pair<int, int>> out;
  for (const auto& b : t.blocks)
    for (const auto& l : b->lines) out.push_back({l->first, l->last});
  return out;
}

using Lines = std::vector<std::pair<int, int>>;

}  // namespace

TEST(TB_Text, TheBreakRuleTable) {
  struct Case {
    char16_t p, n;
    bool can;
  } cases[] = {
      {u'a', u' ', true},     {u' ', u'a', true},   {u' ', u',', true},   {u'a', u'"', false},
      {u'a', u'\'', false},   {u'a', u')', false},  {u'a', u',', false},  {u'a', u'.', false},
      {u'a', u':', false},    {u'a', u';', false},  {u'a', u'>', false},  {u'a', u']', false},
      {u'a', u'}', false},    {u'a', u'(', true},   {u'a', u'<', true},   {u'a', u'[', true},
      {u'a', u'{', true},     {u'"', u'a', false},  {u'\'', u'a', false}, {u'(', u'a', false},
      {u'<', u'a', false},    {u'[', u'a', false},  {u'{', u'a', false},  {u')', u'a', true},
      {u'>', u'a', true},     {u']', u'a', true},   {u'}', u'a', true},   {u'a', u'b', false},
      {u'\xFF', u'a', false}, {u'가', u'나', true}, {u'a', u'가', true},  {u'가', u'a', true},
      {u'가', u'.', false},   {u'(', u'가', false}, {u')', u'(', true},
  };
  for (const Case& c : cases) EXPECT_EQ(CanBreakBetween(c.p, c.n), c.can) << (int)c.p << " " << (int)c.n;
}

TEST(TB_Text, WrapsAtSpacesCutsLongWordsAndKeepsPunctuationOffLineStarts) {
  struct Case {
    const char16_t* text;
    int width;
    Lines lines;
  } cases[] = {
      // Slightly narrower than the whole text: the second word goes down, the space vanishes.
      {u"ab cd", 240, {{0, 1}, {3, 5}}},
      // No break opportunity: cut at the last character that fits.
      {u"abcdefgh", 170, {{0, 2}, {3, 5}, {6, 8}}},
      // The comma stays with its word while an earlier break exists...
      {u"ab cd,ef", 260, {{0, 1}, {3, 8}}},
      // ...and starts a line only when the word must be cut there.
      {u"abcd,ef", 210, {{0, 3}, {4, 7}}},
      {u"ab(cd)", 210, {{0, 1}, {2, 6}}},
      {u"ab (cd)", 260, {{0, 1}, {3, 7}}},
      // Hangul breaks between any two syllables.
      {u"가나다라", 250, {{0, 1}, {2, 4}}},
      // A paragraph's leading spaces stay, a wrapped line's go.
      {u"  ab   cd", 250, {{0, 3}, {7, 9}}},
      // Paragraphs end at their line feeds; the last line holds the closing one.
      {u"ab\ncd", 1000, {{0, 2}, {3, 5}}},
  };
  for (const Case& c : cases) {
    Box box(0, c.width, 1000);
    box.text.SetText(c.text, 0);
    EXPECT_EQ(linesOf(box.text), c.lines) << "case of width " << c.width;
  }
}

TEST(TB_Text, JustifyingWidensTheSpacesOfWrappedLinesOnly) {
  Box box(TBF_JUSTIFY, 253, 1000);
  box.text.SetText(u"a b c d");
  ASSERT_EQ(linesOf(box.text), (Lines{{0, 4}, {6, 7}}));
  const TB_Line& first = *box.text.blocks[0]->lines[0];
  EXPECT_EQ(first.widths, (std::vector<int>{50, 52, 50, 51, 50}));
  const TB_Line& last = *box.text.blocks[0]->lines[1];
  EXPECT_EQ(last.widths, (std::vector<int>{50, 0}));
}

TEST(TB_Text, AlignmentPlacesLinesAndSingleLineBoxes) {
  Box right(TBF_RIGHT, 1000, 500);
  right.text.SetText(u"ab");
  EXPECT_EQ(right.text.blocks[0]->lines[0]->x, 1000 - 100);
  Box centre(TBF_CENTER | TBF_SINGLELINE, 1001, 500);
  centre.text.SetText(u"\t ab\r\ncd\n");
  EXPECT_EQ(centre.text.VisibleText(), u" ab cd");
  EXPECT_EQ(centre.text.blocks[0]->lines[0]->x, (1001 - 300) / 2);
  EXPECT_EQ(centre.text.extent, 300);
}

TEST(TB_Text, FittingMultiLineTextBisectsTheSize) {
  // Two paragraphs of one line each: 2s + 2s/10 high.
  Box fits(TBF_FIT, 10000, 1000);
  fits.text.SetText(u"a\na");
  EXPECT_EQ(fits.text.size, 100);
  Box over(TBF_FIT, 10000, 100);
  over.text.SetText(u"a\na");
  // 100 -> 52 -> 28 -> 40 -> 46 -> 43 -> 44 -> 45, where (46 + 45) / 2 stays 45.
  EXPECT_EQ(over.text.size, 45);
  EXPECT_EQ(over.text.extent, 99);
  // Centred vertically in what is left.
  Box centred(TBF_FIT | TBF_VCENTER, 10000, 1000);
  centred.text.SetText(u"a");
  EXPECT_EQ(centred.text.blocks[0]->y, (1000 - 100) / 2);
}

TEST(TB_Text, FittingOneLine) {
  // Narrower than the box but taller: only the width counts with 0x8000000.
  Box widthOnly(TBF_FIT | TBF_SINGLELINE | TBF_FIT_WIDTH_ONLY, 1000, 10);
  widthOnly.text.SetText(u"ab");
  EXPECT_EQ(widthOnly.text.size, 100);
  Box both(TBF_FIT | TBF_SINGLELINE, 1000, 10);
  both.text.SetText(u"ab");
  EXPECT_EQ(both.text.size, 10);
  // Wider than the box: shrunk to the width.
  Box wide(TBF_FIT | TBF_SINGLELINE | TBF_FIT_WIDTH_ONLY, 150, 10);
  wide.text.SetText(u"abcdef");
  EXPECT_EQ(wide.text.size, 50);
  EXPECT_EQ(wide.text.extent, 150);
}

TEST(TB_Text, HitTestsAndCaretGeometry) {
  Box box(0, 240, 1000);
  box.text.SetText(u"ab cd\nef");
  TB_Text& t = box.text;
  // Paragraph 0 is two lines (0..220 high), the gap of 20, paragraph 1 from 240.
  EXPECT_EQ(t.blocks[1]->y, 240);
  EXPECT_EQ(t.CharAt(10, 230), -1);
  EXPECT_EQ(t.CharAt(24, 5), 0);
  EXPECT_EQ(t.CharAt(26, 5), 1);
  EXPECT_EQ(t.CharAt(500, 130), 5);
  EXPECT_EQ(t.CharAt(60, 250), 7);
  TB_Rect r = t.CharRect(4);
  EXPECT_EQ(r, (TB_Rect{50, 120, 100, 120 + 125}));
  EXPECT_EQ(t.CharRect(2), TB_Rect());  // the dropped space lies in no line
  // Right before the last character of a wrapped line lands at the next line's start.
  t.caret = t.anchor = 1;
  EXPECT_EQ(t.MoveCaret(1, 0, false), 3);
  EXPECT_EQ(t.MoveCaret(-1, 0, false), 1);
  // At the very end nothing moves.
  t.caret = t.anchor = 8;
  EXPECT_EQ(t.MoveCaret(1, 0, false), 8);
  // Home and End of the line, up a line keeping the column, extending.
  t.caret = t.anchor = 4;
  EXPECT_EQ(t.MoveCaret(INT_MAX, 0, true), 5);
  EXPECT_EQ(t.anchor, 4);
  EXPECT_EQ(t.MoveCaret(INT_MIN, 0, false), 3);
  EXPECT_EQ(t.MoveCaret(0, -1, false), 0);
  EXPECT_EQ(t.MoveCaret(0, 2, false), 6);
  // Bounds: hugging the text, or the layout width with a frame.
  EXPECT_EQ(t.GetBounds(false, true), (TB_Rect{0, 0, 100, 240 + 100 + 20}));
  EXPECT_EQ(t.GetBounds(true, false), (TB_Rect{0, 0, 240, 240 + 100 + 20}));
  EXPECT_EQ(t.GetUpdateRect(1, 4), (TB_Rect{0, 120, 240, 245}));
  EXPECT_EQ(t.GetUpdateRect(2, 4), (TB_Rect{0, 0, 240, 220}));
  EXPECT_EQ(t.GetUpdateRect(3, 4), (TB_Rect{0, 0, 240, 1000}));
}

TEST(TB_Text, PasswordModeMeasuresAsterisks) {
  Box box(0, 1000, 1000);
  box.measurer.SetWidth(u'*', 700);
  box.text.password = true;
  box.text.SetText(u"ab가");
  EXPECT_EQ(box.text.charWidths, (std::vector<uint16_t>{700, 700, 700, 0}));
}

TEST(TB_Text, AHostileWidthIsClampedTo16Bits) {
  TB_FixedMeasurer m(70000, 1000);
  m.metrics = {1, 1, 0, 200000};
  TB_FontDesc desc = font(-10000);
  TB_Text t(&m, 0, &desc, 0, 0, 100, 100);
  t.SetText(u"a가");
  EXPECT_EQ(t.charWidths[0], 65535);
  EXPECT_EQ(t.charWidths[1], 65535);
}

TEST(TB_Text, EachCharacterIsMeasuredOncePerFont) {
  TB_FixedMeasurer m;
  TB_FontDesc desc = font(-100);
  TB_Text t(&m, 0, &desc, 0, 0, 5000, 100000);
  std::u16string s;
  for (int i = 0; i < 10000; ++i) s.push_back((char16_t)(0xAC00 + i % 37));
  int before = m.calls;
  t.SetText(s);
  EXPECT_EQ(m.calls - before, 37);
}

TEST(TB_Text, BadSizesAndEmptyBoxesLayOutWithoutHarm) {
  for (int height : {0, -1, -10000, -100000, INT_MIN}) {
    for (uint32_t flags :
         {0u, (uint32_t)TBF_FIT, (uint32_t)(TBF_FIT | TBF_SINGLELINE), (uint32_t)TBF_JUSTIFY}) {
      TB_FixedMeasurer m;
      TB_FontDesc desc = font(height);
      TB_Text t(&m, flags, &desc, 0, 0, 100, 0);
      t.SetText(u"ab cd\n\nef 가나");
      EXPECT_GE(t.size, 0);
      t.caret = t.anchor = 0;
      for (int i = 0; i < 20; ++i) t.MoveCaret(1, 0, false);
      EXPECT_EQ(t.caret, (int)t.text.size() - 1);
    }
  }
  TB_Text empty(nullptr, 0, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(empty.Layout(), 0);
  EXPECT_EQ(empty.CharAt(0, 0), -1);
  EXPECT_EQ(empty.DeleteChar(0), 1);
}

namespace {

const char* nanumGothic = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

}  // namespace

TEST(TB_FreeTypeMeasurer, MeasuresNanumGothicAtTheReferenceSize) {
  TB_FreeTypeMeasurer m(nanumGothic);
  if (!m.IsOpen()) GTEST_SKIP() << "fonts-nanum is not installed";
  TB_Metrics metrics = m.Metrics();
  EXPECT_GT(metrics.ascent, 700);
  EXPECT_GT(metrics.descent, 100);
  EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
  // Hangul syllables are square, Latin letters narrower, the space narrower still.
  int hangul = m.CharWidth(u'가'), latin = m.CharWidth(u'n'), space = m.CharWidth(u' ');
  EXPECT_GT(hangul, 800);
  EXPECT_LE(hangul, 1000);
  EXPECT_LT(latin, hangul);
  EXPECT_LT(space, latin);
  EXPECT_EQ(m.CharWidth(u'다'), hangul);
}

TEST(TB_FreeTypeMeasurer, AHangulSentenceWrapsBetweenSyllablesAndAtSpaces) {
  TB_FreeTypeMeasurer m(nanumGothic);
  if (!m.IsOpen()) GTEST_SKIP() << "fonts-nanum is not installed";
  TB_FontDesc desc = font(-120);
  TB_Text t(&m, 0, &desc, 0, 0, 1000, 5000);
  t.SetText(u"다람쥐 헌 쳇바퀴에 타고파. Kaviro 3-2");
  ASSERT_GE(t.blocks[0]->lines.size(), 2u);
  int64_t wide = 0;
  for (const auto& line : t.blocks[0]->lines) {
    EXPECT_LE(line->Width(), 1000);
    wide = std::max(wide, line->Width());
  }
  // A full line leaves less than one syllable free.
  EXPECT_GT(wide, 1000 - 120);
}
