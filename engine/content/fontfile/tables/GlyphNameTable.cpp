/*
 * Maps names to codes by linear probing from hash(name) modulo the capacity, stopping at the first
 * slot whose name is null. That walk ends because put grows the array before half its slots can
 * fill, and no removal exists that could break a probe run. add and addStatic share put and differ
 * in who owns the name; lookupBuiltinGlyphName probes the generated slot array the same way,
 * without a table object.
 */
#include "engine/content/fontfile/tables/GlyphNameTable.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/fontfile/tables/GlyphNameList.h"
#include "engine/core/base/Memory.h"

namespace {
const int firstCapacity = 31;
// Far above any real list (the built-in lists hold some 4,500 names); reserve never grows
// past it, and adds beyond it still grow the table one step at a time.
const int maxReserve = 1 << 22;
}  // namespace

GlyphNameTable::GlyphNameTable() : slots(nullptr), capacity(0), count(0) { rehash(firstCapacity); }

GlyphNameTable::~GlyphNameTable() {
  for (int i = 0; i < capacity; ++i) {
    if (slots[i].owned) free((char*)slots[i].name);
  }
  free(slots);
}

unsigned GlyphNameTable::hash(const char* name) {
  unsigned h = 0;
  for (const unsigned char* p = (const unsigned char*)name; *p; ++p) {
    // The generated built-in slots are placed by this same hash, so a change here makes
    // lookupBuiltinGlyphName miss names until the slots are generated anew.
    h = h * 17 + *p;
  }
  return h;
}

void GlyphNameTable::rehash(int newCapacity) {
  Slot* oldSlots = slots;
  int oldCapacity = capacity;
  capacity = newCapacity;
  slots = (Slot*)memAllocArray(capacity, sizeof(Slot));
  for (int i = 0; i < capacity; ++i) {
    slots[i].name = nullptr;
    slots[i].code = 0;
    slots[i].owned = false;
  }
  for (int i = 0; i < oldCapacity; ++i) {
    if (!oldSlots[i].name) {
      continue;
    }
    int h = (int)(hash(oldSlots[i].name) % (unsigned)capacity);
    while (slots[h].name) {
      h = (h + 1) % capacity;
    }
    // The whole slot moves, so a copied name changes arrays without a new allocation and just the
    // old array is freed.
    slots[h] = oldSlots[i];
  }
  free(oldSlots);
}

void GlyphNameTable::reserve(int n) {
  if (n <= 0 || n > maxReserve) return;
  // The capacity the n adds would reach one growth step (2c + 1) at a time: the last of them
  // finds count + n - 1 names before it.
  int target = capacity;
  while (count + n - 1 >= target / 2) target = 2 * target + 1;
  if (target != capacity) rehash(target);
}

void GlyphNameTable::put(const char* name, int code, bool copy) {
  // With capacity 31 the sixteenth put finds count at 15 = 31 / 2 and first grows the array to 63.
  if (count >= capacity / 2) {
    rehash(2 * capacity + 1);
  }
  int h = (int)(hash(name) % (unsigned)capacity);
  while (slots[h].name && strcmp(slots[h].name, name) != 0) {
    h = (h + 1) % capacity;
  }
  if (!slots[h].name) {
    // A known name keeps its stored pointer and owned flag, whichever of add and addStatic comes
    // later; just its code changes.
    slots[h].name = copy ? dupCString(name) : name;
    slots[h].owned = copy;
  }
  slots[h].code = code;
  ++count;
}

void GlyphNameTable::add(const char* name, int code) { put(name, code, true); }

void GlyphNameTable::addStatic(const char* name, int code) { put(name, code, false); }

bool GlyphNameTable::find(const char* name, int* code) const {
  int h = (int)(hash(name) % (unsigned)capacity);
  while (slots[h].name) {
    if (!strcmp(slots[h].name, name)) {
      *code = slots[h].code;
      return true;
    }
    h = (h + 1) % capacity;
  }
  return false;
}

int lookupBuiltinGlyphName(const char* name) {
  unsigned n = (unsigned)builtinGlyphNameSlotCount;
  for (unsigned h = GlyphNameTable::hash(name) % n;; h = (h + 1) % n) {
    int index = builtinGlyphNameSlots[h] - 1;
    if (index < 0) return 0;
    const GlyphNameCode& entry = index < glyphNameUnicodeCount ? glyphNameUnicodeList[index]
                                                               : zapfDingbatsNameList[index - glyphNameUnicodeCount];
    if (!strcmp(entry.name, name)) return entry.code;
  }
}

int GlyphNameTable::lookup(const char* name) const {
  int h = (int)(hash(name) % (unsigned)capacity);
  while (slots[h].name) {
    if (!strcmp(slots[h].name, name)) {
      // A name stored with code 0 looks the same as an unknown one here; find tells them apart.
      return slots[h].code;
    }
    h = (h + 1) % capacity;
  }
  return 0;
}
