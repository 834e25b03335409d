// The classroom tests' plain rules: matching answers against alternatives, the score's figures
// and text, the roles names give fields, and the page-to-image mapping and mark fitting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "forms/TestRules.h"

using namespace testrules;

TEST(TestRules, AnswersMatchAlternatives) {
  // MatchAlternatives numbers the alternatives from 0 across both separators, so kitten in
  // cat|dog^kitten is 2, and gives -1 for no match. It also edits the answer in place, trimming it
  // and cutting it at its first separator: dog^cat becomes dog and matches at 1, while |cat
  // becomes empty and matches nothing.
  struct Case {
    const wchar_t* alternatives;
    const wchar_t* answer;
    bool ignoreCase;
    int position;
    const wchar_t* answerAfter;
  } cases[] = {
      {L"cat|dog^kitten", L"Dog", true, 1, L"Dog"},
      {L"cat|dog^kitten", L" kitten ", true, 2, L"kitten"},
      {L"cat|dog^kitten", L"\tkitten", true, 2, L"kitten"},
      {L"cat|dog^kitten", L"ca", true, -1, L"ca"},
      {L"cat|dog^kitten", L"Dog", false, -1, L"Dog"},
      {L"cat|dog^kitten", L"cat|x", true, 0, L"cat"},
      {L"cat|dog^kitten", L"dog^cat", true, 1, L"dog"},
      // Runs of separators count as one; an empty head is no alternative.
      {L"|^cat||^dog", L"dog", true, 1, L"dog"},
      // Alternatives are not trimmed; only A to Z fold.
      {L" cat|dog", L"cat", true, -1, L"cat"},
      {L"\u00C9t\u00E9", L"\u00E9t\u00E9", true, -1, L"\u00E9t\u00E9"},
      {L"\uD64D\uAE38\uB3D9", L" \uD64D\uAE38\uB3D9 ", true, 0, L"\uD64D\uAE38\uB3D9"},
      {L"", L"cat", true, -1, L"cat"},
      {L"cat", L"  ", true, -1, L""},
      {L"cat", L"|cat", true, -1, L""},
  };
  for (const Case& c : cases) {
    std::wstring answer = c.answer;
    EXPECT_EQ(MatchAlternatives(c.alternatives, &answer, c.ignoreCase), c.position)
        << "alternatives " << std::wstring(c.alternatives).size() << " answer " << c.answer;
    EXPECT_EQ(answer, c.answerAfter);
  }
  // Each entry is a list of alternatives of its own, and the result is the entry's index: C gives
  // 2, though it is the first alternative there.
  const std::vector<std::wstring> expected = {L"a", L"b|B2", L"c"};
  EXPECT_EQ(FindMatchingIndex(expected, L"b2", true), 1);
  EXPECT_EQ(FindMatchingIndex(expected, L"b2", false), -1);
  EXPECT_EQ(FindMatchingIndex(expected, L"", true), -1);
  EXPECT_EQ(FindMatchingIndex(expected, L"C", true), 2);
}

TEST(TestRules, NamesGiveRolesQuestionsAndGroups) {
  // The base ends at the first .A that is a whole name part, so .A.x.A.y still gives TAVROTEST_1
  // and .AREA gives no role. TAVROTEST_.A is an answer by its name alone; whether its question
  // exists is for the scan to find out.
  struct Case {
    const wchar_t* name;
    TestRole role;
    const wchar_t* base;
  } cases[] = {
      {L"TAVROTEST_1.Q", TestRole::Question, L"TAVROTEST_1"},
      {L"TAVROTEST_1.A", TestRole::Answer, L"TAVROTEST_1"},
      {L"TAVROTEST_1.A.2", TestRole::Answer, L"TAVROTEST_1"},
      {L"TAVROTEST_1.A.x.A.y", TestRole::Answer, L"TAVROTEST_1"},
      {L"TAVROTEST_.A", TestRole::Answer, L"TAVROTEST_"},
      {L"TAVROTEST_1.SCORE", TestRole::None, L""},
      {L"TAVROTEST_1.AREA", TestRole::None, L""},
      {L"OTHER_1.Q", TestRole::None, L""},
      {L".Q", TestRole::None, L""},
      {L"", TestRole::None, L""},
  };
  for (const Case& c : cases) {
    const TestName n = ClassifyTestName(c.name);
    EXPECT_EQ(n.role, c.role) << c.name;
    EXPECT_EQ(n.base, c.base) << c.name;
  }
  EXPECT_EQ(QuestionNameOf(L"TAVROTEST_1.A"), L"TAVROTEST_1.Q");
  EXPECT_EQ(QuestionNameOf(L"TAVROTEST_1.A.3"), L"TAVROTEST_1.Q");
  EXPECT_EQ(QuestionNameOf(L".A.3"), L"");
  EXPECT_EQ(QuestionNameOf(L"TAVROTEST_1.B"), L"");
  EXPECT_EQ(ResetGroupOf(L"TAVROTEST_G.RESET"), L"TAVROTEST_G");
  EXPECT_EQ(ResetGroupOf(L"TAVROTEST_G"), L"TAVROTEST_G");
  // Stripping the suffix here would leave an empty group, so the name comes back unchanged.
  EXPECT_EQ(ResetGroupOf(L".RESET"), L".RESET");
  EXPECT_EQ(PaletteName(L"TAVROTEST_7.A", L".COLOR"), L"TAVROTEST_7.COLOR");
  EXPECT_EQ(PaletteName(L"TAVROTEST_7.A.1", L".WIDTH"), L"TAVROTEST_7.WIDTH.1");
  EXPECT_TRUE(IsAmongPieces(L"x^^y", L"y"));
  EXPECT_FALSE(IsAmongPieces(L"x^y", L""));
  EXPECT_EQ(BeforeCaret(L"cat|dog^kitten"), L"cat|dog");
  EXPECT_EQ(TrimAnswer(L"\r\n a b\t "), L"a b");
}

