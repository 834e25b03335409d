/*
 * Lets a book work with opaque field handles while the model underneath works with indexes. A
 * handle is the address of a model record, and the indexes map turns it back into a position
 * before the model is called. Load() and FlattenForm() rebuild that map, and Unbind() and
 * DeleteFieldList() empty it together with the model, so handles should be fetched again after any
 * of these calls. An unknown handle becomes index -1, which the forwarding methods pass on to the
 * model.
 */
#include "forms/BookFormFieldModel.h"

#include <cstring>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/annots/PdfAnnot.h"

namespace {

// The book holds a field only as an opaque handle: the handle is the model's record.
CFormField* handle(FormField* field) { return reinterpret_cast<CFormField*>(field); }
const FormField* record(CFormField* field) { return reinterpret_cast<const FormField*>(field); }

// Two nulls count as equal and a null never equals a string, not even one of length 0.
bool sameBytes(const ByteString* a, const ByteString* b) {
  if (!a || !b) return a == b;
  return a->length == b->length && memcmp(a->data, b->data, (size_t)a->length) == 0;
}

}  // namespace

BookFormFieldModel::BookFormFieldModel(bool zapfDingbatsAvailable) : model(nullptr, zapfDingbatsAvailable) {}

BookFormFieldModel::~BookFormFieldModel() { model.Clear(); }

void BookFormFieldModel::Bind(BookAnnotEditor* editor, XTavroWriter*) {
  // The model writes widgets through the program's own editor; another (a test double) leaves
  // it reading only.
  auto* own = dynamic_cast<CPDFAnnotEditor*>(editor);
  // The cast also yields null for a null editor. The model receives a bare pointer, and widgets
  // keeps the object alive.
  widgets.reset(own ? new AnnotEditorWidgets(own) : nullptr);
  model.SetEditor(widgets.get());
}

void BookFormFieldModel::Unbind() {
  model.Clear();
  indexes.clear();
}

void BookFormFieldModel::Load(PdfDocument* doc, XPDUpdater* updater) {
  model.Load(doc, updater);
  IndexFields();
}

// Must run after each change to the model's list: positions shift when records go, and an old
// entry would lead to the wrong field.
void BookFormFieldModel::IndexFields() {
  indexes.clear();
  for (int i = 0; i < model.GetFieldCount(); ++i) indexes[model.GetField(i)] = i;
}

int BookFormFieldModel::FlattenForm() {
  const int result = model.FlattenForm();
  IndexFields();
  return result;
}

int BookFormFieldModel::GetFieldCount() { return model.GetFieldCount(); }

void BookFormFieldModel::DeleteFieldList() {
  model.Clear();
  indexes.clear();
}

// The handle is only looked up, never dereferenced, so one that is null or no longer in the map
// gives -1.
int BookFormFieldModel::IndexOf(CFormField* field) const {
  auto it = field ? indexes.find(record(field)) : indexes.end();
  return it == indexes.end() ? -1 : it->second;
}

// The find methods pass their result in unchecked, so a failed search relies on the model
// returning null for that index.
CFormField* BookFormFieldModel::HandleOf(int index) {
  FormField* field = model.GetField(index);
  return field ? handle(field) : nullptr;
}

CFormField* BookFormFieldModel::GetField(int index) { return HandleOf(index); }

CFormField* BookFormFieldModel::FindFieldByName(LPCWSTR name) {
  return HandleOf(model.FindFieldByName(name));
}

CFormField* BookFormFieldModel::FindField(int num) { return HandleOf(model.FindFieldByObjNum(num)); }

CFormField* BookFormFieldModel::FindFieldByRef(int annotNum) {
  return HandleOf(model.FindFieldByWidget(annotNum));
}

CString BookFormFieldModel::GetFieldName(CFormField* field) {
  const ByteString* name = model.GetFieldName(IndexOf(field));
  if (!name) return CString();
  // The name remains the model's and isn't freed here; only the wide copy is, once CString has
  // taken its text.
  std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(name));
  return CString(wide.get());
}

// Returns 1 only if the stored value really changed; an unknown field, a refused value and an
// equal value all give 0. The model's bytes are compared before and after, so the test is on what
// was stored, not on the text passed in.
int BookFormFieldModel::SetFieldValue(CFormField* field, LPCWSTR value) {
  int i = IndexOf(field);
  if (i < 0) return 0;
  std::unique_ptr<ByteString> before(model.GetFieldValue(i));
  if (!model.SetFieldValue(i, value)) return 0;
  std::unique_ptr<ByteString> after(model.GetFieldValue(i));
  return sameBytes(before.get(), after.get()) ? 0 : 1;
}

int BookFormFieldModel::GetWidgetCount(CFormField* field) { return model.GetWidgetCount(IndexOf(field)); }

int BookFormFieldModel::GetWidgetPage(CFormField* field, int index) {
  return model.GetWidgetPage(IndexOf(field), index);
}

int BookFormFieldModel::GetWidgetRef(CFormField* field, int index, int* gen) {
  PdfAnnot* widget = model.GetWidget(IndexOf(field), index);
  // The generation is optional and a negative one is reported as 0. Without a widget both numbers
  // are 0.
  if (gen) *gen = widget && widget->ref.gen > 0 ? widget->ref.gen : 0;
  return widget ? widget->ref.num : 0;
}

// The caller owns the returned string and must delete it, as SetFieldValue() does through
// unique_ptr.
ByteString* BookFormFieldModel::GetFieldValue(CFormField* field) {
  return model.GetFieldValue(IndexOf(field));
}

int BookFormFieldModel::ImportFdfValues(FdfFieldList* fields) { return model.ImportFdfValues(fields); }

int BookFormFieldModel::ExportFdfValues(XQzFDFWriter* fdf) { return model.ExportFdfValues(fdf); }
