/*
 * Gives access to a document's form fields by index and stores new values and selections. Load
 * builds the field list and keeps the document, updater and writer that the other methods use.
 * Simple getters answer from the records, while values and attributes are read from the field's
 * dictionary under FormModelLock. Setters change the dictionary held by the writer first and then
 * bring the widgets into line, so they need both a writer and an editor. An index is a position in
 * the current list and loses its meaning with the next Load or Clear.
 */
#include "forms/FormFieldModel.h"

#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "forms/FormText.h"
#include "forms/FormWidgetEditor.h"
#include "forms/FormModelLock.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

// The question prefix begins with the test prefix, so a search for the shorter one finds the
// questions as well.
const char* const FormFieldModel::testPrefix = "TAVROTEST_";
const char* const FormFieldModel::questionPrefix = "TAVROTEST_QA_";

// The editor may be null: methods that need it test for it and then give up or leave out the
// redrawing.
FormFieldModel::FormFieldModel(FormWidgetEditor* editorA, bool zapfDingbats)
    : editor(editorA), zapfDingbatsAvailable(zapfDingbats) {}

FormFieldModel::~FormFieldModel() = default;

// A null document is accepted and leaves the model without a list. Without an updater there is no
// writer either, and WritableFieldDict then returns null, which makes the setters return 0.
int FormFieldModel::Load(PdfDocument* doc, XPDUpdater* updaterA) {
  document = doc;
  updater = updaterA;
  writer = updater ? updater->writer : nullptr;
  fields.reset();
  if (doc) {
    fields = std::make_unique<FormFieldList>();
    fields->Build(doc);
  }
  // Has to follow Build, because the redrawing goes through the finished records and their
  // widgets.
  if (!zapfDingbatsAvailable && fields && fields->GetCount() > 0) RedrawButtonMarks();
  return 1;
}

void FormFieldModel::Clear() {
  document = nullptr;
  updater = nullptr;
  writer = nullptr;
  fields.reset();
}

// --- helpers ---

bool FormFieldModel::FetchFieldDict(const FormField* field, PdfObject* out) const {
  // Emptied first, so that after a failure the caller does not find an earlier object in it.
  out->makeNull();
  if (!field || !document || field->ref.num <= 0) return false;
  document->getXRef()->fetch(field->ref.num, field->ref.gen, out);
  return out->isDict();
}

// Returns the dictionary inside the writer's own object, not a copy, so what a setter changes in
// it is changed in the writer. Null when there is no writer, or when the object is absent or not a
// dictionary.
PdfDict* FormFieldModel::WritableFieldDict(const FormField* field) const {
  if (!field || !writer || field->ref.num <= 0) return nullptr;
  XPDObj* obj = writer->getObject(field->ref.num, field->ref.gen);
  return obj && obj->value && obj->value->isDict() ? obj->value->getDict() : nullptr;
}

// The returned pointer leads into holder, so the caller must keep holder alive as long as it uses
// the dictionary.
PdfDict* FormFieldModel::AcroForm(PdfObject* holder) const {
  holder->makeNull();
  if (!document || !document->getCatalog()) return nullptr;
  document->getCatalog()->getAcroForm()->fetch(document->getXRef(), holder);
  return holder->isDict() ? holder->getDict() : nullptr;
}

bool FormFieldModel::FetchWidgetDict(PdfAnnot* widget, PdfObject* out) const {
  out->makeNull();
  if (!widget || !document || widget->ref.num <= 0) return false;
  // A widget reference may carry a negative generation, which is read as generation 0 here.
  document->getXRef()->fetch(widget->ref.num, widget->ref.gen < 0 ? 0 : widget->ref.gen, out);
  return out->isDict();
}

// True means only that the field's dictionary was read, not that the key was found. In both cases
// of absence out stays null, so callers can ignore the result and test the type of out.
bool FormFieldModel::LookupAttr(int i, const char* key, bool withAcroForm, PdfObject* out) {
  out->makeNull();
  FormField* field = GetField(i);
  if (!field) return false;
  FormModelLock lock(document);
  ScopedObject dict, acroFormHolder;
  if (!FetchFieldDict(field, &dict)) return false;
  lookupFieldAttr(dict.getDict(), withAcroForm ? AcroForm(&acroFormHolder) : nullptr, key, out);
  return true;
}

