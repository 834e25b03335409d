/*
 * Checks a single word without any document: glyphs with fixed measures are added one by one, and
 * the tests read the word's arrays, box and flags directly. A word of n characters keeps n + 1
 * edge positions, the last being its end, and the tests of marks, reversal and the caret all rest
 * on that. The matching tests search inside one word and then across a line break into a second
 * one. Words made by the helper are on the heap and each test deletes its own.
 */
#include "text/PageWord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The vertical reach is fixed with y growing downwards: a baseline at 100 gives a box from 92 to
// 102.
PageChar glyph(double x, double dx = 6, double y = 100) {
  PageChar c;
  c.x = x;
  c.y = y;
  c.dx = dx;
  c.ascentDy = -8;
  c.descentDy = 2;
  c.fontSize = 10;
  return c;
}

// A horizontal word from a string, one glyph of width 6 per character.
PageWord* word(const std::u16string& text, double x = 0) {
  // The constructor takes only measures from this glyph; the word stays empty until addChar runs,
  // so the first glyph is passed again in the loop.
  PageChar first = glyph(x);
  PageWord* w = new PageWord(first);
  for (size_t i = 0; i < text.size(); ++i) w->addChar(glyph(x + 6 * i), text[i]);
  return w;
}

std::u16string text(const PageWord* w) {
  std::u16string s;
  for (int i = 0; i < w->length; ++i) s += (char16_t)w->chars[i];
  return s;
}

TEST(PageWord, AddingNormalisesValuesAndGrowsTheBox) {
  PageWord w(glyph(0));
  // The control code and U+FFFD become spaces and the bullet operator a middle dot. The Thai
  // consonant stands just before 0xF705 because the mapping of that value depends on it: after a
  // Latin letter it is kept, as the second word shows.
  uint32_t values[] = {0x07, 0xFFFD, 0x2219, 'a', 0x0E01, 0xF705};
  for (int i = 0; i < 6; ++i) w.addChar(glyph(6 * i), values[i]);
  EXPECT_EQ(w.chars[0], 0x20u);
  EXPECT_EQ(w.chars[1], 0x20u);
  EXPECT_EQ(w.chars[2], 0xB7u);
  EXPECT_EQ(w.chars[5], 0x0E48u);  // a Thai presentation form after a Thai consonant
  PageWord latin(glyph(0));
  latin.addChar(glyph(0), 'a');
  latin.addChar(glyph(6), 0xF705);
  EXPECT_EQ(latin.chars[1], 0xF705u);
  EXPECT_EQ(w.length, 6);
  EXPECT_DOUBLE_EQ(w.xMin, 0);
  EXPECT_DOUBLE_EQ(w.xMax, 36);
  EXPECT_DOUBLE_EQ(w.yMin, 92);
  EXPECT_DOUBLE_EQ(w.yMax, 102);
  EXPECT_EQ(w.flags, WordStartsSpaced | WordSpaceAfter);
  EXPECT_EQ(w.rotation, 0);
  // Forty characters grow the arrays past two steps.
  PageWord* long_ = word(std::u16string(40, u'x'));
  EXPECT_EQ(long_->capacity, 48);
  // Index 40 is one past the last character: the end edge, 40 times 6.
  EXPECT_DOUBLE_EQ(long_->xs[40], 240);
  delete long_;
}

// The word "ab" has edges 0, 6 and 12. A mark at 3 lies inside, so the end stays at 12; a mark at
// 20 lies beyond it and pulls the end out to 20.
TEST(PageWord, ZeroWidthMarksTakeOrExtendTheEnd) {
  PageWord* inside = word(u"ab");
  PageChar mark = glyph(3, 0);
  inside->addChar(mark, 0x301);
  EXPECT_DOUBLE_EQ(inside->xs[2], 3);   // the mark takes the end slot
  EXPECT_DOUBLE_EQ(inside->xs[3], 12);  // and the end moves one slot on
  PageWord* beyond = word(u"ab");
  beyond->addChar(glyph(20, 0), 0x301);
  EXPECT_DOUBLE_EQ(beyond->xs[2], 20);
  EXPECT_DOUBLE_EQ(beyond->xs[3], 20);
  delete inside;
  delete beyond;
}

