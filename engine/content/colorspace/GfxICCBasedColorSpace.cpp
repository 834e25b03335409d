/*
 * Represents a profile-based space by its component count, its ranges and an alternate space that
 * does the conversions. parse reads the profile stream's dictionary but not the profile data; it
 * takes the alternate space named there or, failing that, a device space chosen by the component
 * count. The ranges affect the initial colour, while image decode ranges come from the alternate
 * space.
 */
#include "engine/content/colorspace/GfxICCBasedColorSpace.h"

#include "engine/content/colorspace/GfxColorSpaceDict.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

GfxICCBasedColorSpace::GfxICCBasedColorSpace(int nComps, GfxColorSpace* alt, PdfRef profile)
    : nComps(nComps), alt(alt), profileRef(profile) {
  // 0..1 is the default range; parse overwrites it for the first nComps components when a usable
  // Range entry exists.
  for (int i = 0; i < maxComps; ++i) {
    rangeMin[i] = 0;
    rangeMax[i] = 1;
  }
}

GfxICCBasedColorSpace::~GfxICCBasedColorSpace() { sharedDecRef(alt); }

GfxColorSpace* GfxICCBasedColorSpace::copy() {
  // The constructor takes over one reference, so the copy needs its own.
  sharedIncRef(alt);
  GfxICCBasedColorSpace* other = new GfxICCBasedColorSpace(nComps, alt, profileRef);
  copyBaseTo(other);
  for (int i = 0; i < maxComps; ++i) {
    other->rangeMin[i] = rangeMin[i];
    other->rangeMax[i] = rangeMax[i];
  }
  return other;
}

GfxColorSpace* GfxICCBasedColorSpace::parse(PdfArray* array, CrossRefTable* xref, int depth) {
  if (array->getLength() < 2) {
    reportError(errSyntaxError, -1, "Bad ICCBased color space");
    return nullptr;
  }
  PdfRef profile = {0, 0};
  PdfObject raw;
  // The entry is fetched twice: raw to record which object holds the profile, then resolved to
  // reach the stream. A stream that is not given by reference leaves profile at 0, 0.
  array->getRaw(1, &raw);
  if (raw.isRef()) profile = raw.getRef();
  raw.release();

  PdfObject stream;
  array->get(1, &stream);
  if (!stream.isStream()) {
    reportError(errSyntaxError, -1, "Bad ICCBased color space (stream)");
    stream.release();
    return nullptr;
  }
  PdfDict* dict = stream.getStream()->getDictionary();
  PdfObject obj;
  if (dict)
    dict->lookup("N", &obj);
  else
    obj.makeNull();
  // A space of no components cannot describe any colour.
  if (!obj.isInt() || obj.getInt() < 1) {
    reportError(errSyntaxError, -1, "Bad ICCBased color space (N)");
    obj.release();
    stream.release();
    return nullptr;
  }
  int nComps = obj.getInt();
  obj.release();
  if (nComps > maxComps) {
    reportError(errSyntaxError, -1, "ICCBased color space with too many ({0:d} > 4) components", nComps);
    nComps = maxComps;
  }

  GfxColorSpace* alt = nullptr;
  PdfObject altObj;
  dict->lookupRaw("Alternate", &altObj);
  // An Alternate that fails to parse leaves alt null and is treated like a missing one: the device
  // space for the component count takes its place.
  if (!altObj.isNull()) alt = GfxColorSpace::parse(&altObj, xref, depth + 1);
  altObj.release();
  if (!alt) {
    switch (nComps) {
      case 1:
        alt = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceGray);
        break;
      case 3:
        alt = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceRGB);
        break;
      case 4:
        alt = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceCMYK);
        break;
      // Two components have no matching device space, so such a space is accepted only with a
      // usable Alternate.
      default:
        reportError(errSyntaxError, -1, "Bad ICCBased color space - invalid N");
        stream.release();
        return nullptr;
    }
  }

  GfxICCBasedColorSpace* space = new GfxICCBasedColorSpace(nComps, alt, profile);
  double range[2 * maxComps];
  // Range holds min, max pairs, so three components need exactly six numbers; with another length
  // the defaults stay.
  if (readColorSpaceNumbers(dict, "Range", 2 * nComps, range)) {
    for (int i = 0; i < nComps; ++i) {
      space->rangeMin[i] = range[2 * i];
      space->rangeMax[i] = range[2 * i + 1];
    }
  }
  // dict was reached through the stream, which is therefore held until the last entry has been
  // read.
  stream.release();
  return space;
}

void GfxICCBasedColorSpace::toGray(const GfxColorValue* color, GfxColorComponent* gray) {
  alt->toGray(color, gray);
}

void GfxICCBasedColorSpace::toRGB(const GfxColorValue* color, GfxRGBValue* rgb) { alt->toRGB(color, rgb); }

void GfxICCBasedColorSpace::toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) {
  alt->toCMYK(color, cmyk);
}

void GfxICCBasedColorSpace::defaultColor(GfxColorValue* color) {
  for (int i = 0; i < nComps; ++i) {
    // Picks the value nearest to 0 that the range allows: -100..100 gives 0, 0.25..1 gives 0.25,
    // and -1..-0.5 gives -0.5.
    double v = rangeMin[i] > 0 ? rangeMin[i] : rangeMax[i] < 0 ? rangeMax[i] : 0;
    color->c[i] = colorComponentFromReal(v);
  }
}

void GfxICCBasedColorSpace::defaultRanges(double* lows, double* ranges, int maxImgPixel) {
  // The alternate space interprets the decoded values, so its ranges apply rather than rangeMin
  // and rangeMax.
  alt->defaultRanges(lows, ranges, maxImgPixel);
}
