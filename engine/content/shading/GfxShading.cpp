/*
 * Turns a shading object into an instance of the class its ShadingType selects and shares the
 * result through the document's cache. parse tries the cache first, resolves the object on a miss,
 * hands the dictionary or stream to the chosen class and stamps the object number on what comes
 * back. readCommonEntries and readNumberArray do the dictionary work that does not depend on the
 * type. Shadings and their colour spaces are reference counted, so copies share a colour space
 * instead of duplicating it.
 */
#include "engine/content/shading/GfxShading.h"

#include <cstring>

#include "engine/content/function/Function.h"
#include "engine/content/shading/GfxAxialShading.h"
#include "engine/content/shading/GfxFunctionShading.h"
#include "engine/content/shading/GfxGouraudTriangleShading.h"
#include "engine/content/shading/GfxPatchMeshShading.h"
#include "engine/content/shading/GfxRadialShading.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

namespace {

void shadingAddRef(void* item) { sharedIncRefThird((GfxShading*)item); }
void shadingRelease(void* item) { ReleaseSharedObject((GfxShading*)item); }
// The shading's real size: a mesh may hold megabytes, and the cache's count must show it.
int shadingCost(void* item) {
  size_t bytes = ((GfxShading*)item)->memorySize();
  // The cost is an int, so a larger size is held at the greatest int instead of wrapping to a
  // negative cost.
  return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : (int)bytes;
}
PdfRef shadingKey(void* item) {
  GfxShading* shading = (GfxShading*)item;
  return PdfRef{shading->objNum, shading->objGen};
}

}  // namespace

const XRefCacheItemOps GfxShading::cacheOps = {shadingAddRef, shadingRelease, shadingCost, shadingKey};

GfxShading::GfxShading(int type)
    : objNum(-1),
      objGen(-1),
      shadingType(type),
      colorSpace(nullptr),
      background{},
      hasBackground(0),
      bboxXMin(0),
      bboxYMin(0),
      bboxXMax(0),
      bboxYMax(0),
      hasBBox(0) {}

GfxShading::~GfxShading() {
  if (colorSpace) sharedDecRef(colorSpace);
}

// The colour space pointer in other is overwritten without a release, so other must be newly
// constructed. The copy takes its own reference because each destructor drops one.
void GfxShading::copyBaseTo(GfxShading* other) const {
  other->objNum = objNum;
  other->objGen = objGen;
  other->colorSpace = colorSpace;
  if (colorSpace) sharedIncRef(colorSpace);
  other->background = background;
  other->hasBackground = hasBackground;
  other->bboxXMin = bboxXMin;
  other->bboxYMin = bboxYMin;
  other->bboxXMax = bboxXMax;
  other->bboxYMax = bboxYMax;
  other->hasBBox = hasBBox;
}

XRefObjectCache* GfxShading::getCache(CrossRefTable* xref) {
  if (!xref) return nullptr;
  return XRefObjectCache::installOnce(&xref->shadingCache, &cacheOps);
}

GfxShading* GfxShading::parse(PdfObject* object, CrossRefTable* xref) {
  PdfRef key = {-1, -1};
  Function::getCacheKey(object, &key);
  // The key stays at -1 unless getCacheKey fills it in. Without a table or a positive object
  // number there is nothing to file the shading under, and it is parsed anew on each call.
  XRefObjectCache* cache = (xref && key.num > 0) ? getCache(xref) : nullptr;
  if (cache) {
    GfxShading* cached = (GfxShading*)cache->lookup(key);
    if (cached) return cached;
  }

  PdfObject resolved;
  object->fetch(xref, &resolved);
  PdfDict* dict = nullptr;
  if (resolved.isDict())
    dict = resolved.getDict();
  else if (resolved.isStream())
    dict = resolved.getStream()->getDictionary();
  if (!dict) {
    resolved.release();
    return nullptr;
  }

  GfxShading* shading = nullptr;
  PdfObject typeObj;
  dict->lookup("ShadingType", &typeObj);
  if (!typeObj.isInt()) {
    reportError(errSyntaxError, -1, "Invalid ShadingType in shading dictionary");
  } else {
    int type = typeObj.getInt();
    Stream* stream = resolved.isStream() ? resolved.getStream() : nullptr;
    switch (type) {
      case 1:
        shading = GfxFunctionShading::parse(dict, xref);
        break;
      case 2:
        shading = GfxAxialShading::parse(dict, xref);
        break;
      case 3:
        shading = GfxRadialShading::parse(dict, xref);
        break;
      case 4:
      case 5:
      case 6:
      case 7:
        // Mesh types keep their vertices or patches in the stream data, so a plain dictionary
        // cannot supply them.
        if (!stream) {
          reportError(errSyntaxError, -1, "Invalid Type {0:d} shading object", type);
        } else if (type <= 5) {
          shading = GfxGouraudTriangleShading::parse(type, dict, stream, xref);
        } else {
          shading = GfxPatchMeshShading::parse(type, dict, stream, xref);
        }
        break;
      default:
        reportError(errSyntaxError, -1, "Unknown shading type {0:d}", type);
        break;
    }
  }
  typeObj.release();
  // dict and stream were taken from resolved, so it is released only after the concrete parser has
  // finished with them.
  resolved.release();

  if (shading) {
    // insert receives no key of its own; shadingKey reads it from these two fields, so they must
    // be set first.
    shading->objNum = key.num;
    shading->objGen = key.gen;
    if (cache) cache->insert(shading);
  }
  return shading;
}

