/*
 * Builds an RGB space from a CalRGB array, storing its points, gamma and matrix, and supplies its
 * own conversion to grey. The constructor's defaults are in place before parse reads the
 * dictionary over them.
 */
#include "engine/content/colorspace/GfxCalRGBColorSpace.h"

#include "engine/content/colorspace/GfxColorSpaceDict.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

GfxCalRGBColorSpace::GfxCalRGBColorSpace() {
  for (int i = 0; i < 3; ++i) gamma[i] = 1;
  // Indexes 0, 4 and 8 are the diagonal of a 3 by 3 matrix, so this is the identity.
  for (int i = 0; i < 9; ++i) matrix[i] = (i % 4 == 0) ? 1 : 0;
}

GfxCalRGBColorSpace::~GfxCalRGBColorSpace() {}

GfxColorSpace* GfxCalRGBColorSpace::copy() {
  GfxCalRGBColorSpace* other = new GfxCalRGBColorSpace();
  copyBaseTo(other);
  other->points = points;
  for (int i = 0; i < 3; ++i) other->gamma[i] = gamma[i];
  for (int i = 0; i < 9; ++i) other->matrix[i] = matrix[i];
  return other;
}

// The weights add up to 1, so a color with three equal components keeps that value as its grey.
void GfxCalRGBColorSpace::toGray(const GfxColorValue* color, GfxColorComponent* gray) {
  *gray = clampWeightedSum(0.299 * color->c[0] + 0.587 * color->c[1] + 0.114 * color->c[2] + 0.5);
}

GfxColorSpace* GfxCalRGBColorSpace::parse(PdfArray* array) {
  PdfObject dict;
  if (!getColorSpaceDict(array, &dict, "Bad CalRGB color space")) return nullptr;
  GfxCalRGBColorSpace* space = new GfxCalRGBColorSpace();
  space->points.read(dict.getDict());
  readColorSpaceNumbers(dict.getDict(), "Gamma", 3, space->gamma);
  readColorSpaceNumbers(dict.getDict(), "Matrix", 9, space->matrix);
  dict.release();
  return space;
}
