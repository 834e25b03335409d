// A page's annotation list, built on demand.
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"

// Annotations hold their own copy of the page number, so those already built must be updated here;
// a list built later receives pageNum in getAnnotList.
void PdfPage::setPageNum(int n) {
  if (n == pageNum) return;
  pageNum = n;
  if (!annotList) return;
  for (int i = 0; i < annotList->getCount(); ++i) annotList->getAnnot(i)->pageNum = n;
}

// A list dropped after a stream error is not remembered as a failure, so the next call with create
// set tries again.
PdfAnnotList* PdfPage::getAnnotList(bool create) {
  if (annotList || !create) return annotList;
  annotList = new PdfAnnotList(doc, &annots, pageNum, false);
  BaseStream* stream = doc ? doc->getBaseStream() : nullptr;
  if (stream && stream->getErrorCode() != 0) {
    // Bytes that did not arrive left the list incomplete.
    delete annotList;
    annotList = nullptr;
  }
  return annotList;
}

void PdfPage::setAnnots(PdfObject* newAnnots) {
  annots.release();
  if (newAnnots && newAnnots->isArray()) {
    newAnnots->copyTo(&annots);
  } else {
    annots.makeNull();
  }
  // If the existing list cannot be extended, it is dropped and getAnnotList can rebuild it from
  // the new array.
  if (annotList && !annotList->extend(&annots, pageNum)) freeAnnotList();
}

void PdfPage::freeAnnotList() {
  delete annotList;
  annotList = nullptr;
}
