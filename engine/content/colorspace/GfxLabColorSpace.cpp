/*
 * Converts L*, a* and b* to RGB through XYZ, and derives gray and CMYK from that RGB. The white
 * point scales XYZ and also fixes the gains kr, kg and kb, so computeGains has to run again
 * whenever points.white changes, as parse does after reading the dictionary. The a* and b* limits
 * do not enter the conversion; they shape the default colour and the ranges by which samples are
 * decoded.
 */
#include "engine/content/colorspace/GfxLabColorSpace.h"

#include <cmath>

#include "engine/content/colorspace/GfxColorSpaceDict.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

namespace {

// Undoes the cube-root curve of L*a*b*. The straight part takes over below 6/29, where both
// branches give 216/24389, so there is no jump.
double labInverse(double t) {
  if (t >= 6.0 / 29.0) return t * t * t;
  return (t - 4.0 / 29.0) * (108.0 / 841.0);
}

// A value of 0..1 as a component through its square root (a rough gamma).
GfxColorComponent gammaComponent(double v) {
  // Written as a negated test so that a NaN also becomes 0 before pow sees it.
  if (!(v > 0))
    v = 0;
  else if (v > 1)
    v = 1;
  return (GfxColorComponent)(pow(v, 0.5) * 65536);
}

}  // namespace

GfxLabColorSpace::GfxLabColorSpace() : aMin(-100), aMax(100), bMin(-100), bMax(100), kr(1), kg(1), kb(1) {
  computeGains();
}

GfxLabColorSpace::~GfxLabColorSpace() {}

// Each gain is the reciprocal of what the white point itself yields, so L* 100 with a* and b* 0
// comes out as 1 in all three channels. For a white of 1 1 1 the red sum is 1.204782 and kr is
// about 0.83.
void GfxLabColorSpace::computeGains() {
  kr = 1 / (3.240449 * points.white[0] - 1.537136 * points.white[1] - 0.498531 * points.white[2]);
  kg = 1 / (-0.969265 * points.white[0] + 1.876011 * points.white[1] + 0.041556 * points.white[2]);
  kb = 1 / (0.055643 * points.white[0] - 0.204026 * points.white[1] + 1.057229 * points.white[2]);
}

GfxColorSpace* GfxLabColorSpace::copy() {
  GfxLabColorSpace* other = new GfxLabColorSpace();
  copyBaseTo(other);
  other->points = points;
  other->aMin = aMin;
  other->aMax = aMax;
  other->bMin = bMin;
  other->bMax = bMax;
  other->kr = kr;
  other->kg = kg;
  other->kb = kb;
  return other;
}

GfxColorSpace* GfxLabColorSpace::parse(PdfArray* array) {
  PdfObject dict;
  if (!getColorSpaceDict(array, &dict, "Bad Lab color space")) return nullptr;
  GfxLabColorSpace* space = new GfxLabColorSpace();
  space->points.read(dict.getDict());
  double v[4];
  // Without a usable Range the constructor's limits of -100 to 100 stay.
  if (readColorSpaceNumbers(dict.getDict(), "Range", 4, v)) {
    space->aMin = v[0];
    space->aMax = v[1];
    space->bMin = v[2];
    space->bMax = v[3];
  }
  dict.release();
  space->computeGains();
  return space;
}

void GfxLabColorSpace::toRGB(const GfxColorValue* color, GfxRGBValue* rgb) {
  double l = colorComponentToReal(color->c[0]);
  double a = colorComponentToReal(color->c[1]);
  double b = colorComponentToReal(color->c[2]);
  // L* 50 gives 66 / 116, about 0.569, whose cube 0.184 is the share of white in Y; a* 60 raises
  // the X term by 0.12.
  double t1 = (l + 16) / 116;
  double x = points.white[0] * labInverse(t1 + a / 500);
  double y = points.white[1] * labInverse(t1);
  double z = points.white[2] * labInverse(t1 - b / 200);
  double r = (3.240449 * x - 1.537136 * y - 0.498531 * z) * kr;
  double g = (-0.969265 * x + 1.876011 * y + 0.041556 * z) * kg;
  double bl = (0.055643 * x - 0.204026 * y + 1.057229 * z) * kb;
  rgb->r = gammaComponent(r);
  rgb->g = gammaComponent(g);
  rgb->b = gammaComponent(bl);
}

void GfxLabColorSpace::toGray(const GfxColorValue* color, GfxColorComponent* gray) {
  GfxRGBValue rgb;
  toRGB(color, &rgb);
  *gray = clampWeightedSum(0.299 * rgb.r + 0.587 * rgb.g + 0.114 * rgb.b + 0.5);
}

void GfxLabColorSpace::toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) {
  GfxRGBValue rgb;
  toRGB(color, &rgb);
  rgbToCMYK(&rgb, cmyk);
}

void GfxLabColorSpace::defaultColor(GfxColorValue* color) {
  color->c[0] = 0;
  // Picks the value in the range nearest to 0: limits 5 to 60 give 5, and -70 to -10 give -10.
  double a = aMin > 0 ? aMin : aMax < 0 ? aMax : 0;
  double b = bMin > 0 ? bMin : bMax < 0 ? bMax : 0;
  color->c[1] = colorComponentFromReal(a);
  color->c[2] = colorComponentFromReal(b);
}

void GfxLabColorSpace::defaultRanges(double* lows, double* ranges, int) {
  lows[0] = 0;
  ranges[0] = 100;
  lows[1] = aMin;
  ranges[1] = aMax - aMin;
  lows[2] = bMin;
  ranges[2] = bMax - bMin;
}
