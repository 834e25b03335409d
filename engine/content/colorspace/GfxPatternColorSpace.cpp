/*
 * Represents painting with patterns, where no component values exist and the colour argument is
 * ignored. Conversions therefore answer plain black, and the underlying space is merely kept for
 * those who need it.
 */
#include "engine/content/colorspace/GfxPatternColorSpace.h"

#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"

GfxPatternColorSpace::GfxPatternColorSpace(GfxColorSpace* under) : under(under) {}

GfxPatternColorSpace::~GfxPatternColorSpace() { sharedDecRef(under); }

GfxColorSpace* GfxPatternColorSpace::copy() {
  // The new space takes over a reference of its own, so under is shared and not duplicated.
  sharedIncRef(under);
  GfxPatternColorSpace* other = new GfxPatternColorSpace(under);
  copyBaseTo(other);
  return other;
}

GfxColorSpace* GfxPatternColorSpace::parse(PdfArray* array, CrossRefTable* xref, int depth) {
  int length = array->getLength();
  if (length != 1 && length != 2) {
    reportError(errSyntaxError, -1, "Bad Pattern color space");
    return nullptr;
  }
  GfxColorSpace* under = nullptr;
  if (length == 2) {
    PdfObject obj;
    array->getRaw(1, &obj);
    under = GfxColorSpace::parse(&obj, xref, depth + 1);
    obj.release();
    // A bad underlying space fails the whole array; it is not turned into a pattern space without
    // one.
    if (!under) {
      reportError(errSyntaxError, -1, "Bad Pattern color space (underlying color space)");
      return nullptr;
    }
  }
  return new GfxPatternColorSpace(under);
}

void GfxPatternColorSpace::toGray(const GfxColorValue*, GfxColorComponent* gray) { *gray = 0; }

void GfxPatternColorSpace::toRGB(const GfxColorValue*, GfxRGBValue* rgb) { rgb->r = rgb->g = rgb->b = 0; }

void GfxPatternColorSpace::toCMYK(const GfxColorValue*, GfxCMYKValue* cmyk) {
  cmyk->c = cmyk->m = cmyk->y = 0;
  cmyk->k = gfxColorComponent1;
}

// Leaves the caller's value as it was, since there are no components to set.
void GfxPatternColorSpace::defaultColor(GfxColorValue*) {}
