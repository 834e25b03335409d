// Named destinations resolved to link destinations.
#include "engine/core/objects/PdfObject.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/links/LinkDest.h"

// Builds a new LinkDest that the caller owns; null when the name is not found or its array makes
// no valid destination.
LinkDest* PdfCatalog::findDest(const ByteString* name) {
  PdfObject value;
  if (!findDestObject(name, &value)) return nullptr;
  LinkDest* dest = new LinkDest(value.getArray());
  value.release();
  if (!dest->isOk()) {
    delete dest;
    return nullptr;
  }
  return dest;
}
