// What the field model reads for classroom tests and exchanges: the test keys on field
// dictionaries, signatures, the fields of a test group, and values as FDF.
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "forms/FormFieldModel.h"
#include "forms/FormModelLock.h"
#include "forms/FormText.h"
#include "writer/exchange/FdfDocument.h"
#include "writer/exchange/XQzFDFWriter.h"

namespace {

// A text shorter than the prefix compares as different, and an empty prefix fits every text.
bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Rectangles are apart only when one lies wholly beside, above or below the other; touching
// edges count as meeting.
bool rectsMeet(const PdfAnnot* a, const PdfAnnot* b) {
  // A box from 0 to 10 and one from 10 to 20 meet; if the second began at 10.5 they would not. The
  // test expects each minimum to be no larger than its maximum.
  return !(a->xMax < b->xMin || b->xMax < a->xMin || a->yMax < b->yMin || b->yMax < a->yMin);
}

}  // namespace

// --- test keys ---

ByteString* FormFieldModel::GetScoreFormat(int i) {
  ScopedObject v;
  // With true, the AcroForm dictionary is handed to the lookup too, so a value there can serve
  // fields that have none.
  LookupAttr(i, "TAVROTEST_SCORE_FORMAT", true, &v);
  return v.isString() ? v.getString()->copy() : nullptr;
}

ByteString* FormFieldModel::GetFieldNameAttr(int i, const char* key) {
  if (!key) return nullptr;
  ScopedObject v;
  LookupAttr(i, key, true, &v);
  // Only a name object counts; a string under the same key gives null.
  return v.isName() ? new ByteString(v.getName()) : nullptr;
}

double FormFieldModel::GetFieldRealAttr(int i, const char* key, double defaultValue) {
  if (!key) return defaultValue;
  ScopedObject v;
  LookupAttr(i, key, true, &v);
  // Only a real counts: an integer there is taken as not set.
  return v.isReal() && std::isfinite(v.getReal()) ? v.getReal() : defaultValue;
}

// Has three answers: 1 for true, 0 for false, and -1 when the key is missing or holds something
// other than a boolean.
int FormFieldModel::GetFieldBoolAttr(int i, const char* key) {
  if (!key) return -1;
  ScopedObject v;
  LookupAttr(i, key, true, &v);
  return v.isBool() ? (v.getBool() ? 1 : 0) : -1;
}

// Reads entry k of an array of four-number arrays from the field's own dictionary. The numbers are
// gathered in v first, so a bad entry returns 0 with the caller's variables untouched. Output
// pointers may be null.
int FormFieldModel::GetLineDest(int i, int k, double* x0, double* y0, double* x1, double* y1) {
  FormField* field = GetField(i);
  if (!field || k < 0) return 0;
  FormModelLock lock(document);
  ScopedObject dict, dests, dest;
  if (!FetchFieldDict(field, &dict)) return 0;
  dict.getDict()->lookup("TAVRO_LINE_DESTS", &dests);
  if (!dests.isArray() || k >= dests.getArray()->getLength()) return 0;
  dests.getArray()->get(k, &dest);
  if (!dest.isArray() || dest.getArray()->getLength() != 4) return 0;
  double v[4];
  for (int j = 0; j < 4; ++j) {
    ScopedObject n;
    dest.getArray()->get(j, &n);
    if (!n.isNum() || !std::isfinite(n.getNum())) return 0;
    v[j] = n.getNum();
  }
  if (x0) *x0 = v[0];
  if (y0) *y0 = v[1];
  if (x1) *x1 = v[2];
  if (y1) *y1 = v[3];
  return 1;
}

// --- signatures ---

int FormFieldModel::IsSigned(int i) {
  FormField* field = GetField(i);
  if (!field || !field->isType("Sig")) return 0;
  ScopedObject v;
  LookupAttr(i, "V", false, &v);
  // A dictionary under V is all that is asked for; what it contains is not examined.
  return v.isDict() ? 1 : 0;
}

ByteString* FormFieldModel::GetSignatureFilter(int i) {
  FormField* field = GetField(i);
  if (!field || !field->isType("Sig")) return nullptr;
  ScopedObject v, filter;
  LookupAttr(i, "V", false, &v);
  // Without a signature dictionary filter stays null, so the test below covers that case too.
  // GetSignatureSubFilter works the same way.
  if (v.isDict()) v.getDict()->lookup("Filter", &filter);
  return filter.isName() ? new ByteString(filter.getName()) : nullptr;
}

