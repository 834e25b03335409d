/*
 * Opens PDF files for the tool's commands, either fully, turning a failed open into a message and
 * null, or for their objects alone, handing back the document whatever its state.
 */
#include "tools/kvtool/DocumentOpener.h"

#include <cstdio>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"

std::unique_ptr<PdfDocument> openDocumentOrSay(const char* path) {
  createRefCountLock();
  std::unique_ptr<PdfDocument> doc(new PdfDocument(new ByteString(path), nullptr));
  if (doc->isOk()) return doc;
  fprintf(stderr, "kvtool: cannot open %s (error %d)\n", path, doc->getErrorCode());
  return nullptr;
}

std::unique_ptr<PdfDocument> openObjects(const char* path, const char* password, long long objectBudget) {
  createRefCountLock();
  PdfOpenOptions options;
  options.password = password;
  options.objectBudget = objectBudget;
  options.objectsOnly = true;
  return std::unique_ptr<PdfDocument>(new PdfDocument(new ByteString(path), options));
}

double pageUserUnit(PdfDocument* doc, int page) {
  // A null or failed document is never asked for its catalog; the unit is then 1, which leaves a
  // caller's resolution unchanged.
  PdfCatalog* catalog = doc && doc->isOk() ? doc->getCatalog() : nullptr;
  return catalog ? catalog->getPageUserUnit(page) : 1;
}
