/*
 * Turns an image dictionary into the fields of a GfxImageXObject, stopping as soon as an entry
 * rules the image out. read() works in a fixed order (filter kind, size, stencil flag, sample
 * depth, colour table, masks), since later steps use what earlier ones stored in the image;
 * readJpxOpacity(), for one, needs the colour table. A stencil mask returns before the colour
 * table and an inline image before the masks. A false result can leave the image partly filled.
 */
#include "engine/content/graphics/GfxImageXObjectParams.h"

#include <cmath>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/content/graphics/GfxImageXObject.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/core/filters/jpx/JPXStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

GfxImageXObjectParams::GfxImageXObjectParams(GfxImageXObject* imageIn, Stream* streamIn,
                                             CrossRefTable* xrefIn, GfxResources* resourcesIn, bool inlineIn)
    : image(imageIn),
      stream(streamIn),
      dict(streamIn->getDictionary()),
      xref(xrefIn),
      resources(resourcesIn),
      inlineImage(inlineIn) {}

// The full name wins, so an inline image with both /Width and /W uses /Width. With raw set, a
// reference comes back unresolved.
PdfObject* GfxImageXObjectParams::lookup(const char* key, const char* abbreviation, PdfObject* out,
                                         bool raw) {
  if (raw)
    dict->lookupRaw(key, out);
  else
    dict->lookup(key, out);
  if (inlineImage && abbreviation && (out->isNull() || out->isNone())) {
    out->release();
    if (raw)
      dict->lookupRaw(abbreviation, out);
    else
      dict->lookup(abbreviation, out);
  }
  return out;
}

bool GfxImageXObjectParams::read() {
  if (!dict) return false;
  int kind = stream->getStreamKind();
  if (kind == streamKindCCITTFax)
    image->compression = 1;
  else if (kind == streamKindDCT)
    image->compression = 2;
  else if (!inlineImage && kind == streamKindJBIG2)
    image->compression = 3;
  else if (!inlineImage && kind == streamKindJPX)
    image->compression = 4;
  // These keep their values unless the filter reports its own: a depth then overrides the
  // dictionary, and the hint stands in for a missing colour space.
  int streamBits = 0;
  StreamColorMode hint = streamColorModeNone;
  stream->queryImageInfo(&streamBits, &hint);

  PdfObject obj;
  int size[2];
  const char* keys[2][2] = {{"Width", "W"}, {"Height", "H"}};
  for (int i = 0; i < 2; ++i) {
    lookup(keys[i][0], keys[i][1], &obj, false);
    // A missing or non-numeric entry counts as 0 and fails the range test, which is negated so
    // that NaN fails too. 1.9 gives 1, while 0.5 is refused.
    double v = obj.isNum() ? obj.getNum() : 0;
    obj.release();
    // Reals are truncated; the bound keeps the conversion defined and the sizes sane.
    if (!(v >= 1) || v > 0x7FFFFFFF) return false;
    size[i] = (int)v;
  }
  image->width = size[0];
  image->height = size[1];
  // Multiplied in 64 bits, as two valid sizes can overflow 32. 65536 by 32768 is exactly the cap
  // and passes; one more row does not.
  if ((long long)image->width * image->height > GfxImageXObject::maxSamples) return false;

  lookup("ImageMask", "IM", &obj, false);
  bool okMask = obj.isBool() || obj.isNull() || obj.isNone();
  image->imageMask = obj.isBool() && obj.getBool();
  obj.release();
  if (!okMask) return false;

  if (image->compression == 4 && !image->imageMask) {
    // The JPEG 2000 filter hands out every component as 8-bit samples, whatever depth the
    // data has and whatever depth its header or the dictionary states.
    image->bitsPerComponent = 8;
  } else if (streamBits > 0) {
    image->bitsPerComponent = streamBits;
  } else {
    // A missing depth is accepted for a stencil mask alone, which then has 1 bit. Otherwise 0
    // marks a bad or missing value and ends the read.
    lookup("BitsPerComponent", "BPC", &obj, false);
    if (obj.isInt() && obj.getInt() >= 1 && obj.getInt() <= 16)
      image->bitsPerComponent = obj.getInt();
    else if ((obj.isNull() || obj.isNone()) && image->imageMask)
      image->bitsPerComponent = 1;
    else
      image->bitsPerComponent = 0;
    obj.release();
    if (image->bitsPerComponent == 0) return false;
  }

  lookup("Interpolate", "I", &obj, false);
  if (obj.isBool()) image->interpolate = obj.getBool();
  obj.release();

  // A stencil mask has no colours, so it returns here without a colour table or masks of its own.
  // /Decode [1 0] sets invert, [0 1] or an empty array clears it, and a value that is not an array
  // fails the image.
  if (image->imageMask) {
    if (image->bitsPerComponent != 1) return false;
    lookup("Decode", "D", &obj, false);
    bool ok = true;
    if (obj.isArray()) {
      PdfObject first;
      if (obj.getArray()->getLength() > 0) obj.getArray()->get(0, &first);
      image->invert = first.isNum() && first.getNum() == 1;
      first.release();
    } else if (!obj.isNull() && !obj.isNone()) {
      ok = false;
    }
    obj.release();
    return ok;
  }

  if (!readColorTable(hint)) return false;
  if (inlineImage) return true;
  readMatte();
  PdfObject smask;
  // A soft mask takes the place of /Mask, which is then not read. The raw lookup passes the
  // reference itself on to the parser.
  dict->lookupRaw("SMask", &smask);
  bool ok;
  // A name (writers put /None for "no soft mask") is no mask: the image draws unmasked, or
  // under its /Mask.
  if (!smask.isNull() && !smask.isNone() && !smask.isName()) {
    ok = readSoftMask(&smask);
  } else {
    ok = readMask();
    // The data's own opacity channel masks the image when the dictionary gives no mask.
    if (ok && !image->hasColorKeyMask && !image->hasExplicitMask) ok = readJpxOpacity();
  }
  smask.release();
  return ok;
}

