/*
 * Keeps maps in order of use, so the last slot holds the one to drop. A hit in find moves to the
 * front, add pushes its map in front, and both shift the others back, so empty slots stay at the
 * end.
 */
#include "engine/content/cmap/ToUnicodeMapCache.h"

#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/core/base/ByteString.h"

ToUnicodeMapCache::ToUnicodeMapCache() {
  for (int i = 0; i < slotCount; ++i) {
    slots[i] = nullptr;
  }
}

ToUnicodeMapCache::~ToUnicodeMapCache() {
  for (int i = 0; i < slotCount; ++i) {
    if (slots[i]) {
      slots[i]->release();
    }
  }
}

namespace {

bool hasName(const ToUnicodeMap* map, const ByteString* name) {
  return map && map->getName() && map->getName()->compare(name) == 0;
}

}  // namespace

ToUnicodeMap* ToUnicodeMapCache::find(const ByteString* name) {
  if (hasName(slots[0], name)) {
    slots[0]->addRef();
    return slots[0];
  }
  for (int i = 1; i < slotCount; ++i) {
    if (hasName(slots[i], name)) {
      ToUnicodeMap* map = slots[i];
      // A hit in slot 2 moves slots 1 and 0 to 2 and 1. The cache's own reference moves with it,
      // so the one added below is the caller's.
      for (int j = i; j >= 1; --j) {
        slots[j] = slots[j - 1];
      }
      slots[0] = map;
      map->addRef();
      return map;
    }
  }
  return nullptr;
}

void ToUnicodeMapCache::add(ToUnicodeMap* map) {
  if (slots[slotCount - 1]) {
    slots[slotCount - 1]->release();
  }
  for (int j = slotCount - 1; j >= 1; --j) {
    slots[j] = slots[j - 1];
  }
  slots[0] = map;
  map->addRef();
}
