/*
 * Turns a PDF object into a function of the right subclass and holds the state that the subclasses
 * share. parse looks in the document's function cache first, then resolves the object, picks the
 * subclass by FunctionType and keeps the result only if isOk agrees. The subclass constructors
 * seen here call init before reading their own entries, since it sets m, n and hasRange. A
 * function parsed through a reference gets its cacheKey just before it enters the cache, and
 * copyBaseTo leaves that key out.
 */
#include "engine/content/function/Function.h"

#include "engine/content/function/ExponentialFunction.h"
#include "engine/content/function/IdentityFunction.h"
#include "engine/content/function/PostScriptFunction.h"
#include "engine/content/function/SampledFunction.h"
#include "engine/content/function/StitchingFunction.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

namespace {

// These adapters let the cache handle functions as untyped pointers. Items must be Function
// pointers, because the casts are unchecked.
void functionAddRef(void* item) { sharedIncRefThird((Function*)item); }
void functionRelease(void* item) { ReleaseSharedObject((Function*)item); }
// Every function counts the same, whatever its type or the size of its data.
int functionCost(void*) { return 1076; }
PdfRef functionKey(void* item) { return ((Function*)item)->cacheKey; }

// Reads a number array entry into pairs; false with the given report on a non-number.
bool readPairs(PdfObject* array, int count, double (*pairs)[2], const char* badValueMessage) {
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < 2; ++j) {
      PdfObject item;
      // The array is flat: pair i sits at 2i and 2i + 1, so pair 1 comes from elements 2 and 3.
      array->getArray()->get(2 * i + j, &item);
      if (!item.isNum()) {
        reportError(errSyntaxError, -1, badValueMessage);
        item.release();
        return false;
      }
      pairs[i][j] = item.getNum();
      item.release();
    }
  }
  return true;
}

}  // namespace

const XRefCacheItemOps Function::cacheOps = {functionAddRef, functionRelease, functionCost, functionKey};

// A zero key marks a function as not cached. Clearing all limits, used or not, lets copyBaseTo
// copy the arrays whole.
Function::Function() : cacheKey{0, 0}, m(0), n(0), hasRange(0) {
  for (int i = 0; i < functionMaxInputs; ++i) domain[i][0] = domain[i][1] = 0;
  for (int i = 0; i < functionMaxOutputs; ++i) range[i][0] = range[i][1] = 0;
}

Function::~Function() {}

// cacheKey is deliberately absent from the copied fields: the copy is not the cache's item for
// that reference and keeps its 0, 0 key.
void Function::copyBaseTo(Function* other) const {
  other->m = m;
  other->n = n;
  for (int i = 0; i < functionMaxInputs; ++i) {
    other->domain[i][0] = domain[i][0];
    other->domain[i][1] = domain[i][1];
  }
  for (int i = 0; i < functionMaxOutputs; ++i) {
    other->range[i][0] = range[i][0];
    other->range[i][1] = range[i][1];
  }
  other->hasRange = hasRange;
}

bool Function::getCacheKey(const PdfObject* object, PdfRef* key) {
  // Objects held by the writer layer carry no reference the engine can read yet; they are
  // resolved like direct objects and not cached.
  if (object->isRef()) {
    *key = object->getRef();
    return true;
  }
  return false;
}

XRefObjectCache* Function::getCache(CrossRefTable* xref) {
  // Without a table there is nowhere to cache; parse then simply builds a new function.
  if (!xref) return nullptr;
  return XRefObjectCache::installOnce(&xref->functionCache, &cacheOps);
}

