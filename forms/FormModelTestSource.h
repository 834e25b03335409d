// The classroom tests' checking over the form-field model: names, values, widgets, options and
// test keys of the model's fields as wide text, values written through the model (so the
// widgets' appearances are made again and the change is saved). Portable.
#pragma once

#include "forms/TestChecker.h"

class FormFieldModel;

class FormModelTestSource : public TestFieldSource {
public:
  explicit FormModelTestSource(FormFieldModel* model) : model(model) {}

  int FieldCount() override;
  std::wstring FieldName(int field) override;
  int FindField(const std::wstring& name) override;
  std::wstring FieldType(int field) override;
  std::wstring Value(int field) override;
  int SetValue(int field, const std::wstring& value) override;
  int WidgetCount(int field) override;
  int WidgetObjNum(int field, int widget) override;
  std::wstring WidgetExportValue(int field, int widget) override;
  bool IsWidgetOn(int field, int widget) override;
  int OptionCount(int field) override;
  std::wstring OptionExportValue(int field, int option) override;
  void SetSelectedIndex(int field, int option) override;
  std::wstring NameAttr(int field, const char* key) override;
  int BoolAttr(int field, const char* key) override;
  double RealAttr(int field, const char* key, double fallback) override;
  std::wstring ScoreFormat(int field) override;
  std::vector<int> GroupFields(const std::wstring& group) override;
  int SelectedOption(int field) override;
  bool LineDest(int field, int k, double out[4]) override;

private:
  FormFieldModel* model;
};
