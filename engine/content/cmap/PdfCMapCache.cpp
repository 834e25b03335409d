/*
 * Keeps loaded CMaps in a short recency list, so a repeated lookup need not load again. get asks
 * find first, which moves a hit to slot 0, and on a miss loads the CMap and passes it to add.
 * Cache and caller hold separate references, so an evicted CMap lives on while a caller still uses
 * it.
 */
#include "engine/content/cmap/PdfCMapCache.h"

#include "engine/content/cmap/PdfCMap.h"

PdfCMapCache::PdfCMapCache() {
  for (int i = 0; i < slotCount; ++i) {
    slots[i] = nullptr;
  }
}

PdfCMapCache::~PdfCMapCache() {
  for (int i = 0; i < slotCount; ++i) {
    if (slots[i]) {
      slots[i]->release();
    }
  }
}

PdfCMap* PdfCMapCache::find(const ByteString* collection, const ByteString* cMapName) {
  if (slots[0] && slots[0]->matches(collection, cMapName)) {
    slots[0]->addRef();
    return slots[0];
  }
  for (int i = 1; i < slotCount; ++i) {
    if (slots[i] && slots[i]->matches(collection, cMapName)) {
      PdfCMap* cmap = slots[i];
      // Slots 0 to i - 1 move down over the hit's old place; later slots and the cache's reference
      // counts stay unchanged.
      for (int j = i; j >= 1; --j) {
        slots[j] = slots[j - 1];
      }
      slots[0] = cmap;
      cmap->addRef();
      return cmap;
    }
  }
  return nullptr;
}

void PdfCMapCache::add(PdfCMap* cmap) {
  if (slots[slotCount - 1]) {
    slots[slotCount - 1]->release();
  }
  for (int j = slotCount - 1; j >= 1; --j) {
    slots[j] = slots[j - 1];
  }
  slots[0] = cmap;
  cmap->addRef();
}

PdfCMap* PdfCMapCache::get(const ByteString* collection, const ByteString* cMapName) {
  PdfCMap* cmap = find(collection, cMapName);
  if (cmap) {
    return cmap;
  }
  cmap = PdfCMap::load(this, collection, cMapName);
  if (cmap) {
    add(cmap);
  }
  return cmap;
}
