/*
 * Parses an XObject by its Subtype and shares the result through a cache held by the
 * CrossRefTable. parse looks in the cache first, then resolves the object, hands it to the image,
 * form or PostScript parser, and caches a success under the object's reference. The file also
 * holds two helpers for reading XObject and pattern dictionaries.
 */
#include "engine/content/graphics/GfxXObject.h"

#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxFormXObject.h"
#include "engine/content/graphics/GfxImageXObject.h"
#include "engine/content/graphics/GfxPSXObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

namespace {

// These four hooks let the cache handle untyped items; the cost is the same for each item,
// whatever its size.
void xObjectAddRef(void* item) { sharedIncRefThird((GfxXObject*)item); }
void xObjectRelease(void* item) { ReleaseSharedObject((GfxXObject*)item); }
int xObjectCost(void*) { return 52; }
PdfRef xObjectKey(void* item) { return ((GfxXObject*)item)->cacheKey; }

}  // namespace

const XRefCacheItemOps GfxXObject::cacheOps = {xObjectAddRef, xObjectRelease, xObjectCost, xObjectKey};

GfxXObject::GfxXObject(CrossRefTable* xrefIn) : cacheKey{-1, -1}, xref(xrefIn) {}

GfxXObject::~GfxXObject() { streamObj.release(); }

// The base copy carries over only xref, so the new object has no cache key and an empty streamObj.
GfxXObject* GfxXObject::copy() { return new GfxXObject(xref); }

OCMembership* membershipOf(PdfDict* dict, CrossRefTable* xref) {
  if (!dict || !xref || !xref->optionalContent) return nullptr;
  PdfObject raw;
  // The raw entry keeps its reference, which getMembership needs to find or cache a shared
  // membership.
  dict->lookupRaw("OC", &raw);
  OCMembership* membership = nullptr;
  if (!raw.isNull() && !raw.isNone()) membership = xref->optionalContent->getMembership(&raw);
  raw.release();
  return membership;
}

PdfRef GfxXObject::keyOf(const PdfObject* object) {
  PdfRef key = {-1, -1};
  Function::getCacheKey(object, &key);
  return key;
}

XRefObjectCache* GfxXObject::getCache(CrossRefTable* xref) {
  if (!xref) return nullptr;
  return XRefObjectCache::installOnce(&xref->xObjectCache, &cacheOps);
}

GfxXObject* GfxXObject::parse(PdfObject* object, CrossRefTable* xref, PtrList* forms) {
  PdfRef key = keyOf(object);
  // Direct objects have the key -1, -1 and so bypass the cache; they are parsed anew at each call.
  XRefObjectCache* cache = (xref && key.num > 0) ? getCache(xref) : nullptr;
  if (cache) {
    GfxXObject* cached = (GfxXObject*)cache->lookup(key);
    if (cached) return cached;
  }
  GfxXObject* result = nullptr;
  PdfObject resolved;
  object->fetch(xref, &resolved);
  if (resolved.isStream()) {
    PdfObject subtype;
    resolved.getStream()->getDictionary()->lookup("Subtype", &subtype);
    if (subtype.isName("Image")) {
      result = GfxImageXObject::parse(object, &resolved, xref);
    } else if (subtype.isName("Form")) {
      result = GfxFormXObject::parse(object, &resolved, xref, forms);
    } else if (subtype.isName("PS")) {
      result = GfxPSXObject::parse(object, &resolved, xref);
    } else if (subtype.isName()) {
      reportError(errSyntaxError, -1, "Unknown XObject subtype '{0:s}'", subtype.getName());
    } else {
      reportError(errSyntaxError, -1, "XObject subtype is missing or wrong type");
    }
    subtype.release();
  }
  resolved.release();
  // A failure is answered with a fresh empty object and is not cached, so the next call for the
  // same reference tries again.
  if (!result) return new GfxXObject(xref);
  if (cache) {
    // The key must be set before insert, because the cache's key hook reads it from the item.
    result->cacheKey = key;
    cache->insert(result);
  }
  return result;
}

bool readNumbersInto(PdfObject* array, int count, double* values) {
  if (!array->isArray()) return false;
  // Stops at the shorter of count and the array: with count 6 and four elements, values[4] and
  // values[5] stay as they were and the answer is still true.
  for (int i = 0; i < count && i < array->getArray()->getLength(); ++i) {
    PdfObject item;
    array->getArray()->get(i, &item);
    if (item.isNum()) values[i] = item.getNum();
    item.release();
  }
  return true;
}
