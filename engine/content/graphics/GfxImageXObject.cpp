/*
 * Creates image objects from image streams, either referenced or inline, and gives access to their
 * data. Both parse routes allocate an empty image, let a parameter reader fill it in, and delete
 * it again if that fails, so a caller gets a complete image or null. Afterwards openStream hands
 * out the stream and dataLength tells how many bytes the decoded samples need. Colour table, mask
 * and optional content are counted references shared between copies.
 */
#include "engine/content/graphics/GfxImageXObject.h"

#include <cstring>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/content/graphics/GfxXObjectLoopGuard.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/filters/jpx/JPXStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"
#include "engine/content/graphics/GfxImageXObjectParams.h"
#include "engine/content/graphics/OCMembership.h"

GfxImageXObject::GfxImageXObject(CrossRefTable* xrefIn)
    : GfxXObject(xrefIn),
      inlineImage(0),
      optionalContent(nullptr),
      interpolate(0),
      imageMask(0),
      invert(0),
      width(0),
      height(0),
      bitsPerComponent(0),
      colorTable(nullptr),
      compression(0),
      hasColorKeyMask(0),
      colorKeyRanges{},
      colorKeyCount(0),
      hasExplicitMask(0),
      hasSoftMask(0),
      hasMatte(0),
      matte{},
      jpxOpacity(0),
      mask(nullptr) {}

GfxImageXObject::~GfxImageXObject() {
  if (colorTable) sharedDecRef(colorTable);
  if (mask) ReleaseSharedObject(mask);
  if (optionalContent) optionalContent->decRef();
}

GfxXObject* GfxImageXObject::copy() {
  GfxImageXObject* other = new GfxImageXObject(xref);
  // The key can be copied here, unlike for a form, because the image destructor removes nothing
  // from a cache by key.
  other->cacheKey = cacheKey;
  streamObj.copyTo(&other->streamObj);
  other->inlineImage = inlineImage;
  other->interpolate = interpolate;
  other->imageMask = imageMask;
  other->invert = invert;
  other->width = width;
  other->height = height;
  other->bitsPerComponent = bitsPerComponent;
  other->colorTable = colorTable;
  if (colorTable) sharedIncRef(colorTable);
  other->compression = compression;
  other->hasColorKeyMask = hasColorKeyMask;
  memcpy(other->colorKeyRanges, colorKeyRanges, sizeof colorKeyRanges);
  other->colorKeyCount = colorKeyCount;
  other->hasExplicitMask = hasExplicitMask;
  other->hasSoftMask = hasSoftMask;
  other->hasMatte = hasMatte;
  memcpy(other->matte, matte, sizeof matte);
  other->jpxOpacity = jpxOpacity;
  other->mask = mask;
  if (mask) sharedIncRefThird(mask);
  other->optionalContent = optionalContent;
  if (optionalContent) optionalContent->incRef();
  return other;
}

// An ordinary image hands out a copy of its stream object, which may still be an unresolved
// reference. An opacity image resolves it here, as the stream must be switched to its opacity data
// before use; if it is not a JPX stream, out becomes null.
void GfxImageXObject::openStream(PdfObject* out) {
  if (!jpxOpacity) {
    streamObj.copyTo(out);
    return;
  }
  streamObj.fetch(xref, out);
  Stream* str = out->isStream() ? out->getStream() : nullptr;
  if (str && str->getStreamKind() == streamKindJPX) {
    ((JPXStream*)str)->selectOpacity();
  } else {
    out->release();
    out->makeNull();
  }
}

// Rows are padded to whole bytes, and a mask takes one bit per sample. Width 10 with three
// components of 8 bits needs 30 bytes a row, a mask of that width 2. The sums are done in long
// long so large dimensions do not overflow int, and -1 reports a size over the limits.
long long GfxImageXObject::dataLength() const {
  long long comps = colorTable ? colorTable->getComponentCount() : 1;
  long long bitsPerRow = imageMask ? (long long)width : comps * bitsPerComponent * (long long)width;
  long long length = (long long)height * ((bitsPerRow + 7) / 8);
  if ((long long)width * height > maxSamples || length > maxSamples * 4) return -1;
  return length;
}

GfxImageXObject* GfxImageXObject::parse(PdfObject* raw, PdfObject* resolvedIn, CrossRefTable* xref) {
  PdfObject own;
  PdfObject* resolved = resolvedIn;
  if (!resolved) resolved = raw->fetch(xref, &own);
  if (!resolved->isStream()) {
    own.release();
    return nullptr;
  }
  PdfRef key = keyOf(raw);
  GfxXObjectLoopGuard guard(GfxXObjectLoopGuard::image, key);
  GfxImageXObject* image = nullptr;
  // An image the guard refuses gives null without an error message. The guard lives until the
  // function returns, so it covers the reading of the parameters.
  if (guard.entered()) {
    image = new GfxImageXObject(xref);
    raw->copyTo(&image->streamObj);
    GfxImageXObjectParams params(image, resolved->getStream(), xref, nullptr, false);
    if (!params.read()) {
      delete image;
      image = nullptr;
      reportError(errSyntaxError, -1, "Bad image parameters");
    } else {
      // The key is set only after the parameters were read successfully, so a rejected image never
      // carries it.
      image->cacheKey = key;
      image->optionalContent = membershipOf(resolved->getStream()->getDictionary(), xref);
    }
  }
  own.release();
  return image;
}

// An inline image is not reached through a reference, so there is no key to set and no loop guard.
// The resources are passed along because its colour space may be given as a name defined there.
GfxImageXObject* GfxImageXObject::parseInline(Stream* stream, CrossRefTable* xref, GfxResources* resources) {
  GfxImageXObject* image = new GfxImageXObject(xref);
  image->inlineImage = 1;
  GfxImageXObjectParams params(image, stream, xref, resources, true);
  if (!params.read()) {
    delete image;
    reportError(errSyntaxError, -1, "Bad image parameters");
    return nullptr;
  }
  return image;
}
