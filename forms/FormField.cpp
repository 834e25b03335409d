/*
 * Reads and writes a form field's value, selection and options through dictionaries the caller
 * hands in, so apart from SetOptions nothing here changes the field object itself. SetOptions
 * flattens the options into one list and records its kind, and the option accessors, the choice
 * selection and the button state names all depend on that pair, so it has to run before them.
 * Choice values go through export values, and button values go through state names that may be
 * indices into plain options.
 */
#include "forms/FormField.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/links/LinkAction.h"

namespace {

// A name that is a whole decimal number (digits only, within int): its value, else -1.
int decimalIndex(const char* name) {
  if (!name || !*name) return -1;
  long long v = 0;
  for (const char* p = name; *p; ++p) {
    if (*p < '0' || *p > '9') return -1;
    v = v * 10 + (*p - '0');
    // Testing after each digit stops v at little more than ten times INT_MAX, so the long long
    // cannot overflow. Leading zeros pass: "007" gives 7.
    if (v > INT_MAX) return -1;
  }
  return (int)v;
}

// A PDF text string for wide text: PDFDocEncoding when every character has a byte there,
// else UTF-16BE with its mark.
void storeText(PdfDict* dict, const char* key, const wchar_t* text) {
  PdfObject v;
  dict->set(key, v.makeString(makePdfTextString(text, nullptr)));
}

}  // namespace

FormField::FormField() = default;

FormField::~FormField() {
  for (auto& entry : actions) delete entry.second;
}

bool FormField::isType(const char* name) const { return type && type->compare(name) == 0; }

PdfAnnot* FormField::GetWidget(int w) const {
  return w >= 0 && w < (int)widgets.size() ? widgets[(size_t)w] : nullptr;
}

int FormField::FindWidget(PdfRef wanted) const {
  for (size_t i = 0; i < widgets.size(); ++i)
    if (widgets[i]->matchRef(wanted)) return (int)i;
  return -1;
}

// A failed search gives -1, which GetWidget turns into null.
PdfAnnot* FormField::FindWidgetAnnot(PdfRef wanted) const { return GetWidget(FindWidget(wanted)); }

int FormField::GetOptionCount() const {
  if (optionKind == formOptionsPlain) return (int)options.size();
  if (optionKind == formOptionsPairs) return (int)options.size() / 2;
  return 0;
}

const ByteString* FormField::GetOptionText(int k) const {
  if (k < 0 || k >= GetOptionCount()) return nullptr;
  // In a pair list option k has its export value at 2k and its display text at 2k + 1, so option 1
  // uses strings 2 and 3.
  return optionKind == formOptionsPairs ? options[2 * (size_t)k + 1].get() : options[(size_t)k].get();
}

const ByteString* FormField::GetOptionExportValue(int k) const {
  if (k < 0 || k >= GetOptionCount()) return nullptr;
  return optionKind == formOptionsPairs ? options[2 * (size_t)k].get() : options[(size_t)k].get();
}

// With three plain options, "2" gives the third, "3" gives null with outside set, and "Yes" gives
// null with outside clear. SetValue skips a widget whose name is outside; GetValue falls back to
// the name itself.
const ByteString* FormField::OptionOfStateName(const char* name, bool* outside) const {
  *outside = false;
  if (optionKind != formOptionsPlain) return nullptr;
  int index = decimalIndex(name);
  if (index < 0) return nullptr;
  // Only an index inside the options names one: 0 <= index < count.
  if (index >= (int)options.size()) {
    *outside = true;
    return nullptr;
  }
  return options[(size_t)index].get();
}

ByteString* FormField::GetValue(PdfDict* fieldDict) const {
  if (!fieldDict) return nullptr;
  ScopedObject v;
  lookupFieldAttr(fieldDict, nullptr, "V", &v);
  if (isType("Tx") || isType("Ch") || isType("Pen")) return v.isString() ? v.getString()->copy() : nullptr;
  if (!isType("Btn") || IsPushButton()) return nullptr;
  // "Off" means no button is on, so it reads the same as a missing value.
  if (!v.isName() || strcmp(v.getName(), "Off") == 0) return nullptr;
  bool outside;
  if (const ByteString* option = OptionOfStateName(v.getName(), &outside)) return option->copy();
  return new ByteString(v.getName());
}

