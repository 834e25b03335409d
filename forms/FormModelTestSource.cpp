/*
 * Answers the test checker's questions about fields by passing each call on to the form-field
 * model and turning its PDF strings into std::wstring. Every method checks for a missing model
 * first: texts come back empty, counts 0, lookups and the selected option -1. Strings reach wide
 * text by two paths, WideOf for those that are only read and WideTaking for those that must also
 * be deleted, so the choice between them decides ownership.
 */
#include "forms/FormModelTestSource.h"

#include <algorithm>
#include <memory>

#include "engine/core/base/ByteString.h"
#include "forms/FormFieldModel.h"
#include "forms/FormText.h"

namespace {

// A PDF text string (or a full name) as wide text; empty for none.
std::wstring WideOf(const ByteString* text) {
  if (!text) return std::wstring();
  std::unique_ptr<wchar_t[]> wide(pdfTextToWideCopy(text));
  return wide ? std::wstring(wide.get()) : std::wstring();
}

// Takes ownership of text and deletes it once copied. Passing a string that somebody else still
// holds, as FieldName and FieldType get, would free it under its owner.
std::wstring WideTaking(ByteString* text) {
  std::unique_ptr<ByteString> owned(text);
  return WideOf(owned.get());
}

}  // namespace

int FormModelTestSource::FieldCount() { return model ? model->GetFieldCount() : 0; }

std::wstring FormModelTestSource::FieldName(int field) {
  return model ? WideOf(model->GetFieldName(field)) : L"";
}

int FormModelTestSource::FindField(const std::wstring& name) {
  return model ? model->FindFieldByName(name.c_str()) : -1;
}

std::wstring FormModelTestSource::FieldType(int field) {
  return model ? WideOf(model->GetFieldType(field)) : L"";
}

std::wstring FormModelTestSource::Value(int field) {
  return model ? WideTaking(model->GetFieldValue(field)) : L"";
}

int FormModelTestSource::SetValue(int field, const std::wstring& value) {
  return model ? model->SetFieldValue(field, value.c_str()) : 0;
}

int FormModelTestSource::WidgetCount(int field) { return model ? model->GetWidgetCount(field) : 0; }

int FormModelTestSource::WidgetObjNum(int field, int widget) {
  return model ? model->GetWidgetRef(field, widget) : 0;
}

std::wstring FormModelTestSource::WidgetExportValue(int field, int widget) {
  return model ? WideTaking(model->GetWidgetExportValue(field, widget)) : L"";
}

bool FormModelTestSource::IsWidgetOn(int field, int widget) {
  // A negative answer counts as off, the same as 0.
  return model && model->IsWidgetOn(field, widget) > 0;
}

int FormModelTestSource::OptionCount(int field) { return model ? model->GetOptionCount(field) : 0; }

std::wstring FormModelTestSource::OptionExportValue(int field, int option) {
  return model ? WideTaking(model->GetOptionExportValue(field, option)) : L"";
}

void FormModelTestSource::SetSelectedIndex(int field, int option) {
  if (model) model->SetSelectedIndex(field, option);
}

std::wstring FormModelTestSource::NameAttr(int field, const char* key) {
  return model ? WideTaking(model->GetFieldNameAttr(field, key)) : L"";
}

int FormModelTestSource::BoolAttr(int field, const char* key) {
  // -1 stands for no model, apart from 0 and 1, so a caller can choose its own default with != 0
  // or > 0.
  return model ? model->GetFieldBoolAttr(field, key) : -1;
}

double FormModelTestSource::RealAttr(int field, const char* key, double fallback) {
  return model ? model->GetFieldRealAttr(field, key, fallback) : fallback;
}

std::wstring FormModelTestSource::ScoreFormat(int field) {
  return model ? WideTaking(model->GetScoreFormat(field)) : L"";
}

std::vector<int> FormModelTestSource::GroupFields(const std::wstring& group) {
  std::vector<int> out;
  if (!model) return out;
  // With no buffer this call only asks how many fields there are, to size the vector.
  const int count = model->CollectGroupFields(group.c_str(), nullptr, 0);
  if (count <= 0) return out;
  out.assign((size_t)count, -1);
  // The second count is clamped to what the buffer holds: with 5 slots, an answer of 3 keeps 3
  // entries, while 7 keeps 5 and a negative one keeps none.
  out.resize(
      (size_t)std::max(0, std::min(count, model->CollectGroupFields(group.c_str(), out.data(), count))));
  return out;
}

int FormModelTestSource::SelectedOption(int field) {
  if (!model) return -1;
  // Two slots, since only a return of exactly 1 is taken: no selection and several selected
  // options both give -1.
  int chosen[2] = {-1, -1};
  return model->GetSelectedIndices(field, chosen, 2) == 1 ? chosen[0] : -1;
}

bool FormModelTestSource::LineDest(int field, int k, double out[4]) {
  return model && model->GetLineDest(field, k, &out[0], &out[1], &out[2], &out[3]) > 0;
}