// Finding no usable opacity channel is no error: every path returns true, and the image then stays
// unmasked. The stream kind is checked before the cast to JPXStream.
bool GfxImageXObjectParams::readJpxOpacity() {
  if (image->compression != 4 || stream->getStreamKind() != streamKindJPX) return true;
  int type = ((JPXStream*)stream)->getOpacityType();
  // Under an /Indexed space the decoder ignores the file's channel definitions.
  if (type == 0 || image->colorTable->getColorSpace()->getKind() == gfxColorSpaceIndexed) return true;
  GfxImageColorTable* table =
      new GfxImageColorTable(8, nullptr, GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceGray));
  if (!table->isValid) {
    sharedDecRef(table);
    return true;
  }
  GfxImageXObject* mask = new GfxImageXObject(xref);
  image->streamObj.copyTo(&mask->streamObj);
  mask->width = image->width;
  mask->height = image->height;
  mask->bitsPerComponent = 8;
  mask->colorTable = table;
  mask->compression = 4;
  // The opacity is taken as it stands, also where the file says the colours were
  // premultiplied by it, and without a matte: as other readers draw such images.
  mask->jpxOpacity = 1;
  image->hasSoftMask = 1;
  image->mask = mask;
  return true;
}

bool GfxImageXObjectParams::readColorTable(int hintMode) {
  PdfObject raw;
  lookup("ColorSpace", "CS", &raw, true);
  GfxColorSpace* space = nullptr;
  if (raw.isNull() || raw.isNone()) {
    if (hintMode == streamColorModeGray)
      space = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceGray);
    else if (hintMode == streamColorModeRGB)
      space = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceRGB);
    else if (hintMode == streamColorModeCMYK)
      space = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceCMYK);
  } else {
    // A name in an inline image may refer to the resources. findColorSpace() answers null for the
    // device names, so those go on to the general parser.
    if (inlineImage && raw.isName() && resources) space = resources->findColorSpace(raw.getName());
    if (!space) space = GfxColorSpace::parse(&raw, xref, 0);
  }
  raw.release();
  if (!space) return false;
  PdfObject decode;
  lookup("Decode", "D", &decode, false);
  GfxImageColorTable* table = new GfxImageColorTable(
      image->bitsPerComponent, (decode.isNull() || decode.isNone()) ? nullptr : &decode, space);
  decode.release();
  if (!table->isValid) {
    sharedDecRef(table);
    return false;
  }
  image->colorTable = table;
  return true;
}