// Redraws one widget from the field's dictionary, so a new value must be stored there before the
// call. The change is recorded on both sides of the redrawing, and this order must be kept.
// Callers have already checked the editor and hold the lock. A widget without a writable
// dictionary is passed over.
void FormFieldModel::RegenerateWidget(PdfAnnot* widget, PdfDict* fieldDict, PdfDict* acroForm) {
  PdfDict* widgetDict = editor->GetWritableWidget(widget);
  if (!widgetDict) return;
  editor->RecordAnnotChange(widget);
  widget->generateFieldAppearance(fieldDict, widgetDict, acroForm, updater, -1);
  editor->UpdateWidgetAppearance(widget, widgetDict);
  editor->RecordAnnotChange(widget);
}

// --- fields ---

int FormFieldModel::GetFieldCount() const { return fields ? fields->GetCount() : 0; }

// The string still belongs to the record, so it must not be freed or kept beyond the next Load or
// Clear. The same holds for GetFieldType.
const ByteString* FormFieldModel::GetFieldName(int i) const {
  FormField* field = GetField(i);
  return field ? field->fullName.get() : nullptr;
}

const ByteString* FormFieldModel::GetFieldType(int i) const {
  FormField* field = GetField(i);
  return field ? field->type.get() : nullptr;
}

int FormFieldModel::GetFieldFlags(int i) const {
  FormField* field = GetField(i);
  return field ? field->flags : 0;
}

int FormFieldModel::FindFieldByObjNum(int num) const {
  // A generation of -100 lies below -1 and so matches any. With -1, FindByRef would look for that
  // very generation, unlike the widget searches below, where any negative number will do.
  return fields ? fields->FindByRef(PdfRef{num, -100}) : -1;
}

int FormFieldModel::FindFieldByWidget(int num) const {
  return fields ? fields->FindByWidget(PdfRef{num, -1}) : -1;
}

int FormFieldModel::FindFieldByName(const wchar_t* name) const {
  if (!fields || !name) return -1;
  // The list compares names byte for byte, so the wide name is first brought into the two-byte
  // form of the stored names.
  std::unique_ptr<ByteString> full(makePdfTextString(name, "UCS-2"));
  return fields->FindByName(full.get());
}

int FormFieldModel::GetWidgetIndex(int i, int num) const {
  FormField* field = GetField(i);
  return field ? field->FindWidget(PdfRef{num, -1}) : -1;
}

int FormFieldModel::GetWidgetCount(int i) const {
  FormField* field = GetField(i);
  return field ? (int)field->widgets.size() : 0;
}

PdfAnnot* FormFieldModel::GetWidget(int i, int w) const {
  FormField* field = GetField(i);
  return field ? field->GetWidget(w) : nullptr;
}

// Pages count from 1, so 0 stands for a widget that does not exist.
int FormFieldModel::GetWidgetPage(int i, int w) const {
  PdfAnnot* widget = GetWidget(i, w);
  return widget ? widget->pageNum : 0;
}

int FormFieldModel::GetWidgetRef(int i, int w) const {
  PdfAnnot* widget = GetWidget(i, w);
  return widget ? widget->ref.num : 0;
}

// The trigger is the key under which the action stood in the field's AA dictionary. The action
// remains with the record.
LinkAction* FormFieldModel::GetFieldAction(int i, const char* trigger) const {
  FormField* field = GetField(i);
  if (!field || !trigger) return nullptr;
  auto it = field->actions.find(trigger);
  return it == field->actions.end() ? nullptr : it->second;
}

// In a field's AA dictionary, F is the trigger for formatting the value before it is shown.
LinkAction* FormFieldModel::GetFormatAction(int i) const { return GetFieldAction(i, "F"); }

// --- values ---

ByteString* FormFieldModel::GetFieldValue(int i) {
  FormField* field = GetField(i);
  if (!field) return nullptr;
  FormModelLock lock(document);
  ScopedObject dict;
  // The caller owns the returned string; it is null when the dictionary cannot be read.
  return FetchFieldDict(field, &dict) ? field->GetValue(dict.getDict()) : nullptr;
}

// Stores the value, then updates the widgets according to type: text and choice fields are drawn
// again, check boxes and radio buttons only change state. For other types the widgets are left as
// they are. Null or empty text also removes the display text.
int FormFieldModel::SetFieldValue(int i, const wchar_t* text) {
  FormField* field = GetField(i);
  if (!field || !editor) return 0;
  FormModelLock lock(document);
  PdfDict* dict = WritableFieldDict(field);
  if (!dict) return 0;
  int result = field->SetValue(dict, text);
  if (field->isType("Tx") || field->isType("Ch")) {
    ScopedObject acroFormHolder;
    PdfDict* acroForm = AcroForm(&acroFormHolder);
    for (PdfAnnot* widget : field->widgets) {
      // A stored value replaces the formatted text shown for the one before it; an emptied
      // field shows nothing.
      if (!text || !*text) widget->setDisplayText(nullptr, 0);
      RegenerateWidget(widget, dict, acroForm);
    }
  } else if (field->IsStateButton()) {
    SwitchButtonWidgets(field, dict);
  }
  return result;
}

