/*
 * Turns a PDF color space object, either a name or an array, into a GfxColorSpace and keeps the
 * results in a cache held by the document's CrossRefTable. parse tries the cache first, then
 * resolves the object and sends names to getDevice and arrays to parseArray, which picks the
 * parser of the family. Both kinds of entry share one cache: spaces read from the file are keyed
 * by their reference, device spaces by object number 0 and their kind.
 */
#include "engine/content/colorspace/GfxColorSpace.h"

#include "engine/content/function/Function.h"
#include "engine/content/colorspace/GfxCalGrayColorSpace.h"
#include "engine/content/colorspace/GfxCalRGBColorSpace.h"
#include "engine/content/colorspace/GfxDeviceCMYKColorSpace.h"
#include "engine/content/colorspace/GfxDeviceGrayColorSpace.h"
#include "engine/content/colorspace/GfxDeviceNColorSpace.h"
#include "engine/content/colorspace/GfxDeviceRGBColorSpace.h"
#include "engine/content/colorspace/GfxICCBasedColorSpace.h"
#include "engine/content/colorspace/GfxIndexedColorSpace.h"
#include "engine/content/colorspace/GfxLabColorSpace.h"
#include "engine/content/colorspace/GfxPatternColorSpace.h"
#include "engine/content/colorspace/GfxSeparationColorSpace.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"

namespace {

// The cache handles untyped pointers, so these adapters are right only if each item was inserted
// as a GfxColorSpace pointer, not as a pointer to some other type.
void colorSpaceAddRef(void* item) { sharedIncRef((GfxColorSpace*)item); }
void colorSpaceRelease(void* item) { sharedDecRef((GfxColorSpace*)item); }
// Each space counts the same, however much data it holds.
int colorSpaceCost(void*) { return 32; }
PdfRef colorSpaceKey(void* item) { return ((GfxColorSpace*)item)->cacheKey; }

// The second name is the short form that inline images may use, such as G for DeviceGray.
bool isName(const PdfObject& obj, const char* a, const char* b = nullptr) {
  return obj.isName(a) || (b && obj.isName(b));
}

// Sets *shared when the array merely wraps a device name, as [/DeviceRGB] does, because the result
// is then the document's common object. An empty array returns before *shared is written, so the
// caller must initialise it.
GfxColorSpace* parseArray(PdfArray* array, CrossRefTable* xref, int depth, bool* shared) {
  if (array->getLength() == 0) {
    reportError(errSyntaxError, -1, "Bad color space - expected name or array");
    return nullptr;
  }
  PdfObject first;
  array->get(0, &first);
  GfxColorSpace* space = nullptr;
  *shared = isName(first, "DeviceGray", "G") || isName(first, "DeviceRGB", "RGB") ||
            isName(first, "DeviceCMYK", "CMYK");
  if (isName(first, "DeviceGray", "G")) {
    space = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceGray);
  } else if (isName(first, "DeviceRGB", "RGB")) {
    space = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceRGB);
  } else if (isName(first, "DeviceCMYK", "CMYK")) {
    space = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceCMYK);
  } else if (isName(first, "CalGray")) {
    space = GfxCalGrayColorSpace::parse(array);
  } else if (isName(first, "CalRGB")) {
    space = GfxCalRGBColorSpace::parse(array);
  } else if (isName(first, "Lab")) {
    space = GfxLabColorSpace::parse(array);
  } else if (isName(first, "ICCBased")) {
    // The families that can contain another color space receive depth, so that the nesting limit
    // in parse can end a chain that leads back to itself.
    space = GfxICCBasedColorSpace::parse(array, xref, depth);
  } else if (isName(first, "Indexed", "I")) {
    space = GfxIndexedColorSpace::parse(array, xref, depth);
  } else if (isName(first, "Separation")) {
    space = GfxSeparationColorSpace::parse(array, xref, depth);
  } else if (isName(first, "DeviceN")) {
    space = GfxDeviceNColorSpace::parse(array, xref, depth);
  } else if (isName(first, "Pattern")) {
    space = GfxPatternColorSpace::parse(array, xref, depth);
  } else {
    reportError(errSyntaxError, -1, "Bad color space");
  }
  first.release();
  return space;
}

}  // namespace

const XRefCacheItemOps GfxColorSpace::cacheOps = {colorSpaceAddRef, colorSpaceRelease, colorSpaceCost,
                                                  colorSpaceKey};

GfxColorSpace::GfxColorSpace() : cacheKey{0, 0}, overprintMask(0x0f) {}

GfxColorSpace::~GfxColorSpace() {}

// The cache key is left out because it identifies the original as a cache entry, and the copy is a
// separate object.
void GfxColorSpace::copyBaseTo(GfxColorSpace* other) const { other->overprintMask = overprintMask; }

