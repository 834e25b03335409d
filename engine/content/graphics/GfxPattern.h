#pragma once
#include "engine/core/objects/PdfObject.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/cache/XRefObjectCache.h"

class CrossRefTable;

// A pattern of a page's resources: a tiling pattern (1) or a shading pattern (2). Immutable
// after parsing; patterns reached through a reference are shared per document.
class GfxPattern : public SharedObject {
public:
  int patternType;
  PdfRef cacheKey;  // -1, -1 for a direct object

  explicit GfxPattern(int type) : patternType(type), cacheKey{-1, -1} {}
  virtual GfxPattern* copy() = 0;

  // A pattern with one reference for the caller, or null.
  static GfxPattern* parse(PdfObject* object, CrossRefTable* xref);

  static const XRefCacheItemOps cacheOps;
  static XRefObjectCache* getCache(CrossRefTable* xref);
};

// Matrix entry of patterns: used only when an array of exactly 6 elements; elements that are
// not numbers keep the identity's value.
void readPatternMatrix(PdfObject* dictObj, double* matrix);
