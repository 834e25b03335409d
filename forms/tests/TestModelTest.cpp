// The classroom tests' checking over the real field model: a quiz document with a Text question,
// a Check question and a score field, answered through the model, checked and scored; the score
// text and the answers stay in the fields when the document is saved, the marks do not.
#include <gtest/gtest.h>

#include <string>

#include "forms/FormModelTestSource.h"
#include "forms/TestChecker.h"
#include "forms/tests/FormFixtures.h"
#include "tests/support/PdfFixture.h"

namespace {

// TAVROTEST_1: a Text question (its check box's on-state /dog is the correct answer) and its
// answer box; TAVROTEST_2: a Check question whose correct answer is box x, with boxes x and y;
// TAVROTEST_.SCORE: the score field of the group "TAVROTEST_".
std::string QuizDocument() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R "
              "15 0 R] >>");
  f.object(5, "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R] /DA (/Helv 10 Tf 0 g) "
              "/DR << /Font << /Helv 6 0 R >> >> >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  auto widget = [](const std::string& entries, const char* rect) {
    return "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [" + std::string(rect) + "] " + entries + " >>";
  };
  auto box = [&](const char* name, const char* on, const char* rect, const std::string& more) {
    return widget("/FT /Btn /T (" + std::string(name) + ") /AS /Off /AP << /N << /" + on +
                      " 20 0 R /Off 21 0 R >> >> " + more,
                  rect);
  };
  f.object(10, box("TAVROTEST_1.Q", "dog", "10 250 30 270", "/TAVROTEST_TYPE /Text"));
  f.object(11, widget("/FT /Tx /T (TAVROTEST_1.A)", "40 250 200 270"));
  f.object(12, box("TAVROTEST_2.Q", "x", "10 200 30 220", "/TAVROTEST_TYPE /Check"));
  f.object(13, box("TAVROTEST_2.A.1", "x", "40 200 60 220", ""));
  f.object(14, box("TAVROTEST_2.A.2", "y", "70 200 90 220", ""));
  f.object(15, widget("/FT /Tx /T (TAVROTEST_.SCORE)", "10 100 200 130"));
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 20 20]";
  f.stream(20, form, "0 0 1 rg 2 2 16 16 re f");
  f.stream(21, form, "");
  return f.finishClassic("/Root 1 0 R");
}

}  // namespace

TEST(TestModel, AQuizAnsweredCheckedAndScoredThroughTheModel) {
  FormFile file{QuizDocument()};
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