TEST(PageWord, TextAndMatching) {
  PageWord* w = word(u"hello");
  uint16_t buffer[5];
  EXPECT_EQ(w->getText(nullptr, 0), 5);
  EXPECT_EQ(w->getText(buffer, 5), 5);  // exactly full: no terminator
  EXPECT_EQ(buffer[4], 'o');
  const uint16_t upper[] = {'L', 'L', 'O'};
  const uint16_t lower[] = {'l', 'l', 'o'};
  struct Case {
    const uint16_t* pattern;
    int n;
    bool whole, ignoreCase;
    int anchor, from, expected;
  } cases[] = {
      {upper, 3, false, true, 0, 0, 2},  {upper, 3, false, false, 0, 0, -1},
      {lower, 3, false, false, 0, 0, 2}, {lower, 3, false, false, 0, 3, -1},
      {lower, 3, false, false, 1, 0, 2}, {lower, 3, false, false, -1, 0, -1},
      {lower, 3, true, false, 0, 0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(w->match(c.pattern, c.n, c.whole, c.ignoreCase, c.anchor, c.from), c.expected)
        << c.whole << c.ignoreCase << c.anchor << c.from;
  }
  delete w;
}

// The hyphen is dropped when letters follow, so "exam-" and "ple" match "example", but it stays
// before digits, giving "exam-12". The result is the index in the first word: in "ex" plus "ple",
// "xpl" starts at 1.
TEST(PageWord, MatchingAcrossAHyphenatedLineBreak) {
  PageWord* head = word(u"exam-");
  PageWord* tail = word(u"ple", 100);
  PageWord* digits = word(u"12", 100);
  const uint16_t example[] = {'E', 'X', 'A', 'M', 'P', 'L', 'E'};
  EXPECT_EQ(head->matchAcross(example, 7, true, true, 0, tail, 0), 0);
  const uint16_t withDigits[] = {'e', 'x', 'a', 'm', '-', '1', '2'};
  EXPECT_EQ(head->matchAcross(withDigits, 7, true, false, 0, digits, 0), 0);  // the hyphen stays
  PageWord* soft = word(u"ex\u00AD");
  const uint16_t amp[] = {'x', 'p', 'l'};
  EXPECT_EQ(soft->matchAcross(amp, 3, false, false, 0, tail, 0), 1);
  delete head;
  delete tail;
  delete digits;
  delete soft;
}

TEST(PageWord, ReversingTwiceRestoresTheWord) {
  PageWord* w = word(u"abc");
  w->chars[0] = 0x5D0;
  std::vector<double> xs(w->xs, w->xs + 4), ascent(w->ascentXs, w->ascentXs + 3);
  // One of the two space flags is cleared because reversing swaps them, and with both set the swap
  // would not show.
  uint16_t flags = w->flags & ~WordSpaceAfter;
  w->flags = flags;
  w->reverse();
  EXPECT_EQ(text(w), std::u16string(u"cb\u05D0"));
  EXPECT_DOUBLE_EQ(w->xs[0], 18);
  EXPECT_EQ(w->flags & (WordStartsSpaced | WordSpaceAfter), WordSpaceAfter);
  EXPECT_TRUE(w->flags & WordReversed);
  w->reverse();
  EXPECT_EQ(text(w), std::u16string(u"\u05D0bc"));
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(w->xs[i], xs[i]);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(w->ascentXs[i], ascent[i]);
  // WordReversed stays set after the second reversal, so it does not tell which order the
  // characters are in now.
  EXPECT_EQ(w->flags, flags | WordReversed);
  TPoint top, bottom;
  // Edge 3 lies after the last of three characters, at 3 times 6.
  WordCaretEdge(w, 3, &top, &bottom);
  EXPECT_DOUBLE_EQ(top.x, 18);
  EXPECT_DOUBLE_EQ(top.y, 92);
  EXPECT_DOUBLE_EQ(bottom.y, 102);
  delete w;
}

TEST(PageWord, AlphabeticLetters) {
  EXPECT_TRUE(IsAlphabeticLetter('q'));
  EXPECT_TRUE(IsAlphabeticLetter(0x430));  // Cyrillic
  EXPECT_FALSE(IsAlphabeticLetter('7'));
  EXPECT_FALSE(IsAlphabeticLetter(0xAC00));  // Hangul is not in the alphabetic ranges
}

}  // namespace
