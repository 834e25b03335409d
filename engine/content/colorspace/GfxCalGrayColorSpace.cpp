/*
 * Builds a grey space from a CalGray array, storing the calibration points and gamma next to the
 * conversions inherited from the DeviceGray class.
 */
#include "engine/content/colorspace/GfxCalGrayColorSpace.h"

#include "engine/content/colorspace/GfxColorSpaceDict.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

GfxCalGrayColorSpace::GfxCalGrayColorSpace() : gamma(1) {}

GfxCalGrayColorSpace::~GfxCalGrayColorSpace() {}

GfxColorSpace* GfxCalGrayColorSpace::copy() {
  GfxCalGrayColorSpace* other = new GfxCalGrayColorSpace();
  // Carries over the overprint mask but not the cache key, so the copy does not pose as the cached
  // object.
  copyBaseTo(other);
  other->points = points;
  other->gamma = gamma;
  return other;
}

GfxColorSpace* GfxCalGrayColorSpace::parse(PdfArray* array) {
  PdfObject dict;
  if (!getColorSpaceDict(array, &dict, "Bad CalGray color space")) return nullptr;
  GfxCalGrayColorSpace* space = new GfxCalGrayColorSpace();
  space->points.read(dict.getDict());
  PdfObject gamma;
  // A missing or non-numeric Gamma leaves the constructor's value of 1.
  if (dict.getDict()->lookup("Gamma", &gamma)->isNum()) space->gamma = gamma.getNum();
  gamma.release();
  dict.release();
  return space;
}