TEST(TestRules, AGroupsScoreAndItsText) {
  ScoreTally tally;
  tally.Add(true, true, 2.5, 0);
  tally.Add(true, true, 2.5, 0);
  tally.Add(false, true, 1, 0.5);
  tally.Add(false, false, 0, 3);  // unanswered: neither right nor wrong, no deduction
  // 5 earned less the deduction of 0.5 gives 4.5, out of 2.5 + 2.5 + 1 + 0 = 6, which is 75
  // percent. The unanswered question raises only the count, to 4; its deduction of 3 is dropped.
  ScoreFigures f = FinishScore(tally, -1);
  EXPECT_DOUBLE_EQ(f.s, 4.5);
  EXPECT_DOUBLE_EQ(f.p, 6);
  EXPECT_EQ(f.c, 2);
  EXPECT_EQ(f.t, 4);
  EXPECT_EQ(f.w, 1);
  EXPECT_DOUBLE_EQ(f.sw, 0.5);
  EXPECT_DOUBLE_EQ(f.sc, 5);
  EXPECT_DOUBLE_EQ(f.r, 75);

  ScoreTally three;
  three.Add(true, true, 2.5, 0);
  three.Add(true, true, 2.5, 0);
  three.Add(false, true, 1, 0.5);
  f = FinishScore(three, -1);
  EXPECT_EQ(ScoreText(L"", f), L"4.5/6  (2/3)");
  // A tag that appears twice is replaced both times, and an unknown one stays as it is.
  EXPECT_EQ(ScoreText(L"<SC>-<SW>=<S> of <P>, <C> right <W> wrong of <T>: <R>% <X> <S>", f),
            L"5-0.5=4.5 of 6, 2 right 1 wrong of 3: 75% <X> 4.5");
  f = FinishScore(three, 100.0);
  EXPECT_DOUBLE_EQ(f.s, 75);
  EXPECT_DOUBLE_EQ(f.p, 100);
  EXPECT_EQ(ScoreText(L"<S>/<P>", f), L"75/100");
  // A perfect score with nothing scorable divides by nothing: 0 of the perfect score.
  f = FinishScore(ScoreTally(), 100.0);
  EXPECT_EQ(ScoreText(L"", f), L"0/100  (0/0)");
  EXPECT_EQ(f.r, 0);
  f = FinishScore(ScoreTally(), -1);
  EXPECT_EQ(ScoreText(L"", f), L"0/0  (0/0)");

  EXPECT_EQ(ScoreNumber(2.5), L"2.5");
  EXPECT_EQ(ScoreNumber(3), L"3");
  EXPECT_EQ(ScoreNumber(0), L"0");
  EXPECT_EQ(ScoreNumber(10.0), L"10");
  EXPECT_EQ(ScoreNumber(1.005e9), L"1005000000");
  EXPECT_EQ(ScoreNumber(-0.5), L"-0.5");
  EXPECT_EQ(ScoreNumber(NAN), L"0");
  // A format full of tags is replaced tag by tag, the numbers never forming new ones.
  std::wstring many;
  for (int i = 0; i < 1000; ++i) many += L"<S><P><<C>>";
  // One round gives 4.5, 6 and a 2 inside the leftover angle brackets, seven characters, so 24
  // cover three rounds and the start of a fourth.
  EXPECT_EQ(ScoreText(many, FinishScore(three, -1)).substr(0, 24), L"4.56<2>4.56<2>4.56<2>4.5");
}

TEST(TestRules, PageRectanglesInTheImageAndMarksFitted) {
  const double crop[4] = {10, 20, 110, 220};
  // Page y runs up and image y down, so without rotation x 20 becomes (20 - 10) * 2 = 20 and y 40
  // becomes (220 - 40) * 2 = 360. The two corners keep their order, so the second value can be
  // larger than the fourth. -270 and 450 act as 90, and 45, which is no quarter turn, gives zeros.
  struct Case {
    int rotation;
    double out[4];
  } cases[] = {
      {0, {20, 360, 60, 320}},     {90, {40, 20, 80, 60}},   {180, {180, 40, 140, 80}},
      {270, {360, 180, 320, 140}}, {-270, {40, 20, 80, 60}}, {450, {40, 20, 80, 60}},
      {45, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    double rect[4] = {20, 40, 40, 60};
    PageRectToImageRect(crop, c.rotation, 2.0, rect);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(rect[i], c.out[i]) << c.rotation << " corner value " << i;
  }
  // A 36 x 36 ring into a 100 x 50 box: scale by the height, centred across.
  FitMatrix m = FitMark(36, 36, 0, 10, 20, 100, 50);
  EXPECT_DOUBLE_EQ(m.s, 50.0 / 36);
  EXPECT_DOUBLE_EQ(m.dx, 10 + (100 - 50) / 2.0);
  EXPECT_DOUBLE_EQ(m.dy, 20);
  // The check mark is inset by a tenth on each side first.
  m = FitMark(183, 220, 0.1, 0, 0, 220, 220);
  // The inset leaves 220 - 2 * 22 = 176 each way. The height limits the scale, 176 / 220 = 0.8, so
  // the mark is 146.4 wide and has 14.8 to spare on each side.
  EXPECT_DOUBLE_EQ(m.s, 176.0 / 220);
  EXPECT_DOUBLE_EQ(m.dy, 22);
  EXPECT_DOUBLE_EQ(m.dx, 22 + (176 - 183 * m.s) / 2);
  // A mark without width gets scale 0 instead of a division by zero.
  EXPECT_EQ(FitMark(0, 36, 0, 0, 0, 10, 10).s, 0);
}
