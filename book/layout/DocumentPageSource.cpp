/*
 * Adapts an engine document to the layout's page source: the constructor settles once whether the
 * document is usable and how many pages it has, and each geometry query relies on both.
 */
#include "book/layout/DocumentPageSource.h"

#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"

DocumentPageSource::DocumentPageSource(PdfDocument* docA, bool streamingUnorderedA)
    : doc(docA && docA->isOk() && docA->getCatalog() ? docA : nullptr),
      streamingUnordered(streamingUnorderedA),
      count(doc ? doc->getCatalog()->getNumPages() : 0) {}

bool DocumentPageSource::GetPageGeometry(int page, PageGeometry* out) const {
  if (!doc || page < 1 || page > count) return false;
  PdfCatalog* catalog = doc->getCatalog();
  // Switched before any read, so box, rotation and user unit all come from page 1.
  if (streamingUnordered && !catalog->isPageLoaded(page)) page = 1;
  const double* box = catalog->getPageCropBox(page);
  if (!box) return false;
  for (int i = 0; i < 4; ++i) out->box[i] = box[i];
  out->rotate = catalog->getPageRotate(page);
  out->userUnit = catalog->getPageUserUnit(page);
  return true;
}