// Gives each component the range 0 to 1. The arrays need room for the component count, up to
// gfxColorMaxComps.
void GfxColorSpace::defaultRanges(double* lows, double* ranges, int) {
  int count = getComponentCount();
  for (int i = 0; i < count && i < gfxColorMaxComps; ++i) {
    lows[i] = 0;
    ranges[i] = 1;
  }
}

bool GfxColorSpace::isNonMarking() { return false; }

// Returns null when there is no document, so a caller that may have a null xref must check the
// result.
XRefObjectCache* GfxColorSpace::getCache(CrossRefTable* xref) {
  if (!xref) return nullptr;
  return XRefObjectCache::installOnce(&xref->colorSpaceCache, &cacheOps);
}

GfxColorSpace* GfxColorSpace::parse(PdfObject* object, CrossRefTable* xref, int depth) {
  if (depth > gfxMaxNestingDepth) {
    reportError(errSyntaxError, -1, "Loop detected in color space objects");
    return nullptr;
  }
  PdfRef key = {0, 0};
  XRefObjectCache* cache = nullptr;
  // Requiring a positive number keeps these keys apart from the {0, kind} keys of getDevice. The
  // lookup comes before the fetch, so a reference already parsed is answered without resolving it
  // again.
  if (xref && Function::getCacheKey(object, &key) && key.num > 0) {
    cache = getCache(xref);
    GfxColorSpace* cached = (GfxColorSpace*)cache->lookup(key);
    if (cached) return cached;
  }

  PdfObject resolved;
  object->fetch(xref, &resolved, depth);
  GfxColorSpace* space = nullptr;
  bool shared = false;  // one of the document's device spaces, which keep their own keys
  if (resolved.isName()) {
    shared = true;
    if (isName(resolved, "DeviceGray", "G")) {
      space = getDevice(xref, gfxColorSpaceDeviceGray);
    } else if (isName(resolved, "DeviceRGB", "RGB")) {
      space = getDevice(xref, gfxColorSpaceDeviceRGB);
    } else if (isName(resolved, "DeviceCMYK", "CMYK")) {
      space = getDevice(xref, gfxColorSpaceDeviceCMYK);
    } else if (isName(resolved, "Pattern")) {
      space = getDevice(xref, gfxColorSpacePattern);
    } else {
      reportError(errSyntaxError, -1, "Bad color space '{0:s}'", resolved.getName());
    }
  } else if (resolved.isArray()) {
    space = parseArray(resolved.getArray(), xref, depth, &shared);
  } else {
    reportError(errSyntaxError, -1, "Bad color space - expected name or array");
  }
  // Released only now because the array and the name in the error message are borrowed from it.
  resolved.release();

  // A reference that names a device space is not cached: re-keying the shared space would
  // break its own cache entry, and finding it again costs one lookup anyway.
  if (space && cache && !shared) {
    // The cache reads the key from the object through colorSpaceKey, so it must be set before
    // insert. An array reached through object 12 is stored with key.num 12, and the next parse of
    // that reference finds it.
    space->cacheKey = key;
    cache->insert(space);
  }
  return space;
}

// Returns the document's single object for a device kind or for a plain Pattern, creating it on
// first use, and null for other kinds. Without an xref there is nowhere to keep it, so each call
// makes a new one.
GfxColorSpace* GfxColorSpace::getDevice(CrossRefTable* xref, int kind) {
  if (kind != gfxColorSpaceDeviceGray && kind != gfxColorSpaceDeviceRGB && kind != gfxColorSpaceDeviceCMYK &&
      kind != gfxColorSpacePattern) {
    return nullptr;
  }
  // The kind sits in the generation field. Object number 0 never names a usable PDF object, so the
  // key cannot collide with a real reference.
  PdfRef key = {0, kind};
  XRefObjectCache* cache = getCache(xref);
  if (cache) {
    GfxColorSpace* cached = (GfxColorSpace*)cache->lookup(key);
    if (cached) return cached;
  }
  GfxColorSpace* space;
  switch (kind) {
    case gfxColorSpaceDeviceGray:
      space = new GfxDeviceGrayColorSpace();
      break;
    case gfxColorSpaceDeviceRGB:
      space = new GfxDeviceRGBColorSpace();
      break;
    case gfxColorSpaceDeviceCMYK:
      space = new GfxDeviceCMYKColorSpace();
      break;
    // Only Pattern can get here, since the check at the top has turned away the remaining kinds.
    // The null means that it has no underlying color space.
    default:
      space = new GfxPatternColorSpace(nullptr);
      break;
  }
  space->cacheKey = key;
  if (cache) cache->insert(space);
  return space;
}
