/*
 * Shared readers for the dictionaries of colour-space arrays: they check shape and type before
 * anything reaches the caller, so a malformed optional entry leaves the defaults in force.
 */
#include "engine/content/colorspace/GfxColorSpaceDict.h"

#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

bool readColorSpaceNumbers(PdfDict* dict, const char* key, int count, double* values) {
  PdfObject obj;
  dict->lookup(key, &obj);
  bool ok = obj.isArray() && obj.getArray()->getLength() == count;
  // Numbers collect here first and reach values after the last item has passed, so [0.9 1 /X]
  // changes nothing.
  double read[32];
  for (int i = 0; ok && i < count && i < 32; ++i) {
    PdfObject item;
    obj.getArray()->get(i, &item);
    if (item.isNum())
      read[i] = item.getNum();
    else
      ok = false;
    item.release();
  }
  obj.release();
  if (!ok || count > 32) return false;
  for (int i = 0; i < count; ++i) values[i] = read[i];
  return true;
}

bool getColorSpaceDict(PdfArray* array, PdfObject* dict, const char* badMessage) {
  // On success the caller owns dict and must release it.
  if (array->getLength() >= 2 && array->get(1, dict)->isDict()) return true;
  reportError(errSyntaxError, -1, badMessage);
  dict->release();
  return false;
}

void GfxCIEPoints::read(PdfDict* dict) {
  readColorSpaceNumbers(dict, "WhitePoint", 3, white);
  readColorSpaceNumbers(dict, "BlackPoint", 3, black);
}
