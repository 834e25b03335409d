/*
 * Builds and copies a CalRGB colour space and converts its colours to gray. The constructor's
 * defaults stay for each entry that parse can't read.
 */
#include "engine/content/GfxCalRGBColorSpace.h"

#include "engine/content/GfxColorSpaceDict.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/PdfArray.h"
#include "engine/core/PdfDict.h"

GfxCalRGBColorSpace::GfxCalRGBColorSpace() {
  for (int i = 0; i < 3; ++i) {
    whitePoint[i] = 1;
    blackPoint[i] = 0;
    gamma[i] = 1;
  }
  // Indices 0, 4 and 8 are the diagonal, so the default matrix is the identity.
  for (int i = 0; i < 9; ++i) matrix[i] = (i % 4 == 0) ? 1 : 0;
}

GfxCalRGBColorSpace::~GfxCalRGBColorSpace() {}

GfxColorSpace* GfxCalRGBColorSpace::copy() {
  GfxCalRGBColorSpace* other = new GfxCalRGBColorSpace();
  copyBaseTo(other);
  for (int i = 0; i < 3; ++i) {
    other->whitePoint[i] = whitePoint[i];
    other->blackPoint[i] = blackPoint[i];
    other->gamma[i] = gamma[i];
  }
  for (int i = 0; i < 9; ++i) other->matrix[i] = matrix[i];
  return other;
}

// Uses the raw components and ignores gamma, matrix and white point. The weights sum to 1, so
// three equal components v give v + 0.5, the half being there for rounding.
void GfxCalRGBColorSpace::toGray(const GfxColorValue* color, GfxColorComponent* gray) {
  *gray = clampWeightedSum(0.299 * color->c[0] + 0.587 * color->c[1] + 0.114 * color->c[2] + 0.5);
}

GfxColorSpace* GfxCalRGBColorSpace::parse(PdfArray* array) {
  PdfObject dict;
  if (array->getLength() < 2 || !array->get(1, &dict)->isDict()) {
    reportError(errSyntaxError, -1, "Bad CalRGB color space");
    dict.release();
    return nullptr;
  }
  GfxCalRGBColorSpace* space = new GfxCalRGBColorSpace();
  // Reads straight into the members and ignores the results: a failed read leaves its array
  // untouched, so the default stands.
  readColorSpaceNumbers(dict.getDict(), "WhitePoint", 3, space->whitePoint);
  readColorSpaceNumbers(dict.getDict(), "BlackPoint", 3, space->blackPoint);
  readColorSpaceNumbers(dict.getDict(), "Gamma", 3, space->gamma);
  readColorSpaceNumbers(dict.getDict(), "Matrix", 9, space->matrix);
  dict.release();
  return space;
}