ByteString* FormFieldModel::GetSignatureSubFilter(int i) {
  FormField* field = GetField(i);
  if (!field || !field->isType("Sig")) return nullptr;
  ScopedObject v, filter;
  LookupAttr(i, "V", false, &v);
  if (v.isDict()) v.getDict()->lookup("SubFilter", &filter);
  return filter.isName() ? new ByteString(filter.getName()) : nullptr;
}

// --- groups ---

int FormFieldModel::CollectGroupFields(const wchar_t* prefix, int* out, int max) {
  if (!fields) return 0;
  // Without a prefix the general test prefix is used, and no area is looked for.
  std::string bytePrefix = prefix && *prefix ? wideToUtf8(prefix) : std::string(testPrefix);
  int count = fields->GetCount();
  std::vector<std::string> names((size_t)count);
  // The names are converted once, before the nested loops, and to UTF-8 because the prefix is in
  // that form.
  for (int i = 0; i < count; ++i) names[(size_t)i] = pdfTextToUtf8(fields->Get(i)->fullName.get());
  std::vector<int> taken;
  std::set<int> isTaken;
  int area = -1;
  if (prefix && *prefix) {
    std::wstring areaName(prefix);
    // For the prefix X this is the field named X.AREA; the full stop is the one that separates the
    // levels of a full name.
    areaName += L".AREA";
    area = FindFieldByName(areaName.c_str());
  }
  if (area >= 0) {
    // The questions an area gathers are those whose widgets meet one of the area's on its page.
    for (PdfAnnot* box : fields->Get(area)->widgets) {
      for (int i = 0; i < count; ++i) {
        // The group's prefix plays no part here: any question field lying on the area belongs to
        // the group. The area itself and fields already taken are skipped.
        if (i == area || isTaken.count(i) || !startsWith(names[(size_t)i], questionPrefix)) continue;
        for (PdfAnnot* widget : fields->Get(i)->widgets) {
          if (widget->pageNum == box->pageNum && rectsMeet(widget, box)) {
            taken.push_back(i);
            isTaken.insert(i);
            // One meeting widget is enough; without the break, a field with several would be
            // listed more than once.
            break;
          }
        }
      }
    }
  }
  // Fields that match by name follow those gathered by position, so the result is in field order
  // only within each part.
  for (int i = 0; i < count; ++i)
    if (i != area && !isTaken.count(i) && startsWith(names[(size_t)i], bytePrefix)) {
      taken.push_back(i);
      isTaken.insert(i);
    }
  // Writes at most max indices but returns the full number. A caller can pass a null out to learn
  // the size first, and a result above max means that some were left out.
  for (size_t k = 0; out && k < taken.size() && (int)k < max; ++k) out[k] = taken[k];
  return (int)taken.size();
}

// --- FDF ---

int FormFieldModel::ImportFdfValues(FdfFieldList* fdfFields) {
  if (!fdfFields || !fields) return 0;
  int found = 0;
  for (FdfField* record : fdfFields->fields) {
    if (!record || !record->name) continue;
    std::unique_ptr<wchar_t[]> name(pdfTextToWideCopy(record->name));
    // The name is converted into the form of the stored full names, since the search compares
    // bytes.
    int i = fields->FindByName(fullNameOfWide(name.get()));
    if (i < 0) continue;
    // Counts the records whose field exists, whether or not SetFieldValue could store the value.
    ++found;
    std::unique_ptr<wchar_t[]> value(pdfTextToWideCopy(record->value));
    SetFieldValue(i, value.get());
  }
  return found;
}

int FormFieldModel::ExportFdfValues(XQzFDFWriter* fdf) {
  if (!fdf || !fields) return 0;
  // Held for the whole loop, whereas the import above leaves the locking to each SetFieldValue
  // call.
  FormModelLock lock(document);
  int written = 0;
  for (int i = 0; i < fields->GetCount(); ++i) {
    FormField* field = fields->Get(i);
    ScopedObject dict;
    // A field whose dictionary cannot be read is left out and not counted.
    if (!FetchFieldDict(field, &dict)) continue;
    std::unique_ptr<ByteString> value(field->GetValue(dict.getDict()));
    std::unique_ptr<wchar_t[]> name(pdfTextToWideCopy(field->fullName.get()));
    std::unique_ptr<wchar_t[]> text(pdfTextToWideCopy(value.get()));
    // Only fields that the FDF writer reports as set with 1 are counted, so the result can be
    // lower than the number of fields.
    if (fdf->setFieldValue(name.get(), text.get()) == 1) ++written;
  }
  return written;
}