Function* Function::parse(PdfObject* object, CrossRefTable* xref, int depth) {
  // Depths 0 to 8 are accepted. A function that refers to itself is not stopped by the cache,
  // because it is inserted only once fully built, so this limit is what ends the recursion.
  if (depth > gfxMaxNestingDepth) {
    reportError(errSyntaxError, -1, "Loop detected in function objects");
    return nullptr;
  }
  PdfRef key = {0, 0};
  // Object number 0 is excluded because a zero key means unkeyed.
  bool keyed = getCacheKey(object, &key) && key.num > 0;
  XRefObjectCache* cache = keyed ? getCache(xref) : nullptr;
  if (cache) {
    Function* cached = (Function*)cache->lookup(key);
    if (cached) return cached;
  }

  PdfObject resolved;
  object->fetch(xref, &resolved, depth);
  Function* func = nullptr;
  PdfDict* dict = nullptr;
  if (resolved.isStream()) {
    // dict is borrowed from resolved and has no release of its own, so resolved must stay alive
    // until the subclass constructor has returned.
    dict = resolved.getStream()->getDictionary();
  } else if (resolved.isDict()) {
    dict = resolved.getDict();
  } else if (resolved.isName("Identity")) {
    // Identity has no dictionary; setting func here skips the FunctionType lookup.
    func = new IdentityFunction();
  } else {
    reportError(errSyntaxError, -1, "Expected function dictionary or stream");
    resolved.release();
    return nullptr;
  }

  if (!func) {
    PdfObject type;
    if (dict)
      dict->lookup("FunctionType", &type);
    else
      type.makeNull();
    if (!type.isInt()) {
      reportError(errSyntaxError, -1, "Function type is missing or wrong type");
    } else {
      switch (type.getInt()) {
        case 0:
          func = new SampledFunction(&resolved, dict);
          break;
        case 2:
          func = new ExponentialFunction(dict);
          break;
        case 3:
          // The current depth is handed on so that the functions inside a stitching function count
          // towards the nesting limit.
          func = new StitchingFunction(dict, xref, depth);
          break;
        case 4:
          func = new PostScriptFunction(&resolved, dict);
          break;
        default:
          reportError(errSyntaxError, -1, "Unimplemented function type ({0:d})", type.getInt());
          break;
      }
    }
    type.release();
  }
  resolved.release();
  if (!func) return nullptr;
  // A constructor cannot return failure, so isOk carries it. The half-built object is released
  // here and never reaches the cache.
  if (!func->isOk()) {
    ReleaseSharedObject(func);
    return nullptr;
  }
  if (cache) {
    // The key must be set before insert, which is given only the function and can learn the key
    // only through functionKey.
    func->cacheKey = key;
    cache->insert(func);
  }
  return func;
}

bool Function::init(PdfDict* dict) {
  PdfObject obj;
  dict->lookup("Domain", &obj);
  if (!obj.isArray()) {
    reportError(errSyntaxError, -1, "Function is missing domain");
    obj.release();
    return false;
  }
  // Two numbers make one input, and an odd last element is ignored: five numbers give m = 2. The
  // limit is checked before readPairs writes, since domain has a fixed size.
  m = obj.getArray()->getLength() / 2;
  if (m > functionMaxInputs) {
    reportError(errSyntaxError, -1, "Functions with more than {0:d} inputs are unsupported",
                functionMaxInputs);
    obj.release();
    return false;
  }
  bool ok = readPairs(&obj, m, domain, "Illegal value in function domain array");
  obj.release();
  if (!ok) return false;

  dict->lookup("Range", &obj);
  if (!obj.isArray()) {
    hasRange = 0;
    // Without a Range, n stays 0 until the subclass finds the output count elsewhere, as
    // ExponentialFunction does from C0.
    n = 0;
    obj.release();
    return true;
  }
  hasRange = 1;
  n = obj.getArray()->getLength() / 2;
  if (n > functionMaxOutputs) {
    reportError(errSyntaxError, -1, "Functions with more than {0:d} outputs are unsupported",
                functionMaxOutputs);
    obj.release();
    return false;
  }
  ok = readPairs(&obj, n, range, "Illegal value in function range array");
  obj.release();
  return ok;
}
