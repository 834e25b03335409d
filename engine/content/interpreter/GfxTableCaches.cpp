/*
 * Fills a new table's cache slots by asking each class for its cache and ignoring the result, then
 * requests the device spaces once so that later lookups find them.
 */
#include "engine/content/interpreter/GfxTableCaches.h"

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/font/GfxFontDict.h"
#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxExtGState.h"
#include "engine/content/graphics/GfxPattern.h"
#include "engine/content/graphics/GfxXObject.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/shading/GfxShading.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/parser/CrossRefTable.h"

void makeGfxTableCaches(CrossRefTable* xref) {
  GfxFontDict::getCache(xref);
  GfxShading::getCache(xref);
  GfxColorSpace::getCache(xref);
  GfxPattern::getCache(xref);
  GfxExtGState::getCache(xref);
  Function::getCache(xref);
  GfxXObject::getCache(xref);
  // findOpList and chooseOpList read this field; while it is null, content is run directly and
  // never recorded.
  XRefObjectCache::installOnce(&xref->opListCache, &GfxOpList::cacheOps);
  // The device spaces live in the cache from the start; the references handed out here are
  // dropped at once.
  const int kinds[] = {gfxColorSpaceDeviceGray, gfxColorSpaceDeviceRGB, gfxColorSpaceDeviceCMYK,
                       gfxColorSpacePattern};
  for (int kind : kinds) {
    GfxColorSpace* space = GfxColorSpace::getDevice(xref, kind);
    // The cache's own reference keeps the space alive after this one is dropped.
    if (space) sharedDecRef(space);
  }
}