// Changes only what the widget shows, not the field's value, which is why the dictionary is merely
// fetched and not taken from the writer. Without an editor the text is set but not drawn, and the
// result is still 1.
int FormFieldModel::SetWidgetDisplayText(int i, int w, const wchar_t* text, int negativeRed) {
  FormField* field = GetField(i);
  PdfAnnot* widget = field ? field->GetWidget(w) : nullptr;
  if (!widget || !(field->isType("Tx") || field->isType("Ch"))) return 0;
  FormModelLock lock(document);
  std::unique_ptr<ByteString> shown(text ? makePdfTextString(text, nullptr) : nullptr);
  widget->setDisplayText(shown.get(), negativeRed);
  if (editor) {
    ScopedObject dict, acroFormHolder;
    if (FetchFieldDict(field, &dict)) RegenerateWidget(widget, dict.getDict(), AcroForm(&acroFormHolder));
  }
  return 1;
}

// --- choices ---

int FormFieldModel::GetOptionCount(int i) const {
  FormField* field = GetField(i);
  return field ? field->GetOptionCount() : 0;
}

ByteString* FormFieldModel::GetOptionText(int i, int k) const {
  FormField* field = GetField(i);
  const ByteString* s = field ? field->GetOptionText(k) : nullptr;
  // A copy that the caller must free; the original stays with the record.
  return s ? s->copy() : nullptr;
}

ByteString* FormFieldModel::GetOptionExportValue(int i, int k) const {
  FormField* field = GetField(i);
  const ByteString* s = field ? field->GetOptionExportValue(k) : nullptr;
  return s ? s->copy() : nullptr;
}

int FormFieldModel::GetSelectedIndices(int i, int* out, int max) {
  FormField* field = GetField(i);
  if (!field) return 0;
  FormModelLock lock(document);
  ScopedObject dict;
  return FetchFieldDict(field, &dict) ? field->GetSelectedIndices(dict.getDict(), out, max) : 0;
}

int FormFieldModel::SetSelectedIndices(int i, const int* indices, int count, int topIndex) {
  FormField* field = GetField(i);
  if (!field || !editor) return 0;
  FormModelLock lock(document);
  PdfDict* dict = WritableFieldDict(field);
  if (!dict) return 0;
  // The selection must be in the dictionary before the loop below, since the widgets are drawn
  // from it.
  field->SetSelection(dict, indices, count, topIndex);
  ScopedObject acroFormHolder;
  PdfDict* acroForm = AcroForm(&acroFormHolder);
  for (PdfAnnot* widget : field->widgets) RegenerateWidget(widget, dict, acroForm);
  return 1;
}

// Room for two indices is enough to tell a single choice from several: with none or more than one
// selected, the answer is -1.
int FormFieldModel::GetSelectedIndex(int i) {
  int selected[2] = {-1, -1};
  int count = GetSelectedIndices(i, selected, 2);
  return count == 1 ? selected[0] : -1;
}

int FormFieldModel::SetSelectedIndex(int i, int k) {
  // A negative index clears the selection by passing an empty list.
  if (k < 0) return SetSelectedIndices(i, nullptr, 0, -1);
  return SetSelectedIndices(i, &k, 1, -1);
}

int FormFieldModel::GetTopIndex(int i) {
  FormField* field = GetField(i);
  if (!field) return -1;
  FormModelLock lock(document);
  ScopedObject dict, ti;
  if (!FetchFieldDict(field, &dict)) return -1;
  // Read from the field's own dictionary only, without LookupAttr. Row 0 is a valid answer, so -1
  // has to stand for none.
  dict.getDict()->lookup("TI", &ti);
  // A negative top row is no row.
  return ti.isInt() && ti.getInt() >= 0 ? ti.getInt() : -1;
}

int FormFieldModel::GetMaxLen(int i) {
  ScopedObject v;
  // The result can be ignored: if the field cannot be read, v stays null and the answer is 0,
  // meaning no limit.
  LookupAttr(i, "MaxLen", false, &v);
  // A negative length limits nothing.
  return v.isInt() && v.getInt() > 0 ? v.getInt() : 0;
}
