#pragma once
#include "engine/core/objects/PdfObject.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/cache/XRefObjectCache.h"

class CrossRefTable;
class PtrList;

// A parsed XObject: an image, a form or a PostScript XObject. Kind 0 stands for one that
// could not be parsed and draws as nothing. Immutable after parsing and shared between
// threads; XObjects reached through a reference are shared per document.
class OCMembership;
class PdfDict;

class GfxXObject : public SharedObject {
public:
  enum { kindNone = 0, kindImage = 1, kindForm = 2, kindPostScript = 3 };

  PdfRef cacheKey;  // -1, -1 until set
  CrossRefTable* xref;
  PdfObject streamObj;  // a copy of the raw object parsed (normally the reference)

  explicit GfxXObject(CrossRefTable* xref);
  ~GfxXObject() override;

  virtual GfxXObject* copy();
  virtual int getKind() { return kindNone; }

  // Never null: a failure answers a kind-0 object. forms is the set of forms being parsed
  // (PdfRef* items) or null.
  static GfxXObject* parse(PdfObject* object, CrossRefTable* xref, PtrList* forms);

  // The key of a reference; -1, -1 for anything else.
  static PdfRef keyOf(const PdfObject* object);

  static const XRefCacheItemOps cacheOps;
  static XRefObjectCache* getCache(CrossRefTable* xref);
};

// Reads the first count elements of an array entry as numbers into values; elements that are
// not numbers keep what values held. False when the entry is not an array.
bool readNumbersInto(PdfObject* array, int count, double* values);

// The optional-content membership named by an XObject dictionary's OC entry (one reference for
// the caller), null when it has none or the document has no optional content.
OCMembership* membershipOf(PdfDict* dict, CrossRefTable* xref);
