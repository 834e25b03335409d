// The field model as the book drives it: handles, CString names, values that report a change
// only when they changed, widgets by handle; and the classroom tests' manager as the book drives
// it.
#include <gtest/gtest.h>

#include <memory>

#include "forms/BookFormFieldModel.h"
#include "forms/BookTestManager.h"
#include "forms/tests/FormFixtures.h"

TEST(BookFormFieldModel, TheBookReachesFieldsByHandleNameAndWidget) {
  FormFile file{formDocument()};
  EditorSession s(file.path);
  BookFormFieldModel model(true);
  model.Bind(&s.editor, nullptr);
  model.Load(s.doc, s.updater.get());
  ASSERT_GT(model.GetFieldCount(), 0);

  CFormField* kid = model.FindFieldByName(L"parent.kid");
  ASSERT_NE(kid, nullptr);
  EXPECT_EQ(model.GetFieldName(kid), CString(L"parent.kid"));
  EXPECT_EQ(model.FindField(objKid), kid);
  EXPECT_EQ(model.FindFieldByRef(objKid), kid);
  CFormField* radio = model.FindFieldByRef(objRadioB);
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(model.GetFieldName(radio), CString(L"choice"));
  EXPECT_EQ(model.GetWidgetCount(radio), 2);
  int gen = -5;
  EXPECT_EQ(model.GetWidgetRef(radio, 1, &gen), objRadioB);
  EXPECT_EQ(gen, 0);
  EXPECT_EQ(model.GetWidgetPage(radio, 1), 1);
  EXPECT_EQ(model.GetField(model.GetFieldCount()), nullptr);
  EXPECT_EQ(model.GetFieldName(nullptr), CString());

  CFormField* name = model.FindFieldByName(L"name");
  EXPECT_EQ(model.SetFieldValue(name, L"\uD55C\uAE00"), 1);
  EXPECT_EQ(model.SetFieldValue(name, L"\uD55C\uAE00"), 0) << "the same value is no change";
  std::unique_ptr<ByteString> v(model.GetFieldValue(name));
  EXPECT_EQ(bytesOf(v.get()), std::string("\xFE\xFF\xD5\x5C\xAE\x00", 6));
  EXPECT_EQ(model.SetFieldValue(radio, L"B"), 1);
  EXPECT_EQ(s.editor.GetChangeCount() > 0, true);

  model.Unbind();
  model.DeleteFieldList();
  EXPECT_EQ(model.GetFieldCount(), 0);
  EXPECT_EQ(model.FindFieldByName(L"name"), nullptr);
}

// The test manager as the book drives it: a scan of the quiz, a group scored into its score field
// (what a "tavrotest:" submit action does) and emptied (a test field's reset action); each mark
// and answer change recorded on its widget's page.
TEST(BookTestManager, TheBookScoresAndEmptiesAGroup) {
  FormFile file{quizDocument()};
  EditorSession s(file.path);
  BookFormFieldModel model(true);
  model.Bind(&s.editor, nullptr);
  model.Load(s.doc, s.updater.get());
  BookTestManager manager(nullptr, &s.editor, &model);
  manager.ScanFields();
  TestChecker& checker = manager.Checker();
  ASSERT_NE(checker.Find(10), nullptr);
  EXPECT_EQ(checker.Find(10)->checkOnClick, 1) << "no player setting: questions check on click";
  EXPECT_EQ(model.SetFieldValue(model.FindFieldByName(L"TAVROTEST_1.A"), L"dog"), 1);
  FormFieldModel* fields = model.GetModel();
  ASSERT_GT(fields->SetButtonState(fields->FindFieldByName(L"TAVROTEST_2.A.2"), 0, 1), 0);
  const int changes = s.editor.GetChangeCount();
  EXPECT_EQ(manager.ScoreGroup(L"TAVROTEST_"), 2);
  EXPECT_GT(s.editor.GetChangeCount(), changes) << "the marks' areas are recorded";
  std::unique_ptr<ByteString> score(model.GetFieldValue(model.FindFieldByName(L"TAVROTEST_.SCORE")));
  EXPECT_EQ(bytesOf(score.get()), "1/2  (1/2)");
  EXPECT_EQ(checker.Find(10)->markState, 1);
  EXPECT_EQ(checker.Find(12)->markState, 0);
  EXPECT_EQ(checker.Find(13)->markState, 1) << "the box to tick";
  EXPECT_EQ(manager.ClearGroup(L"TAVROTEST_"), 3);
  EXPECT_EQ(checker.Find(12)->markState, -1);
  manager.Clear();
  EXPECT_EQ(checker.Find(10), nullptr);
  EXPECT_EQ(manager.ScoreGroup(L""), 0);
  // Without an editor or a model it does nothing.
  BookTestManager unbound(nullptr, nullptr, nullptr);
  unbound.ScanFields();
  EXPECT_EQ(unbound.ScoreGroup(L"TAVROTEST_"), 0);
}
