// The document's outline, read once the catalog is.
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/outline/PdfOutline.h"

void PdfDocument::readOutline() { outline = new PdfOutline(catalog->getOutlines(), this); }

void PdfDocument::freeOutline() {
  delete outline;
  outline = nullptr;
}