// Stores each complement rounded and clamped to a byte: 1 gives 0, 0 gives 255, and 0.25 gives 255
// - 63.75 + 0.5 = 191.75, cut to 191. An element that is not a number leaves its slot unchanged,
// and those past 32 are ignored.
void GfxImageXObjectParams::readMatte() {
  PdfObject matte;
  dict->lookup("Matte", &matte);
  if (matte.isArray()) {
    image->hasMatte = 1;
    for (int i = 0; i < matte.getArray()->getLength() && i < 32; ++i) {
      PdfObject v;
      matte.getArray()->get(i, &v);
      if (v.isNum()) {
        double b = std::trunc(255 - v.getNum() * 255 + 0.5);
        image->matte[i] = (unsigned char)(b < 0 ? 0 : b > 255 ? 255 : b);
      }
      v.release();
    }
  }
  matte.release();
}

// On success the image keeps the parsed object; otherwise it is released and the whole image
// fails. A stencil mask is refused because it has no colour table, and so is a space other than
// DeviceGray.
bool GfxImageXObjectParams::readSoftMask(PdfObject* raw) {
  GfxXObject* parsed = GfxXObject::parse(raw, xref, nullptr);
  if (parsed->getKind() == GfxXObject::kindImage) {
    GfxImageXObject* mask = (GfxImageXObject*)parsed;
    if (mask->colorTable && mask->colorTable->getColorSpace()->getKind() == gfxColorSpaceDeviceGray) {
      image->hasSoftMask = 1;
      image->mask = mask;
      return true;
    }
  }
  ReleaseSharedObject(parsed);
  return false;
}

bool GfxImageXObjectParams::readMask() {
  PdfObject maskObj;
  dict->lookup("Mask", &maskObj);
  bool ok = true;
  if (maskObj.isArray()) {
    image->hasColorKeyMask = 1;
    long long limit = 1LL << image->bitsPerComponent;
    PdfArray* array = maskObj.getArray();
    int pairs = 0;
    // An odd last element is ignored: 7 elements give 3 pairs. With 8-bit samples the limit is
    // 256, so a range may reach 255. One bad pair discards the whole colour key, yet the image is
    // still accepted.
    for (; pairs < 32 && 2 * pairs + 1 < array->getLength(); ++pairs) {
      PdfObject lo, hi;
      array->get(2 * pairs, &lo);
      array->get(2 * pairs + 1, &hi);
      bool good =
          lo.isInt() && hi.isInt() && lo.getInt() >= 0 && lo.getInt() <= hi.getInt() && hi.getInt() < limit;
      if (good) {
        image->colorKeyRanges[2 * pairs] = lo.getInt();
        image->colorKeyRanges[2 * pairs + 1] = hi.getInt();
      }
      lo.release();
      hi.release();
      if (!good) {
        image->hasColorKeyMask = 0;
        break;
      }
    }
    image->colorKeyCount = image->hasColorKeyMask ? pairs : 0;
  } else if (maskObj.isStream()) {
    PdfObject raw;
    dict->lookupRaw("Mask", &raw);
    GfxXObject* parsed = GfxXObject::parse(&raw, xref, nullptr);
    raw.release();
    // A mask stream that is not a stencil fails the whole image.
    if (parsed->getKind() == GfxXObject::kindImage && ((GfxImageXObject*)parsed)->imageMask) {
      image->hasExplicitMask = 1;
      image->mask = (GfxImageXObject*)parsed;
    } else {
      ReleaseSharedObject(parsed);
      ok = false;
    }
  }
  maskObj.release();
  return ok;
}
