// An in-memory form for the classroom tests' checking: fields in model order with their values,
// widgets' on-states, options, test keys and score format; widget w of field f is object
// 100 f + w + 1. A group's fields are those whose names begin with it.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "forms/TestChecker.h"

namespace testform {

struct Field {
  std::wstring name, type = L"Tx", value;
  std::vector<std::wstring> exports;  // one per widget: its on-state (its export value)
  std::vector<std::wstring> options;  // export values of a choice field
  std::map<std::string, std::wstring> names;
  std::map<std::string, int> bools;
  std::map<std::string, double> reals;
  std::wstring format;
  int selected = -1;
  std::vector<std::array<double, 4>> dests;
};

// A form of fields in model order; widget w of field f is object 100 f + w + 1.
class Form : public TestFieldSource {
public:
  Field& Add(const std::wstring& name, const std::wstring& type = L"Tx", int widgetCount = 1) {
    fields.emplace_back();
    fields.back().name = name;
    fields.back().type = type;
    fields.back().exports.assign((size_t)widgetCount, L"");
    return fields.back();
  }
  int ObjOf(const std::wstring& name, int widget = 0) { return 100 * FindField(name) + widget + 1; }

  int FieldCount() override { return (int)fields.size(); }
  std::wstring FieldName(int f) override { return fields[(size_t)f].name; }
  int FindField(const std::wstring& name) override {
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == name) return (int)i;
    return -1;
  }
  std::wstring FieldType(int f) override { return fields[(size_t)f].type; }
  std::wstring Value(int f) override { return fields[(size_t)f].value; }
  int SetValue(int f, const std::wstring& v) override {
    fields[(size_t)f].value = v;
    ++writes;
    return 1;
  }
  int WidgetCount(int f) override { return (int)fields[(size_t)f].exports.size(); }
  int WidgetObjNum(int f, int w) override { return 100 * f + w + 1; }
  // Like the model: nothing for a widget the field does not have.
  std::wstring WidgetExportValue(int f, int w) override {
    return w >= 0 && w < WidgetCount(f) ? fields[(size_t)f].exports[(size_t)w] : std::wstring();
  }
  bool IsWidgetOn(int f, int w) override {
    return !fields[(size_t)f].value.empty() && fields[(size_t)f].value == WidgetExportValue(f, w);
  }
  int OptionCount(int f) override { return (int)fields[(size_t)f].options.size(); }
  std::wstring OptionExportValue(int f, int k) override {
    return k >= 0 && k < OptionCount(f) ? fields[(size_t)f].options[(size_t)k] : std::wstring();
  }
  void SetSelectedIndex(int f, int k) override { fields[(size_t)f].selected = k; }
  std::wstring NameAttr(int f, const char* key) override {
    auto& m = fields[(size_t)f].names;
    return m.count(key) ? m[key] : std::wstring();
  }
  int BoolAttr(int f, const char* key) override {
    auto& m = fields[(size_t)f].bools;
    return m.count(key) ? m[key] : -1;
  }
  double RealAttr(int f, const char* key, double fallback) override {
    auto& m = fields[(size_t)f].reals;
    return m.count(key) ? m[key] : fallback;
  }
  std::wstring ScoreFormat(int f) override { return fields[(size_t)f].format; }
  int SelectedOption(int f) override { return fields[(size_t)f].selected; }
  bool LineDest(int f, int k, double out[4]) override {
    const auto& d = fields[(size_t)f].dests;
    if (k < 0 || k >= (int)d.size()) return false;
    for (int i = 0; i < 4; ++i) out[i] = d[(size_t)k][(size_t)i];
    return true;
  }
  std::vector<int> GroupFields(const std::wstring& group) override {
    std::vector<int> out;
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name.compare(0, group.size(), group) == 0) out.push_back((int)i);
    return out;
  }

  std::vector<Field> fields;
  int writes = 0;
};

}  // namespace testform
