/*
 * Turns a pattern object into a tiling or shading pattern by its PatternType and shares the result
 * through a per-document cache. parse() asks the cache first, then enters a loop guard, hands over
 * to the parser of the subclass and stores a success under the object's key. Direct objects have
 * no usable key and bypass the cache, and failures are not remembered.
 */
#include "engine/content/graphics/GfxPattern.h"

#include "engine/content/graphics/GfxShadingPattern.h"
#include "engine/content/graphics/GfxTilingPattern.h"
#include "engine/content/graphics/GfxXObject.h"
#include "engine/content/graphics/GfxXObjectLoopGuard.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

namespace {

void patternAddRef(void* item) { sharedIncRef((GfxPattern*)item); }
void patternRelease(void* item) { sharedDecRef((GfxPattern*)item); }
// A flat cost, whatever the pattern holds.
int patternCost(void*) { return 32; }
PdfRef patternKey(void* item) { return ((GfxPattern*)item)->cacheKey; }

}  // namespace

const XRefCacheItemOps GfxPattern::cacheOps = {patternAddRef, patternRelease, patternCost, patternKey};

XRefObjectCache* GfxPattern::getCache(CrossRefTable* xref) {
  if (!xref) return nullptr;
  return XRefObjectCache::installOnce(&xref->patternCache, &cacheOps);
}

GfxPattern* GfxPattern::parse(PdfObject* object, CrossRefTable* xref) {
  PdfRef key = GfxXObject::keyOf(object);
  XRefObjectCache* cache = (xref && key.num > 0) ? getCache(xref) : nullptr;
  if (cache) {
    GfxPattern* cached = (GfxPattern*)cache->lookup(key);
    if (cached) return cached;
  }
  // A tiling pattern's resources may name the pattern itself.
  GfxXObjectLoopGuard guard(GfxXObjectLoopGuard::pattern, key);
  // A pattern met again while it is still being parsed gives null, which ends the recursion.
  if (!guard.entered()) return nullptr;
  PdfObject resolved;
  object->fetch(xref, &resolved);
  PdfDict* dict = resolved.isDict()     ? resolved.getDict()
                  : resolved.isStream() ? resolved.getStream()->getDictionary()
                                        : nullptr;
  GfxPattern* pattern = nullptr;
  if (dict) {
    PdfObject type;
    dict->lookup("PatternType", &type);
    if (type.isInt() && type.getInt() == 1)
      pattern = GfxTilingPattern::parse(&resolved, xref);
    else if (type.isInt() && type.getInt() == 2)
      pattern = GfxShadingPattern::parse(&resolved, xref);
    type.release();
  }
  resolved.release();
  if (pattern && cache) {
    // Set before insert(), which is passed no key; the cache can get it through patternKey().
    pattern->cacheKey = key;
    cache->insert(pattern);
  }
  return pattern;
}

// Expects a dictionary or stream, and a matrix the caller has already filled: it stays untouched
// when the entry is missing or does not have 6 elements.
void readPatternMatrix(PdfObject* dictObj, double* matrix) {
  PdfDict* dict = dictObj->isStream() ? dictObj->getStream()->getDictionary() : dictObj->getDict();
  PdfObject m;
  dict->lookup("Matrix", &m);
  if (m.isArray() && m.getArray()->getLength() == 6) readNumbersInto(&m, 6, matrix);
  m.release();
}
