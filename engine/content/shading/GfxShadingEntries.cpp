/*
 * Reads the entries of a one-parameter shading that are independent of its geometry. A failure in
 * the functions or the common entries ends the read, while Domain and Extend fall back to
 * defaults.
 */
#include "engine/content/shading/GfxShadingEntries.h"

#include "engine/content/shading/GfxShading.h"
#include "engine/content/shading/GfxShadingFunctions.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

bool readDomainFunctionsExtend(PdfDict* dict, CrossRefTable* xref, GfxShading* shading,
                               GfxShadingFunctions* functions, double* t0, double* t1, int* extend0,
                               int* extend1) {
  double domain[2];
  // A Domain of the wrong length or with an item that is not a number also gives 0 to 1, without a
  // report.
  if (GfxShading::readNumberArray(dict, "Domain", 2, domain)) {
    *t0 = domain[0];
    *t1 = domain[1];
  } else {
    *t0 = 0;
    *t1 = 1;
  }
  if (!functions->parseFunctions(dict, xref, false)) return false;
  if (!shading->readCommonEntries(dict, xref)) return false;
  *extend0 = *extend1 = 0;
  PdfObject extend;
  dict->lookup("Extend", &extend);
  // With any other shape both flags stay 0.
  if (extend.isArray() && extend.getArray()->getLength() == 2) {
    PdfObject a, b;
    extend.getArray()->get(0, &a);
    extend.getArray()->get(1, &b);
    // The values are taken as booleans whatever their kind; only true booleans say yes.
    *extend0 = a.isBool() && a.getBool();
    *extend1 = b.isBool() && b.getBool();
    a.release();
    b.release();
  }
  extend.release();
  return true;
}