// Only a bad ColorSpace fails the call. It is parsed before Background because the length of that
// array is checked against the component count. A malformed Background or BBox is reported and
// then treated as absent.
bool GfxShading::readCommonEntries(PdfDict* dict, CrossRefTable* xref) {
  PdfObject raw;
  dict->lookupRaw("ColorSpace", &raw);
  colorSpace = GfxColorSpace::parse(&raw, xref, 0);
  raw.release();
  if (!colorSpace) {
    reportError(errSyntaxError, -1, "Bad color space in shading dictionary");
    return false;
  }

  memset(&background, 0, sizeof background);
  hasBackground = 0;
  PdfObject bg;
  dict->lookup("Background", &bg);
  if (bg.isArray()) {
    PdfArray* array = bg.getArray();
    if (array->getLength() == colorSpace->getComponentCount()) {
      for (int i = 0; i < array->getLength() && i < gfxColorMaxComps; ++i) {
        PdfObject item;
        array->get(i, &item);
        // An item that is not a number leaves its component at 0, and the background still counts
        // as present.
        if (item.isNum()) background.c[i] = colorComponentFromReal(item.getNum());
        item.release();
      }
      hasBackground = 1;
    } else {
      reportError(errSyntaxError, -1, "Bad Background in shading dictionary");
    }
  }
  bg.release();

  bboxXMin = bboxYMin = bboxXMax = bboxYMax = 0;
  hasBBox = 0;
  PdfObject box;
  dict->lookup("BBox", &box);
  if (box.isArray()) {
    PdfArray* array = box.getArray();
    if (array->getLength() == 4) {
      // The numbers are gathered here first, so that one bad item leaves the box at zero with
      // hasBBox 0 instead of half set.
      double v[4] = {0, 0, 0, 0};
      bool numbers = true;
      for (int i = 0; i < 4; ++i) {
        PdfObject item;
        array->get(i, &item);
        if (item.isNum())
          v[i] = item.getNum();
        else
          numbers = false;
        item.release();
      }
      if (numbers) {
        bboxXMin = v[0];
        bboxYMin = v[1];
        bboxXMax = v[2];
        bboxYMax = v[3];
        hasBBox = 1;
      } else {
        reportError(errSyntaxError, -1, "Bad BBox in shading dictionary");
      }
    } else {
      reportError(errSyntaxError, -1, "Bad BBox in shading dictionary");
    }
  }
  box.release();
  return true;
}

bool GfxShading::readNumberArray(PdfDict* dict, const char* key, int count, double* values) {
  PdfObject entry;
  dict->lookup(key, &entry);
  bool ok = entry.isArray() && entry.getArray()->getLength() == count;
  // Holds up to eight numbers, enough for the six of a radial shading. Filling it before values
  // means a failed read leaves the caller's array untouched.
  double v[8] = {};
  for (int i = 0; ok && i < count && i < 8; ++i) {
    PdfObject item;
    entry.getArray()->get(i, &item);
    if (item.isNum())
      v[i] = item.getNum();
    else
      ok = false;
    item.release();
  }
  entry.release();
  if (ok) {
    for (int i = 0; i < count && i < 8; ++i) values[i] = v[i];
  }
  return ok;
}
