#include "engine/document/annots/PdfAnnotList.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/PdfAnnot.h"

PdfAnnotList::PdfAnnotList(PdfDocument* docA, PdfObject* annotsObj, int pageNum, bool displayOnly)
    : doc(docA), annots(new PtrList()), hasWidgets(false) {
  if (!annotsObj->isArray()) return;
  PdfArray* array = annotsObj->getArray();
  CrossRefTable* xref = doc ? doc->getXRef() : nullptr;
  int count = array->getLength();
  if (count > maxAnnots) {
    reportError(errSyntaxError, -1, "Too many annotations on page {0:d}; the rest are ignored", pageNum);
    count = maxAnnots;
  }
  int counter = -1;
  for (int i = 0; i < count; ++i, --counter) {
    PdfObject raw, item;
    array->getRaw(i, &raw);
    PdfRef ref;
    if (raw.isRef()) {
      ref = raw.getRef();
    } else if (raw.isXPDObj()) {
      // A writer-held annotation counts with the number it had when loaded, any generation.
      if (!raw.getSourceRef(&ref)) ref.num = counter;
      ref.gen = -1;
    } else {
      // A direct dictionary has no number of its own: its position stands in, and the page
      // keeps numbers of different pages apart.
      ref.num = counter;
      ref.gen = -pageNum;
    }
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
  if (annot->isSubtype("Widget")) hasWidgets = true;
}

void PdfAnnotList::removeAnnot(int i) {
  if (i < 0 || i >= annots->length) return;
  delete (PdfAnnot*)annots->remove(i);
}

PdfAnnot* PdfAnnotList::findAnnot(PdfRef ref) const {
  for (int i = 0; i < annots->length; ++i) {
    PdfAnnot* annot = (PdfAnnot*)annots->items[i];
    if (annot->matchRef(ref)) return annot;
  }
  return nullptr;
}
