/*
 * Reads the entries of script, hide, submit, reset and optional-content actions from their
 * dictionaries, once, in the constructors. Field and annotation targets go into a LinkFieldList,
 * which keeps names and references unresolved for later lookup. Entries of the wrong type are
 * passed over without a report, and isOk then tells whether enough was found.
 */
#include "engine/document/links/LinkFormActions.h"

#include <cstdlib>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/links/LinkRendition.h"

LinkJavaScript::LinkJavaScript(PdfDict* action) : script(readScriptEntry(action)) {}

LinkJavaScript::~LinkJavaScript() { delete script; }

LinkFieldList::~LinkFieldList() {
  // The items live in plain reallocated memory where no destructor runs, so each is released
  // before the block goes.
  for (int i = 0; i < count; ++i) items[i].release();
  free(items);
}

void LinkFieldList::add(PdfObject* target) {
  // Capacity grows 0, 8, 16, 32. Growing may move the block, so pointers from get hold only until
  // the next add.
  if (count == capacity) {
    capacity = capacity ? capacity * 2 : 8;
    items = (PdfObject*)memReallocArray(items, capacity, (int)sizeof(PdfObject));
  }
  items[count] = *target;
  *target = PdfObject();  // moved out
  ++count;
}

void LinkFieldList::readArray(PdfObject* array) {
  if (!array->isArray()) return;
  for (int i = 0; i < array->getArray()->getLength(); ++i) {
    PdfObject item;
    // Raw, so that references stay references.
    array->getArray()->getRaw(i, &item);
    if (item.isString() || item.isRef() || item.isXPDObj()) add(&item);
    // An added item has been emptied by add, so this matters for the skipped ones.
    item.release();
  }
}

PdfObject* LinkFieldList::get(int i) const { return (i >= 0 && i < count) ? &items[i] : nullptr; }

LinkHide::LinkHide(PdfDict* action) : hide(1) {
  PdfObject obj;
  action->lookup("H", &obj);
  if (obj.isBool()) hide = obj.getBool() ? 1 : 0;
  obj.release();
  action->lookup("T", &obj);
  if (obj.isString()) {
    targets.add(&obj);
  } else if (obj.isArray()) {
    // The items as stored: a field name, or the reference of an annotation or field.
    targets.readArray(&obj);
  } else if (obj.isDict()) {
    // The resolved T only showed that there is a single dictionary; the list needs its reference,
    // so the entry is read again unresolved.
    PdfObject raw;
    action->lookupRaw("T", &raw);
    if (raw.isRef() || raw.isXPDObj()) targets.add(&raw);
    raw.release();
  }
  obj.release();
}

// Fields and Flags, shared by submit and reset.
static void readFields(PdfDict* action, LinkFieldList* fields, int* flags) {
  PdfObject obj;
  action->lookup("Fields", &obj);
  fields->readArray(&obj);
  obj.release();
  action->lookup("Flags", &obj);
  *flags = obj.isInt() ? obj.getInt() : 0;
  obj.release();
}

LinkSubmitForm::LinkSubmitForm(PdfDict* action) : url(nullptr), flags(0) {
  PdfObject obj;
  action->lookup("F", &obj);
  // The address is the F string inside the F dictionary; any other form leaves url null and the
  // action not ok.
  if (obj.isDict()) {
    PdfObject f;
    obj.getDict()->lookup("F", &f);
    if (f.isString()) url = f.getString()->copy();
    f.release();
  }
  obj.release();
  readFields(action, &fields, &flags);
}

LinkSubmitForm::~LinkSubmitForm() { delete url; }

LinkResetForm::LinkResetForm(PdfDict* action) : flags(0) { readFields(action, &fields, &flags); }

LinkSetOCGState::LinkSetOCGState(PdfDict* action) : preserveRB(1) {
  action->lookup("State", &state);
  // An array needs two items or more to be kept; isOk checks only the type, so a shorter one is
  // dropped here.
  if (!state.isArray() || state.getArray()->getLength() < 2) state.release();
  PdfObject obj;
  action->lookup("PreserveRB", &obj);
  if (obj.isBool()) preserveRB = obj.getBool() ? 1 : 0;
  obj.release();
}

LinkSetOCGState::~LinkSetOCGState() { state.release(); }