int FormField::SetValue(PdfDict* dict, const wchar_t* text) const {
  if (!dict) return 0;
  if (isType("Tx") || isType("Pen")) {
    dict->remove("V");
    if (text) storeText(dict, "V", text);
    return 1;
  }
  if (isType("Ch")) {
    if (text && *text) {
      ScopedObject own;
      dict->lookup("V", &own);
      if (own.isString() && comparePdfTextWithWide(text, own.getString()) == 0) return 1;
    }
    dict->remove("V");
    if (text) storeText(dict, "V", text);
    dict->remove("I");
    int k = text && *text ? FindOption(text) : -1;
    if (k >= 0) {
      PdfObject array, item;
      array.makeArray(xref);
      array.getArray()->add(item.makeInt(k));
      dict->set("I", &array);
    }
    return 1;
  }
  if (isType("Btn")) {
    if (IsPushButton()) return 0;
    // The text is matched against what GetValue would report, and V receives the state name behind
    // it. With plain options Red and Blue, "Blue" finds the widget whose state is "1" and stores
    // the name 1. Null or unmatched text leaves the field without V.
    std::unique_ptr<ByteString> found;
    for (size_t i = 0; text && i < widgets.size() && !found; ++i) {
      std::unique_ptr<ByteString> on(widgets[i]->getStateName(false));
      if (!on) continue;
      bool outside;
      const ByteString* option = OptionOfStateName(on->data, &outside);
      if (outside) continue;
      if (comparePdfTextWithWide(text, option ? option : on.get()) == 0) found = std::move(on);
    }
    dict->remove("V");
    if (found && found->length > 0) {
      PdfObject v;
      dict->set("V", v.makeName(found->data));
    }
    return 1;
  }
  return 0;
}

int FormField::GetSelectedIndices(PdfDict* fieldDict, int* out, int max) const {
  if (!fieldDict) return 0;
  ScopedObject selected;
  lookupFieldAttr(fieldDict, nullptr, "I", &selected);
  if (!selected.isArray()) return 0;
  PdfArray* array = selected.getArray();
  for (int i = 0; out && i < array->getLength() && i < max; ++i) {
    ScopedObject item;
    array->get(i, &item);
    // An entry that is not an integer leaves its slot in out unchanged, so the caller should fill
    // out beforehand. The returned length can exceed max, and a null out just counts.
    if (item.isInt()) out[i] = item.getInt();
  }
  return array->getLength();
}

void FormField::SetSelection(PdfDict* dict, const int* indices, int count, int topIndex) const {
  if (!dict) return;
  PdfObject v;
  dict->remove("TI");
  if (topIndex >= 0) dict->set("TI", v.makeInt(topIndex));
  dict->remove("I");
  bool any = indices && count > 0;
  if (any) {
    PdfObject array, item;
    array.makeArray(xref);
    for (int i = 0; i < count; ++i) array.getArray()->add(item.makeInt(indices[i]));
    dict->set("I", &array);
  }
  dict->remove("V");
  if (!any || GetOptionCount() == 0) return;
  // The options are walked once in order and the indices taken as their positions come up:
  // ascending indices, and one that never comes up ends the collection.
  std::vector<const ByteString*> taken;
  int next = 0;
  for (int k = 0; k < GetOptionCount() && next < count; ++k) {
    // With options A, B, C, the indices 0, 2 collect A and C. Given as 2, 0 they collect only C,
    // because position 0 has already gone by.
    if (k == indices[next]) {
      taken.push_back(GetOptionExportValue(k));
      ++next;
    }
  }
  if (count == 1) {
    if (!taken.empty()) dict->set("V", v.makeString(taken[0]->copy()));
    return;
  }
  // The count asked for, not the number collected, decides that V is an array. GetValue returns
  // null for such a V, so read a multiple selection through GetSelectedIndices.
  PdfObject array, item;
  array.makeArray(xref);
  for (const ByteString* s : taken) array.getArray()->add(item.makeString(s->copy()));
  dict->set("V", &array);
}

void FormField::SetOptions(const PdfObject* opt) {
  options.clear();
  optionKind = formOptionsNone;
  if (!opt || !opt->isArray()) return;
  PdfArray* array = opt->getArray();
  for (int i = 0; i < array->getLength(); ++i) {
    ScopedObject item;
    array->get(i, &item);
    if (item.isArray() && item.getArray()->getLength() == 2) {
      ScopedObject exportValue, display;
      item.getArray()->get(0, &exportValue);
      item.getArray()->get(1, &display);
      // Both strings are added or neither, which keeps export values at even positions and display
      // texts at odd ones.
      if (exportValue.isString() && display.isString()) {
        options.emplace_back(exportValue.getString()->copy());
        options.emplace_back(display.getString()->copy());
      }
      optionKind = formOptionsPairs;
    } else if (item.isString()) {
      options.emplace_back(item.getString()->copy());
      optionKind = formOptionsPlain;
    }
  }
}

// The first match wins, so options sharing an export value resolve to the lowest index.
int FormField::FindOption(const wchar_t* text) const {
  if (!text) return -1;
  for (int k = 0; k < GetOptionCount(); ++k)
    if (comparePdfTextWithWide(text, GetOptionExportValue(k)) == 0) return k;
  return -1;
}
