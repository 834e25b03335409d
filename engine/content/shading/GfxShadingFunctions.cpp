/*
 * Loads the functions of a shading, shares them with copies and combines their outputs into one
 * colour. Each slot below nFuncs owns a reference, which the destructor gives back. nFuncs grows
 * as each function is parsed, so a load that fails midway still releases the ones already stored.
 */
#include "engine/content/shading/GfxShadingFunctions.h"

#include "engine/content/function/Function.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

GfxShadingFunctions::GfxShadingFunctions() : funcs{}, nFuncs(0) {}

GfxShadingFunctions::~GfxShadingFunctions() {
  for (int i = 0; i < nFuncs; ++i) {
    if (funcs[i]) ReleaseSharedObject(funcs[i]);
  }
}

bool GfxShadingFunctions::parseFunctions(PdfDict* dict, CrossRefTable* xref, bool optional) {
  PdfObject entry;
  dict->lookup("Function", &entry);
  if (optional && (entry.isNull() || entry.isNone())) {
    entry.release();
    return true;
  }
  bool ok = true;
  if (entry.isArray()) {
    PdfArray* array = entry.getArray();
    // funcs has one slot per colour component, so a longer array is refused before anything is
    // stored.
    if (array->getLength() > gfxColorMaxComps) {
      reportError(errSyntaxError, -1, "Invalid Function array in shading dictionary");
      ok = false;
    } else {
      for (int i = 0; i < array->getLength(); ++i) {
        PdfObject raw;
        array->getRaw(i, &raw);
        Function* func = Function::parse(&raw, xref, 0);
        raw.release();
        if (!func) {
          ok = false;
          break;
        }
        funcs[nFuncs++] = func;
      }
    }
  } else {
    PdfObject raw;
    // The resolved entry only told an array from a single function; the parser is given the raw
    // one, as for array items.
    dict->lookupRaw("Function", &raw);
    Function* func = Function::parse(&raw, xref, 0);
    raw.release();
    if (func)
      funcs[nFuncs++] = func;
    else
      ok = false;
  }
  entry.release();
  return ok;
}

// Slots are overwritten without a release, so this object must not hold functions yet.
void GfxShadingFunctions::copyFunctionsFrom(const GfxShadingFunctions& other) {
  for (int i = 0; i < other.nFuncs; ++i) {
    funcs[i] = other.funcs[i];
    sharedIncRefThird(funcs[i]);
  }
  nFuncs = other.nFuncs;
}

void GfxShadingFunctions::evaluate(const double* inputs, GfxColorValue* color) const {
  // Shading fills call this for every piece, so nothing is cleared that no function reads or
  // writes: the components the functions do not reach are 0, function i writes from
  // component i on (later functions over earlier ones), and outputs past the colour are
  // dropped.
  for (int i = 0; i < gfxColorMaxComps; ++i) color->c[i] = 0;
  for (int i = 0; i < nFuncs; ++i) {
    int size = funcs[i]->getOutputSize();
    if (size < 0) size = 0;
    if (size > functionMaxOutputs) size = functionMaxOutputs;
    double values[functionMaxOutputs];
    // An output that transform leaves unwritten then counts as 0.
    for (int k = 0; k < size; ++k) values[k] = 0;
    funcs[i]->transform(inputs, values);
    // With 32 components, function 30 with 4 outputs keeps 2, for components 30 and 31.
    int n = size < gfxColorMaxComps - i ? size : gfxColorMaxComps - i;
    for (int k = 0; k < n; ++k) color->c[i + k] = colorComponentFromReal(values[k]);
  }
}
