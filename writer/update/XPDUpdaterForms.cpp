// The update layer's form merge: the fields of widgets copied from another document rebuilt in
// the bound document's form.
#include <cstring>
#include <set>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

// Joins the form fields above widgets copied from a source document into the bound document's
// form, driven by the copy marks that page copying left behind. mergeFormFields first fills in
// form-level entries, then has mergeFieldArray rebuild the marked part of the source's field tree
// in a separate array, and finally renames clashing top-level fields and appends them to the form.
// A copied mark means that the object is linked in as it is, an excluded mark that the field is
// brought over now, and no mark that it is left out with all its kids. The marks must therefore
// still be in place when the merge runs.
const int maxFieldDepth = 64;
// Copying through these keys would pull in the whole source field tree, unmarked fields included.
// mergeFieldArray sets Parent and Kids itself from the marked kids alone.
const char* const mergeSkip[] = {"Fields", "Parent", "Kids", nullptr};

PdfDict* heldDictOf(XPDObj* o) { return o && o->value && o->value->isDict() ? o->value->getDict() : nullptr; }

// A field's name as wide text; false when its T is no text string.
bool fieldName(PdfObject* field, std::wstring* name) {
  PdfObject t;
  bool ok = field->isDict() && field->getDict()->lookup("T", &t)->isString();
  if (ok) {
    // A text string can be stored in more than one encoding, so names are compared as wide text
    // and not as bytes. The array is owned here and freed once copied.
    wchar_t* wide = pdfTextToNewWide(t.getString());
    name->assign(wide);
    delete[] wide;
  }
  t.release();
  return ok;
}

}  // namespace

// Adds to into the entries it lacks. An entry already there wins, except that two direct
// dictionaries are merged key by key. The result counts keys added or changed at this level, a
// nested merge counting as one, so that 0 tells the caller there is nothing to write back.
int XPDUpdater::mergeDicts(CrossRefTable* src, PdfObject* from, PdfObject* into, const CopyKeys* keys,
                           int depth) {
  if (!from->isDict() || !into->isDict() || depth > maxFieldDepth) return 0;
  int count = 0;
  PdfDict* f = from->getDict();
  for (int i = 0; i < f->getLength(); ++i) {
    const char* key = f->getKey(i);
    bool skipped = false;
    for (const char* const* k = keys ? keys->skip : nullptr; k && *k; ++k)
      skipped = skipped || strcmp(*k, key) == 0;
    if (skipped) continue;
    PdfObject have, theirs;
    // Both values are read raw, so a reference is copied as an object of its own rather than
    // expanded in place.
    into->getDict()->lookupRaw(key, &have);
    f->getValueRaw(i, &theirs);
    if (!have.isNull() && !have.isNone()) {
      if (have.isDict() && theirs.isDict() && mergeDicts(src, &theirs, &have, keys, depth + 1) > 0) {
        into->getDict()->set(key, &have);
        ++count;
      }
    } else {
      PdfObject copy;
      into->getDict()->set(key, copyObject(src, &theirs, &copy, keys));
      ++count;
    }
    have.release();
    theirs.release();
  }
  return count;
}

// Walks one level of the source's Fields or Kids, appends the marked entries to into and recurses
// for their kids. Depth 64 is still handled, anything deeper adds nothing. parent is null at the
// top level, where fields get no Parent.
int XPDUpdater::mergeFieldArray(CrossRefTable* src, PdfObject* from, PdfObject* into, XPDObj* parent,
                                const CopyKeys* keys, int depth) {
  if (!from->isArray() || !into->isArray() || depth > maxFieldDepth) return 0;
  CrossRefTable* xref = document->getXRef();
  int count = 0;
  for (int i = 0; i < from->getArray()->getLength(); ++i) {
    PdfObject item;
    from->getArray()->getRaw(i, &item);
    // Marks belong to objects reached by reference, so a direct entry cannot carry one and is
    // passed over.
    if (!item.isRef() && !item.isXPDObj()) {
      item.release();
      continue;
    }
    bool excluded = false;
    XPDObj* copied = copyMarkOf(src, &item, &excluded, false);
    if (copied) {
      PdfObject link;
      if (parent && heldDictOf(copied)) heldDictOf(copied)->set("Parent", link.makeXPDObj(parent));
      into->getArray()->add(link.makeXPDObj(copied));
      ++count;
    }
    if (!excluded) {
      item.release();
      continue;
    }
    // A field above copied widgets: brought over once (its mark goes), joined with a field of
    // the same name already here, else copied.
    copyMarkOf(src, &item, &excluded, true);
    PdfObject field;
    item.fetch(src, &field);
    if (!field.isDict()) {
      field.release();
      item.release();
      continue;
    }
    std::wstring name;
    bool named = fieldName(&field, &name);
    XPDObj* dest = nullptr;
    // The search covers only into, which holds what was gathered at this level. A field without a
    // name never joins another and is copied by itself.
    for (int k = 0; named && !dest && k < into->getArray()->getLength(); ++k) {
      PdfObject other, value;
      into->getArray()->getRaw(k, &other);
      other.fetch(xref, &value);
      std::wstring otherName;
      if ((other.isRef() || other.isXPDObj()) && fieldName(&value, &otherName) && otherName == name)
        dest = writer->getObjectForRef(&other);
      other.release();
      value.release();
    }
    if (dest && dest->value) {
      mergeDicts(src, &field, dest->value, keys, 0);
    } else {
      PdfObject copy;
      // Clearing the mark had to come first, since an excluded object copies as null. The held
      // object made here serves as the parent for the kids below.
      copyObject(src, &item, &copy, keys);
      dest = copy.isXPDObj() ? copy.getXPDObj() : nullptr;
      if (!dest) {
        copy.release();
        field.release();
        item.release();
        continue;
      }
      PdfObject link;
      if (parent && heldDictOf(dest)) heldDictOf(dest)->set("Parent", link.makeXPDObj(parent));
      into->getArray()->add(&copy);
    }
    PdfObject kids, destKids;
    if (field.getDict()->lookup("Kids", &kids)->isArray() && heldDictOf(dest)) {
      if (!heldDictOf(dest)->lookup("Kids", &destKids)->isArray()) {
        destKids.release();
        destKids.makeArray(xref);
      }
      // Kids is written only when something was added, so a field that gains no kids keeps its
      // dictionary as it was.
      if (mergeFieldArray(src, &kids, &destKids, dest, keys, depth + 1) > 0)
        heldDictOf(dest)->set("Kids", &destKids);
    }
    kids.release();
    destKids.release();
    field.release();
    item.release();
    ++count;
  }
  return count;
}

