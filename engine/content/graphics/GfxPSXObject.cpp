/*
 * Keeps a PostScript XObject as its unresolved stream entry plus an optional Level1 stream,
 * without reading the data of either.
 */
#include "engine/content/graphics/GfxPSXObject.h"

#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

GfxXObject* GfxPSXObject::copy() {
  GfxPSXObject* other = new GfxPSXObject(xref);
  other->cacheKey = cacheKey;
  streamObj.copyTo(&other->streamObj);
  level1.copyTo(&other->level1);
  return other;
}

GfxPSXObject* GfxPSXObject::parse(PdfObject* raw, PdfObject* resolvedIn, CrossRefTable* xref) {
  PdfObject own;
  PdfObject* resolved = resolvedIn ? resolvedIn : raw->fetch(xref, &own);
  if (!resolved->isStream()) {
    own.release();
    return nullptr;
  }
  GfxPSXObject* ps = new GfxPSXObject(xref);
  raw->copyTo(&ps->streamObj);
  PdfObject level1;
  resolved->getStream()->getDictionary()->lookup("Level1", &level1);
  // The resolved lookup above tests the type; this raw one stores the entry unresolved, as is done
  // with streamObj.
  if (level1.isStream()) resolved->getStream()->getDictionary()->lookupRaw("Level1", &ps->level1);
  level1.release();
  ps->cacheKey = keyOf(raw);
  own.release();
  return ps;
}
