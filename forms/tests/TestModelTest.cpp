// The classroom tests' checking over the real field model: a quiz document with a Text question,
// a Check question and a score field, answered through the model, checked and scored; the score
// text and the answers stay in the fields when the document is saved, the marks do not.
#include <gtest/gtest.h>

#include <string>

#include "forms/FormModelTestSource.h"
#include "forms/TestChecker.h"
#include "forms/tests/FormFixtures.h"

TEST(TestModel, AQuizAnsweredCheckedAndScoredThroughTheModel) {
  FormFile file{quizDocument()};
  FormSession s{file.path};
  FormModelTestSource source(&s.model);
  TestChecker checker(&source);
  checker.Scan(-1);
  TestObject* text = checker.Find(10);
  TestObject* check = checker.Find(12);
  ASSERT_TRUE(text && check);
  EXPECT_TRUE(text->isQuestion);
  EXPECT_EQ(text->testType, L"Text");
  EXPECT_EQ(check->testType, L"Check");
  ASSERT_NE(checker.Find(13), nullptr);
  EXPECT_EQ(checker.QuestionOf(checker.Find(14)), check);
  EXPECT_EQ(checker.Find(15), nullptr) << "the score field is no question or answer";
  EXPECT_EQ(source.WidgetExportValue(s.field(L"TAVROTEST_1.Q"), 0), L"dog");

  // A wrong answer: the cross, and the expected text in the answer box.
  ASSERT_EQ(source.SetValue(s.field(L"TAVROTEST_1.A"), L"cat"), 1);
  EXPECT_EQ(checker.IsAnswered(text, true), 1);
  EXPECT_EQ(checker.CheckAnswer(text, true), 0);
  EXPECT_EQ(checker.Find(11)->answerText, L"dog");
  // The right one, case ignored.
  source.SetValue(s.field(L"TAVROTEST_1.A"), L" Dog ");
  EXPECT_EQ(checker.CheckAnswer(text, true), 1);
  EXPECT_EQ(text->markState, 1);
  // The Check question: box x on.
  EXPECT_EQ(checker.CheckAnswer(check, true), 0) << "no box checked";
  ASSERT_GT(s.model.SetButtonState(s.field(L"TAVROTEST_2.A.1"), 0, 1), 0);
  EXPECT_EQ(source.Value(s.field(L"TAVROTEST_2.A.1")), L"x");
  EXPECT_EQ(checker.CheckAnswer(check, true), 1);

  EXPECT_EQ(checker.ScoreGroup(L"TAVROTEST_"), 2);
  EXPECT_EQ(source.Value(s.field(L"TAVROTEST_.SCORE")), L"2/2  (2/2)");
  ASSERT_TRUE(s.save(file.dir.path("quiz-copy.pdf")));
  FormSession again{file.dir.path("quiz-copy.pdf")};
  FormModelTestSource reread(&again.model);
  EXPECT_EQ(reread.Value(again.field(L"TAVROTEST_.SCORE")), L"2/2  (2/2)");
  EXPECT_EQ(reread.Value(again.field(L"TAVROTEST_1.A")), L" Dog ");

  // Emptying the group empties answers and score alike.
  EXPECT_EQ(checker.ClearGroup(L"TAVROTEST_"), 3);
  EXPECT_EQ(source.Value(s.field(L"TAVROTEST_.SCORE")), L"");
  EXPECT_EQ(source.Value(s.field(L"TAVROTEST_2.A.1")), L"");
}
