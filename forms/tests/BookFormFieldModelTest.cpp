// The field model as the book drives it: handles, CString names, values that report a change
// only when they changed, widgets by handle.
#include <gtest/gtest.h>

#include <memory>

#include "forms/BookFormFieldModel.h"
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
