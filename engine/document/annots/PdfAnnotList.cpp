/*
 * Turns the items of a page's Annots array into annotation objects that the list owns and deletes.
 * Two sequences are kept: the usable annotations, and itemRefs with the number of each array item
 * read, usable or not, so an index into one need not fit the other. The length of itemRefs is also
 * the reading position: the constructor starts from empty, extend checks the numbers and reads on
 * from there, and syncItems rebuilds them after an edit in place.
 */
#include "engine/document/annots/PdfAnnotList.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/PdfAnnot.h"

PdfAnnotList::PdfAnnotList(PdfDocument* docA, PdfObject* annotsObj, int pageNum, bool displayOnlyA)
    : doc(docA), annots(new PtrList()), hasWidgets(false), displayOnly(displayOnlyA) {
  if (annotsObj->isArray()) readItems(annotsObj->getArray(), pageNum);
}

PdfRef PdfAnnotList::itemRef(const PdfObject& raw, int i, int pageNum) {
  PdfRef ref;
  if (raw.isRef()) {
    ref = raw.getRef();
  } else if (raw.isXPDObj()) {
    // A writer-held annotation counts with the number it had when loaded, any generation.
    if (!raw.getSourceRef(&ref)) ref.num = -1 - i;
    ref.gen = -1;
  } else {
    // A direct dictionary has no number of its own: its position stands in, and the page
    // keeps numbers of different pages apart.
    ref.num = -1 - i;
    ref.gen = -pageNum;
  }
  return ref;
}

void PdfAnnotList::readItems(PdfArray* array, int pageNum) {
  CrossRefTable* xref = doc ? doc->getXRef() : nullptr;
  int count = array->getLength();
  if (count > maxAnnots) {
    reportError(errSyntaxError, -1, "Too many annotations on page {0:d}; the rest are ignored", pageNum);
    count = maxAnnots;
  }
  for (int i = (int)itemRefs.size(); i < count; ++i) {
    PdfObject raw, item;
    array->getRaw(i, &raw);
    // Taken from the raw item, because the fetched object no longer shows which reference led to
    // it.
    PdfRef ref = itemRef(raw, i, pageNum);
    // Recorded before the item is judged, so that itemRefs[i] stays the number of array item i
    // even when no annotation comes of it.
    itemRefs.push_back(ref);
    raw.fetch(xref, &item);
    raw.release();
    if (item.isDict()) {
      PdfAnnot* annot = new PdfAnnot(doc, item.getDict(), ref, pageNum, displayOnly);
      if (annot->isOk())
        insertAnnot(annots->length, annot);
      else
        delete annot;
    }
    item.release();
  }
}

bool PdfAnnotList::extend(PdfObject* annotsObj, int pageNum) {
  // Something that is not an array matches only a list for which no items were read.
  if (!annotsObj->isArray()) return itemRefs.empty();
  PdfArray* array = annotsObj->getArray();
  if (array->getLength() < (int)itemRefs.size()) return false;
  // The whole prefix is compared before anything is read, so a false result leaves the list as it
  // was.
  for (int i = 0; i < (int)itemRefs.size(); ++i) {
    PdfObject raw;
    array->getRaw(i, &raw);
    PdfRef ref = itemRef(raw, i, pageNum);
    raw.release();
    if (ref.num != itemRefs[i].num || ref.gen != itemRefs[i].gen) return false;
  }
  readItems(array, pageNum);
  return true;
}

void PdfAnnotList::syncItems(PdfObject* annotsObj, int pageNum) {
  itemRefs.clear();
  if (!annotsObj->isArray()) return;
  PdfArray* array = annotsObj->getArray();
  const int count = array->getLength() < maxAnnots ? array->getLength() : maxAnnots;
  itemRefs.reserve((size_t)count);
  // Direct dictionaries are numbered by their new place: once item 0 is gone, the item recorded as
  // -2 is recorded as -1. No annotation is created or deleted here.
  for (int i = 0; i < count; ++i) {
    PdfObject raw;
    array->getRaw(i, &raw);
    itemRefs.push_back(itemRef(raw, i, pageNum));
    raw.release();
  }
}

PdfAnnotList::~PdfAnnotList() {
  for (int i = 0; i < annots->length; ++i) delete (PdfAnnot*)annots->items[i];
  delete annots;
}

int PdfAnnotList::getCount() const { return annots->length; }

PdfAnnot* PdfAnnotList::getAnnot(int i) const {
  return (i >= 0 && i < annots->length) ? (PdfAnnot*)annots->items[i] : nullptr;
}

void PdfAnnotList::insertAnnot(int i, PdfAnnot* annot) {
  if (i < 0) i = 0;
  if (i >= annots->length)
    annots->append(annot);
  else
    annots->insert(i, annot);
  // Only ever set: removing the last widget leaves it true.
  if (annot->isSubtype("Widget")) hasWidgets = true;
}

void PdfAnnotList::removeAnnot(int i) {
  if (i < 0 || i >= annots->length) return;
  // Later entries move down by one, and pointers to the deleted annotation become invalid.
  delete (PdfAnnot*)annots->remove(i);
}

PdfAnnot* PdfAnnotList::findAnnot(PdfRef ref) const {
  for (int i = 0; i < annots->length; ++i) {
    PdfAnnot* annot = (PdfAnnot*)annots->items[i];
    if (annot->matchRef(ref)) return annot;
  }
  return nullptr;
}
