/*
 * Builds a CalGray colour space from its PDF array and duplicates it. The constructor sets
 * defaults of white 1, black 0 and gamma 1, and parse overwrites those the dictionary supplies in
 * usable form.
 */
#include "engine/content/GfxCalGrayColorSpace.h"

#include "engine/content/GfxColorSpaceDict.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/PdfArray.h"
#include "engine/core/PdfDict.h"

GfxCalGrayColorSpace::GfxCalGrayColorSpace()
    : whiteX(1), whiteY(1), whiteZ(1), blackX(0), blackY(0), blackZ(0), gamma(1) {}

GfxCalGrayColorSpace::~GfxCalGrayColorSpace() {}

GfxColorSpace* GfxCalGrayColorSpace::copy() {
  // The caller owns the copy. A new field must be added here too, or copies will fall back to its
  // default.
  GfxCalGrayColorSpace* other = new GfxCalGrayColorSpace();
  copyBaseTo(other);
  other->whiteX = whiteX;
  other->whiteY = whiteY;
  other->whiteZ = whiteZ;
  other->blackX = blackX;
  other->blackY = blackY;
  other->blackZ = blackZ;
  other->gamma = gamma;
  return other;
}

GfxColorSpace* GfxCalGrayColorSpace::parse(PdfArray* array) {
  PdfObject dict;
  // The parameters are element 1, after the name. The length is tested first, so a short array is
  // never indexed.
  if (array->getLength() < 2 || !array->get(1, &dict)->isDict()) {
    reportError(errSyntaxError, -1, "Bad CalGray color space");
    dict.release();
    return nullptr;
  }
  GfxCalGrayColorSpace* space = new GfxCalGrayColorSpace();
  double v[3];
  // Values go through v, so a missing or malformed point leaves its three defaults together.
  if (readColorSpaceNumbers(dict.getDict(), "WhitePoint", 3, v)) {
    space->whiteX = v[0];
    space->whiteY = v[1];
    space->whiteZ = v[2];
  }
  if (readColorSpaceNumbers(dict.getDict(), "BlackPoint", 3, v)) {
    space->blackX = v[0];
    space->blackY = v[1];
    space->blackZ = v[2];
  }
  PdfObject gamma;
  if (dict.getDict()->lookup("Gamma", &gamma)->isNum()) space->gamma = gamma.getNum();
  gamma.release();
  dict.release();
  return space;
}