// Call it after the pages and their annotations were copied and before clearCopyMarks. 0 means
// only that an argument or the binding is unusable; a source without a form, or without marked
// top-level fields, gives 1 with nothing changed.
int XPDUpdater::mergeFormFields(PdfDocument* src) {
  if (!writer || !document || !src || !src->isOk() || !src->getCatalog()) return 0;
  CrossRefTable* srcXref = src->getXRef();
  CrossRefTable* xref = document->getXRef();
  PdfObject* srcForm = src->getCatalog()->getAcroForm();
  if (!srcForm || !srcForm->isDict()) return 1;
  PdfObject srcFields;
  srcForm->getDict()->lookup("Fields", &srcFields);
  int marked = 0;
  for (int i = 0; srcFields.isArray() && i < srcFields.getArray()->getLength(); ++i) {
    PdfObject item;
    srcFields.getArray()->getRaw(i, &item);
    bool excluded = false;
    if (copyMarkOf(srcXref, &item, &excluded, false) || excluded) ++marked;
    item.release();
  }
  // The form is asked for only when at least one top-level source field is marked, so copying
  // pages without fields leaves the bound document's form alone.
  XPDObj* destForm = marked > 0 ? getAcroForm() : nullptr;
  if (!destForm || !destForm->value || !destForm->value->isDict()) {
    srcFields.release();
    return 1;
  }
  CopyKeys keys;
  keys.skip = mergeSkip;
  mergeDicts(srcXref, srcForm, destForm->value, &keys, 0);
  PdfObject destFields, collected;
  destForm->value->getDict()->lookup("Fields", &destFields);
  if (!destFields.isArray()) {
    destFields.release();
    destFields.makeArray(xref);
  }
  // Gathering apart from destFields lets source fields of one name join each other, but not a
  // field the form already had; that one causes a rename instead.
  collected.makeArray(xref);
  if (srcFields.isArray() && srcFields.getArray()->getLength() > 0)
    mergeFieldArray(srcXref, &srcFields, &collected, nullptr, &keys, 0);
  // The names taken: the form's own fields and every field appended here, renamed or not, so
  // that no two top-level fields end with one name.
  std::set<std::wstring> names;
  for (int i = 0; i < destFields.getArray()->getLength(); ++i) {
    PdfObject item, value;
    destFields.getArray()->getRaw(i, &item);
    item.fetch(xref, &value);
    std::wstring name;
    if (value.isDict()) {
      if (fieldName(&value, &name)) {
        names.insert(name);
      } else {
        reportError(errSyntaxWarning, -1, "Field has no title");
      }
    }
    item.release();
    value.release();
  }
  int appended = 0;
  for (int i = 0; i < collected.getArray()->getLength(); ++i) {
    PdfObject item;
    collected.getArray()->getRaw(i, &item);
    XPDObj* field = item.isXPDObj() ? item.getXPDObj() : nullptr;
    if (!heldDictOf(field)) {
      reportError(errSyntaxWarning, -1, "Wrong fields array");
      item.release();
      continue;
    }
    std::wstring name;
    // A field without a name is reported but still appended, as it cannot clash.
    if (!fieldName(field->value, &name)) {
      reportError(errSyntaxWarning, -1, "Field has no title");
    } else {
      if (names.count(name)) {
        std::wstring base = name;
        // The suffix is always put on the original name: with "Total" and "Total_1" taken, n = 1
        // gives "Total_1", which is taken, and n = 2 gives "Total_2", not "Total_1_2". Kids' full
        // names change along with it, since they start with this one.
        for (int n = 1; names.count(name); ++n) name = base + L"_" + std::to_wstring(n);
        PdfObject text;
        heldDictOf(field)->set("T", text.makeString(makePdfTextString(name.c_str(), nullptr)));
      }
      names.insert(name);
    }
    destFields.getArray()->add(&item);
    ++appended;
  }
  if (appended > 0) {
    destForm->value->getDict()->set("Fields", &destFields);
  } else {
    destFields.release();
  }
  collected.release();
  srcFields.release();
  // The catalog keeps its own form object, so it is refilled from the edited one; otherwise
  // readers going through the catalog would miss the appended fields. This has to follow the
  // setting of Fields.
  PdfObject* engineForm = document->getCatalog() ? document->getCatalog()->getAcroForm() : nullptr;
  if (engineForm) {
    engineForm->release();
    destForm->value->copyTo(engineForm);
  }
  return 1;
}
