#pragma once
#include "engine/core/objects/PdfObject.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/cache/XRefObjectCache.h"

class CrossRefTable;
class PdfDict;

// Inputs and outputs of any function; callers pass arrays of this many doubles.
const int functionMaxInputs = 32;
const int functionMaxOutputs = 32;

// A PDF function: m input numbers to n output numbers (FunctionType 0 sampled, 2 exponential,
// 3 stitching, 4 PostScript calculator, or the name Identity). Immutable after construction
// except for the last-input caches of sampled and PostScript functions. Functions parsed
// through a reference are shared per document in the table's function cache.
class Function : public SharedObject {
public:
  PdfRef cacheKey;  // 0, 0 unless parsed through a reference
  int m;
  int n;
  double domain[functionMaxInputs][2];
  double range[functionMaxOutputs][2];
  int hasRange;

  Function();
  ~Function() override;

  // A new, unshared, unkeyed function with the same parameters.
  virtual Function* copy() = 0;
  // 0 sampled, 2 exponential, 3 stitching, 4 PostScript, -1 identity.
  virtual int getType() = 0;
  // m inputs to n outputs; never fails: inputs are clipped to the domain and outputs to the
  // range. Both arrays hold functionMaxInputs / functionMaxOutputs doubles.
  virtual void transform(const double* in, double* out) = 0;
  virtual bool isOk() = 0;

  int getInputSize() const { return m; }
  int getOutputSize() const { return n; }

  // A function with one reference for the caller, or null after an error report. Callers
  // pass depth 0; nested functions are parsed one level deeper.
  static Function* parse(PdfObject* object, CrossRefTable* xref, int depth);
  // Reads Domain and Range; false after an error report.
  bool init(PdfDict* dict);

  // The key of an object reached through a reference; false for a direct object.
  static bool getCacheKey(const PdfObject* object, PdfRef* key);

  // How the table's function cache counts its items.
  static const XRefCacheItemOps cacheOps;
  // The table's function cache, made on first use.
  static XRefObjectCache* getCache(CrossRefTable* xref);

protected:
  // Copies the base fields into a new function (unkeyed, count 1).
  void copyBaseTo(Function* other) const;
};

// Deepest nesting of functions inside functions (and of colour spaces inside colour spaces).
const int gfxMaxNestingDepth = 8;
