/*
 * Turns a PDF colour array into RGB by its length alone: gray is copied to all three outputs, RGB
 * is copied across, and CMYK is converted through 8-bit components.
 */
#include "engine/document/annots/AnnotColor.h"

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/core/objects/PdfArray.h"

int colorArrayToRgb(const PdfObject* colorObj, double* r, double* g, double* b) {
  if (!colorObj->isArray()) return 0;
  PdfArray* array = colorObj->getArray();
  int n = array->getLength();
  PdfObject item;
  if (n == 1) {
    array->get(0, &item);
    // A non-numeric item leaves the caller's values in place, yet the count is still returned.
    if (item.isNum()) *r = *g = *b = item.getNum();
    item.release();
    return 1;
  }
  if (n == 3) {
    double* out[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
      array->get(i, &item);
      if (item.isNum()) *out[i] = item.getNum();
      item.release();
    }
    return 3;
  }
  if (n == 4) {
    unsigned char cmyk[4], rgb[3];
    for (int i = 0; i < 4; ++i) {
      array->get(i, &item);
      double v = item.isNum() ? item.getNum() : 0;
      item.release();
      // Out-of-range (and NaN) components are clamped before they become bytes.
      if (!(v > 0)) v = 0;
      if (v > 1) v = 1;
      // Adding 0.5 rounds to the nearest byte: 0.5 gives 128, and 1 gives 255.5, cut to 255.
      cmyk[i] = (unsigned char)(int)(v * 255 + 0.5);
    }
    cmykLineToRGB(cmyk, rgb, 1);
    *r = rgb[0] / 255.0;
    *g = rgb[1] / 255.0;
    *b = rgb[2] / 255.0;
    return 4;
  }
  return 0;
}
